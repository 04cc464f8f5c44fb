#include "text_convert.h"

#include <algorithm>
#include <cstddef>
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

// Writes the units that fit into an array and counts them all, so that one
// pass both converts and tells the length.
class BoundedUnits {
public:
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;

  BoundedUnits(char16_t *output, std::size_t capacity, std::size_t *units)
      : output_(output), capacity_(capacity), units_(units) {}
  BoundedUnits &operator*() { return *this; }
  BoundedUnits &operator=(char16_t unit) {
    if (*units_ < capacity_)
      output_[*units_] = unit;
    ++*units_;
    return *this;
  }
  BoundedUnits &operator++() { return *this; }
  BoundedUnits operator++(int) { return *this; }

private:
  char16_t *output_;
  std::size_t capacity_;
  std::size_t *units_;
};

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Writes text's UTF-16 through output and returns whether anything was
// replaced. A leading run of ASCII, most texts whole, is the same units
// in UTF-16 and is copied as it is. The rest, valid in the usual case, is
// checked once and then converted where it lies, without checking each
// sequence again; invalid text is first made valid, with U+FFFD in place of
// each invalid sequence.
template <typename Output> bool Widen(std::string_view text, Output output) {
  const std::size_t ascii = static_cast<std::size_t>(
      std::find_if_not(text.begin(), text.end(), IsAscii) - text.begin());
  output = std::copy(text.begin(), text.begin() + ascii, output);
  text.remove_prefix(ascii);
  if (utf8::is_valid(text.begin(), text.end())) {
    utf8::unchecked::utf8to16(text.begin(), text.end(), output);
    return false;
  }
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), REPLACEMENT);
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), output);
  return true;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text, bool *replaced) {
  std::u16string wide;
  wide.reserve(text.size());
  Report(replaced, Widen(text, std::back_inserter(wide)));
  return wide;
}

std::size_t Utf8ToUtf16(std::string_view text, char16_t *output, std::size_t capacity,
                        bool *replaced) {
  std::size_t units = 0;
  Report(replaced, Widen(text, BoundedUnits(output, capacity, &units)));
  return units;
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
