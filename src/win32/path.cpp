// Path joining for buffers of MAX_PATH code units.
#include <string>

#include "win_functions.h"

namespace {

// The separator of this platform's paths; library code never spells one
// out, so the same calls build a Windows path there and a POSIX path here.
constexpr WCHAR SEPARATOR = u'/';

} // namespace

// Joins with exactly one separator. A result that would not fit in MAX_PATH
// code units with its terminator fails and leaves the buffer as it was.
BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore) {
  if (!pszPath || !pszMore)
    return FALSE;
  std::u16string path(pszPath);
  std::u16string more(pszMore);
  more.erase(0, more.find_first_not_of(SEPARATOR));
  if (more.empty())
    return TRUE;
  if (!path.empty() && path.back() != SEPARATOR)
    path += SEPARATOR;
  path += more;
  if (path.size() >= MAX_PATH)
    return FALSE;
  path.copy(pszPath, path.size());
  pszPath[path.size()] = 0;
  return TRUE;
}

// A path is relative unless it starts at the root; this platform has no
// drive letters.
BOOL WINAPI PathIsRelativeW(LPCWSTR pszPath) {
  if (!pszPath)
    return TRUE;
  return pszPath[0] == SEPARATOR ? FALSE : TRUE;
}
