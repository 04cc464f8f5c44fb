#include "as_user.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fenmark::test {

namespace {

// The results, with their count first, through the pipe.
bool WriteResults(int fd, const std::vector<std::uint32_t> &results) {
  const std::uint32_t count = static_cast<std::uint32_t>(results.size());
  const auto bytes = static_cast<ssize_t>(results.size() * sizeof(std::uint32_t));
  return write(fd, &count, sizeof count) == sizeof count &&
         write(fd, results.data(), static_cast<size_t>(bytes)) == bytes;
}

std::vector<std::uint32_t> ReadResults(int fd) {
  std::uint32_t count = 0;
  if (read(fd, &count, sizeof count) != sizeof count || count > 64)
    return {NOT_RUN};
  std::vector<std::uint32_t> results(count);
  const auto bytes = static_cast<ssize_t>(count * sizeof(std::uint32_t));
  if (read(fd, results.data(), static_cast<size_t>(bytes)) != bytes)
    return {NOT_RUN};
  return results;
}

} // namespace

std::vector<std::uint32_t> AsUser(const PrivateBus &bus, const char *user,
                                  const std::function<std::vector<std::uint32_t>()> &call) {
  const passwd *entry = getpwnam(user);
  if (!entry)
    return {NOT_RUN};
  // The bus's socket lies in the test's scratch directory.
  std::filesystem::permissions(bus.Directory(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  int ends[2];
  if (pipe(ends) != 0)
    return {NOT_RUN};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::vector<std::uint32_t> results{NOT_BECOME};
    if (setgid(entry->pw_gid) == 0 && setuid(entry->pw_uid) == 0)
      results = call();
    _exit(WriteResults(ends[1], results) ? 0 : 1);
  }
  close(ends[1]);
  std::vector<std::uint32_t> results{NOT_RUN};
  if (child >= 0)
    results = ReadResults(ends[0]);
  close(ends[0]);
  int status = 0;
  if (child > 0)
    waitpid(child, &status, 0);
  return results;
}

} // namespace fenmark::test
