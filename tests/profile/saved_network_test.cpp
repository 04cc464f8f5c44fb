// The displaced network's name in qevadhoc.ini, in the directory that
// USERPROFILE names, built here and for Windows (there through the
// platform's private-profile functions): what comes back, what is refused,
// what the file holds, and, here, where it goes without USERPROFILE and that
// a reader never finds it half written.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saved_network.h"
#include "scoped_handle.h"
#include "scoped_variable.h"
#include "scratch_profile.h"
#include "win32.h"
#ifndef _WIN32
#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_directory.h"
#endif

namespace {

using fenmark::test::HasLine;
using fenmark::test::ScopedVariable;
using fenmark::test::ScratchProfile;
using Names = std::vector<std::string>;

DWORD Save(const std::u16string &name) {
  return SaveOldProfileName(reinterpret_cast<LPCWSTR>(name.c_str()));
}

// The buffer as the stop hands it in: WLAN_MAX_NAME_LENGTH units of junk.
// `result` receives LoadOldProfileName's result; without it, 0 is expected.
std::u16string Load(DWORD *result = nullptr) {
  std::u16string buffer(WLAN_MAX_NAME_LENGTH, u'#');
  const DWORD loaded = LoadOldProfileName(reinterpret_cast<LPWSTR>(buffer.data()));
  if (result)
    *result = loaded;
  else
    EXPECT_EQ(loaded, 0u);
  EXPECT_NE(buffer.find(u'\0'), std::u16string::npos);
  return buffer.c_str();
}

class SavedNetworkTest : public testing::Test {
protected:
  std::string Text() const { return profile_.SettingsFileText().value_or(""); }

  ScratchProfile profile_;
#ifndef _WIN32
  // HOME is another scratch directory, so that a fall-back to it shows.
  ScratchDirectory home_;
  ScopedVariable homeVariable_{"HOME", home_.Path().string()};
#endif
};

// Network names may hold anything; the reader drops spaces at either end
// and one pair of matching quotes, and, on Windows, a file it creates is in
// the 8-bit code page: every one of these names must still come back
// exactly.
TEST_F(SavedNetworkTest, NamesRoundTripExactly) {
  const std::u16string names[] = {
      u"Home",
      u"Home Network 5G",
      u"office=2;wing#3",
      u"",
      std::u16string(WLAN_MAX_NAME_LENGTH - 1, u'x'),
      u"Caf\u00E9 \u0394\u0436 \U0001F600 \u4E2D",
      u"\u30AB\u30D5\u30A7",
      u" home ",
      u"\thome",
      u"\"guest\"",
      u"'guest'",
      u"\"",
      u"a\"",
      u"\"\" x \"\"",
      u"key=value; [section] # not a comment",
      std::u16string(1, u'"') + std::u16string(WLAN_MAX_NAME_LENGTH - 3, u'q') + u"\"",
      u"second save replaces the first",
  };
  for (const std::u16string &name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(Save(name), 0u);
    EXPECT_EQ(Load(), name);
  }
  EXPECT_EQ(profile_.Entries(), Names{"qevadhoc.ini"});
#ifndef _WIN32
  EXPECT_EQ(home_.Entries(), Names{});
#endif
}

// Files of earlier versions carry the name as it is, unquoted; a name that
// the reader would trim goes in quotes; an empty one keeps the key.
TEST_F(SavedNetworkTest, PlainNamesAreWrittenAsTheyAre) {
  EXPECT_EQ(Save(u"Home"), 0u);
  EXPECT_TRUE(HasLine(Text(), "[wlan]")) << Text();
  EXPECT_TRUE(HasLine(Text(), "old_profile_name=Home")) << Text();
  EXPECT_EQ(Save(u" home "), 0u);
  EXPECT_TRUE(HasLine(Text(), "old_profile_name=\" home \"")) << Text();
  EXPECT_EQ(Save(u""), 0u);
  EXPECT_TRUE(HasLine(Text(), "old_profile_name=")) << Text();
  EXPECT_EQ(Load(), u"");
#ifdef _WIN32
  EXPECT_EQ(profile_.SettingsFileBytes().value_or("").rfind("\xFF\xFE", 0), 0u) << "UTF-16";
#else
  EXPECT_EQ(profile_.SettingsFileBytes(), "[wlan]\nold_profile_name=\n");
#endif
}

// A line break would end the value and start a line of its own (which, as
// "old_profile_name=evil", would send the stop elsewhere): refused, and the
// file keeps what it had.
TEST_F(SavedNetworkTest, NamesThatNoValueCanCarryAreRefused) {
  EXPECT_EQ(Save(u"home"), 0u);
  const auto before = profile_.SettingsFileBytes();
  for (const char16_t *name : {u"home\nold_profile_name=evil", u"home\r", u"\nhome"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    EXPECT_EQ(Save(name), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(profile_.SettingsFileBytes(), before);
  }
  EXPECT_EQ(Load(), u"home");
}

// A file that another program or an earlier run left: the section and key
// match without regard to case, and a value longer than any profile name was
// not written by the library and is not taken for one.
TEST_F(SavedNetworkTest, ReadsAFileLeftBehind) {
  const std::string tooLong(WLAN_MAX_NAME_LENGTH, 'x');
  const struct {
    std::string file;
    std::u16string name;
    DWORD result;
  } cases[] = {
      {"[wlan]\r\nold_profile_name=office\r\n", u"office", 0},
      {"[other]\r\nold_profile_name=elsewhere\r\n[WLAN]\r\nOLD_PROFILE_NAME=office\r\n",
       u"office", 0},
      {"[wlan]\r\nsomething_else=1\r\n", u"", ERROR_FILE_NOT_FOUND},
      {"[wlan]\r\nold_profile_name=" + tooLong + "\r\n", u"", ERROR_INVALID_NAME},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    profile_.WriteSettingsFile(c.file);
    DWORD result = 99;
    EXPECT_EQ(Load(&result), c.name);
    EXPECT_EQ(result, c.result);
  }
}

// No file is no saved name, which after a switch means a lost one; an empty
// name (an idle interface) is saved as such and reads back as such.
TEST_F(SavedNetworkTest, LoadWithoutAFileSaysSoAndCreatesNone) {
  DWORD loaded = 99;
  EXPECT_EQ(Load(&loaded), u"");
  EXPECT_EQ(loaded, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(profile_.Entries(), Names{});
}

// A file that an earlier version wrote in the 8-bit code page keeps its
// other settings through a save; on Windows it is rewritten as UTF-16
// first, so that any name fits.
TEST_F(SavedNetworkTest, OtherSettingsSurviveASave) {
  profile_.WriteSettingsFile("[host]\r\nmode=1\r\n[wlan]\r\nold_profile_name=office\r\n");
  EXPECT_EQ(Load(), u"office") << "read as it was left";
  EXPECT_EQ(Save(u"\u30AB\u30D5\u30A7"), 0u);
  EXPECT_EQ(Load(), u"\u30AB\u30D5\u30A7");
  EXPECT_TRUE(HasLine(Text(), "[host]")) << Text();
  EXPECT_TRUE(HasLine(Text(), "mode=1")) << Text();
  EXPECT_TRUE(HasLine(Text(), "old_profile_name=\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7")) << Text();
  EXPECT_FALSE(HasLine(Text(), "old_profile_name=office")) << "one entry only: " << Text();
#ifdef _WIN32
  EXPECT_EQ(profile_.SettingsFileBytes().value_or("").rfind("\xFF\xFE", 0), 0u) << "UTF-16";
#endif
}

#ifdef _WIN32
// Without a usable profile directory nothing is kept: the platform's
// functions would otherwise write into the Windows directory.
TEST(SavedNetworkNowhere, WithoutAUsableProfileDirectoryNothingIsKept) {
  ScratchProfile scratch;
  const std::string base = scratch.Directory().string() + "\\";
  const std::string overlong = base + std::string(MAX_PATH - base.size(), 'd');
  // Fits, but the file's name would not fit after it.
  const std::string nearlyFull = base + std::string(MAX_PATH - 5 - base.size(), 'd');
  const struct {
    const char *what;
    std::optional<std::string> userProfile;
    DWORD error;
  } cases[] = {
      {"not set", std::nullopt, ERROR_ENVVAR_NOT_FOUND},
      {"relative", "profile", ERROR_PATH_NOT_FOUND},
      {"as long as a path can be", overlong, ERROR_FILENAME_EXCED_RANGE},
      {"too long for the file's name", nearlyFull, ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    scratch.WriteSettingsFile("[wlan]\r\nold_profile_name=office\r\n");
    ScopedVariable userProfile("USERPROFILE", c.userProfile);
    EXPECT_EQ(Save(u"home"), c.error);
    DWORD loaded = 0;
    EXPECT_EQ(Load(&loaded), u"");
    EXPECT_EQ(loaded, c.error);
    EXPECT_EQ(scratch.SettingsFileBytes(), "[wlan]\r\nold_profile_name=office\r\n");
  }
}
#else
using testing::ElementsAre;
using testing::HasSubstr;

TEST(SavedNetworkHome, WithoutUserProfileTheFileGoesToHome) {
  ScratchDirectory home;
  ScopedVariable profile("USERPROFILE", std::nullopt);
  ScopedVariable homeVariable("HOME", home.Path().string());
  Save(u"Home");
  EXPECT_THAT(home.Entries(), ElementsAre("qevadhoc.ini"));
  EXPECT_EQ(Load(), u"Home");
}

// A directory path of exactly `length` characters below `base`.
std::filesystem::path DirectoryOfLength(std::filesystem::path base,
                                        std::size_t length) {
  while (base.string().size() + 1 < length) {
    std::size_t room = length - base.string().size() - 1;
    base /= std::string(std::min<std::size_t>(room, 200), 'd');
  }
  std::filesystem::create_directories(base);
  return base;
}

// Without a usable profile directory nothing is written anywhere, not even
// relative to the working directory; the save and the load say why.
TEST(SavedNetworkNowhere, NothingIsWrittenWithoutAProfileDirectory) {
  ScratchDirectory scratch;
  // With "/qevadhoc.ini" (13 units) the first fills MAX_PATH with its
  // terminator; the second is one unit too long.
  std::filesystem::path fits = DirectoryOfLength(scratch.Path(), MAX_PATH - 14);
  std::filesystem::path tooLong =
      DirectoryOfLength(scratch.Path(), MAX_PATH - 13);
  ASSERT_EQ(fits.string().size(), MAX_PATH - 14u);
  ASSERT_EQ(tooLong.string().size(), MAX_PATH - 13u);

  struct Case {
    const char *what;
    std::optional<std::string> profile;
    std::optional<std::string> home;
    DWORD error;
  };
  const Case cases[] = {
      {"neither variable", std::nullopt, std::nullopt, ERROR_ENVVAR_NOT_FOUND},
      {"empty profile directory", "", scratch.Path().string(), ERROR_ENVVAR_NOT_FOUND},
      {"relative profile directory", "profile", std::nullopt, ERROR_PATH_NOT_FOUND},
      {"path one unit too long", tooLong.string(), std::nullopt, ERROR_FILENAME_EXCED_RANGE},
      {"directory itself too long", tooLong.string() + std::string(300, 'f'),
       std::nullopt, ERROR_FILENAME_EXCED_RANGE},
  };
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path());
  std::filesystem::create_directory(scratch.Path() / "profile");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable profile("USERPROFILE", c.profile);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(Save(u"Home"), c.error);
    DWORD loaded = 0;
    EXPECT_EQ(Load(&loaded), u"");
    EXPECT_EQ(loaded, c.error);
    EXPECT_FALSE(std::filesystem::exists(tooLong / "qevadhoc.ini"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "qevadhoc.ini"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "profile" / "qevadhoc.ini"));
  }
  // The longest path that fits is used.
  {
    ScopedVariable profile("USERPROFILE", fits.string());
    EXPECT_EQ(Save(u"Home"), 0u);
    EXPECT_EQ(Load(), u"Home");
    EXPECT_TRUE(std::filesystem::exists(fits / "qevadhoc.ini"));
  }
  std::filesystem::current_path(previous);
}

// A settings file that cannot be written or read: the save reports the
// platform's error number instead of pretending, and nothing is left behind.
TEST_F(SavedNetworkTest, FilesThatCannotBeUsedGiveTheirErrorNumbers) {
  struct Case {
    const char *what;
    std::function<void()> arrange;
    DWORD saveError;
    DWORD loadError;
  };
  const std::filesystem::path file = profile_.SettingsFile();
  const Case cases[] = {
      {"profile directory missing",
       [&] { std::filesystem::remove_all(profile_.Directory()); },
       ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {"qevadhoc.ini is a directory",
       [&] { std::filesystem::create_directory(file); },
       ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      // Opening a FIFO for reading waits for a writer: it must be refused
      // at once instead of holding the start.
      {"qevadhoc.ini is a FIFO",
       [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(profile_.Directory());
    c.arrange();
    EXPECT_EQ(SaveOldProfileName(u"Home"), c.saveError);
    DWORD loaded = 99;
    EXPECT_EQ(Load(&loaded), u"");
    EXPECT_EQ(loaded, c.loadError);
    if (std::filesystem::exists(profile_.Directory())) {
      EXPECT_THAT(profile_.Entries(), ElementsAre("qevadhoc.ini")) << "no temporary file left";
    }
    std::filesystem::remove_all(file);
  }
}

// A full disk and a read-only one, on a small file system of the test's own
// (a tmpfs in a mount namespace of this process): the save fails with the
// platform's number and the name saved before stays.
TEST_F(SavedNetworkTest, FullAndReadOnlyFileSystemsKeepTheEarlierName) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root for a mount namespace of its own";
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  const std::string directory = profile_.Directory().string();
  ASSERT_EQ(::mount("fenmark-test", directory.c_str(), "tmpfs", 0, "size=64k"), 0)
      << std::strerror(errno);
  struct MountTraits {
    using handle_type = std::string;
    static std::string Invalid() { return {}; }
    static bool Close(const std::string &path) { return ::umount2(path.c_str(), MNT_DETACH) == 0; }
  };
  const fenmark::platform::ScopedHandle<MountTraits> mounted(directory);

  ASSERT_EQ(SaveOldProfileName(u"old"), 0u);
  {
    std::ofstream filler(profile_.Directory() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler; ++i)
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  EXPECT_EQ(SaveOldProfileName(u"Home"), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(Load(), u"old");

  std::filesystem::remove(profile_.Directory() / "filler");
  ASSERT_EQ(::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  EXPECT_EQ(SaveOldProfileName(u"Home"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Load(), u"old");
  EXPECT_THAT(profile_.Entries(), ElementsAre("qevadhoc.ini"));
}

// A reader that runs while the name is saved again and again must always
// find one of the names whole, never a missing, empty or cut value. A large
// section ahead of the name makes a torn write easy to catch.
TEST_F(SavedNetworkTest, AReaderNeverSeesAPartialSave) {
  std::ofstream(profile_.SettingsFile())
      << "[filler]\n"
      << "data=" << std::string(64 * 1024, 'f') << "\n";
  const std::u16string first(WLAN_MAX_NAME_LENGTH - 1, u'a');
  const std::u16string second = u"b";
  SaveOldProfileName(first.c_str());

  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (writing.load() && reads.load() < 100000) {
      std::u16string name = Load();
      if (name != first && name != second)
        torn.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  for (int i = 0; i < 100; ++i)
    SaveOldProfileName((i % 2 ? first : second).c_str());
  writing.store(false);
  reader.join();

  EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_GT(reads.load(), 0);
  EXPECT_THAT(profile_.Entries(), ElementsAre("qevadhoc.ini"));
  EXPECT_THAT(Text(), HasSubstr("data=fff"));
}

#endif

} // namespace
