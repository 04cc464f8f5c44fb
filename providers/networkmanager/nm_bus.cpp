#include "nm_bus.h"

#include "nm_names.h"

namespace wlanapi {

sdbus::IConnection &NmBus::Connection() {
  // The system bus, at DBUS_SYSTEM_BUS_ADDRESS when that is set.
  if (connection_)
    return *connection_;
  try {
    connection_ = sdbus::createSystemBusConnection();
  } catch (const sdbus::Error &error) {
    throw BusUnreachable{error.getName()};
  }
  return *connection_;
}

std::unique_ptr<sdbus::IProxy> NmBus::Object(const std::string &path) {
  // A proxy on a borrowed connection runs no thread of its own: every call
  // is a plain blocking round trip on the caller's thread.
  return sdbus::createProxy(Connection(), nm::SERVICE, path);
}

ManagedObjects NmBus::AllObjects() {
  ManagedObjects objects;
  sdbus::MethodReply reply = Invoke(*this, nm::OBJECT_MANAGER_PATH, nm::OBJECT_MANAGER, "GetManagedObjects");
  reply >> objects;
  return objects;
}

const PropertyMap &Interface(const InterfaceMap &object, const char *interface) {
  static const PropertyMap none;
  auto found = object.find(interface);
  return found == object.end() ? none : found->second;
}

} // namespace wlanapi
