// GetEnvironmentVariableW: the length contract callers size their buffers
// by, and the profile directory's Linux meaning.
#include <string>

#include <gtest/gtest.h>

#include "win32.h"
#include "scoped_variable.h"

namespace {

using fenmark::test::ScopedVariable;

constexpr char kVariable[] = "FENMARK_TEST_VARIABLE";
constexpr WCHAR kWideVariable[] = u"FENMARK_TEST_VARIABLE";

TEST(GetEnvironmentVariableW, CountsWhatFitsAndAsksForRoomForWhatDoesNot) {
  ScopedVariable variable(kVariable, "abc");
  struct Case {
    DWORD size;
    DWORD result;
    std::u16string buffer;
  };
  const Case cases[] = {
      {4, 3, u"abc"},           // exactly room for the terminator
      {3, 4, u"#########"},     // one short: size needed, buffer untouched
      {0, 4, u"#########"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    WCHAR buffer[10] = u"#########";
    EXPECT_EQ(GetEnvironmentVariableW(kWideVariable, buffer, c.size),
              c.result);
    EXPECT_EQ(std::u16string(buffer), c.buffer);
  }
}

TEST(GetEnvironmentVariableW, UnsetGivesZero) {
  ScopedVariable variable(kVariable, std::nullopt);
  WCHAR buffer[8] = u"#######";
  EXPECT_EQ(GetEnvironmentVariableW(kWideVariable, buffer, 8), 0u);
}

TEST(GetEnvironmentVariableW, CountsUtf16CodeUnits) {
  ScopedVariable variable(kVariable, "\xC3\xA9\xF0\x9F\x98\x80"); // é😀
  WCHAR buffer[8] = {};
  ASSERT_EQ(GetEnvironmentVariableW(kWideVariable, buffer, 8), 3u);
  EXPECT_EQ(std::u16string(buffer), u"\u00E9\U0001F600");
}

TEST(GetEnvironmentVariableW, UserProfileFallsBackToHome) {
  ScopedVariable profile("USERPROFILE", std::nullopt);
  ScopedVariable home("HOME", "/home/someone");
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH), 13u);
  EXPECT_EQ(std::u16string(buffer), u"/home/someone");
}

TEST(GetEnvironmentVariableW, UserProfileWinsOverHome) {
  ScopedVariable profile("USERPROFILE", "/profiles/someone");
  ScopedVariable home("HOME", "/home/someone");
  WCHAR buffer[MAX_PATH] = {};
  GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer), u"/profiles/someone");
}

TEST(GetEnvironmentVariableW, NeitherProfileNorHomeGivesZero) {
  ScopedVariable profile("USERPROFILE", std::nullopt);
  ScopedVariable home("HOME", std::nullopt);
  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH), 0u);
}

} // namespace
