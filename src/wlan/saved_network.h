// The name of the network that the switch displaced, kept in qevadhoc.ini in
// the user's profile directory so that the stop can return to it.
#pragma once

#include "platform/win32.h"

// Writes the name (empty included) to section wlan, key old_profile_name.
// Without a usable profile directory nothing is written.
void SaveOldProfileName(LPCWSTR profileName);

// Fills buffer (WLAN_MAX_NAME_LENGTH units): the saved name, or empty when
// there is none or the profile directory is unusable.
void LoadOldProfileName(WCHAR *buffer);
