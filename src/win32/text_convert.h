// The one conversion between UTF-8 and UTF-16, for the stand-in, libwlanapi
// and the tests (fenmark_text, on both builds: the Windows test programs use
// it too, so nothing here may come from the stand-in's Win32 types).
//
// Invalid input is replaced, never refused, as the platform's
// MultiByteToWideChar does with flags 0:
// - UTF-8: each invalid sequence (a stray or invalid byte, a sequence cut
//   short, an overlong form, an encoded surrogate, a value above U+10FFFF)
//   becomes one U+FFFD, the continuation bytes that follow it included.
// - UTF-16: each lone surrogate becomes U+FFFD.
// Noncharacters (U+FFFE, U+FDD0...) are valid text and pass unchanged, as do
// embedded nulls. A caller that must not act on altered text (libwlanapi
// refuses such a profile name with ERROR_NO_UNICODE_TRANSLATION rather than
// act on another profile's name) passes `replaced`, which is set to whether
// anything was replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fenmark::platform {

std::u16string Utf8ToUtf16(std::string_view text, bool *replaced = nullptr);

// The same conversion into a caller's array of `capacity` units, asking no
// heap for valid text: returns how many units the whole text takes, and
// output holds all of them only when that is at most capacity. A null output
// with no capacity asks for the length alone. Each byte gives at most one
// unit, so text.size() units always suffice.
std::size_t Utf8ToUtf16(std::string_view text, char16_t *output, std::size_t capacity,
                        bool *replaced = nullptr);
std::string Utf16ToUtf8(std::u16string_view text, bool *replaced = nullptr);

std::u16string FromWide(const char16_t *text); // null gives the empty string

} // namespace fenmark::platform
