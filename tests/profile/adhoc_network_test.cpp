// How the library names its ad hoc network and finds it, or the network an
// interface is connected to, in a list of available networks.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network_entry.h"
#include "adhoc_profile.h"

namespace {

// Network flags are bits: rows join them with | to set both, and pass 0 for neither.
constexpr DWORD kProfile = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
constexpr DWORD kConnected = WLAN_AVAILABLE_NETWORK_CONNECTED;
constexpr DOT11_BSS_TYPE kAdhoc = dot11_BSS_type_independent;
constexpr DOT11_BSS_TYPE kInfrastructure = dot11_BSS_type_infrastructure;

// Versions below 2 get the name with the "-adhoc" suffix, 2 and above the bare one. The row
// 0x80000000 would be negative as a signed number and so pick the wrong name, which pins the
// comparison as unsigned.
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
    // The name comes back as a pointer to Windows wide characters; building a string from it
    // compares the text up to the terminator rather than the address.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(AdhocProfileName(c.version))),
              c.name);
  }
}

// Matching rows show that case is ignored and that being connected does no harm. The others each
// miss one condition, and several are repeated with the connected flag to show that a live
// connection doesn't make up for it.
TEST(IsAdhocNetworkEntry, NeedsAConnectableProfiledAdhocEntryOfTheRightName) {
  struct Case {
    const char *what;
    DWORD version;
    WlanNetwork entry;
    bool matches;
  };
  const Case cases[] = {
      {"name in capitals", 2, MakeEntry(u"QEVADHOC", kAdhoc, TRUE, kProfile),
       true},
      {"connected too", 2,
       MakeEntry(u"qevadhoc", kAdhoc, TRUE, kProfile | kConnected), true},
      {"unterminated name", 2, Unterminated(MakeEntry(u"qevadhoc", kAdhoc, TRUE, kProfile)),
       false},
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
    // The wanted name is derived from the row's version, so the same entry can match under one
    // version and fail under another.
    EXPECT_EQ(IsAdhocNetworkEntry(c.entry, AdhocProfileName(c.version)), c.matches);
  }
}

// The name of the network that an interface is on, as its list shows it.
std::optional<std::u16string> Find(const WlanNetworks &entries) {
  const WlanNetwork *entry = FindConnectedEntry(entries);
  if (!entry)
    return std::nullopt;
  // An entry whose name has no terminator carries no profileName. The marker keeps that case apart
  // from nullopt, which means that no entry qualified.
  if (!entry->profileName)
    return u"<unterminated>";
  return std::u16string(entry->profileName->begin(), entry->profileName->end());
}

// The first three entries each lack one condition: "near" has no profile, "home" is not connected,
// "out of reach" is not connectable. Both "office" and "later" qualify, so the result also shows
// that list order decides.
TEST(FindConnectedEntry, FirstConnectableProfiledConnectedWins) {
  EXPECT_EQ(Find({MakeEntry(u"near", kInfrastructure, TRUE, kConnected),
                  MakeEntry(u"home", kInfrastructure, TRUE, kProfile),
                  MakeEntry(u"out of reach", kInfrastructure, FALSE, kProfile | kConnected),
                  MakeEntry(u"office", kInfrastructure, TRUE, kProfile | kConnected),
                  MakeEntry(u"later", kInfrastructure, TRUE, kProfile | kConnected)}),
            u"office");
  EXPECT_EQ(Find({MakeEntry(u"party", kAdhoc, TRUE, kProfile | kConnected)}), u"party")
      << "an ad hoc entry qualifies like any other";
  // The longest name that still leaves room for its terminator in the fixed-size array; it must
  // come back whole.
  const std::u16string longest(WLAN_MAX_NAME_LENGTH - 1, u'n');
  EXPECT_EQ(Find({MakeEntry(longest, kInfrastructure, TRUE, kProfile | kConnected)}), longest);
  EXPECT_EQ(Find({Unterminated(MakeEntry(u"n", kInfrastructure, TRUE, kProfile | kConnected))}),
            u"<unterminated>")
      << "found, so that the caller refuses rather than looks further";
}

// Besides the empty list, each of the three entries fails a different condition, so a search that
// dropped one of the checks would return "a", "b" or "c" here.
TEST(FindConnectedEntry, NoQualifyingEntryFindsNothing) {
  EXPECT_EQ(Find({}), std::nullopt);
  EXPECT_EQ(Find({MakeEntry(u"a", kInfrastructure, TRUE, kProfile),
                  MakeEntry(u"b", kInfrastructure, TRUE, kConnected),
                  MakeEntry(u"c", kInfrastructure, FALSE, kProfile | kConnected)}),
            std::nullopt);
}

} // namespace
