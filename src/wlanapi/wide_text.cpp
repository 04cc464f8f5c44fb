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

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

} // namespace

void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity) {
  std::size_t length = std::min(text.size(), capacity - 1);
  if (length < text.size() && length > 0 && IsHighSurrogate(text[length - 1]))
    --length;
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

void CopyNameToField(const std::u16string &name, WCHAR *field, std::size_t capacity) {
  if (name.size() < capacity) {
    std::copy(name.begin(), name.end(), field);
    field[name.size()] = 0;
    return;
  }
  std::copy_n(name.begin(), capacity, field);
  if (IsHighSurrogate(field[capacity - 1]))
    field[capacity - 1] = 0xFFFD;
}

} // namespace wlanapi
