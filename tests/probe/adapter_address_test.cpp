// Which adapters the prober sends from: one with an IPv4 address, never one
// that IP Helper lists with 0.0.0.0 (no address), which would only log a
// failed send for want of a route.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adapter_address.h"

namespace {

struct AddressRow {
  const char *name;
  std::vector<std::string> addresses; // the adapter's chained entries, in order
  bool probed;
};

void PrintTo(const AddressRow &row, std::ostream *out) { *out << row.name; }

class AdapterAddressTest : public testing::TestWithParam<AddressRow> {};

TEST_P(AdapterAddressTest, IsProbedOnlyWithAnAddress) {
  const AddressRow &row = GetParam();
  IP_ADAPTER_INFO adapter{};
  std::vector<IP_ADDR_STRING> more(row.addresses.size());
  IP_ADDR_STRING *entry = &adapter.IpAddressList;
  for (std::size_t i = 0; i < row.addresses.size(); ++i) {
    if (i > 0) {
      entry->Next = &more[i];
      entry = entry->Next;
    }
    std::strncpy(entry->IpAddress.String, row.addresses[i].c_str(),
                 sizeof entry->IpAddress.String - 1);
  }
  EXPECT_EQ(HasIpv4Address(adapter), row.probed);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, AdapterAddressTest,
    testing::Values(AddressRow{"NoAddress", {"0.0.0.0"}, false},
                    AddressRow{"EmptyEntry", {""}, false},
                    AddressRow{"OneAddress", {"192.0.2.7"}, true},
                    AddressRow{"AddressAfterAnUnassignedEntry", {"0.0.0.0", "192.0.2.7"}, true},
                    AddressRow{"TwoUnassignedEntries", {"0.0.0.0", "0.0.0.0"}, false},
                    // Only the exact unassigned text; an address that merely
                    // begins like it is an address.
                    AddressRow{"ZeroPrefixIsAnAddress", {"0.0.0.1"}, true}),
    [](const auto &param) { return std::string(param.param.name); });

// Whether a whole list leaves nowhere to probe from. A list that could not
// be read is no such answer: the probe goes on and reports what fails.
TEST(NoAdapterHasIpv4AddressTest, AnswersForTheWholeListOnlyWhenItWasRead) {
  IP_ADAPTER_INFO unassigned{};
  IP_ADAPTER_INFO assigned{};
  std::strcpy(unassigned.IpAddressList.IpAddress.String, "0.0.0.0");
  std::strcpy(assigned.IpAddressList.IpAddress.String, "192.0.2.7");
  unassigned.Next = &assigned;

  EXPECT_TRUE(NoAdapterHasIpv4Address(nullptr, ERROR_NO_DATA)) << "no adapter at all";
  EXPECT_FALSE(NoAdapterHasIpv4Address(nullptr, ERROR_NOT_ENOUGH_MEMORY)) << "list not read";
  EXPECT_FALSE(NoAdapterHasIpv4Address(&unassigned, ERROR_SUCCESS)) << "the second has one";
  unassigned.Next = nullptr;
  EXPECT_TRUE(NoAdapterHasIpv4Address(&unassigned, ERROR_SUCCESS));
}

} // namespace
