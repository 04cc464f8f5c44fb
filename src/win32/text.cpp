// MultiByteToWideChar for the one code page that Fenmark converts from,
// UTF-8. The stand-in keeps no thread's last error: its callers only look at
// the result, and 0 is failure whatever the reason (an unsupported code page
// or flag, a bad argument, or an output that is too small).
#include <cstddef>
#include <cstring>
#include <string_view>

#include "text_convert.h"
#include "win_functions.h"

namespace {

bool ValidArguments(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes,
                    LPWSTR output, int outputUnits) {
  if (codePage != CP_UTF8 || flags != 0)
    return false;
  if (!source || sourceBytes == 0 || sourceBytes < -1)
    return false;
  if (outputUnits < 0 || (outputUnits > 0 && !output))
    return false;
  return true;
}

} // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
  if (!ValidArguments(CodePage, dwFlags, lpMultiByteStr, cbMultiByte, lpWideCharStr,
                      cchWideChar))
    return 0;
  // A length of -1 takes the text with its terminator, which is converted
  // and counted like every other character.
  const std::size_t bytes = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1
                                              : static_cast<std::size_t>(cbMultiByte);
  // The one conversion, and so its policy: invalid sequences become U+FFFD.
  // It writes straight into the caller's array; a length query writes
  // nothing.
  const std::size_t capacity = static_cast<std::size_t>(cchWideChar);
  const std::size_t units = fenmark::platform::Utf8ToUtf16(
      std::string_view(lpMultiByteStr, bytes), lpWideCharStr, capacity);
  if (capacity != 0 && capacity < units)
    return 0;
  return static_cast<int>(units);
}
