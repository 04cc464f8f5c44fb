#include "error_mapping.h"

#include <array>
#include <new>
#include <string_view>
#include <utility>

#include <sdbus-c++/Error.h>

#include "wide_text.h"

namespace wlanapi {

namespace {

// sdbus-c++ names the failures that happen on this side of the bus (no
// socket at the address, a connection that broke, a reply that never came).
constexpr std::string_view LOCAL_FAILURE = "org.sdbus-cpp.Error";

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The platform documents the numbers, not which failure of NetworkManager
// each stands for: the pairing below is this service's own.
struct Pairing {
  std::string_view name;
  DWORD error;
};

constexpr std::array EXACT_NAMES{
    // Nobody owns NetworkManager's name, or the bus cannot start it: the
    // service is not running.
    Pairing{"org.freedesktop.DBus.Error.ServiceUnknown", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.NameHasNoOwner", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.NoServer", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.Disconnected", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.NoReply", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.Timeout", ERROR_SERVICE_NOT_ACTIVE},
    Pairing{"org.freedesktop.DBus.Error.TimedOut", ERROR_SERVICE_NOT_ACTIVE},
    // The bus's policy or the service's own checks refuse the caller.
    Pairing{"org.freedesktop.DBus.Error.AccessDenied", ERROR_ACCESS_DENIED},
    Pairing{"org.freedesktop.DBus.Error.AuthFailed", ERROR_ACCESS_DENIED},
    Pairing{"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
            ERROR_ACCESS_DENIED},
    Pairing{"org.freedesktop.DBus.Error.NoMemory", ERROR_NOT_ENOUGH_MEMORY},
    Pairing{"org.freedesktop.DBus.Error.InvalidArgs", ERROR_INVALID_PARAMETER},
    // An object that went away between two calls (a connection deleted
    // meanwhile, a device unplugged).
    Pairing{"org.freedesktop.DBus.Error.UnknownObject", ERROR_NOT_FOUND},
};

// NetworkManager's own names end the same way whichever part raised them.
constexpr std::array NAME_ENDINGS{
    Pairing{".PermissionDenied", ERROR_ACCESS_DENIED},
    Pairing{".NotPrivileged", ERROR_ACCESS_DENIED},
    Pairing{".UnknownConnection", ERROR_NOT_FOUND},
    Pairing{".InvalidConnection", ERROR_BAD_PROFILE},
    Pairing{".InvalidProperty", ERROR_BAD_PROFILE},
    Pairing{".InvalidSetting", ERROR_BAD_PROFILE},
    Pairing{".MissingProperty", ERROR_BAD_PROFILE},
    Pairing{".UnknownDevice", ERROR_INVALID_PARAMETER},
};

} // namespace

bool IsActivationRefusal(const std::string &name) {
  return EndsWith(name, ".UnknownConnection") || EndsWith(name, ".ConnectionNotAvailable") ||
         EndsWith(name, ".Device.NotAllowed") || EndsWith(name, ".Device.IncompatibleConnection");
}

DWORD ErrorForBusError(const std::string &name) {
  if (name.rfind(LOCAL_FAILURE, 0) == 0 ||
      name.rfind("org.freedesktop.DBus.Error.Spawn.", 0) == 0)
    return ERROR_SERVICE_NOT_ACTIVE;
  for (const Pairing &pairing : EXACT_NAMES)
    if (name == pairing.name)
      return pairing.error;
  for (const Pairing &pairing : NAME_ENDINGS)
    if (EndsWith(name, pairing.name))
      return pairing.error;
  return ERROR_INTERNAL_ERROR;
}

DWORD ErrorForCurrentException(WlanClient &client) {
  try {
    throw;
  } catch (const BusUnreachable &unreachable) {
    // A socket that refuses this process is the bus refusing it; any other
    // failure to connect means there is no service to talk to.
    return unreachable.name == "org.freedesktop.DBus.Error.AccessDenied"
               ? ERROR_ACCESS_DENIED
               : ERROR_SERVICE_NOT_ACTIVE;
  } catch (const sdbus::Error &error) {
    const DWORD mapped = ErrorForBusError(error.getName());
    // The connection may be what failed: the next call makes a new one.
    if (mapped == ERROR_SERVICE_NOT_ACTIVE)
      client.bus.Drop();
    return mapped;
  } catch (const UntranslatableText &) {
    return ERROR_NO_UNICODE_TRANSLATION;
  } catch (const std::bad_alloc &) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_INTERNAL_ERROR;
  }
}

} // namespace wlanapi
