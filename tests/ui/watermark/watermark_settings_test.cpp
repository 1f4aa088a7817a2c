// The sample model's watermark settings: where they lie in the private
// devmode, how a devmode of the layout before them is taken over, and the
// watermark record written back into them and read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/storage/preservation_layout.h"
#include "tests/ui/ui_test_support.h"
#include "ui/watermark/watermarkinfo.h"

namespace {

const std::set<std::string> kWatermarkSettings = {
    "wmName",     "wmType",       "wmTimeFormat", "wmText",     "wmBitmap",           "wmColor",
    "wmAngle",    "wmScale",      "wmDensity",    "wmPosition", "wmHorizontal",       "wmVertical",
    "wmBorder",   "wmRepeatOnWholePage", "WatermarkOptions", "WatermarkFirstPageOnly"};

// The print-time job settings that came into the devmode with the watermark
// settings, placed after the same earlier layout.
const std::set<std::string> kJobSettings = {"SpecifyURL", "UseDocumentMonitor", "MailboxNumber", "FileNameOneTime",
                                            "LaunchWebBrowser", "FormName"};

// The margins entries and their values came after both.
bool IsMarginsSetting(const std::string& name) { return name.rfind("Margins", 0) == 0; }

// The colour profile settings came after the margins.
const std::set<std::string> kProfileSettings = {"ProFileSettings", "ProfileMonitor", "ProfileInputImage",
                                                "MonitorICCSetting", "InputImageICCSetting"};

// The graphics and colour settings came after the profiles.
bool IsGraphicsSetting(const std::string& name) {
  static const std::set<std::string> settings = {"GraphicsMode", "ImageQuality", "ImageType", "RGBColorCorrection",
                                                 "SpecifyPrintPosition", "ApplyZoomToApplication",
                                                 "ElementSettingsMode"};
  for (const char* adjustment : {"Lightness", "Contrast", "Saturation"})
    if (name.rfind(adjustment, 0) == 0) return true;
  return settings.count(name) != 0;
}

// The mixed-size dialog's settings came after the graphics settings.
const std::set<std::string> kMixedSizeSettings = {"MixPageOrientation", "ZFoldHalfSheetOrientation"};

// The booklet, poster, trimming, separator, edge-erase, form-overlay,
// tab-margin, creep and e-mail settings of the dialogs came after those.
const std::set<std::string> kDialogSettings = {
    "PageLayout",   "PosterMode",     "BookletFinishing", "Divide",        "SheetsPerSubsets",
    "BookletTrim",  "TrimWidth",      "InsertSeparators", "OHPPaperTray",  "FrontCoverTray",
    "BackCoverTray", "SeparatorTray", "EdgeErase",        "EdgeEraseWidth", "FormOverlayName",
    "TabMarginShift", "TabMarginShiftValue", "Creep",          "CreepPaperType",   "CreepSize",
    "CreepMarginSize", "EMailAddress", "CMYKColorCorrection"};

// The job header's offset counts, paper type and the user's account settings
// came after the mixed-size settings.
const std::set<std::string> kHeaderSettings = {"PageOffset",        "CollateOffset",    "PaperType",
                                               "SpecifyJobOwnerName_User", "JobOwnerName_User",
                                               "JobOwnerNamePassword_User", "AccountID_User", "BillingID_User",
                                               "BillingIDPassword_User"};

// The settings interface's colour temperature and print time came after
// the mixed-size settings.
const std::set<std::string> kSettingsInterfaceSettings = {"RGBColorTemperature", "DelayedPrintTime"};

bool IsLaterSetting(const std::string& name) {
  return kWatermarkSettings.count(name) != 0 || kJobSettings.count(name) != 0 || IsMarginsSetting(name) ||
         kProfileSettings.count(name) != 0 || IsGraphicsSetting(name) || kMixedSizeSettings.count(name) != 0 ||
         kDialogSettings.count(name) != 0 || kHeaderSettings.count(name) != 0 ||
         kSettingsInterfaceSettings.count(name) != 0 || name == "ClarovePrint";
}

class WatermarkSettingsTest : public uitest::PluginObjectTest {
 protected:
  std::vector<Qvpf::FeatureLayoutRecord> DevmodeLayout(DWORD* area) {
    std::vector<Qvpf::FeatureLayoutRecord> records;
    *area = 0;
    EXPECT_TRUE(Qvpf::ComputeFeatureLayout(Description(), Qvpf::kCategoryDevmode, records, area));
    return records;
  }
  std::string Name(const Qvpf::FeatureLayoutRecord& record) {
    const char* name = Description()->GetValueAt(record.featureNode);
    return name ? name : "";
  }
  // The area size of the layout before the watermark and job settings: where
  // the first of them starts.
  DWORD EarlierArea() {
    DWORD area = 0;
    DWORD first = 0xFFFFFFFF;
    for (const auto& record : DevmodeLayout(&area))
      if (IsLaterSetting(Name(record))) first = std::min<DWORD>(first, record.offset);
    return first;
  }

  // A manager over the sample, the core and `devmode` (built by Default).
  void Bind(Qvpf::CDeviceModelMgr& manager, std::vector<BYTE>& devmode) {
    manager.SetPrinterHandle(Printer());
    manager.SetDeviceDescription(Description());
    manager.SetCoreHelperPS(core_->HelperPS());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetPrivateDevmode(Section(devmode));
    ASSERT_EQ(manager.Initialize(true), S_OK);
  }
};

// The watermark and job settings are devmode values placed after every value of the
// layout before them, so that no earlier value moves.
TEST_F(WatermarkSettingsTest, SettingsFollowEveryEarlierDevmodeValue) {
  DWORD area = 0;
  const auto records = DevmodeLayout(&area);
  const DWORD earlier = EarlierArea();
  std::set<std::string> found;
  DWORD watermarkBytes = 0;
  DWORD laterBytes = 0;
  for (const auto& record : records) {
    const std::string name = Name(record);
    if (IsLaterSetting(name)) {
      if (kWatermarkSettings.count(name)) {
        found.insert(name);
        watermarkBytes += record.ByteSize();
      }
      laterBytes += record.ByteSize();
      EXPECT_GE(record.offset, earlier) << name;
    } else {
      EXPECT_LE(record.offset + record.ByteSize(), earlier) << name;
    }
  }
  EXPECT_EQ(found, kWatermarkSettings);
  EXPECT_EQ(area, earlier + laterBytes);
  // The dialogs', the job header's and the settings interface's settings,
  // the last to come, follow every other value.
  DWORD othersEnd = 0, lastStart = area;
  for (const auto& record : records) {
    const std::string name = Name(record);
    if (kDialogSettings.count(name) || kHeaderSettings.count(name) || kSettingsInterfaceSettings.count(name))
      lastStart = std::min<DWORD>(lastStart, record.offset);
    else
      othersEnd = std::max<DWORD>(othersEnd, record.offset + record.ByteSize());
  }
  EXPECT_EQ(lastStart, othersEnd);
  // Two 65-unit texts, one of 261, seven one-byte choices and six numbers.
  EXPECT_EQ(watermarkBytes, 130u + 130u + 522u + 7u + 6u * 4u);
}

// A devmode written with the earlier, smaller section is merged into the
// current one: every earlier value is kept where it was, the watermark
// settings take their defaults, and the section gets the current size.
TEST_F(WatermarkSettingsTest, DevmodeOfTheEarlierLayoutKeepsItsValues) {
  Start();
  const DWORD size = Size();
  const DWORD earlier = EarlierArea();
  ASSERT_LT(earlier + Qvpf::kOemPrivateHeaderSize, size);
  std::vector<BYTE> current;
  ASSERT_EQ(Default(current), S_OK);

  // The earlier devmode: the same values up to the end of the earlier area,
  // marked so that a misplaced copy shows, with its shorter section.
  const DWORD oldSize = earlier + Qvpf::kOemPrivateHeaderSize;
  const size_t head = sizeof(DEVMODEW) + core_->CorePrivateSize();
  std::vector<BYTE> old(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(head + oldSize));
  auto* oldPublic = reinterpret_cast<DEVMODEW*>(old.data());
  oldPublic->dmDriverExtra = static_cast<WORD>(core_->CorePrivateSize() + oldSize);
  BYTE* oldSection = Section(old);
  std::memcpy(oldSection + 0, &oldSize, 4);
  std::memcpy(oldSection + 12, &oldSize, 4);
  for (DWORD i = 0; i < earlier; i += 7) oldSection[Qvpf::kOemPrivateHeaderSize + i] ^= 0x5A;

  std::vector<BYTE> merged = current;
  ASSERT_EQ(Merge(old, merged), S_OK);
  const BYTE* section = Section(merged);
  EXPECT_EQ(Qvpf::ReadOemPrivateHeader(section, size).size, size);
  EXPECT_EQ(std::memcmp(section + Qvpf::kOemPrivateHeaderSize, oldSection + Qvpf::kOemPrivateHeaderSize, earlier), 0);
  EXPECT_EQ(std::memcmp(section + oldSize, Section(current) + oldSize, size - oldSize), 0);

  // Read through the device model: no watermark, the settings' defaults.
  Qvpf::CDeviceModelMgr manager;
  Bind(manager, merged);
  std::string text = "?";
  ASSERT_EQ(manager.GetOptionString("wmName", text), S_OK);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(Qvpf::HasWatermarkName(&manager));
  ASSERT_EQ(manager.GetOptionString("wmType", text), S_OK);
  EXPECT_EQ(text, "Text");
  ASSERT_EQ(manager.GetOptionString("WatermarkOptions", text), S_OK);
  EXPECT_EQ(text, "Foreground");
  int32_t density = 0;
  ASSERT_EQ(manager.GetOptionInt("wmDensity", density), S_OK);
  EXPECT_EQ(density, 100);
}

// Save writes the record into the sample's settings, and Load reads back the
// same record (the time stamp's text as it was formatted).
TEST_F(WatermarkSettingsTest, SavedRecordLoadsBackFromTheSampleSettings) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  Qvpf::CDeviceModelMgr manager;
  Bind(manager, devmode);

  Qvpf::WatermarkData record{};
  record.type = Qvpf::kWatermarkText;
  record.timeFormat = 3;
  const std::u16string text = u"(Draft) \\ 1";
  std::copy(text.begin(), text.end(), record.text);
  const std::u16string bitmap = u"C:\\marks\\logo.bmp";
  std::copy(bitmap.begin(), bitmap.end(), record.bitmap);
  record.logfont.lfHeight = 60;
  record.logfont.lfWeight = 700;
  record.logfont.lfItalic = 1;
  const std::u16string face = u"DejaVu Serif";
  std::copy(face.begin(), face.end(), record.logfont.lfFaceName);
  record.color = 0x0000C0;
  record.angle = -45;
  record.scale = 150;
  record.density = 60;
  record.position = 6;
  record.horizontal = -120;
  record.vertical = 35;
  record.border = Qvpf::kWatermarkBorderSquare;
  record.repeatOnWholePage = 1;

  Qvpf::CWatermarkInfo writer(&manager);
  writer.SetWatermarkData(record);
  ASSERT_TRUE(writer.Save());
  int32_t angle = 0;
  ASSERT_EQ(manager.GetOptionInt("wmAngle", angle), S_OK);
  EXPECT_EQ(angle, -45);
  std::string option;
  ASSERT_EQ(manager.GetOptionString("wmRepeatOnWholePage", option), S_OK);
  EXPECT_EQ(option, "On");
  ASSERT_EQ(manager.GetOptionString("wmTimeFormat", option), S_OK);
  EXPECT_EQ(option, "WeekdayDateAndTime");

  Qvpf::CWatermarkInfo reader(&manager);
  Qvpf::WatermarkData loaded{};
  ASSERT_TRUE(reader.GetWatermarkData(loaded));
  // A text watermark's time format is not read back.
  loaded.timeFormat = record.timeFormat;
  // Field by field: the record's padding bytes are no part of it.
  EXPECT_EQ(loaded.type, record.type);
  EXPECT_EQ(std::u16string(loaded.text), std::u16string(record.text));
  EXPECT_EQ(std::u16string(loaded.bitmap), std::u16string(record.bitmap));
  EXPECT_EQ(loaded.logfont.lfHeight, record.logfont.lfHeight);
  EXPECT_EQ(loaded.logfont.lfWidth, record.logfont.lfWidth);
  EXPECT_EQ(loaded.logfont.lfWeight, record.logfont.lfWeight);
  EXPECT_EQ(loaded.logfont.lfItalic, record.logfont.lfItalic);
  EXPECT_EQ(std::u16string(loaded.logfont.lfFaceName), face);
  EXPECT_EQ(loaded.color, record.color);
  EXPECT_EQ(loaded.angle, record.angle);
  EXPECT_EQ(loaded.scale, record.scale);
  EXPECT_EQ(loaded.density, record.density);
  EXPECT_EQ(loaded.position, record.position);
  EXPECT_EQ(loaded.horizontal, record.horizontal);
  EXPECT_EQ(loaded.vertical, record.vertical);
  EXPECT_EQ(loaded.border, record.border);
  EXPECT_EQ(loaded.repeatOnWholePage, record.repeatOnWholePage);

  // An empty text reads as an empty field, not as a setting that fails.
  std::fill(std::begin(record.bitmap), std::end(record.bitmap), u'\0');
  writer.SetWatermarkData(record);
  ASSERT_TRUE(writer.Save());
  ASSERT_TRUE(reader.GetWatermarkData(loaded));
  EXPECT_EQ(loaded.bitmap[0], u'\0');
  EXPECT_EQ(std::u16string(loaded.text), text);
}

}  // namespace
