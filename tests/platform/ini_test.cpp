// The private-profile stand-in: what the settings file relies on, and the
// platform's documented behaviour around it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "text_convert.h"
#include "win32.h"
#include "scratch_directory.h"

namespace {

using fenmark::platform::Utf8ToUtf16;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class PrivateProfileTest : public testing::Test {
protected:
  std::filesystem::path File() const { return scratch_.Path() / "test.ini"; }
  std::u16string WideFile() const { return Utf8ToUtf16(File().string()); }

  void WriteText(const std::string &text) const {
    std::ofstream(File(), std::ios::binary) << text;
  }
  std::string ReadText() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The value as read into a buffer of `size` units, and the count returned.
  std::pair<DWORD, std::u16string> Read(LPCWSTR section, LPCWSTR key,
                                        LPCWSTR fallback = u"(default)",
                                        DWORD size = 64) const {
    std::u16string buffer(size, u'#');
    DWORD count = GetPrivateProfileStringW(section, key, fallback,
                                           buffer.data(), size,
                                           WideFile().c_str());
    return {count, std::u16string(buffer.c_str())};
  }

  BOOL Write(LPCWSTR section, LPCWSTR key, LPCWSTR value) const {
    return WritePrivateProfileStringW(section, key, value, WideFile().c_str());
  }

  ScratchDirectory scratch_;
};

TEST_F(PrivateProfileTest, WriteCreatesTheFileAndReadsBack) {
  ASSERT_TRUE(Write(u"wlan", u"old_profile_name", u"Home \u00E9\U0001F600"));
  EXPECT_EQ(ReadText(),
            "[wlan]\nold_profile_name=Home \xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(Read(u"wlan", u"old_profile_name"),
            std::make_pair(DWORD{8}, std::u16string(u"Home \u00E9\U0001F600")));
}

TEST_F(PrivateProfileTest, EmptyValueIsWrittenAsAnEmptyKey) {
  ASSERT_TRUE(Write(u"wlan", u"old_profile_name", u""));
  EXPECT_THAT(ReadText(), HasSubstr("old_profile_name=\n"));
  EXPECT_EQ(Read(u"wlan", u"old_profile_name"),
            std::make_pair(DWORD{0}, std::u16string()));
}

TEST_F(PrivateProfileTest, OtherSectionsAndKeysSurviveAWrite) {
  WriteText("; kept\n[other]\nkeep=1\n[wlan]\nold_profile_name=old\nextra=2\n");
  ASSERT_TRUE(Write(u"wlan", u"old_profile_name", u"new"));
  EXPECT_EQ(Read(u"other", u"keep").second, u"1");
  EXPECT_EQ(Read(u"wlan", u"extra").second, u"2");
  EXPECT_EQ(Read(u"wlan", u"old_profile_name").second, u"new");
  EXPECT_THAT(ReadText(), HasSubstr("; kept"));
}

TEST_F(PrivateProfileTest, SectionAndKeyMatchWithoutRegardToCase) {
  WriteText("[WLAN]\nOld_Profile_Name=x\n");
  EXPECT_EQ(Read(u"wlan", u"OLD_PROFILE_NAME").second, u"x");
  ASSERT_TRUE(Write(u"Wlan", u"old_profile_name", u"y"));
  // The entry is updated in place, not written a second time.
  EXPECT_EQ(ReadText(), "[WLAN]\nOld_Profile_Name=y\n");
}

TEST_F(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Read(u"wlan", u"old_profile_name"),
            std::make_pair(DWORD{9}, std::u16string(u"(default)")));
  EXPECT_FALSE(std::filesystem::exists(File()));
  WriteText("[wlan]\nother=1\n");
  EXPECT_EQ(Read(u"wlan", u"old_profile_name").second, u"(default)");
  EXPECT_EQ(Read(u"nowhere", u"other").second, u"(default)");
  EXPECT_EQ(Read(u"nowhere", u"other", nullptr),
            std::make_pair(DWORD{0}, std::u16string()));
}

TEST_F(PrivateProfileTest, LongValueIsCutAndTerminated) {
  WriteText("[s]\nk=abcdef\n");
  struct Case {
    DWORD size;
    DWORD count;
    std::u16string text;
  };
  const Case cases[] = {
      {7, 6, u"abcdef"}, {6, 5, u"abcde"}, {4, 3, u"abc"}, {1, 0, u""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(Read(u"s", u"k", u"", c.size), std::make_pair(c.count, c.text));
  }
}

TEST_F(PrivateProfileTest, QuotesAroundAValueAreRemoved) {
  WriteText("[s]\ndouble=\"a b\"\nsingle='c'\nunpaired=\"d\nempty=\"\"\n");
  EXPECT_EQ(Read(u"s", u"double").second, u"a b");
  EXPECT_EQ(Read(u"s", u"single").second, u"c");
  EXPECT_EQ(Read(u"s", u"unpaired").second, u"\"d");
  EXPECT_EQ(Read(u"s", u"empty").second, u"");
}

TEST_F(PrivateProfileTest, NullValueDeletesTheKeyAndNullKeyTheSection) {
  WriteText("[a]\nx=1\ny=2\n[b]\nz=3\n");
  ASSERT_TRUE(Write(u"a", u"x", nullptr));
  EXPECT_EQ(Read(u"a", u"x").second, u"(default)");
  EXPECT_EQ(Read(u"a", u"y").second, u"2");
  ASSERT_TRUE(Write(u"b", nullptr, nullptr));
  EXPECT_EQ(Read(u"b", u"z").second, u"(default)");
  EXPECT_THAT(ReadText(), Not(HasSubstr("[b]")));
}

TEST_F(PrivateProfileTest, DeletingFromAMissingFileCreatesNoFile) {
  EXPECT_TRUE(Write(u"a", u"x", nullptr));
  EXPECT_TRUE(Write(u"a", nullptr, nullptr));
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(PrivateProfileTest, FolderMustExist) {
  std::u16string file = Utf8ToUtf16((scratch_.Path() / "no" / "x.ini").string());
  EXPECT_FALSE(WritePrivateProfileStringW(u"a", u"x", u"1", file.c_str()));
  EXPECT_TRUE(scratch_.Entries().empty());
}

TEST_F(PrivateProfileTest, WritesLeaveNothingButTheFile) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Write(u"a", u"x", u"1"));
  EXPECT_THAT(scratch_.Entries(), ElementsAre("test.ini"));
}

} // namespace
