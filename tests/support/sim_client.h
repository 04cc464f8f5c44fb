// Client of the simulated Native Wifi service for the tests.
//
// SimWlan loads the very module that the library binds (test_locations.h),
// so it drives and reads the same service state that the library uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_locations.h"
#include "win32.h"

namespace fenmark::test {

class SimWlan {
public:
  // Loads the variant (never unloaded: like the library's binding it stays
  // for the process). Fails the test, and throws, if it cannot be loaded or
  // is not the simulated service.
  explicit SimWlan(std::string_view variant = "simwlan");

  const std::string &Path() const { return path_; }
  void *Module() const { return module_; }

  // Control API. Load throws std::runtime_error with the service's message.
  void Load(const nlohmann::json &scenario);
  void LoadFile(const std::string &path);
  nlohmann::json State() const;
  nlohmann::json Calls() const;
  std::vector<std::string> CallNames() const;
  // The call log entries of one entry point, in order.
  std::vector<nlohmann::json> CallsTo(std::string_view call) const;
  std::size_t Outstanding() const;
  std::size_t Faults() const;
  void ClearCalls();
  // Settles every connection under way and every busy interface; the number
  // of interfaces that changed.
  std::size_t Settle();
  void Reset();
  void ReloadFromEnvironment();

  // An entry point of the service, null when this variant lacks it:
  //   auto open = sim.Entry<decltype(&::WlanOpenHandle)>("WlanOpenHandle");
  void *Symbol(const char *name) const;
  template <typename Fn> Fn Entry(const char *name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  // The GUID of the scenario's interface at index i, from State().
  GUID InterfaceGuid(std::size_t index) const;

private:
  template <typename Fn> Fn Control(const char *name) const;

  std::string path_;
  void *module_ = nullptr;
};

// Text helpers for the UTF-16 fields and arguments.
std::u16string Wide(std::string_view utf8);
std::string Narrow(const char16_t *text);
GUID ParseGuid(const std::string &text); // throws std::invalid_argument

} // namespace fenmark::test
