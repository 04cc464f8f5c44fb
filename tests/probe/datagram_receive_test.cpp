// How the receiving thread's receives end and what they report, on a socket
// bound to loopback: the wake-up of a blocked receive, which must never pass
// for an (empty) datagram, and datagrams longer than the buffer.
#include <gtest/gtest.h>

#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

#include <poll.h>

#include <cerrno>
#include <string>
#include <thread>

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

  void WaitUntilQueued() {
    pollfd readable{receiver.get_handle(), POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
  }

  ACE_SOCK_Dgram receiver;
  ACE_SOCK_Dgram sender;
  ACE_INET_Addr address;
};

TEST_F(LoopbackPair, DatagramsThatFitAreWholeAndLongerOnesAreRecognised) {
  struct Case {
    std::size_t length;
    ReceiveOutcome outcome;
  } cases[] = {
      {0, ReceiveOutcome::Datagram},
      {CAPACITY, ReceiveOutcome::Datagram},
      {CAPACITY + 1, ReceiveOutcome::Overlong},
      {1400, ReceiveOutcome::Overlong},
  };
  for (const Case &c : cases) {
    Send(std::string(c.length, 'x'));
    ssize_t length = -1;
    EXPECT_EQ(Receive(&length), c.outcome) << c.length << " bytes";
    if (c.outcome == ReceiveOutcome::Datagram) {
      EXPECT_EQ(length, static_cast<ssize_t>(c.length));
    }
  }
}

TEST_F(LoopbackPair, EndingWakesABlockedReceiveWhichReportsNoDatagram) {
  ReceiveOutcome outcome = ReceiveOutcome::Datagram;
  int error = 0;
  std::thread receiving([&] {
    outcome = Receive();
    error = errno;
  });
  // Whether the thread is already blocked or not yet receiving, its receive
  // must end.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(WakePendingReceive(receiver));
  receiving.join();
  EXPECT_EQ(outcome, ReceiveOutcome::Failed);
  EXPECT_EQ(error, ECANCELED);
}

TEST_F(LoopbackPair, AfterTheEndNoQueuedDatagramIsReceived) {
  // Replies still arriving when the probe closes must not keep the
  // receiving thread going.
  for (int i = 0; i < 3; ++i)
    Send("1,1,late");
  WaitUntilQueued();
  ASSERT_TRUE(WakePendingReceive(receiver));
  EXPECT_EQ(Receive(), ReceiveOutcome::Failed);
  EXPECT_EQ(Receive(), ReceiveOutcome::Failed);
}

// What each failed receive means for the receiving thread: only a real
// failure ends it. The same table holds on Windows, where ACE gives the
// socket errors these names.
TEST(ClassifyReceive, OnlyRealFailuresEndTheLoop) {
  ACE_INET_Addr sender(static_cast<u_short>(40000), "127.0.0.1");
  const struct {
    const char *what;
    int error;
    ReceiveOutcome outcome;
  } cases[] = {
      {"a failure of the socket", EBADF, ReceiveOutcome::Failed},
      {"a datagram that did not fit (Windows)", EMSGSIZE, ReceiveOutcome::Overlong},
      {"a signal without SA_RESTART", EINTR, ReceiveOutcome::Interrupted},
      {"an earlier probe drew port-unreachable", ECONNRESET, ReceiveOutcome::Unreachable},
      {"an earlier probe drew time-exceeded", ENETRESET, ReceiveOutcome::Unreachable},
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
