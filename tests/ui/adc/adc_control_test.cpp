// Automatic device configuration over a laid-down data manager and device:
// the mapping of each installable option, the tray papers, and the run
// (opening, read-back, application, the report and the device handle).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "platform/winuser.h"
#include "tests/support/installed_printer.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/adc/adc_test_support.h"
#include "ui/adc/adcinfocontrol.h"

namespace {

using adctest::FakeDataMgr;
using adctest::FakeInterface;
using adctest::FakeTray;
using Qvpf::CADCInfomationControl;

// Runs CADCInfomationControl against two fakes: data_, which holds the settings, options and texts
// and records what is set, and a FakeInterface, which answers as the device would. A test lays
// down answers in both, calls one entry point (MapInstalledOptions, MapTrayPapers, Run,
// RunAndReport or ApplyDeviceOptions) and then compares the mapped options or the recorded sets.
// The control takes ownership of the fake device, while device_ stays as a bare pointer for
// changing answers and reading its records. Device answers therefore have to be laid down after
// the control and its device are made and before the call that reads them.
class AdcControlTest : public prntest::SamplePrinterTest {
 protected:
  // The base set-up runs first, because Printer() must already have a printer to hand to data_.
  // The strings 30107 and 30108 are the two outcome texts that the report test expects under
  // "ADCResult".
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    data_.printer = Printer();
    data_.globals["*DriverADCDLL:"] = "QVZADC.DLL";
    data_.globals["*SysObjectID:"] = "1.3.6.1.4.1.32473.9.1.4510";
    data_.strings[8308] = u"1033";
    data_.strings[30107] = u"read";
    data_.strings[30108] = u"not read";
    data_.current["pfsst_FeatureSet"] = "QV";
    data_.current["NetworkAddress"] = "10.0.0.9";
    data_.current["CommunityName"] = "public";
    control_ = std::make_unique<CADCInfomationControl>(nullptr, &data_);
    auto device = std::make_unique<FakeInterface>();
    // The pointer is taken before the move, since the unique_ptr is empty afterwards.
    device_ = device.get();
    control_->UseInterface(std::move(device));
  }
  // A new object over a new device, as each run has.
  void Fresh() {
    // The assignment destroys the earlier control and the device it owned, so answers given to the
    // old device are lost and must be laid down again after this call. data_ is kept with all its
    // contents.
    control_ = std::make_unique<CADCInfomationControl>(nullptr, &data_);
    auto device = std::make_unique<FakeInterface>();
    device_ = device.get();
    control_->UseInterface(std::move(device));
  }
  void TearDown() override {
    // The control goes before the base takes down the printer that data_ refers to. From here on
    // device_ points to nothing valid.
    control_.reset();
    prntest::SamplePrinterTest::TearDown();
  }
  // Gives "-" for a feature that was not mapped, so that a missing entry differs from "False" or
  // an empty value. It looks up with find, which adds no entry to the map.
  std::string Mapped(const std::string& feature) {
    auto it = control_->OptionMap().find(feature);
    return it == control_->OptionMap().end() ? "-" : it->second;
  }
  // Names the options Rom0, Rom1 and so on, in the order of the limits. An empty limit lays down
  // no attribute at all: {"", "2.2.0"} gives a Rom0 without a limit and a Rom1 with 2.2.0.
  void RomLimits(const std::vector<std::string>& limits) {
    std::vector<std::string> names;
    for (size_t i = 0; i < limits.size(); ++i) {
      names.push_back("Rom" + std::to_string(i));
      if (!limits[i].empty()) data_.optionAttributes[{"ROMVersion", names.back(), "*Silvane_ROMLimit:"}] = {limits[i]};
    }
    // The last option has no limit and takes the versions that lie below none of the others, such
    // as 3.0.0 against 2.0.0 and 2.2.0.
    names.push_back("RomLast");
    data_.options["ROMVersion"] = names;
  }
  void Rom(int32_t major, int32_t minor, int32_t revision) {
    device_->integers["PrinterRomVersionMajor"] = major;
    device_->integers["PrinterRomVersionMinor"] = minor;
    device_->integers["PrinterRomVersionRevision"] = revision;
  }

  // Declared before control_, which holds a pointer to it: members are destroyed in reverse order,
  // so the control goes first.
  FakeDataMgr data_;
  // Not owned; it belongs to the control and has to be set again whenever the control is replaced.
  FakeInterface* device_ = nullptr;
  std::unique_ptr<CADCInfomationControl> control_;
};

TEST_F(AdcControlTest, RomVersionPicksTheFirstLimitAbove) {
  struct Case {
    int32_t major, minor, revision;
    // The result code for reading the minor number; 0 leaves the fake's usual answer in place.
    DWORD answer;
    std::vector<std::string> limits;
    const char* expected;
  };
  const Case cases[] = {
      {2, 1, 5, 0, {"2.0.0", "2.2.0"}, "Rom1"},
      {3, 0, 0, 0, {"2.0.0", "2.2.0"}, "RomLast"},
      {1, 9, 9, 0, {"2.0.0", "2.2.0"}, "Rom0"},
      {2, 1, 5, 8, {"2.0.0", "2.2.0"}, "Rom1"},  // 8 counts as 0
      {2, 1, 5, 1, {"2.0.0", "2.2.0"}, "-"},     // a failed read puts nothing
      {0, 0, 0, 0, {"2.0.0", "2.2.0"}, "-"},     // version 0
      {2, 1, 5, 0, {"", "2.2.0"}, "-"},          // a limit that cannot be read stops the rule
      {2, 1, 5, 0, {"2.0.0", "2.x"}, "-"},
      {2, 1, 5, 0, {"2.0.0", "00000000000000000000000000000002.2"}, "-"},  // longer than 31 characters
      {2, 1, 5, 0, {"2", "2.2"}, "Rom1"},        // missing parts are 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.limits) + " " + std::to_string(c.major));
    Fresh();
    // RomLimits writes no entry for an empty limit, so one from an earlier case would stay. The
    // case {"", "2.2.0"} would then still find 2.0.0 under Rom0 and give Rom1 instead of "-".
    data_.optionAttributes.clear();
    RomLimits(c.limits);
    Rom(c.major, c.minor, c.revision);
    // One failing part out of three is enough to show that no version is put together from the
    // parts that were read.
    if (c.answer != 0) device_->results["PrinterRomVersionMinor"] = c.answer;
    control_->MapInstalledOptions({"ROMVersion"});
    EXPECT_EQ(Mapped("ROMVersion"), c.expected);
  }
}

TEST_F(AdcControlTest, InstalledOptionsByTheTable) {
  data_.options["InstalledMemory"] = {"1024MB", "2048MB", "4096MB"};
  // The *DdmMap: value ties an option to the device's number: 2048 from MemorySizeInMByte selects
  // "2048MB" through the text "2048", not through the option's name.
  data_.optionAttributes[{"InstalledMemory", "1024MB", "*DdmMap:"}] = {"1024"};
  data_.optionAttributes[{"InstalledMemory", "2048MB", "*DdmMap:"}] = {"2048"};
  data_.optionAttributes[{"InstalledMemory", "4096MB", "*DdmMap:"}] = {"4096"};
  data_.options["Finisher"] = {"None", "DFinisher", "DFinisherFold"};
  // The two tray answers InTrayHCF 0 and InTrayHCF2 1 together give HCFTray the value "HCF2".
  // FinisherFolder 1 is what leads to the folding finisher, even though the plain Finisher answer
  // is 0.
  device_->booleans = {{"HardDisk", 1}, {"RamDisk", 0}, {"DuplexModule", 1}, {"InTrayHCF", 0}, {"InTrayHCF2", 1},
                       {"OffsetCatch", 1}, {"Finisher", 0}, {"FinisherFolder", 1}, {"FinisherPunchHole2", 1},
                       {"FinisherPunchHole3", 1}};
  device_->integers = {{"MemorySizeInMByte", 2048}, {"FinisherType", 5}, {"MonopolyMailboxBin", 5},
                       {"FinisherBookletImpression", 1000}, {"MinPasswordLength", 12}, {"UserPromptSetting", 7},
                       {"PaperSizeGroupSetting", 6}, {"FAXType", 2}, {"FAXMaxSpeedDial", 999},
                       {"EnvelopeTraySetting", 3}};
  std::vector<std::string> names = {"HardDisk", "RamDisk", "DuplexOption", "InstalledMemory", "HCFTray",
                                    "OffsetCatchTray", "Finisher", "HolePunchingSettings", "MaxBookletNumber",
                                    "MinDigitPasscode", "SelectAccountingID", "RegionalPaperSetting", "FaxKit2",
                                    "PhonebookExpansion", "EnvelopeTraySetting", "Stacker", "Unknown"};
  for (int i = 1; i <= 10; ++i) names.push_back("PermissionMailbox" + std::to_string(i));
  control_->MapInstalledOptions(names);
  EXPECT_EQ(Mapped("HardDisk"), "True");
  EXPECT_EQ(Mapped("RamDisk"), "False");
  EXPECT_EQ(Mapped("DuplexOption"), "True");
  EXPECT_EQ(Mapped("InstalledMemory"), "2048MB");
  EXPECT_EQ(Mapped("HCFTray"), "HCF2");
  EXPECT_EQ(Mapped("OffsetCatchTray"), "True");
  EXPECT_EQ(Mapped("Finisher"), "DFinisherFold");
  // This feature is not in the list of names passed in, so the mapping of another option put it
  // there as well.
  EXPECT_EQ(Mapped("TriFoldOutputTray"), "True");
  EXPECT_EQ(Mapped("HolePunchingSettings"), "2_3_Holes");
  EXPECT_EQ(Mapped("MaxBookletNumber"), "-");  // four digits do not fit
  EXPECT_EQ(Mapped("MinDigitPasscode"), "12");
  EXPECT_EQ(Mapped("SelectAccountingID"), "Both");
  EXPECT_EQ(Mapped("RegionalPaperSetting"), "-");
  EXPECT_EQ(Mapped("FaxKit2"), "True");
  EXPECT_EQ(Mapped("PhonebookExpansion"), "True");
  EXPECT_EQ(Mapped("EnvelopeTraySetting"), "False");
  EXPECT_EQ(Mapped("Stacker"), "-");  // not answered: left out
  EXPECT_EQ(Mapped("Unknown"), "-");
  // MonopolyMailboxBin is a bit mask with mailbox 1 in the lowest bit: 5 is binary 101, so
  // mailboxes 1 and 3 are "False" and the other eight "True".
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(Mapped("PermissionMailbox" + std::to_string(i)), i == 1 || i == 3 ? "False" : "True") << i;
}

// The limits lie in the number of digits: three for the booklet number, so 999 passes where 1000
// in the table test does not, and two for the passcode, so 99 passes and 100 does not. A negative
// number puts nothing.
TEST_F(AdcControlTest, NumbersThatDoNotFitPutNothing) {
  struct Case {
    const char* name;
    const char* attribute;
    int32_t value;
    const char* expected;
  };
  for (const Case& c : {Case{"MaxBookletNumber", "FinisherBookletImpression", 999, "MaxBookletNum_999"},
                        Case{"MaxBookletNumber", "FinisherBookletImpression", -1, "-"},
                        Case{"MinDigitPasscode", "MinPasswordLength", 99, "99"},
                        Case{"MinDigitPasscode", "MinPasswordLength", 100, "-"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    Fresh();
    // Replaces the whole map, so the device has this one integer to give.
    device_->integers = {{c.attribute, c.value}};
    control_->MapInstalledOptions({c.name});
    EXPECT_EQ(Mapped(c.name), c.expected);
  }
}

TEST_F(AdcControlTest, PunchHolesFinisherAndOffsetCatch) {
  // Finisher is not among the options mapped here, so its kind comes from the current settings. It
  // changes the result: the same two hole answers gave "2_3_Holes" in the table test.
  data_.current["Finisher"] = "CFinisher";
  device_->booleans = {{"FinisherPunchHole2", 1}, {"FinisherPunchHole3", 1}};
  control_->MapInstalledOptions({"HolePunchingSettings", "OffsetCatchTray"});
  EXPECT_EQ(Mapped("HolePunchingSettings"), "3_Holes");  // on the C finisher
  EXPECT_EQ(Mapped("OffsetCatchTray"), "False");         // always put

  device_->booleans = {{"FinisherPunchHole3", 1}, {"FinisherPunchHole4", 1}};
  control_->MapInstalledOptions({"HolePunchingSettings"});
  EXPECT_EQ(Mapped("HolePunchingSettings"), "3_4Holes");
  // When both combined answers are set, 2_4 wins over 2_3. The finisher is still "CFinisher" from
  // the start of the test.
  device_->booleans = {{"FinisherPunchHole2_4", 1}, {"FinisherPunchHole2_3", 1}};
  control_->MapInstalledOptions({"HolePunchingSettings"});
  EXPECT_EQ(Mapped("HolePunchingSettings"), "2_4_Holes");
}

TEST_F(AdcControlTest, TrayCompositionAndCreepSizes) {
  data_.options["TrayComposition"] = {"1Tray", "2Tray", "3Tray", "4Tray", "4TrayHC"};
  // The default options are what the mapping falls back on: "2Tray" when the device reports no
  // extra tray, and "0" and "5" for the creep sizes while no trimmer is installed.
  data_.featureAttributes[{"TrayComposition", "DefaultOption"}] = {"2Tray"};
  data_.featureAttributes[{"NormalPaperCreepSize", "DefaultOption"}] = {"0"};
  data_.featureAttributes[{"ThickPaperCreepSize", "DefaultOption"}] = {"5"};
  device_->booleans = {{"InTrayEx2", 1}};
  // These two numbers are given from the start, yet have no effect until the trimmer is set
  // further down.
  device_->integers = {{"TrimmingShiftValueStationaryPaper", 12}, {"TrimmingShiftValueThickPaper", 20}};
  control_->MapInstalledOptions({"TrayComposition", "NormalPaperCreepSize", "ThickPaperCreepSize"});
  EXPECT_EQ(Mapped("TrayComposition"), "3Tray");
  EXPECT_EQ(Mapped("NormalPaperCreepSize"), "0");  // the trimmer is not installed
  EXPECT_EQ(Mapped("ThickPaperCreepSize"), "5");

  // A constraint hides "3Tray"; the trimmer was installed before the run.
  data_.hidden.insert({"TrayComposition", "3Tray"});
  // The trimmer is not mapped in this call either, so its state is read from the current settings.
  // With it the device's 12 and 20 replace the defaults, while the hidden "3Tray" gives way to the
  // next option, "4Tray".
  data_.current["TrimmerSquareFold"] = "True";
  control_->MapInstalledOptions({"TrayComposition", "NormalPaperCreepSize", "ThickPaperCreepSize"});
  EXPECT_EQ(Mapped("TrayComposition"), "4Tray");
  EXPECT_EQ(Mapped("NormalPaperCreepSize"), "12");
  EXPECT_EQ(Mapped("ThickPaperCreepSize"), "20");

  device_->booleans = {{"InTrayEx3HCF", 1}};
  control_->MapInstalledOptions({"TrayComposition"});
  EXPECT_EQ(Mapped("TrayComposition"), "4TrayHC");
  // With no tray answer left the DefaultOption "2Tray" is put, which also shows that a later call
  // replaces the value mapped before.
  device_->booleans.clear();
  control_->MapInstalledOptions({"TrayComposition"});
  EXPECT_EQ(Mapped("TrayComposition"), "2Tray");

  data_.current["pfsst_DevicePF"] = "Belmora";
  // The booleans are still empty, so the number of tray records decides here: four records give
  // "3Tray". The option is still in hidden, and is taken all the same.
  device_->trays.resize(4);
  control_->MapInstalledOptions({"TrayComposition"});
  EXPECT_EQ(Mapped("TrayComposition"), "3Tray");
}

// Adds the paper tables that tray records are matched against. Dimensions are in thousandths of a
// millimetre, so A4 at 210 by 297 mm is 210000 and 297000.
class AdcTrayTest : public AdcControlTest {
 protected:
  void SetUp() override {
    AdcControlTest::SetUp();
    data_.options["PaperSize"] = {"Letter", "A4", "A3", "SpecifySize"};
    data_.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    data_.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    data_.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    // The same size as the third record in SizeDirectionTypeAndColour, which still expects
    // "*Size:200000,200500" there: this entry must not be matched by its dimensions.
    data_.optionAttributes[{"PaperSize", "SpecifySize", "PaperDimension"}] = {"200000", "200500"};
    data_.options["PaperType"] = {"Plain", "Recycled"};
    data_.optionAttributes[{"PaperType", "Recycled", "*SilvaneName:"}] = {"recycledS2"};
    data_.options["PaperColor"] = {"White", "Gray"};
    data_.optionAttributes[{"PaperColor", "Gray", "*SilvaneName:"}] = {""};
  }
  // Returns the map even when the result is not the expected one, so that callers can also check
  // that a failure left it empty. EXPECT is used because the ASSERT macros work only in functions
  // that return void.
  std::map<std::string, std::string> Trays(HRESULT expected = S_OK) {
    Qvpf::AdcOptionMap trays;
    EXPECT_EQ(control_->MapTrayPapers(trays), expected);
    return {trays.begin(), trays.end()};
  }
};

TEST_F(AdcTrayTest, NumberingSkipsTheFifthRecord) {
  // All eight records are alike, so the numbering is all that can differ between the two
  // compositions.
  device_->trays.assign(8, FakeTray{210000, 297000, "stationery", "white"});
  for (const char* composition : {"4Tray", "4TrayHC"}) {
    SCOPED_TRACE(composition);
    data_.current["TrayComposition"] = composition;
    // The fake adds each index it is asked for, so the list is emptied before the second
    // composition.
    device_->trayIndexes.clear();
    const auto trays = Trays();
    // Index 4, the fifth record, is not asked for. The records after it are numbered from 7 on,
    // and under "4TrayHC" the numbers 3 and 4 give way to 5 and 6.
    EXPECT_EQ(device_->trayIndexes, (std::vector<WORD>{0, 1, 2, 3, 5, 6, 7}));
    std::vector<int> numbers;
    for (int n = 1; n <= 9; ++n)
      if (trays.count("PaperSize_Tray" + std::to_string(n))) numbers.push_back(n);
    if (std::string(composition) == "4TrayHC")
      EXPECT_EQ(numbers, (std::vector<int>{1, 2, 5, 6, 7, 8, 9}));
    else
      EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 7, 8, 9}));
    // Seven trays with six settings each: size, direction, type, colour, width and length.
    EXPECT_EQ(trays.size(), 7u * 6u);
  }
}

TEST_F(AdcTrayTest, SizeDirectionTypeAndColour) {
  device_->trays = {
      {210000, 297000, "stationery", "white"},    // A4 long edge first
      {297000, 210000, "heavyWeight", "blue"},    // A4 short edge first
      {200000, 200500, "customPaper(Proofs)", "custom2(Sky blue)"},
      {0, 297000, "", ""},                        // no size, no names
      {1, 1, "never read", "never read"},         // the fifth record
      {215500, 279000, "recycledS2", "nothing"},  // within 1000 of Letter; a type by *SilvaneName:
      {420000, 297000, "customPaper()", "custom1(Sky"},
  };
  data_.hidden.insert({"PaperSize", "A3"});
  const auto trays = Trays();
  // Uses at(), so a setting that is missing throws and fails the test instead of passing as an
  // empty text.
  auto at = [&](const std::string& prefix, int tray) { return trays.at(prefix + std::to_string(tray)); };
  EXPECT_EQ(at("PaperSize_Tray", 1), "A4");
  EXPECT_EQ(at("PaperDirection_Tray", 1), "LEF");
  EXPECT_EQ(at("PaperType_Tray", 1), "Plain");
  EXPECT_EQ(at("PaperColor_Tray", 1), "White");
  EXPECT_EQ(at("PaperWidth_Tray", 1), "210000");
  EXPECT_EQ(at("PaperLength_Tray", 1), "297000");
  EXPECT_EQ(at("PaperSize_Tray", 2), "A4");
  EXPECT_EQ(at("PaperDirection_Tray", 2), "SEF");
  EXPECT_EQ(at("PaperType_Tray", 2), "Thick1");
  EXPECT_EQ(at("PaperColor_Tray", 2), "Blue");
  // The width is below the length, as for tray 1, but this size matches no named paper and the
  // direction expected is "SEF".
  EXPECT_EQ(at("PaperSize_Tray", 3), "*Size:200000,200500");
  EXPECT_EQ(at("PaperDirection_Tray", 3), "SEF");
  EXPECT_EQ(at("PaperType_Tray", 3), "Custom_PaperType01");
  EXPECT_EQ(at("PaperColor_Tray", 3), "Custom02");
  EXPECT_EQ(at("PaperSize_Tray", 4), "*Undefined");
  EXPECT_EQ(at("PaperType_Tray", 4), "None");
  EXPECT_EQ(at("PaperColor_Tray", 4), "Gray");  // the empty name by *SilvaneName:
  // 215500 and 279000 are each 400 short of Letter's 215900 and 279400, within the 1000 allowed.
  // The sixth record gets the number 7.
  EXPECT_EQ(at("PaperSize_Tray", 7), "Letter");  // the fifth record is not read
  EXPECT_EQ(at("PaperType_Tray", 7), "Recycled");
  EXPECT_EQ(at("PaperColor_Tray", 7), "*Undefined");
  // The record gives 420000 first, but the size text puts the shorter side in front.
  EXPECT_EQ(at("PaperSize_Tray", 8), "*Size:297000,420000");  // A3 is hidden
  EXPECT_EQ(at("PaperType_Tray", 8), "Custom_PaperType01");
  EXPECT_EQ(at("PaperColor_Tray", 8), "Custom01");

  // The ten names emptied first, then the names of this run.
  ASSERT_GE(data_.wideSets.size(), 12u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(data_.wideSets[i].second, u"");
  const std::vector<std::pair<std::string, std::u16string>> named(data_.wideSets.begin() + 10, data_.wideSets.end());
  // The names come in record order, and within a record the type before the colour.
  // "customPaper()" selects the type but adds no name, and "custom1(Sky" is taken up to its end
  // although the bracket is not closed.
  EXPECT_EQ(named, (std::vector<std::pair<std::string, std::u16string>>{
                       {"Custom_PaperType01_CustomName", u"Proofs"},
                       {"Custom02_CustomName", u"Sky blue"},
                       {"Custom01_CustomName", u"Sky"}}));
}

TEST_F(AdcTrayTest, UnreadableTraysSetNothing) {
  device_->trays = {{210000, 297000, "stationery", "white"}, {210000, 297000, "stationery", "white"}};
  // The first record is good, yet nothing of it is returned: one tray that fails makes the whole
  // call fail with an empty map.
  device_->trays[1].result = Qvpf::kAdcFailure;
  EXPECT_TRUE(Trays(E_FAIL).empty());
  // kAdcAccepted counts as read, so both trays are mapped: two times six settings is 12.
  device_->trays[1].result = Qvpf::kAdcAccepted;
  EXPECT_EQ(Trays().size(), 12u);
  device_->trayCountResult = Qvpf::kAdcFailure;
  EXPECT_TRUE(Trays(E_FAIL).empty());
}

TEST_F(AdcTrayTest, DeviceTextsWithControlBytesAreNotUsed) {
  // A \x escape runs on for as long as hexadecimal digits follow; the "r" ends it here, so the
  // byte is 0x01.
  device_->trays = {{210000, 297000, "station\x01ry", "wh\tite"}};
  const auto trays = Trays();
  EXPECT_EQ(trays.at("PaperType_Tray1"), "*Undefined");
  EXPECT_EQ(trays.at("PaperColor_Tray1"), "*Undefined");
}

TEST_F(AdcControlTest, ModeThreeAppliesTheOptionsAndTrays) {
  data_.options["InstallableOptionList"] = {"HardDisk", "DuplexOption"};
  data_.options["PaperSize"] = {"Letter"};
  data_.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
  device_->booleans = {{"HardDisk", 1}, {"DuplexModule", 0}};
  device_->trays = {{215900, 279400, "stationery", "white"}};
  std::string address = "unchanged";
  EXPECT_EQ(control_->Run(3, address), 0u);
  // Mode 3 hands back the address from the current settings, replacing what the caller had in the
  // text.
  EXPECT_EQ(address, "10.0.0.9");
  EXPECT_EQ(data_.Set("HardDisk"), "True");
  EXPECT_EQ(data_.Set("DuplexOption"), "False");
  EXPECT_EQ(data_.Set("PaperSize_Tray1"), "Letter");
  EXPECT_EQ(data_.Set("NetworkAddress"), "-");  // mode 3 reads nothing back
  // Conflicts are not resolved in a plain mode 3 run; RunAndReport does that, as its own test
  // shows.
  EXPECT_TRUE(data_.resolved.empty());
  EXPECT_EQ(device_->closes[&device_->handle], 1);
  // Checks the file name alone; the folder is checked in the test with the large driver record.
  EXPECT_NE(control_->LibraryPath().find("QVZADC.DLL"), std::string::npos);
  EXPECT_EQ(control_->PortName(), "USB001");
  // The attributes in their order: language, mode, the address to try, the community.
  EXPECT_EQ(device_->attributes, (std::vector<std::pair<std::string, std::string>>{
                                     {"_QVZADC_LangId", "1033"},
                                     {"_QVZADC_Mode", "3"},
                                     {"_QVZADC_EWSTryAddress", "10.0.0.9"},
                                     {"_QVZADC_CommunityName", "public"}}));
}

// A driver record larger than the first buffer is read by its size: the
// library still lies in the folder of the first dependent file.
TEST_F(AdcControlTest, ALargeDriverRecordIsReadWhole) {
  prntest::WriteModelFiles({"drv.dll", "model.ppd", "ui.dll"});
  std::u16string files;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "dependent-file-with-a-long-name-" + std::to_string(i) + ".dat";
    prntest::WriteModelFiles({name.c_str()});
    files += u"C:\\model\\" + qvplat::FromUtf8(name) + u'\0';
  }
  // Each name ends with a null and one more null ends the list, so the text contains nulls and its
  // length cannot be found by looking for the first.
  files += u'\0';
  ASSERT_TRUE(prntest::AddModelDriver({u"Large Driver", nullptr, files.c_str(), nullptr}));
  ASSERT_TRUE(prntest::AddNamedPort(u"LARGE1:"));
  ASSERT_TRUE(prntest::AddPrinterOn(u"Large Printer", u"LARGE1:", u"Large Driver"));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Large Printer"), &printer, nullptr));
  DWORD needed = 0;
  // Called without a buffer just to learn the size, so its failure is expected and the return
  // value is not looked at.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  // The 200 names take 46 characters each plus 490 digits in all, 9690 characters or 19380 bytes,
  // which is already more than 16384 before the other fields.
  EXPECT_GT(needed, 16u * 1024);
  data_.printer = printer;
  std::string address;
  EXPECT_EQ(control_->Run(3, address), 0u);
  EXPECT_EQ(control_->LibraryPath(), qvplat::ToUtf8(qvplat::DriverFolder()) + "\\QVZADC.DLL");
  EXPECT_EQ(control_->PortName(), "LARGE1:");
  // Closed after the run, because data_.printer holds this same handle.
  ClosePrinter(printer);
}

TEST_F(AdcControlTest, OpenFailuresCloseTheHandleOnce) {
  struct Case {
    const char* name;
    DWORD select;
    DWORD mode;
    DWORD attribute;
    DWORD expected;
  };
  // Each case makes one step of opening fail, and a 0 leaves that step alone. The code of the
  // failing step is what Run returns.
  for (const Case& c : {Case{"select fails", 1, 0, 0, 1}, Case{"select 7", 7, 0, 0, 7}, Case{"mode refused", 0, 5, 0, 5},
                        Case{"community refused", 0, 0, 9, 9}}) {
    SCOPED_TRACE(c.name);
    // The same control and device serve all the cases, so the close count and the results start
    // afresh each time; otherwise the count would grow and an earlier refusal would stay in force.
    device_->closes.clear();
    device_->selectResult = c.select;
    device_->results.clear();
    if (c.mode) device_->results["_QVZADC_Mode"] = c.mode;
    if (c.attribute) device_->results["_QVZADC_CommunityName"] = c.attribute;
    data_.options["InstallableOptionList"] = {"HardDisk"};
    device_->booleans = {{"HardDisk", 1}};
    data_.sets.clear();
    std::string address;
    EXPECT_EQ(control_->Run(3, address), c.expected);
    EXPECT_EQ(device_->closes[&device_->handle], 1);
    EXPECT_EQ(data_.Set("HardDisk"), "-");
  }
}

TEST_F(AdcControlTest, ReportTellsTheOutcome) {
  data_.options["InstallableOptionList"] = {"HardDisk"};
  device_->booleans = {{"HardDisk", 1}};
  device_->texts = {{"_QVZADC_NetworkAddress", "192.0.2.7"}, {"_QVZADC_CommunityName", "secret"}};
  // A solution reported by the layout check has to end up as a setting, here Duplex = None.
  data_.layoutSolutions = {{"Duplex", "None", 0}};
  std::string address;
  EXPECT_EQ(control_->RunAndReport(address), 0u);
  EXPECT_EQ(address, "192.0.2.7");
  EXPECT_EQ(data_.Set("NetworkAddress"), "192.0.2.7");
  EXPECT_EQ(data_.Set("CommunityName"), "secret");
  EXPECT_EQ(data_.Set("HardDisk"), "True");
  EXPECT_EQ(data_.resolved, (std::vector<std::pair<std::string, std::string>>{{"AllProp", "OPEN"}}));
  EXPECT_EQ(data_.Set("Duplex"), "None");
  EXPECT_EQ(data_.Set("GetTrayInfomation"), "On");
  ASSERT_FALSE(data_.wideSets.empty());
  EXPECT_EQ(data_.wideSets.back(), (std::pair<std::string, std::u16string>{"ADCResult", u"read"}));

  // Opened with 8: "On", the failure text, and nothing applied.
  auto fresh = std::make_unique<FakeInterface>();
  FakeInterface* device = fresh.get();
  // For a value that is read, 8 counts as success; as the result of opening it does not, and it is
  // returned to the caller.
  device->selectResult = 8;
  // The opposite of the first run's answer, so that an option applied by mistake would show as
  // "False" and not as "-".
  device->booleans = {{"HardDisk", 0}};
  device->texts = device_->texts;
  CADCInfomationControl second(nullptr, &data_);
  second.UseInterface(std::move(fresh));
  data_.sets.clear();
  EXPECT_EQ(second.RunAndReport(address), 8u);
  EXPECT_EQ(data_.Set("HardDisk"), "-");
  EXPECT_EQ(data_.Set("GetTrayInfomation"), "On");
  EXPECT_EQ(data_.wideSets.back(), (std::pair<std::string, std::u16string>{"ADCResult", u"not read"}));
  EXPECT_EQ(device->closes[&device->handle], 1);
}

TEST_F(AdcControlTest, ReadBackTakesOnlyAddresses) {
  struct Case {
    const char* read;
    const char* expected;
  };
  // A host name and an IPv6 address are taken. A text with a blank and a semicolon, one with a
  // control byte and an empty one leave the configured address in place.
  for (const Case& c : {Case{"printer-7.example", "printer-7.example"}, Case{"fe80::1", "fe80::1"},
                        Case{"bad host;rm", "10.0.0.9"}, Case{"a\x01", "10.0.0.9"}, Case{"", "10.0.0.9"}}) {
    SCOPED_TRACE(c.read);
    auto fresh = std::make_unique<FakeInterface>();
    fresh->texts = {{"_QVZADC_NetworkAddress", c.read}, {"_QVZADC_CommunityName", "public"}};
    CADCInfomationControl control(nullptr, &data_);
    control.UseInterface(std::move(fresh));
    // Set again in each turn, so that the address fallen back on is the same for every case.
    data_.current["NetworkAddress"] = "10.0.0.9";
    std::string address;
    EXPECT_EQ(control.Run(2, address), 0u);
    EXPECT_EQ(address, c.expected);
  }
}

// A manager whose only answers are the customization of its features.
class LockingManager : public Qvpf::CDeviceModelMgr {
 public:
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> attributes;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    // A pair that was not laid down gives E_FAIL and leaves the caller's list as it was.
    auto it = attributes.find({feature, keyword});
    if (it == attributes.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
};

// Hands out its own member as the model manager, so the pointer is valid for as long as this
// object lives.
class LockedDataMgr : public FakeDataMgr {
 public:
  LockingManager manager;
  Qvpf::IDeviceModelMgr* GetDeviceModelMgr() override { return &manager; }
};

// Needs the platform but no sample printer, since ApplyDeviceOptions is called directly without
// opening a device through Run.
class AdcLockTest : public prntest::PlatformTest {};

TEST_F(AdcLockTest, LockedFeatureRefusesTheWholeApplication) {
  LockedDataMgr data;
  data.strings[4162] = u"Printer Options";
  data.strings[4163] = u"Locked.";
  data.options["InstallableOptionList"] = {"HardDisk", "HCFTray"};
  data.manager.attributes[{"HCFTray", "*CustomizeFlag:"}] = {"NotChange"};
  // The feature is locked to "HCF1" while the device's answers map to "HCF2". This one difference
  // holds back HardDisk too, which is not locked, and shows a single message.
  data.manager.attributes[{"HCFTray", "DefaultOption"}] = {"HCF1"};
  // Message boxes are recorded outside the test object, so those of earlier tests must go before
  // the count is checked.
  qvplat::test::ClearMessageBoxes();
  auto device = std::make_unique<FakeInterface>();
  device->booleans = {{"HardDisk", 1}, {"InTrayHCF", 0}, {"InTrayHCF2", 1}};
  device->trays = {{215900, 279400, "stationery", "white"}};
  CADCInfomationControl control(nullptr, &data);
  control.UseInterface(std::move(device));
  EXPECT_FALSE(control.ApplyDeviceOptions());
  EXPECT_TRUE(data.sets.empty());
  EXPECT_TRUE(data.wideSets.empty());
  EXPECT_TRUE(control.OptionMap().empty());
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, u"Printer Options");
  EXPECT_EQ(boxes[0].request.text, u"Locked.");

  // Locked to the option the device reports: applied.
  data.manager.attributes[{"HCFTray", "DefaultOption"}] = {"HCF2"};
  EXPECT_TRUE(control.ApplyDeviceOptions());
  EXPECT_EQ(data.Set("HCFTray"), "HCF2");
  EXPECT_EQ(data.Set("HardDisk"), "True");
}

TEST_F(AdcControlTest, FailuresBeforeOpening) {
  // No library named: preparation fails; mode 1 empties the address.
  data_.globals.erase("*DriverADCDLL:");
  std::string address = "unchanged";
  EXPECT_EQ(control_->Run(1, address), 1u);
  EXPECT_EQ(address, "");
  // An empty text means the setting was written as empty; a setting that was not written would
  // read "-".
  EXPECT_EQ(data_.Set("NetworkAddress"), "");
  // No handle was opened, so none may be closed.
  EXPECT_TRUE(device_->closes.empty());

  // Mode 2 leaves the caller's text when opening fails.
  data_.globals["*DriverADCDLL:"] = "QVZADC.DLL";
  device_->libraryAccepted = false;
  address = "unchanged";
  EXPECT_EQ(control_->Run(2, address), 1u);
  EXPECT_EQ(address, "unchanged");

  // No string module.
  data_.stringModule = false;
  // Accepted again, so that the missing string module is the one reason left for the failure.
  device_->libraryAccepted = true;
  EXPECT_EQ(control_->Run(3, address), 1u);
  EXPECT_TRUE(device_->closes.empty());
}

}  // namespace
