// The stand-in's private-profile functions read and write UTF-8, which
// holds every name.
#include "settings_file_encoding.h"

DWORD PrepareSettingsFileForUnicode(LPCWSTR) { return ERROR_SUCCESS; }
