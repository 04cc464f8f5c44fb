// Running out of memory in the middle of a switch: nothing may escape to the
// host, and the user's network must not be left. This executable replaces
// the global allocation functions so that, once armed, every allocation made
// outside the simulated service fails.
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "call_boundary.h"
#include "adhoc_switch.h"
#include "wlan_scenario.h"

namespace {

bool g_armed = false;
int g_insideService = 0;

bool ShouldFail() { return g_armed && g_insideService == 0; }

void *Allocate(std::size_t size) {
  if (ShouldFail())
    throw std::bad_alloc();
  if (void *block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}

} // namespace

// Every form that pairs with the plain deletes below is replaced, so that no
// block allocated by one allocator is released by another.
void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  return ShouldFail() ? nullptr : std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  return ShouldFail() ? nullptr : std::malloc(size ? size : 1);
}
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { std::free(block); }

namespace fenmark::test {
namespace {

// The service's own work (its call log, its blocks) is not the library's
// and may allocate: the entry points that the switch reaches before the
// failure, and the releases while it unwinds, run with the failure held off.
decltype(&::WlanGetAvailableNetworkList) g_list = nullptr;
decltype(&::WlanFreeMemory) g_free = nullptr;
decltype(&::WlanEnumInterfaces) g_enum = nullptr;

DWORD WINAPI ListThenArm(HANDLE handle, const GUID *guid, DWORD flags, PVOID reserved,
                         PWLAN_AVAILABLE_NETWORK_LIST *list) {
  ++g_insideService;
  DWORD result = g_list(handle, guid, flags, reserved, list);
  --g_insideService;
  // The scan has read the interface's list: from here on the library's own
  // allocations fail.
  g_armed = true;
  return result;
}

VOID WINAPI FreeInsideService(PVOID block) {
  ++g_insideService;
  g_free(block);
  --g_insideService;
}

DWORD WINAPI EnumInsideService(HANDLE handle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST *list) {
  ++g_insideService;
  DWORD result = g_enum(handle, reserved, list);
  --g_insideService;
  return result;
}

// The service is handed a table whose entries hold the failure off.
void HoldOffInsideService(WlanFunctionTable &table) {
  g_list = table.WlanGetAvailableNetworkList;
  g_free = table.WlanFreeMemory;
  g_enum = table.WlanEnumInterfaces;
  table.WlanGetAvailableNetworkList = &ListThenArm;
  table.WlanFreeMemory = &FreeInsideService;
  table.WlanEnumInterfaces = &EnumInsideService;
}

class SwitchOutOfMemoryTest : public WlanScenarioTest {
protected:
  void TearDown() override {
    g_armed = false;
    WlanScenarioTest::TearDown();
  }
};

TEST_F(SwitchOutOfMemoryTest, BuildingTheProfileFailsBeforeAnythingChanges) {
  Start(WlanScenario().Interface("connected", "home", {InfrastructureListing("home", true)}), "",
        "earlier", HoldOffInsideService);
  const std::vector<std::string> before = InterfaceSummary();
  const std::optional<std::string> settingsBefore = SettingsFileBytes();

  const DWORD result = CallWithoutExceptions([&] { return SwitchToAdhoc(Service(), Ownership()); });
  g_armed = false;

  EXPECT_EQ(result, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // The order of the calls is the switch table's to pin; here nothing that
  // changes the interface or its profiles may have been asked for.
  for (const std::string &call : CallSummary())
    for (const char *changing : {"disconnect", "set", "connect", "delete"})
      EXPECT_NE(call.rfind(changing, 0), 0u) << call;
  EXPECT_EQ(InterfaceSummary(), before) << "still on its network";
  EXPECT_EQ(SettingsFileBytes(), settingsBefore);
  ExpectBlocksAccountedFor(Sim());
}

} // namespace
} // namespace fenmark::test
