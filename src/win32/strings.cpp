// Wide string comparison and copying.
#include "win_functions.h"

namespace {

// Simple case folding by code unit over the scripts that profile names are
// most often written in: ASCII, Latin-1, basic Greek and basic Cyrillic.
// Other code units, surrogates included, compare as they are.
WCHAR FoldCase(WCHAR c) {
  if (c >= u'A' && c <= u'Z')
    return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) // Latin-1, not the sign ×
    return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) // Greek, no capital at 3A2
    return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x0410 && c <= 0x042F) // Cyrillic А..Я
    return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x0400 && c <= 0x040F) // Cyrillic Ѐ..Џ
    return static_cast<WCHAR>(c + 0x50);
  return c;
}

} // namespace

// Equality is what callers rely on. The order of unequal strings is that of
// their folded code units, not the platform's linguistic order.
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2)
    return (lpString1 ? 1 : 0) - (lpString2 ? 1 : 0);
  for (;; ++lpString1, ++lpString2) {
    WCHAR a = FoldCase(*lpString1);
    WCHAR b = FoldCase(*lpString2);
    if (a != b)
      return a < b ? -1 : 1;
    if (a == 0)
      return 0;
  }
}

// The platform reports a bad pointer with a null result rather than a fault.
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2)
    return nullptr;
  LPWSTR out = lpString1;
  while ((*out++ = *lpString2++) != 0) {
  }
  return lpString1;
}
