// PathAppendW as the settings file's path is built with it: one separator,
// and nothing beyond MAX_PATH code units.
#include <string>

#include <gtest/gtest.h>

#include "win32.h"

namespace {

TEST(PathAppendW, JoinsWithOneSeparatorWithinMaxPath) {
  struct Case {
    std::u16string path;
    std::u16string more;
    BOOL result;
    std::u16string joined;
  };
  // With "/qevadhoc.ini" (13 units) and the terminator, this fills MAX_PATH.
  const std::u16string longest(MAX_PATH - 1 - 13, u'd');
  const Case cases[] = {
      {u"/home/a", u"qevadhoc.ini", TRUE, u"/home/a/qevadhoc.ini"},
      {u"/home/a/", u"qevadhoc.ini", TRUE, u"/home/a/qevadhoc.ini"},
      {u"/home/a", u"/qevadhoc.ini", TRUE, u"/home/a/qevadhoc.ini"},
      {u"/", u"qevadhoc.ini", TRUE, u"/qevadhoc.ini"},
      {u"/home/a", u"", TRUE, u"/home/a"},
      {u"/home/\u00E9\U0001F600", u"x", TRUE, u"/home/\u00E9\U0001F600/x"},
      {longest, u"qevadhoc.ini", TRUE, longest + u"/qevadhoc.ini"},
      // One unit more: refused, and the buffer is as it was.
      {longest + u'd', u"qevadhoc.ini", FALSE, longest + u'd'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    WCHAR buffer[MAX_PATH] = {};
    c.path.copy(buffer, c.path.size());
    EXPECT_EQ(PathAppendW(buffer, c.more.c_str()), c.result);
    EXPECT_EQ(std::u16string(buffer), c.joined);
  }
}

} // namespace
