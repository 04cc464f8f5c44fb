// Holds the host between the start and the stop.
#pragma once

#include <optional>

// Returns on Enter (or end of input when no time limit is given), on SIGINT
// or SIGTERM, or when seconds have passed.
void WaitForStop(std::optional<double> seconds);
