/*
 * Converts text between the UTF-16 of the API and UTF-8, fills fixed-size wide fields, and formats
 * and parses GUIDs. Both converters work one code point at a time and replace what they cannot
 * decode instead of failing, so callers get no error signal from them. The field copies go through
 * ToUtf16, so their capacities count UTF-16 units, not UTF-8 bytes. The functions share no mutable
 * state.
 */
#include "sim_text.h"

#include <cstdio>
#include <cstring>

namespace simwlan {

// A null pointer reads as an empty string, so the result does not tell the two apart.
std::u16string ReadWide(const WCHAR *text) {
  std::u16string out;
  if (!text)
    return out;
  for (std::size_t i = 0; i < kMaxWideRead && text[i] != 0; ++i)
    out.push_back(text[i]);
  return out;
}

namespace {

// Expects a code point of at most 0x10FFFF that is no surrogate; ToUtf8 replaces lone surrogates
// before calling.
void AppendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600. The extra increment skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    char32_t c = kReplacement;
    std::size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      c = b & 0x07;
    } else {
      len = 0;
    }
    // The length check comes first, so the loop cannot read past the end when a sequence is cut
    // short.
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (cont & 0x3F);
    }
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = kReplacement;
      // Only the lead byte is consumed, so decoding resumes at the very next byte: E2 82 41 yields
      // two replacements and then "A".
      len = 1;
    }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Capacity must be at least 1. Units after the terminator keep their old contents.
void CopyToField(std::string_view utf8, WCHAR *field, std::size_t capacity) {
  std::u16string wide = ToUtf16(utf8);
  if (wide.size() >= capacity)
    wide.resize(capacity - 1);
  std::memcpy(field, wide.data(), wide.size() * sizeof(WCHAR));
  field[wide.size()] = 0;
}

// With capacity 4, "abcd" fills all four units unterminated, while "abcde" is cut to "abc" plus a
// terminator. Readers must therefore bound their reads by the capacity.
void CopyToFieldVerbatim(std::string_view utf8, WCHAR *field, std::size_t capacity) {
  std::u16string wide = ToUtf16(utf8);
  if (wide.size() != capacity) {
    CopyToField(utf8, field, capacity);
    return;
  }
  std::memcpy(field, wide.data(), wide.size() * sizeof(WCHAR));
}

std::string GuidToString(const GUID &g) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

// The output is written only once the whole text has passed, so a false return leaves it
// unchanged.
bool ParseGuid(std::string_view text, GUID &guid) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}')
    text = text.substr(1, 36);
  if (text.size() != 36)
    return false;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-')
        return false;
      continue;
    }
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex)
      return false;
    digits.push_back(c);
  }
  // Exactly 32 checked hex digits are present here, so stoul cannot throw, and the longest field,
  // eight digits, fits 32 bits.
  auto field = [&](std::size_t at, std::size_t n) {
    return static_cast<std::uint32_t>(std::stoul(digits.substr(at, n), nullptr, 16));
  };
  guid.Data1 = field(0, 8);
  guid.Data2 = static_cast<std::uint16_t>(field(8, 4));
  guid.Data3 = static_cast<std::uint16_t>(field(12, 4));
  for (std::size_t i = 0; i < 8; ++i)
    guid.Data4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
  return true;
}

} // namespace simwlan
