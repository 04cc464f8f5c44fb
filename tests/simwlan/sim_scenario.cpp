/*
 * Turns a JSON scenario into a State and back, and moves JSON through files. ParseScenario reads
 * the service-wide settings, then the interfaces with their networks and profiles, then the
 * injected failures. Small typed readers treat a missing or null member as absent and throw with
 * the member's path when a value is wrong. The State is built as a local and returned whole, so a
 * scenario that fails halfway leaves nothing half applied. StateToJson uses the same member names,
 * and writes a running countdown as the time or polls left, because a steady-clock deadline means
 * nothing in a file.
 */
#include "sim_scenario.h"

#include <algorithm>
#include <chrono>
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

// The path comes first, as in interfaces[0].networks[1].ssid: missing. Since it does not return, a
// function with a result, such as GetBssType, may end in it.
[[noreturn]] void Bad(const std::string &where, const std::string &what) {
  throw std::runtime_error(where + ": " + what);
}

// An explicit null counts as absent, so a state of null is derived just like a state left out. The
// pointer leads into the object and must not outlive it.
const json *Member(const json &object, const char *key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Absent gives the fallback, but a value of the wrong type throws instead of being converted: the
// number 5 is not read as text. GetBool and GetU32 keep the same rule.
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
  // The range is tested in long long before the value is narrowed, so -1 and 4294967296 are
  // refused instead of wrapping round. A value written as 80.0 is refused as well, because JSON
  // for C++ holds it as a floating-point number.
  if (!value->is_number_integer() || value->get<long long>() < 0 ||
      value->get<long long>() > 0xFFFFFFFFll)
    Bad(where + "." + key, "must be an integer from 0 to 4294967295");
  return static_cast<std::uint32_t>(value->get<long long>());
}

// Takes a name or the platform's number. A name that ParseBssType does not know also fails the
// number test and ends in Bad, so the fallback serves an absent member, not a misspelt one.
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

// Lets callers loop without a null test. The result refers either into the object, which must
// outlive it, or to the one shared empty array, which is static for that reason.
const json &ArrayOrEmpty(const json &object, const char *key, const std::string &where) {
  static const json empty = json::array();
  const json *value = Member(object, key);
  if (!value)
    return empty;
  if (!value->is_array())
    Bad(where + "." + key, "must be an array");
  return *value;
}

Delay ParseDelay(const json &j, const std::string &where) {
  // Exactly one member is allowed. An object with both polls and ms is refused, so there is no
  // silent preference for one of them.
  if (!j.is_object() || j.size() != 1 || !(j.contains("polls") || j.contains("ms")))
    Bad(where, "must be {\"polls\": N} or {\"ms\": M}");
  Delay delay;
  delay.kind = j.contains("polls") ? Delay::kPolls : Delay::kMilliseconds;
  delay.amount = GetU32(j, delay.kind == Delay::kPolls ? "polls" : "ms", where, 0);
  return delay;
}

// Keeps an absent delay apart from a delay of 0. Absent leaves the choice to the service-wide
// setting, whereas 0 is a setting of its own and means settling at once.
std::optional<Delay> GetDelay(const json &object, const char *key, const std::string &where) {
  const json *value = Member(object, key);
  if (!value)
    return std::nullopt;
  return ParseDelay(*value, where + "." + key);
}

// One parser serves both adhocOutcome and connectOutcome, so either member accepts the same words.
// For an interface an absent outcome stays unset; for the service ParseScenario puts kSucceeds in
// its place.
std::optional<Outcome> GetOutcome(const json &object, const char *key, const std::string &where) {
  const json *value = Member(object, key);
  if (!value)
    return std::nullopt;
  Outcome outcome = Outcome::kSucceeds;
  if (!value->is_string() || !ParseOutcome(value->get<std::string>(), outcome))
    Bad(where + "." + key, "must be forms, connects, fails or never");
  return outcome;
}

// An algorithm by its name or its number.
template <typename Value>
Value ParseAlgorithm(const json &j, bool (*parse)(const std::string &, Value &),
                     const std::string &where) {
  Value value{};
  if (j.is_string() && parse(j.get<std::string>(), value))
    return value;
  // A number is taken as it is, without comparing it with the known algorithms, so a scenario can
  // list values that the parser has no name for. An unknown name throws.
  if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 0xFFFFFFFFll)
    return static_cast<Value>(j.get<long long>());
  Bad(where, "unknown algorithm " + j.dump());
}

// An empty array is valid and yields no pairs. That differs from leaving adhocPairs out, where
// ParseInterface keeps the list that the interface was constructed with.
AuthCipherPairs ParsePairs(const json &j, const std::string &where) {
  if (!j.is_array())
    Bad(where, "must be an array of [authentication, cipher] pairs");
  AuthCipherPairs pairs;
  for (std::size_t i = 0; i < j.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    if (!j[i].is_array() || j[i].size() != 2)
      Bad(at, "must be [authentication, cipher]");
    pairs.push_back({ParseAlgorithm<DOT11_AUTH_ALGORITHM>(j[i][0], ParseAuth, at + "[0]"),
                     ParseAlgorithm<DOT11_CIPHER_ALGORITHM>(j[i][1], ParseCipher, at + "[1]")});
  }
  return pairs;
}

json DelayToJson(const Delay &delay) {
  // The inverse of ParseDelay. A braced list of pairs that begin with a string becomes a JSON
  // object, here one with a single member such as polls: 3.
  return {{delay.kind == Delay::kPolls ? "polls" : "ms", delay.amount}};
}

// What is left of a countdown, in the form of a delay.
json RemainingToJson(const Countdown &countdown) {
  if (countdown.kind == Delay::kPolls)
    return {{"polls", countdown.pollsLeft}};
  // Rounded up, so 0.4 ms left is written as 1 and not as already due. A deadline that has passed
  // gives 0, since ParseDelay would refuse a negative amount.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(countdown.deadline -
                                                           std::chrono::steady_clock::now());
  return {{"ms", std::max<long long>(left.count(), 0)}};
}

json PairsToJson(const AuthCipherPairs &pairs) {
  json out = json::array();
  for (const DOT11_AUTH_CIPHER_PAIR &p : pairs)
    out.push_back({AuthName(p.AuthAlgoId), CipherName(p.CipherAlgoId)});
  return out;
}

// Compares element by element in order, and with both end iterators given also the lengths. A
// reordered or shortened list therefore counts as different, and StateToJson writes it out.
bool SamePairs(const AuthCipherPairs &a, const AuthCipherPairs &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const DOT11_AUTH_CIPHER_PAIR &x, const DOT11_AUTH_CIPHER_PAIR &y) {
                      return x.AuthAlgoId == y.AuthAlgoId && x.CipherAlgoId == y.CipherAlgoId;
                    });
}

// A profile that no document describes: open and clear, or with security
// what such networks mostly use (WEP for ad hoc, WPA2-PSK with AES else).
void DefaultAlgorithms(Profile &p) {
  // Reads bssType and security, so both must have their final values before the call; ParseProfile
  // makes it the last step for that reason.
  bool ibss = p.bssType == dot11_BSS_type_independent;
  p.auth = p.security && !ibss ? DOT11_AUTH_ALGO_RSNA_PSK : DOT11_AUTH_ALGO_80211_OPEN;
  p.cipher = !p.security ? DOT11_CIPHER_ALGO_NONE
             : ibss      ? DOT11_CIPHER_ALGO_WEP
                         : DOT11_CIPHER_ALGO_CCMP;
}

Network ParseNetwork(const json &j, const std::string &where) {
  RequireObject(j, where);
  Network n;
  // An absent ssid is refused, but an empty string passes. The length is counted in bytes of
  // UTF-8, not in characters: 32 bytes pass, 33 do not.
  if (!Member(j, "ssid"))
    Bad(where + ".ssid", "missing");
  n.ssid = GetString(j, "ssid", where, "");
  if (n.ssid.size() > DOT11_SSID_MAX_LENGTH)
    Bad(where + ".ssid", "longer than 32 bytes");
  n.bssType = GetBssType(j, where, dot11_BSS_type_infrastructure);
  n.connectable = GetBool(j, "connectable", where, true);
  n.security = GetBool(j, "security", where, false);
  // Not limited to 100 here; the network list and the connection query cap it when they build
  // their answers.
  n.signal = GetU32(j, "signal", where, 80);
  n.formedHere = GetBool(j, "formedHere", where, false);
  return n;
}

// Values from a valid document come first, and the scenario's own members then override them one
// by one.
Profile ParseProfile(const json &j, const std::string &where) {
  RequireObject(j, where);
  Profile p;
  p.xml = GetString(j, "xml", where, "");
  bool documented = false;
  if (!p.xml.empty()) {
    // A valid document supplies what the scenario leaves out.
    ProfileCheck check = CheckProfileDocument(p.xml);
    // An invalid document is no error in a scenario: its text stays in xml, and the remaining
    // members are read as if there were no document. The name must then be given by the scenario
    // itself.
    documented = check.reason == kProfileOk;
    if (documented)
      p = check.profile;
  }
  p.name = GetString(j, "name", where, p.name);
  if (p.name.empty())
    Bad(where + ".name", "missing (and no valid xml to take it from)");
  // Falls back to the document's SSID and then to the name, so a profile given as nothing but the
  // name net1 also has the SSID net1.
  p.ssid = GetString(j, "ssid", where, p.ssid.empty() ? p.name : p.ssid);
  if (p.ssid.size() > DOT11_SSID_MAX_LENGTH)
    Bad(where + ".ssid", "longer than 32 bytes");
  p.bssType = GetBssType(j, where, p.bssType);
  p.security = GetBool(j, "security", where, p.security);
  // With a valid document its authentication and cipher stand, even where the scenario overrides
  // security or bssType.
  if (!documented)
    DefaultAlgorithms(p);
  return p;
}

// Checks types, ranges and the SSID length, but not whether the members agree with each other. An
// entry can thus carry flags that no mix of networks and profiles would produce. A missing ssid
// reads as empty here, unlike in ParseNetwork.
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

// The order of reading matters: profiles come before the state, because a missing state is derived
// from them, and the state comes before settleIn, because only a busy interface may have a
// countdown.
Interface ParseInterface(const json &j, std::size_t index) {
  std::string where = "interfaces[" + std::to_string(index) + "]";
  RequireObject(j, where);
  Interface itf;
  std::string guid = GetString(j, "guid", where, "");
  // Without a guid the interface gets one made from its position. StateToJson writes it out, so it
  // is fixed once the state has been saved.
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
    // Connecting and deleting go by name, so names must be unique within an interface. The test
    // follows ParseProfile and so covers names taken from a document too.
    if (!names.insert(itf.profiles.back().name).second)
      Bad(at + ".name", "a profile of that name is already stored");
  }
  // Presence alone decides: an empty array creates an empty list, and the interface then reports
  // no networks at all, while an absent member leaves the list to be worked out from networks and
  // profiles.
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
    // A connected profile that is not stored is taken as infrastructure and gives connected. Only
    // a stored profile of the independent type leads to a formed ad hoc network.
    itf.state = !on ? (itf.connectedProfile.empty() ? wlan_interface_state_disconnected
                                                    : wlan_interface_state_connected)
                : on->bssType == dot11_BSS_type_independent ? wlan_interface_state_ad_hoc_network_formed
                                                            : wlan_interface_state_connected;
  } else if (state->is_string()) {
    if (!ParseInterfaceState(state->get<std::string>(), itf.state))
      Bad(where + ".state", "unknown state " + state->get<std::string>());
  } else if (state->is_number_integer() && state->get<long long>() >= 0 &&
             state->get<long long>() <= 7) {
    // The platform's states run from 0 to 7, so after the range test the cast yields a defined
    // one.
    itf.state = static_cast<WLAN_INTERFACE_STATE>(state->get<int>());
  } else {
    Bad(where + ".state", "must be a state name or 0..7");
  }

  if (const json *pairs = Member(j, "adhocPairs"))
    itf.adhocPairs = ParsePairs(*pairs, where + ".adhocPairs");
  itf.connectDelay = GetDelay(j, "connectDelay", where);
  itf.adhocOutcome = GetOutcome(j, "adhocOutcome", where);
  itf.connectOutcome = GetOutcome(j, "connectOutcome", where);
  // Resumes a countdown that a saved state was in the middle of. It starts anew from the moment of
  // reading with the amount that was left.
  if (std::optional<Delay> settleIn = GetDelay(j, "settleIn", where)) {
    if (!itf.IsBusy())
      Bad(where + ".settleIn", "only a busy interface has something to settle");
    itf.pending = StartCountdown(*settleIn);
  }
  return itf;
}

// The optional members keep the defaults of Failure when absent. Negative numbers are refused in a
// scenario because InjectedFailure reads a negative index as any interface and a negative count as
// no limit.
Failure ParseFailure(const json &j, std::size_t index) {
  std::string where = "failures[" + std::to_string(index) + "]";
  RequireObject(j, where);
  Failure f;
  f.call = GetString(j, "call", where, "");
  if (f.call.empty())
    Bad(where + ".call", "missing");
  // Every entry point with a result; WlanFreeMemory has none to fail with.
  static const std::set<std::string> kCalls = {
      "WlanOpenHandle",  "WlanCloseHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
      "WlanConnect",     "WlanDisconnect",  "WlanSetProfile",     "WlanDeleteProfile",
      "WlanQueryInterface"};
  // A misspelt call would match no request and the failure would silently not happen, so it is
  // refused at once.
  if (!kCalls.count(f.call))
    Bad(where + ".call", "not an entry point that returns a result: " + f.call);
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
    // A count of 0 is accepted; InjectedFailure passes over such an entry.
    f.times = times->get<long long>();
  }
  if (const json *skip = Member(j, "skip")) {
    if (!skip->is_number_integer() || skip->get<long long>() < 0)
      Bad(where + ".skip", "must be a count");
    f.skip = skip->get<long long>();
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
  // Kept beside state.connectDelay, which cannot tell an absent member from one equal to the
  // default. The interface loop needs that difference to decide whether a busy interface settles
  // by itself.
  std::optional<Delay> delay = GetDelay(scenario, "connectDelay", "scenario");
  state.connectDelay = delay.value_or(Delay{});
  state.adhocOutcome = GetOutcome(scenario, "adhocOutcome", "scenario").value_or(Outcome::kSucceeds);
  state.connectOutcome =
      GetOutcome(scenario, "connectOutcome", "scenario").value_or(Outcome::kSucceeds);
  // The older name of a driver that never forms the ad hoc network: it
  // fails at once (with the default delay).
  if (GetBool(scenario, "adhocNeverForms", "scenario", false)) {
    // Both members may be given as long as they agree: adhocOutcome as fails goes through, and
    // another outcome throws.
    if (Member(scenario, "adhocOutcome") && state.adhocOutcome != Outcome::kFails)
      Bad("scenario.adhocNeverForms", "contradicts adhocOutcome");
    state.adhocOutcome = Outcome::kFails;
  }
  const json &interfaces = ArrayOrEmpty(scenario, "interfaces", "scenario");
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    state.interfaces.push_back(ParseInterface(interfaces[i], i));
    // Compared with the interfaces before it, default GUIDs included, because requests find their
    // interface by GUID alone.
    for (std::size_t k = 0; k < i; ++k)
      if (state.interfaces[k].guid == state.interfaces[i].guid)
        Bad("interfaces[" + std::to_string(i) + "].guid", "used by another interface");
    // A busy interface settles after the delay that the scenario gives it
    // (its own or the service's); given none, it stays busy until a
    // connection request, a disconnection or SimWlan_Settle.
    Interface &itf = state.interfaces.back();
    // A countdown from settleIn is already in pending and must not be replaced by the full delay,
    // or each reload of a saved state would start the wait again.
    if (itf.IsBusy() && !itf.pending && (itf.connectDelay || delay))
      itf.pending = StartCountdown(state.DelayOf(itf));
  }
  const json &failures = ArrayOrEmpty(scenario, "failures", "scenario");
  for (std::size_t i = 0; i < failures.size(); ++i)
    state.failures.push_back(ParseFailure(failures[i], i));
  return state;
}

// The guid and the state are written for each interface even where they equal a default, so
// reading the result back derives neither of them anew.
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
    if (!SamePairs(itf.adhocPairs, DefaultAdhocPairs()))
      o["adhocPairs"] = PairsToJson(itf.adhocPairs);
    if (itf.connectDelay)
      o["connectDelay"] = DelayToJson(*itf.connectDelay);
    if (itf.adhocOutcome)
      o["adhocOutcome"] = OutcomeName(*itf.adhocOutcome, true);
    if (itf.connectOutcome)
      o["connectOutcome"] = OutcomeName(*itf.connectOutcome, false);
    // Present while a countdown runs, with what is left rather than the original delay, so that
    // the next reader continues the wait.
    if (itf.pending)
      o["settleIn"] = RemainingToJson(*itf.pending);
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
    // A negative index means any interface and is left out, as ParseFailure would refuse the
    // number. The same holds for a negative times, which means no limit.
    if (f.interfaceIndex >= 0)
      o["interface"] = f.interfaceIndex;
    if (f.times >= 0)
      o["times"] = f.times;
    if (f.skip > 0)
      o["skip"] = f.skip;
    failures.push_back(std::move(o));
  }
  json out{{"negotiatedVersion", state.negotiatedVersion},
           {"interfaces", std::move(interfaces)},
           {"failures", std::move(failures)},
           {"openHandles", openHandles}};
  if (state.connectDelay.amount != 0)
    out["connectDelay"] = DelayToJson(state.connectDelay);
  if (state.adhocOutcome != Outcome::kSucceeds)
    out["adhocOutcome"] = OutcomeName(state.adhocOutcome, true);
  if (state.connectOutcome != Outcome::kSucceeds)
    out["connectOutcome"] = OutcomeName(state.connectOutcome, false);
  return out;
}

json ReadJsonFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << in.rdbuf();
  // The last two arguments turn exceptions off and allow comments in the text. A syntax error then
  // shows as a discarded value, and the message below can name the file.
  json parsed = json::parse(text.str(), nullptr, false, true);
  if (parsed.is_discarded())
    throw std::runtime_error(path + ": not valid JSON");
  return parsed;
}

bool WriteJsonFile(const std::string &path, const json &value) {
  std::string temporary = path + ".tmp";
  {
    // The stream lives in a block of its own so that the temporary file is closed before it is
    // renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
      return false;
    // Bytes that are not valid UTF-8 are written as the replacement character; with the default
    // handler dump would throw on them.
    out << value.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushed by hand so that a write error, such as a full disk, is noticed before the rename and
    // the earlier file stays in place.
    if (!out.flush())
      return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace simwlan
