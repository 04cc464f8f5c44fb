// The displaced network's name through the platform's private-profile
// functions, in qevadhoc.ini in the directory that USERPROFILE names.
#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "environment_variable.h"
#include "scratch_profile.h"
#include "wlan/saved_network.h"

namespace {

using fenmark::wintest::EnvironmentVariable;
using fenmark::wintest::ScratchProfile;

std::wstring LoadName() {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  LoadOldProfileName(buffer);
  return buffer;
}

bool HasLine(const std::string &bytes, const std::string &line) {
  std::size_t at = bytes.find(line);
  while (at != std::string::npos) {
    const bool starts = at == 0 || bytes[at - 1] == '\n';
    const std::size_t end = at + line.size();
    const bool ends = end == bytes.size() || bytes[end] == '\r' || bytes[end] == '\n';
    if (starts && ends)
      return true;
    at = bytes.find(line, at + 1);
  }
  return false;
}

TEST(SavedNetwork, NamesComeBackAsTheyWereSaved) {
  const std::wstring longest(WLAN_MAX_NAME_LENGTH - 1, L'n');
  const std::wstring cases[] = {L"home", L"Home Network 5G", L"office=2;wing#3", L"", longest};
  for (const std::wstring &name : cases) {
    ScratchProfile profile;
    SaveOldProfileName(name.c_str());
    EXPECT_EQ(LoadName(), name);
    EXPECT_TRUE(profile.SettingsFileBytes().has_value()) << "the file is made when missing";
  }
}

TEST(SavedNetwork, FileHoldsOneEntryInSectionWlan) {
  ScratchProfile profile;
  SaveOldProfileName(L"home");
  SaveOldProfileName(L"office");
  EXPECT_EQ(LoadName(), L"office");

  const std::string bytes = profile.SettingsFileBytes().value_or("");
  EXPECT_TRUE(HasLine(bytes, "[wlan]")) << bytes;
  EXPECT_TRUE(HasLine(bytes, "old_profile_name=office")) << bytes;
  EXPECT_EQ(bytes.find("home"), std::string::npos) << bytes;
}

// A file that another program or an earlier run left: the section and key
// match without regard to case, and a value longer than a profile name is
// cut to fit.
TEST(SavedNetwork, ReadsAFileLeftBehind) {
  const std::string tooLong(300, 'x');
  const struct {
    std::string file;
    std::wstring name;
  } cases[] = {
      {"[wlan]\r\nold_profile_name=office\r\n", L"office"},
      {"[other]\r\nold_profile_name=elsewhere\r\n[WLAN]\r\nOLD_PROFILE_NAME=office\r\n", L"office"},
      {"[wlan]\r\nsomething_else=1\r\n", L""},
      {"[wlan]\r\nold_profile_name=" + tooLong + "\r\n",
       std::wstring(WLAN_MAX_NAME_LENGTH - 1, L'x')},
  };
  for (const auto &c : cases) {
    ScratchProfile profile;
    profile.WriteSettingsFile(c.file);
    EXPECT_EQ(LoadName(), c.name) << c.file;
  }
}

TEST(SavedNetwork, WithoutAUsableProfileDirectoryNothingIsKept) {
  ScratchProfile scratch;
  const std::wstring base = scratch.Directory() + L"\\";
  const std::wstring overlong = base + std::wstring(MAX_PATH - base.size(), L'd');
  // Fits, but the file's name would not fit after it.
  const std::wstring nearlyFull = base + std::wstring(MAX_PATH - 5 - base.size(), L'd');
  const struct {
    const char *what;
    const wchar_t *userProfile;
  } cases[] = {
      {"not set", nullptr},
      {"as long as a path can be", overlong.c_str()},
      {"too long for the file's name", nearlyFull.c_str()},
  };
  for (const auto &c : cases) {
    scratch.WriteSettingsFile("[wlan]\r\nold_profile_name=office\r\n");
    EnvironmentVariable userProfile(L"USERPROFILE", c.userProfile);
    SaveOldProfileName(L"home");
    EXPECT_EQ(LoadName(), L"") << c.what;
    EXPECT_EQ(scratch.SettingsFileBytes(), "[wlan]\r\nold_profile_name=office\r\n") << c.what;
  }
}

} // namespace
