// Environment variables, read from the process environment.
#include <cstdlib>
#include <string>

#include "text_convert.h"
#include "win_functions.h"

namespace {

using fenmark::platform::FromWide;
using fenmark::platform::Utf16ToUtf8;
using fenmark::platform::Utf8ToUtf16;

// USERPROFILE names the user's profile directory; the Linux name for that
// directory is HOME, so a missing USERPROFILE reads as HOME. Windows code
// can then ask for USERPROFILE on both platforms alike.
const char *LookUp(const std::string &name) {
  if (const char *value = std::getenv(name.c_str()))
    return value;
  if (name == "USERPROFILE")
    return std::getenv("HOME");
  return nullptr;
}

} // namespace

// The platform's contract: the length without the terminator when the value
// fits, otherwise the size needed with the terminator, and 0 for a variable
// that is not set, with ERROR_ENVVAR_NOT_FOUND as the last error (an empty
// one also gives 0, with an empty buffer, and leaves the last error alone).
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer,
                                     DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char *value = LookUp(Utf16ToUtf8(FromWide(lpName)));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::u16string wide = Utf8ToUtf16(value);
  auto length = static_cast<DWORD>(wide.size());
  if (!lpBuffer || length >= nSize)
    return length + 1;
  wide.copy(lpBuffer, wide.size());
  lpBuffer[length] = 0;
  return length;
}
