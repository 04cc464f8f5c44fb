#include "settings_file.h"

#include "settings_file_encoding.h"

namespace {

const WCHAR SETTINGS_FILE_NAME[] = TEXT("qevadhoc.ini");
const WCHAR SETTINGS_SECTION[] = TEXT("wlan");

// The settings file in the user's profile directory. Without a usable
// directory the file is not used at all: an empty or relative one would
// put it wherever the platform resolves a bare file name (on Windows, the
// Windows directory).
DWORD BuildSettingsPath(WCHAR (&path)[MAX_PATH]) {
  DWORD length = GetEnvironmentVariableW(TEXT("USERPROFILE"), path, MAX_PATH);
  if (length == 0)
    return ERROR_ENVVAR_NOT_FOUND;
  if (length >= MAX_PATH)
    return ERROR_FILENAME_EXCED_RANGE;
  if (PathIsRelativeW(path))
    return ERROR_PATH_NOT_FOUND;
  if (!PathAppendW(path, SETTINGS_FILE_NAME))
    return ERROR_FILENAME_EXCED_RANGE;
  return ERROR_SUCCESS;
}

// The last error of a Win32 call that reported failure; never 0, so that a
// failure can never read as success.
DWORD LastErrorOfFailure() {
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

bool IsLineBreak(WCHAR c) { return c == '\r' || c == '\n'; }

// What a read gives for a missing key: a line break, which no value that
// WriteSetting writes can hold.
const WCHAR MISSING_VALUE[] = TEXT("\n");

bool IsMissingValue(const WCHAR *value) { return value[0] == '\n' && value[1] == 0; }

// What the platform's reader drops from a value: spaces at either end, and
// one pair of matching quotes around it.
bool IsTrimmedOrUnquoted(WCHAR c) {
  return c == ' ' || c == '\t' || c == '"' || c == '\'';
}

std::size_t NameLength(LPCWSTR name) {
  std::size_t length = 0;
  while (name[length])
    ++length;
  return length;
}

// The value that reads back as exactly `name`, in `value`. A name that
// starts or ends with a character the reader would drop is put inside one
// more pair of double quotes, which the reader takes off again. False for a
// name that no value can hold: a line break ends the value.
bool EncodeValue(LPCWSTR name, WCHAR (&value)[WLAN_MAX_NAME_LENGTH + 2]) {
  const std::size_t length = NameLength(name);
  if (length >= WLAN_MAX_NAME_LENGTH)
    return false;
  for (std::size_t i = 0; i < length; ++i)
    if (IsLineBreak(name[i]))
      return false;
  const bool quote = length > 0 && (IsTrimmedOrUnquoted(name[0]) ||
                                    IsTrimmedOrUnquoted(name[length - 1]));
  std::size_t at = 0;
  if (quote)
    value[at++] = '"';
  for (std::size_t i = 0; i < length; ++i)
    value[at++] = name[i];
  if (quote)
    value[at++] = '"';
  value[at] = 0;
  return true;
}

} // namespace

DWORD WriteSetting(LPCWSTR key, LPCWSTR text) {
  WCHAR value[WLAN_MAX_NAME_LENGTH + 2];
  if (!EncodeValue(text ? text : TEXT(""), value))
    return ERROR_INVALID_NAME;
  WCHAR path[MAX_PATH];
  DWORD error = BuildSettingsPath(path);
  if (error != ERROR_SUCCESS)
    return error;
  // Names outside the 8-bit code page come back only from a Unicode file.
  error = PrepareSettingsFileForUnicode(path);
  if (error != ERROR_SUCCESS)
    return error;
  SetLastError(ERROR_SUCCESS);
  if (!WritePrivateProfileStringW(SETTINGS_SECTION, key, value, path))
    return LastErrorOfFailure();
  return ERROR_SUCCESS;
}

DWORD ReadSetting(LPCWSTR key, std::basic_string<WCHAR> &value) {
  value.clear();
  WCHAR path[MAX_PATH];
  DWORD error = BuildSettingsPath(path);
  if (error != ERROR_SUCCESS)
    return error;
  // One unit more than a value can take: a value that fills it was cut.
  WCHAR text[WLAN_MAX_NAME_LENGTH + 1];
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetPrivateProfileStringW(SETTINGS_SECTION, key, MISSING_VALUE, text,
                                          WLAN_MAX_NAME_LENGTH + 1, path);
  // Not every implementation sets a last error for a missing key in a file
  // that exists; the default, which no written value can be, tells it too.
  error = GetLastError();
  if (error != ERROR_SUCCESS)
    return error;
  if (IsMissingValue(text))
    return ERROR_FILE_NOT_FOUND;
  if (length >= WLAN_MAX_NAME_LENGTH)
    return ERROR_INVALID_NAME;
  value = text;
  return ERROR_SUCCESS;
}

DWORD DeleteSetting(LPCWSTR key) {
  WCHAR path[MAX_PATH];
  DWORD error = BuildSettingsPath(path);
  if (error != ERROR_SUCCESS)
    return error;
  SetLastError(ERROR_SUCCESS);
  if (!WritePrivateProfileStringW(SETTINGS_SECTION, key, nullptr, path)) {
    const DWORD failure = LastErrorOfFailure();
    return failure == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : failure;
  }
  return ERROR_SUCCESS;
}
