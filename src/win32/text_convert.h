// UTF-8 and UTF-16 conversions shared by the stand-in's wide-text functions.
#pragma once

#include <string>

#include "win_types.h"

namespace fenmark::platform {

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string &text);
std::string Utf16ToUtf8(const std::u16string &text);

std::u16string FromWide(LPCWSTR text); // null gives the empty string

} // namespace fenmark::platform
