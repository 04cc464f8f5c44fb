#include "scratch_profile.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "sim_client.h" // Narrow

namespace fenmark::test {

std::filesystem::path ScratchProfile::MakeDirectory() {
  std::random_device random;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = temp / ("fenmark-profile-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec))
      return candidate;
    if (ec)
      break;
  }
  throw std::runtime_error("cannot make a scratch profile directory");
}

ScratchProfile::ScratchProfile()
    : directory_(MakeDirectory()), userProfile_("USERPROFILE", Directory().string()) {}

std::optional<std::string> ScratchProfile::SettingsFileBytes() const {
  if (!std::filesystem::is_regular_file(SettingsFile()))
    return std::nullopt;
  std::ifstream in(SettingsFile(), std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ScratchProfile::SettingsFileText() const {
  std::optional<std::string> bytes = SettingsFileBytes();
  if (!bytes || bytes->rfind("\xFF\xFE", 0) != 0)
    return bytes;
  std::u16string units;
  for (std::size_t at = 2; at + 1 < bytes->size(); at += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>((*bytes)[at]) |
                                          static_cast<unsigned char>((*bytes)[at + 1]) << 8));
  return Narrow(units.c_str());
}

void ScratchProfile::WriteSettingsFile(const std::string &bytes) const {
  std::ofstream out(SettingsFile(), std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write the settings file");
}

std::vector<std::string> ScratchProfile::Entries() const {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(Directory()))
    names.push_back(entry.path().lexically_relative(Directory()).string());
  return names;
}

bool HasLine(const std::string &text, const std::string &line) {
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == '\n';
    const std::size_t end = at + line.size();
    const bool ends = end == text.size() || text[end] == '\r' || text[end] == '\n';
    if (starts && ends)
      return true;
  }
  return false;
}

} // namespace fenmark::test
