// The stop's decisions as a table: what the service and the settings file
// showed, in; what the stop will ask of the service, out.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fenmark/fenmark.h"
#include "restore_plan.h"
#include "scan_values.h"
#include "sim_client.h"

namespace fenmark::test {
namespace {

// Formed and associating are the states that can count as being on the ad hoc network. An
// associating interface is ambiguous: its current connection decides if there is one, otherwise
// the listing does.
constexpr WLAN_INTERFACE_STATE kConnected = wlan_interface_state_connected;
constexpr WLAN_INTERFACE_STATE kFormed = wlan_interface_state_ad_hoc_network_formed;
constexpr WLAN_INTERFACE_STATE kIdle = wlan_interface_state_disconnected;
constexpr WLAN_INTERFACE_STATE kAssociating = wlan_interface_state_associating;

// An empty name read with success differs from a failed read: Saved(u"") expects no rejoin and no
// error, while Saved(u"", ERROR_FILE_NOT_FOUND) expects no rejoin but that code in nameError.
SavedNameRead Saved(const std::u16string &name, DWORD result = ERROR_SUCCESS) {
  return {result, WlanText(name.begin(), name.end())};
}

WlanConnection Current(WLAN_INTERFACE_STATE state, const std::u16string &profile) {
  return {state, WlanText(profile.begin(), profile.end()), dot11_BSS_type_any};
}

// A row names only the fields that differ from these defaults. A result other than success does
// not rule out a target: ListedOnAnIdleInterface expects FENMARK_NO_NETWORK together with target 1
// and a rejoin.
struct Expected {
  DWORD result = ERROR_SUCCESS;
  int target = -1; // no target: nothing is asked
  bool leave = false;
  // nullopt means that no connection is asked for.
  std::optional<std::string> rejoin = std::nullopt;
  // Kept apart from result: when only the saved name is lost, result stays ERROR_SUCCESS and the
  // read's error appears here.
  DWORD nameError = ERROR_SUCCESS;
};

struct PlanCase {
  const char *name;
  AdhocScan scan;
  // nullopt, written {} in the rows, stands for having no answer about the current connection.
  std::optional<WlanConnection> current = std::nullopt;
  SavedNameRead saved;
  Expected plan;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name for a
// failed case.
void PrintTo(const PlanCase &c, std::ostream *out) { *out << c.name; }

const PlanCase kCases[] = {
    {"EnumerationFailed", EnumerationFailed(1062), {}, Saved(u"home"), {.result = 1062}},
    {"NoInterface", Scan({}), {}, Saved(u"home"), {.result = FENMARK_NO_WIRELESS_INTERFACE}},
    {"NotListedAnywhere",
     Scan({{Itf(1, kConnected), Read({Infra(u"home", true)})}}),
     {},
     Saved(u"home"),
     {.result = FENMARK_NO_NETWORK}},
    // An unreadable list is not a list without the network.
    {"NotFoundAndAListUnreadable",
     Scan({{Itf(1, kConnected), Unread(0x80342002)}, {Itf(2, kIdle), Read({})}}),
     {},
     Saved(u"home"),
     {.result = 0x80342002}},
    {"OnTheAdhocNetwork",
     Scan({{Itf(1, kFormed), Read({Adhoc(true)})}}),
     {},
     Saved(u"home"),
     {.target = 1, .leave = true, .rejoin = "home"}},
    // Its current connection says what the interface is doing.
    {"StillFormingByItsCurrentConnection",
     Scan({{Itf(1, kAssociating), Read({Adhoc()})}}),
     Current(kAssociating, u"qevadhoc"),
     Saved(u"home"),
     {.target = 1, .leave = true, .rejoin = "home"}},
    {"CurrentConnectionElsewhere",
     Scan({{Itf(1, kAssociating), Read({Adhoc()})}}),
     Current(kAssociating, u"home"),
     Saved(u"home"),
     {.result = FENMARK_NO_NETWORK, .target = 1}},
    // Without it, a busy interface that lists the network is taken back.
    {"BusyListingItWithoutTheQuery",
     Scan({{Itf(1, kAssociating), Read({Adhoc()})}}),
     {},
     Saved(u"home"),
     {.target = 1, .leave = true, .rejoin = "home"}},
    {"ListedOnAnIdleInterface",
     Scan({{Itf(1, kIdle), Read({Adhoc()})}}),
     {},
     Saved(u"home"),
     {.result = FENMARK_NO_NETWORK, .target = 1, .rejoin = "home"}},
    {"ListedOnANetworkTheUserChose",
     Scan({{Itf(1, kConnected), Read({Infra(u"cafe", true), Adhoc()})}}),
     {},
     Saved(u"home"),
     {.result = FENMARK_NO_NETWORK, .target = 1}},
    {"NothingToGoBackTo",
     Scan({{Itf(1, kFormed), Read({Adhoc(true)})}}),
     {},
     Saved(u""),
     {.target = 1, .leave = true}},
    // Without the name the interface still leaves the network of ours.
    {"SavedNameLost",
     Scan({{Itf(1, kFormed), Read({Adhoc(true)})}}),
     {},
     Saved(u"", ERROR_FILE_NOT_FOUND),
     {.target = 1, .leave = true, .nameError = ERROR_FILE_NOT_FOUND}},
};

class PlanRestoreTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanRestoreTest, DecidesFromValues) {
  const PlanCase &c = GetParam();
  const RestorePlan plan = PlanRestore(c.scan, c.current, c.saved, TEXT("qevadhoc"));
  EXPECT_EQ(plan.result, c.plan.result);
  // This must be an ASSERT, since the checks below dereference the target. Where neither side has
  // one, the test ends early and the remaining fields go unchecked.
  ASSERT_EQ(plan.target.has_value(), c.plan.target >= 0);
  if (!plan.target)
    return;
  // Interfaces are told apart by the first field of their GUID, so target 1 means the row's Itf(1,
  // ...).
  EXPECT_EQ(static_cast<int>(plan.target->guid.Data1), c.plan.target);
  EXPECT_EQ(plan.leaveAdhoc, c.plan.leave);
  std::optional<std::string> rejoin = std::nullopt;
  // The plan's name is wide text; narrowing it allows a comparison with the row's std::string, and
  // an absent name stays nullopt.
  if (plan.rejoin)
    rejoin = Narrow(reinterpret_cast<const char16_t *>(plan.rejoin->c_str()));
  EXPECT_EQ(rejoin, c.plan.rejoin);
  EXPECT_EQ(plan.nameError, c.plan.nameError);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanRestoreTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlanCase> &row) {
                           // The name becomes the test's suffix, as in
                           // Cases/PlanRestoreTest.DecidesFromValues/NoInterface, so it must be
                           // unique and made of letters, digits or underscores.
                           return std::string(row.param.name);
                         });

} // namespace
} // namespace fenmark::test
