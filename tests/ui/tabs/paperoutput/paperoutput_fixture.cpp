/*
 * Writes the description of a small printer as text and loads it, so that the paper menus and
 * summaries work from known features and tray reports. SetUp loads that text through the base
 * fixture and then links data_ to the manager, layout and constraint handler; TearDown undoes the
 * first two links before the base fixture is taken down. While a test runs, PaperDataMgr answers
 * two attributes of "PaperSize" from tables that tests may change and passes other requests to its
 * base class. The description and the tables in SetUp both hold the paper names, so a change to
 * one usually needs the same change in the other.
 */
#include "tests/ui/tabs/paperoutput/paperoutput_fixture.h"

#include "framework/feature/paper/paperfeatureutil.h"

namespace potest {
namespace {

// A PickOne feature of the description with display names: "Name" or
// "Name=Display" per option, the first the default.
std::string PickOne(const std::string& feature, std::initializer_list<const char*> options,
                    const char* displayName = nullptr) {
  // The names are pasted in as they are, without escaping, so a display name must not contain a
  // double quote.
  std::string text = "*Feature: " + feature + "\n{\n";
  if (displayName != nullptr) text += std::string("  *Name: \"") + displayName + "\"\n";
  text += "  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n";
  bool first = true;
  for (const char* entry : options) {
    std::string name = entry, shown;
    // The first equals sign divides the entry: "Tray1=Tray 1" gives the option Tray1 shown as
    // "Tray 1". An entry without one, such as "Off", leaves `shown` empty and gets no name block
    // below.
    const size_t equals = name.find('=');
    if (equals != std::string::npos) {
      shown = name.substr(equals + 1);
      name.resize(equals);
    }
    // The order of the list matters: its first entry becomes the default. {"On", "Off"} for
    // GetTrayInfomation therefore starts with communication on, until a test calls Bidi(false).
    if (first) text += "  *DefaultOption: " + name + "\n";
    first = false;
    text += "  *Option: " + name + "\n";
    if (!shown.empty()) text += "  {\n    *Name: \"" + shown + "\"\n  }\n";
  }
  return text + "}\n";
}

// A text feature whose default stands in for a value reported by the device. `value` must not be
// null, as it is joined to a string; an empty one is allowed and means nothing was reported.
std::string Text(const std::string& feature, const char* value) {
  return "*Feature: " + feature +
         "\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(64)\n  *InputType: String\n  *MaxLength: 40\n"
         "  *DefaultOption: \"" + value + "\"\n}\n";
}

// The part of the description that PickOne and Text cannot express. The menu refers to features
// such as MenuPaperSize and InputBin that are appended later, so this text is not complete by
// itself. The custom page size is in tenths of a millimetre: 2100 by 2970 appears in the menu as
// 210 x 297 mm.
const char kLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: NumberInSequence
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 99
  *DefaultOption: 3
}
*Feature: CustomPageWidth
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 2100
}
*Feature: CustomPageLength
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 2970
}
*Feature: SelectPaperMenu
{
  *Name: "Paper Selection"
  *OEMDataType: NODATA
  *Action: OpenMenu
  {
    *Target: MN_SelectPaper
  }
}
*Tab: TAB_T003_PaperOutput
{
  *EditBox: EDT_T003_PaperSummary
  {
    *Feature: SelectPaperMenu
    *Resource: RESDLL.Res.3010
  }
  *EditBox: EDT_T003_FinishingSummary
  {
    *Feature: SelectPaperMenu
    *Resource: RESDLL.Res.3011
  }
  *PushButton: BTN_T003_SelectPaper
  {
    *Feature: SelectPaperMenu
    *Resource: RESDLL.Res.3012
  }
}
*Dialog: DLG_D007_AdvancedPaperSelection
{
  *EditBox: EDT_D007_PaperSummary
  {
    *Feature: SelectPaperMenu
    *Resource: RESDLL.Res.3020
  }
}
*Menu: MN_SelectPaper
{
  *MenuItem: MI_PaperSize
  {
    *Feature: MenuPaperSize
  }
  *MenuItem: MI_InputBin
  {
    *Feature: InputBin
  }
  *MenuItem: MI_MixedSizeSettings
  {
    *Feature: EnableMixSizePrint
  }
  *MenuItem: MI_SeparatorsCovers
  {
    *Feature: AddFrontCover
  }
  *MenuItem: MI_TransparencySeparators
  {
    *Feature: SeparatorOptions
  }
}
)KWL";

std::string PaperOutputDescription() {
  std::string text = kLayout;
  text += PickOne("pfsst_FeatureSet", {"QV"});
  text += PickOne("GetTrayInfomation", {"On", "Off"});
  text += PickOne("TrayComposition", {"Standard", "4TrayHC"});
  text += PickOne("JobType", {"NormalPrint", "Fax"});
  text += PickOne("pfsst_DeviceType", {"MFP", "Printer"});
  // With "LR", the default, a tray reported as LEF is shown as "Long Edge Feed"; with "FB" the
  // same report reads "Short Edge Feed".
  text += PickOne("pfsst_FeedDirection", {"LR", "FB"});
  text += PickOne("PDLKind", {"PS", "PCL"});
  text += PickOne("Units", {"Millimeter", "Inches"});
  text += PickOne("InputBin", {"Auto=Auto Select", "Tray1=Tray 1", "Bypass=Bypass Tray", "Tray2=Tray 2", "Tray3=Tray 3"},
                  "Paper &Source");
  text += PickOne("PaperSize", {"A4=A4 (210 x 297 mm)", "A3=A3", "Letter=Letter", "Postcard=Postcard",
                                "SpecifySize=Custom %s x %s mm %d"},
                  "Paper &Size");
  // The paper menu's sizes: the plug-in's own "PaperSize" lists the forms
  // of the form database, which the fixture lacks.
  text += PickOne("MenuPaperSize", {"A4=A4 (210 x 297 mm)", "A3=A3", "Letter=Letter", "Postcard=Postcard",
                                    "SpecifySize=Custom %s x %s mm %d"});
  text += PickOne("PaperColor", {"White=White", "Blue=Blue"}, "Paper &Color");
  text += PickOne("PaperType", {"Plain=Plain Paper [64-90]", "Tab2=Tab Stock 2", "Thick=Heavyweight", "Custom1=Custom 1"},
                  "Paper &Type");
  text += PickOne("BypassPaperType", {"Thin=Thin Paper", "Tab2=Tab Stock 2"}, "Bypass Type");
  text += PickOne("OHPPaperType", {"OHP=Transparency"}, "Transparency Type");
  // The first options of EnableMixSizePrint, AddFrontCover and SeparatorOptions mean "not in use",
  // so their menu items start without a check mark.
  text += PickOne("EnableMixSizePrint", {"False", "True"}, "Mixed Sizes");
  text += PickOne("AddFrontCover", {"Off", "On"});
  text += PickOne("FrontCoverTray", {"Auto=Auto Select", "Tray1=Tray 1", "Bypass=Bypass Tray", "Interposer=Inserter"});
  text += PickOne("InterposerPaperType", {"Plain=Plain", "TabStock=Tab Stock"});
  text += PickOne("SeparatorOptions", {"None", "Blank", "Printed"});
  text += PickOne("OHPPaperTray", {"Auto=Auto", "Tray1=Tray 1", "Bypass=Bypass Tray"});
  text += PickOne("Parentheses_Left", {"None"}, " (");
  text += PickOne("Parentheses_Right", {"None"}, ")");
  text += PickOne("StapleInMenu", {"Off=Off", "Staple1=1 &Staple", "Staple2=2 Staples"}, "Staple");
  text += PickOne("1Staple", {"TL=Top &Left"});
  text += PickOne("2Staple", {"Left=Left Side"});
  text += PickOne("PunchHoleInMenu", {"None=Off", "2Hole=2 Holes"});
  text += PickOne("FoldingType", {"Off=Off", "BiFoldMutiple=Bi-Fold &Multiple", "Odd=Odd Fold"});
  text += PickOne("BiFoldMultipleTitle", {"None"}, "&Bi-Fold");
  text += PickOne("Odd", {"None"}, "Odd Label");
  text += PickOne("ZFoldHalfSheet", {"Off", "On"}, "&Z-Fold");
  text += PickOne("ZFoldHalfSheetOrientation", {"Left=Left &Edge"});
  text += PickOne("Collate", {"On=Collated", "Off=Uncollated"});
  // Together these four reports make the menu text "Tray 1 - A4, Long Edge Feed, Tab Stock 2,
  // Blue". The size appears under its short name, not as "A4 (210 x 297 mm)".
  text += Text("PaperSize_Tray1", "A4");
  text += Text("PaperColor_Tray1", "Blue");
  text += Text("PaperType_Tray1", "Tab2");
  text += Text("PaperDirection_Tray1", "LEF");
  // The menu shows the Tray3 reports on its "Tray 2" item, while "Tray 3" stays bare. The size is
  // in thousandths of a millimetre, so 210000,297000 becomes "210x297mm"; the empty colour is left
  // out, and Custom1 is shown by its custom name, "Card [A]".
  text += Text("PaperSize_Tray3", "*Size:210000,297000");
  text += Text("PaperColor_Tray3", "");
  text += Text("PaperType_Tray3", "Custom1");
  text += Text("PaperDirection_Tray3", "SEF");
  text += Text("Custom1_CustomName", "Card [A]");
  return text;
}

}  // namespace

// The caller gets a pointer into this object, not a copy, so an answer holds until the next
// request for the same attribute overwrites it. The three names must not be null.
HRESULT PaperDataMgr::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                         DWORD* type, const BYTE** data, DWORD* size) {
  if (std::string(feature) == "PaperSize" && std::string(attribute) == "FormType") {
    const auto found = formTypes.find(option);
    // A size missing from the table fails here instead of falling through to the base class. With
    // formTypes empty, no size has a form type.
    if (found == formTypes.end()) return E_FAIL;
    m_answer = found->second;
    *type = Qvpf::kAttributeInt;
    *data = reinterpret_cast<const BYTE*>(&m_answer);
    *size = sizeof m_answer;
    return S_OK;
  }
  if (std::string(feature) == "PaperSize" && std::string(attribute) == "DisplayNameBase") {
    const auto found = optionNames.find({feature, option});
    if (found == optionNames.end()) return E_FAIL;
    // Kept in a member so that the text outlives this call. The size is in bytes and includes the
    // closing zero: "A3" gives (2 + 1) * 2 = 6.
    m_name = found->second;
    *type = Qvpf::kAttributeUnicode;
    *data = reinterpret_cast<const BYTE*>(m_name.c_str());
    *size = static_cast<DWORD>((m_name.size() + 1) * sizeof(char16_t));
    return S_OK;
  }
  return StringDataMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
}

void PaperOutputTest::SetUp() {
  ControlsTest::SetUp();
  Load(PaperOutputDescription());
  // data_ receives plain pointers to objects it does not own, taken as they stand at this moment,
  // so this has to follow Load.
  data_.SetDeviceModelMgr(manager_.get());
  data_.SetLayoutHandler(layout_.get());
  data_.SetCstHandler(&handler_);
  data_.strings = {{3038, u"Mixed &Sizes"}, {3039, u"Tray"},  {3040, u"Front Cover"}, {3042, u"Separators"},
                   {3043, u"Transparencies"}, {3044, u"Automatic"}, {35089, u"Long Edge Feed"},
                   {35090, u"Short Edge Feed"}, {35091, u"()"}, {35092, u"[]"}};
  data_.attributes[{"Units", "DefaultOption"}] = {"Millimeter"};
  // "DisplayNameBase" is answered from this table and not from the description, so the names given
  // to PickOne are repeated here.
  data_.optionNames[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
  data_.optionNames[{"PaperSize", "A3"}] = u"A3";
  data_.optionNames[{"PaperSize", "Letter"}] = u"Letter";
  data_.optionNames[{"PaperSize", "Postcard"}] = u"Postcard";
  data_.optionNames[{"PaperSize", "SpecifySize"}] = u"Custom %s x %s mm %d";
}

// data_ is a member and outlives the base fixture's TearDown, so the borrowed pointers are cleared
// first and cannot be left dangling.
void PaperOutputTest::TearDown() {
  data_.SetLayoutHandler(nullptr);
  data_.SetDeviceModelMgr(nullptr);
  ControlsTest::TearDown();
}

// A failed ASSERT leaves just this function: the test is marked as failed, but its caller carries
// on with the old setting.
void PaperOutputTest::Set(const std::string& feature, const std::string& option) {
  ASSERT_EQ(manager_->SetOptionString(feature, option), S_OK) << feature << " " << option;
}

}  // namespace potest
