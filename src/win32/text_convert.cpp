#include "text_convert.h"

#include <utf8.h>

namespace fenmark::platform {

std::u16string Utf8ToUtf16(const std::string &text) {
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid),
                        0xFFFD);
  std::u16string wide;
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
  return wide;
}

std::string Utf16ToUtf8(const std::u16string &text) {
  std::string narrow;
  // A lone surrogate cannot be written as UTF-8; it becomes U+FFFD.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::append(c, std::back_inserter(narrow));
  }
  return narrow;
}

std::u16string FromWide(LPCWSTR text) {
  return text ? std::u16string(text) : std::u16string();
}

} // namespace fenmark::platform
