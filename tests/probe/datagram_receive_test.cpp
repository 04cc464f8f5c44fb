// How the receiving thread's receives end and what they report, on a socket
// bound to loopback, built here and for Windows: datagrams longer than the
// buffer are recognised and the next one still arrives; a blocked receive is
// woken without its handle being closed, and the wake-up never passes for a
// reply; a failed receive ends the loop only when it is a real failure.
#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ace_session.h"
#include "datagram_receive.h"
#ifndef _WIN32
#include <poll.h>
#endif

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

// All are queued before the first receive, so that each over-long datagram
// is followed by one that must still arrive whole.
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

// Whether the thread is already blocked or not yet receiving, its receive
// must end, and the handle stays open for the thread to let go of before
// anyone closes it. Here the socket is shut down, and the receive reports
// no datagram at all; on Windows the wake-up is one empty datagram to the
// socket's own port, which the thread receives and then ends on its flag.
TEST_F(LoopbackPair, AWakeUpEndsABlockedReceiveWithoutClosingTheHandle) {
  ReceiveOutcome outcome = ReceiveOutcome::Overlong;
  ssize_t length = -1;
  int error = 0;
  std::thread receiving([&] {
    outcome = Receive(&length);
    error = errno;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(WakePendingReceive(receiver));
  receiving.join();
  EXPECT_NE(receiver.get_handle(), ACE_INVALID_HANDLE);
#ifdef _WIN32
  EXPECT_EQ(outcome, ReceiveOutcome::Datagram);
  EXPECT_EQ(length, 0) << "the empty wake-up datagram";
  (void)error;
#else
  EXPECT_EQ(outcome, ReceiveOutcome::Failed);
  EXPECT_EQ(error, ECANCELED);
#endif
}

#ifdef _WIN32
// Both switches are asked for. Wine's SIO_UDP_CONNRESET is a stub that
// succeeds, so the setting itself cannot be read back there, and Wine 8
// refuses SIO_UDP_NETRESET with WSAEOPNOTSUPP, which Windows does not: the
// test takes either answer for the second switch, never a failure of the
// first. Linux reports no ICMP error on an unconnected socket: nothing to
// turn off.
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
#else
// Replies still arriving when the probe closes must not keep the receiving
// thread going. (On Windows the thread ends on its flag after the wake-up
// datagram, whatever is queued behind it.)
TEST_F(LoopbackPair, AfterTheEndNoQueuedDatagramIsReceived) {
  for (int i = 0; i < 3; ++i)
    Send("1,1,late");
  pollfd readable{receiver.get_handle(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  ASSERT_TRUE(WakePendingReceive(receiver));
  EXPECT_EQ(Receive(), ReceiveOutcome::Failed);
  EXPECT_EQ(Receive(), ReceiveOutcome::Failed);
}
#endif

// What each failed receive means for the receiving thread: only a real
// failure ends it. The socket errors under each platform's own numbers.
TEST(ClassifyReceive, OnlyRealFailuresEndTheLoop) {
  ACE_INET_Addr sender(static_cast<u_short>(40000), "127.0.0.1");
  const struct {
    const char *what;
    int error;
    ReceiveOutcome outcome;
  } cases[] = {
#ifdef _WIN32
      {"not a socket", WSAENOTSOCK, ReceiveOutcome::Failed},
      {"the socket was closed under the receive", WSAEINTR, ReceiveOutcome::Failed},
      {"a datagram that did not fit", WSAEMSGSIZE, ReceiveOutcome::Overlong},
      {"an earlier probe drew port-unreachable", WSAECONNRESET, ReceiveOutcome::Unreachable},
      {"an earlier probe drew time-exceeded", WSAENETRESET, ReceiveOutcome::Unreachable},
#else
      {"a failure of the socket", EBADF, ReceiveOutcome::Failed},
      {"a datagram that did not fit (Windows)", EMSGSIZE, ReceiveOutcome::Overlong},
      {"a signal without SA_RESTART", EINTR, ReceiveOutcome::Interrupted},
      {"an earlier probe drew port-unreachable", ECONNRESET, ReceiveOutcome::Unreachable},
      {"an earlier probe drew time-exceeded", ENETRESET, ReceiveOutcome::Unreachable},
#endif
  };
  for (const auto &c : cases) {
    errno = c.error;
    EXPECT_EQ(ClassifyReceive(-1, CAPACITY, sender), c.outcome) << c.what;
  }
  // A length of 0 without a sender is a receive that was ended, not an
  // empty datagram.
  ACE_INET_Addr nobody;
  nobody.set_size(0);
  errno = 0;
  EXPECT_EQ(ClassifyReceive(0, CAPACITY, nobody), ReceiveOutcome::Failed);
  EXPECT_EQ(errno, ECANCELED);
}

} // namespace
