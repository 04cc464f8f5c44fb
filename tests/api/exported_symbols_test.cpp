// Only the two functions leave the library: nothing of ACE, the C++ runtime
// or the library's own internals is there for a host to bind to by accident.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exported_library.h"

namespace fenmark::test {
namespace {

TEST(ExportedSymbols, AreExactlyTheStartAndTheStop) {
  EXPECT_THAT(DefinedDynamicSymbols(FENMARK_LIBRARY_PATH),
              testing::UnorderedElementsAre("WlanAdhocStart_", "WlanAdhocStop_"));
}

} // namespace
} // namespace fenmark::test
