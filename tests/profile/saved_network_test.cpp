// The displaced network's name in qevadhoc.ini: where the file goes, what
// comes back, and that a reader never finds it half written.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/win32.h"
#include "scoped_variable.h"
#include "scratch_directory.h"
#include "wlan/saved_network.h"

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
std::u16string Load() {
  std::u16string buffer(WLAN_MAX_NAME_LENGTH, u'#');
  LoadOldProfileName(buffer.data());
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

TEST_F(SavedNetworkTest, NamesRoundTrip) {
  const std::u16string names[] = {
      u"Home",
      std::u16string(WLAN_MAX_NAME_LENGTH - 1, u'x'),
      u"Caf\u00E9 \u0394\u0436 \U0001F600 \u4E2D",
      u"second save replaces the first",
  };
  for (const std::u16string &name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    SaveOldProfileName(name.c_str());
    EXPECT_EQ(Load(), name);
  }
  EXPECT_THAT(profile_.Entries(), ElementsAre("qevadhoc.ini"));
  EXPECT_THAT(home_.Entries(), IsEmpty());
}

TEST_F(SavedNetworkTest, EmptyNameKeepsTheKey) {
  SaveOldProfileName(u"Home");
  SaveOldProfileName(u"");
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
// relative to the working directory, and the load gives the empty string.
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
  };
  const Case cases[] = {
      {"neither variable", std::nullopt, std::nullopt},
      {"empty profile directory", "", scratch.Path().string()},
      {"path one unit too long", tooLong.string(), std::nullopt},
      {"directory itself too long", tooLong.string() + std::string(300, 'f'),
       std::nullopt},
  };
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable profile("USERPROFILE", c.profile);
    ScopedVariable home("HOME", c.home);
    SaveOldProfileName(u"Home");
    EXPECT_EQ(Load(), u"");
    EXPECT_FALSE(std::filesystem::exists(tooLong / "qevadhoc.ini"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "qevadhoc.ini"));
  }
  // The longest path that fits is used.
  {
    ScopedVariable profile("USERPROFILE", fits.string());
    SaveOldProfileName(u"Home");
    EXPECT_EQ(Load(), u"Home");
    EXPECT_TRUE(std::filesystem::exists(fits / "qevadhoc.ini"));
  }
  std::filesystem::current_path(previous);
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
