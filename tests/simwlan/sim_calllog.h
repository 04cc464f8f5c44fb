// The record of every Native Wifi call, in call order (format: see
// simwlan_control.h).
#pragma once

#include <nlohmann/json.hpp>

#include "wlan_types.h"

namespace simwlan {

class CallLog {
public:
  // Starts an entry for a call; the caller adds the members that the call has
  // and then commits it with its result.
  static nlohmann::json Begin(const char *call) { return nlohmann::json{{"call", call}}; }
  void Commit(nlohmann::json entry, DWORD result);

  const nlohmann::json &Entries() const { return entries_; }
  void Clear() { entries_ = nlohmann::json::array(); }

private:
  nlohmann::json entries_ = nlohmann::json::array();
};

} // namespace simwlan
