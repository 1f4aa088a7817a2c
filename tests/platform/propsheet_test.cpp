// Property sheets: pages made on first show, the PSN_* order of page
// changes, OK, Apply and Cancel, answers that keep a page or send the user
// back to one, PSM_CHANGED and the Apply button, the frame's size, the
// start page, bad headers and pages, a page that destroys its sheet while
// it answers, and pages added and removed while the sheet is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/prsht.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// A DIALOGEX page template in memory: one push button (id 100).
class SheetPageBytes {
 public:
  // The writes below follow the binary layout of the template, so their order and widths are
  // fixed. Only the size, title and style vary between pages.
  SheetPageBytes(SHORT cx, SHORT cy, const std::u16string& title, DWORD style = WS_CHILD | DS_SETFONT) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(0);
    Dword(style);
    Word(1);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);
    Word(0);
    Sz(title);
    // The font fields belong in the template only when the style has DS_SETFONT. A caller that
    // passes its own style must include that flag, or these bytes would be read as something else.
    Word(8);
    Word(400);
    bytes.push_back(0);
    bytes.push_back(1);
    Sz(u"MS Shell Dlg");
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    // Control entries must start on a DWORD boundary. The title's length varies, so the padding
    // before this point is either 0 or 2 bytes.
    Dword(0);
    Dword(0);
    Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    Word(4);
    Word(4);
    Word(50);
    Word(14);
    // SheetTestPageProc and the "click:100" action both rely on this id.
    Dword(100);
    Word(0xFFFF);
    Word(0x80);
    Sz(u"Change");
    Word(0);
  }
  // A page's pResource points straight into this vector, so it must neither change nor go away
  // while a sheet uses the page.
  std::vector<BYTE> bytes;

 private:
  // Low byte first, as the template is read on a little-endian platform. Dword builds on this and
  // puts the low word first.
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
};

// What one page does and saw. The page's lParam points to it.
struct PageScript {
  int index = 0;
  // A nonzero answer makes the sheet stay on the page.
  LRESULT killActive = 0;   // the answer to PSN_KILLACTIVE
  int invalidApplies = 0;   // PSN_APPLY answers PSNRET_INVALID this many times
  LRESULT queryCancel = 0;
  bool destroySheetOnApply = false;
  // The page procedure uses this without a null check, so it must be set before a sheet opens.
  std::vector<std::string>* log = nullptr;
  bool initSawCopy = false;
};

// An unexpected notification is logged as "other" rather than skipped, so it breaks the exact
// comparisons of the log.
std::string NotificationName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_HELP: return "help";
    default: return "other";
  }
}

// One procedure serves all pages. WM_INITDIALOG ties the window to its PageScript, and later
// notifications are logged and answered from that script, which lets a test steer a page by
// changing the script while the sheet runs.
INT_PTR SheetTestPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // For a property page the lParam is the page structure, and the test's own pointer is one step
    // further, in its lParam member.
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* script = reinterpret_cast<PageScript*>(page->lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(script));
    script->log->push_back(std::to_string(script->index) + " init");
    return TRUE;
  }
  auto* s = reinterpret_cast<PageScript*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  // A dialog gets some messages before WM_INITDIALOG, when no script is attached yet. Those get
  // the default handling.
  if (s == nullptr) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wParam) == 100) {
    SendMessageW(GetParent(hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  const auto* nm = reinterpret_cast<const PSHNOTIFY*>(lParam);
  // The lParam of PSN_APPLY tells OK (nonzero) from the Apply button (zero), and the log keeps the
  // two apart.
  s->log->push_back(std::to_string(s->index) + " " + NotificationName(nm->hdr.code) +
                    (nm->hdr.code == PSN_APPLY ? (nm->lParam ? "(ok)" : "(apply)") : ""));
  LRESULT answer = 0;
  if (nm->hdr.code == PSN_KILLACTIVE) answer = s->killActive;
  if (nm->hdr.code == PSN_QUERYCANCEL) answer = s->queryCancel;
  if (nm->hdr.code == PSN_APPLY) {
    if (s->destroySheetOnApply) {
      // The page window goes down with its sheet, so the return must come at once: setting a
      // result afterwards would use a dead window.
      DestroyWindow(nm->hdr.hwndFrom);
      return TRUE;
    }
    if (s->invalidApplies > 0) {
      --s->invalidApplies;
      answer = PSNRET_INVALID;
    }
  }
  // The answer travels through DWLP_MSGRESULT, and TRUE only says that the message was handled.
  // Zero is stored as well, so an earlier refusal does not linger.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
  return TRUE;
}

// Every test here is also a leak check, as TearDown compares live pages and windows with the state
// before the sheet.
class PropertySheetTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The owner window is made before the count is taken. If Run were the first to make it, it
    // would look like a leaked window.
    prntest::OwnerWindow();
    baseline_ = qvplat::test::LiveWindowCount();
    for (int i = 0; i < 2; ++i) {
      scripts_[i].index = i;
      scripts_[i].log = &log_;
    }
  }
  void TearDown() override {
    EXPECT_EQ(qvplat::test::LivePropertySheetPages(), 0u);
    EXPECT_EQ(qvplat::test::LiveWindowCount(), baseline_);
    PlatformTest::TearDown();
  }
  // The structure holds pointers into templates_ and scripts_, which as fixture members outlive
  // each sheet.
  PROPSHEETPAGEW Page(int i) {
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.dwFlags = PSP_DLGINDIRECT;
    p.pResource = templates_[i].bytes.data();
    p.pfnDlgProc = &SheetTestPageProc;
    p.lParam = reinterpret_cast<LPARAM>(&scripts_[i]);
    return p;
  }
  // The pages are built anew on each call, so a test can swap a template or run twice. The log and
  // the scripts carry over, and a second run needs the log cleared first. The result is 1 after OK
  // or an earlier Apply, 0 after a cancel.
  INT_PTR Run(const std::vector<std::string>& actions, UINT start = 0, DWORD flags = 0) {
    pages_[0] = Page(0);
    pages_[1] = Page(1);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.hwndParent = prntest::OwnerWindow();
    h.pszCaption = u"Sheet";
    h.nPages = 2;
    h.nStartPage = start;
    h.ppsp = pages_;
    // The actions must be queued first, because PropertySheetW does not return until the sheet has
    // ended.
    qvplat::test::ScriptInput(actions);
    return PropertySheetW(&h);
  }
  std::vector<std::string> log_;
  PageScript scripts_[2];
  SheetPageBytes templates_[2] = {SheetPageBytes(252, 218, u"First"), SheetPageBytes(200, 100, u"Second")};
  PROPSHEETPAGEW pages_[2]{};
  size_t baseline_ = 0;
};

TEST_F(PropertySheetTest, PagesAreMadeOnFirstShowAndOkAppliesEveryMadePage) {
  // The number in "page:" counts from one, while the log counts from zero. On OK the current page
  // is asked PSN_KILLACTIVE first, and then the made pages apply in page order.
  EXPECT_EQ(Run({"page:2", "click:1"}), 1);
  const std::vector<std::string> expected{"0 init",       "0 setactive", "0 killactive", "1 init",
                                          "1 setactive",  "1 killactive", "0 apply(ok)", "1 apply(ok)"};
  EXPECT_EQ(log_, expected);
}

TEST_F(PropertySheetTest, OnlyMadePagesHearOkAndCancelWithoutApplyReturnsZero) {
  EXPECT_EQ(Run({"click:1"}), 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"0 init", "0 setactive", "0 killactive", "0 apply(ok)"}));
  log_.clear();
  // Only the current page is asked whether cancelling is allowed, but every page made so far hears
  // the reset.
  EXPECT_EQ(Run({"page:2", "click:2"}), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive",
                                            "1 querycancel", "0 reset", "1 reset"}));
}

TEST_F(PropertySheetTest, KillActiveAnswerKeepsThePageAndQueryCancelKeepsTheSheet) {
  scripts_[0].killActive = TRUE;
  scripts_[0].queryCancel = TRUE;
  // The first Cancel is refused; the second (Escape, after the page lets
  // cancelling go) is not, so the ending is the default one.
  qvplat::test::SetInputCallback([this](HWND) -> std::optional<std::string> {
    // This has to happen after the scripted Cancel has been refused, otherwise the log would show
    // one querycancel instead of two.
    scripts_[0].queryCancel = FALSE;
    return std::nullopt;
  });
  EXPECT_EQ(Run({"page:2", "click:2"}), 0);
  const std::vector<std::string> expected{"0 init", "0 setactive", "0 killactive", "0 querycancel",
                                          "0 querycancel", "0 reset"};
  EXPECT_EQ(log_, expected);
}

TEST_F(PropertySheetTest, CtrlTabAndCtrlPageKeysSwitchPagesRoundTheEnds) {
  // The keys lead 0 to 1, back to 0, to 1, to 0, and then backwards past the first page to the
  // last, so OK is pressed on page 1. The log shows one init for each page, since a made page is
  // kept.
  EXPECT_EQ(Run({"key:ctrl+tab", "key:ctrl+pgup", "key:ctrl+pagedown", "key:ctrl+shift+tab", "key:ctrl+shift+tab",
                 "click:1"}),
            1);
  const std::vector<std::string> expected{
      "0 init",      "0 setactive",  "0 killactive", "1 init",       "1 setactive",  "1 killactive",
      "0 setactive", "0 killactive", "1 setactive",  "1 killactive", "0 setactive",  "0 killactive",
      "1 setactive", "1 killactive", "0 apply(ok)",  "1 apply(ok)"};
  EXPECT_EQ(log_, expected);
  // A page that will not be left keeps the keys from leaving it too.
  log_.clear();
  scripts_[0].killActive = TRUE;
  qvplat::test::SetInputCallback([this](HWND) -> std::optional<std::string> {
    scripts_[0].killActive = FALSE;
    return std::nullopt;
  });
  EXPECT_EQ(Run({"key:ctrl+tab"}), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"0 init", "0 setactive", "0 killactive", "0 querycancel", "0 reset"}));
}

TEST_F(PropertySheetTest, InvalidApplyReturnsToThatPage) {
  // The first OK stops at page 0's refusal: page 1 is not asked to apply, and page 0 becomes
  // active again. The second OK starts over from page 0, and both pages apply.
  scripts_[0].invalidApplies = 1;
  qvplat::test::ScriptInput({});
  EXPECT_EQ(Run({"page:2", "click:1", "click:1"}), 1);
  const std::vector<std::string> expected{"0 init",      "0 setactive",  "0 killactive", "1 init",
                                          "1 setactive", "1 killactive", "0 apply(ok)",  "0 setactive",
                                          "0 killactive", "0 apply(ok)", "1 apply(ok)"};
  EXPECT_EQ(log_, expected);
}

TEST_F(PropertySheetTest, ChangedEnablesApplyAndAnApplyBeforeCancelReturnsOne) {
  HWND apply = nullptr;
  bool disabledAtFirst = false, enabledAfterChange = false, disabledAfterApply = false;
  int step = 0;
  // The callback runs each time the sheet wants input, so the step counter lets it check the
  // button's state between one action and the next.
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    apply = GetDlgItem(sheet, ID_APPLY_NOW);
    switch (step++) {
      case 0:
        disabledAtFirst = !IsWindowEnabled(apply);
        return "click:100";
      case 1:
        enabledAfterChange = IsWindowEnabled(apply) != FALSE;
        // 12321 is the value of ID_APPLY_NOW.
        return "click:12321";
      case 2:
        disabledAfterApply = !IsWindowEnabled(apply);
        return "click:2";
      default:
        return std::nullopt;
    }
  });
  // The sheet ends by Cancel, yet the result is 1 because the changes were already applied.
  EXPECT_EQ(Run({}), 1);
  EXPECT_TRUE(disabledAtFirst);
  EXPECT_TRUE(enabledAfterChange);
  EXPECT_TRUE(disabledAfterApply);
  EXPECT_EQ(log_, (std::vector<std::string>{"0 init", "0 setactive", "0 killactive", "0 apply(apply)",
                                            "0 querycancel", "0 reset"}));
}

TEST_F(PropertySheetTest, FrameFitsTheLargestPageAndAStartPageOutOfRangeOpensTheFirst) {
  RECT frame{};
  std::string tree;
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    // Only the first call takes the measurements; the filled tree marks them as done.
    if (tree.empty()) {
      GetWindowRect(sheet, &frame);
      tree = qvplat::test::WindowTree(sheet);
    }
    return std::nullopt;
  });
  EXPECT_EQ(Run({}, 7), 0);
  EXPECT_EQ(frame.right - frame.left, 417);
  EXPECT_EQ(frame.bottom - frame.top, 476);
  EXPECT_NE(tree.find("SysTabControl32"), std::string::npos) << tree;
  // The second tab has its title although that page has not been made, so the titles are read from
  // the templates.
  EXPECT_NE(tree.find("items=[*\"First\",\"Second\"]"), std::string::npos) << tree;
  EXPECT_EQ(log_.front(), "0 init");
  log_.clear();
  EXPECT_EQ(Run({"click:1"}, 1), 1);
  EXPECT_EQ(log_.front(), "1 init");
}

TEST_F(PropertySheetTest, PagesAreFramelessChildrenWhateverTheirTemplateSays) {
  // The templates must be replaced before Run, which takes pointers to their bytes.
  templates_[0] = SheetPageBytes(252, 218, u"First", WS_CHILD | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
  templates_[1] = SheetPageBytes(200, 100, u"Second", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
  std::vector<std::pair<RECT, RECT>> seen;  // window and client rectangle of each page shown
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_EQ(GetParent(page), sheet);
    // WS_CAPTION consists of two bits, so this also rejects a page that kept just a border or a
    // dialog frame.
    EXPECT_EQ(GetWindowLongPtrW(page, GWL_STYLE) & (WS_CAPTION | WS_POPUP), 0);
    RECT window{}, client{};
    GetWindowRect(page, &window);
    GetClientRect(page, &client);
    seen.push_back({window, client});
    return seen.size() == 1 ? "page:2" : "click:1";
  });
  EXPECT_EQ(Run({}), 1);
  // Without this the loop below would pass with nothing to look at.
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [window, client] : seen) {
    // A client rectangle starts at 0, so its right edge is its width. Equal sizes mean that no
    // frame takes up space.
    EXPECT_EQ(window.right - window.left, client.right);
    EXPECT_EQ(window.bottom - window.top, client.bottom);
  }
}

TEST_F(PropertySheetTest, BadHeadersAndPagesFailWithEveryPageFreed) {
  pages_[0] = Page(0);
  pages_[1] = Page(1);
  PROPSHEETPAGEW noTemplate = Page(0);
  noTemplate.pResource = nullptr;
  PROPSHEETPAGEW missingResource = Page(0);
  // Without PSP_DLGINDIRECT the template is looked up as a resource, and this id names none.
  missingResource.dwFlags = 0;
  missingResource.pszTemplate = MAKEINTRESOURCEW(4711);
  PROPSHEETPAGEW tooSmall = Page(0);
  tooSmall.dwSize = 16;
  struct Case {
    const char* name;
    UINT count;
    std::vector<PROPSHEETPAGEW> pages;
  };
  const std::vector<Case> cases{
      {"no pages", 0, {Page(0)}},
      {"no template", 2, {Page(0), noTemplate}},
      {"missing resource", 2, {missingResource, Page(1)}},
      {"page size too small", 2, {Page(0), tooSmall}},
  };
  for (const Case& c : cases) {
    std::vector<PROPSHEETPAGEW> pages = c.pages;
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.nPages = c.count;
    h.ppsp = pages.data();
    EXPECT_EQ(PropertySheetW(&h), -1) << c.name;
    // In two of the cases a good page comes before the bad one, so it must be released when the
    // sheet gives up.
    EXPECT_EQ(qvplat::test::LivePropertySheetPages(), 0u) << c.name;
    EXPECT_EQ(qvplat::test::LiveWindowCount(), baseline_) << c.name;
  }
  // Handles given to a sheet belong to it, even when it cannot open.
  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&pages_[0]), CreatePropertySheetPageW(&noTemplate)};
  // With PSH_PROPSHEETPAGE left out, the header's page array is read as handles.
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.nPages = 2;
  h.phpage = handles;
  EXPECT_EQ(PropertySheetW(&h), -1);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  PROPSHEETHEADERW tiny{};
  tiny.dwSize = 8;
  EXPECT_EQ(PropertySheetW(&tiny), -1);
}

TEST_F(PropertySheetTest, PageThatDestroysTheSheetWhileItAnswersEndsItSafely) {
  scripts_[0].destroySheetOnApply = true;
  // The log must end with page 0's apply: page 1 was made too, but it gets no notification once
  // the sheet is gone.
  EXPECT_EQ(Run({"page:2", "click:1"}), 0);
  EXPECT_EQ(log_.back(), "0 apply(ok)");
  qvplat::test::ClearModalEndings();
}

TEST_F(PropertySheetTest, PagesAddedAndRemovedWhileShown) {
  // The template and the script for the added page are locals, and they last long enough because
  // Run returns inside this scope.
  SheetPageBytes thirdTemplate(100, 50, u"Third");
  PageScript third;
  third.index = 2;
  third.log = &log_;
  std::vector<std::string> steps;
  qvplat::test::SetInputCallback([&](HWND sheet) -> std::optional<std::string> {
    // All steps happen in the first call. Later calls only let the sheet end.
    if (!steps.empty()) return std::nullopt;
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // The message is sent while the arguments are evaluated, so the log printed here holds just
    // what that message caused. Clearing it afterwards gives the next step a clean start.
    const auto state = [&](const char* what, LRESULT answer) {
      HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      auto* script = current != nullptr ? reinterpret_cast<PageScript*>(GetWindowLongPtrW(current, DWLP_USER)) : nullptr;
      std::string line = std::string(what) + " " + std::to_string(answer) + " tabs " +
                         std::to_string(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) + " sel " +
                         std::to_string(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) + " current " +
                         (script != nullptr ? std::to_string(script->index) : "none") + ":";
      for (const std::string& entry : log_) line += " " + entry;
      log_.clear();
      steps.push_back(line);
    };
    // This drops the init and setactive of the opening, which belong to no step.
    log_.clear();
    state("setcursel", SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
    // The current page goes without being asked; the one before it shows.
    state("remove 1", SendMessageW(sheet, PSM_REMOVEPAGE, 1, 0));
    PROPSHEETPAGEW p = Page(0);
    p.pResource = thirdTemplate.bytes.data();
    p.lParam = reinterpret_cast<LPARAM>(&third);
    // The handle is kept for the last step, which removes the page by it.
    HPROPSHEETPAGE added = CreatePropertySheetPageW(&p);
    // An added page is made when first shown.
    state("add", SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)));
    // A null page is refused with 0, and tabs and selection stay as they were.
    state("add null", SendMessageW(sheet, PSM_ADDPAGE, 0, 0));
    // The first page gives way to the one after it.
    state("remove 0", SendMessageW(sheet, PSM_REMOVEPAGE, 0, 0));
    // An index past the end changes nothing.
    state("remove 7", SendMessageW(sheet, PSM_REMOVEPAGE, 7, 0));
    // A handle names the page whatever the index says: not one of the sheet's
    // is no page at all.
    state("remove other", SendMessageW(sheet, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(&third)));
    // The index 5 is out of range, so only the handle can have found the page. With it the last
    // page goes, and no current page is left.
    state("remove by handle", SendMessageW(sheet, PSM_REMOVEPAGE, 5, reinterpret_cast<LPARAM>(added)));
    return std::nullopt;
  });
  EXPECT_EQ(Run({}), 0);
  const std::vector<std::string> expected{
      "setcursel 1 tabs 2 sel 1 current 1: 0 killactive 1 init 1 setactive",
      "remove 1 0 tabs 1 sel 0 current 0: 0 setactive",
      "add 1 tabs 2 sel 0 current 0:",
      "add null 0 tabs 2 sel 0 current 0:",
      "remove 0 0 tabs 1 sel 0 current 2: 2 init 2 setactive",
      "remove 7 0 tabs 1 sel 0 current 2:",
      "remove other 0 tabs 1 sel 0 current 2:",
      "remove by handle 0 tabs 1 sel 0 current none:",
  };
  EXPECT_EQ(steps, expected);
  // Removing the last page ended the sheet as cancelled: no page heard of it.
  EXPECT_TRUE(log_.empty());
}

}  // namespace
