// libFenmark.so as a host loads it (never unloaded, like the binding in
// it), and the durations that the round-trip benchmarks add up.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fenmark/fenmark.h"

namespace fenmark::bench {

class ExportedFunctions {
public:
  ExportedFunctions() {
    void *module = dlopen(FENMARK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module)
      throw std::runtime_error(std::string("cannot load ") + FENMARK_LIBRARY_PATH);
    start_ = reinterpret_cast<decltype(&WlanAdhocStart_)>(dlsym(module, "WlanAdhocStart_"));
    stop_ = reinterpret_cast<decltype(&WlanAdhocStop_)>(dlsym(module, "WlanAdhocStop_"));
    if (!start_ || !stop_)
      throw std::runtime_error("the library lacks its exported functions");
  }
  FenmarkContext *Start(std::uint32_t *result) const { return start_(result); }
  std::uint32_t Stop(FenmarkContext *context) const { return stop_(context); }

private:
  decltype(&WlanAdhocStart_) start_ = nullptr;
  decltype(&WlanAdhocStop_) stop_ = nullptr;
};

// Milliseconds, added up over the iterations, with the slowest.
struct Durations {
  double sum = 0;
  double worst = 0;
  void Add(double ms) {
    sum += ms;
    worst = std::max(worst, ms);
  }
};

} // namespace fenmark::bench
