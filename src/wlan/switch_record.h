// The record of a switch, kept in qevadhoc.ini beside the displaced name
// from before anything changes until the way back is confirmed: which
// interface the start took, the name it displaced (the key
// old_profile_name, which earlier versions wrote alone), how far the switch
// went, and which context owns the way back. A host that dies, a stop that
// fails or a second start then never strands the user: whoever finds the
// record finishes the way back it describes.
#pragma once

#include <optional>

#include "win32.h"
#include "wlan_records.h"

// How far the switch went. Each step is written before the interface is
// asked to take it, so the record never says less than what happened.
enum class SwitchStep {
  Saved,     // the name is saved; the interface is as it was
  Leaving,   // the interface is being taken off the user's network
  Requested, // the ad hoc profile and the connection have been asked for
  Formed,    // the ad hoc network has formed
  Returning, // the way back has begun
};

struct SwitchRecord {
  GUID interfaceGuid{};
  WlanText displacedName; // empty: the interface was on no network
  SwitchStep step = SwitchStep::Saved;
  WlanText owner; // the context that owns the way back
};

// What a context knows of the switch that it made or took over.
struct SwitchOwnership {
  WlanText owner; // this context's own mark, unique to it
  std::optional<SwitchRecord> record;
  // The record is in the file still: the way back is not yet confirmed.
  bool open = false;
};

// A mark that no other context, in this process or another, is given.
WlanText NewOwnerMark();

// The text forms in the file; nullopt for text that is not one.
WlanText GuidText(const GUID &guid);
std::optional<GUID> ParseGuid(const WlanText &text);
LPCWSTR StepText(SwitchStep step);
std::optional<SwitchStep> ParseStep(const WlanText &text);

// Writes the whole record, the step last: a record whose step is missing is
// no record, so a write cut short leaves none. 0 or the file's error.
DWORD WriteSwitchRecord(const SwitchRecord &record);
DWORD WriteSwitchStep(SwitchStep step);
DWORD WriteSwitchOwner(const WlanText &owner);

// The record in the file. 0 with nullopt when the file holds none (an
// earlier version's file, or a way back that was finished); otherwise the
// file's error. A record that cannot be parsed is ERROR_INVALID_DATA.
DWORD ReadSwitchRecord(std::optional<SwitchRecord> &record);

// Removes the record, the step first; the displaced name stays. 0 or the
// file's error.
DWORD ClearSwitchRecord();
