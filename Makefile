# Everyday commands. `make test` installs what is missing, builds and runs every test;
# `make run` builds and starts the host with the plug-in loaded.
BUILD ?= build
export BUILD_DIR := $(abspath $(BUILD))
export WINEPREFIX := $(BUILD_DIR)/wineprefix
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export WINEARCH := win32
CMAKE_FLAGS := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

.PHONY: setup configure build test run clean format

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$$(nproc)

test: build
	@bash tools/run-tests.sh $(BUILD_DIR)

run: build
	@bash tools/run-host.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
