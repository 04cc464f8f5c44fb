#include "shared_module.h"

#include <windows.h>

namespace fenmark::test {

namespace {

std::wstring Widened(const std::string &utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length) - 1);
  return wide;
}

} // namespace

void *OpenSharedModule(const std::string &path, std::string *why) {
  HMODULE module = LoadLibraryW(Widened(path).c_str());
  if (!module)
    *why = "LoadLibraryW failed with error " + std::to_string(GetLastError());
  return module;
}

void *FindModuleExport(void *module, const char *name) {
  FARPROC entry = GetProcAddress(static_cast<HMODULE>(module), name);
  return reinterpret_cast<void *>(reinterpret_cast<void (*)()>(entry));
}

} // namespace fenmark::test
