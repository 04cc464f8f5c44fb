// The start's decisions as a table: what the service showed, in; what the
// start will ask of it, out. No service, no settings file.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fenmark/fenmark.h"
#include "scan_values.h"
#include "sim_client.h"
#include "switch_plan.h"

namespace fenmark::test {
namespace {

// Each row hands PlanSwitch a scan built by hand, with interfaces in order, each with a state and
// a list that was read or failed, and compares the plan that comes back. An interface that lists
// the ad hoc network is preferred; otherwise the last idle one with a readable list is chosen, and
// failing that a later choice falls on an interface in use, whose network must then have a usable
// name. A refusal ends the comparison, since such a plan has no target to check.
constexpr WLAN_INTERFACE_STATE kConnected = wlan_interface_state_connected;
constexpr WLAN_INTERFACE_STATE kFormed = wlan_interface_state_ad_hoc_network_formed;
constexpr WLAN_INTERFACE_STATE kIdle = wlan_interface_state_disconnected;
// Associating and disconnecting count as busy. Such an interface is taken only if its list shows
// the named network it is on, as in BusyOnANamedNetwork; otherwise the rows expect a refusal.
constexpr WLAN_INTERFACE_STATE kAssociating = wlan_interface_state_associating;
constexpr WLAN_INTERFACE_STATE kDisconnecting = wlan_interface_state_disconnecting;
// Treated like idle when the ad hoc network is listed: there is nothing to leave, so no name is
// displaced.
constexpr WLAN_INTERFACE_STATE kNotReady = wlan_interface_state_not_ready;

// The defaults describe a plan that goes ahead without leaving a network or creating a profile, so
// a row names only what differs: {.target = 1} also expects no refusal and an empty displaced
// name. Designated initializers must keep the order of these fields.
struct Expected {
  DWORD refusal = ERROR_SUCCESS;
  // Matched against Data1 of the target's GUID, not against a position in the scan. The -1 stays
  // only in rows that expect a refusal, where it is never compared.
  int target = -1; // the interface's number
  std::string displaced = "";
  // Independent of create: ListedOnConnected leaves without creating, NotListedLastIdleChosen
  // creates without leaving, and NotListedNoneIdleLastChosen does both.
  bool leave = false;
  bool create = false;
};

struct PlanCase {
  const char *name;
  AdhocScan scan;
  Expected plan;
  // Left out by most rows, which therefore rely on the defaults of SwitchAbilities allowing both
  // connecting and setting a profile.
  SwitchAbilities abilities = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the raw bytes of the struct.
void PrintTo(const PlanCase &c, std::ostream *out) { *out << c.name; }

// Keeps the connected mark and drops only the name, so the row reaches the check of the name
// (FENMARK_INVALID_NAME) rather than the one for a network that no listing shows
// (FENMARK_NOT_FOUND).
WlanNetwork UnterminatedHome() {
  WlanNetwork entry = Infra(u"home", true);
  entry.profileName = std::nullopt;
  return entry;
}

// Where a list cannot be read and the interface is needed, the refusal is the error of that
// reading itself, as with 0x80342002 and 1062. An unread idle interface is passed over if another
// can be taken.
const PlanCase kCases[] = {
    {"EnumerationFailed", EnumerationFailed(1062), {.refusal = 1062}},
    {"NoInterface", Scan({}), {.refusal = FENMARK_NO_WIRELESS_INTERFACE}},
    // Listed: the profile exists.
    {"ListedAndConnectedOnFormed",
     Scan({{Itf(1, kFormed), Read({Adhoc(true)})}}),
     {.refusal = FENMARK_CONNECTION_ACTIVE}},
    {"ListedOnConnected",
     Scan({{Itf(1, kConnected), Read({Infra(u"home", true), Adhoc()})}}),
     {.target = 1, .displaced = "home", .leave = true}},
    {"ListedOnIdle", Scan({{Itf(1, kIdle), Read({Adhoc()})}}), {.target = 1}},
    {"ListedOnNotReady", Scan({{Itf(1, kNotReady), Read({Adhoc()})}}), {.target = 1}},
    {"ListedButCannotConnect",
     Scan({{Itf(1, kIdle), Read({Adhoc()})}}),
     {.refusal = FENMARK_API_NOT_AVAILABLE},
     {.canConnect = false}},
    {"ListedOnTheSecondOnly",
     Scan({{Itf(1, kConnected), Read({Infra(u"home", true)})},
           {Itf(2, kConnected), Read({Infra(u"office", true), Adhoc()})}}),
     {.target = 2, .displaced = "office", .leave = true}},
    // Not listed: the profile is created on the chosen interface.
    {"NotListedLastIdleChosen",
     Scan({{Itf(1, kIdle), Read({})},
           {Itf(2, kConnected), Read({Infra(u"home", true)})},
           {Itf(3, kIdle), Read({})},
           {Itf(4, kConnected), Read({Infra(u"work", true)})}}),
     {.target = 3, .create = true}},
    {"NotListedNoneIdleLastChosen",
     Scan({{Itf(1, kConnected), Read({Infra(u"home", true)})},
           {Itf(2, kConnected), Read({Infra(u"cafe", true)})}}),
     {.target = 2, .displaced = "cafe", .leave = true, .create = true}},
    {"UnreadableIdleNeverChosen",
     Scan({{Itf(1, kIdle), Unread(0x80342002)}, {Itf(2, kConnected), Read({Infra(u"home", true)})}}),
     {.target = 2, .displaced = "home", .leave = true, .create = true}},
    {"ChosenOnANetworkWhoseListIsUnreadable",
     Scan({{Itf(1, kConnected), Unread(0x80342002)}}),
     {.refusal = 0x80342002}},
    {"NotListedCannotSetProfile",
     Scan({{Itf(1, kIdle), Read({})}}),
     {.refusal = FENMARK_API_NOT_AVAILABLE},
     {.canSetProfile = false}},
    // A name that the stop could not ask for again: not taken.
    {"OnANetworkThatNoListingShows",
     Scan({{Itf(1, kConnected), Read({Infra(u"home")})}}),
     {.refusal = FENMARK_NOT_FOUND}},
    {"ConnectedNameWithoutTerminator",
     Scan({{Itf(1, kConnected), Read({UnterminatedHome()})}}),
     {.refusal = FENMARK_INVALID_NAME}},
    {"ConnectedNameEmpty",
     Scan({{Itf(1, kConnected), Read({Infra(u"", true)})}}),
     {.refusal = FENMARK_INVALID_NAME}},
    // Busy interfaces are neither idle nor free.
    {"BusyJoiningAnUnnamedNetwork",
     Scan({{Itf(1, kAssociating), Read({Infra(u"home")})}}),
     {.refusal = FENMARK_BUSY}},
    {"BusyOnTheListedPath",
     Scan({{Itf(1, kDisconnecting), Read({Adhoc()})}}),
     {.refusal = FENMARK_BUSY}},
    {"BusyOnANamedNetwork",
     Scan({{Itf(1, kAssociating), Read({Infra(u"home", true)})}}),
     {.target = 1, .displaced = "home", .leave = true, .create = true}},
    {"BusyOnTheAdhocNetwork",
     Scan({{Itf(1, kAssociating), Read({Adhoc(true)})}}),
     {.refusal = FENMARK_CONNECTION_ACTIVE}},
    {"IdlePreferredToBusy",
     Scan({{Itf(1, kIdle), Read({})}, {Itf(2, kAssociating), Read({})}}),
     {.target = 1, .create = true}},
    {"BusyUnreadable",
     Scan({{Itf(1, kAssociating), Unread(1062)}}),
     {.refusal = 1062}},
};

class PlanSwitchTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanSwitchTest, DecidesFromValues) {
  const PlanCase &c = GetParam();
  const SwitchPlan plan = PlanSwitch(c.scan, c.abilities);
  EXPECT_EQ(plan.refusal, c.plan.refusal);
  if (c.plan.refusal != ERROR_SUCCESS)
    return;
  EXPECT_EQ(static_cast<int>(plan.target.guid.Data1), c.plan.target);
  // The cast relies on the name's characters being 16 bits wide, like char16_t. Only a pointer is
  // passed, so the comparison covers the name up to its first null.
  EXPECT_EQ(Narrow(reinterpret_cast<const char16_t *>(plan.displacedName.c_str())),
            c.plan.displaced);
  EXPECT_EQ(plan.leaveNetwork, c.plan.leave);
  EXPECT_EQ(plan.createProfile, c.plan.create);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanSwitchTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlanCase> &row) {
                           // Becomes part of the test's name, so each row's name must be unique
                           // and made of letters, digits and underscores.
                           return std::string(row.param.name);
                         });

} // namespace
} // namespace fenmark::test
