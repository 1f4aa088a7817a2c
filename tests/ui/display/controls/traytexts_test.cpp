// The tray texts: the reported paper size (a size option or "*Size:W,L" in
// inches or millimetres), the feed direction by the device's feed, the
// paper type and colour (a custom paper's own name first), and the removal
// of a bracketed part.
#include <gtest/gtest.h>

#include <string>

#include "framework/model/devicemodel.h"
#include "framework/util/strutil.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/adapters/dspinfo.h"
#include "ui/display/controls/traytexts.h"

namespace {

// The string feature Tray holds what the device reports for a tray, and each test writes it
// through Report. The paper types cover a plain name, a name with a bracketed part, the name
// "unknown", and a custom type whose own name is kept in a separate feature.
const char kTrayLayout[] = R"(*Feature: Tray
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: Custom_PaperType01_CustomName
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *MaxLength: 63
  *DefaultOption: ""
}
*Feature: pfsst_FeedDirection
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: LR
  *Option: LR
  *Option: FB
}
*Feature: PaperType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Plain
  *Option: Plain
  {
    *Name: "Plain Paper"
  }
  *Option: Thick2
  {
    *Name: "Heavyweight 2 [164-220]"
  }
  *Option: Mystery
  {
    *Name: "unknown"
  }
  *Option: Custom_PaperType01
  {
    *Name: "Custom Type 1 [user]"
  }
}
*Feature: PaperColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: White
  *Option: White
  {
    *Name: "White [bright]"
  }
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
)";

// Paper-size names as the paper-size feature answers them.
class TrayDataMgr : public ctrltest::StringDataMgr {
 public:
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    // Only this attribute of PaperSize is answered here; other requests go on to the base class.
    if (std::string(feature) == "PaperSize" && std::string(attribute) == "DisplayNameBase") {
      const std::string name = option;
      if (name == "A4") return Answer(u"A4 (210 x 297 mm)", type, data, size);
      if (name == "Odd") return Answer(u"unknown", type, data, size);
      // Reached by "Gone" and by the empty value, which are sizes the feature does not know.
      return E_FAIL;
    }
    return StringDataMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
  }

 private:
  HRESULT Answer(const std::u16string& text, DWORD* type, const BYTE** data, DWORD* size) {
    // The caller gets a pointer into this member, not a copy. A local string would be gone on
    // return, and the pointer holds only until the next answer overwrites the member.
    m_answer = text;
    *type = Qvpf::kAttributeUnicode;
    *data = reinterpret_cast<const BYTE*>(m_answer.c_str());
    *size = static_cast<DWORD>((m_answer.size() + 1) * sizeof(char16_t));
    return S_OK;
  }
  std::u16string m_answer;
};

class TrayTextsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kTrayLayout);
    // trays_ takes the place of the fixture's own facade but shares its manager, so an option set
    // through manager_ is what the tray functions read.
    trays_.SetDeviceModelMgr(manager_.get());
    trays_.SetCstHandler(&handler_);
    // The last two strings are bracket pairs: the first character opens and the second closes.
    trays_.strings = {{35089, u"Long Edge"}, {35090, u"Short Edge"}, {35091, u"()"}, {35092, u"[]"}};
  }
  void TearDown() override {
    // Let go of the manager before the base class takes it down, as trays_ itself lives on until
    // the test object is destroyed.
    trays_.SetDeviceModelMgr(nullptr);
    ControlsTest::TearDown();
  }
  void Report(const std::string& value) { ASSERT_EQ(manager_->SetOptionString("Tray", value), S_OK); }

  TrayDataMgr trays_;
};

TEST_F(TrayTextsTest, PaperSizeFromTheOptionOrTheReportedDimensions) {
  struct Case {
    const char* value;
    const char* units;
    bool made;
    std::u16string text;
  };
  // Dimensions are reported in thousandths of a millimetre, so 210000 gives 210 mm. In inches it
  // is 210000 / 25400 = 8.267, shown as 8.2: one decimal, cut and not rounded, just as 297000
  // gives 11.69 and shows 11.6. A missing, empty, non-numeric or overlarge number, or the
  // separators swapped, makes no text.
  const Case cases[] = {
      {"A4", "Millimeter", true, u"A4"},  // the bracketed dimensions go
      {"Odd", "Millimeter", false, u""},
      {"Gone", "Millimeter", false, u""},
      {"", "Millimeter", false, u""},
      {"*Size:210000,297000", "Millimeter", true, u"210x297mm"},
      {"*Size:210000,297000", "Inches", true, u"8.2x11.6\""},
      {"*Size:215900,279400", "Inches", true, u"8.5x11.0\""},
      {"*Size:210000", "Millimeter", false, u""},
      {"*Size,210000:297000", "Millimeter", false, u""},
      {"*Size:21x000,297000", "Millimeter", false, u""},
      {"*Size:,297000", "Millimeter", false, u""},
      {"*Size:99999999999,1", "Millimeter", false, u""},
  };
  for (const Case& c : cases) {
    Report(c.value);
    trays_.attributes[{"Units", "DefaultOption"}] = {c.units};
    // Starts out filled, so the failing cases also prove that the function empties the text.
    std::u16string text = u"stale";
    EXPECT_EQ(Qvpf::GetTrayPaperSizeText("Tray", text, &trays_), c.made) << c.value;
    EXPECT_EQ(text, c.text) << c.value << " " << c.units;
  }
}

TEST_F(TrayTextsTest, FeedDirectionByTheDeviceFeed) {
  struct Case {
    const char* value;
    const char* device;
    bool made;
    std::u16string text;
  };
  // On an LR device LEF names the long edge and SEF the short one; on an FB device the two change
  // places. An unknown or empty direction makes no text.
  const Case cases[] = {
      {"LEF", "LR", true, u"Long Edge"}, {"SEF", "LR", true, u"Short Edge"}, {"LEF", "FB", true, u"Short Edge"},
      {"SEF", "FB", true, u"Long Edge"}, {"XEF", "LR", false, u""},          {"", "LR", false, u""},
  };
  for (const Case& c : cases) {
    Report(c.value);
    ASSERT_EQ(manager_->SetOptionString("pfsst_FeedDirection", c.device), S_OK);
    std::u16string text;
    EXPECT_EQ(Qvpf::GetTrayFeedDirectionText("Tray", text, &trays_), c.made) << c.value << " " << c.device;
    EXPECT_EQ(text, c.text) << c.value << " " << c.device;
  }
}

TEST_F(TrayTextsTest, PaperTypeAndColourNames) {
  struct Case {
    const char* value;
    const char* customName;
    bool made;
    std::u16string text;
  };
  // An empty custom name falls back to the option's name, which loses its bracketed part. An
  // option named "unknown" counts as having no name. The two bytes at the end of the custom name
  // are the UTF-8 form of the single character U+00E9 expected back.
  const Case cases[] = {
      {"Plain", "", true, u"Plain Paper"},
      {"Thick2", "", true, u"Heavyweight 2"},
      {"Mystery", "", false, u""},
      {"NoSuchType", "", false, u""},
      {"Custom_PaperType01", "", true, u"Custom Type 1"},
      {"Custom_PaperType01", "Card [A] \xC3\xA9", true, u"Card [A] \u00e9"},  // the custom name as it stands
  };
  for (const Case& c : cases) {
    Report(c.value);
    // Written for every case, since the manager keeps the value from one case to the next.
    ASSERT_EQ(manager_->SetOptionString("Custom_PaperType01_CustomName", c.customName), S_OK);
    std::u16string text;
    EXPECT_EQ(Qvpf::GetTrayPaperTypeText("Tray", text, &trays_), c.made) << c.value;
    EXPECT_EQ(text, c.text) << c.value;
  }
  // Colours keep their brackets.
  Report("White");
  std::u16string colour;
  EXPECT_TRUE(Qvpf::GetTrayPaperColorText("Tray", colour, &trays_));
  EXPECT_EQ(colour, u"White [bright]");
}

TEST_F(TrayTextsTest, BracketedTextIsRemovedOnlyWhenBothBracketsStandInOrder) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // The space before the bracket goes as well when nothing follows the pair, so "A4 (210 x 297
  // mm)" becomes "A4", while the space after it in "A4(x) tail" stays. In "Broken ) (" the closing
  // bracket comes before the opening one, so there is no pair to remove.
  const Case cases[] = {
      {u"A4 (210 x 297 mm)", u"A4"},
      {u"A4(x) tail", u"A4 tail"},
      {u"One (a) two (b)", u"One (a) two"},  // the last pair
      {u"Broken ) (", u"Broken ) ("},
      {u"Open ( only", u"Open ( only"},
      {u"Plain", u"Plain"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string text = c.in;
    Qvpf::StripBracketedText(text, 35091, &trays_);
    EXPECT_EQ(text, c.out);
  }
  // A bracket string shorter than two characters changes nothing.
  trays_.strings[35091] = u"(";
  std::u16string text = u"A4 (x)";
  Qvpf::StripBracketedText(text, 35091, &trays_);
  EXPECT_EQ(text, u"A4 (x)");
}

TEST_F(TrayTextsTest, AnOverlongCustomNameIsCutAtAWholeCharacter) {
  // The table stands in front of the description, so the limit is 20 here and not the 63 given in
  // the layout.
  trays_.attributes[{"Custom_PaperType01_CustomName", "*MaxLength:"}] = {"20"};
  Report("Custom_PaperType01");
  ASSERT_EQ(manager_->SetOptionWide("Custom_PaperType01_CustomName", std::u16string(30, u'x')), S_OK);
  std::u16string text;
  ASSERT_TRUE(Qvpf::GetTrayPaperTypeText("Tray", text, &trays_));
  EXPECT_EQ(text, std::u16string(20, u'x'));
  // A pair that does not fit whole leaves no half behind.
  ASSERT_EQ(manager_->SetOptionWide("Custom_PaperType01_CustomName", std::u16string(19, u'x') + u"\U0001F600"), S_OK);
  // The name is 19 units plus a surrogate pair, 21 in all. Cutting at 20 would keep the first half
  // of the pair, so the cut moves back to 19.
  ASSERT_TRUE(Qvpf::GetTrayPaperTypeText("Tray", text, &trays_));
  EXPECT_EQ(text, std::u16string(19, u'x'));
}

// An "InputBin" adapter with as many shown trays before any tray as a test
// says.
class CountingTrays : public Qvpf::CDspInfo {
 public:
  // The base class gets null for both of its pointers; the overridden count answers from m_shown
  // and needs neither.
  explicit CountingTrays(unsigned shown) : Qvpf::CDspInfo(nullptr, nullptr), m_shown(shown) {}
  unsigned CountVisibleOptions(unsigned) override { return m_shown; }

 private:
  unsigned m_shown;
};

TEST_F(TrayTextsTest, TrayNumbersOfMoreThanTwoDigitsNameNoKey) {
  std::string number;
  // The key number is the count itself: 1 gives "1" and 99 gives "99", the last that fits two
  // digits.
  CountingTrays first(1), last(99), beyond(100);
  EXPECT_TRUE(Qvpf::GetTrayKeyNumber(&trays_, &first, 0, number));
  EXPECT_EQ(number, "1");
  EXPECT_TRUE(Qvpf::GetTrayKeyNumber(&trays_, &last, 0, number));
  EXPECT_EQ(number, "99");
  // number still holds "99" from the call before, so the check below shows that a refusal clears
  // it.
  EXPECT_FALSE(Qvpf::GetTrayKeyNumber(&trays_, &beyond, 0, number));
  EXPECT_EQ(number, "");
}

}  // namespace
