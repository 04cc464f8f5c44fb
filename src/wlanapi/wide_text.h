// Profile names and documents cross the Native Wifi API in UTF-16 and
// NetworkManager's bus in UTF-8.
#pragma once

#include <string>

#include "win32.h"

namespace wlanapi {

// Thrown for text that is not valid UTF-16 or UTF-8; the entry points
// report it as ERROR_NO_UNICODE_TRANSLATION.
struct UntranslatableText {};

std::string ToUtf8(LPCWSTR text);
std::u16string ToUtf16(const std::string &text);

// Copies text into a fixed field of `capacity` units, cut to fit, always
// terminated.
void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity);

} // namespace wlanapi
