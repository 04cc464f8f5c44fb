// A program run by a test inside a network namespace, with its standard
// output read line by line. The destructor stops it: nothing outlives the
// test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "scoped_descriptor.h"

namespace fenmark::test {

class NetnsChild {
public:
  // Starts argv[0] (a path) in the network namespace that netnsFd refers to.
  // Throws std::runtime_error when it cannot be started.
  NetnsChild(int netnsFd, const std::vector<std::string> &argv);
  NetnsChild(const NetnsChild &) = delete;
  NetnsChild &operator=(const NetnsChild &) = delete;
  ~NetnsChild();

  // The next line of output without its line end, or nothing when none
  // comes within the timeout or the output has ended.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Reads lines until one starts with prefix; false on timeout or end.
  bool WaitForLine(const std::string &prefix, std::chrono::milliseconds timeout);

  // Every line read so far.
  const std::vector<std::string> &Lines() const { return lines_; }

  // The exit status once the program has ended, or nothing after the
  // timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
  pid_t pid_ = -1;
  platform::ScopedDescriptor output_;
  std::string pending_;
  std::vector<std::string> lines_;
  std::optional<int> status_;
};

} // namespace fenmark::test
