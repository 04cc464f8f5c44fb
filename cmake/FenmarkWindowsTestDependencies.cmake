# What the Windows tests need besides the library's own dependencies. Debian
# has none of it built for Windows, so each is compiled here from sources that
# Debian's packages provide; nothing is downloaded at configure time.
#
#   GoogleTest      the googletest package's sources (/usr/src/googletest)
#   nlohmann-json   header-only (nlohmann-json3-dev)
#   utfcpp          header-only (libutfcpp-dev), for the one UTF-8/UTF-16 conversion
#   pugixml         the source package's parser, unpacked by scripts/pugixml-source.sh

set(FENMARK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources (Debian package googletest)")
set(FENMARK_JSON_INCLUDE_DIR /usr/include CACHE PATH
  "Directory holding nlohmann/json.hpp (Debian package nlohmann-json3-dev)")
set(FENMARK_UTFCPP_INCLUDE_DIR /usr/include/utf8cpp CACHE PATH
  "Directory holding utf8.h (Debian package libutfcpp-dev)")
set(FENMARK_PUGIXML_SOURCE_DIR "" CACHE PATH
  "pugixml's sources: the last line that scripts/pugixml-source.sh prints")

foreach(_required
    "${FENMARK_GTEST_SOURCE_DIR}/CMakeLists.txt"
    "${FENMARK_JSON_INCLUDE_DIR}/nlohmann/json.hpp"
    "${FENMARK_UTFCPP_INCLUDE_DIR}/utf8.h"
    "${FENMARK_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  if(NOT EXISTS "${_required}")
    message(FATAL_ERROR "The Windows tests need ${_required}; scripts/test-windows.sh "
      "installs and unpacks what is missing, or set FENMARK_BUILD_TESTS=OFF")
  endif()
endforeach()

# GoogleTest with the platform's own threads rather than winpthreads, linked
# statically like everything else in the test programs.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
# Its own build names the targets GTest::gtest and GTest::gtest_main.
add_subdirectory(${FENMARK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Only nlohmann's own directory is exposed: /usr/include itself would let the
# machine's Linux headers stand in for the cross toolchain's.
set(_json_headers ${CMAKE_BINARY_DIR}/json-headers)
file(MAKE_DIRECTORY ${_json_headers})
file(CREATE_LINK ${FENMARK_JSON_INCLUDE_DIR}/nlohmann ${_json_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_json_headers})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# utfcpp's directory holds its headers and nothing else.
add_library(utf8cpp INTERFACE)
target_include_directories(utf8cpp SYSTEM INTERFACE ${FENMARK_UTFCPP_INCLUDE_DIR})

add_library(fenmark_pugixml STATIC ${FENMARK_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(fenmark_pugixml SYSTEM PUBLIC ${FENMARK_PUGIXML_SOURCE_DIR}/src)
add_library(pugixml::pugixml ALIAS fenmark_pugixml)
