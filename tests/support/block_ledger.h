// The strict account of the blocks that the simulated Native Wifi service
// hands out, read from its call log.
#pragma once

#include "sim_client.h"

namespace fenmark::test {

// Every block handed out since the call log was last cleared is released
// exactly once, no release is of a null, unknown or released block, and no
// more than two blocks are ever held at once. Without WlanFreeMemory
// (canRelease false) nothing is released at all.
void ExpectBlocksAccountedFor(const SimWlan &sim, bool canRelease = true);

} // namespace fenmark::test
