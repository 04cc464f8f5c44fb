# ccache in front of the C and C++ compilers (FENMARK_COMPILER_CACHE, which
# the presets turn on), with one cache directory for every build tree and
# every clone on this machine: FENMARK_CACHE_DIR/ccache, where FENMARK_CACHE_DIR
# defaults to /var/cache/fenmark, the same place as the Windows dependencies.
# Paths below the source tree are hashed relative to it, and the working
# directory not at all, so that a fresh clone elsewhere hits what an earlier
# one left.
option(FENMARK_COMPILER_CACHE "Compile through ccache, cached in FENMARK_CACHE_DIR/ccache" OFF)
if(NOT FENMARK_COMPILER_CACHE)
  return()
endif()

find_program(FENMARK_CCACHE ccache)
if(NOT FENMARK_CCACHE)
  message(STATUS "ccache not found: compiling without it (scripts/install-deps.sh installs it)")
  return()
endif()

if(DEFINED ENV{FENMARK_CACHE_DIR} AND NOT "$ENV{FENMARK_CACHE_DIR}" STREQUAL "")
  set(_fenmark_cache_root "$ENV{FENMARK_CACHE_DIR}")
else()
  set(_fenmark_cache_root /var/cache/fenmark)
endif()
set(FENMARK_CCACHE_DIR "${_fenmark_cache_root}/ccache" CACHE PATH
  "ccache's directory, shared by every build tree")
file(MAKE_DIRECTORY "${FENMARK_CCACHE_DIR}")
if(NOT IS_DIRECTORY "${FENMARK_CCACHE_DIR}")
  message(STATUS "cannot make ${FENMARK_CCACHE_DIR}: compiling without ccache")
  return()
endif()

set(_fenmark_launcher env
  "CCACHE_DIR=${FENMARK_CCACHE_DIR}"
  "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
  CCACHE_NOHASHDIR=true
  "${FENMARK_CCACHE}")
set(CMAKE_C_COMPILER_LAUNCHER ${_fenmark_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${_fenmark_launcher})
message(STATUS "Compiling through ccache, cached in ${FENMARK_CCACHE_DIR}")
