// The Windows side of the receiving thread's receives, on a socket bound to
// loopback: a datagram longer than the buffer fails its receive
// (WSAEMSGSIZE) and is recognised, and the next datagram is still received;
// closing the socket wakes a blocked receive, which reports no datagram.
#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ace_session.h"
#include "platform/datagram_receive.h"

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

TEST_F(LoopbackPair, EndingWakesABlockedReceiveWhichReportsNoDatagram) {
  ReceiveOutcome outcome = ReceiveOutcome::Datagram;
  std::thread receiving([&] { outcome = Receive(); });
  // Whether the thread is blocked already or not yet receiving, its receive
  // must end; the error number it sees is not the same on every system.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EndPendingReceive(receiver);
  receiving.join();
  EXPECT_EQ(outcome, ReceiveOutcome::Failed);
  EXPECT_EQ(Receive(), ReceiveOutcome::Failed) << "and every later receive fails at once";
}

} // namespace
