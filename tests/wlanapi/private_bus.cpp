/*
 * Runs a dbus-daemon and a Python mock service as child processes, both started in the calling
 * thread's network namespace, and drives the mock through further short runs of the same script.
 * Starting the daemon moves DBUS_SYSTEM_BUS_ADDRESS to a socket in a scratch directory, and the
 * mock and its commands find the bus through that variable. So the bus has to be there before the
 * mock is started and has to outlive it. Both constructors check the address first and throw
 * before they start anything.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "scoped_descriptor.h"

namespace fenmark::test {

namespace {

using namespace std::chrono_literals;

// Children start in the namespace the calling thread is in, which for a
// round trip is the test's own.
std::unique_ptr<NetnsChild> Start(const std::vector<std::string> &argv) {
  const platform::ScopedDescriptor ns(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
  if (!ns)
    throw std::runtime_error("cannot open the thread's network namespace");
  return std::make_unique<NetnsChild>(ns.Get(), argv);
}

std::filesystem::path ScratchDirectory(const char *pattern) {
  std::string name = (std::filesystem::temp_directory_path() / pattern).string();
  // mkdtemp replaces the six X at the end of name in place, so the pattern has to end in them, and
  // name holds the real path afterwards.
  if (!mkdtemp(name.data()))
    throw std::runtime_error("cannot create " + name);
  return name;
}

} // namespace

std::string UnsafeSystemBusReason() {
  const char *address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  if (!address || !*address)
    return "DBUS_SYSTEM_BUS_ADDRESS is not set: the default is the machine's own system bus";
  const std::string text = address;
  // A substring match also finds the socket when the address lists several or carries options
  // after the path.
  for (const char *socket : {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"})
    if (text.find(socket) != std::string::npos)
      return "DBUS_SYSTEM_BUS_ADDRESS names the machine's own system bus: " + text;
  return "";
}

std::string BusConfiguration(const std::string &name) {
  return std::string(FENMARK_WLANAPI_TEST_DIR) + "/" + name;
}

PrivateBus::PrivateBus(const std::string &configuration) {
  if (const std::string why = UnsafeSystemBusReason(); !why.empty())
    throw std::runtime_error("refusing to start: " + why);
  directory_ = ScratchDirectory("fenmark-bus-XXXXXX");
  // A copy, so that Reconfigure can replace it under the running daemon.
  std::filesystem::copy_file(configuration, directory_ / "bus.conf");
  daemon_ = Start({"/usr/bin/dbus-daemon", "--config-file=" + (directory_ / "bus.conf").string(),
                   "--address=unix:path=" + (directory_ / "socket").string(), "--nofork",
                   "--print-address=1"});
  // The printed address is the sign that the daemon is listening. Only its start is compared, as
  // dbus-daemon appends a guid to the path.
  const auto line = daemon_->ReadLine(10s);
  if (!line || line->rfind("unix:path=" + directory_.string(), 0) != 0)
    throw std::runtime_error("dbus-daemon did not start");
  address_ = *line;
  // Not null here: the check above has already refused an unset variable.
  previous_ = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_.c_str(), 1);
  // The daemon goes before the directory that holds its socket and configuration.
  daemon_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void PrivateBus::Reconfigure(const std::string &configuration) {
  std::filesystem::copy_file(configuration, directory_ / "bus.conf",
                             std::filesystem::copy_options::overwrite_existing);
  RunNmMock({"reload-bus-config"});
}

std::string RunNmMock(const std::vector<std::string> &arguments) {
  std::vector<std::string> argv{"/usr/bin/python3", FENMARK_NM_MOCK};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::unique_ptr<NetnsChild> child = Start(argv);
  std::string output;
  // Output is drained before the wait, since a child blocked on writing would not exit.
  while (const auto line = child->ReadLine(30s))
    output += *line + "\n";
  const auto status = child->Wait(30s);
  if (!status || *status != 0)
    throw std::runtime_error("nm_mock.py " + arguments.front() + " failed");
  return output;
}

MockNetworkManager::MockNetworkManager(const std::filesystem::path &logDirectory)
    : directory_(logDirectory) {
  if (const std::string why = UnsafeSystemBusReason(); !why.empty())
    throw std::runtime_error("refusing to start: " + why);
  server_ = Start({"/usr/bin/python3", FENMARK_NM_MOCK, "serve",
                   (directory_ / "mock.log").string()});
  RunNmMock({"wait"});
}

MockNetworkManager::~MockNetworkManager() = default;

void MockNetworkManager::Load(const nlohmann::json &scenario) {
  const std::filesystem::path file = directory_ / "scenario.json";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // mock is told to read it.
  std::ofstream(file) << scenario.dump();
  RunNmMock({"load", file.string()});
}

void MockNetworkManager::Refuse(const std::string &method, const std::string &error) {
  if (error.empty())
    RunNmMock({"refuse", method});
  else
    RunNmMock({"refuse", method, error});
}

nlohmann::json MockNetworkManager::Calls() const {
  return nlohmann::json::parse(RunNmMock({"calls"}));
}

nlohmann::json MockNetworkManager::State() const {
  return nlohmann::json::parse(RunNmMock({"state"}));
}

} // namespace fenmark::test
