// Loading a library of the operating system's own.
#pragma once

#include "win32.h"

// Loads the system's copy of the library `name` (such as L"wlanapi.dll"),
// never one that the application's directory, the current directory or PATH
// offers: on a system without its own copy, a planted one would otherwise
// run inside the host. Null when the system has none.
//
// On Linux, where the stand-in maps the Windows name to a shared object,
// its rule stands as it is: FENMARK_WLANAPI, else libwlanapi.so through the
// dynamic loader's search.
HMODULE LoadSystemLibrary(LPCWSTR name);
