// The texts that go out and come back, without a network: the probe's
// fields, the broadcast address of an address entry, the machine id and the
// parsing of replies. Adapter descriptions that no test namespace can give
// (a maker's name with "Wireless" in it) are covered here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "local_identity.h"
#include "probe_datagram.h"

namespace {

std::string Probe(const char *description, const char *host, const char *id) {
  char text[PROBE_TEXT_SIZE];
  const int length = FormatProbeText(text, description, host, id);
  EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
  return std::string(text, static_cast<std::size_t>(length));
}

TEST(ProbeText, FieldsFollowTheAdapterDescription) {
  const char *id = "000094043000077026000060";
  struct Case {
    const char *description;
    const char *machineId;
    const char *expected;
  } cases[] = {
      {"eth0", id, "0,0,desk,000094043000077026000060"},
      {"Wireless adapter wlan0", id, "0,1,desk,000094043000077026000060"},
      {"Intel(R) Wireless-AC 9560", id, "0,1,desk,000094043000077026000060"},
      // The test is case-sensitive.
      {"wireless adapter", id, "0,0,desk,000094043000077026000060"},
      {"WIRELESS", id, "0,0,desk,000094043000077026000060"},
      // Every adapter wireless: no machine id, the text ends with a comma.
      {"Wireless adapter wlan0", "", "0,1,desk,"},
      {"", "", "0,0,desk,"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Probe(c.description, "desk", c.machineId), c.expected) << c.description;
}

TEST(ProbeText, LongestHostNameIsNeverCut) {
  const std::string host(256, 'h');
  const std::string text = Probe("Wireless", host.c_str(), "000000000000000000000000");
  EXPECT_EQ(text.size(), 285u);
  EXPECT_EQ(text, "0,1," + host + ",000000000000000000000000");
}

TEST(DirectedBroadcast, AddressOrNotMask) {
  struct Case {
    const char *address;
    const char *mask;
    DWORD expected;
  } cases[] = {
      {"192.168.1.20", "255.255.255.0", 0xC0A801FF},
      {"10.1.2.3", "255.0.0.0", 0x0AFFFFFF},
      {"0.0.0.0", "0.0.0.0", 0xFFFFFFFF},
      {"10.203.9.1", "255.255.0.0", 0x0ACBFFFF},
      {"172.16.5.4", "255.255.255.255", 0xAC100504},
  };
  for (const Case &c : cases) {
    IP_ADDR_STRING entry{};
    std::strcpy(entry.IpAddress.String, c.address);
    std::strcpy(entry.IpMask.String, c.mask);
    EXPECT_EQ(DirectedBroadcastAddress(entry), c.expected) << c.address << "/" << c.mask;
  }
}

TEST(MachineId, ThreeDigitsPerByteInInterleavedOrder) {
  struct Case {
    BYTE address[8];
    const char *expected;
  } cases[] = {
      {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0}, "000094043000077026000060"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, "001006003008005002007004"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "000000000000000000000000"},
      {{255, 255, 255, 255, 255, 255, 255, 255}, "255255255255255255255255"},
  };
  for (const Case &c : cases) {
    char id[MACHINE_ID_SIZE] = {};
    FormatMachineId(id, c.address);
    EXPECT_STREQ(id, c.expected);
  }
}

// Each row is one received datagram, as the receiving thread terminates it.
TEST(AgentReplyParsing, LinkFlagAndFreeText) {
  struct Case {
    std::string datagram;
    DWORD linkFlag;
    std::string freeText;
  } cases[] = {
      {"7,1,agent", 1, "agent"},
      {"7,1", 0, ""},  // no separator after the flag
      {"7,1,", 1, ""},
      {"7,0 , x,y", 0, "x,y"},
      {",1,x", 1, "x"},  // empty first field
      {"7,,1,x", 1, "x"}, // a run of separators counts as one
      {"", 0, ""},
      {"hello", 0, "hello"},
      {"7,2,x", 2, "x"},
      {"7,-1,x", 4294967295u, "x"},
      {"7,+1,x", 1, "x"},
      {"7,99999999999,x", 4294967295u, "x"},
      {"7,1,name\r\n", 1, "name\r\n"},
      {std::string("7,1,ab\0cd", 9), 1, "ab"},
      {std::string("7,1\0,x", 6), 0, ""},
      // strtoul's reading, at 32 bits whatever unsigned long is here.
      {"7,4294967295,x", 4294967295u, "x"},
      {"7,4294967296,x", 4294967295u, "x"},
      {"7,-4294967295,x", 1, "x"},
      {"7,-99999999999,x", 4294967295u, "x"},
      {"7,\v\f1,x", 1, "x"},   // white space before a number is skipped
      {"7,-,x", 0, "-,x"},     // a sign without digits consumes nothing
      {"7,\v-x", 0, "\v-x"},   // nor does white space before nothing
      {"-7\t1\nfree text", 1, "free text"},
      {"7,1\tx y", 1, "x y"},
      {"7,01,x", 1, "x"},
      {"7 , 1 , x", 1, "x"},
  };
  for (const Case &c : cases) {
    const AgentReply reply = ParseAgentReply(c.datagram.c_str());
    EXPECT_EQ(reply.linkFlag, c.linkFlag) << "reply: " << testing::PrintToString(c.datagram);
    EXPECT_EQ(std::string(reply.freeText), c.freeText)
        << "reply: " << testing::PrintToString(c.datagram);
  }
}

} // namespace
