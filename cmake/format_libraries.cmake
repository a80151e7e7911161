# The libraries the scheme formats and the companion's program are built on, as one
# INTERFACE target each: zoreva_format_libraries (JSON as values and as a parser of the
# liberties some programs take, TOML, YAML, XML) and
# zoreva_option_library (CLI11).
include(${CMAKE_CURRENT_LIST_DIR}/third_party_headers.cmake)
add_library(zoreva_format_libraries INTERFACE)
add_library(zoreva_option_library INTERFACE)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json REQUIRED)
  find_package(pugixml REQUIRED)
  find_package(CLI11 REQUIRED)
  find_package(RapidJSON REQUIRED)  # header-only; its folder is the system's include folder
  target_link_libraries(zoreva_option_library INTERFACE CLI11::CLI11)
  if(ZOREVA_SANITIZE OR ZOREVA_FUZZ)
    # The sanitizer and fuzz builds link Debian's shared libraries.
    find_package(tomlplusplus REQUIRED)
    find_package(yaml-cpp REQUIRED)
    target_link_libraries(zoreva_format_libraries INTERFACE nlohmann_json::nlohmann_json
                          tomlplusplus::tomlplusplus pugixml::pugixml yaml-cpp)
  else()
    # The plain native build takes Debian's static archives (pugixml, yaml-cpp) and toml++
    # as headers only, so that the companion links into one static program
    # (companion/CMakeLists.txt).
    find_library(ZOREVA_YAML_CPP_ARCHIVE NAMES libyaml-cpp.a REQUIRED)
    add_library(zoreva_yaml_cpp_archive STATIC IMPORTED)
    set_target_properties(zoreva_yaml_cpp_archive PROPERTIES
                          IMPORTED_LOCATION ${ZOREVA_YAML_CPP_ARCHIVE})
    target_link_libraries(zoreva_format_libraries INTERFACE nlohmann_json::nlohmann_json
                          third_party_headers pugixml::static zoreva_yaml_cpp_archive)
  endif()
  set(ZOREVA_FORMAT_LIBRARIES_FOUND ON)
else()
  # The header-only ones straight from Debian's packages (third_party_headers: links to
  # just their include folders).
  target_link_libraries(zoreva_format_libraries INTERFACE third_party_headers)
  target_link_libraries(zoreva_option_library INTERFACE third_party_headers)

  # pugixml and yaml-cpp from their Debian source packages, which tools/setup.sh unpacks
  # into the build folder; built here with the cross compiler, their own warnings off.
  set(ZOREVA_THIRD_PARTY_SOURCES ${CMAKE_BINARY_DIR}/third_party)
  set(pugixml_dir ${ZOREVA_THIRD_PARTY_SOURCES}/pugixml)
  set(yaml_dir ${ZOREVA_THIRD_PARTY_SOURCES}/yaml-cpp)
  if(NOT EXISTS ${pugixml_dir}/src/pugixml.cpp OR NOT EXISTS ${yaml_dir}/src/parse.cpp)
    message(FATAL_ERROR "pugixml or yaml-cpp sources missing in ${ZOREVA_THIRD_PARTY_SOURCES}: "
                        "run tools/setup.sh")
  endif()
  add_library(zoreva_pugixml STATIC ${pugixml_dir}/src/pugixml.cpp)
  target_include_directories(zoreva_pugixml SYSTEM PUBLIC ${pugixml_dir}/src)
  file(GLOB yaml_sources ${yaml_dir}/src/*.cpp ${yaml_dir}/src/contrib/*.cpp)
  add_library(zoreva_yaml_cpp STATIC ${yaml_sources})
  target_include_directories(zoreva_yaml_cpp SYSTEM PUBLIC ${yaml_dir}/include)
  target_include_directories(zoreva_yaml_cpp PRIVATE ${yaml_dir}/src)
  foreach(library zoreva_pugixml zoreva_yaml_cpp)
    target_compile_options(${library} PRIVATE -w -O2)
  endforeach()
  target_link_libraries(zoreva_format_libraries INTERFACE zoreva_pugixml zoreva_yaml_cpp)
  set(ZOREVA_FORMAT_LIBRARIES_FOUND ON)
endif()
