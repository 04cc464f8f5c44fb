// The way back from a switch, following its record (switch_record.h): the
// recorded interface leaves the ad hoc network, the ad hoc profile is
// removed, and the recorded network is asked for and waited for. The stop
// takes it, a start whose ad hoc network did not come takes it, and a start
// that finds an unfinished record takes it before anything else.
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"
#include "switch_record.h"

class WlanService;

// Takes the way back that ownership.record describes and, once the user is
// back (on the recorded network, or idle when the interface was idle
// before) and no ad hoc profile is left, clears the record from the file
// and sets ownership.open to false: 0. Otherwise the record stays for a
// later stop or start, and the result says what kept the user from there:
// the refused reconnect's error, FENMARK_ADHOC_NOT_FORMED when the attempt
// failed, FENMARK_TIMEOUT when it had not connected within
// pacing.returnTimeoutMilliseconds, the error of a profile that could not
// be removed or of an interface that could not leave the ad hoc network,
// FENMARK_NO_WIRELESS_INTERFACE when the recorded interface is gone, or the
// file's error. Writes and reads that fail are tried pacing.stopRetry
// times.
DWORD TakeWayBack(WlanService &service, SwitchOwnership &ownership, const AdhocPacing &pacing);
