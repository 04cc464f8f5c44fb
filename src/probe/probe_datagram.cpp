#include "probe_datagram.h"

#include <ace/OS_NS_stdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What the C library's isspace accepts in the "C" locale, which is what the
// agents were written against.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsSeparator(char c) { return c != '\0' && std::strchr(", \t\r\n", c) != nullptr; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char *SkipSeparators(const char *text) {
  while (IsSeparator(*text))
    ++text;
  return text;
}

// Reads a number the way strtoul reads one in base 10, but into 32 bits
// whatever the width of unsigned long: a value out of range saturates, a
// minus sign negates modulo 2^32, and without a digit nothing at all is
// consumed.
DWORD ReadNumber(const char *text, const char **end) {
  const char *p = text;
  while (IsWhiteSpace(*p))
    ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-')
    ++p;
  *end = text;
  if (!IsDigit(*p))
    return 0;

  constexpr unsigned long long LARGEST = 0xFFFFFFFFull;
  unsigned long long value = 0;
  for (; IsDigit(*p); ++p)
    value = std::min(value * 10 + static_cast<unsigned>(*p - '0'), LARGEST + 1);
  *end = p;
  if (value > LARGEST)
    return static_cast<DWORD>(LARGEST);
  const DWORD magnitude = static_cast<DWORD>(value);
  return negative ? static_cast<DWORD>(0u - magnitude) : magnitude;
}

DWORD ReadDottedQuad(const char *text) {
  unsigned int part[4] = {};
  std::sscanf(text, "%u.%u.%u.%u", &part[0], &part[1], &part[2], &part[3]);
  return (part[0] << 24) + (part[1] << 16) + (part[2] << 8) + part[3];
}

} // namespace

bool IsWirelessDescription(const char *adapterDescription) {
  return std::strstr(adapterDescription, "Wireless") != nullptr;
}

int FormatProbeText(char *buffer, const char *adapterDescription,
                    const char *hostName, const char *machineId) {
  const unsigned int wireless = IsWirelessDescription(adapterDescription) ? 1 : 0;
  return ACE_OS::snprintf(buffer, PROBE_TEXT_SIZE, "%u,%u,%s,%s", 0u, wireless,
                          hostName, machineId);
}

DWORD DirectedBroadcastAddress(const IP_ADDR_STRING &entry) {
  const DWORD address = ReadDottedQuad(entry.IpAddress.String);
  const DWORD mask = ReadDottedQuad(entry.IpMask.String);
  return address | ~mask;
}

AgentReply ParseAgentReply(const char *text) {
  const char *p = text;
  ReadNumber(p, &p); // the first field tells us nothing
  p = SkipSeparators(p);
  DWORD linkFlag = ReadNumber(p, &p);
  const char *freeText = SkipSeparators(p);
  // A flag counts only when a separator follows it.
  if (freeText == p)
    linkFlag = 0;
  return {linkFlag, freeText};
}
