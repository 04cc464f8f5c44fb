// lstrcmpiW, which recognises the ad hoc profile by name, and lstrcpyW.
#include <string>

#include <gtest/gtest.h>

#include "win32.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(LstrcmpiW, ComparesWithoutRegardToCase) {
  struct Case {
    std::u16string a;
    std::u16string b;
    int sign;
  };
  const Case cases[] = {
      {u"qevadhoc", u"QEVADHOC", 0},
      {u"QevAdhoc-ADHOC", u"qevadhoc-adhoc", 0},
      {u"\u00C0\u00C9\u00CE\u00DE", u"\u00E0\u00E9\u00EE\u00FE", 0}, // Latin-1
      {u"\u00D7", u"\u00F7", -1}, // × and ÷ are not a case pair
      {u"\u0391\u0392\u03A9", u"\u03B1\u03B2\u03C9", 0},             // Greek
      {u"\u041F\u0420\u0418\u0412\u0415\u0422", u"привет", 0},       // Cyrillic
      {u"\u0401", u"\u0451", 0},                                      // Ё ё
      {u"\U0001F600", u"\U0001F600", 0},
      {u"qevadhoc", u"qevadhoc-adhoc", -1},
      {u"qevadhoc-adhoc", u"qevadhoc", 1},
      {u"abc", u"ABD", -1},
      {u"", u"", 0},
      {u"", u"a", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " vs " +
                 testing::PrintToString(c.b));
    EXPECT_EQ(Sign(lstrcmpiW(c.a.c_str(), c.b.c_str())), c.sign);
  }
}

TEST(LstrcpyW, CopiesWithTheTerminatorAndReturnsTheDestination) {
  WCHAR buffer[8] = u"#######";
  EXPECT_EQ(lstrcpyW(buffer, u"ab\U0001F600"), buffer);
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\U0001F600\0##", 8));
}

} // namespace
