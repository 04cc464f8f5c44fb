#include "bench_network.h"

#include <exception>
#include <memory>

namespace fenmark::bench {

namespace {

std::unique_ptr<test::NetnsPair> pair;
std::string unavailable = "the namespaces were not entered";

} // namespace

void EnterFloodNetwork() {
  unavailable = test::NetnsUnavailableReason();
  if (!unavailable.empty())
    return;
  try {
    // The prober's broadcast socket needs an interface with an IPv4
    // broadcast address, so the library's side gets one veth link; the
    // floods themselves go over loopback.
    pair = std::make_unique<test::NetnsPair>(std::vector<test::VethLink>{
        {{"10.203.250.1/24"}, "02:00:00:00:fa:01", {"10.203.250.2/24"}, "02:00:00:00:fa:02"}});
    pair->EnterLibrarySide();
  } catch (const std::exception &error) {
    unavailable = error.what();
    return;
  }
  if (test::InInitialNetworkNamespace())
    unavailable = "still in the machine's own network namespace";
}

const std::string &FloodUnavailableReason() { return unavailable; }

const test::NetnsPair &FloodPair() { return *pair; }

} // namespace fenmark::bench
