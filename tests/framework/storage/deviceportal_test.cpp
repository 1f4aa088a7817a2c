// The job-account portal: the names it accepts and the two printer-data
// values it publishes and reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/storage/deviceportal.h"
#include "framework/util/printerdata.h"
#include "tests/support/sample_printer.h"

namespace {

class DevicePortalTest : public prntest::SamplePrinterTest {
 protected:
  std::vector<std::u16string> Info() {
    std::vector<std::u16string> list;
    EXPECT_TRUE(Qvpf::GetPrinterDataMultiString(Printer(), u"", u"OEMJobAccountInfo", list));
    return list;
  }
  std::u16string Value(Qvpf::CDevicePortal& portal, const std::u16string& name) {
    std::u16string value;
    return portal.GetValue(name, value) ? value : u"<none>";
  }
};

TEST_F(DevicePortalTest, SavesModeFlagsAndKeys) {
  Qvpf::CDevicePortal portal;
  EXPECT_TRUE(portal.SetValue(u"AccountMode", u"User"));
  EXPECT_TRUE(portal.SetValue(u"AccountPopup_Admin", u"On"));
  EXPECT_TRUE(portal.SetValue(u"HideAccountID_Admin", u"True"));
  EXPECT_TRUE(portal.SetValue(u"SpecifyJobOwnerName_Admin", u"LoginName"));
  EXPECT_TRUE(portal.SetValue(u"HideJobOwnerName_Admin", u"true"));  // not the exact text
  EXPECT_TRUE(portal.SetValue(u"BillingIDPassword_Admin", u"c2VjcmV0"));
  EXPECT_TRUE(portal.SetValue(u"JobOwnerName_Admin", u"alice"));
  ASSERT_TRUE(portal.Save(Printer()));

  DWORD mode = 7;
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), u"", u"OEMJobAccountMode", mode));
  EXPECT_EQ(mode, 1u);
  // Flags 2 + 16; keys in table order whatever the order they were set.
  EXPECT_EQ(Info(), (std::vector<std::u16string>{u"Flags=18", u"UserId=alice", u"ChargePassword=c2VjcmV0"}));

  portal.SetValue(u"AccountMode", u"Administrator");
  ASSERT_TRUE(portal.Save(Printer()));
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), u"", u"OEMJobAccountMode", mode));
  EXPECT_EQ(mode, 0u);
}

TEST_F(DevicePortalTest, AcceptsOnlyAccountNames) {
  Qvpf::CDevicePortal portal;
  EXPECT_FALSE(portal.SetValue(u"PRNID", u"x"));
  EXPECT_FALSE(portal.SetValue(u"accountmode", u"User"));
  EXPECT_TRUE(portal.Values().empty());
  std::u16string value;
  EXPECT_FALSE(portal.GetValue(u"AccountMode", value));
  EXPECT_TRUE(Qvpf::IsAccountSettingName(u"DisplayPreviousAccountSettings_Admin"));
  EXPECT_FALSE(Qvpf::IsAccountSettingName(u"AccountPopup_User"));
}

TEST_F(DevicePortalTest, LoadsValuesAndFlags) {
  ASSERT_TRUE(Qvpf::SetPrinterDataDword(Printer(), u"", u"OEMJobAccountMode", 0));
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), u"", u"OEMJobAccountInfo",
                                              {u"Flags=0", u"UserId=a=b", u"NoEquals", u"Other=1",
                                               u"AccountId=", u"Password=cHc="}));
  Qvpf::CDevicePortal portal;
  portal.SetValue(u"SpecifyJobOwnerName_Admin", u"EnterName");
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, u"AccountMode"), u"Administrator");
  EXPECT_EQ(Value(portal, u"JobOwnerName_Admin"), u"a=b");
  EXPECT_EQ(Value(portal, u"AccountID_Admin"), u"");
  EXPECT_EQ(Value(portal, u"JobOwnerNamePassword_Admin"), u"cHc=");
  EXPECT_EQ(Value(portal, u"SpecifyJobOwnerName_Admin"), u"LoginName");
  EXPECT_EQ(Value(portal, u"AccountPopup_Admin"), u"Off");
  EXPECT_EQ(Value(portal, u"DisplayPreviousAccountSettings_Admin"), u"False");
  EXPECT_EQ(Value(portal, u"BillingID_Admin"), u"<none>");

  ASSERT_TRUE(Qvpf::SetPrinterDataDword(Printer(), u"", u"OEMJobAccountMode", 1));
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), u"", u"OEMJobAccountInfo", {u" 31junk"}));
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, u"AccountMode"), u"User");
  // No "Flags" string: the flag settings stay.
  EXPECT_EQ(Value(portal, u"AccountPopup_Admin"), u"Off");
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), u"", u"OEMJobAccountInfo", {u"Flags= 31junk"}));
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, u"SpecifyJobOwnerName_Admin"), u"EnterName");
  EXPECT_EQ(Value(portal, u"HideAccountID_Admin"), u"True");
}

TEST_F(DevicePortalTest, MissingValuesChangeNothingAndFailedModeWriteStops) {
  Qvpf::CDevicePortal portal;
  portal.SetValue(u"AccountMode", u"User");
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, u"AccountMode"), u"User");

  // Without the right to change the printer's data nothing is written.
  Qvpf::CDevicePortal other;
  other.SetValue(u"JobOwnerName_Admin", u"bob");
  EXPECT_FALSE(other.Save(Open(PRINTER_ACCESS_USE)));
  std::vector<std::u16string> list;
  EXPECT_FALSE(Qvpf::GetPrinterDataMultiString(Printer(), u"", u"OEMJobAccountInfo", list));
}

}  // namespace
