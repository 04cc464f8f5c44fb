// The simulated Native Wifi service as the Windows tests reach it: the very
// wlanapi.dll beside the program that the library loads, driven through its
// control functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fenmark::wintest {

// Where the system keeps wlanapi.dll: the one the library loads.
std::wstring SystemWlanapiPath();

class SimulatedWlan {
public:
  // Loads the wlanapi.dll beside the program (the module stays loaded, as
  // the library's binding does). Throws std::runtime_error when there is none
  // or it is not the simulated service.
  SimulatedWlan();

  // The module, as GetModuleFileNameW and GetProcAddress take it.
  void *Module() const { return module_; }

  // Replaces the service's state; throws std::runtime_error with the
  // service's reason when it refuses the scenario.
  void Load(const nlohmann::json &scenario);
  // Forgets everything, then loads FENMARK_SIMWLAN_SCENARIO at the next call.
  void ReloadFromEnvironment();

  nlohmann::json State() const;
  nlohmann::json Calls() const;
  // The "call" member of each call log entry, in order.
  std::vector<std::string> CallNames() const;
  void ClearCalls();
  std::size_t Outstanding() const;
  std::size_t Faults() const;

private:
  template <typename Function> Function Control(const char *name) const;

  void *module_ = nullptr;
};

} // namespace fenmark::wintest
