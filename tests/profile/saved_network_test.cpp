// The displaced network's name in qevadhoc.ini: where the file goes, what
// comes back, and that a reader never finds it half written.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32.h"
#include "scoped_variable.h"
#include "scratch_directory.h"
#include "saved_network.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::string ReadText(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The buffer as the stop hands it in: WLAN_MAX_NAME_LENGTH units of junk.
// `result` receives LoadOldProfileName's result; without it, 0 is expected.
std::u16string Load(DWORD *result = nullptr) {
  std::u16string buffer(WLAN_MAX_NAME_LENGTH, u'#');
  const DWORD loaded = LoadOldProfileName(buffer.data());
  if (result)
    *result = loaded;
  else
    EXPECT_EQ(loaded, 0u);
  EXPECT_NE(buffer.find(u'\0'), std::u16string::npos);
  return buffer.c_str();
}

// The profile directory is a scratch directory; HOME is another one, so that
// a fall-back to it shows.
class SavedNetworkTest : public testing::Test {
protected:
  std::filesystem::path SettingsFile() const {
    return profile_.Path() / "qevadhoc.ini";
  }

  ScratchDirectory profile_;
  ScratchDirectory home_;
  ScopedVariable profileVariable_{"USERPROFILE", profile_.Path().string()};
  ScopedVariable homeVariable_{"HOME", home_.Path().string()};
};

// Network names may hold anything; the reader drops spaces at either end
// and one pair of matching quotes, so those names must come back all the
// same.
TEST_F(SavedNetworkTest, NamesRoundTripExactly) {
  const std::u16string names[] = {
      u"Home",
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
    EXPECT_EQ(SaveOldProfileName(name.c_str()), 0u);
    EXPECT_EQ(Load(), name);
  }
  EXPECT_THAT(profile_.Entries(), ElementsAre("qevadhoc.ini"));
  EXPECT_THAT(home_.Entries(), IsEmpty());
}

// Files of earlier versions carry the name as it is, unquoted.
TEST_F(SavedNetworkTest, PlainNamesAreWrittenAsTheyAre) {
  EXPECT_EQ(SaveOldProfileName(u"Home"), 0u);
  EXPECT_EQ(ReadText(SettingsFile()), "[wlan]\nold_profile_name=Home\n");
  EXPECT_EQ(SaveOldProfileName(u" home "), 0u);
  EXPECT_EQ(ReadText(SettingsFile()), "[wlan]\nold_profile_name=\" home \"\n");
}

// A line break would end the value and start a line of its own (which, as
// "old_profile_name=evil", would send the stop elsewhere): refused, and the
// file keeps what it had.
TEST_F(SavedNetworkTest, NamesThatNoValueCanCarryAreRefused) {
  EXPECT_EQ(SaveOldProfileName(u"home"), 0u);
  const std::string before = ReadText(SettingsFile());
  for (const char16_t *name : {u"home\nold_profile_name=evil", u"home\r", u"\nhome"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    EXPECT_EQ(SaveOldProfileName(name), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(ReadText(SettingsFile()), before);
  }
  EXPECT_EQ(Load(), u"home");
}

// A value longer than any profile name was not written by the library and
// cannot be read back whole.
TEST_F(SavedNetworkTest, AValueTooLongForANameIsNotReadAsOne) {
  std::ofstream(SettingsFile()) << "[wlan]\nold_profile_name="
                                << std::string(WLAN_MAX_NAME_LENGTH, 'x') << "\n";
  DWORD result = 0;
  EXPECT_EQ(Load(&result), u"");
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(SavedNetworkTest, EmptyNameKeepsTheKey) {
  SaveOldProfileName(u"Home");
  EXPECT_EQ(SaveOldProfileName(u""), 0u);
  EXPECT_EQ(ReadText(SettingsFile()), "[wlan]\nold_profile_name=\n");
  EXPECT_EQ(Load(), u"");
}

TEST_F(SavedNetworkTest, LoadWithoutAFileGivesEmptyAndCreatesNone) {
  EXPECT_EQ(Load(), u"");
  EXPECT_THAT(profile_.Entries(), IsEmpty());
}

TEST_F(SavedNetworkTest, OtherSettingsSurviveASave) {
  std::ofstream(SettingsFile()) << "[host]\nmode=1\n[wlan]\nold_profile_name=a\n";
  SaveOldProfileName(u"b");
  EXPECT_THAT(ReadText(SettingsFile()), HasSubstr("[host]\nmode=1\n"));
  EXPECT_EQ(Load(), u"b");
}

TEST(SavedNetworkHome, WithoutUserProfileTheFileGoesToHome) {
  ScratchDirectory home;
  ScopedVariable profile("USERPROFILE", std::nullopt);
  ScopedVariable homeVariable("HOME", home.Path().string());
  SaveOldProfileName(u"Home");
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
    EXPECT_EQ(SaveOldProfileName(u"Home"), c.error);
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
    EXPECT_EQ(SaveOldProfileName(u"Home"), 0u);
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
  const std::filesystem::path file = SettingsFile();
  const Case cases[] = {
      {"profile directory missing",
       [&] { std::filesystem::remove_all(profile_.Path()); },
       ERROR_PATH_NOT_FOUND, 0},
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
    std::filesystem::create_directories(profile_.Path());
    c.arrange();
    EXPECT_EQ(SaveOldProfileName(u"Home"), c.saveError);
    DWORD loaded = 99;
    EXPECT_EQ(Load(&loaded), u"");
    EXPECT_EQ(loaded, c.loadError);
    if (std::filesystem::exists(profile_.Path())) {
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
  const std::string directory = profile_.Path().string();
  ASSERT_EQ(::mount("fenmark-test", directory.c_str(), "tmpfs", 0, "size=64k"), 0)
      << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{directory};

  ASSERT_EQ(SaveOldProfileName(u"old"), 0u);
  {
    std::ofstream filler(profile_.Path() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler; ++i)
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  EXPECT_EQ(SaveOldProfileName(u"Home"), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(Load(), u"old");

  std::filesystem::remove(profile_.Path() / "filler");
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
  std::ofstream(SettingsFile())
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
  EXPECT_THAT(ReadText(SettingsFile()), HasSubstr("data=fff"));
}

} // namespace
