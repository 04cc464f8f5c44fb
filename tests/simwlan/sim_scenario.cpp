#include "sim_scenario.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "sim_profile.h"
#include "sim_text.h"

namespace simwlan {
namespace {

using nlohmann::json;

[[noreturn]] void Bad(const std::string &where, const std::string &what) {
  throw std::runtime_error(where + ": " + what);
}

const json *Member(const json &object, const char *key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string GetString(const json &object, const char *key, const std::string &where,
                      const std::string &fallback) {
  const json *value = Member(object, key);
  if (!value)
    return fallback;
  if (!value->is_string())
    Bad(where + "." + key, "must be a string");
  return value->get<std::string>();
}

bool GetBool(const json &object, const char *key, const std::string &where, bool fallback) {
  const json *value = Member(object, key);
  if (!value)
    return fallback;
  if (!value->is_boolean())
    Bad(where + "." + key, "must be true or false");
  return value->get<bool>();
}

std::uint32_t GetU32(const json &object, const char *key, const std::string &where,
                     std::uint32_t fallback) {
  const json *value = Member(object, key);
  if (!value)
    return fallback;
  if (!value->is_number_integer() || value->get<long long>() < 0 ||
      value->get<long long>() > 0xFFFFFFFFll)
    Bad(where + "." + key, "must be an integer from 0 to 4294967295");
  return static_cast<std::uint32_t>(value->get<long long>());
}

DOT11_BSS_TYPE GetBssType(const json &object, const std::string &where, DOT11_BSS_TYPE fallback) {
  const json *value = Member(object, "bssType");
  if (!value)
    return fallback;
  DOT11_BSS_TYPE type = fallback;
  if (value->is_string() && ParseBssType(value->get<std::string>(), type))
    return type;
  if (value->is_number_integer() && value->get<long long>() >= 1 && value->get<long long>() <= 3)
    return static_cast<DOT11_BSS_TYPE>(value->get<int>());
  Bad(where + ".bssType", "must be infrastructure, independent, any or 1..3");
}

void RequireObject(const json &value, const std::string &where) {
  if (!value.is_object())
    Bad(where, "must be an object");
}

const json &ArrayOrEmpty(const json &object, const char *key, const std::string &where) {
  static const json empty = json::array();
  const json *value = Member(object, key);
  if (!value)
    return empty;
  if (!value->is_array())
    Bad(where + "." + key, "must be an array");
  return *value;
}

Network ParseNetwork(const json &j, const std::string &where) {
  RequireObject(j, where);
  Network n;
  if (!Member(j, "ssid"))
    Bad(where + ".ssid", "missing");
  n.ssid = GetString(j, "ssid", where, "");
  if (n.ssid.size() > DOT11_SSID_MAX_LENGTH)
    Bad(where + ".ssid", "longer than 32 bytes");
  n.bssType = GetBssType(j, where, dot11_BSS_type_infrastructure);
  n.connectable = GetBool(j, "connectable", where, true);
  n.security = GetBool(j, "security", where, false);
  n.signal = GetU32(j, "signal", where, 80);
  n.formedHere = GetBool(j, "formedHere", where, false);
  return n;
}

Profile ParseProfile(const json &j, const std::string &where) {
  RequireObject(j, where);
  Profile p;
  p.xml = GetString(j, "xml", where, "");
  if (!p.xml.empty()) {
    // A valid document supplies what the scenario leaves out.
    ProfileCheck check = CheckProfileDocument(p.xml);
    if (check.reason == kProfileOk)
      p = check.profile;
  }
  p.name = GetString(j, "name", where, p.name);
  if (p.name.empty())
    Bad(where + ".name", "missing (and no valid xml to take it from)");
  p.ssid = GetString(j, "ssid", where, p.ssid.empty() ? p.name : p.ssid);
  if (p.ssid.size() > DOT11_SSID_MAX_LENGTH)
    Bad(where + ".ssid", "longer than 32 bytes");
  p.bssType = GetBssType(j, where, p.bssType);
  p.security = GetBool(j, "security", where, p.security);
  return p;
}

VerbatimEntry ParseVerbatim(const json &j, const std::string &where) {
  RequireObject(j, where);
  VerbatimEntry e;
  e.profileName = GetString(j, "profileName", where, "");
  e.ssid = GetString(j, "ssid", where, "");
  if (e.ssid.size() > DOT11_SSID_MAX_LENGTH)
    Bad(where + ".ssid", "longer than 32 bytes");
  e.bssType = GetBssType(j, where, dot11_BSS_type_infrastructure);
  e.connectable = GetBool(j, "connectable", where, true);
  e.notConnectableReason = GetU32(j, "notConnectableReason", where, 0);
  e.flags = GetU32(j, "flags", where, 0);
  e.security = GetBool(j, "security", where, false);
  e.signal = GetU32(j, "signal", where, 80);
  return e;
}

Interface ParseInterface(const json &j, std::size_t index) {
  std::string where = "interfaces[" + std::to_string(index) + "]";
  RequireObject(j, where);
  Interface itf;
  std::string guid = GetString(j, "guid", where, "");
  if (guid.empty())
    itf.guid = DefaultInterfaceGuid(index);
  else if (!ParseGuid(guid, itf.guid))
    Bad(where + ".guid", "not a GUID: " + guid);
  itf.description =
      GetString(j, "description", where, "Simulated wireless " + std::to_string(index + 1));
  itf.connectedProfile = GetString(j, "connectedProfile", where, "");

  const json &networks = ArrayOrEmpty(j, "networks", where);
  for (std::size_t i = 0; i < networks.size(); ++i)
    itf.networks.push_back(ParseNetwork(networks[i], where + ".networks[" + std::to_string(i) + "]"));
  const json &profiles = ArrayOrEmpty(j, "profiles", where);
  std::set<std::string> names;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    std::string at = where + ".profiles[" + std::to_string(i) + "]";
    itf.profiles.push_back(ParseProfile(profiles[i], at));
    if (!names.insert(itf.profiles.back().name).second)
      Bad(at + ".name", "a profile of that name is already stored");
  }
  if (Member(j, "availableNetworks")) {
    const json &entries = ArrayOrEmpty(j, "availableNetworks", where);
    itf.availableNetworks.emplace();
    for (std::size_t i = 0; i < entries.size(); ++i)
      itf.availableNetworks->push_back(
          ParseVerbatim(entries[i], where + ".availableNetworks[" + std::to_string(i) + "]"));
  }

  // State: as given; when absent, what the connected profile implies.
  const json *state = Member(j, "state");
  if (!state) {
    const Profile *on = itf.connectedProfile.empty() ? nullptr : itf.FindProfile(itf.connectedProfile);
    itf.state = !on ? (itf.connectedProfile.empty() ? wlan_interface_state_disconnected
                                                    : wlan_interface_state_connected)
                : on->bssType == dot11_BSS_type_independent ? wlan_interface_state_ad_hoc_network_formed
                                                            : wlan_interface_state_connected;
  } else if (state->is_string()) {
    if (!ParseInterfaceState(state->get<std::string>(), itf.state))
      Bad(where + ".state", "unknown state " + state->get<std::string>());
  } else if (state->is_number_integer() && state->get<long long>() >= 0 &&
             state->get<long long>() <= 7) {
    itf.state = static_cast<WLAN_INTERFACE_STATE>(state->get<int>());
  } else {
    Bad(where + ".state", "must be a state name or 0..7");
  }
  return itf;
}

Failure ParseFailure(const json &j, std::size_t index) {
  std::string where = "failures[" + std::to_string(index) + "]";
  RequireObject(j, where);
  Failure f;
  f.call = GetString(j, "call", where, "");
  if (f.call.empty())
    Bad(where + ".call", "missing");
  if (const json *itf = Member(j, "interface")) {
    if (!itf->is_number_integer() || itf->get<long long>() < 0)
      Bad(where + ".interface", "must be an interface index");
    f.interfaceIndex = itf->get<int>();
  }
  if (!Member(j, "error"))
    Bad(where + ".error", "missing");
  f.error = GetU32(j, "error", where, 0);
  if (const json *times = Member(j, "times")) {
    if (!times->is_number_integer() || times->get<long long>() < 0)
      Bad(where + ".times", "must be a count");
    f.times = times->get<long long>();
  }
  return f;
}

} // namespace

State ParseScenario(const json &scenario) {
  RequireObject(scenario, "scenario");
  State state;
  state.negotiatedVersion = GetU32(scenario, "negotiatedVersion", "scenario", 2);
  if (state.negotiatedVersion < 1)
    Bad("scenario.negotiatedVersion", "must be 1 or more");
  state.adhocNeverForms = GetBool(scenario, "adhocNeverForms", "scenario", false);
  const json &interfaces = ArrayOrEmpty(scenario, "interfaces", "scenario");
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    state.interfaces.push_back(ParseInterface(interfaces[i], i));
    for (std::size_t k = 0; k < i; ++k)
      if (state.interfaces[k].guid == state.interfaces[i].guid)
        Bad("interfaces[" + std::to_string(i) + "].guid", "used by another interface");
  }
  const json &failures = ArrayOrEmpty(scenario, "failures", "scenario");
  for (std::size_t i = 0; i < failures.size(); ++i)
    state.failures.push_back(ParseFailure(failures[i], i));
  return state;
}

json StateToJson(const State &state, std::size_t openHandles) {
  json interfaces = json::array();
  for (const Interface &itf : state.interfaces) {
    json networks = json::array();
    for (const Network &n : itf.networks) {
      json o{{"ssid", n.ssid},         {"bssType", BssTypeName(n.bssType)},
             {"connectable", n.connectable}, {"security", n.security},
             {"signal", n.signal}};
      if (n.formedHere)
        o["formedHere"] = true;
      networks.push_back(std::move(o));
    }
    json profiles = json::array();
    for (const Profile &p : itf.profiles)
      profiles.push_back({{"name", p.name},
                          {"ssid", p.ssid},
                          {"bssType", BssTypeName(p.bssType)},
                          {"security", p.security},
                          {"xml", p.xml}});
    json o{{"guid", GuidToString(itf.guid)},
           {"description", itf.description},
           {"state", InterfaceStateName(itf.state)},
           {"connectedProfile", itf.connectedProfile},
           {"networks", std::move(networks)},
           {"profiles", std::move(profiles)}};
    if (itf.availableNetworks) {
      json entries = json::array();
      for (const VerbatimEntry &e : *itf.availableNetworks)
        entries.push_back({{"profileName", e.profileName},
                           {"ssid", e.ssid},
                           {"bssType", BssTypeName(e.bssType)},
                           {"connectable", e.connectable},
                           {"notConnectableReason", e.notConnectableReason},
                           {"flags", e.flags},
                           {"security", e.security},
                           {"signal", e.signal}});
      o["availableNetworks"] = std::move(entries);
    }
    interfaces.push_back(std::move(o));
  }
  json failures = json::array();
  for (const Failure &f : state.failures) {
    json o{{"call", f.call}, {"error", f.error}};
    if (f.interfaceIndex >= 0)
      o["interface"] = f.interfaceIndex;
    if (f.times >= 0)
      o["times"] = f.times;
    failures.push_back(std::move(o));
  }
  json out{{"negotiatedVersion", state.negotiatedVersion},
           {"interfaces", std::move(interfaces)},
           {"failures", std::move(failures)},
           {"openHandles", openHandles}};
  if (state.adhocNeverForms)
    out["adhocNeverForms"] = true;
  return out;
}

json ReadJsonFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << in.rdbuf();
  json parsed = json::parse(text.str(), nullptr, false, true);
  if (parsed.is_discarded())
    throw std::runtime_error(path + ": not valid JSON");
  return parsed;
}

bool WriteJsonFile(const std::string &path, const json &value) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
      return false;
    out << value.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    if (!out.flush())
      return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace simwlan
