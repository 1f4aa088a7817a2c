// The device-information, text and time adapters through the settings
// manager, over small descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_deviceinfo.h"

namespace ddmtest {
namespace {

class DdmDeviceInfoTest : public DdmAdapterTest {
 protected:
  static std::string ModelId(const std::string& value) { return "*ModelID: " + value + "\n"; }
  static std::string Numbers(const std::string& address = "", const std::string& mailbox = "",
                             const std::string& time = "0") {
    return TextFeature("NetworkAddress", address, 256) + TextFeature("MailboxNumber", mailbox, 8) +
           TextFeature("DelayedPrintTime", time, 16);
  }
};

// The devmode's own fields, from the devmode given or else the public one;
// the read-only values take any write and keep what they are.
TEST_F(DdmDeviceInfoTest, DeviceFactsComeFromTheDevmodeAndIgnoreWrites) {
  manager_ = Make(ModelId("0x7B0") + PdlKind("PCL"));
  std::memcpy(PublicDevmode()->dmDeviceName, u"Office Printer", sizeof(u"Office Printer"));
  PublicDevmode()->dmSpecVersion = 0x401;
  EXPECT_EQ(Text(1), "Office Printer");
  EXPECT_EQ(Read(2), 0x401);
  EXPECT_EQ(Read(5137), 1968);
  EXPECT_EQ(SetText(1, "Other"), S_OK);
  EXPECT_EQ(Set(2, 7), S_OK);
  EXPECT_EQ(Set(5137, 7), S_OK);
  EXPECT_EQ(Text(1), "Office Printer");
  EXPECT_EQ(Read(2), 0x401);
  EXPECT_EQ(Read(5137), 1968);

  // A name that fills its 32 characters has no terminator of its own.
  for (char16_t& c : PublicDevmode()->dmDeviceName) c = u'N';
  EXPECT_EQ(Text(1), std::string(32, 'N'));

  // Without a devmode, the public one answers; without either, nothing.
  int32_t version = 0;
  ASSERT_EQ(manager_->GetDdmInt(nullptr, 0, 2, &version), S_OK);
  EXPECT_EQ(version, 0x401);
  Qvpf::CDeviceModelMgrDdm bare;
  Qvpf::CDdmAdpt_DeviceName deviceName(&bare, Qvpf::kDdmText, 64);
  Qvpf::CDdmAdpt_SpecVersion specVersion(&bare, Qvpf::kDdmInteger, 0);
  std::u16string name;
  EXPECT_EQ(deviceName.GetTextW(nullptr, 0, 1, name), E_FAIL);
  EXPECT_EQ(specVersion.GetInt(nullptr, 0, 2, &version), E_FAIL);
  // A devmode too short for the fields is not read past its size.
  EXPECT_EQ(specVersion.GetInt(PublicDevmode(), 64, 2, &version), E_FAIL);
}

TEST_F(DdmDeviceInfoTest, ModelNumberIsReadInEitherBase) {
  for (const char* text : {"0x7B0", "1968", "0X7b0"}) {
    manager_ = Make(ModelId(text) + PdlKind("PCL"));
    EXPECT_EQ(Read(5137), 1968) << text;
  }
  manager_ = Make(PdlKind("PCL"));
  EXPECT_EQ(Read(5137), -999);
}

TEST_F(DdmDeviceInfoTest, NetworkAddressIsToldByItsColon) {
  manager_ = Make(PdlKind("PCL") + Numbers("192.168.0.10"));
  EXPECT_EQ(Text(8209), "192.168.0.10");
  EXPECT_EQ(Text(8213), "");
  // Either identifier stores what it is given, unchecked.
  ASSERT_EQ(SetText(8209, "fe80::1"), S_OK);
  EXPECT_EQ(Current("NetworkAddress"), "fe80::1");
  EXPECT_EQ(Text(8209), "");
  EXPECT_EQ(Text(8213), "fe80::1");
  // The empty text keeps the address.
  ASSERT_EQ(SetText(8213, ""), S_OK);
  EXPECT_EQ(Current("NetworkAddress"), "fe80::1");
  int32_t kind = -1;
  EXPECT_EQ(manager_->GetDdmValueSize(8213, &kind), 42);
  EXPECT_EQ(kind, Qvpf::kDdmValueText);

  // Without the feature the reads fail.
  manager_ = Make(PdlKind("PCL"));
  EXPECT_EQ(Text(8209), "<fails>");
  EXPECT_EQ(Text(435), "<fails>");
}

TEST_F(DdmDeviceInfoTest, MailboxNumberTakesTheEmptyText) {
  manager_ = Make(PdlKind("PCL") + Numbers("", "12"));
  EXPECT_EQ(Text(435), "12");
  ASSERT_EQ(SetText(435, "0042"), S_OK);
  EXPECT_EQ(Current("MailboxNumber"), "0042");
  // Five characters with the terminator: four fit.
  EXPECT_EQ(SetText(435, "12345"), E_FAIL);
  ASSERT_EQ(SetText(435, ""), S_OK);
  EXPECT_EQ(Current("MailboxNumber"), "");
}

// One number holds hour x 256 + minute; an hour or minute that no clock
// shows is refused, and the text is rewritten in decimal.
TEST_F(DdmDeviceInfoTest, DelayedPrintTimeSplitsOneNumber) {
  manager_ = Make(PdlKind("PCL") + Numbers("", "", "5150"));
  EXPECT_EQ(Read(451), 20);
  EXPECT_EQ(Read(452), 30);
  ASSERT_EQ(Set(452, 45), S_OK);
  EXPECT_EQ(Current("DelayedPrintTime"), "5165");
  for (const auto& [id, value] : {std::pair{451, 300}, std::pair{451, 24}, std::pair{451, -1}, std::pair{452, 60},
                                  std::pair{452, 256 + 5}})
    EXPECT_EQ(Set(static_cast<WORD>(id), value), E_FAIL) << id << "=" << value;
  EXPECT_EQ(Current("DelayedPrintTime"), "5165");
  ASSERT_EQ(Set(451, 23), S_OK);
  EXPECT_EQ(Current("DelayedPrintTime"), std::to_string(23 * 256 + 45));

  Choose("DelayedPrintTime", "0x141E");
  EXPECT_EQ(Read(451), 20);
  EXPECT_EQ(Read(452), 30);
  ASSERT_EQ(Set(452, 31), S_OK);
  EXPECT_EQ(Current("DelayedPrintTime"), "5151");

  // A text that is no number counts as 0.
  Choose("DelayedPrintTime", "soon");
  EXPECT_EQ(Read(451), 0);
  EXPECT_EQ(Read(452), 0);
  ASSERT_EQ(Set(451, 7), S_OK);
  EXPECT_EQ(Current("DelayedPrintTime"), "1792");

  manager_ = Make(PdlKind("PCL"));
  EXPECT_EQ(Read(451), -999);
  EXPECT_EQ(Set(452, 1), E_FAIL);
}

}  // namespace
}  // namespace ddmtest
