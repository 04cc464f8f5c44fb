#include "sim_client.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include <gtest/gtest.h>

#include "shared_module.h"
#include "simwlan_control.h"
#include "text_convert.h"

namespace fenmark::test {

SimWlan::SimWlan(std::string_view variant) : path_(SimWlanPath(variant)) {
  std::string why;
  module_ = OpenSharedModule(path_, &why);
  if (!module_) {
    ADD_FAILURE() << "cannot load " << path_ << ": " << why;
    throw std::runtime_error("cannot load " + path_);
  }
  if (!Symbol("SimWlan_Reset")) {
    ADD_FAILURE() << path_ << " is not the simulated service";
    throw std::runtime_error(path_ + " is not the simulated service");
  }
}

void *SimWlan::Symbol(const char *name) const { return FindModuleExport(module_, name); }

template <typename Fn> Fn SimWlan::Control(const char *name) const {
  void *symbol = Symbol(name);
  if (!symbol)
    throw std::runtime_error(path_ + " lacks " + name);
  return reinterpret_cast<Fn>(symbol);
}

void SimWlan::Load(const nlohmann::json &scenario) {
  std::string text = scenario.dump();
  if (Control<decltype(&SimWlan_LoadScenarioJson)>("SimWlan_LoadScenarioJson")(text.c_str()) != 0)
    throw std::runtime_error(std::string("scenario refused: ") +
                             Control<decltype(&SimWlan_LastError)>("SimWlan_LastError")());
}

void SimWlan::LoadFile(const std::string &path) {
  if (Control<decltype(&SimWlan_LoadScenarioFile)>("SimWlan_LoadScenarioFile")(path.c_str()) != 0)
    throw std::runtime_error(std::string("scenario refused: ") +
                             Control<decltype(&SimWlan_LastError)>("SimWlan_LastError")());
}

nlohmann::json SimWlan::State() const {
  return nlohmann::json::parse(Control<decltype(&SimWlan_StateJson)>("SimWlan_StateJson")());
}

nlohmann::json SimWlan::Calls() const {
  return nlohmann::json::parse(Control<decltype(&SimWlan_CallLogJson)>("SimWlan_CallLogJson")());
}

std::vector<std::string> SimWlan::CallNames() const {
  std::vector<std::string> names;
  for (const auto &entry : Calls())
    names.push_back(entry.at("call").get<std::string>());
  return names;
}

std::vector<nlohmann::json> SimWlan::CallsTo(std::string_view call) const {
  std::vector<nlohmann::json> entries;
  for (const auto &entry : Calls())
    if (entry.at("call").get<std::string>() == call)
      entries.push_back(entry);
  return entries;
}

std::size_t SimWlan::Outstanding() const {
  return Control<decltype(&SimWlan_OutstandingBlocks)>("SimWlan_OutstandingBlocks")();
}

std::size_t SimWlan::Faults() const {
  return Control<decltype(&SimWlan_ReleaseFaults)>("SimWlan_ReleaseFaults")();
}

void SimWlan::ClearCalls() { Control<decltype(&SimWlan_ClearCallLog)>("SimWlan_ClearCallLog")(); }

std::size_t SimWlan::Settle() { return Control<decltype(&SimWlan_Settle)>("SimWlan_Settle")(); }

void SimWlan::Reset() { Control<decltype(&SimWlan_Reset)>("SimWlan_Reset")(); }

void SimWlan::ReloadFromEnvironment() {
  Control<decltype(&SimWlan_ReloadFromEnvironment)>("SimWlan_ReloadFromEnvironment")();
}

GUID SimWlan::InterfaceGuid(std::size_t index) const {
  return ParseGuid(State().at("interfaces").at(index).at("guid").get<std::string>());
}

std::u16string Wide(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

std::string Narrow(const char16_t *text) { return platform::Utf16ToUtf8(platform::FromWide(text)); }

GUID ParseGuid(const std::string &text) {
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  int n = std::sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0],
                      &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
  if (n != 11)
    throw std::invalid_argument("not a GUID: " + text);
  GUID g{};
  g.Data1 = d1;
  g.Data2 = static_cast<std::uint16_t>(d2);
  g.Data3 = static_cast<std::uint16_t>(d3);
  for (int i = 0; i < 8; ++i)
    g.Data4[i] = static_cast<std::uint8_t>(b[i]);
  return g;
}

} // namespace fenmark::test
