// The tray paper adapter on the PostScript sample: the paper-size codes of
// its "OutputPaperSize" options and of the spooler's forms, the custom
// size and its refresh, on a session's devmode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/paper/form.h"
#include "framework/util/strutil.h"
#include "platform/winspool.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_trays.h"

namespace ddmtest {
namespace {

WORD SizeAt(int position) { return Qvpf::TrayPaperId(Qvpf::kTrayPaperSize, position); }
WORD WidthAt(int position) { return Qvpf::TrayPaperId(Qvpf::kTrayPaperWidth, position); }
WORD LengthAt(int position) { return Qvpf::TrayPaperId(Qvpf::kTrayPaperLength, position); }

class DdmSampleTraysTest : public DdmSampleTest {
 protected:
  void SetUp() override {
    Qvpf::ReleaseFormRegistry();
    DdmSampleTest::SetUp();
  }
  void TearDown() override {
    DdmSampleTest::TearDown();
    Qvpf::ReleaseFormRegistry();
  }

  HRESULT Set(WORD id, int32_t value) { return manager_->SetDdmInt(Devmode(), DevmodeSize(), id, value); }
  // The value read, or -999 when the read fails or gives nothing.
  int32_t Read(WORD id) {
    int32_t value = -999;
    return manager_->GetDdmInt(Devmode(), DevmodeSize(), id, &value) == S_OK ? value : -999;
  }
  void Choose(const char* feature, const std::string& option) {
    ASSERT_EQ(manager_->SetOptionInDevmode(Devmode(), DevmodeSize(), feature, option.c_str()), S_OK)
        << feature << " " << option;
  }
  std::string Current(const char* feature) {
    const char* option = nullptr;
    if (manager_->GetOptionFromDevmode(Devmode(), DevmodeSize(), feature, &option) != S_OK || option == nullptr)
      return "<fails>";
    return option;
  }
  std::vector<Qvpf::FormRecord> Forms() {
    std::vector<Qvpf::FormRecord> forms;
    Qvpf::GetFormRegistry(manager_.get())->CollectForms(forms, Qvpf::kFormSelectAll, false);
    return forms;
  }
  // A user form of the spooler's database (thousandths of a millimetre),
  // seen by the registry at once.
  void AddSpoolerForm(const std::u16string& name, LONG width, LONG height) {
    FORM_INFO_1W info = {};
    info.Flags = FORM_USER;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.Size = {width, height};
    info.ImageableArea = {0, 0, width, height};
    ASSERT_TRUE(AddFormW(Printer(), 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    Qvpf::GetFormRegistry(manager_.get())->Reload();
  }
};

TEST_F(DdmSampleTraysTest, PaperSizesTravelAsTheirCodes) {
  const std::pair<const char*, int32_t> reads[] = {{"A4", 9},           {"A5", 11},   {"Letter", 1}, {"B5", 13},
                                                   {"*Size:1000,2000", 275}, {"Foolscap", 273}, {"", 273}};
  for (const auto& [option, code] : reads) {
    Choose("PaperSize_Tray1", option);
    EXPECT_EQ(Read(SizeAt(1)), code) << option;
  }
  const std::pair<int32_t, const char*> writes[] = {
      {1, "Letter"}, {11, "A5"}, {273, "*Undefined"}, {0, "*Undefined"}, {9, "A4"}};
  for (const auto& [code, option] : writes) {
    ASSERT_EQ(Set(SizeAt(1), code), S_OK) << code;
    EXPECT_EQ(Current("PaperSize_Tray1"), option) << code;
  }
  // A code that no size carries writes nothing, nor is "SameAsPaperSize"
  // (267) a paper.
  for (const int32_t code : {4000, 267, -1}) EXPECT_EQ(Set(SizeAt(1), code), E_FAIL) << code;
  EXPECT_EQ(Current("PaperSize_Tray1"), "A4");

  // The sample's feeder offers two trays: an undefined paper in tray 7 or
  // 8 is still a tray's.
  for (const char* tray : {"PaperSize_Tray7", "PaperSize_Tray8"}) Choose(tray, "*Undefined");
  EXPECT_EQ(Read(SizeAt(7)), 273);
  EXPECT_EQ(Read(SizeAt(11)), 273);
  EXPECT_EQ(Read(SizeAt(9)), 0);
}

// The custom size takes the first form within 10 mm either way round; a
// form code names a place in the form list, the common forms first.
TEST_F(DdmSampleTraysTest, CustomSizesAndFormCodesFollowTheFormList) {
  ASSERT_TRUE(Forms().empty());
  AddSpoolerForm(u"Wide", 220100, 297000);  // 10.1 mm wider: no fit
  ASSERT_EQ(Set(SizeAt(1), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), "*Size:210000,297000");
  EXPECT_EQ(Read(SizeAt(1)), 275);
  AddSpoolerForm(u"Fits", 220000, 297000);  // exactly 10 mm wider
  AddSpoolerForm(u"Exact", 210000, 297000);
  for (int i = 0; i < 3; ++i) AddSpoolerForm(u"Card" + Qvpf::Utf8ToWide(std::to_string(i)), 100000, 150000);
  std::vector<Qvpf::FormRecord> forms = Forms();
  ASSERT_EQ(forms.size(), 6u);
  ASSERT_EQ(Set(SizeAt(1), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), forms[1].optionName);
  EXPECT_EQ(Read(SizeAt(1)), 263);
  // Turned: a 297 x 210 tray fits the same form.
  Choose("PaperWidth_Tray2", "297000");
  Choose("PaperLength_Tray2", "210000");
  ASSERT_EQ(Set(SizeAt(2), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray2"), forms[1].optionName);
  // Nothing near 50 x 50 mm.
  Choose("PaperWidth_Tray3", "50000");
  Choose("PaperLength_Tray3", "50000");
  ASSERT_EQ(Set(SizeAt(3), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray3"), "*Size:50000,50000");
  EXPECT_EQ(Read(SizeAt(3)), 275);

  ASSERT_EQ(Set(SizeAt(1), 262), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), forms[0].optionName);
  ASSERT_EQ(Set(SizeAt(1), 287), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), forms[5].optionName);
  // Beyond the list: nothing changes, and the call answers S_OK.
  for (const int32_t code : {288, 290, 301}) {
    ASSERT_EQ(Set(SizeAt(1), code), S_OK) << code;
    EXPECT_EQ(Current("PaperSize_Tray1"), forms[5].optionName) << code;
  }

  // A per-user form comes after the common ones and reads 275 even when it
  // was written by its code.
  Qvpf::FormRecord local;
  local.formType = Qvpf::kFormTypeLocal;
  local.formName = u"Mine";
  local.width = 100000;
  local.height = 200000;
  ASSERT_TRUE(Qvpf::GetFormRegistry(manager_.get())->AddForm(local));
  forms = Forms();
  ASSERT_EQ(forms.size(), 7u);
  ASSERT_EQ(forms[6].formType, Qvpf::kFormTypeLocal);
  const std::pair<size_t, int32_t> reads[] = {{0, 262}, {2, 264}, {4, 266}, {5, 287}, {6, 275}};
  for (const auto& [index, code] : reads) {
    Choose("PaperSize_Tray1", forms[index].optionName);
    EXPECT_EQ(Read(SizeAt(1)), code) << index;
  }
  ASSERT_EQ(Set(SizeAt(1), 288), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), forms[6].optionName);
  EXPECT_EQ(Read(SizeAt(1)), 275);
}

// A custom size follows a new width or length of its tray; a named size
// keeps its name. Under "HCF2" position 17 is tray 7 for both.
TEST_F(DdmSampleTraysTest, CustomSizeFollowsItsTray) {
  Choose("HCFTray", "HCF2");
  Choose("PaperWidth_Tray7", "123400");
  Choose("PaperLength_Tray7", "234500");
  ASSERT_EQ(Set(SizeAt(17), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray7"), "*Size:123400,234500");
  ASSERT_EQ(Set(WidthAt(17), 1300), S_OK);
  EXPECT_EQ(Current("PaperWidth_Tray7"), "130000");
  EXPECT_EQ(Current("PaperSize_Tray7"), "*Size:130000,234500");
  ASSERT_EQ(Set(LengthAt(17), 2000), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray7"), "*Size:130000,200000");
  EXPECT_EQ(Read(SizeAt(17)), 275);
  EXPECT_EQ(Read(SizeAt(7)), 0);

  ASSERT_EQ(Set(WidthAt(2), 1000), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray2"), "A4");
  // A width that is no 32-bit number counts as 0.
  Choose("PaperWidth_Tray1", "99999999999");
  EXPECT_EQ(Read(WidthAt(1)), -999);
  ASSERT_EQ(Set(SizeAt(1), 275), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), "*Size:0,297000");
  // The extremes of 32 bits stay within the text's 31 characters.
  ASSERT_EQ(Set(WidthAt(1), INT32_MIN / 100), S_OK);
  ASSERT_EQ(Set(LengthAt(1), INT32_MIN / 100), S_OK);
  EXPECT_EQ(Current("PaperSize_Tray1"), "*Size:-2147483600,-2147483600");
}

}  // namespace
}  // namespace ddmtest
