/*
 * Keeps a process-wide, mutex-guarded set of the addresses handed out, so that ReleaseBlock frees
 * only what AllocateBlock registered and nobody has released since.
 */
#include "memory_blocks.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace wlanapi {

namespace {

struct BlockTable {
  std::mutex lock;
  std::set<void *> live;
};

BlockTable &Blocks() {
  static BlockTable table;
  return table;
}

struct FreeDeleter {
  void operator()(void *block) const { std::free(block); }
};

} // namespace

void *AllocateBlock(std::size_t size) {
  std::unique_ptr<void, FreeDeleter> block(std::calloc(1, size));
  if (!block)
    return nullptr;
  BlockTable &table = Blocks();
  std::lock_guard<std::mutex> guard(table.lock);
  // The insertion can throw; the unique_ptr still owns the block at that point and frees it.
  // Ownership passes to the caller only once the address is registered.
  table.live.insert(block.get());
  return block.release();
}

void ReleaseBlock(void *block) {
  BlockTable &table = Blocks();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.live.erase(block) == 1)
    std::unique_ptr<void, FreeDeleter> owned(block);
}

} // namespace wlanapi
