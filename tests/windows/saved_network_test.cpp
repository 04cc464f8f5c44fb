// The displaced network's name through the platform's private-profile
// functions, in qevadhoc.ini in the directory that USERPROFILE names.
#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "environment_variable.h"
#include "scratch_profile.h"
#include "saved_network.h"

namespace {

using fenmark::wintest::EnvironmentVariable;
using fenmark::wintest::ScratchProfile;

std::wstring LoadName(DWORD expected = ERROR_SUCCESS) {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  EXPECT_EQ(LoadOldProfileName(buffer), expected);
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

// The platform's reader drops spaces at either end and one pair of
// matching quotes, and a file it creates is in the 8-bit code page: every
// one of these names must still come back exactly.
TEST(SavedNetwork, NamesComeBackAsTheyWereSaved) {
  const std::wstring longest(WLAN_MAX_NAME_LENGTH - 1, L'n');
  const std::wstring cases[] = {L"home",      L"Home Network 5G", L"office=2;wing#3", L"",
                                longest,      L" home ",          L"\"guest\"",       L"'x'",
                                L"\x30AB\x30D5\x30A7", L"Caf\x00E9 \xD83D\xDE00"};
  for (const std::wstring &name : cases) {
    ScratchProfile profile;
    EXPECT_EQ(SaveOldProfileName(name.c_str()), 0u);
    EXPECT_EQ(LoadName(), name);
    EXPECT_TRUE(profile.SettingsFileBytes().has_value()) << "the file is made when missing";
  }
}

TEST(SavedNetwork, ALineBreakIsRefusedAndTheFileKept) {
  ScratchProfile profile;
  EXPECT_EQ(SaveOldProfileName(L"home"), 0u);
  const auto before = profile.SettingsFileBytes();
  EXPECT_EQ(SaveOldProfileName(L"home\nold_profile_name=evil"),
            static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(profile.SettingsFileBytes(), before);
  EXPECT_EQ(LoadName(), L"home");
}

// A file that an earlier version wrote in the 8-bit code page is rewritten
// as UTF-16 before a name is written, and keeps its other settings.
TEST(SavedNetwork, AnEightBitFileBecomesUtf16WithItsContents) {
  ScratchProfile profile;
  profile.WriteSettingsFile("[host]\r\nmode=1\r\n[wlan]\r\nold_profile_name=office\r\n");
  EXPECT_EQ(LoadName(), L"office") << "read as it was left";
  EXPECT_EQ(SaveOldProfileName(L"\x30AB\x30D5\x30A7"), 0u);
  EXPECT_EQ(LoadName(), L"\x30AB\x30D5\x30A7");
  const std::string text = profile.SettingsFileText().value_or("");
  EXPECT_NE(text.find("[host]\r\nmode=1"), std::string::npos) << text;
  EXPECT_NE(text.find("old_profile_name=\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7"),
            std::string::npos)
      << text;
}

TEST(SavedNetwork, FileHoldsOneEntryInSectionWlan) {
  ScratchProfile profile;
  SaveOldProfileName(L"home");
  SaveOldProfileName(L"office");
  EXPECT_EQ(LoadName(), L"office");

  const std::string bytes = profile.SettingsFileText().value_or("");
  EXPECT_EQ(profile.SettingsFileBytes().value_or("").rfind("\xFF\xFE", 0), 0u) << "UTF-16";
  EXPECT_TRUE(HasLine(bytes, "[wlan]")) << bytes;
  EXPECT_TRUE(HasLine(bytes, "old_profile_name=office")) << bytes;
  EXPECT_EQ(bytes.find("home"), std::string::npos) << bytes;
}

// A file that another program or an earlier run left: the section and key
// match without regard to case, and a value longer than a profile name is
// not taken for one.
TEST(SavedNetwork, ReadsAFileLeftBehind) {
  const std::string tooLong(300, 'x');
  const struct {
    std::string file;
    std::wstring name;
    DWORD result;
  } cases[] = {
      {"[wlan]\r\nold_profile_name=office\r\n", L"office", 0},
      {"[other]\r\nold_profile_name=elsewhere\r\n[WLAN]\r\nOLD_PROFILE_NAME=office\r\n", L"office",
       0},
      {"[wlan]\r\nsomething_else=1\r\n", L"", 0},
      {"[wlan]\r\nold_profile_name=" + tooLong + "\r\n", L"", ERROR_INVALID_NAME},
  };
  for (const auto &c : cases) {
    ScratchProfile profile;
    profile.WriteSettingsFile(c.file);
    EXPECT_EQ(LoadName(c.result), c.name) << c.file;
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
    DWORD error;
  } cases[] = {
      {"not set", nullptr, ERROR_ENVVAR_NOT_FOUND},
      {"relative", L"profile", ERROR_PATH_NOT_FOUND},
      {"as long as a path can be", overlong.c_str(), ERROR_FILENAME_EXCED_RANGE},
      {"too long for the file's name", nearlyFull.c_str(), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto &c : cases) {
    scratch.WriteSettingsFile("[wlan]\r\nold_profile_name=office\r\n");
    EnvironmentVariable userProfile(L"USERPROFILE", c.userProfile);
    EXPECT_EQ(SaveOldProfileName(L"home"), c.error) << c.what;
    EXPECT_EQ(LoadName(c.error), L"") << c.what;
    EXPECT_EQ(scratch.SettingsFileBytes(), "[wlan]\r\nold_profile_name=office\r\n") << c.what;
  }
}

} // namespace
