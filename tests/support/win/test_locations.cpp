#include "test_locations.h"

#include <stdexcept>

#include <windows.h>

namespace fenmark::test {

std::string SimWlanPath(std::string_view) {
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    throw std::runtime_error("GetSystemDirectoryW failed");
  const std::wstring path = std::wstring(directory, length) + L"\\wlanapi.dll";
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

void UseSimWlan(std::string_view) {}

std::string FenmarkLibraryPath() { return "Fenmark.dll"; }

} // namespace fenmark::test
