#include "test_locations.h"

#include <cstdlib>
#include <filesystem>

namespace fenmark::test {

namespace {

std::string BinaryDir() {
  if (const char *dir = std::getenv("FENMARK_TEST_BIN_DIR"); dir && *dir)
    return dir;
  // Run by hand: walk up from the executable to the build tree.
  std::error_code ec;
  std::filesystem::path at = std::filesystem::read_symlink("/proc/self/exe", ec);
  for (at = at.parent_path(); !ec && !at.empty() && at != at.root_path(); at = at.parent_path())
    if (std::filesystem::exists(at / "simwlan" / "libsimwlan.so", ec))
      return at.string();
  return ".";
}

} // namespace

std::string SimWlanPath(std::string_view variant) {
  return BinaryDir() + "/simwlan/lib" + std::string(variant) + ".so";
}

void UseSimWlan(std::string_view variant) {
  ::setenv("FENMARK_WLANAPI", SimWlanPath(variant).c_str(), 1);
}

std::string FenmarkLibraryPath() { return FENMARK_LIBRARY_PATH; }

} // namespace fenmark::test
