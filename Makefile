# Everyday commands. `make test` installs what is missing, builds and runs every test;
# `make run` builds and starts the host with the plug-in loaded.
BUILD ?= build
JOBS ?= $(shell nproc)
export BUILD_DIR := $(abspath $(BUILD))
export WINEPREFIX := $(BUILD_DIR)/wineprefix
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export WINEARCH := win32
CMAKE_FLAGS := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

.PHONY: setup configure build native test run clean format soak fuzz dist

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure native
	@cmake --build $(BUILD) -j$(JOBS)

# The portable parts built with the machine's own compiler: plain, and under ASan and UBSan.
native: setup
	@cmake -S . -B $(BUILD)/native -DZOREVA_PORTABLE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/native -j$(JOBS)
	@cmake -S . -B $(BUILD)/native-asan -DZOREVA_PORTABLE_ONLY=ON -DZOREVA_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)/native-asan -j$(JOBS)

# Every fuzz target (fuzz/*_fuzz.cpp) built with clang's libFuzzer, ASan and UBSan, run for
# FUZZ_SECONDS each; prints the executions per target.
FUZZ_SECONDS ?= 60
fuzz: setup
	@cmake -S . -B $(BUILD)/fuzz -DZOREVA_PORTABLE_ONLY=ON -DZOREVA_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/fuzz --target fuzz_targets -j$(JOBS)
	@bash tools/run-fuzz.sh $(BUILD_DIR)/fuzz $(FUZZ_SECONDS)

test: build
	@bash tools/run-tests.sh $(BUILD_DIR)

run: build
	@bash tools/run-host.sh $(BUILD_DIR)

# The release archive $(BUILD)/dist/zoreva-<version>-win32.zip (see the README).
dist: build
	@cmake --build $(BUILD) --target dist

# Times the hot paths under wine and prints each figure beside its floor (see the README).
.PHONY: bench
bench: configure native
	@cmake --build $(BUILD) --target zoreva_bench screen_bytes_bench -j$(JOBS)
	@wineserver -p </dev/null >/dev/null 2>&1; wineboot </dev/null >/dev/null 2>&1; \
	tools/wine-run.sh $(BUILD_DIR)/bench/zoreva_bench.exe && \
	tools/wine-run.sh $(BUILD_DIR)/bench/screen_bytes_bench.exe && \
	$(BUILD_DIR)/native/bench/companion_bench

# A long random session (ZOREVA_RANDOM_STEPS key codes and dialog events per case;
# ZOREVA_RANDOM_SEED replays one).
soak: build
	@wineserver -p </dev/null >/dev/null 2>&1; wineboot </dev/null >/dev/null 2>&1; \
	ZOREVA_RANDOM_STEPS=$${ZOREVA_RANDOM_STEPS:-200000} tools/wine-run.sh \
	  $(BUILD_DIR)/tests/zoreva_tests.exe --gtest_filter='RandomSessionTest.*'

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
