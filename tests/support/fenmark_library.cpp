#include "fenmark_library.h"

#include <stdexcept>
#include <string>

#include "shared_module.h"
#include "test_locations.h"

namespace fenmark::test {

namespace {

template <typename Function> Function Find(void *module, const char *name) {
  void *entry = FindModuleExport(module, name);
  if (!entry)
    throw std::runtime_error(FenmarkLibraryPath() + " exports no " + name);
  return reinterpret_cast<Function>(entry);
}

FenmarkLibrary Load() {
  std::string why;
  void *module = OpenSharedModule(FenmarkLibraryPath(), &why);
  if (!module)
    throw std::runtime_error("cannot load " + FenmarkLibraryPath() + ": " + why);
  FenmarkLibrary library;
  library.start = Find<decltype(library.start)>(module, "WlanAdhocStart_");
  library.stop = Find<decltype(library.stop)>(module, "WlanAdhocStop_");
  return library;
}

} // namespace

const FenmarkLibrary &LoadFenmark() {
  static const FenmarkLibrary library = Load();
  return library;
}

} // namespace fenmark::test
