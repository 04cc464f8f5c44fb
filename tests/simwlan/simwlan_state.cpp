// simwlan_state FILE: prints a state or scenario file of the simulated Native
// Wifi service in a few readable lines (for the demo). Without FILE it reads
// the file named by FENMARK_SIMWLAN_STATE_FILE.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "sim_scenario.h"
#include "sim_service.h"
#include "sim_text.h"

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : std::getenv(simwlan::kStateFileEnv);
  if (!path || !*path || argc > 2) {
    std::fprintf(stderr, "usage: simwlan_state FILE  (or set %s)\n", simwlan::kStateFileEnv);
    return 2;
  }
  simwlan::State state;
  try {
    state = simwlan::ParseScenario(simwlan::ReadJsonFile(path));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "simwlan_state: %s\n", e.what());
    return 1;
  }
  if (state.interfaces.empty())
    std::printf("no wireless interface\n");
  for (std::size_t i = 0; i < state.interfaces.size(); ++i) {
    const simwlan::Interface &itf = state.interfaces[i];
    std::printf("interface %zu %s \"%s\": %s", i, simwlan::GuidToString(itf.guid).c_str(),
                itf.description.c_str(), simwlan::InterfaceStateName(itf.state));
    if (!itf.connectedProfile.empty())
      std::printf(", on profile \"%s\"", itf.connectedProfile.c_str());
    std::printf("\n");
    std::string line;
    for (const simwlan::Network &n : itf.networks)
      line += (line.empty() ? "" : ", ") + n.ssid + " (" + simwlan::BssTypeName(n.bssType) +
              (n.formedHere ? ", formed here" : "") + (n.connectable ? "" : ", not connectable") +
              ")";
    std::printf("  in range: %s\n", line.empty() ? "none" : line.c_str());
    line.clear();
    for (const simwlan::Profile &p : itf.profiles)
      line += (line.empty() ? "" : ", ") + p.name + " (" + simwlan::BssTypeName(p.bssType) + ")";
    std::printf("  profiles: %s\n", line.empty() ? "none" : line.c_str());
  }
  return 0;
}
