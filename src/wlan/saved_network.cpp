#include "saved_network.h"

#include <string>

#include "settings_file.h"

namespace {

const WCHAR OLD_PROFILE_NAME_KEY[] = TEXT("old_profile_name");

} // namespace

DWORD SaveOldProfileName(LPCWSTR profileName) {
  return WriteSetting(OLD_PROFILE_NAME_KEY, profileName);
}

// A missing file or key is an error like any other here: after a switch
// there is always a saved name, empty when the interface was idle, so a
// missing one was lost.
DWORD LoadOldProfileName(WCHAR *buffer) {
  buffer[0] = 0;
  std::basic_string<WCHAR> name;
  const DWORD error = ReadSetting(OLD_PROFILE_NAME_KEY, name);
  if (error != ERROR_SUCCESS)
    return error;
  lstrcpyW(buffer, name.c_str());
  return ERROR_SUCCESS;
}
