// MultiByteToWideChar for the one code page that Fenmark converts from,
// UTF-8. The stand-in keeps no thread's last error: its callers only look at
// the result, and 0 is failure whatever the reason (an unsupported code page
// or flag, a bad argument, or an output that is too small).
#include <utf8.h>

#include <cstring>
#include <iterator>
#include <string>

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

// Counts what is written through it, for the length query.
struct UnitCounter {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;

  std::size_t *units;
  UnitCounter &operator*() { return *this; }
  UnitCounter &operator=(char16_t) {
    ++*units;
    return *this;
  }
  UnitCounter &operator++() { return *this; }
  UnitCounter operator++(int) { return *this; }
};

// Invalid sequences become U+FFFD. Valid text, the usual case, is converted
// where it lies: the probe's receiving thread converts every reply twice.
template <typename Output> void Widen(const char *begin, const char *end, Output output) {
  if (utf8::is_valid(begin, end)) {
    utf8::utf8to16(begin, end, output);
    return;
  }
  std::string valid;
  utf8::replace_invalid(begin, end, std::back_inserter(valid), 0xFFFD);
  utf8::utf8to16(valid.begin(), valid.end(), output);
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
  const char *end = lpMultiByteStr + bytes;

  std::size_t units = 0;
  Widen(lpMultiByteStr, end, UnitCounter{&units});
  if (cchWideChar == 0)
    return static_cast<int>(units);
  if (static_cast<std::size_t>(cchWideChar) < units)
    return 0;
  Widen(lpMultiByteStr, end, lpWideCharStr);
  return static_cast<int>(units);
}
