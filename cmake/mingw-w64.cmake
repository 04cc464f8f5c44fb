# Cross-build for Windows with Debian's mingw-w64 toolchain, for the
# architecture that the including file names in FENMARK_MINGW_ARCH (x86_64 or
# i686): use mingw-w64-x86_64.cmake or mingw-w64-i686.cmake.
#
# The POSIX thread-model compilers are named explicitly: the plain names are
# alternatives that may point at the win32 model, which has no std::thread or
# std::mutex, and ACE in the cache was built with the POSIX model too.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${FENMARK_MINGW_ARCH})

set(FENMARK_MINGW_TRIPLE ${FENMARK_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${FENMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FENMARK_MINGW_TRIPLE}-windres)

# The toolchain file is read again for every try_compile; an environment
# variable is the one channel that reaches those inner runs unchanged.
if(DEFINED FENMARK_ACE_MINGW_PREFIX)
  set(ENV{FENMARK_ACE_MINGW_PREFIX} "${FENMARK_ACE_MINGW_PREFIX}")
elseif(DEFINED ENV{FENMARK_ACE_MINGW_PREFIX})
  set(FENMARK_ACE_MINGW_PREFIX "$ENV{FENMARK_ACE_MINGW_PREFIX}")
endif()

# Only the cross sysroot (and the cross-built ACE, when given) may satisfy a
# find_*: a hit in /usr/include or /usr/lib would be a Linux build of the same
# thing, which compiles and then fails at link time or, worse, under Wine.
set(CMAKE_FIND_ROOT_PATH /usr/${FENMARK_MINGW_TRIPLE})
if(FENMARK_ACE_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${FENMARK_ACE_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_USE_PACKAGE_REGISTRY OFF)
set(CMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY OFF)

# pkg-config consults its own search path, not CMake's find roots.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${FENMARK_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
