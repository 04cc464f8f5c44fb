#include "local_identity.h"

#include <ace/OS_NS_stdio.h>
#include <ace/OS_NS_unistd.h>

#include "adapter_list.h"
#include "probe_datagram.h"

void FormatMachineId(char *buffer, const BYTE (&address)[MAX_ADAPTER_ADDRESS_LENGTH]) {
  // The agents know this computer by this id: the order of the bytes is
  // part of it and must not change.
  ACE_OS::snprintf(buffer, MACHINE_ID_SIZE, "%03d%03d%03d%03d%03d%03d%03d%03d",
                   address[0], address[5], address[2], address[7], address[4],
                   address[1], address[6], address[3]);
}

void MakeMachineId(char *buffer) {
  AdapterList adapters(GetAdapterList());
  for (PIP_ADAPTER_INFO adapter = adapters.Get(); adapter; adapter = adapter->Next) {
    if (!IsWirelessDescription(adapter->Description)) {
      FormatMachineId(buffer, adapter->Address);
      return;
    }
  }
}

void GetLocalHostName(char *buffer) {
  if (ACE_OS::hostname(buffer, HOST_NAME_SIZE) != 0)
    buffer[0] = '\0';
  buffer[HOST_NAME_SIZE - 1] = '\0';
}
