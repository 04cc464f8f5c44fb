#include "netns_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fenmark::test {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

NetnsChild::NetnsChild(int netnsFd, const std::vector<std::string> &argv) {
  std::vector<char *> args;
  for (const std::string &word : argv)
    args.push_back(const_cast<char *>(word.c_str()));
  args.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  platform::ScopedDescriptor readEnd(pipeEnds[0]);
  platform::ScopedDescriptor writeEnd(pipeEnds[1]);
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec: the parent may have threads.
    if (setns(netnsFd, CLONE_NEWNET) != 0)
      _exit(126);
    dup2(writeEnd.Get(), STDOUT_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  output_ = std::move(readEnd);
}

NetnsChild::~NetnsChild() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
}

std::optional<std::string> NetnsChild::ReadLine(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      lines_.push_back(line);
      return line;
    }
    pollfd waiting{output_.Get(), POLLIN, 0};
    if (poll(&waiting, 1, MillisecondsUntil(deadline)) <= 0)
      return std::nullopt;
    char chunk[4096];
    const ssize_t got = read(output_.Get(), chunk, sizeof chunk);
    if (got <= 0)
      return std::nullopt;
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

bool NetnsChild::WaitForLine(const std::string &prefix, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const auto line = ReadLine(std::chrono::milliseconds(MillisecondsUntil(deadline)));
    if (!line)
      return false;
    if (line->rfind(prefix, 0) == 0)
      return true;
  }
  return false;
}

std::optional<int> NetnsChild::Wait(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (ended < 0 || Clock::now() >= deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

} // namespace fenmark::test
