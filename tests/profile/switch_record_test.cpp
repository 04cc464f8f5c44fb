// The record of a switch in qevadhoc.ini, built here and for Windows (there
// through the platform's private-profile functions, in UTF-16): it comes
// back whole with any name, beside the displaced name that earlier versions
// wrote alone; a record cut short or mangled is never taken for one; clearing
// it keeps the name.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "saved_network.h"
#include "scratch_profile.h"
#include "switch_record.h"
#include "win32.h"

namespace {

using fenmark::test::ScratchProfile;

WlanText Wide(const std::u16string &text) { return WlanText(text.begin(), text.end()); }

const GUID kGuid = {0x8f6c2b1e, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xab, 0xcd}};

TEST(SwitchRecordText, GuidsAndStepsReadBackAndNothingElseParses) {
  const WlanText text = GuidText(kGuid);
  EXPECT_EQ(text, Wide(u"8f6c2b1e-0001-4000-8000-00000000abcd"));
  ASSERT_TRUE(ParseGuid(text));
  EXPECT_TRUE(*ParseGuid(text) == kGuid);
  EXPECT_TRUE(*ParseGuid(Wide(u"8F6C2B1E-0001-4000-8000-00000000ABCD")) == kGuid);
  for (const std::u16string bad :
       {u"", u"8f6c2b1e-0001-4000-8000-00000000abc", u"{8f6c2b1e-0001-4000-8000-00000000abcd}",
        u"8f6c2b1e-0001-4000-8000-00000000abcg", u"8f6c2b1e00001-4000-8000-00000000abcd"})
    EXPECT_FALSE(ParseGuid(Wide(bad))) << testing::PrintToString(bad);

  for (SwitchStep step : {SwitchStep::Saved, SwitchStep::Leaving, SwitchStep::Requested,
                          SwitchStep::Formed, SwitchStep::Returning})
    EXPECT_EQ(ParseStep(StepText(step)), step);
  EXPECT_FALSE(ParseStep(Wide(u"Formed")));
  EXPECT_FALSE(ParseStep(Wide(u"")));
  EXPECT_NE(NewOwnerMark(), NewOwnerMark());
}

class SwitchRecordTest : public testing::Test {
protected:
  ScratchProfile profile_;
};

TEST_F(SwitchRecordTest, ComesBackWholeBesideTheName) {
  for (const std::u16string name :
       {u"home", u"", u" \"Caf\u00E9 \u4E2D\" ", u"key=value; [wlan] # x", u"\U0001F600"}) {
    SCOPED_TRACE(testing::PrintToString(name));
    const SwitchRecord written{kGuid, Wide(name), SwitchStep::Leaving, NewOwnerMark()};
    ASSERT_EQ(WriteSwitchRecord(written), 0u);
    ASSERT_EQ(WriteSwitchStep(SwitchStep::Formed), 0u);
    std::optional<SwitchRecord> read;
    ASSERT_EQ(ReadSwitchRecord(read), 0u);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->interfaceGuid == kGuid);
    EXPECT_EQ(read->displacedName, Wide(name));
    EXPECT_EQ(read->step, SwitchStep::Formed);
    EXPECT_EQ(read->owner, written.owner);

    // The name is the key that earlier versions read and write.
    WCHAR buffer[WLAN_MAX_NAME_LENGTH];
    ASSERT_EQ(LoadOldProfileName(buffer), 0u);
    EXPECT_EQ(WlanText(buffer), Wide(name));

    ASSERT_EQ(ClearSwitchRecord(), 0u);
    ASSERT_EQ(ReadSwitchRecord(read), 0u);
    EXPECT_FALSE(read) << "cleared";
    ASSERT_EQ(LoadOldProfileName(buffer), 0u) << "the name outlives the record";
    EXPECT_EQ(WlanText(buffer), Wide(name));
  }
}

TEST_F(SwitchRecordTest, FilesWithoutAWholeRecordHoldNone) {
  const struct {
    const char *file;
    DWORD result;
    bool record;
  } cases[] = {
      {"", 0, false},
      {"[wlan]\r\nold_profile_name=home\r\n", 0, false}, // an earlier version's
      {"[wlan]\r\nold_profile_name=home\r\nswitch_interface=8f6c2b1e-0001-4000-8000-00000000abcd\r\n"
       "switch_owner=x\r\n",
       0, false}, // cut short before its step
      {"[wlan]\r\nold_profile_name=home\r\nswitch_interface=8f6c2b1e-0001-4000-8000-00000000abcd\r\n"
       "switch_owner=x\r\nswitch_step=formed\r\n",
       0, true},
      {"[wlan]\r\nswitch_step=formed\r\n", ERROR_INVALID_DATA, false},
      {"[wlan]\r\nold_profile_name=home\r\nswitch_interface=not-a-guid\r\nswitch_owner=x\r\n"
       "switch_step=formed\r\n",
       ERROR_INVALID_DATA, false},
      {"[wlan]\r\nold_profile_name=home\r\nswitch_interface=8f6c2b1e-0001-4000-8000-00000000abcd\r\n"
       "switch_owner=x\r\nswitch_step=flying\r\n",
       ERROR_INVALID_DATA, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    profile_.WriteSettingsFile(c.file);
    std::optional<SwitchRecord> read;
    EXPECT_EQ(ReadSwitchRecord(read), c.result);
    EXPECT_EQ(read.has_value(), c.record);
  }
}

} // namespace
