// Only the two functions leave the library: nothing of ACE, the C++ runtime
// or the library's own internals is there for a host to bind to by accident.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fenmark::test {
namespace {

// The dynamic symbols that a shared object defines, from its symbol table.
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

TEST(ExportedSymbols, AreExactlyTheStartAndTheStop) {
  EXPECT_THAT(DefinedDynamicSymbols(FENMARK_LIBRARY_PATH),
              testing::UnorderedElementsAre("WlanAdhocStart_", "WlanAdhocStop_"));
}

} // namespace
} // namespace fenmark::test
