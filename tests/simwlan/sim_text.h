// Text helpers of the simulated service: the Native Wifi API speaks UTF-16,
// the service keeps and logs UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "wlan_types.h"

namespace simwlan {

// Caps a read of a caller's string, so that a missing terminator cannot run
// through the whole address space. A profile document is far shorter.
inline constexpr std::size_t kMaxWideRead = 1u << 20;

// Reads a null-terminated UTF-16 string (at most kMaxWideRead units).
std::u16string ReadWide(const WCHAR *text);

// Invalid sequences (lone surrogates, bad UTF-8) become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Copies into a fixed WCHAR field, cut to capacity - 1 and terminated.
// As CopyToField, except that a text of exactly `capacity` units fills the
// field without a terminator, as a service may hand a name out.
void CopyToFieldVerbatim(std::string_view utf8, WCHAR *field, std::size_t capacity);
void CopyToField(std::string_view utf8, WCHAR *field, std::size_t capacity);

// GUIDs in the registry form without braces, lower case:
// 8f6c2b1e-0000-4000-8000-000000000001. Parsing also takes braces.
std::string GuidToString(const GUID &guid);
bool ParseGuid(std::string_view text, GUID &guid);

} // namespace simwlan
