#include "result_text.h"

#include "fenmark/fenmark.h"

namespace {

std::string Numbered(std::uint32_t result, const char *words) {
  return std::to_string(result) + ": " + words;
}

const char *SharedMeaning(std::uint32_t result) {
  switch (result) {
  case FENMARK_API_NOT_AVAILABLE:
    return "the Native Wifi API is not available on this system";
  case FENMARK_NO_WIRELESS_INTERFACE:
    return "no wireless interface";
  case 5:
    return "the wireless service denied access";
  case 6:
    return "the wireless service did not accept the client handle";
  case 87:
    return "the wireless service rejected a parameter";
  case 1062:
    return "the wireless service is not running";
  case 1168:
    return "the wireless service does not know the profile";
  default:
    return "the wireless service reported this error";
  }
}

} // namespace

std::string DescribeStartResult(std::uint32_t result) {
  switch (result) {
  case FENMARK_OK:
    return Numbered(result, "an agent answered, or the interface was moved "
                            "onto the ad hoc network");
  case FENMARK_NOT_ENOUGH_MEMORY:
    return Numbered(result, "not enough memory for the context");
  case FENMARK_CONNECTION_ACTIVE:
    return Numbered(result, "the ad hoc network is already connected");
  default:
    return Numbered(result, SharedMeaning(result));
  }
}

std::string DescribeStopResult(std::uint32_t result) {
  switch (result) {
  case FENMARK_OK:
    return Numbered(result, "nothing to undo, or the interface was sent back "
                            "to the saved network");
  case FENMARK_NO_NETWORK:
    return Numbered(result, "the ad hoc network was not connected; its profile "
                            "was removed where it was listed");
  default:
    return Numbered(result, SharedMeaning(result));
  }
}
