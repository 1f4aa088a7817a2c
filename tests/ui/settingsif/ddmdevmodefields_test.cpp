// The devmode-field and information adapters: the public DEVMODE's fields
// by identifier, the driver's version and the printer's driver name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_devmodefields.h"

namespace ddmtest {
namespace {

// Drives numbered settings through a manager and checks which DEVMODE member, version number or
// driver name answers. The fixture owns a manager for a PCL description and a byte buffer used as
// the devmode passed with a call. Set and Read hand that buffer over with the full structure size,
// and the tests then look at its members directly to see where a value went. Read with a null
// devmode reaches the manager's own public DEVMODE instead. The last test builds its own managers,
// one per page description language.
class DdmDevmodeFieldsTest : public DdmTextTest {
 protected:
  void SetUp() override {
    DdmTextTest::SetUp();
    manager_ = Make(PdlKind("PCL"));
    devmode_ = NewDevmode();
    Devmode()->dmPrintQuality = 600;
    Devmode()->dmYResolution = 600;
  }
  // The pointer leads into the vector's storage, so devmode_ must not be resized while it is in
  // use.
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
  HRESULT Set(WORD id, int32_t value) { return manager_->SetDdmInt(Devmode(), sizeof(DEVMODEW), id, value); }
  // The value read, or -999 when the read fails.
  int32_t Read(WORD id, DEVMODEW* devmode) {
    int32_t value = -999;
    return manager_->GetDdmInt(devmode, sizeof(DEVMODEW), id, &value) == S_OK ? value : -999;
  }
  int32_t Read(WORD id) { return Read(id, Devmode()); }

  std::unique_ptr<TestDdmManager> manager_;
  std::vector<BYTE> devmode_;
};

TEST_F(DdmDevmodeFieldsTest, FieldsByIdentifier) {
  struct Case {
    WORD id;
    int32_t value;
    HRESULT result;
    int32_t readBack;
  };
  // A 16-bit field refuses a value it cannot hold and keeps its own.
  for (const Case& c : {Case{6, 0x12345678, S_OK, 0x12345678}, Case{10, 2100, S_OK, 2100}, Case{9, 2970, S_OK, 2970},
                        Case{9, 0x12970, E_FAIL, 2970}, Case{9, 40000, E_FAIL, 2970}, Case{9, -32769, E_FAIL, 2970},
                        Case{20, -4, S_OK, -4}, Case{21, 1200, S_OK, 1200}, Case{21, 32767, S_OK, 32767},
                        Case{21, 32768, E_FAIL, 32767}}) {
    // Row order matters, since a refused row expects what an earlier one stored. 0x12970 cut to 16
    // bits would read back as 10608, so 2970 shows a refusal and not a truncation.
    EXPECT_EQ(Set(c.id, c.value), c.result) << c.id << " " << c.value;
    EXPECT_EQ(Read(c.id), c.readBack) << c.id << " " << c.value;
  }
  EXPECT_EQ(Devmode()->dmFields, 0x12345678u);
  EXPECT_EQ(Devmode()->dmPaperWidth, 2100);
  EXPECT_EQ(Devmode()->dmPrintQuality, -4);
  EXPECT_EQ(Devmode()->dmYResolution, 32767);

  // Without a devmode of the call the manager's public DEVMODE answers;
  // with neither, nothing does.
  PublicDevmode()->dmFields = 7;
  EXPECT_EQ(Read(6, nullptr), 7);
  manager_->SetPublicDevmode(nullptr);
  EXPECT_EQ(Read(6, nullptr), -999);
  EXPECT_EQ(manager_->SetDdmInt(nullptr, 0, 6, 1), E_FAIL);
  // A devmode of the call too small for its public part is not touched.
  int32_t value = 0;
  // In the standard layout dmPaperWidth starts at byte 82, inside the 100 bytes declared, so the
  // refusal goes by the size of the whole public part and not by the field's place.
  EXPECT_EQ(manager_->GetDdmInt(Devmode(), 100, 10, &value), E_FAIL);
  EXPECT_EQ(manager_->SetDdmInt(Devmode(), 100, 10, 5), E_FAIL);
  EXPECT_EQ(Devmode()->dmPaperWidth, 2100);
}

TEST_F(DdmDevmodeFieldsTest, QualityAndResolutionInOneNumber) {
  // Both halves start at 600 in SetUp: 600 * 65536 + 600 = 39322200.
  EXPECT_EQ(Read(14), 39322200);
  // A write takes the high half alone; the 5 in the low half does not reach dmYResolution.
  ASSERT_EQ(Set(14, 1200 * 65536 + 5), S_OK);
  EXPECT_EQ(Devmode()->dmPrintQuality, 1200);
  EXPECT_EQ(Devmode()->dmYResolution, 600);
  EXPECT_EQ(Read(14), 1200 * 65536 + 600);
  ASSERT_EQ(Set(14, -4 * 65536 + 600), S_OK);  // DMRES_HIGH
  EXPECT_EQ(Devmode()->dmPrintQuality, -4);
  EXPECT_EQ(Read(14), -261544);
  // The extremes wrap as 32 bits do, without overflow.
  Devmode()->dmPrintQuality = -32768;
  Devmode()->dmYResolution = -1;
  // -32768 * 65536 - 1 is one below the 32-bit minimum and wraps to the maximum. The resolution is
  // added with its sign; merely placing its 16 bits in the low half would give 0x8000FFFF.
  EXPECT_EQ(Read(14), 0x7FFFFFFF);
}

TEST_F(DdmDevmodeFieldsTest, VersionsAreReadOnly) {
  // 6 * 4096 + 4 * 64 + 3 = 24835.
  EXPECT_EQ(Qvpf::PackDdmDriverVersion("6.4.3.0"), 24835);
  EXPECT_EQ(Qvpf::PackDdmDriverVersion("6.4"), 6 << 12);
  // Parts that are too large lose their high bits instead of spilling into a neighbour: 17 becomes
  // 1, 64 becomes 0 and 65 becomes 1.
  EXPECT_EQ(Qvpf::PackDdmDriverVersion("17.64.65.1"), (1 << 12) | 1);
  EXPECT_EQ(Qvpf::PackDdmDriverVersion(""), 0);
  Devmode()->dmDriverVersion = 0xFE01;
  // The version is read as unsigned: 65025, not -511.
  EXPECT_EQ(Read(3), 0xFE01);
  for (WORD id : {258, 257, 8204, 1793}) EXPECT_EQ(Read(id), 24835) << id;
  // S_OK here means accepted, not stored; the reads below find the old numbers.
  for (WORD id : {3, 258, 257}) EXPECT_EQ(Set(id, 1), S_OK) << id;
  EXPECT_EQ(Devmode()->dmDriverVersion, 0xFE01);
  EXPECT_EQ(Read(258), 24835);
}

TEST_F(DdmDevmodeFieldsTest, FormNameOfThirtyOneCharacters) {
  const std::string name31(31, 'F');
  ASSERT_EQ(manager_->SetDdmTextA(Devmode(), sizeof(DEVMODEW), 19, name31.c_str(), 32), S_OK);
  EXPECT_EQ(std::u16string(Devmode()->dmFormName), std::u16string(31, u'F'));
  const std::string name32(32, 'G');
  // With 32 characters there is no room for the terminator, so the name is refused whole and the
  // earlier one stays.
  EXPECT_EQ(manager_->SetDdmTextA(Devmode(), sizeof(DEVMODEW), 19, name32.c_str(), 32), E_FAIL);
  EXPECT_EQ(std::u16string(Devmode()->dmFormName), std::u16string(31, u'F'));
  // A field without its terminator reads to its end.
  for (char16_t& c : Devmode()->dmFormName) c = u'H';
  const char16_t* text = nullptr;
  ASSERT_EQ(manager_->GetDdmTextW(Devmode(), sizeof(DEVMODEW), 19, &text), S_OK);
  EXPECT_EQ(std::u16string(text), std::u16string(32, u'H'));
  int32_t kind = -1;
  EXPECT_EQ(manager_->GetDdmValueSize(19, &kind), 32);
  EXPECT_EQ(kind, Qvpf::kDdmValueText);
  EXPECT_EQ(Read(19), -999);
}

TEST_F(DdmDevmodeFieldsTest, ModelNameIsThePrintersDriver) {
  char name[32];
  DWORD length = sizeof name;
  // The name comes through the printer handle, so a null devmode of size 0 is enough.
  ASSERT_EQ(manager_->GetDdmTextA(nullptr, 0, 259, name, &length), S_OK);
  EXPECT_STREQ(name, "QV Color MFP C4510 PS");
  EXPECT_EQ(manager_->SetDdmTextA(nullptr, 0, 259, "Other", 32), S_OK);
  ASSERT_EQ(manager_->GetDdmTextA(nullptr, 0, 259, name, &length), S_OK);
  EXPECT_STREQ(name, "QV Color MFP C4510 PS");
  manager_->SetPrinterHandle(nullptr);
  EXPECT_EQ(manager_->GetDdmTextA(nullptr, 0, 259, name, &length), E_FAIL);
}

TEST_F(DdmTextTest, FewColorPrintByPdlKind) {
  for (const char* pdl : {"PCL", "KTVN", "QDN"}) {
    auto manager = Make(PdlKind(pdl));
    int32_t value = -1;
    ASSERT_EQ(manager->GetDdmInt(nullptr, 0, 5126, &value), S_OK);
    EXPECT_EQ(value, 516) << pdl;
    ASSERT_EQ(manager->GetDdmInt(nullptr, 0, 5153, &value), S_OK);
    EXPECT_EQ(value, std::strcmp(pdl, "QDN") == 0 ? 1 : 0) << pdl;
    EXPECT_EQ(manager->SetDdmInt(nullptr, 0, 5153, 7), S_OK);
  }
  // PostScript has no few-colour print adapter.
  EXPECT_EQ(Make(PdlKind("PS"))->FindAdapter(5126), nullptr);
}

}  // namespace
}  // namespace ddmtest
