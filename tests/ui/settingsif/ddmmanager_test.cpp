// The settings manager: adapters made once, routing by the first
// registration, the union of identifiers with its repeats, the answers for
// an identifier nobody serves, and the table-driven adapter's mechanism.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadapter_simplemap.h"
#include "ui/settingsif/ddmadpt_multiids.h"

namespace ddmtest {
namespace {

const std::string kTone =
    "*Feature: Tone\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: BYTE\n *DdmMap: 40\n"
    " *DefaultOption: Light\n"
    " *Option: Light\n {\n  *DdmMap: 1\n }\n *Option: Dark\n {\n  *DdmMap: 2\n }\n"
    " *Option: Loud\n {\n }\n}\n";

// Tone through three identifiers: 40 (which the description maps as well),
// 41 and 42.
const Qvpf::DdmMultiIdRecord kToneRecord = {"Tone", 40, 41, 42};
const Qvpf::DdmMultiIdRow kToneRows[] = {
    {"Light", 10, 100, 7},
    {"Dark", 20, 200, 7},
    {"Light", 30, 300, 8},
};

std::unique_ptr<Qvpf::CDdmAdpt_MultiIDs> ToneAdapter(Qvpf::CDeviceModelMgrDdm& manager) {
  auto adapter = std::make_unique<Qvpf::CDdmAdpt_MultiIDs>(&manager, Qvpf::kDdmPickOne, 0);
  adapter->SetTable(&kToneRecord, kToneRows, std::size(kToneRows));
  return adapter;
}

// The factory makes only the classes that exist, and only at the first
// load: a later load keeps the same adapters.
TEST_F(DdmTextTest, AdaptersAreMadeOnceAtTheFirstLoad) {
  auto description = Describe(PdlKind("PCL") + kTone);
  Qvpf::CDeviceModelMgrDdm manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(false), S_OK);
  EXPECT_FALSE(manager.AdaptersCreated());
  EXPECT_EQ(manager.FindAdapter(40), nullptr);
  manager.LoadSettings(Printer(), 2, false);
  ASSERT_TRUE(manager.AdaptersCreated());
  const size_t made = manager.Adapters().size();
  ASSERT_GE(made, 1u);
  Qvpf::CDdmAdapter* generic = manager.Adapters().front().get();
  EXPECT_NE(dynamic_cast<Qvpf::CDdmAdapter_SimpleMap*>(generic), nullptr);
  EXPECT_NE(manager.DdmFeature(), nullptr);
  EXPECT_EQ(manager.FindAdapter(40), generic);
  manager.LoadSettings(Printer(), 1, false);
  ASSERT_EQ(manager.Adapters().size(), made);
  EXPECT_EQ(manager.Adapters().front().get(), generic);
}

// An identifier two adapters report is listed by each and served by the
// first to register; the second serves only what it alone reports.
TEST_F(DdmTextTest, FirstRegistrationServesAndRepeatsAreListed) {
  auto manager = Make(PdlKind("PCL") + kTone);
  auto tone = ToneAdapter(*manager);
  Qvpf::CDdmAdapter* toneAdapter = tone.get();
  manager->RegisterAdapter(std::move(tone));
  std::vector<uint16_t> ids{5};
  manager->GetDdmIds(ids);
  // The caller's list, the generic adapter's, the factory's others, ours.
  ASSERT_GE(ids.size(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(ids.begin(), ids.begin() + 2), (std::vector<uint16_t>{5, 40}));
  EXPECT_EQ(std::vector<uint16_t>(ids.end() - 3, ids.end()), (std::vector<uint16_t>{40, 41, 42}));
  EXPECT_EQ(manager->FindAdapter(40), manager->Adapters().front().get());
  EXPECT_EQ(manager->FindAdapter(41), toneAdapter);

  DEVMODEW* devmode = PublicDevmode();
  int32_t value = 0;
  ASSERT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 40, &value), S_OK);
  EXPECT_EQ(value, 1);  // the description's number, not the table's 10
  ASSERT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 41, &value), S_OK);
  EXPECT_EQ(value, 100);
}

TEST_F(DdmTextTest, UnservedIdentifierAnswersNothing) {
  auto manager = Make(PdlKind("PCL") + kTone);
  DEVMODEW* devmode = PublicDevmode();
  const WORD id = 999;
  int32_t value = 0;
  char text[8] = {};
  DWORD length = sizeof text;
  const char16_t* wide = nullptr;
  LOGFONTW fontW{};
  LOGFONTA fontA{};
  EXPECT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), id, 1), E_FAIL);
  EXPECT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), id, &value), E_FAIL);
  EXPECT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), id, "a", 2), E_FAIL);
  EXPECT_EQ(manager->GetDdmTextW(devmode, sizeof(DEVMODEW), id, &wide), E_FAIL);
  EXPECT_EQ(manager->GetDdmTextA(devmode, sizeof(DEVMODEW), id, text, &length), E_FAIL);
  EXPECT_EQ(manager->SetDdmLogfontW(id, fontW), E_FAIL);
  EXPECT_EQ(manager->SetDdmLogfontA(id, fontA), E_FAIL);
  EXPECT_EQ(manager->GetDdmLogfontW(id, &fontW), E_FAIL);
  EXPECT_EQ(manager->GetDdmLogfontA(id, &fontA), E_FAIL);
  int32_t kind = 77;
  EXPECT_EQ(manager->GetDdmValueSize(id, &kind), 0);
  EXPECT_EQ(kind, 77);
  std::vector<int32_t> values{1, 2};
  EXPECT_FALSE(manager->EnumDdmValues(id, values));
  EXPECT_TRUE(values.empty());
  // A pick-one setting has no text and no font.
  EXPECT_EQ(manager->GetDdmTextW(devmode, sizeof(DEVMODEW), 40, &wide), E_FAIL);
  EXPECT_EQ(manager->GetDdmLogfontA(40, &fontA), E_FAIL);
}

// The table-driven adapter: the first row of a value chooses the option,
// the first row of the current option gives the value of the identifier's
// column, and an option the table lacks cannot be read.
TEST_F(DdmTextTest, TableDrivenAdapterMapsColumnsOntoOptions) {
  auto manager = Make(PdlKind("PCL") + kTone);
  auto adapter = ToneAdapter(*manager);
  DEVMODEW* devmode = PublicDevmode();
  int32_t value = 0;
  ASSERT_EQ(adapter->SetInt(devmode, sizeof(DEVMODEW), 41, 200), S_OK);
  EXPECT_EQ(Option(*manager, "Tone"), "Dark");
  ASSERT_EQ(adapter->GetInt(devmode, sizeof(DEVMODEW), 42, &value), S_OK);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(adapter->SetInt(devmode, sizeof(DEVMODEW), 42, 8), S_OK);
  EXPECT_EQ(Option(*manager, "Tone"), "Light");
  ASSERT_EQ(adapter->GetInt(devmode, sizeof(DEVMODEW), 40, &value), S_OK);
  EXPECT_EQ(value, 10);  // the first row of "Light"
  EXPECT_EQ(adapter->SetInt(devmode, sizeof(DEVMODEW), 41, 20), E_FAIL);
  EXPECT_EQ(adapter->SetInt(devmode, sizeof(DEVMODEW), 43, 10), E_FAIL);
  EXPECT_EQ(adapter->GetInt(devmode, sizeof(DEVMODEW), 43, &value), E_FAIL);
  ASSERT_EQ(manager->SetOptionString("Tone", "Loud"), S_OK);
  EXPECT_EQ(adapter->GetInt(devmode, sizeof(DEVMODEW), 40, &value), E_FAIL);

  std::vector<int32_t> values{8};
  ASSERT_TRUE(adapter->EnumValues(42, values));
  EXPECT_EQ(values, (std::vector<int32_t>{8, 7}));
  EXPECT_FALSE(adapter->EnumValues(42, values));  // nothing new
  EXPECT_FALSE(adapter->EnumValues(43, values));
  EXPECT_TRUE(adapter->Handles(42));
  EXPECT_FALSE(adapter->Handles(43));
  EXPECT_TRUE(adapter->IsOptionAvailable("Tone", "Dark"));
  EXPECT_FALSE(adapter->IsOptionAvailable("Tone", "dark"));
  EXPECT_FALSE(adapter->IsOptionAvailable("NoSuchFeature", "Dark"));
  int32_t kindValue = 0;
  Qvpf::DdmValueKind kind = Qvpf::kDdmValueText;
  kindValue = adapter->GetValueSize(41, &kind);
  EXPECT_EQ(kindValue, 4);
  EXPECT_EQ(kind, Qvpf::kDdmValueInt);

  // Without a table it serves nothing.
  Qvpf::CDdmAdpt_MultiIDs empty(manager.get(), Qvpf::kDdmPickOne, 0);
  std::vector<uint16_t> ids;
  empty.GetFeatureIds(ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(empty.SetInt(devmode, sizeof(DEVMODEW), 40, 10), E_FAIL);
  EXPECT_EQ(empty.GetInt(devmode, sizeof(DEVMODEW), 40, &value), E_FAIL);
  EXPECT_FALSE(empty.EnumValues(40, values));
}

}  // namespace
}  // namespace ddmtest
