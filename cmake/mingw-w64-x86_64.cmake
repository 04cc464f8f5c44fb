# Cross-build for 64-bit Windows (x64) with Debian's mingw-w64 toolchain.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DFENMARK_ACE_MINGW_PREFIX=$(scripts/build-ace-mingw.sh --arch x86_64 | tail -n1)
set(FENMARK_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
