#include "block_ledger.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace fenmark::test {

void ExpectBlocksAccountedFor(const SimWlan &sim, bool canRelease) {
  std::set<std::uint64_t> held;
  std::map<std::uint64_t, int> releases;
  std::size_t mostHeld = 0;
  for (const nlohmann::json &entry : sim.Calls()) {
    SCOPED_TRACE(entry.dump());
    if (entry.at("call") != "WlanFreeMemory") {
      if (entry.contains("blockId"))
        held.insert(entry.at("blockId").get<std::uint64_t>());
      mostHeld = std::max(mostHeld, held.size());
      continue;
    }
    ASSERT_FALSE(entry.contains("fault"));
    const auto block = entry.at("blockId").get<std::uint64_t>();
    EXPECT_EQ(++releases[block], 1) << "block " << block << " released again";
    EXPECT_EQ(held.erase(block), 1u) << "block " << block << " was not held";
  }
  EXPECT_EQ(sim.Faults(), 0u);
  if (!canRelease) {
    EXPECT_TRUE(releases.empty());
    return;
  }
  EXPECT_LE(mostHeld, 2u);
  EXPECT_TRUE(held.empty()) << held.size() << " blocks never released";
  EXPECT_EQ(sim.Outstanding(), 0u);
}

} // namespace fenmark::test
