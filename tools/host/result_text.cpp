/*
 * Turns a result number into one line of text, the number first and then its meaning. Each public
 * function first checks the codes whose wording belongs to its own call and hands the rest to
 * SharedMeaning, whose default takes codes that have no case. Every number therefore gets a text,
 * and nothing is kept between calls.
 */
#include "result_text.h"

#include "fenmark/fenmark.h"

namespace {

// Keeps the number because different results can share words: SharedMeaning gives 2 and 3 the same
// sentence, and only the "2: " or "3: " in front tells them apart.
std::string Numbered(std::uint32_t result, const char *words) {
  return std::to_string(result) + ": " + words;
}

// Receives the codes that the calling function has no case for. It returns string literals, so the
// pointer stays valid after the return. The labels mix FENMARK_ constants with plain numbers, and
// a new number equal to one of those constants would be a duplicate case and not compile.
const char *SharedMeaning(std::uint32_t result) {
  switch (result) {
  case FENMARK_API_NOT_AVAILABLE:
    return "the Native Wifi API is not available on this system";
  case FENMARK_NO_WIRELESS_INTERFACE:
    return "no wireless interface";
  case FENMARK_NOT_ENOUGH_MEMORY:
    return "not enough memory";
  case 2:
  case 3:
    return "the settings file qevadhoc.ini or its directory (USERPROFILE) was not found";
  case 5:
    return "access denied, by the wireless service or to the settings file qevadhoc.ini";
  case 112:
    return "the disk of the settings file qevadhoc.ini is full";
  case FENMARK_INVALID_NAME:
    return "the network's profile name cannot be saved or read back exactly";
  case 203:
    return "USERPROFILE is not set, so the settings file has no place";
  case 206:
    return "USERPROFILE is too long for the settings file's path";
  case FENMARK_INTERNAL_ERROR:
    return "an unexpected failure inside the library";
  case 6:
    return "the wireless service did not accept the client handle";
  case 87:
    return "the wireless service rejected a parameter";
  case 1062:
    return "the wireless service is not running";
  case FENMARK_NOT_FOUND:
    return "the wireless service does not know the profile, or the connected "
           "network's profile name cannot be read";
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
  case FENMARK_CONNECTION_ACTIVE:
    return Numbered(result, "the ad hoc network is already connected");
  case FENMARK_NOT_SUPPORTED:
    return Numbered(result, "the driver cannot form the ad hoc network; nothing was changed");
  case FENMARK_BUSY:
    return Numbered(result, "the interface is joining a network; nothing was changed, "
                            "try again later");
  case FENMARK_ADHOC_NOT_FORMED:
    return Numbered(result, "the ad hoc network did not form; the interface is back "
                            "on its network");
  case FENMARK_TIMEOUT:
    return Numbered(result, "the ad hoc network had not formed in time; the interface is "
                            "back on its network");
  case FENMARK_NETWORK_NOT_RESTORED:
    return Numbered(result, "the ad hoc network did not come and the way back failed too; "
                            "the stop will try again");
  default:
    return Numbered(result, SharedMeaning(result));
  }
}

// FENMARK_ADHOC_NOT_FORMED and FENMARK_TIMEOUT speak of the saved network here but of the ad hoc
// network in DescribeStartResult, so these cases cannot move into SharedMeaning. A case added here
// hides the shared text for the same code.
std::string DescribeStopResult(std::uint32_t result) {
  switch (result) {
  case FENMARK_OK:
    return Numbered(result, "nothing to undo, or the interface is back on the saved "
                            "network");
  case FENMARK_NO_NETWORK:
    return Numbered(result, "nothing to undo: the start changed nothing, took the way back "
                            "itself, or a newer start took the switch over");
  case FENMARK_ADHOC_NOT_FORMED:
    return Numbered(result, "the saved network did not come back; the next start will "
                            "try again");
  case FENMARK_TIMEOUT:
    return Numbered(result, "the saved network had not come back in time; the next start "
                            "will try again");
  case FENMARK_INVALID_PARAMETER:
    return Numbered(result, "no context was given");
  case FENMARK_FILE_NOT_FOUND:
    return Numbered(result, "the saved network's name is gone; the interface left the ad "
                            "hoc network, but has nothing to go back to");
  default:
    return Numbered(result, SharedMeaning(result));
  }
}
