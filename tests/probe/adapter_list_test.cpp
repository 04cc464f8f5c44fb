// The adapter list and the machine id made from it, over one link whose
// address, mask and hardware address the test knows, built here and for
// Windows. Here the test makes the link itself, a veth pair between network
// namespaces of its own (root only); on Windows scripts/test-windows.sh makes
// it and passes it in FENMARK_WINDOWS_TEST_LINK as
// "10.203.9.1 255.255.255.0 02:fe:0a:cb:09:01". Here the stand-in's own
// GetAdaptersInfo is held to the platform's protocol as well: loopback left
// out, index order, one block with the chained address entries inside it,
// 0.0.0.0 for a link without IPv4.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adapter_list.h"
#include "local_identity.h"
#include "probe_datagram.h" // IsWirelessDescription
#ifndef _WIN32
#include "probe_netns_fixture.h"
#endif

namespace fenmark::test {
namespace {

struct Link {
  std::string address;
  std::string mask;
  std::array<BYTE, 6> hardware{};
};

const IP_ADAPTER_INFO *FindByAddress(const AdapterList &adapters, const std::string &address) {
  for (const IP_ADAPTER_INFO *a = adapters.Get(); a; a = a->Next)
    for (const IP_ADDR_STRING *e = &a->IpAddressList; e; e = e->Next)
      if (address == e->IpAddress.String)
        return a;
  return nullptr;
}

#ifdef _WIN32
std::optional<Link> LinkFromTheRunner() {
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

class OneLinkTest : public testing::Test {
protected:
  void SetUp() override {
    std::optional<Link> given = LinkFromTheRunner();
    if (!given)
      GTEST_SKIP() << "run by scripts/test-windows.sh, which makes the link";
    link = *given;
  }
  Link link;
};
#else
class OneLinkTest : public ProbeNetnsTest {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide(
        {{{"10.203.9.1/24"}, "02:fe:0a:cb:09:01", {"10.203.9.2/24"}, "02:fe:0a:cb:09:02"}}));
  }
  Link link{"10.203.9.1", "255.255.255.0", {0x02, 0xfe, 0x0a, 0xcb, 0x09, 0x01}};
};
#endif

TEST_F(OneLinkTest, ListsTheLinkWithItsAddressesAndNotLoopback) {
  AdapterList adapters(GetAdapterList());
  ASSERT_NE(adapters.Get(), nullptr);
  EXPECT_EQ(FindByAddress(adapters, "127.0.0.1"), nullptr);

  const IP_ADAPTER_INFO *adapter = FindByAddress(adapters, link.address);
  ASSERT_NE(adapter, nullptr) << link.address << " is not listed";
  EXPECT_STREQ(adapter->IpAddressList.IpMask.String, link.mask.c_str());
  ASSERT_EQ(adapter->AddressLength, 6u);
  EXPECT_EQ(std::memcmp(adapter->Address, link.hardware.data(), 6), 0);
}

// The link is the only adapter and is not wireless: the id is its address's.
TEST_F(OneLinkTest, MachineIdComesFromTheLinksHardwareAddress) {
  AdapterList adapters(GetAdapterList());
  const IP_ADAPTER_INFO *adapter = FindByAddress(adapters, link.address);
  ASSERT_NE(adapter, nullptr);
  ASSERT_FALSE(IsWirelessDescription(adapter->Description)) << adapter->Description;

  BYTE address[MAX_ADAPTER_ADDRESS_LENGTH] = {};
  std::memcpy(address, link.hardware.data(), 6);
  char expected[MACHINE_ID_SIZE] = {};
  FormatMachineId(expected, address);
  char machineId[MACHINE_ID_SIZE] = {};
  MakeMachineId(machineId);
  EXPECT_STREQ(machineId, expected);
}

TEST(LocalHostName, IsTerminatedAndNotEmpty) {
  char name[HOST_NAME_SIZE];
  std::memset(name, 'x', sizeof name);
  GetLocalHostName(name);
  EXPECT_GT(std::strlen(name), 0u);
}

#ifndef _WIN32
constexpr ULONG SUCCESS = ERROR_SUCCESS;
constexpr ULONG BUFFER_OVERFLOW = ERROR_BUFFER_OVERFLOW;
constexpr ULONG NO_DATA = ERROR_NO_DATA;
constexpr ULONG INVALID_PARAMETER = ERROR_INVALID_PARAMETER;

bool Inside(const void *pointer, const void *block, ULONG size) {
  const auto *p = static_cast<const unsigned char *>(pointer);
  const auto *start = static_cast<const unsigned char *>(block);
  return p >= start && p < start + size;
}

using AdapterListTest = ProbeNetnsTest;

TEST_F(AdapterListTest, TwoCallProtocolGivesOneBlockInIndexOrder) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{}, "02:00:00:00:00:01", {}, "02:00:00:00:00:02"},
      {{"10.203.1.1/24", "10.203.9.1/16"}, "00:1a:2b:3c:4d:5e", {"10.203.1.2/24"},
       "00:1a:2b:3c:4d:5f"},
  }));

  EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), INVALID_PARAMETER);
  ULONG size = 0;
  ASSERT_EQ(GetAdaptersInfo(nullptr, &size), BUFFER_OVERFLOW);
  ASSERT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO) + sizeof(IP_ADDR_STRING));

  // Stale bytes in the caller's block must not survive as pointers.
  std::vector<IP_ADAPTER_INFO> storage(3);
  auto *block = storage.data();
  std::memset(static_cast<void *>(block), 0xA5, size);
  ULONG shortSize = size - 1;
  EXPECT_EQ(GetAdaptersInfo(block, &shortSize), BUFFER_OVERFLOW);
  EXPECT_EQ(shortSize, size);
  ASSERT_EQ(GetAdaptersInfo(block, &size), SUCCESS);

  const IP_ADAPTER_INFO &bare = block[0];
  EXPECT_STREQ(bare.AdapterName, Pair().LibraryLinkName(0).c_str());
  EXPECT_STREQ(bare.Description, Pair().LibraryLinkName(0).c_str());
  EXPECT_EQ(bare.Type, 6u);
  ASSERT_EQ(bare.AddressLength, 6u);
  EXPECT_EQ(std::memcmp(bare.Address, "\x02\x00\x00\x00\x00\x01\x00\x00", 8), 0);
  EXPECT_STREQ(bare.IpAddressList.IpAddress.String, "0.0.0.0");
  EXPECT_STREQ(bare.IpAddressList.IpMask.String, "0.0.0.0");
  EXPECT_EQ(bare.IpAddressList.Next, nullptr);
  ASSERT_EQ(bare.Next, &block[1]);

  const IP_ADAPTER_INFO &addressed = block[1];
  EXPECT_LT(bare.Index, addressed.Index);
  EXPECT_STREQ(addressed.AdapterName, Pair().LibraryLinkName(1).c_str());
  EXPECT_EQ(std::memcmp(addressed.Address, "\x00\x1a\x2b\x3c\x4d\x5e\x00\x00", 8), 0);
  EXPECT_STREQ(addressed.IpAddressList.IpAddress.String, "10.203.1.1");
  EXPECT_STREQ(addressed.IpAddressList.IpMask.String, "255.255.255.0");
  const IP_ADDR_STRING *second = addressed.IpAddressList.Next;
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Inside(second, block, size));
  EXPECT_STREQ(second->IpAddress.String, "10.203.9.1");
  EXPECT_STREQ(second->IpMask.String, "255.255.0.0");
  EXPECT_EQ(second->Next, nullptr);
  EXPECT_EQ(addressed.Next, nullptr);
}

TEST_F(AdapterListTest, LibraryListAndMachineIdComeFromTheFirstWiredAdapter) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{}, "00:1a:2b:3c:4d:5e", {}, "02:00:00:00:00:02"},
      {{"10.203.1.1/24"}, "02:00:00:00:00:03", {"10.203.1.2/24"}, "02:00:00:00:00:04"},
  }));
  AdapterList adapters(GetAdapterList());
  ASSERT_NE(adapters.Get(), nullptr);
  ASSERT_NE(adapters.Get()->Next, nullptr);
  EXPECT_EQ(adapters.Get()->Next->Next, nullptr);

  char id[MACHINE_ID_SIZE] = {};
  MakeMachineId(id);
  EXPECT_STREQ(id, KNOWN_MACHINE_ID);
}

TEST_F(AdapterListTest, OnlyLoopbackMeansNoAdapterAndNoMachineId) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({}));
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), NO_DATA);
  EXPECT_EQ(GetAdapterList(), nullptr);
  char id[MACHINE_ID_SIZE] = {};
  MakeMachineId(id);
  EXPECT_STREQ(id, "");
}

#endif

} // namespace
} // namespace fenmark::test
