/*
 * Keeps every block in a map keyed by its address, so that a returned pointer can be looked up and
 * judged. HandOut enters a block, TakeBack marks it released and queues it, and Reset clears the
 * books. The outstanding count equals the unreleased blocks in the map.
 */
#include "sim_blocks.h"

#include <cstring>

namespace simwlan {

void *BlockLedger::HandOut(std::size_t bytes, const char *kind, std::uint64_t &id) {
  Block block;
  block.memory = std::make_unique<unsigned char[]>(bytes); // value-initialised: zero
  block.bytes = bytes;
  block.id = id = ++handedOut_;
  block.kind = kind;
  // Taken before the move; the heap address stays the same when the unique_ptr goes into the map.
  void *address = block.memory.get();
  blocks_[address] = std::move(block);
  ++outstanding_;
  return address;
}

BlockLedger::Release BlockLedger::TakeBack(void *address) {
  Release result;
  if (!address) {
    result.fault = "null";
    ++faults_;
    return result;
  }
  auto it = blocks_.find(address);
  if (it == blocks_.end()) {
    result.fault = "unknown";
    ++faults_;
    return result;
  }
  Block &block = it->second;
  result.id = block.id;
  result.kind = block.kind;
  if (block.released) {
    result.fault = "double";
    ++faults_;
    return result;
  }
  block.released = true;
  std::memset(block.memory.get(), 0xDD, block.bytes);
  --outstanding_;
  // Keep released blocks so that their addresses are not reused; past the
  // quarantine's size the oldest is really freed.
  releasedOrder_.push_back(address);
  // The 4097th release frees the first one, whose address may then be handed out again.
  if (releasedOrder_.size() > kQuarantine) {
    blocks_.erase(releasedOrder_.front());
    releasedOrder_.pop_front();
  }
  return result;
}

void BlockLedger::Reset() {
  for (auto &[address, block] : blocks_)
    if (!block.released)
      forgotten_.push_back(std::move(block.memory));
  blocks_.clear();
  releasedOrder_.clear();
  outstanding_ = handedOut_ = faults_ = 0;
}

} // namespace simwlan
