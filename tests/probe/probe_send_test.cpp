// The probes as the other end of the link receives them: their text, one per
// address entry, each to its entry's directed broadcast address. A link
// looks wireless through a /sys entry that the test mounts over its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "ace_log_capture.h"
#include "adapter_list.h"
#include "local_identity.h"
#include "netns_listener.h"
#include "probe_datagram.h"
#include "probe_netns_fixture.h"

namespace fenmark::test {
namespace {

using namespace std::chrono_literals;
using ProbeSendTest = ProbeNetnsTest;

std::string ExpectedProbeText() {
  return "0,0," + LocalHostName() + "," + KNOWN_MACHINE_ID;
}

TEST_F(ProbeSendTest, OneDatagramPerAddressEntryWithTheProbeText) {
  // Two entries share a broadcast address: each still gets its datagram.
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{"10.203.1.1/24", "10.203.1.3/24", "10.203.2.1/24"}, "00:1a:2b:3c:4d:5e",
       {"10.203.1.2/24", "10.203.2.2/24"}, "00:1a:2b:3c:4d:5f"},
  }));
  NetnsListener listener(Pair(), PROBE_PORT);

  const ProbeOutcome outcome = RunProbe();

  const auto datagrams = listener.Collect(300ms);
  ASSERT_EQ(datagrams.size(), 3u);
  std::multimap<std::string, std::string> sourceByDestination;
  for (const CapturedDatagram &datagram : datagrams) {
    EXPECT_EQ(datagram.bytes, ExpectedProbeText());
    EXPECT_EQ(datagram.sourcePort, datagrams.front().sourcePort) << "one socket for all";
    sourceByDestination.emplace(datagram.destination, datagram.source);
  }
  EXPECT_EQ(sourceByDestination.count("10.203.1.255"), 2u);
  ASSERT_EQ(sourceByDestination.count("10.203.2.255"), 1u);
  EXPECT_EQ(sourceByDestination.find("10.203.2.255")->second, "10.203.2.1");
  EXPECT_EQ(outcome.wired + outcome.wireless, 0u);
}

TEST_F(ProbeSendTest, AnAdapterWithoutIpv4IsSkippedSilentlyAndTheNextStillGetsItsProbe) {
  // The first link has no IPv4 address: IP Helper lists it with 0.0.0.0,
  // whose broadcast, 255.255.255.255, has no route in the namespace. It is
  // not sent to, and no failure is logged: a user reads such lines as
  // faults. Its hardware address still makes the machine id: it is the
  // first wired adapter.
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{}, "00:1a:2b:3c:4d:5e", {}, "02:00:00:00:00:02"},
      {{"10.203.1.1/24"}, "02:00:00:00:00:03", {"10.203.1.2/24"}, "02:00:00:00:00:04"},
  }));
  NetnsListener listener(Pair(), PROBE_PORT);
  AceLogCapture log;

  RunProbe();

  EXPECT_TRUE(log.RecordsStartingWith("Unable to broadcast probe packet").empty());

  const auto datagrams = listener.Collect(300ms);
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0].destination, "10.203.1.255");
  EXPECT_EQ(datagrams[0].bytes, ExpectedProbeText());
}

TEST_F(ProbeSendTest, NoAdapterWithIpv4OpensNothingAndLogsNoFault) {
  // A machine whose only network carries no IPv4 (or that is on none): there
  // is nowhere to send from. The socket's own broadcast setup would fail
  // for want of an interface; no error line may say so.
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{}, "00:1a:2b:3c:4d:5e", {"10.203.1.2/24"}, "02:00:00:00:00:02"},
  }));
  NetnsListener listener(Pair(), PROBE_PORT);
  AceLogCapture log;
  const int descriptorsBefore = OpenDescriptorCount();

  const ProbeOutcome outcome = RunProbe();

  EXPECT_EQ(outcome.wired + outcome.wireless, 0u);
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "No adapter has an IPv4 address: no probe is sent\n");
  EXPECT_EQ(records[0].priority, static_cast<unsigned long>(LM_INFO));
  EXPECT_TRUE(listener.Collect(300ms).empty());
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProbeSendTest, AFailedSendIsLoggedAndTheNextAdapterStillGetsItsProbe) {
  // The first link keeps its address but loses every route: the send to its
  // broadcast address fails (no route to the network).
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{"10.203.1.1/24"}, "00:1a:2b:3c:4d:5e", {"10.203.1.2/24"}, "02:00:00:00:00:02"},
      {{"10.203.2.1/24"}, "02:00:00:00:00:03", {"10.203.2.2/24"}, "02:00:00:00:00:04"},
  }));
  const std::string flush =
      "ip -4 route flush table all dev " + Pair().LibraryLinkName(0) + " 2>/dev/null";
  ASSERT_EQ(std::system(flush.c_str()), 0);
  NetnsListener listener(Pair(), PROBE_PORT);
  AceLogCapture log;

  RunProbe();

  const auto failures = log.RecordsStartingWith("Unable to broadcast probe packet");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].text, "Unable to broadcast probe packet to port 10003\n");
  EXPECT_EQ(failures[0].priority, static_cast<unsigned long>(LM_ERROR));
  const auto datagrams = listener.Collect(300ms);
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0].destination, "10.203.2.255");
}

// Which of two links look wireless; the machine id comes from the first
// that does not, and is empty when both do.
struct WirelessCase {
  const char *name;
  bool firstWireless;
  bool secondWireless;
};

void PrintTo(const WirelessCase &c, std::ostream *out) { *out << c.name; }

class WirelessProbeTest : public ProbeNetnsTest,
                          public testing::WithParamInterface<WirelessCase> {};

TEST_P(WirelessProbeTest, ProbeTextTellsTheLinkAndTheIdSkipsWirelessAdapters) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({
      {{"10.203.1.1/24"}, "02:00:00:00:00:01", {"10.203.1.2/24"}, "02:00:00:00:00:02"},
      {{"10.203.2.1/24"}, "00:1a:2b:3c:4d:5e", {"10.203.2.2/24"}, "02:00:00:00:00:04"},
  }));
  const bool wireless[] = {GetParam().firstWireless, GetParam().secondWireless};
  for (std::size_t link = 0; link < 2; ++link) {
    if (wireless[link]) {
      ASSERT_NO_THROW(Pair().PretendWireless(link));
    }
  }

  AdapterList adapters(GetAdapterList());
  ASSERT_NE(adapters.Get(), nullptr);
  const PIP_ADAPTER_INFO first = adapters.Get();
  EXPECT_EQ(first->Type, wireless[0] ? 71u : 6u);
  EXPECT_EQ(std::string(first->Description),
            (wireless[0] ? "Wireless adapter " : "") + Pair().LibraryLinkName(0));

  NetnsListener listener(Pair(), PROBE_PORT);
  RunProbe();

  const std::string id = wireless[1] ? "" : KNOWN_MACHINE_ID;
  std::map<std::string, std::string> textByDestination;
  for (const CapturedDatagram &datagram : listener.Collect(300ms))
    textByDestination[datagram.destination] = datagram.bytes;
  const std::string host = LocalHostName();
  EXPECT_EQ(textByDestination["10.203.1.255"],
            std::string("0,") + (wireless[0] ? "1" : "0") + "," + host + "," + id);
  EXPECT_EQ(textByDestination["10.203.2.255"],
            std::string("0,") + (wireless[1] ? "1" : "0") + "," + host + "," + id);
}

INSTANTIATE_TEST_SUITE_P(
    Links, WirelessProbeTest,
    testing::Values(WirelessCase{"FirstWireless", true, false},
                    WirelessCase{"AllWireless", true, true}),
    [](const testing::TestParamInfo<WirelessCase> &row) { return row.param.name; });

} // namespace
} // namespace fenmark::test
