# Cross-build for 32-bit Windows (x86) with Debian's mingw-w64 toolchain.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
#         -DFENMARK_ACE_MINGW_PREFIX=$(scripts/build-ace-mingw.sh --arch i686 | tail -n1)
set(FENMARK_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
