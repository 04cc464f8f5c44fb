// Only the system directory is searched.
#include "system_library.h"

#include <string>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// Systems that predate the search flag refuse it with
// ERROR_INVALID_PARAMETER; a full path into the system directory searches
// nothing at all.
HMODULE LoadFromSystemDirectory(LPCWSTR name) {
  WCHAR directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return nullptr;
  std::wstring path(directory, length);
  path += L'\\';
  path += name;
  return LoadLibraryW(path.c_str());
}

} // namespace

HMODULE LoadSystemLibrary(LPCWSTR name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER)
    return module;
  return LoadFromSystemDirectory(name);
}
