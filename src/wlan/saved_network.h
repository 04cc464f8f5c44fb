// The name of the network that the switch displaced, kept in qevadhoc.ini in
// the user's profile directory so that the stop can return to it.
#pragma once

#include "win32.h"

// Writes the name (empty included) to section wlan, key old_profile_name, so
// that LoadOldProfileName gives back exactly this name. Returns 0, or a
// Windows error number and nothing was written: ERROR_INVALID_NAME for a
// name that no INI value can carry (a line break); ERROR_ENVVAR_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_FILENAME_EXCED_RANGE when the profile
// directory is unset, empty, relative or too long; otherwise the file's own
// error (ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ...).
DWORD SaveOldProfileName(LPCWSTR profileName);

// Fills buffer (WLAN_MAX_NAME_LENGTH units) with the saved name, exactly as
// saved (empty included), and returns 0. When the name cannot be read
// exactly, returns the Windows error number that says why and leaves buffer
// empty: ERROR_FILE_NOT_FOUND when no name was saved (no file, section or
// key), ERROR_INVALID_NAME for a value too long for a profile name, or the
// file's own error.
DWORD LoadOldProfileName(WCHAR *buffer);
