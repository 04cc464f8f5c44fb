/*
 * Turns a switch record into separate text settings and back, so that a later run can pick up a
 * switch still open. The step setting decides whether a record exists: writing deletes it first
 * and puts it back last, reading looks at it before the rest, and clearing removes it first. The
 * interface travels as GUID text and the step as a word, and text that does not parse makes the
 * whole record invalid. Errors of the settings calls are passed on unchanged, except that a
 * missing key is judged by which key it is.
 */
#include "switch_record.h"

#include <cstdint>
#include <random>

#include "saved_network.h"
#include "settings_file.h"

namespace {

// Must stay equal to the key in saved_network.cpp: the name is written through SaveOldProfileName
// but read here directly.
const WCHAR OLD_PROFILE_NAME_KEY[] = TEXT("old_profile_name");
const WCHAR INTERFACE_KEY[] = TEXT("switch_interface");
const WCHAR STEP_KEY[] = TEXT("switch_step");
const WCHAR OWNER_KEY[] = TEXT("switch_owner");

// Indexed by the value of SwitchStep, so the order must follow the enumerators. The words are what
// the file holds: a changed word makes records already written unparsable.
const LPCWSTR STEP_NAMES[] = {TEXT("saved"), TEXT("leaving"), TEXT("requested"), TEXT("formed"),
                              TEXT("returning")};

const char HEX_DIGITS[] = "0123456789abcdef";

// Highest digit first, padded with zeros: 0x2A with 4 digits uses shifts 12, 8, 4, 0 and appends
// "002a". Bits above the requested digits are dropped.
void AppendHex(WlanText &text, std::uint64_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    text.push_back(static_cast<WCHAR>(HEX_DIGITS[(value >> shift) & 0xF]));
}

int HexValue(WCHAR c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `at`; false when any is not one.
bool ReadHex(const WlanText &text, std::size_t at, int digits, std::uint64_t &value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    // No bounds check here: the caller must ensure that `at + digits` stays within the text, as
    // ParseGuid does by its length test.
    const int digit = HexValue(text[at + static_cast<std::size_t>(i)]);
    if (digit < 0)
      return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

} // namespace

WlanText NewOwnerMark() {
  // Two contexts must never share a mark, also across processes and
  // restarts: 128 random bits.
  std::random_device source;
  WlanText mark;
  // Four 32-bit draws of 8 digits each give a mark of 32 characters.
  for (int i = 0; i < 4; ++i)
    AppendHex(mark, source(), 8);
  return mark;
}

// The registry form without braces: 8-4-4-4-12 hex digits.
WlanText GuidText(const GUID &guid) {
  WlanText text;
  AppendHex(text, guid.Data1, 8);
  text.push_back('-');
  AppendHex(text, guid.Data2, 4);
  text.push_back('-');
  AppendHex(text, guid.Data3, 4);
  text.push_back('-');
  for (int i = 0; i < 8; ++i) {
    if (i == 2)
      text.push_back('-');
    AppendHex(text, guid.Data4[i], 2);
  }
  return text;
}

std::optional<GUID> ParseGuid(const WlanText &text) {
  // The length is tested first, so the indexing here and in ReadHex stays inside the text.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-')
    return std::nullopt;
  GUID guid{};
  std::uint64_t value = 0;
  if (!ReadHex(text, 0, 8, value))
    return std::nullopt;
  guid.Data1 = static_cast<decltype(guid.Data1)>(value);
  if (!ReadHex(text, 9, 4, value))
    return std::nullopt;
  guid.Data2 = static_cast<decltype(guid.Data2)>(value);
  if (!ReadHex(text, 14, 4, value))
    return std::nullopt;
  guid.Data3 = static_cast<decltype(guid.Data3)>(value);
  // Offsets of the Data4 bytes; the jump from 21 to 24 steps over the hyphen at 23.
  const std::size_t starts[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, starts[i], 2, value))
      return std::nullopt;
    guid.Data4[i] = static_cast<unsigned char>(value);
  }
  return guid;
}

LPCWSTR StepText(SwitchStep step) { return STEP_NAMES[static_cast<int>(step)]; }

std::optional<SwitchStep> ParseStep(const WlanText &text) {
  for (int i = 0; i < static_cast<int>(sizeof STEP_NAMES / sizeof STEP_NAMES[0]); ++i)
    if (text == STEP_NAMES[i])
      return static_cast<SwitchStep>(i);
  return std::nullopt;
}

DWORD WriteSwitchRecord(const SwitchRecord &record) {
  // A record left by a write cut short has no step; clear any old one first
  // so that the keys below never pair with a stale step.
  DWORD error = DeleteSetting(STEP_KEY);
  if (error != ERROR_SUCCESS)
    return error;
  error = SaveOldProfileName(record.displacedName.c_str());
  if (error != ERROR_SUCCESS)
    return error;
  error = WriteSetting(INTERFACE_KEY, GuidText(record.interfaceGuid).c_str());
  if (error != ERROR_SUCCESS)
    return error;
  error = WriteSwitchOwner(record.owner);
  if (error != ERROR_SUCCESS)
    return error;
  return WriteSwitchStep(record.step);
}

// Changes the step alone, so the other keys must already be there: otherwise ReadSwitchRecord
// finds a step without them and returns ERROR_INVALID_DATA.
DWORD WriteSwitchStep(SwitchStep step) { return WriteSetting(STEP_KEY, StepText(step)); }

DWORD WriteSwitchOwner(const WlanText &owner) { return WriteSetting(OWNER_KEY, owner.c_str()); }

DWORD ReadSwitchRecord(std::optional<SwitchRecord> &record) {
  record.reset();
  WlanText step;
  DWORD error = ReadSetting(STEP_KEY, step);
  if (error == ERROR_FILE_NOT_FOUND)
    return ERROR_SUCCESS;
  if (error != ERROR_SUCCESS)
    return error;
  WlanText guid;
  SwitchRecord read;
  for (const auto &[key, value] : {std::pair<LPCWSTR, WlanText *>{OLD_PROFILE_NAME_KEY,
                                                                  &read.displacedName},
                                   {INTERFACE_KEY, &guid},
                                   {OWNER_KEY, &read.owner}}) {
    error = ReadSetting(key, *value);
    // A step without the rest was not written by WriteSwitchRecord.
    if (error == ERROR_FILE_NOT_FOUND)
      return ERROR_INVALID_DATA;
    if (error != ERROR_SUCCESS)
      return error;
  }
  const std::optional<SwitchStep> parsedStep = ParseStep(step);
  const std::optional<GUID> parsedGuid = ParseGuid(guid);
  if (!parsedStep || !parsedGuid)
    return ERROR_INVALID_DATA;
  read.step = *parsedStep;
  read.interfaceGuid = *parsedGuid;
  // Assigned only once everything has parsed, so the caller gets nullopt on each error return.
  record = std::move(read);
  return ERROR_SUCCESS;
}

DWORD ClearSwitchRecord() {
  // A clear that failed halfway can be repeated, since DeleteSetting counts a missing key as
  // success.
  DWORD error = DeleteSetting(STEP_KEY);
  if (error != ERROR_SUCCESS)
    return error;
  error = DeleteSetting(INTERFACE_KEY);
  if (error != ERROR_SUCCESS)
    return error;
  return DeleteSetting(OWNER_KEY);
}
