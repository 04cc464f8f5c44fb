/*
 * Converts between raw bytes and printable text with backslash escapes. EscapeBytes writes only
 * the doubled backslash and the \x form, both of which DecodeEscapes reads, so its output decodes
 * to the same bytes. Decoding is all or nothing: one bad escape rejects the whole text, while
 * empty text gives an empty string.
 */
#include "byte_escapes.h"

#include <cstdio>

namespace fenmark::agent {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The byte of the escape that starts at text[at] (just behind the
// backslash), and how many characters it took.
std::optional<std::pair<char, std::size_t>> DecodeOne(std::string_view text,
                                                      std::size_t at) {
  if (at >= text.size())
    return std::nullopt;
  switch (text[at]) {
  case '\\': return std::pair{'\\', std::size_t{1}};
  case 'n': return std::pair{'\n', std::size_t{1}};
  case 'r': return std::pair{'\r', std::size_t{1}};
  case 't': return std::pair{'\t', std::size_t{1}};
  case '0': return std::pair{'\0', std::size_t{1}};
  case 'x': break;
  default: return std::nullopt;
  }
  // Both hex digits must exist: "\x4" has size 3 and at is 1, so 3 >= 3 rejects it.
  if (at + 2 >= text.size())
    return std::nullopt;
  const int high = HexValue(text[at + 1]);
  const int low = HexValue(text[at + 2]);
  if (high < 0 || low < 0)
    return std::nullopt;
  return std::pair{static_cast<char>(high * 16 + low), std::size_t{3}};
}

} // namespace

std::optional<std::string> DecodeEscapes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
      continue;
    }
    const auto decoded = DecodeOne(text, i + 1);
    if (!decoded)
      return std::nullopt;
    bytes.push_back(decoded->first);
    // Steps over the escape, and the loop's ++i covers the backslash. In "\x41B" i goes from 0 to
    // 3, then to 4, the "B".
    i += decoded->second;
  }
  return bytes;
}

std::string EscapeBytes(std::string_view bytes) {
  std::string line;
  for (char c : bytes) {
    // Where char is signed, 0xE9 is negative and would print as ffffffe9, too long for the four
    // characters and terminator that escape holds.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      line += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      line.push_back(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      line += escape;
    }
  }
  return line;
}

} // namespace fenmark::agent
