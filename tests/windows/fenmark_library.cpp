#include "fenmark_library.h"

#include <stdexcept>

#include <windows.h>

namespace fenmark::wintest {

namespace {

template <typename Function> Function Find(HMODULE module, const char *name) {
  FARPROC entry = GetProcAddress(module, name);
  if (!entry)
    throw std::runtime_error(std::string("Fenmark.dll exports no ") + name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

FenmarkLibrary Load() {
  HMODULE module = LoadLibraryW(L"Fenmark.dll");
  if (!module)
    throw std::runtime_error("cannot load Fenmark.dll, error " + std::to_string(GetLastError()));
  FenmarkLibrary library;
  library.start = Find<decltype(library.start)>(module, "WlanAdhocStart_");
  library.stop = Find<decltype(library.stop)>(module, "WlanAdhocStop_");
  return library;
}

} // namespace

const FenmarkLibrary &LoadFenmark() {
  // Stays loaded, as in a host that loads it once.
  static const FenmarkLibrary library = Load();
  return library;
}

} // namespace fenmark::wintest
