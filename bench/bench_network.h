// The network that the flood benchmarks run in: the process moves into the
// library's side of a NetnsPair before any benchmark runs, so that nothing
// it sends can leave the namespaces it made.
#pragma once

#include <string>

#include "netns_pair.h"

namespace fenmark::bench {

// Makes the namespaces and moves the process in. Call on the main thread
// before any other thread exists.
void EnterFloodNetwork();

// Empty when the process is in its own namespaces; otherwise why it is not.
const std::string &FloodUnavailableReason();

// The namespaces, once entered.
const test::NetnsPair &FloodPair();

} // namespace fenmark::bench
