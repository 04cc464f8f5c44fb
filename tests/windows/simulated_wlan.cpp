#include "simulated_wlan.h"

#include <stdexcept>

#include <windows.h>

#include "simwlan_control.h"

namespace fenmark::wintest {

// The system's wlanapi.dll, which is the one the library binds: the Wine
// runner installed the simulated service there.
SimulatedWlan::SimulatedWlan() {
  module_ = LoadLibraryW(SystemWlanapiPath().c_str());
  if (!module_)
    throw std::runtime_error("no wlanapi.dll in the system directory");
  if (!GetProcAddress(static_cast<HMODULE>(module_), "SimWlan_Reset"))
    throw std::runtime_error("the system's wlanapi.dll is not the simulated service");
}

std::wstring SystemWlanapiPath() {
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    throw std::runtime_error("GetSystemDirectoryW failed");
  return std::wstring(directory, length) + L"\\wlanapi.dll";
}

template <typename Function> Function SimulatedWlan::Control(const char *name) const {
  FARPROC entry = GetProcAddress(static_cast<HMODULE>(module_), name);
  if (!entry)
    throw std::runtime_error(std::string("the simulated service lacks ") + name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

void SimulatedWlan::Load(const nlohmann::json &scenario) {
  const std::string text = scenario.dump();
  if (Control<decltype(&SimWlan_LoadScenarioJson)>("SimWlan_LoadScenarioJson")(text.c_str()) != 0)
    throw std::runtime_error(std::string("scenario refused: ") +
                             Control<decltype(&SimWlan_LastError)>("SimWlan_LastError")());
}

void SimulatedWlan::ReloadFromEnvironment() {
  Control<decltype(&SimWlan_ReloadFromEnvironment)>("SimWlan_ReloadFromEnvironment")();
}

nlohmann::json SimulatedWlan::State() const {
  return nlohmann::json::parse(Control<decltype(&SimWlan_StateJson)>("SimWlan_StateJson")());
}

nlohmann::json SimulatedWlan::Calls() const {
  return nlohmann::json::parse(Control<decltype(&SimWlan_CallLogJson)>("SimWlan_CallLogJson")());
}

std::vector<std::string> SimulatedWlan::CallNames() const {
  std::vector<std::string> names;
  for (const nlohmann::json &entry : Calls())
    names.push_back(entry.at("call").get<std::string>());
  return names;
}

void SimulatedWlan::ClearCalls() {
  Control<decltype(&SimWlan_ClearCallLog)>("SimWlan_ClearCallLog")();
}

std::size_t SimulatedWlan::Outstanding() const {
  return Control<decltype(&SimWlan_OutstandingBlocks)>("SimWlan_OutstandingBlocks")();
}

std::size_t SimulatedWlan::Faults() const {
  return Control<decltype(&SimWlan_ReleaseFaults)>("SimWlan_ReleaseFaults")();
}

} // namespace fenmark::wintest
