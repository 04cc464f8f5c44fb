// The stand-in's MultiByteToWideChar, as the receiving thread uses it: a
// length query, then the conversion into an array of that length.
#include <gtest/gtest.h>

#include <string>

#include "win32.h"

namespace {

// Converts the way the receiving thread does; null text when the query gives
// less than 1.
std::u16string Widen(const std::string &utf8) {
  // With -1 as the byte count the terminator is converted and counted too, so an empty text gives
  // 1 and only a failed query falls below that.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (length < 1)
    return u"<null>";
  // Filled with a visible character, so a unit that the conversion leaves unwritten shows up in
  // the comparison instead of passing for a null.
  std::u16string wide(static_cast<std::size_t>(length), u'#');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length), length);
  return wide;
}

// Expected lengths include the terminator: "agent" is 6 units, and the four-byte sequence beyond
// 16 bits is a surrogate pair plus the null, so 3.
TEST(ReplyTextConversion, WholeTextWithItsTerminator) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"", std::u16string(1, u'\0')},
      {"agent", std::u16string(u"agent", 6)},
      {"caf\xC3\xA9", std::u16string(u"caf\u00E9", 5)},
      {"\xF0\x9D\x84\x9E", std::u16string(u"\xD834\xDD1E", 3)}, // beyond 16 bits
      {"name\r\n", std::u16string(u"name\r\n", 7)},
      // Invalid UTF-8 becomes U+FFFD rather than failing the conversion.
      {"a\xFF" "b", std::u16string(u"a\uFFFDb", 4)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Widen(c.utf8), c.wide) << testing::PrintToString(c.utf8);
}

TEST(ReplyTextConversion, TruncatedSequenceStillConverts) {
  const std::u16string wide = Widen("ab\xE2\x82");
  // At least a, b, one replacement character and the terminator. The number of replacements for
  // the two leftover bytes is left open, so only the first one and the last unit are checked.
  ASSERT_GE(wide.size(), 4u);
  EXPECT_EQ(wide.substr(0, 2), u"ab");
  EXPECT_EQ(wide[2], u'\uFFFD');
  EXPECT_EQ(wide.back(), u'\0');
}

// An explicit byte count neither stops at a null nor adds one: 2 bytes give 2 units, and all 5
// bytes give 5 with the null in the middle.
TEST(ReplyTextConversion, GivenLengthTakesExactlyThoseBytes) {
  const char text[] = "ab\0cd";
  char16_t wide[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 2, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 5, nullptr, 0), 5);
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 5, wide, 8), 5);
  EXPECT_EQ(std::u16string(wide, 5), std::u16string(u"ab\0cd", 5));
}

// Each row spoils one argument of a call that would otherwise succeed. In the first, "abcd" needs
// 5 units with its terminator and the output offers 4.
TEST(ReplyTextConversion, FailsWithZero) {
  char16_t wide[4] = {};
  struct Case {
    const char *what;
    UINT codePage;
    DWORD flags;
    const char *text;
    int bytes;
    char16_t *output;
    int units;
  } cases[] = {
      {"output one unit short", CP_UTF8, 0, "abcd", -1, wide, 4},
      {"unsupported code page", 1252, 0, "abc", -1, nullptr, 0},
      {"unsupported flags", CP_UTF8, 8, "abc", -1, nullptr, 0},
      {"no text", CP_UTF8, 0, nullptr, -1, nullptr, 0},
      {"zero-length text", CP_UTF8, 0, "abc", 0, nullptr, 0},
      {"negative length other than -1", CP_UTF8, 0, "abc", -2, nullptr, 0},
      {"no output for a nonzero size", CP_UTF8, 0, "abc", -1, nullptr, 4},
      {"negative output size", CP_UTF8, 0, "abc", -1, wide, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.text, c.bytes, c.output, c.units), 0)
        << c.what;
}

} // namespace
