// A fresh, empty user profile directory for one test: USERPROFILE names it
// while the object lives, so the library's settings file goes there.
#pragma once

#include <optional>
#include <string>

#include "environment_variable.h"

namespace fenmark::wintest {

class ScratchProfile {
public:
  // Throws std::runtime_error when the directory cannot be made.
  ScratchProfile();
  ScratchProfile(const ScratchProfile &) = delete;
  ScratchProfile &operator=(const ScratchProfile &) = delete;
  // Restores USERPROFILE and removes the directory with what is in it.
  ~ScratchProfile();

  const std::wstring &Directory() const { return directory_; }
  // Where the library keeps the displaced network's name.
  std::wstring SettingsFile() const { return directory_ + L"\\qevadhoc.ini"; }
  // The settings file's bytes; nullopt when there is no such file.
  std::optional<std::string> SettingsFileBytes() const;
  // The settings file's text in UTF-8, decoded from UTF-16 after its
  // byte-order mark, or its bytes as they are without one; nullopt when
  // there is no such file.
  std::optional<std::string> SettingsFileText() const;
  // Writes the settings file as another program might have left it.
  void WriteSettingsFile(const std::string &bytes) const;

private:
  static std::wstring MakeDirectory();

  std::wstring directory_;
  EnvironmentVariable userProfile_;
};

} // namespace fenmark::wintest
