/*
 * Parses colon-separated hex text into six bytes, refusing any other shape.
 */
#include "hardware_address.h"

#include <algorithm>

namespace wlanapi {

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

} // namespace

std::optional<HardwareAddress> ParseHardwareAddress(const std::string &text) {
  HardwareAddress bytes{};
  // Six pairs and five colons: 3 * 6 - 1 = 17 characters, so the indexing below stays in range.
  if (text.size() != 3 * bytes.size() - 1)
    return std::nullopt;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = 3 * i;
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    // The last pair starts at 15, where at + 2 equals the size and no colon is expected.
    if (high < 0 || low < 0 || (at + 2 < text.size() && text[at + 2] != ':'))
      return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
    return std::nullopt;
  return bytes;
}

} // namespace wlanapi
