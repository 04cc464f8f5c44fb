// qevadhoc.ini in the user's profile directory: section wlan, values that
// read back exactly as they were written.
#pragma once

#include <string>

#include "win32.h"

// Writes `value` under `key`, so that ReadSetting gives back exactly this
// text. Returns 0, or a Windows error number and nothing was written:
// ERROR_INVALID_NAME for a value that no INI value can carry (a line break,
// or WLAN_MAX_NAME_LENGTH units or more); ERROR_ENVVAR_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_FILENAME_EXCED_RANGE when the profile
// directory is unset, empty, relative or too long; otherwise the file's own
// error (ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ...).
DWORD WriteSetting(LPCWSTR key, LPCWSTR value);

// Reads the value of `key` exactly as written (empty included) and returns
// 0. Otherwise `value` is left empty and the result says why:
// ERROR_FILE_NOT_FOUND when the file or the key is missing,
// ERROR_INVALID_NAME for a value too long to have been written by
// WriteSetting, or the file's own error.
DWORD ReadSetting(LPCWSTR key, std::basic_string<WCHAR> &value);

// Removes `key`; a missing file or key is already what is wanted (0).
DWORD DeleteSetting(LPCWSTR key);
