/*
 * Waits in one poll loop over standard input. The signal handler only sets a flag, and poll's
 * timeout carries what is left of the limit, so each turn checks both before it sleeps again. The
 * handlers stay installed after the return, so a later SIGINT or SIGTERM sets the flag and does
 * not end the process.
 */
#include "wait_for_stop.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal must cut the wait in poll short.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

} // namespace

void WaitForStop(std::optional<double> seconds) {
  using Clock = std::chrono::steady_clock;
  CatchStopSignals();
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(seconds.value_or(0)));
  bool watchInput = true;
  while (!stopRequested) {
    int timeoutMs = -1;
    if (seconds) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (left.count() <= 0)
        return;
      timeoutMs = static_cast<int>(left.count());
    }
    if (!watchInput && timeoutMs < 0)
      return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // With input no longer watched, poll gets zero descriptors and acts as a sleep that a signal
    // can still interrupt.
    int ready = poll(&input, watchInput ? 1 : 0, timeoutMs);
    if (ready <= 0)
      continue;
    char byte = 0;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    // Other bytes are dropped one per turn, so "abc" and Enter returns on the fourth read.
    if (got == 1 && byte == '\n')
      return;
    if (got <= 0) {
      // End of input: with a time limit the limit decides, otherwise go on.
      if (!seconds)
        return;
      watchInput = false;
    }
  }
}
