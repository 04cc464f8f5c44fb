#include "exported_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "wlan_adhoc_context.h"

namespace fenmark::test {

ExportedLibrary::ExportedLibrary() {
  // Never closed: like a host, the test keeps the library for the process.
  module_ = dlopen(FENMARK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    ADD_FAILURE() << "cannot load " << FENMARK_LIBRARY_PATH << ": " << dlerror();
    return;
  }
  start_ = reinterpret_cast<decltype(start_)>(dlsym(module_, "WlanAdhocStart_"));
  stop_ = reinterpret_cast<decltype(stop_)>(dlsym(module_, "WlanAdhocStop_"));
  EXPECT_NE(start_, nullptr);
  EXPECT_NE(stop_, nullptr);
}

const WlanAdhocContext &ExportedLibrary::Inside(const FenmarkContext *context) {
  // The opaque record is the context itself, with nothing added.
  return *reinterpret_cast<const WlanAdhocContext *>(context);
}

std::vector<std::string> DefinedDynamicSymbols(const std::string &path) {
  std::vector<std::string> names;
  const std::string command = "nm -D --defined-only --format=just-symbols '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
      name.pop_back();
    if (!name.empty())
      names.push_back(name);
  }
  return names;
}

} // namespace fenmark::test
