// Where a test finds what it loads, and how it tells the library which
// simulated Native Wifi service to bind. Here the service's variants lie in
// the build tree and FENMARK_WLANAPI names the one the library loads; on
// Windows the library loads only the system's wlanapi.dll, which the Wine
// runner installed (the variant of a program's directory), so the variant is
// chosen before the program starts.
#pragma once

#include <string>
#include <string_view>

namespace fenmark::test {

// The simulated service: lib<variant>.so in the build tree's simwlan/, or
// the system's wlanapi.dll.
std::string SimWlanPath(std::string_view variant = "simwlan");

// Makes the library's next load take that variant (nothing to do on
// Windows, where the runner chose it).
void UseSimWlan(std::string_view variant = "simwlan");

// The library as a host loads it: libFenmark.so by its path in the build
// tree, Fenmark.dll by name from beside the program.
std::string FenmarkLibraryPath();

} // namespace fenmark::test
