# The header-only libraries from Debian for the cross build: a folder of links to just their
# include folders, so that the cross compiler never sees the rest of /usr/include. Link
# third_party_headers to include <CLI/CLI.hpp>, <nlohmann/json.hpp>, <toml++/toml.h> or
# <rapidjson/reader.h>.
set(third_party_include ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${third_party_include})
foreach(folder CLI nlohmann toml++ rapidjson)
  if(EXISTS /usr/include/${folder} AND NOT EXISTS ${third_party_include}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${third_party_include}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(third_party_headers INTERFACE)
target_include_directories(third_party_headers SYSTEM INTERFACE ${third_party_include})
