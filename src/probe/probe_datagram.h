// The probe datagram that goes out, and the reply that comes back.
#pragma once

#include <cstddef>

#include "win32.h"

// Destination port of every probe.
constexpr unsigned short PROBE_PORT = 10003;

// Room for the longest probe text and its terminator.
constexpr std::size_t PROBE_TEXT_SIZE = 512;

// Formats "0,<wireless>,<host>,<machine id>" into buffer (PROBE_TEXT_SIZE
// bytes) and returns the length that the formatting reports.
int FormatProbeText(char *buffer, const char *adapterDescription,
                    const char *hostName, const char *machineId);

// True when an adapter description names a wireless adapter (the same
// case-sensitive test serves the probe text and the machine id).
bool IsWirelessDescription(const char *adapterDescription);

// Directed broadcast address, in host byte order, of one address entry:
// address OR NOT mask, both read as dotted quads.
DWORD DirectedBroadcastAddress(const IP_ADDR_STRING &entry);

// The link flag of a reply and where its free text begins (inside the
// parsed text). Every reply yields one: nothing is rejected.
struct AgentReply {
  DWORD linkFlag;
  const char *freeText;
};

// Parses a terminated reply text.
AgentReply ParseAgentReply(const char *text);
