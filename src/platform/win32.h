// The one header through which library code reaches the Win32 and Native Wifi
// interfaces: the platform's own headers on Windows, our stand-in elsewhere.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <shlwapi.h>
#include <wlanapi.h>
#else
#include "win_functions.h"
#include "wlan_types.h"
#endif
