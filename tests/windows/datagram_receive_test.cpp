// The Windows side of the receiving thread's receives, on a socket bound to
// loopback: a datagram longer than the buffer fails its receive
// (WSAEMSGSIZE) and is recognised, and the next datagram is still received;
// ICMP reports are turned off and, where they still come, passed over; a
// blocked receive is woken without closing its handle.
#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ace_session.h"
#include "datagram_receive.h"

namespace {

constexpr std::size_t CAPACITY = 512;

class LoopbackPair : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(receiver.open(ACE_INET_Addr(static_cast<u_short>(0), "127.0.0.1")), 0);
    ASSERT_EQ(receiver.get_local_addr(address), 0);
    ASSERT_EQ(sender.open(ACE_INET_Addr(static_cast<u_short>(0), "127.0.0.1")), 0);
  }
  void TearDown() override {
    receiver.close();
    sender.close();
  }

  void Send(const std::string &bytes) {
    ASSERT_EQ(sender.send(bytes.data(), bytes.size(), address),
              static_cast<ssize_t>(bytes.size()));
  }

  // One receive as the receiving thread makes it.
  ReceiveOutcome Receive(ssize_t *length = nullptr) {
    char buffer[CAPACITY + 1];
    ACE_INET_Addr from;
    const ssize_t received = receiver.recv(buffer, CAPACITY, from, OVERLONG_DATAGRAM_FLAGS);
    if (length)
      *length = received;
    return ClassifyReceive(received, CAPACITY, from);
  }

  AceSession ace;
  ACE_SOCK_Dgram receiver;
  ACE_SOCK_Dgram sender;
  ACE_INET_Addr address;
};

TEST_F(LoopbackPair, LongerDatagramsAreRecognisedAndTheNextOneStillArrives) {
  const struct {
    std::size_t length;
    ReceiveOutcome outcome;
  } cases[] = {
      {0, ReceiveOutcome::Datagram},
      {CAPACITY, ReceiveOutcome::Datagram},
      {CAPACITY + 1, ReceiveOutcome::Overlong},
      {1400, ReceiveOutcome::Overlong},
      {7, ReceiveOutcome::Datagram},
  };
  for (const auto &c : cases)
    Send(std::string(c.length, 'x'));
  for (const auto &c : cases) {
    ssize_t length = -1;
    EXPECT_EQ(Receive(&length), c.outcome) << c.length << " bytes";
    if (c.outcome == ReceiveOutcome::Datagram) {
      EXPECT_EQ(length, static_cast<ssize_t>(c.length));
    }
  }
}

// One datagram to the socket's own port over loopback: the receive
// returns, and the handle is still open, for the thread to let go of
// before anyone closes it.
TEST_F(LoopbackPair, AWakeUpReturnsTheReceiveWithoutClosingTheHandle) {
  ssize_t length = -1;
  std::thread receiving([&] { Receive(&length); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(WakePendingReceive(receiver));
  receiving.join();
  EXPECT_EQ(length, 0) << "the empty wake-up datagram";
  EXPECT_NE(receiver.get_handle(), ACE_INVALID_HANDLE);
}

// Both switches are asked for. Wine's SIO_UDP_CONNRESET is a stub that
// succeeds, so the setting itself cannot be read back there, and Wine 8
// refuses SIO_UDP_NETRESET with WSAEOPNOTSUPP, which Windows does not: the
// test takes either answer for the second switch, never a failure of the
// first.
TEST_F(LoopbackPair, ResetReportsAreTurnedOff) {
  const int result = DisableResetReports(receiver);
  EXPECT_TRUE(result == 0 || result == WSAEOPNOTSUPP) << result;
  BOOL report = FALSE;
  DWORD returned = 0;
  EXPECT_EQ(WSAIoctl(reinterpret_cast<SOCKET>(receiver.get_handle()), 0x9800000C, &report,
                     sizeof report, nullptr, 0, &returned, nullptr, nullptr),
            0)
      << "SIO_UDP_CONNRESET";
}

// The socket errors under their Windows numbers, as ACE names them.
TEST(ClassifyReceive, OnlyRealFailuresEndTheLoop) {
  ACE_INET_Addr sender(static_cast<u_short>(40000), "127.0.0.1");
  const struct {
    int error;
    ReceiveOutcome outcome;
  } cases[] = {
      {WSAENOTSOCK, ReceiveOutcome::Failed},
      {WSAEINTR, ReceiveOutcome::Failed},
      {WSAEMSGSIZE, ReceiveOutcome::Overlong},
      {WSAECONNRESET, ReceiveOutcome::Unreachable},
      {WSAENETRESET, ReceiveOutcome::Unreachable},
  };
  for (const auto &c : cases) {
    errno = c.error;
    EXPECT_EQ(ClassifyReceive(-1, CAPACITY, sender), c.outcome) << c.error;
  }
}

} // namespace
