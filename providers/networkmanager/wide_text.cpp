/*
 * Converts callers' UTF-16 to UTF-8, refusing what cannot be translated exactly, and copies UTF-16
 * into fixed fields whose capacity must be at least 1.
 */
#include "wide_text.h"

#include <algorithm>

namespace wlanapi {

std::string ToUtf8(LPCWSTR text) {
  bool replaced = false;
  std::string narrow =
      fenmark::platform::Utf16ToUtf8(fenmark::platform::FromWide(text), &replaced);
  if (replaced)
    throw UntranslatableText{};
  return narrow;
}

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

} // namespace

void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity) {
  std::size_t length = std::min(text.size(), capacity - 1);
  // With capacity 4, two letters and a surrogate pair give length 3, which ends on the pair's
  // first half, so only the two letters are copied.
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
