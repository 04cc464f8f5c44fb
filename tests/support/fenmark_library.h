// The library as a host loads it: at run time, knowing only the public
// header, and kept for the process (its Native Wifi binding lasts as long).
#pragma once

#include "fenmark/fenmark.h"

namespace fenmark::test {

struct FenmarkLibrary {
  decltype(&WlanAdhocStart_) start = nullptr;
  decltype(&WlanAdhocStop_) stop = nullptr;
};

// Loads the library once for the process (FenmarkLibraryPath()) and looks
// both functions up by their plain names. Throws std::runtime_error when the
// library or either function is missing.
const FenmarkLibrary &LoadFenmark();

} // namespace fenmark::test
