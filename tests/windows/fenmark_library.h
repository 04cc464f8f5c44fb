// Fenmark.dll as a host loads it: by name, at run time, knowing only the
// public header.
#pragma once

#include "fenmark/fenmark.h"

namespace fenmark::wintest {

struct FenmarkLibrary {
  decltype(&WlanAdhocStart_) start = nullptr;
  decltype(&WlanAdhocStop_) stop = nullptr;
};

// Loads Fenmark.dll (from beside the program, where the loader looks first)
// once for the process and looks both functions up by their plain names.
// Throws std::runtime_error when either is missing.
const FenmarkLibrary &LoadFenmark();

} // namespace fenmark::wintest
