// How the library names its ad hoc network and finds it, or the network an
// interface is connected to, in a list of available networks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wlan_adhoc_context.h"
#include "network_entry.h"
#include "adhoc_profile.h"

namespace {

constexpr DWORD kProfile = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
constexpr DWORD kConnected = WLAN_AVAILABLE_NETWORK_CONNECTED;
constexpr DOT11_BSS_TYPE kAdhoc = dot11_BSS_type_independent;
constexpr DOT11_BSS_TYPE kInfrastructure = dot11_BSS_type_infrastructure;

TEST(AdhocProfileName, DependsOnTheNegotiatedVersion) {
  struct Case {
    DWORD version;
    std::u16string name;
  };
  const Case cases[] = {{0, u"qevadhoc-adhoc"},
                        {1, u"qevadhoc-adhoc"},
                        {2, u"qevadhoc"},
                        {0x80000000u, u"qevadhoc"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    WlanAdhocContext context;
    context.negotiatedVersion = c.version;
    EXPECT_EQ(std::u16string(AdhocProfileName(&context)), c.name);
  }
}

TEST(IsAdhocNetworkEntry, NeedsAConnectableProfiledAdhocEntryOfTheRightName) {
  struct Case {
    const char *what;
    DWORD version;
    WLAN_AVAILABLE_NETWORK entry;
    bool matches;
  };
  const Case cases[] = {
      {"name in capitals", 2, MakeEntry(u"QEVADHOC", kAdhoc, TRUE, kProfile),
       true},
      {"connected too", 2,
       MakeEntry(u"qevadhoc", kAdhoc, TRUE, kProfile | kConnected), true},
      {"any nonzero connectable", 2, MakeEntry(u"qevadhoc", kAdhoc, 7, kProfile),
       true},
      {"version 2 name for version 1", 1,
       MakeEntry(u"QEVADHOC", kAdhoc, TRUE, kProfile), false},
      {"version 1 name", 1, MakeEntry(u"QevAdhoc-Adhoc", kAdhoc, TRUE, kProfile),
       true},
      {"version 1 name for version 2", 2,
       MakeEntry(u"qevadhoc-adhoc", kAdhoc, TRUE, kProfile), false},
      {"not connectable", 2, MakeEntry(u"qevadhoc", kAdhoc, FALSE, kProfile),
       false},
      {"not connectable, connected", 2,
       MakeEntry(u"qevadhoc", kAdhoc, FALSE, kProfile | kConnected), false},
      {"infrastructure", 2,
       MakeEntry(u"qevadhoc", kInfrastructure, TRUE, kProfile), false},
      {"infrastructure, connected", 2,
       MakeEntry(u"qevadhoc", kInfrastructure, TRUE, kProfile | kConnected),
       false},
      {"any BSS type", 2, MakeEntry(u"qevadhoc", dot11_BSS_type_any, TRUE, kProfile),
       false},
      {"no profile", 2, MakeEntry(u"qevadhoc", kAdhoc, TRUE, 0), false},
      {"no profile, connected", 2,
       MakeEntry(u"qevadhoc", kAdhoc, TRUE, kConnected), false},
      {"longer name", 2, MakeEntry(u"qevadhoc2", kAdhoc, TRUE, kProfile), false},
      {"empty name", 2, MakeEntry(u"", kAdhoc, TRUE, kProfile), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WlanAdhocContext context;
    context.negotiatedVersion = c.version;
    EXPECT_EQ(IsAdhocNetworkEntry(&context, c.entry), c.matches);
  }
}

class FindConnectedProfileNameTest : public testing::Test {
protected:
  // The buffer as callers hand it in: WLAN_MAX_NAME_LENGTH units, preset.
  std::u16string Find(const std::vector<WLAN_AVAILABLE_NETWORK> &entries,
                      bool expected) {
    NetworkList list(entries);
    std::u16string buffer(WLAN_MAX_NAME_LENGTH, u'#');
    buffer.replace(0, 7, u"preset", 7);
    EXPECT_EQ(FindConnectedProfileName(list.Get(), buffer.data()), expected);
    return buffer.c_str();
  }
};

TEST_F(FindConnectedProfileNameTest, FirstConnectableProfiledConnectedWins) {
  EXPECT_EQ(Find({MakeEntry(u"near", kInfrastructure, TRUE, kConnected),
                  MakeEntry(u"home", kInfrastructure, TRUE, kProfile),
                  MakeEntry(u"out of reach", kInfrastructure, FALSE,
                            kProfile | kConnected),
                  MakeEntry(u"office", kInfrastructure, TRUE,
                            kProfile | kConnected),
                  MakeEntry(u"later", kInfrastructure, TRUE,
                            kProfile | kConnected)},
                 true),
            u"office");
}

TEST_F(FindConnectedProfileNameTest, AdhocEntryQualifiesLikeAnyOther) {
  EXPECT_EQ(Find({MakeEntry(u"party", kAdhoc, TRUE, kProfile | kConnected)},
                 true),
            u"party");
}

TEST_F(FindConnectedProfileNameTest, CopiesTheLongestNameWhole) {
  std::u16string longest(WLAN_MAX_NAME_LENGTH - 1, u'n');
  EXPECT_EQ(Find({MakeEntry(longest, kInfrastructure, TRUE,
                            kProfile | kConnected)},
                 true),
            longest);
}

TEST_F(FindConnectedProfileNameTest, NoQualifyingEntryLeavesTheBuffer) {
  EXPECT_EQ(Find({}, false), u"preset");
  EXPECT_EQ(Find({MakeEntry(u"a", kInfrastructure, TRUE, kProfile),
                  MakeEntry(u"b", kInfrastructure, TRUE, kConnected),
                  MakeEntry(u"c", kInfrastructure, FALSE,
                            kProfile | kConnected)},
                 false),
            u"preset");
}

} // namespace
