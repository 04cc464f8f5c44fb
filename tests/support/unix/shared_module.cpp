#include "shared_module.h"

#include <dlfcn.h>

namespace fenmark::test {

void *OpenSharedModule(const std::string &path, std::string *why) {
  // The flags the library uses for wlanapi.dll's stand-in, so that a test
  // that opens the service talks to the very object the library bound.
  void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char *reason = ::dlerror();
    *why = reason ? reason : "unknown reason";
  }
  return module;
}

void *FindModuleExport(void *module, const char *name) { return ::dlsym(module, name); }

} // namespace fenmark::test
