// One client's connection to the system bus, made when a call first needs
// it. A client handle is opened without the bus, so a host that ignores
// WlanOpenHandle's result (as Fenmark does) still learns from every later
// call that the service is not there; and a call after a failed connect
// tries again.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace wlanapi {

using PropertyMap = std::map<std::string, sdbus::Variant>;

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

  // Every property of one interface of an object, in one round trip.
  PropertyMap Properties(const std::string &path, const char *interface);

  // Forgets a connection that failed, so that the next call reconnects.
  void Drop() { connection_.reset(); }

private:
  sdbus::IConnection &Connection();

  std::unique_ptr<sdbus::IConnection> connection_;
};

// The value of `name` when the map holds it with type T, else `fallback`:
// a property that this NetworkManager does not publish reads as unset.
template <typename T>
T Value(const PropertyMap &properties, const std::string &name, T fallback = T()) {
  auto found = properties.find(name);
  if (found == properties.end() || !found->second.containsValueOfType<T>())
    return fallback;
  return found->second.get<T>();
}

} // namespace wlanapi
