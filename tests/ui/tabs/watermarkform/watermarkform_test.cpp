// The Watermark/Form tab's watermark list and its buttons over the
// installed sample printer, made by the control factory on a window of the
// test's own with the tab's item ids: Delete and the predefined list, New
// and the capacity, Edit and the double click, the emphasis-printing
// question, and the tab's Defaults with the editor's settings.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"
#include "ui/tabs/watermarkform/button_defaultt014.h"
#include "ui/tabs/watermarkform/button_delwm.h"
#include "ui/tabs/watermarkform/button_editwm.h"
#include "ui/tabs/watermarkform/button_newwm.h"
#include "ui/tabs/watermarkform/listbox_watermark.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/wmsettings.h"

namespace {

using Qvpf::CWaterMarkList;

// The tab's item ids in the sample's template.
constexpr int kList = 9150;
constexpr int kNew = 9151;
constexpr int kEdit = 9152;
constexpr int kDelete = 9153;
constexpr int kDefaults = 9154;

// The sample's settings with "ClarovePrint" unreadable when asked to be.
class EmphasisDataMgr : public Qvpf::CDataMgr {
 public:
  bool failEmphasis = false;
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    if (failEmphasis && feature == "ClarovePrint") return E_FAIL;
    return CDataMgr::GetOptionString(feature, option);
  }
};

class WatermarkFormTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    if (IsSkipped()) return;
    settings_.SetDeviceModelMgr(manager_.get());
    settings_.SetCstHandler(handler_.get());
    settings_.SetLayoutHandler(&layout_);
    settings_.SetResourceHandler(resources_.get());
    settings_.SetPrinterHandle(Printer());
    ClearUserWatermarks();
    ASSERT_EQ(List()->LoadWatermark(&settings_, u""), S_OK);
    ASSERT_EQ(Qvpf::WriteWideSetting(&settings_, "wmName", u""), S_OK);
    host_ = CreateWindowExW(0, u"Static", u"Watermark/Form", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    Child(u"ListBox", kList, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL);
    for (int id : {kNew, kEdit, kDelete, kDefaults}) Child(u"Button", id, BS_PUSHBUTTON);
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    controls_.clear();
    Drain();
    if (host_ != nullptr) DestroyWindow(host_);
    host_ = nullptr;
    if (!IsSkipped()) ClearUserWatermarks();
    settings_.SetPrinterHandle(nullptr);
    settings_.SetResourceHandler(nullptr);
    settings_.SetLayoutHandler(nullptr);
    settings_.SetCstHandler(nullptr);
    settings_.SetDeviceModelMgr(nullptr);
    SpecialPagesDialogTest::TearDown();
  }

  void Child(const char16_t* className, int id, DWORD style) {
    ASSERT_NE(CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 100, 20, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
              nullptr);
  }
  CWaterMarkList* List() { return CWaterMarkList::GetInstance(&settings_); }
  void ClearUserWatermarks() {
    std::vector<std::u16string> names;
    ASSERT_EQ(List()->GetNames(names), S_OK);
    for (const std::u16string& name : names)
      if (List()->IsUserDefined(name)) List()->DeleteWatermark(&settings_, name);
  }
  void SaveUser(const std::u16string& name) { ASSERT_EQ(List()->SaveWatermark(&settings_, name), S_OK); }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    EXPECT_EQ(List()->GetNames(names), S_OK);
    return names;
  }
  std::u16string Name() {
    std::u16string name;
    EXPECT_TRUE(Qvpf::ReadWideSetting(&settings_, "wmName", name));
    return name;
  }
  std::string Get(const std::string& feature) {
    std::string value;
    settings_.GetOptionString(feature, value);
    return value;
  }
  void SetName(const std::u16string& name) { ASSERT_EQ(Qvpf::WriteWideSetting(&settings_, "wmName", name), S_OK); }

  // The control of that layout name from the factory, bound to the tab.
  template <class Control>
  Control* Make(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &settings_);
    std::unique_ptr<Qvpf::CCtrlBase> made(creator.CreateControl(name, host_, "TAB_T014_WatermarkForm", nullptr));
    auto* control = dynamic_cast<Control*>(made.get());
    EXPECT_NE(control, nullptr) << name;
    if (control == nullptr || !control->Initialize(nullptr)) return nullptr;
    // The first refresh binds the feature, as the tab's activation does.
    Refresh(*control);
    controls_.push_back(std::move(made));
    return control;
  }
  Qvpf::CMsgInfo Command(int id, WORD code) {
    return Qvpf::CMsgInfo(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)), host_);
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message(Qvpf::WM_DSP_REFRESH, 0, 0, host_);
    control.OnRefresh(message);
  }
  // The list's choice of the row with that text, as a click on it.
  void Choose(Qvpf::CListBox_WaterMark& list, const std::u16string& text) {
    const LRESULT row = SendMessageW(GetDlgItem(host_, kList), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(row, 0) << Qvpf::WideToUtf8(text);
    SendMessageW(GetDlgItem(host_, kList), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Qvpf::CMsgInfo message = Command(kList, LBN_SELCHANGE);
    list.OnCommand(message);
    Refresh(list);
  }
  std::u16string Selected() {
    HWND list = GetDlgItem(host_, kList);
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return u"(none)";
    WCHAR text[128] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The commands and refreshes posted to the tab since the last call.
  std::vector<MSG> Drain() {
    std::vector<MSG> posted;
    MSG msg;
    for (UINT message : {static_cast<UINT>(WM_COMMAND), Qvpf::WM_DSP_REFRESH})
      while (host_ != nullptr && PeekMessageW(&msg, host_, message, message, PM_REMOVE)) posted.push_back(msg);
    return posted;
  }
  static bool Has(const std::vector<MSG>& posted, UINT message, WPARAM wParam) {
    for (const MSG& msg : posted)
      if (msg.message == message && msg.wParam == wParam) return true;
    return false;
  }
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> captions;
    for (const auto& box : qvplat::test::RecordedMessageBoxes()) captions.push_back(box.request.caption);
    qvplat::test::ClearMessageBoxes();
    return captions;
  }
  // Clicks the button; the modal windows it opens are cancelled, their
  // titles and the value of "IsNewWatermark" while each was open recorded.
  LRESULT Click(Qvpf::CCtrlBase& button, int id) {
    qvplat::test::SetInputCallback([this](HWND modal) -> std::optional<std::string> {
      WCHAR title[128] = {};
      GetWindowTextW(modal, title, 128);
      opened_.push_back(title);
      isNewWhileOpen_.push_back(Get("IsNewWatermark"));
      return std::string("click:2");
    });
    Qvpf::CMsgInfo message = Command(id, BN_CLICKED);
    const LRESULT result = button.OnCommand(message);
    qvplat::test::SetInputCallback(nullptr);
    return result;
  }

  EmphasisDataMgr settings_;
  HWND host_ = nullptr;
  std::vector<std::unique_ptr<Qvpf::CCtrlBase>> controls_;
  std::vector<std::u16string> opened_;
  std::vector<std::string> isNewWhileOpen_;
};

TEST_F(WatermarkFormTest, DeleteIsDisabledForAPredefinedWatermarkOrNoneAndRemovesOnlyAConfirmedUserOne) {
  SaveUser(u"Mine");
  auto* button = Make<Qvpf::CButton_DelWM>("BTN_T014_DeleteWatermark");
  ASSERT_NE(button, nullptr);
  const struct {
    const char16_t* name;
    bool enabled;
  } cases[] = {{u"Confidential", false}, {u"Date Stamp", false}, {u"Mine", true}, {u"", false}};
  for (const auto& c : cases) {
    SetName(c.name);
    button->UpdateState();
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(host_, kDelete)) != FALSE, c.enabled) << Qvpf::WideToUtf8(c.name);
  }

  // Cancel keeps the watermark; the tab is refreshed all the same.
  SetName(u"Mine");
  Drain();
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});
  EXPECT_EQ(Click(*button, kDelete), 1);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Confirm Delete"});
  EXPECT_TRUE(List()->IsUserDefined(u"Mine"));
  EXPECT_TRUE(Has(Drain(), Qvpf::WM_DSP_REFRESH, 0));

  // OK deletes it, loads no watermark and gives the list the focus.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  EXPECT_EQ(Click(*button, kDelete), 1);
  EXPECT_FALSE(List()->IsUserDefined(u"Mine"));
  EXPECT_EQ(Name(), u"");
  EXPECT_EQ(GetFocus(), GetDlgItem(host_, kList));
  EXPECT_TRUE(Has(Drain(), Qvpf::WM_DSP_REFRESH, 0));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(WatermarkFormTest, DeleteOfANameThatIsNoUserWatermarkFailsAndShowsTheNameWhole) {
  SaveUser(u"Mine");
  auto* button = Make<Qvpf::CButton_DelWM>("BTN_T014_DeleteWatermark");
  ASSERT_NE(button, nullptr);
  const std::vector<std::u16string> before = Names();
  // A predefined name reached past the disabled state, a name no list
  // has, and one of the longest the setting takes.
  for (const std::u16string& name : {std::u16string(u"Draft"), std::u16string(u"Gone"), std::u16string(63, u'x')}) {
    SetName(name);
    qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
    EXPECT_EQ(Click(*button, kDelete), 0) << Qvpf::WideToUtf8(name);
    const auto boxes = qvplat::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find(u"\"" + name + u"\""), std::u16string::npos);
    qvplat::test::ClearMessageBoxes();
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(Has(Drain(), Qvpf::WM_DSP_REFRESH, 0));
  }
}

TEST_F(WatermarkFormTest, NewOpensTheEditorForANewWatermarkBelowTheCapacityAndRefusesAtIt) {
  auto* button = Make<Qvpf::CButton_NewWM>("BTN_T014_NewWatermark");
  ASSERT_NE(button, nullptr);
  for (const char16_t* name : {u"U1", u"U2", u"U3"}) SaveUser(name);
  ASSERT_EQ(settings_.SetOptionString("IsNewWatermark", "False"), S_OK);
  EXPECT_EQ(Click(*button, kNew), 1);
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(isNewWhileOpen_, std::vector<std::string>{"True"});
  EXPECT_TRUE(Boxes().empty());

  // The fourth user watermark fills the list: message 29 with the user
  // list's capacity, and no editor.
  SaveUser(u"U4");
  opened_.clear();
  ASSERT_EQ(settings_.SetOptionString("IsNewWatermark", "False"), S_OK);
  EXPECT_EQ(Click(*button, kNew), 1);
  EXPECT_TRUE(opened_.empty());
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, u"Limit Reached");
  EXPECT_NE(boxes[0].request.text.find(u"4"), std::u16string::npos);
  EXPECT_EQ(Get("IsNewWatermark"), "False");
}

TEST_F(WatermarkFormTest, EditOpensTheEditorOnTheCurrentWatermarkAndTheListsDoubleClickGoesThroughIt) {
  auto* edit = Make<Qvpf::CButton_EditWM>("BTN_T014_EditWatermark");
  auto* list = Make<Qvpf::CListBox_WaterMark>("LST_T014_Watermark");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(settings_.SetOptionString("IsNewWatermark", "True"), S_OK);
  EXPECT_EQ(Click(*edit, kEdit), 1);
  EXPECT_EQ(isNewWhileOpen_, std::vector<std::string>{"False"});

  // A double click is a click on Edit while Edit is enabled, and nothing
  // while it is not.
  SetName(u"Draft");
  edit->UpdateState();
  Drain();
  Qvpf::CMsgInfo twice = Command(kList, LBN_DBLCLK);
  EXPECT_EQ(list->OnCommand(twice), 1);
  EXPECT_TRUE(Has(Drain(), WM_COMMAND, static_cast<WPARAM>(kEdit)));
  EnableWindow(GetDlgItem(host_, kEdit), FALSE);
  EXPECT_EQ(list->OnCommand(twice), 1);
  EXPECT_FALSE(Has(Drain(), WM_COMMAND, static_cast<WPARAM>(kEdit)));

  // "None" has nothing to edit: Edit is disabled, and so the double click
  // does nothing either; any watermark enables it again.
  for (const auto& [name, enabled] : {std::pair{u"", false}, std::pair{u"Draft", true}}) {
    SetName(name);
    edit->UpdateState();
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(host_, kEdit)) != FALSE, enabled) << Qvpf::WideToUtf8(name);
  }
}

TEST_F(WatermarkFormTest, TheListShowsTheNoWatermarkEntryFirstAndAChoiceLoadsTheWatermark) {
  SaveUser(u"Mine");
  auto* list = Make<Qvpf::CListBox_WaterMark>("LST_T014_Watermark");
  ASSERT_NE(list, nullptr);
  Refresh(*list);
  HWND window = GetDlgItem(host_, kList);
  ASSERT_EQ(SendMessageW(window, LB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Selected(), u"None");
  Choose(*list, u"Mine");
  EXPECT_EQ(Name(), u"Mine");
  EXPECT_EQ(Selected(), u"Mine");
  // The preview follows the document's paper.
  EXPECT_EQ(Get("wmPreviewPaperSize"), Get("PaperSize"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WatermarkFormTest, AWatermarkChosenWhileEmphasisPrintingIsOnIsAskedAboutOnce) {
  auto* list = Make<Qvpf::CListBox_WaterMark>("LST_T014_Watermark");
  ASSERT_NE(list, nullptr);
  Refresh(*list);

  // Yes: emphasis printing goes off and the watermark stays.
  ASSERT_EQ(settings_.SetOptionString("ClarovePrint", "Text"), S_OK);
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  Choose(*list, u"Draft");
  auto calls = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request.caption, u"Confirm Setting Change");
  EXPECT_NE(calls[0].request.text.find(u"Emphasize Text"), std::u16string::npos);
  EXPECT_EQ(Get("ClarovePrint"), "None");
  EXPECT_EQ(Name(), u"Draft");
  EXPECT_EQ(Selected(), u"Draft");
  qvplat::test::ClearMessageBoxes();
  Refresh(*list);
  EXPECT_TRUE(qvplat::test::RecordedCheckBoxCalls().empty());

  // No: the watermark goes, the list shows no watermark again.
  ASSERT_EQ(settings_.SetOptionString("ClarovePrint", "TextAndLines"), S_OK);
  Drain();
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO});
  Choose(*list, u"Confidential");
  EXPECT_EQ(qvplat::test::RecordedCheckBoxCalls().size(), 1u);
  EXPECT_EQ(Get("ClarovePrint"), "TextAndLines");
  EXPECT_EQ(Name(), u"");
  EXPECT_EQ(Selected(), u"None");
  EXPECT_TRUE(Has(Drain(), Qvpf::WM_DSP_REFRESH, 0));
  qvplat::test::ClearMessageBoxes();

  // The no-watermark entry, and emphasis printing that cannot be read,
  // never ask.
  Choose(*list, u"None");
  settings_.failEmphasis = true;
  Choose(*list, u"Draft");
  EXPECT_EQ(Name(), u"Draft");
  EXPECT_TRUE(qvplat::test::RecordedCheckBoxCalls().empty());
}

TEST_F(WatermarkFormTest, TheStopAskingTickIsKeptWithAnAnswerAndThenAnswersYes) {
  auto* list = Make<Qvpf::CListBox_WaterMark>("LST_T014_Watermark");
  ASSERT_NE(list, nullptr);
  Refresh(*list);
  ASSERT_EQ(settings_.SetOptionString("ClarovePrint", "Text"), S_OK);
  qvplat::test::ScriptMessageBoxAnswers(std::vector<qvplat::test::MessageBoxAnswer>{{IDNO, true}});
  Choose(*list, u"Draft");
  auto calls = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].wroteValue);
  EXPECT_EQ(Name(), u"");
  qvplat::test::ClearMessageBoxes();
  // Not shown again: the box's default answer keeps the watermark.
  Choose(*list, u"Draft");
  calls = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].source, qvplat::test::MessageBoxSource::Suppressed);
  EXPECT_EQ(Name(), u"Draft");
  EXPECT_EQ(Get("ClarovePrint"), "None");
}

TEST_F(WatermarkFormTest, DefaultsResetTheTabAndEveryWatermarkEditorSetting) {
  auto* button = Make<Qvpf::CButton_DefaultT014>("BTN_T014_Defaults");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(List()->LoadWatermark(&settings_, u"Draft"), S_OK);
  SetName(u"Draft");
  ASSERT_EQ(settings_.SetOptionInt("wmScale", 150), S_OK);
  ASSERT_EQ(settings_.SetOptionInt("wmAngle", 30), S_OK);
  ASSERT_EQ(settings_.SetOptionString("wmPosition", "LeftTop"), S_OK);
  EXPECT_EQ(Click(*button, kDefaults), 1);
  EXPECT_EQ(Name(), u"");
  int32_t value = 0;
  settings_.GetOptionInt("wmScale", value);
  EXPECT_EQ(value, 100);
  settings_.GetOptionInt("wmAngle", value);
  EXPECT_EQ(value, 45);
  EXPECT_EQ(Get("wmPosition"), "Center");
}

}  // namespace
