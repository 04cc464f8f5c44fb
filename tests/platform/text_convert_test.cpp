// The one UTF-8/UTF-16 conversion and its one policy for invalid input:
// replaced, never refused, as the platform's MultiByteToWideChar replaces
// it; `replaced` tells a caller that must refuse.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "text_convert.h"
#include "win32.h"

namespace {

using fenmark::platform::Utf16ToUtf8;
using fenmark::platform::Utf8ToUtf16;

// A row's description, letters and digits only, as the test's name.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case> &row) {
  std::string name;
  for (const char *p = row.param.what; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)))
      name += *p;
  return name;
}

struct NarrowCase {
  const char *what;
  std::string utf8;
  std::u16string wide;
  bool replaced;
};

const NarrowCase NARROW_CASES[] = {
    {"empty", "", u"", false},
    {"ASCII", "agent", u"agent", false},
    {"two-byte form", "caf\xC3\xA9", u"caf\u00E9", false},
    {"beyond 16 bits, a pair", "\xF0\x9D\x84\x9E", u"\xD834\xDD1E", false},
    {"the last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", false},
    {"noncharacter U+FFFE", "\xEF\xBF\xBE", u"\uFFFE", false},
    {"noncharacter U+FDD0", "\xEF\xB7\x90", u"\uFDD0", false},
    {"embedded null", std::string("a\0b", 3), std::u16string(u"a\0b", 3), false},
    {"invalid byte", "a\xFF" "b", u"a\uFFFDb", true},
    {"stray continuation", "a\x80" "b", u"a\uFFFDb", true},
    {"cut short at the end", "ab\xE2\x82", u"ab\uFFFD", true},
    {"cut short before ASCII", "\xE2\x82z", u"\uFFFDz", true},
    {"four-byte form cut short", "\xF0\x9F\x98!", u"\uFFFD!", true},
    {"overlong slash", "\xC0\xAF", u"\uFFFD", true},
    {"overlong null", "x\xC0\x80y", u"x\uFFFDy", true},
    {"three-byte overlong", "\xE0\x80\xAF", u"\uFFFD", true},
    {"encoded lead surrogate", "\xED\xA0\x80", u"\uFFFD", true},
    {"encoded pair of surrogates", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD", true},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", true},
    {"U+FFFD itself is valid", "\xEF\xBF\xBD", u"\uFFFD", false},
};

void PrintTo(const NarrowCase &c, std::ostream *out) { *out << c.what; }

class Utf8ToUtf16Policy : public testing::TestWithParam<NarrowCase> {};

TEST_P(Utf8ToUtf16Policy, ReplacesEachInvalidSequenceWithOneReplacementCharacter) {
  const NarrowCase &c = GetParam();
  bool replaced = !c.replaced;
  EXPECT_EQ(Utf8ToUtf16(c.utf8, &replaced), c.wide);
  EXPECT_EQ(replaced, c.replaced);
  EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide) << "the report is optional";
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToUtf16Policy, testing::ValuesIn(NARROW_CASES),
                         CaseName<NarrowCase>);

// The stand-in's MultiByteToWideChar is the platform's function, which the
// one policy follows: the two agree on every row it accepts (it refuses
// zero-length text).
TEST(Utf8ToUtf16, AgreesWithTheStandInsMultiByteToWideChar) {
  for (const NarrowCase &c : NARROW_CASES) {
    if (c.utf8.empty())
      continue;
    SCOPED_TRACE(c.what);
    const int bytes = static_cast<int>(c.utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, c.utf8.data(), bytes, nullptr, 0);
    ASSERT_GT(units, 0);
    std::u16string wide(static_cast<std::size_t>(units), u'#');
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8.data(), bytes, wide.data(), units), units);
    EXPECT_EQ(wide, c.wide);
  }
}

struct WideCase {
  const char *what;
  std::u16string wide;
  std::string utf8;
  bool replaced;
};

const WideCase WIDE_CASES[] = {
    {"empty", u"", "", false},
    {"ASCII", u"agent", "agent", false},
    {"three-byte form", u"\u5BB6", "\xE5\xAE\xB6", false},
    {"a pair", u"\xD834\xDD1E", "\xF0\x9D\x84\x9E", false},
    {"noncharacter U+FFFF", u"\uFFFF", "\xEF\xBF\xBF", false},
    {"embedded null", std::u16string(u"a\0b", 3), std::string("a\0b", 3), false},
    {"lone lead at the end", u"a\xD800", "a\xEF\xBF\xBD", true},
    {"lone lead before a letter", u"\xD800z", "\xEF\xBF\xBDz", true},
    {"lone trail", u"\xDC00", "\xEF\xBF\xBD", true},
    {"pair in the wrong order", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", true},
    {"two leads then a trail", u"\xD800\xD834\xDD1E", "\xEF\xBF\xBD\xF0\x9D\x84\x9E", true},
};

void PrintTo(const WideCase &c, std::ostream *out) { *out << c.what; }

class Utf16ToUtf8Policy : public testing::TestWithParam<WideCase> {};

TEST_P(Utf16ToUtf8Policy, ReplacesEachLoneSurrogate) {
  const WideCase &c = GetParam();
  bool replaced = !c.replaced;
  EXPECT_EQ(Utf16ToUtf8(c.wide, &replaced), c.utf8);
  EXPECT_EQ(replaced, c.replaced);
  if (!c.replaced) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide) << "valid text makes the round trip unchanged";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf16ToUtf8Policy, testing::ValuesIn(WIDE_CASES),
                         CaseName<WideCase>);

TEST(FromWide, NullIsTheEmptyString) {
  EXPECT_EQ(fenmark::platform::FromWide(nullptr), u"");
  EXPECT_EQ(fenmark::platform::FromWide(u"abc"), u"abc");
}

} // namespace
