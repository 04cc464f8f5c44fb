// One datagram through the receiving thread's handling, as the receive
// leaves it: at most 512 bytes in the buffer and the datagram's whole length
// reported, so that inputs longer than the buffer are over-long datagrams.
// The reply is parsed, its free text converted to UTF-16 and counted into
// the probe's counters by OnAgentReply. Besides the sanitizers' findings, a handling that
// disagrees with the reply rules aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ace/INET_Addr.h>

#include "text_convert.h"
#include "agent_prober.h"
#include "probe_datagram.h"
#include "received_datagram.h"

namespace {

constexpr DWORD SENDER_ADDRESS = 0x0ACB0102; // 10.203.1.2
constexpr std::size_t CAPACITY = Agent_Prober::RECEIVE_CAPACITY;

void Require(bool condition) {
  if (!condition)
    std::abort();
}

struct Delivery {
  int calls = 0;
  ReplyCounters counters;
  // What the callback should see for the datagram under test.
  AgentReply expected{};
};

void CheckAndCount(DWORD linkFlag, const WCHAR *text, DWORD peerAddress, void *userData) {
  auto &delivery = *static_cast<Delivery *>(userData);
  ++delivery.calls;
  Require(linkFlag == delivery.expected.linkFlag);
  Require(peerAddress == SENDER_ADDRESS);
  // The free text of a datagram that fit always converts: at worst it is
  // just the terminator, and invalid UTF-8 becomes U+FFFD.
  Require(text != nullptr);
  const std::u16string wide(text);
  Require(wide.size() <= CAPACITY);
  Require(wide == fenmark::platform::Utf8ToUtf16(delivery.expected.freeText));
  OnAgentReply(linkFlag, text, peerAddress, &delivery.counters);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Bytes behind what was received are never zero here: a handling that read
  // past the datagram's terminator would show.
  ReceiveBuffer datagram;
  std::memset(datagram, 'x', sizeof datagram);
  std::memcpy(datagram, data, std::min(size, CAPACITY));
  const ACE_INET_Addr sender(static_cast<u_short>(10003), SENDER_ADDRESS);

  Delivery delivery;
  const std::string text(reinterpret_cast<const char *>(data), std::min(size, CAPACITY));
  delivery.expected = ParseAgentReply(text.c_str());
  // The callback sees the free text where it lies in the receive buffer.
  delivery.expected.freeText = datagram + (delivery.expected.freeText - text.c_str());

  const bool goOn = HandleReceivedDatagram(datagram, static_cast<ssize_t>(size), sender,
                                           CheckAndCount, &delivery);

  Require(goOn);
  const bool fits = size <= CAPACITY;
  Require(delivery.calls == (fits ? 1 : 0));
  const DWORD flag = delivery.expected.linkFlag;
  const ProbeAnswer answer = delivery.counters.Read();
  Require(answer.wiredReplies == (fits && flag == 0 ? 1u : 0u));
  Require(answer.wirelessReplies == (fits && flag == 1 ? 1u : 0u));
  return 0;
}
