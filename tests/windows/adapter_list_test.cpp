// The adapter list through GetAdaptersInfo, in the network namespace that
// scripts/test-windows.sh makes: one link whose address, mask and hardware
// address it passes in FENMARK_WINDOWS_TEST_LINK as
// "10.203.9.1 255.255.255.0 02:fe:0a:cb:09:01".
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "adapter_list.h"
#include "local_identity.h"
#include "probe_datagram.h" // IsWirelessDescription

namespace {

// Checks the adapter list, and the machine id derived from it, against a link described in an
// environment variable. The fixture parses that variable before each test and skips the test when
// no link comes out, which is why the bodies dereference the optional unchecked. An adapter found
// by address is a node reached through the AdapterList, so each test keeps that object in scope
// while it reads the node.
struct Link {
  std::string address;
  std::string mask;
  std::array<BYTE, 6> hardware{};
};

std::optional<Link> ExpectedLink() {
  const char *text = std::getenv("FENMARK_WINDOWS_TEST_LINK");
  if (!text)
    return std::nullopt;
  char address[16] = {};
  char mask[16] = {};
  unsigned b[6] = {};
  if (std::sscanf(text, "%15s %15s %x:%x:%x:%x:%x:%x", address, mask, &b[0], &b[1], &b[2],
                  &b[3], &b[4], &b[5]) != 8)
    return std::nullopt;
  Link link{address, mask, {}};
  for (int i = 0; i < 6; ++i)
    link.hardware[i] = static_cast<BYTE>(b[i]);
  return link;
}

const IP_ADAPTER_INFO *FindByAddress(const AdapterList &adapters, const std::string &address) {
  for (const IP_ADAPTER_INFO *a = adapters.get(); a; a = a->Next)
    for (const IP_ADDR_STRING *e = &a->IpAddressList; e; e = e->Next)
      if (address == e->IpAddress.String)
        return a;
  return nullptr;
}

class AdapterListTest : public testing::Test {
protected:
  void SetUp() override {
    link = ExpectedLink();
    if (!link)
      GTEST_SKIP() << "run by scripts/test-windows.sh, which makes the link";
  }
  std::optional<Link> link;
};

TEST_F(AdapterListTest, ListsTheLinkWithItsAddressesAndNotLoopback) {
  AdapterList adapters;
  ASSERT_NE(adapters.get(), nullptr);
  EXPECT_EQ(FindByAddress(adapters, "127.0.0.1"), nullptr);

  const IP_ADAPTER_INFO *adapter = FindByAddress(adapters, link->address);
  ASSERT_NE(adapter, nullptr) << link->address << " is not listed";
  // This reads the adapter's first address entry, whereas FindByAddress matches any entry, so the
  // link's address has to come first.
  EXPECT_STREQ(adapter->IpAddressList.IpMask.String, link->mask.c_str());
  ASSERT_EQ(adapter->AddressLength, 6u);
  EXPECT_EQ(std::memcmp(adapter->Address, link->hardware.data(), 6), 0);
}

// The link is the only adapter and is not wireless: the id is its address's.
TEST_F(AdapterListTest, MachineIdComesFromTheLinksHardwareAddress) {
  AdapterList adapters;
  const IP_ADAPTER_INFO *adapter = FindByAddress(adapters, link->address);
  ASSERT_NE(adapter, nullptr);
  ASSERT_FALSE(IsWirelessDescription(adapter->Description)) << adapter->Description;

  BYTE address[MAX_ADAPTER_ADDRESS_LENGTH] = {};
  std::memcpy(address, link->hardware.data(), 6);
  char expected[MACHINE_ID_SIZE] = {};
  FormatMachineId(expected, address);
  char machineId[MACHINE_ID_SIZE] = {};
  MakeMachineId(machineId);
  EXPECT_STREQ(machineId, expected);
}

TEST(LocalHostName, IsTerminatedAndNotEmpty) {
  char name[HOST_NAME_SIZE];
  // With no zero byte left beforehand, strlen can stop inside the buffer only at a terminator that
  // GetLocalHostName wrote.
  std::memset(name, 'x', sizeof name);
  GetLocalHostName(name);
  EXPECT_GT(std::strlen(name), 0u);
}

} // namespace
