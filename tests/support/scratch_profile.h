// A fresh, empty user profile directory for one test: USERPROFILE names it
// while the object lives, so the library's settings file goes there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scoped_variable.h"
#include "scratch_tree.h"

namespace fenmark::test {

class ScratchProfile {
public:
  // Throws std::runtime_error when the directory cannot be made.
  ScratchProfile();
  ScratchProfile(const ScratchProfile &) = delete;
  ScratchProfile &operator=(const ScratchProfile &) = delete;
  const std::filesystem::path &Directory() const { return directory_.Get(); }
  // Where the library keeps the displaced network's name.
  std::filesystem::path SettingsFile() const { return Directory() / "qevadhoc.ini"; }
  // The settings file's bytes; nullopt when there is no such file.
  std::optional<std::string> SettingsFileBytes() const;
  // The settings file's text in UTF-8: decoded from UTF-16 after its
  // byte-order mark (as the library keeps it on Windows), or its bytes as
  // they are without one; nullopt when there is no such file.
  std::optional<std::string> SettingsFileText() const;
  // Writes the settings file as another program might have left it.
  void WriteSettingsFile(const std::string &bytes) const;
  // The names of what the directory holds, recursively.
  std::vector<std::string> Entries() const;

private:
  static std::filesystem::path MakeDirectory();

  // Going, USERPROFILE gets its value back, then the directory goes with
  // what is in it.
  ScratchTree directory_;
  ScopedVariable userProfile_;
};

// Whether `text` holds `line` as a whole line (ended by CR, LF or the end).
bool HasLine(const std::string &text, const std::string &line);

} // namespace fenmark::test
