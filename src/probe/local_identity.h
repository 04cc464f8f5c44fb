// What the probe tells about this computer: its host name and its id.
#pragma once

#include <cstddef>

#include "win32.h"

constexpr std::size_t HOST_NAME_SIZE = 257;  // 256 characters and terminator
constexpr std::size_t MACHINE_ID_SIZE = 25;  // 24 digits and terminator

// Writes 24 digits from the hardware address of the first adapter that is
// not wireless into buffer (MACHINE_ID_SIZE bytes, all zero), or leaves it
// empty.
void MakeMachineId(char *buffer);

// The machine id of one adapter's hardware address, as MakeMachineId
// writes it: all eight bytes, whatever the address's length.
void FormatMachineId(char *buffer, const BYTE (&address)[MAX_ADAPTER_ADDRESS_LENGTH]);

// The host name into buffer (HOST_NAME_SIZE bytes), always terminated.
void GetLocalHostName(char *buffer);
