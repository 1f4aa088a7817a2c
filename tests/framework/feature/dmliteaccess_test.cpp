// The light feature access over the sample printer: its layout against the
// storage engine's (computed and cached), values in the private devmode,
// printer data, the public DEVMODE and the core, the checks on outside
// input, and the locks of a customized driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/storage/featuredatacache.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/preservationstores.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/printerdata.h"
#include "platform/testhooks.h"
#include "platform/wingdi.h"
#include "tests/framework/feature/feature_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using featuretest::FakeCoreHelper;
using Qvpf::CDMLiteAccess;
using Qvpf::FeatureLayoutRecord;
using Qvpf::LiteLayoutRecord;

// A private devmode section: the 28-byte header with the signature and the
// section size, then a zeroed feature area of `areaSize` bytes.
std::vector<BYTE> MakeSection(DWORD areaSize) {
  std::vector<BYTE> section(Qvpf::kOemPrivateHeaderSize + areaSize, 0);
  Qvpf::OemPrivateDevmodeHeader header{};
  header.size = static_cast<DWORD>(section.size());
  header.signature = Qvpf::kOemPrivateSignature;
  header.version = Qvpf::PackVersionCode(Qvpf::kDriverVersionText);
  header.sizeCopy = header.size;
  header.signatureCopy = header.signature;
  header.versionCopy = header.version;
  std::memcpy(section.data(), &header, sizeof(header));
  return section;
}

DEVMODEW MakePublicDevmode() {
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = 0;
  dm.dmOrientation = 1;
  dm.dmCopies = 3;
  return dm;
}

const LiteLayoutRecord* Find(const std::vector<LiteLayoutRecord>& list, const std::string& name) {
  for (const LiteLayoutRecord& r : list)
    if (r.name == name) return &r;
  return nullptr;
}

std::vector<BYTE> RecordBytes(const std::vector<FeatureLayoutRecord>& records) {
  std::vector<BYTE> bytes(records.size() * sizeof(FeatureLayoutRecord));
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

class DMLiteAccessTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCorePostScript);
  }
  void TearDown() override {
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  std::vector<FeatureLayoutRecord> Layout(int32_t category, DWORD* area = nullptr) {
    std::vector<FeatureLayoutRecord> records;
    EXPECT_TRUE(Qvpf::ComputeFeatureLayout(Description(), category, records, area));
    return records;
  }

  void ExpectSameLayout(const std::vector<LiteLayoutRecord>& lite, const std::vector<FeatureLayoutRecord>& records) {
    ASSERT_EQ(lite.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      const Qvpf::NodeHandle node{nullptr, records[i].featureNode};
      EXPECT_EQ(lite[i].name, Description()->GetNodeValue(&node)) << i;
      EXPECT_EQ(lite[i].node.index, records[i].featureNode) << i;
      EXPECT_EQ(lite[i].size, records[i].ByteSize()) << lite[i].name;
      EXPECT_EQ(lite[i].offset, records[i].offset) << lite[i].name;
    }
  }

  void WriteCache(const WCHAR* name, const std::vector<BYTE>& bytes, DWORD identity) {
    ASSERT_TRUE(Qvpf::SetPrinterDataBinary(Printer(), WSTR(""), name, bytes));
    Qvpf::CFeatureDataCache cache;
    ASSERT_TRUE(cache.WriteIdentity(Printer(), identity));
  }
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(DMLiteAccessTest, ComputedLayoutIsTheStorageEngines) {
  CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(access.LoadLayout());
  EXPECT_FALSE(access.DevmodeListFromCache());
  EXPECT_FALSE(access.PrinterDataListFromCache());
  const auto devmode = Layout(Qvpf::kCategoryDevmode);
  ASSERT_FALSE(devmode.empty());
  ExpectSameLayout(access.DevmodeList(), devmode);
  ExpectSameLayout(access.PrinterDataList(), Layout(Qvpf::kCategoryPrinterData));

  // Under the PostScript core a feature mapped to a core keyword is the
  // core's, not the devmode's; features without "*DMOrder:" come first.
  EXPECT_EQ(Find(access.DevmodeList(), "OutputColor"), nullptr);
  ASSERT_NE(Find(access.DevmodeList(), "JobType"), nullptr);
  EXPECT_EQ(Find(access.DevmodeList(), "JobType")->order, "20");
  EXPECT_EQ(access.DevmodeList().front().order, "");
  EXPECT_EQ(Find(access.DevmodeList(), "SecurePrintUserID")->size, 50u);
  EXPECT_EQ(Find(access.DevmodeList(), "CustomPageWidth")->size, 4u);

  std::vector<std::string> publicNames;
  for (const LiteLayoutRecord& r : access.PublicList()) publicNames.push_back(r.name);
  EXPECT_EQ(publicNames, (std::vector<std::string>{"Copies", "Orientation", "TTOption", "AppZoomValue"}));
}

TEST_F(DMLiteAccessTest, LayoutWrittenByTheStorageEngineIsRead) {
  // The settings storage computes and caches both layouts.
  Qvpf::CPreservation_Devmode devmodeStore;
  ASSERT_TRUE(devmodeStore.InitializeLayout(Description(), Printer(), "OEMDM_MUST", nullptr, nullptr, true));
  Qvpf::CPreservation_PrinterData_PS printerDataStore;
  ASSERT_TRUE(
      printerDataStore.InitializeLayout(Description(), Printer(), "PRINTERDATA", nullptr, nullptr, true));
  Qvpf::CFeatureDataCache cache;
  ASSERT_TRUE(cache.WriteIdentity(Printer(), Description()->GetIdentityHash()));

  CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(access.LoadLayout());
  EXPECT_TRUE(access.DevmodeListFromCache());
  EXPECT_TRUE(access.PrinterDataListFromCache());
  ExpectSameLayout(access.DevmodeList(), devmodeStore.LayoutRecords());
  ExpectSameLayout(access.PrinterDataList(), printerDataStore.LayoutRecords());
  EXPECT_EQ(access.DevmodeList().front().order, "");  // cached records carry no order text
}

TEST_F(DMLiteAccessTest, CacheUseFollowsIdentityAndChecks) {
  // A valid cache in an order of its own (reversed, offsets renumbered) is
  // taken as it is, which shows it was read.
  auto devmode = Layout(Qvpf::kCategoryDevmode);
  std::vector<FeatureLayoutRecord> reversed(devmode.rbegin(), devmode.rend());
  DWORD area = 0;
  Qvpf::AssignLayoutOffsets(area, reversed);
  const DWORD identity = Description()->GetIdentityHash();

  {
    // The printer-data cache is missing: its layout comes from the description.
    WriteCache(WSTR("FeatureDataCache_Devmode"), RecordBytes(reversed), identity);
    CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
    access.LoadLayout();
    EXPECT_TRUE(access.DevmodeListFromCache());
    ExpectSameLayout(access.DevmodeList(), reversed);
    EXPECT_FALSE(access.PrinterDataListFromCache());
    ExpectSameLayout(access.PrinterDataList(), Layout(Qvpf::kCategoryPrinterData));
  }
  {
    // Another description's identity: the caches are stale.
    WriteCache(WSTR("FeatureDataCache_Devmode"), RecordBytes(reversed), identity + 1);
    CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
    access.LoadLayout();
    EXPECT_FALSE(access.DevmodeListFromCache());
    ExpectSameLayout(access.DevmodeList(), devmode);
  }
  {
    // Planted records: a value placed past the others, and a feature id
    // that is no feature. Neither is trusted.
    std::vector<FeatureLayoutRecord> planted = devmode;
    planted.back().offset += 4096;
    WriteCache(WSTR("FeatureDataCache_Devmode"), RecordBytes(planted), identity);
    CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
    access.LoadLayout();
    EXPECT_FALSE(access.DevmodeListFromCache());
    ExpectSameLayout(access.DevmodeList(), devmode);

    planted = devmode;
    planted.front().featureNode = 1u << 30;
    WriteCache(WSTR("FeatureDataCache_Devmode"), RecordBytes(planted), identity);
    CDMLiteAccess second(Printer(), Description(), nullptr, nullptr, nullptr);
    second.LoadLayout();
    EXPECT_FALSE(second.DevmodeListFromCache());
  }
}

// ---------------------------------------------------------------------------
// The private devmode

class DevmodeValueTest : public DMLiteAccessTest {
 protected:
  void SetUp() override {
    DMLiteAccessTest::SetUp();
    Layout(Qvpf::kCategoryDevmode, &area);
    section = MakeSection(area);
  }
  DWORD OffsetOf(CDMLiteAccess& access, const char* feature) {
    const LiteLayoutRecord* r = Find(access.DevmodeList(), feature);
    EXPECT_NE(r, nullptr) << feature;
    return r != nullptr ? r->offset : 0;
  }
  BYTE* Field(DWORD offset) { return section.data() + Qvpf::kOemPrivateHeaderSize + offset; }

  DWORD area = 0;
  std::vector<BYTE> section;
};

TEST_F(DevmodeValueTest, NumbersMapToOptionsByValue) {
  CDMLiteAccess access(Printer(), Description(), nullptr, section.data(), nullptr);
  access.LoadLayout();
  const DWORD jobType = OffsetOf(access, "JobType");
  std::string option;
  ASSERT_EQ(access.GetOptionMapped("JobType", option), S_OK);
  EXPECT_EQ(option, "NormalPrint");
  *Field(jobType) = 4;
  ASSERT_EQ(access.GetOptionMapped("JobType", option), S_OK);
  EXPECT_EQ(option, "DelayedPrint");

  // A value no option has is no answer; the output is left alone.
  *Field(jobType) = 9;
  option = "kept";
  EXPECT_EQ(access.GetOptionMapped("JobType", option), E_FAIL);
  EXPECT_EQ(option, "kept");

  // The print-time step: a private feature set by number.
  ASSERT_EQ(access.SetOptionInt("JobType", 2), S_OK);
  EXPECT_EQ(*Field(jobType), 2);
  ASSERT_EQ(access.GetOptionMapped("JobType", option), S_OK);
  EXPECT_EQ(option, "SamplePrint");
}

// Names are looked up through a sorted index of each list: every number
// field of the private devmode is found by its own name (a write by number
// lands at its offset), also after a second layout, and a name that is in
// no list is not.
TEST_F(DevmodeValueTest, EveryDevmodeFieldIsFoundByItsName) {
  CDMLiteAccess access(Printer(), Description(), nullptr, section.data(), nullptr);
  access.LoadLayout();
  access.LoadLayout();
  size_t checked = 0;
  for (const LiteLayoutRecord& record : access.DevmodeList()) {
    if (record.size != 1 && record.size != 2 && record.size != 4) continue;
    ASSERT_EQ(access.SetOptionInt(record.name, 1), S_OK) << record.name;
    EXPECT_EQ(*Field(record.offset), 1) << record.name;
    ++checked;
  }
  EXPECT_GT(checked, 10u);
  std::string option = "kept";
  EXPECT_EQ(access.GetOptionMapped("JobTypeX", option), E_FAIL);
  EXPECT_EQ(access.GetOptionMapped("JobTyp", option), E_FAIL);
  EXPECT_EQ(option, "kept");
  EXPECT_NE(access.SetOptionInt("JobTyp", 1), S_OK);
}

TEST_F(DevmodeValueTest, NumbersThatDoNotFitAreRefused) {
  CDMLiteAccess access(Printer(), Description(), nullptr, section.data(), nullptr);
  access.LoadLayout();
  const DWORD word = OffsetOf(access, "OutputPaperSize");  // SHORT
  const DWORD byte = OffsetOf(access, "JobType");          // BYTE
  const DWORD dword = OffsetOf(access, "CustomPageWidth"); // LONG
  ASSERT_EQ(Find(access.DevmodeList(), "OutputPaperSize")->size, 2u);

  struct Case {
    const char* feature;
    DWORD offset;
    DWORD size;
    int32_t value;
    HRESULT hr;
  };
  const Case cases[] = {
      {"OutputPaperSize", word, 2, 70000, E_INVALIDARG}, {"OutputPaperSize", word, 2, -1, E_INVALIDARG},
      {"OutputPaperSize", word, 2, 4464, S_OK},          {"OutputPaperSize", word, 2, 65535, S_OK},
      {"JobType", byte, 1, 256, E_INVALIDARG},           {"JobType", byte, 1, -1, E_INVALIDARG},
      {"JobType", byte, 1, 255, S_OK},                   {"CustomPageWidth", dword, 4, -2100, S_OK},
      {"CustomPageWidth", dword, 4, 2147483647, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " " + std::to_string(c.value));
    std::vector<BYTE> before(Field(c.offset), Field(c.offset) + c.size);
    EXPECT_EQ(access.SetOptionInt(c.feature, c.value), c.hr);
    if (c.hr != S_OK) {
      EXPECT_EQ(std::vector<BYTE>(Field(c.offset), Field(c.offset) + c.size), before);
      continue;
    }
    int32_t stored = 0;
    if (c.size == 1) stored = *Field(c.offset);
    if (c.size == 2) {
      uint16_t w = 0;
      std::memcpy(&w, Field(c.offset), 2);
      stored = w;
    }
    if (c.size == 4) std::memcpy(&stored, Field(c.offset), 4);
    EXPECT_EQ(stored, c.value);
  }
  // A text field holds no number.
  EXPECT_EQ(access.SetOptionInt("SecurePrintUserID", 5), E_FAIL);
}

TEST_F(DevmodeValueTest, SectionsThatDoNotHoldTheValueAreNotTouched) {
  {
    CDMLiteAccess probe(Printer(), Description(), nullptr, nullptr, nullptr);
    probe.LoadLayout();
    EXPECT_EQ(probe.SetOptionInt("JobType", 1), E_FAIL);  // no section at all
    std::string option;
    EXPECT_EQ(probe.GetOptionMapped("JobType", option), E_FAIL);
  }
  // A section written for a smaller layout: the last values lie past its end.
  CDMLiteAccess measure(Printer(), Description(), nullptr, nullptr, nullptr);
  measure.LoadLayout();
  const LiteLayoutRecord& last = measure.DevmodeList().back();
  std::vector<BYTE> small = MakeSection(last.offset);  // ends where the last value begins
  small.resize(small.size() + 16, 0xEE);               // bytes behind the section are not its own
  CDMLiteAccess access(Printer(), Description(), nullptr, small.data(), nullptr);
  access.LoadLayout();
  EXPECT_NE(access.SetOptionInt(last.name, 1), S_OK);
  for (size_t i = small.size() - 16; i < small.size(); ++i) EXPECT_EQ(small[i], 0xEE);
  std::string option;
  EXPECT_EQ(access.GetOptionMapped(last.name, option), E_FAIL);

  // A section whose size claims more than the caller has.
  std::vector<BYTE> claimed = MakeSection(area);
  CDMLiteAccess bounded(Printer(), Description(), nullptr, claimed.data(), nullptr,
                        static_cast<DWORD>(claimed.size() - 1));
  bounded.LoadLayout();
  EXPECT_EQ(bounded.SetOptionInt("JobType", 1), E_FAIL);

  // Not a section of the plug-ins (no signature).
  std::vector<BYTE> foreign = MakeSection(area);
  foreign[4] ^= 0xFF;
  CDMLiteAccess stranger(Printer(), Description(), nullptr, foreign.data(), nullptr);
  stranger.LoadLayout();
  EXPECT_EQ(stranger.GetOptionMapped("JobType", option), E_FAIL);
  EXPECT_EQ(stranger.SetOptionInt("JobType", 1), E_FAIL);
}

// ---------------------------------------------------------------------------
// Printer data, the public DEVMODE and the core

TEST_F(DMLiteAccessTest, PrinterDataValuesAndDefaults) {
  CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  access.LoadLayout();
  ASSERT_NE(Find(access.PrinterDataList(), "HardDisk"), nullptr);
  std::string option;
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");  // "*DefaultOption:"
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), WSTR("False")));
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "False");
  // Setting never writes printer data.
  EXPECT_NE(access.SetOption("HardDisk", "True"), S_OK);
  WString stored;
  ASSERT_TRUE(Qvpf::GetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), stored));
  EXPECT_EQ(stored, WSTR("False"));
}

// An access told to keep printer data answers what it read until the time
// given has passed or it is told to forget; the default it answered for a
// missing value is kept the same way, and another feature is read on its own.
TEST_F(DMLiteAccessTest, KeptPrinterDataValues) {
  CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  access.LoadLayout();
  access.KeepPrinterDataValues(60000);
  std::string option;
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");  // no value yet: "*DefaultOption:"
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), WSTR("False")));
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");
  access.ForgetPrinterDataValues();
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "False");

  // A new layout starts afresh too.
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), WSTR("True")));
  access.LoadLayout();
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");

  // A kept value holds for the time given, to the millisecond, and is then
  // read again.
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
  access.KeepPrinterDataValues(10000);
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), WSTR("False")));
  qvplat::test::AdvanceTestClock(9999);
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");
  qvplat::test::AdvanceTestClock(1);
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "False");
  qvplat::test::UseRealClock();

  // Without keeping, every read goes to printer data.
  access.KeepPrinterDataValues(0);
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, WSTR("HardDisk"), WSTR("True")));
  ASSERT_EQ(access.GetOptionMapped("HardDisk", option), S_OK);
  EXPECT_EQ(option, "True");
}

TEST_F(DMLiteAccessTest, PublicDevmodeValues) {
  DEVMODEW dm = MakePublicDevmode();
  CDMLiteAccess access(Printer(), Description(), &dm, nullptr, nullptr);
  access.LoadLayout();
  std::string option;
  ASSERT_EQ(access.GetOptionMapped("Orientation", option), S_OK);
  EXPECT_EQ(option, "Portrait");
  int32_t copies = 0;
  ASSERT_EQ(access.GetOption("Copies", copies), S_OK);
  EXPECT_EQ(copies, 3);
  ASSERT_EQ(access.SetOption("Orientation", "Landscape"), S_OK);
  EXPECT_EQ(dm.dmOrientation, 2);
  ASSERT_EQ(access.SetOptionInt("Copies", 12), S_OK);
  EXPECT_EQ(dm.dmCopies, 12);

  // A choice value that no option has gives no text, so no answer.
  dm.dmOrientation = 7;
  option = "kept";
  EXPECT_EQ(access.GetOptionMapped("Orientation", option), E_FAIL);
  EXPECT_EQ(option, "kept");
  int32_t number = 0;
  EXPECT_EQ(access.GetOption("Orientation", number), E_FAIL);
  EXPECT_EQ(access.GetOption("JobType", number), E_FAIL);  // the private devmode is not asked

  std::vector<std::string> names;
  ASSERT_EQ(access.GetOptionNames("Orientation", names), S_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Portrait", "Landscape"}));
  ASSERT_EQ(access.GetOptionNames("Duplex", names), S_OK);  // not in the description: the public model's
  EXPECT_EQ(names, (std::vector<std::string>{"None", "DuplexLongEdge", "DuplexShortEdge"}));
  EXPECT_EQ(access.GetOptionNames("NoSuchFeature", names), E_FAIL);
  EXPECT_EQ(access.GetOptionNames("PaperSize", names), E_FAIL);  // no feature maps to the GPD PaperSize
}

TEST_F(DMLiteAccessTest, CoreValuesThroughKeywordMaps) {
  DEVMODEW dm = MakePublicDevmode();
  dm.dmDriverExtra = 0;
  FakeCoreHelper core;
  core.options["ColorModel"] = "Gray";
  CDMLiteAccess access(Printer(), Description(), &dm, nullptr, &core);
  access.LoadLayout();

  std::vector<std::string> map;
  ASSERT_EQ(access.GetOptionKeywordList("OutputColor", "Auto", "*PPDKeywordMap:", map), S_OK);
  ASSERT_EQ(map.size(), 1u);
  const std::string autoTarget = map[0];

  std::string option;
  ASSERT_EQ(access.GetOptionMapped("OutputColor", option), S_OK);
  std::vector<std::string> target;
  ASSERT_EQ(access.GetOptionKeywordList("OutputColor", option, "*PPDKeywordMap:", target), S_OK);
  EXPECT_EQ(target, (std::vector<std::string>{"Gray"}));
  EXPECT_EQ(core.lastSize, sizeof(DEVMODEW));

  // An answer of the core that no option maps to is a failure, and the
  // output keeps what it held.
  core.options["ColorModel"] = "NoSuchModel";
  option = "kept";
  EXPECT_EQ(access.GetOptionMapped("OutputColor", option), E_FAIL);
  EXPECT_EQ(option, "kept");
  core.getResult = E_INVALIDARG;
  EXPECT_EQ(access.GetOptionMapped("OutputColor", option), E_INVALIDARG);
  core.getResult = S_OK;

  // Setting goes to the core under its own names.
  ASSERT_EQ(access.SetOption("OutputColor", "Auto"), S_OK);
  ASSERT_EQ(core.setCalls.size(), 1u);
  EXPECT_EQ(core.setCalls[0], (std::pair<std::string, std::string>{"ColorModel", autoTarget}));
  EXPECT_EQ(access.SetOption("OutputColor", "NoSuchOption"), E_FAIL);

  CDMLiteAccess noCore(Printer(), Description(), &dm, nullptr, nullptr);
  noCore.LoadLayout();
  EXPECT_EQ(noCore.GetOptionMapped("OutputColor", option), E_FAIL);
  EXPECT_EQ(noCore.SetOption("OutputColor", "Auto"), E_FAIL);
  CDMLiteAccess noDevmode(Printer(), Description(), nullptr, nullptr, &core);
  noDevmode.LoadLayout();
  EXPECT_EQ(noDevmode.GetOptionMapped("OutputColor", option), E_FAIL);
}

TEST_F(DMLiteAccessTest, KeywordQueries) {
  CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  std::vector<std::string> values;
  ASSERT_EQ(access.GetFeatureKeywordValues("JobType", "*CustomizeFlag:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"None"}));
  values.clear();
  ASSERT_EQ(access.GetFeatureKeywordList("JobType", "*DefaultOption:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"NormalPrint"}));
  values.clear();
  ASSERT_EQ(access.GetFeatureKeywordValues("OutputColor", "*PPDKeywordMap:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"ColorModel"}));
  values.clear();
  EXPECT_EQ(access.GetFeatureKeywordValues("JobType", "*Name:", values), E_FAIL);  // not answered here
  EXPECT_EQ(access.GetFeatureKeywordValues("JobType", "", values), E_INVALIDARG);
  EXPECT_EQ(access.GetFeatureKeywordValues("NoSuchFeature", "*DefaultOption:", values), E_FAIL);
  EXPECT_EQ(access.GetOptionKeywordList("OutputColor", "Auto", "*Name:", values), E_FAIL);
  EXPECT_TRUE(values.empty());
  std::string value;
  ASSERT_EQ(access.GetGlobalAttributeString("*ModelID:", value), S_OK);
  EXPECT_EQ(value, "QVC4510");
  EXPECT_NE(access.GetGlobalAttributeString("*PDCTID:", value), S_OK);
}

// ---------------------------------------------------------------------------
// A customized driver

constexpr char kCustomizedDescription[] = R"(*CustomizedDriver: True
*Feature: InputBin
{
  *OEMDataType: PUBDM
  *CustomizeFlag: NotChange
  *CustomizedDefault: Tray2
  *DefaultOption: Auto
  *Option: Auto
  {
    *DdmMap: 7
  }
  *Option: Tray2
  {
    *DdmMap: 0x0F
  }
}
*Feature: JobType
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *CustomizeFlag: NotChange
  *CustomizedDefault: Secure
  *DefaultOption: Normal
  *Option: Normal
  {
    *Value: 0
  }
  *Option: Secure
  {
    *Value: 1
  }
}
*Feature: Toner
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *CustomizeFlag: DefaultOption
  *CustomizedDefault: Save
  *DefaultOption: Normal
  *Option: Normal
  {
    *Value: 0
  }
  *Option: Save
  {
    *Value: 1
  }
}
*Feature: Copies
{
  *OEMDataType: PUBDM
  *CustomizeFlag: NotChange
  *CustomizedDefault: 2
  *DefaultOption: 1
}
)";

class CustomizedAccessTest : public DMLiteAccessTest {
 protected:
  void SetUp() override {
    DMLiteAccessTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\custom"), nullptr));
    description = featuretest::DescribeText(WSTR("C:\\custom\\custom.kwl"), kCustomizedDescription);
  }
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
};

TEST_F(CustomizedAccessTest, LockedFeaturesAnswerAndKeepTheirDefault) {
  DEVMODEW dm = MakePublicDevmode();
  std::vector<BYTE> section = MakeSection(2);
  CDMLiteAccess access(nullptr, description.get(), &dm, section.data(), nullptr);
  access.LoadLayout();
  ASSERT_TRUE(access.IsCustomizedDriver());
  ASSERT_EQ(access.DevmodeList().size(), 2u);

  std::string option;
  ASSERT_EQ(access.GetOptionMapped("JobType", option), S_OK);
  EXPECT_EQ(option, "Secure");  // the stored 0 (Normal) is not consulted
  ASSERT_EQ(access.GetOptionMapped("Toner", option), S_OK);
  EXPECT_EQ(option, "Normal");  // customized default but not locked: the stored value
  int32_t copies = 0;
  ASSERT_EQ(access.GetOption("Copies", copies), S_OK);
  EXPECT_EQ(copies, 2);

  EXPECT_EQ(access.SetOptionInt("JobType", 0), S_FALSE);
  EXPECT_EQ(section[Qvpf::kOemPrivateHeaderSize], 0);
  EXPECT_EQ(access.SetOptionInt("Copies", 5), S_FALSE);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(access.SetOptionInt("Copies", 2), S_OK);
  EXPECT_EQ(dm.dmCopies, 2);
  EXPECT_EQ(access.SetOptionInt("Toner", 1), S_OK);
  EXPECT_EQ(section[Qvpf::kOemPrivateHeaderSize + 1], 1);

  std::vector<std::string> values;
  ASSERT_EQ(access.GetFeatureKeywordList("Toner", "*DefaultOption:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"Save"}));
  values.clear();
  ASSERT_EQ(access.GetFeatureKeywordValues("Toner", "*DefaultOption:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"Normal"}));
  values.clear();
  ASSERT_EQ(access.GetFeatureKeywordValues("Toner", "*CustomizeFlag:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"DefaultOption"}));
}

TEST_F(CustomizedAccessTest, LockedInputBinComparesBinNumbers) {
  DEVMODEW dm = MakePublicDevmode();
  CDMLiteAccess access(nullptr, description.get(), &dm, nullptr, nullptr);
  access.LoadLayout();
  EXPECT_EQ(access.SetOption("InputBin", "7"), S_FALSE);
  EXPECT_EQ(access.SetOption("InputBin", "Tray2"), S_FALSE);
  EXPECT_EQ(access.SetOption("InputBin", "15"), S_OK);
  EXPECT_EQ(dm.dmDefaultSource, 15);
  EXPECT_EQ(access.SetOptionInt("InputBin", 15), S_OK);
  EXPECT_EQ(access.SetOptionInt("InputBin", 7), S_FALSE);
}

}  // namespace
