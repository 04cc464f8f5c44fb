#include "wide_text.h"

#include <algorithm>
#include <iterator>

#include <utf8.h>

namespace wlanapi {

std::string ToUtf8(LPCWSTR text) {
  std::u16string wide;
  for (; text && *text; ++text)
    wide.push_back(*text);
  std::string narrow;
  try {
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(narrow));
  } catch (const utf8::exception &) {
    throw UntranslatableText{};
  }
  return narrow;
}

std::u16string ToUtf16(const std::string &text) {
  std::u16string wide;
  try {
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
  } catch (const utf8::exception &) {
    throw UntranslatableText{};
  }
  return wide;
}

void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity) {
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

} // namespace wlanapi
