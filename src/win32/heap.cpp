// The process heap over the C allocator.
#include <cstdlib>

#include "win_functions.h"

namespace {
// Any stable, non-null value serves as the heap's handle.
int processHeapTag;
} // namespace

HANDLE WINAPI GetProcessHeap() { return &processHeapTag; }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (hHeap != GetProcessHeap())
    return nullptr;
  // A zero-byte request still gives a unique block, as the platform does.
  SIZE_T bytes = dwBytes ? dwBytes : 1;
  if (dwFlags & HEAP_ZERO_MEMORY)
    return std::calloc(1, bytes);
  return std::malloc(bytes);
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (hHeap != GetProcessHeap())
    return FALSE;
  std::free(lpMem);
  return TRUE;
}
