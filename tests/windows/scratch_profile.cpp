#include "scratch_profile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <windows.h>

namespace fenmark::wintest {

std::wstring ScratchProfile::MakeDirectory() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH)
    throw std::runtime_error("GetTempPathW failed");
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = std::wstring(temp) + L"fenmark-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++counter);
    if (CreateDirectoryW(candidate.c_str(), nullptr))
      return candidate;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw std::runtime_error("cannot make a scratch profile directory");
}

ScratchProfile::ScratchProfile()
    : directory_(MakeDirectory()), userProfile_(L"USERPROFILE", directory_.c_str()) {}

ScratchProfile::~ScratchProfile() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(directory_), ignored);
}

std::optional<std::string> ScratchProfile::SettingsFileBytes() const {
  std::ifstream in(std::filesystem::path(SettingsFile()), std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ScratchProfile::SettingsFileText() const {
  std::optional<std::string> bytes = SettingsFileBytes();
  if (!bytes || bytes->size() < 2 || static_cast<unsigned char>((*bytes)[0]) != 0xFF ||
      static_cast<unsigned char>((*bytes)[1]) != 0xFE)
    return bytes;
  const auto *units = reinterpret_cast<const wchar_t *>(bytes->data() + 2);
  const int count = static_cast<int>((bytes->size() - 2) / 2);
  if (count == 0)
    return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units, count, text.data(), length, nullptr, nullptr);
  return text;
}

void ScratchProfile::WriteSettingsFile(const std::string &bytes) const {
  std::ofstream out(std::filesystem::path(SettingsFile()), std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write the settings file");
}

} // namespace fenmark::wintest
