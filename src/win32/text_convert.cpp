#include "text_convert.h"

#include <iterator>

#include <utf8.h>

namespace fenmark::platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool IsLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void Report(bool *replaced, bool value) {
  if (replaced)
    *replaced = value;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text, bool *replaced) {
  std::u16string wide;
  // Valid text, the usual case, is converted where it lies.
  if (utf8::is_valid(text.begin(), text.end())) {
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
    Report(replaced, false);
    return wide;
  }
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid),
                        REPLACEMENT);
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
  Report(replaced, true);
  return wide;
}

// utfcpp refuses a lone surrogate outright; the platform writes U+FFFD in
// its place, so the pairs are read here and utfcpp writes the UTF-8.
std::string Utf16ToUtf8(std::u16string_view text, bool *replaced) {
  std::string narrow;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsLeadSurrogate(c) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsLeadSurrogate(c) || IsTrailSurrogate(c)) {
      c = REPLACEMENT;
      any = true;
    }
    utf8::append(c, std::back_inserter(narrow));
  }
  Report(replaced, any);
  return narrow;
}

std::u16string FromWide(const char16_t *text) {
  return text ? std::u16string(text) : std::u16string();
}

} // namespace fenmark::platform
