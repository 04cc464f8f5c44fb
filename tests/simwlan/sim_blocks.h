// Accounting of the blocks that the service hands out (interface lists,
// network lists and the answers of WlanQueryInterface) and that the caller
// gives back through WlanFreeMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace simwlan {

class BlockLedger {
public:
  struct Release {
    std::uint64_t id = 0;  // 0 when the block was never handed out
    std::string kind;      // the kind it was handed out as, when known
    std::string fault;     // empty; or "null", "unknown", "double"
  };

  // A zeroed block of at least `bytes`, numbered from 1 in hand-out order.
  void *HandOut(std::size_t bytes, const char *kind, std::uint64_t &id);

  // Takes a block back. A null, unknown or already released block is a fault:
  // it is counted and nothing is freed. A released block is overwritten with
  // 0xDD and kept (not reused), so that a later use or a second release is
  // seen for what it is.
  Release TakeBack(void *block);

  std::size_t Outstanding() const { return outstanding_; }
  std::size_t Faults() const { return faults_; }

  // Forgets every block. Blocks still held by a caller stay allocated (the
  // caller may still read them) but are no longer known.
  void Reset();

private:
  struct Block {
    std::unique_ptr<unsigned char[]> memory;
    std::size_t bytes = 0;
    std::uint64_t id = 0;
    std::string kind;
    bool released = false;
  };
  static constexpr std::size_t kQuarantine = 4096;

  std::map<const void *, Block> blocks_;
  std::deque<const void *> releasedOrder_;
  std::vector<std::unique_ptr<unsigned char[]>> forgotten_;
  std::size_t outstanding_ = 0;
  std::size_t handedOut_ = 0;
  std::size_t faults_ = 0;
};

} // namespace simwlan
