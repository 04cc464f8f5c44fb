// The name of the network that the switch displaced, kept in qevadhoc.ini in
// the user's profile directory so that the stop can return to it.
#pragma once

#include "platform/win32.h"

void SaveOldProfileName(LPCWSTR profileName);

// Fills buffer (WLAN_MAX_NAME_LENGTH units): the saved name, or empty.
void LoadOldProfileName(WCHAR *buffer);
