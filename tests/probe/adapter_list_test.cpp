// The stand-in's GetAdaptersInfo and the library's adapter list, over veth
// links that the test makes: loopback left out, index order, one block with
// the chained address entries inside it, 0.0.0.0 for a link without IPv4.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapter_list.h"
#include "local_identity.h"
#include "probe_netns_fixture.h"

namespace fenmark::test {
namespace {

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
  AdapterList adapters;
  ASSERT_NE(adapters.get(), nullptr);
  ASSERT_NE(adapters.get()->Next, nullptr);
  EXPECT_EQ(adapters.get()->Next->Next, nullptr);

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

} // namespace
} // namespace fenmark::test
