#include "wlan/saved_network.h"

namespace {

const WCHAR kSettingsFileName[] = TEXT("qevadhoc.ini");
const WCHAR kSection[] = TEXT("wlan");
const WCHAR kOldProfileNameKey[] = TEXT("old_profile_name");

// The settings file in the user's profile directory. False when the
// directory is not known or the full path would not fit: the caller then
// leaves the file alone rather than use some other place.
bool BuildSettingsPath(WCHAR (&path)[MAX_PATH]) {
  DWORD length = GetEnvironmentVariableW(TEXT("USERPROFILE"), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return false;
  return PathAppendW(path, kSettingsFileName) != FALSE;
}

} // namespace

void SaveOldProfileName(LPCWSTR profileName) {
  WCHAR path[MAX_PATH];
  if (!BuildSettingsPath(path))
    return;
  // A null value would delete the key, which the library never does.
  WritePrivateProfileStringW(kSection, kOldProfileNameKey,
                             profileName ? profileName : TEXT(""), path);
}

void LoadOldProfileName(WCHAR *buffer) {
  buffer[0] = 0;
  WCHAR path[MAX_PATH];
  if (!BuildSettingsPath(path))
    return;
  GetPrivateProfileStringW(kSection, kOldProfileNameKey, TEXT(""), buffer,
                           WLAN_MAX_NAME_LENGTH, path);
}
