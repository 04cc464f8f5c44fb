// libFenmark.so loaded the way a host loads it: by path, at run time.
#pragma once

#include <string>
#include <vector>

#include "fenmark/fenmark.h"

struct WlanAdhocContext;

namespace fenmark::test {

class ExportedLibrary {
public:
  // Fails the test fatally when the library or a function is missing.
  ExportedLibrary();
  ExportedLibrary(const ExportedLibrary &) = delete;
  ExportedLibrary &operator=(const ExportedLibrary &) = delete;

  FenmarkContext *Start(uint32_t *result) const { return start_(result); }
  uint32_t Stop(FenmarkContext *context) const { return stop_(context); }

  // The record behind the opaque type, for the tests' eyes only.
  static const WlanAdhocContext &Inside(const FenmarkContext *context);

private:
  void *module_ = nullptr;
  decltype(&WlanAdhocStart_) start_ = nullptr;
  decltype(&WlanAdhocStop_) stop_ = nullptr;
};

// The dynamic symbols that a shared object defines, from its symbol table.
std::vector<std::string> DefinedDynamicSymbols(const std::string &path);

} // namespace fenmark::test
