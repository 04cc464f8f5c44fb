// The blocks that WlanEnumInterfaces and WlanGetAvailableNetworkList hand
// out, released by WlanFreeMemory.
#pragma once

#include <cstddef>

namespace wlanapi {

// Zero-filled; null when memory runs out.
void *AllocateBlock(std::size_t size);

// Releases a block that AllocateBlock gave out. Anything else (null, a
// block released already, a foreign pointer) is left alone: the platform
// leaves that undefined, and this service's own choice is to do nothing
// rather than corrupt the host's heap.
void ReleaseBlock(void *block);

} // namespace wlanapi
