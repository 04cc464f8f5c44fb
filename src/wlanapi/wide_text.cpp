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

void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity) {
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

} // namespace wlanapi
