// Profile names and documents cross the Native Wifi API in UTF-16 and
// NetworkManager's bus in UTF-8, through the stand-in's one conversion.
#pragma once

#include <string>

#include "text_convert.h"
#include "win32.h"

namespace wlanapi {

// Thrown for a caller's text that is not valid UTF-16; the entry points
// report it as ERROR_NO_UNICODE_TRANSLATION. Replacing a lone surrogate
// would make the request name another profile than the caller's.
struct UntranslatableText {};

// The caller's text, refused (UntranslatableText) rather than altered.
std::string ToUtf8(LPCWSTR text);

// Text from the bus is valid UTF-8 by the bus's own rules; were it not, the
// one conversion's U+FFFD would stand in, as on the platform.
using fenmark::platform::Utf8ToUtf16;

// Copies text into a fixed field of `capacity` units, cut to fit at a
// character's boundary (never between the two halves of a surrogate pair),
// always terminated. For descriptions, which are only shown.
void CopyToField(const std::u16string &text, WCHAR *field, std::size_t capacity);

// Copies a name into a fixed field of `capacity` units. A name that does
// not fit with its terminator is never cut (a cut name would name another
// profile, or none): the field is filled to the last unit without a
// terminator, so that a caller who checks for one knows the name is
// unusable. Where the last unit would be the first half of a surrogate
// pair, it is U+FFFD instead.
void CopyNameToField(const std::u16string &name, WCHAR *field, std::size_t capacity);

} // namespace wlanapi
