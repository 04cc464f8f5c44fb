// Whether a driver can carry the library's ad hoc profile (open
// authentication, WEP with a five-character key), from the pairs that it
// says it supports in ad hoc mode. A driver without ad hoc support answers
// with no pairs or with pairs without WEP.
#pragma once

#include "wlan_records.h"

bool CanCarryAdhocProfile(const WlanAuthCipherPairs &pairs);

// Whether the answer to the driver's ad hoc pairs says that it cannot form
// the network. A failed query is no answer: the start goes on as without
// the query.
bool DriverRefusesAdhoc(DWORD queryResult, const WlanAuthCipherPairs &pairs);
