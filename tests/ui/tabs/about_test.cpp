// The About box: the version format filled only with its own arguments,
// version resources read within their bounds, the version, comment and
// copyright texts, and the layout around the logo in the dialog's own
// pixels at every screen resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/tabs/about/abouttexts.h"
#include "ui/tabs/about/bitmapctrl_corporationlogo.h"
#include "ui/tabs/about/dlgabout.h"
#include "ui/tabs/about/statictext_versioninfo.h"

namespace {

using Qvpf::FormatVersionText;

// One node of a version resource: its length, value length, type, key,
// value and children, each aligned to four bytes.
std::vector<BYTE> Node(const std::u16string& key, WORD type, const std::vector<BYTE>& value,
                       const std::vector<std::vector<BYTE>>& children, WORD valueLength) {
  std::vector<BYTE> out(6, 0);
  auto put16 = [&](char16_t c) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  };
  for (char16_t c : key) put16(c);
  put16(0);
  while (out.size() % 4 != 0) out.push_back(0);
  out.insert(out.end(), value.begin(), value.end());
  for (const auto& child : children) {
    while (out.size() % 4 != 0) out.push_back(0);
    out.insert(out.end(), child.begin(), child.end());
  }
  out[0] = static_cast<BYTE>(out.size() & 0xFF);
  out[1] = static_cast<BYTE>(out.size() >> 8);
  out[2] = static_cast<BYTE>(valueLength & 0xFF);
  out[3] = static_cast<BYTE>(valueLength >> 8);
  out[4] = static_cast<BYTE>(type);
  return out;
}

std::vector<BYTE> Text(const std::u16string& name, const std::u16string& text) {
  std::vector<BYTE> value;
  for (char16_t c : text + u'\0') {
    value.push_back(static_cast<BYTE>(c & 0xFF));
    value.push_back(static_cast<BYTE>(c >> 8));
  }
  return Node(name, 1, value, {}, static_cast<WORD>(text.size() + 1));
}

// A version block of 6.4.3.0 with one string table; `translation` false
// leaves out its "Translation".
std::vector<BYTE> VersionBlock(const std::vector<std::vector<BYTE>>& strings, bool translation = true) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwProductVersionMS = 0x00060004;
  fixed.dwProductVersionLS = 0x00030000;
  std::vector<BYTE> value(sizeof fixed);
  std::memcpy(value.data(), &fixed, sizeof fixed);
  std::vector<std::vector<BYTE>> children = {
      Node(u"StringFileInfo", 1, {}, {Node(u"040904b0", 1, {}, strings, 0)}, 0)};
  if (translation) children.push_back(Node(u"VarFileInfo", 1, {}, {Node(u"Translation", 0, {0x09, 0x04, 0xB0, 0x04}, {}, 4)}, 0));
  return Node(u"VS_VERSION_INFO", 0, value, children, static_cast<WORD>(sizeof fixed));
}

TEST(AboutVersionFormatTest, OnlyTheFormatsOwnArgumentsAreSubstituted) {
  struct Case {
    const char16_t* format;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Version %d.%d.%d.%d (%s.%d)", u"Version 6.4.3.0 (1033.2)"},
      // A conversion whose argument is of another kind is shown, and the
      // argument waits for the conversion of its kind.
      {u"%s %d", u"%s 6"},
      {u"%d%d%d%d%d%d", u"6430%d%d"},
      {u"%n%x%p%ls%d", u"%n%x%p%ls6"},
      {u"%d.%d.%d.%d %s %d %d %s", u"6.4.3.0 1033 2 %d %s"},
      {u"100%% %", u"100% %"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatVersionText(c.format, 0x00060004, 0x00030000, u"1033", 2), c.expected)
        << qvplat::ToUtf8(c.format);
  EXPECT_EQ(FormatVersionText(std::u16string(300, u'x'), 0, 0, u"", 0).size(), Qvpf::kVersionTextCapacity - 1);
  EXPECT_EQ(FormatVersionText(u"%d%d%d%d%s", 0, 0, std::u16string(300, u'y'), 0).size(),
            Qvpf::kVersionTextCapacity - 1);
}

TEST(AboutVersionBlockTest, ValuesAreReadInsideTheBlockAndCutAtAWholeCharacter) {
  const std::vector<BYTE> block = VersionBlock({Text(u"LegalCopyright", u"Written for this project")});
  DWORD most = 0, least = 0;
  EXPECT_TRUE(Qvpf::QueryProductVersion(block, most, least));
  EXPECT_EQ(most, 0x00060004u);
  EXPECT_EQ(least, 0x00030000u);
  // The key compares without case, as the platform's.
  EXPECT_EQ(Qvpf::QueryVersionString(block, u"LegalCopyRight"), u"Written for this project");
  EXPECT_EQ(Qvpf::QueryVersionString(block, u"ProductVersion"), u"");

  // A block that claims more than it holds is not read at all.
  std::vector<BYTE> cut = block;
  cut.resize(cut.size() - 8);
  EXPECT_FALSE(Qvpf::QueryProductVersion(cut, most, least));
  EXPECT_EQ(most, 0u);
  EXPECT_EQ(Qvpf::QueryVersionString(cut, u"LegalCopyright"), u"");
  EXPECT_EQ(Qvpf::QueryVersionString({}, u"LegalCopyright"), u"");
  // Without a translation there is no string table to read.
  EXPECT_EQ(Qvpf::QueryVersionString(VersionBlock({Text(u"LegalCopyright", u"x")}, false), u"LegalCopyright"), u"");

  // A long value keeps its first 64 characters, and a surrogate pair that
  // the cut would split goes whole.
  const std::u16string longText(80, u'a');
  EXPECT_EQ(Qvpf::QueryVersionString(VersionBlock({Text(u"LegalCopyright", longText)}), u"LegalCopyright"),
            std::u16string(64, u'a'));
  const std::u16string pair = std::u16string(63, u'a') + u"\U0001F600" + u"b";
  EXPECT_EQ(Qvpf::QueryVersionString(VersionBlock({Text(u"LegalCopyright", pair)}), u"LegalCopyright"),
            std::u16string(63, u'a'));
}

const char kAboutLayout[] = R"(*ModelName: "QV Test Model"
*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PCL
  *Option: PCL
  *Option: PS
}
*Feature: pfsst_NewCI
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: About
{
  *Name: "About"
  *OEMDataType: NODATA
}
*Feature: CorporateLogo
{
  *Name: "Logo"
  *OEMDataType: NODATA
}
*Dialog: DLG_D029_About
{
  *Bitmap: BMP_D029_CORPORATELOGO
  {
    *Resource: RESDLL.Res.3801
    *Feature: CorporateLogo
  }
  *StaticText: TXT_D029_AboutModelName
  {
    *Resource: RESDLL.Res.3802
    *Feature: About
  }
  *StaticText: TXT_D029_CommentInfo
  {
    *Resource: RESDLL.Res.3807
    *Feature: About
  }
}
)";

class AboutTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    const std::string file = (prntest::SampleModelFolder() / "QVC4510R.DLL").string();
    module_ = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    facade_.pictures = module_;
    Load(kAboutLayout);
    facade_.strings = {{8303, u"Version %d.%d.%d.%d (%s.%d)"}, {8307, u"Printer driver"}, {8308, u"1033"},
                       {8305, u"Final"}, {26305, u"[P]"}, {26306, u"Made for: "}, {8309, u"Core driver "}};
  }
  void TearDown() override {
    qvplat::test::SetScreenDpi(96);
    if (module_ != nullptr) FreeLibrary(module_);
    ControlsTest::TearDown();
  }
  void Global(const std::string& text) {
    Load(text + kAboutLayout);
  }
  HMODULE module_ = nullptr;
};

TEST_F(AboutTest, VersionCommentAndCopyrightTexts) {
  const std::vector<BYTE> own = VersionBlock({Text(u"LegalCopyright", u"Written for this project")});
  EXPECT_EQ(Qvpf::GetAboutModelName(&facade_), u"QV Test Model");
  EXPECT_EQ(Qvpf::GetAboutVersionText(&facade_, nullptr, host_, own), u"Printer driver\nVersion 6.4.3.0 (1033.0) Final");
  // Without a product id: no comment and no product mark.
  EXPECT_EQ(Qvpf::GetAboutCommentText(&facade_), u"");
  // Not PostScript: two empty lines, then the plug-in's copyright.
  EXPECT_EQ(Qvpf::GetAboutCopyrightText(&facade_, own), u"\n\nWritten for this project");
  // PostScript without a readable driver: the driver's part is empty.
  ASSERT_EQ(manager_->SetOptionString("PDLKind", "PS"), S_OK);
  EXPECT_EQ(Qvpf::GetAboutCopyrightText(&facade_, own), u"Written for this project\n");
  // No version block at all: the numbers read 0 and the copyright is empty.
  EXPECT_EQ(Qvpf::GetAboutVersionText(&facade_, nullptr, host_, {}), u"Printer driver\nVersion 0.0.0.0 (1033.0) Final");

  Global("*PDCTID: \"QV-1\"\n*AdditionalVersionComment: \"Sales & Service\"\n");
  EXPECT_EQ(Qvpf::GetAboutVersionText(&facade_, nullptr, host_, own),
            u"Printer driver\nVersion 6.4.3.0 (1033.0) Final [P]");
  // The ampersand is shown, not taken for the mark of the next letter.
  EXPECT_EQ(Qvpf::GetAboutCommentText(&facade_), u"Made for: Sales && Service");
  // A missing string is an empty piece.
  facade_.strings.erase(8303);
  EXPECT_EQ(Qvpf::GetAboutVersionText(&facade_, nullptr, host_, own), u"Printer driver\n Final [P]");
}

TEST_F(AboutTest, LogoTextColourAndTheNewLookHideTheLine) {
  EXPECT_EQ(Qvpf::GetLogoTextColor(&facade_), RGB(255, 255, 255));
  facade_.attributes[{"CorporateLogo", "*FontColor:"}] = {"Black"};
  EXPECT_EQ(Qvpf::GetLogoTextColor(&facade_), RGB(0, 0, 0));

  Item(Qvpf::kAboutLineItem);
  Qvpf::CDlgAbout dialog(&owner_, &facade_, "DLG_D029_About", true);
  dialog.AttachWindow(host_);
  auto message = Message();
  dialog.OnActivated(message);
  EXPECT_TRUE(Visible(Qvpf::kAboutLineItem));
  ASSERT_EQ(manager_->SetOptionString("pfsst_NewCI", "On"), S_OK);
  dialog.OnActivated(message);
  EXPECT_FALSE(Visible(Qvpf::kAboutLineItem));
}

TEST_F(AboutTest, TextFontsAreMadeOnceAtTheScreensOrAt96DotsPerInch) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    qvplat::test::SetScreenDpi(dpi);
    for (const char* look : {"Off", "On"}) {
      SCOPED_TRACE(look);
      ASSERT_EQ(manager_->SetOptionString("pfsst_NewCI", look), S_OK);
      HWND item = Item(3802);
      auto name = Bound<Qvpf::CStaticText_VersionInfo>("TXT_D029_AboutModelName", std::string("DLG_D029_About"), 0);
      ASSERT_NE(name, nullptr);
      auto message = Message();
      name->OnRefresh(message);
      const HFONT font = name->GetFont();
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)), font);
      EXPECT_EQ(TextOf(3802), u"QV Test Model");
      LOGFONTW made{};
      ASSERT_EQ(GetObjectW(font, sizeof made, &made), static_cast<int>(sizeof made));
      const int resolution = std::string(look) == "On" ? 96 : dpi;
      EXPECT_EQ(made.lfHeight, -MulDiv(18, resolution, 72));
      EXPECT_EQ(made.lfWeight, 700);
      // A later refresh keeps the font.
      name->OnRefresh(message);
      EXPECT_EQ(name->GetFont(), font);
      DestroyWindow(item);
    }
  }
}

TEST_F(AboutTest, DialogIsLaidOutAroundTheLogoInItsOwnPixels) {
  for (const int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    qvplat::test::SetScreenDpi(dpi);
    // The logo (345 x 65 at 96 DPI, drawn at the screen's resolution) ends
    // 40 pixels beyond the client width, its bottom where the line's is.
    const int logoWidth = static_cast<int>(345 * dpi / 96.0 + 0.5);
    const int logoHeight = static_cast<int>(65 * dpi / 96.0 + 0.5);
    SetWindowPos(host_, nullptr, 0, 0, logoWidth - 40, 300, SWP_NOMOVE | SWP_NOZORDER);
    auto place = [&](int id, int x, int y, int w, int h) {
      HWND item = Item(id);
      MoveWindow(item, x, y, w, h, FALSE);
      return item;
    };
    place(3801, 0, 0, 100, 20);
    place(Qvpf::kAboutLineItem, 0, logoHeight - 2, logoWidth - 40, 2);
    place(3802, 10, 70, 200, 20);
    place(3805, 10, 100, 200, 30);
    place(IDOK, 200, 250, 60, 20);
    facade_.attributes[{"CorporateLogo", "*Bitmap:"}] = {"QVC4510R.DLL", "3810"};
    auto logo = Bound<Qvpf::CBitmapCtrl_CorporationLogo>("BMP_D029_CORPORATELOGO");
    ASSERT_NE(logo, nullptr);
    auto message = Message();
    logo->OnPageActivate(message);
    RECT rect{};
    RECT client{};
    GetClientRect(host_, &client);
    EXPECT_EQ(client.right, logoWidth);
    ASSERT_TRUE(logo->GetItemRectInParent(IDOK, rect));
    EXPECT_EQ(rect.left, 240);
    EXPECT_EQ(rect.top, 250);
    EXPECT_EQ(rect.right - rect.left, 60);
    // The model name grows by the logo's width change and moves down by 20
    // dialog units, the copyright by 30, whatever the screen's resolution.
    RECT units{0, 0, 0, 20};
    MapDialogRect(host_, &units);
    const int m = units.bottom;
    units = RECT{0, 0, 0, 30};
    MapDialogRect(host_, &units);
    const int n = units.bottom;
    ASSERT_TRUE(logo->GetItemRectInParent(3802, rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 70 + m);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 20 + m);
    ASSERT_TRUE(logo->GetItemRectInParent(3805, rect));
    EXPECT_EQ(rect.top, 100 + n);
    EXPECT_EQ(rect.bottom - rect.top, 30 + n);
    logo.reset();
    for (int id : {3801, static_cast<int>(Qvpf::kAboutLineItem), 3802, 3805, static_cast<int>(IDOK)})
      DestroyWindow(GetDlgItem(host_, id));
  }
}

}  // namespace
