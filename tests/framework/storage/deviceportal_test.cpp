// The job-account portal: the names it accepts and the two printer-data
// values it publishes and reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/storage/deviceportal.h"
#include "framework/util/printerdata.h"
#include "platform/wstring.h"
#include "tests/support/sample_printer.h"

namespace {

class DevicePortalTest : public prntest::SamplePrinterTest {
 protected:
  // Expects the value to exist, so call it after a successful Save; a missing value fails the
  // test.
  std::vector<WString> Info() {
    std::vector<WString> list;
    EXPECT_TRUE(Qvpf::GetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"), list));
    return list;
  }
  WString Value(Qvpf::CDevicePortal& portal, const WString& name) {
    WString value;
    return portal.GetValue(name, value) ? value : WSTR("<none>");
  }
};

TEST_F(DevicePortalTest, SavesModeFlagsAndKeys) {
  // Setting names and stored keys differ: JobOwnerName_Admin is written as UserId and
  // BillingIDPassword_Admin as ChargePassword.
  Qvpf::CDevicePortal portal;
  EXPECT_TRUE(portal.SetValue(WSTR("AccountMode"), WSTR("User")));
  EXPECT_TRUE(portal.SetValue(WSTR("AccountPopup_Admin"), WSTR("On")));
  EXPECT_TRUE(portal.SetValue(WSTR("HideAccountID_Admin"), WSTR("True")));
  // LoginName is what a clear flag stands for, so this line adds nothing to the sum below; loading
  // "Flags=0" in LoadsValuesAndFlags gives it back.
  EXPECT_TRUE(portal.SetValue(WSTR("SpecifyJobOwnerName_Admin"), WSTR("LoginName")));
  EXPECT_TRUE(portal.SetValue(WSTR("HideJobOwnerName_Admin"), WSTR("true")));  // not the exact text
  EXPECT_TRUE(portal.SetValue(WSTR("BillingIDPassword_Admin"), WSTR("c2VjcmV0")));
  EXPECT_TRUE(portal.SetValue(WSTR("JobOwnerName_Admin"), WSTR("alice")));
  ASSERT_TRUE(portal.Save(Printer()));

  // Starts at a value that is neither mode, so the check cannot pass on an untouched variable.
  DWORD mode = 7;
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), WSTR(""), WSTR("OEMJobAccountMode"), mode));
  EXPECT_EQ(mode, 1u);
  // Flags 2 + 16; keys in table order whatever the order they were set.
  EXPECT_EQ(Info(), (std::vector<WString>{WSTR("Flags=18"), WSTR("UserId=alice"), WSTR("ChargePassword=c2VjcmV0")}));

  // User is stored as 1 and Administrator as 0. Since 1 was saved before, reading 0 proves that
  // the second Save replaced it.
  portal.SetValue(WSTR("AccountMode"), WSTR("Administrator"));
  ASSERT_TRUE(portal.Save(Printer()));
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), WSTR(""), WSTR("OEMJobAccountMode"), mode));
  EXPECT_EQ(mode, 0u);
}

TEST_F(DevicePortalTest, AcceptsOnlyAccountNames) {
  Qvpf::CDevicePortal portal;
  EXPECT_FALSE(portal.SetValue(WSTR("PRNID"), WSTR("x")));
  // Names are compared by exact case, and a refused name leaves the portal empty.
  EXPECT_FALSE(portal.SetValue(WSTR("accountmode"), WSTR("User")));
  EXPECT_TRUE(portal.Values().empty());
  WString value;
  EXPECT_FALSE(portal.GetValue(WSTR("AccountMode"), value));
  EXPECT_TRUE(Qvpf::IsAccountSettingName(WSTR("DisplayPreviousAccountSettings_Admin")));
  EXPECT_FALSE(Qvpf::IsAccountSettingName(WSTR("AccountPopup_User")));
}

TEST_F(DevicePortalTest, LoadsValuesAndFlags) {
  ASSERT_TRUE(Qvpf::SetPrinterDataDword(Printer(), WSTR(""), WSTR("OEMJobAccountMode"), 0));
  // The key ends at the first '=', so "UserId=a=b" gives the value "a=b". A string without '=' and
  // an unknown key are skipped without failing the load, and "AccountId=" stores an empty text.
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"),
                                              {WSTR("Flags=0"), WSTR("UserId=a=b"), WSTR("NoEquals"), WSTR("Other=1"),
                                               WSTR("AccountId="), WSTR("Password=cHc=")}));
  Qvpf::CDevicePortal portal;
  // Set beforehand to the opposite of what "Flags=0" means, so that LoginName after the load shows
  // the flag really overwrote it.
  portal.SetValue(WSTR("SpecifyJobOwnerName_Admin"), WSTR("EnterName"));
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, WSTR("AccountMode")), WSTR("Administrator"));
  EXPECT_EQ(Value(portal, WSTR("JobOwnerName_Admin")), WSTR("a=b"));
  EXPECT_EQ(Value(portal, WSTR("AccountID_Admin")), WSTR(""));
  EXPECT_EQ(Value(portal, WSTR("JobOwnerNamePassword_Admin")), WSTR("cHc="));
  EXPECT_EQ(Value(portal, WSTR("SpecifyJobOwnerName_Admin")), WSTR("LoginName"));
  EXPECT_EQ(Value(portal, WSTR("AccountPopup_Admin")), WSTR("Off"));
  EXPECT_EQ(Value(portal, WSTR("DisplayPreviousAccountSettings_Admin")), WSTR("False"));
  EXPECT_EQ(Value(portal, WSTR("BillingID_Admin")), WSTR("<none>"));

  ASSERT_TRUE(Qvpf::SetPrinterDataDword(Printer(), WSTR(""), WSTR("OEMJobAccountMode"), 1));
  // Lacks the "Flags=" key, so its number is not taken as flags, yet the load succeeds and the
  // mode is still read.
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"), {WSTR(" 31junk")}));
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, WSTR("AccountMode")), WSTR("User"));
  // No "Flags" string: the flag settings stay.
  EXPECT_EQ(Value(portal, WSTR("AccountPopup_Admin")), WSTR("Off"));
  // The number is read leniently: the blank is skipped and reading stops at 'j', giving 31 = 16 +
  // 8 + 4 + 2 + 1. This sets the bits behind both settings checked below.
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"), {WSTR("Flags= 31junk")}));
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, WSTR("SpecifyJobOwnerName_Admin")), WSTR("EnterName"));
  EXPECT_EQ(Value(portal, WSTR("HideAccountID_Admin")), WSTR("True"));
}

TEST_F(DevicePortalTest, MissingValuesChangeNothingAndFailedModeWriteStops) {
  Qvpf::CDevicePortal portal;
  portal.SetValue(WSTR("AccountMode"), WSTR("User"));
  // Neither value exists yet; the load still reports success and keeps what was set before.
  EXPECT_TRUE(portal.Load(Printer()));
  EXPECT_EQ(Value(portal, WSTR("AccountMode")), WSTR("User"));

  // Without the right to change the printer's data nothing is written.
  Qvpf::CDevicePortal other;
  other.SetValue(WSTR("JobOwnerName_Admin"), WSTR("bob"));
  // A handle opened with use access alone cannot set printer data, so the first write, the mode,
  // fails and ends the save.
  EXPECT_FALSE(other.Save(Open(PRINTER_ACCESS_USE)));
  std::vector<WString> list;
  // Read through the ordinary handle, where failure means the value was never created. Info() is
  // no help here, as it expects success.
  EXPECT_FALSE(Qvpf::GetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"), list));
}

}  // namespace
