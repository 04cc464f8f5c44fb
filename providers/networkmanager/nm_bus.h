// One client's connection to the system bus, made when a call first needs
// it. A client handle is opened without the bus, so a host that ignores
// WlanOpenHandle's result (as Fenmark does) still learns from every later
// call that the service is not there; and a call after a failed connect
// tries again.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace wlanapi {

using PropertyMap = std::map<std::string, sdbus::Variant>;
// An object's interfaces and their properties.
using InterfaceMap = std::map<std::string, PropertyMap>;
using ManagedObjects = std::map<sdbus::ObjectPath, InterfaceMap>;

// Every call waits this long at most for NetworkManager's answer. No call
// asks for interactive authorization, so polkit answers at once rather than
// holding a call open behind a password dialog; the bound is for a service
// that hangs.
inline constexpr std::chrono::seconds CALL_TIMEOUT{10};

// The system bus could not be reached at all; `name` is the D-Bus error
// name that the attempt gave (access to the socket refused, no socket).
struct BusUnreachable {
  std::string name;
};

class NmBus {
public:
  NmBus() = default;
  NmBus(const NmBus &) = delete;
  NmBus &operator=(const NmBus &) = delete;

  // A proxy for one of NetworkManager's objects. Throws BusUnreachable when
  // the bus cannot be reached; the next call tries again.
  std::unique_ptr<sdbus::IProxy> Object(const std::string &path);

  // Every object NetworkManager publishes, with all of their properties, in
  // one round trip (its object manager at /org/freedesktop).
  ManagedObjects AllObjects();

  // Forgets a connection that failed, so that the next call reconnects.
  void Drop() { connection_.reset(); }

  // How many method calls this client made; for the benchmark.
  unsigned long Calls() const { return calls_; }
  void CountCall() { ++calls_; }

private:
  sdbus::IConnection &Connection();

  std::unique_ptr<sdbus::IConnection> connection_;
  unsigned long calls_ = 0;
};

// Calls a method of one of NetworkManager's objects with the arguments,
// within the bounded timeout that every call here has; its reply, for the
// caller to read the results from. Throws sdbus::Error as NetworkManager
// answers.
template <typename... Args>
sdbus::MethodReply Invoke(NmBus &bus, const std::string &path, const char *interface,
                          const char *method, const Args &...args) {
  std::unique_ptr<sdbus::IProxy> proxy = bus.Object(path);
  sdbus::MethodCall call = proxy->createMethodCall(interface, method);
  ((call << args), ...);
  bus.CountCall();
  return proxy->callMethod(call, CALL_TIMEOUT);
}

// The value of `name` when the map holds it with type T, else `fallback`:
// a property that this NetworkManager does not publish reads as unset.
template <typename T>
T Value(const PropertyMap &properties, const std::string &name, T fallback = T()) {
  auto found = properties.find(name);
  if (found == properties.end() || !found->second.containsValueOfType<T>())
    return fallback;
  return found->second.get<T>();
}

// One interface's properties of an object, empty when it has none.
const PropertyMap &Interface(const InterfaceMap &object, const char *interface);

} // namespace wlanapi
