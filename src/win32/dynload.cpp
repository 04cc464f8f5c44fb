// LoadLibraryW and GetProcAddress over the dynamic loader.
//
// The Native Wifi API has a fixed rule here, which is the contract for anyone
// who provides an implementation of it: "wlanapi.dll" loads the shared object
// named by FENMARK_WLANAPI when that is set and not empty, and otherwise
// libwlanapi.so through the loader's usual search.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "text_convert.h"
#include "win_functions.h"

namespace {

bool IsWlanApiName(const std::u16string &name) {
  std::u16string lower;
  for (char16_t c : name)
    lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  return lower == u"wlanapi.dll" || lower == u"wlanapi";
}

std::string SharedObjectFor(const std::u16string &name) {
  if (!IsWlanApiName(name))
    return fenmark::platform::Utf16ToUtf8(name);
  const char *chosen = std::getenv("FENMARK_WLANAPI");
  if (chosen && *chosen)
    return chosen;
  return "libwlanapi.so";
}

} // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName)
    return nullptr;
  std::string path = SharedObjectFor(fenmark::platform::FromWide(lpLibFileName));
  return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (!hModule || !lpProcName)
    return nullptr;
  // dlsym gives an object pointer; POSIX guarantees it converts to a function
  // pointer.
  void *symbol = dlsym(hModule, lpProcName);
  return reinterpret_cast<FARPROC>(symbol);
}
