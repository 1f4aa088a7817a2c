// prnhost ui show --window on an X display of its own (Xvfb): the window
// shows the PNG's pixels for every tab of the sample's sheet, and a person's
// keys and clicks (synthesized through the XTEST extension by xdotool)
// change the settings that OK then stores.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"
#include "tests/support/platform_fixture.h"

namespace ui_window_test {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// The frame of a captioned top-level window: the fixed frame and the
// caption above the client area.
constexpr int kFrame = 3;
constexpr int kCaption = 23;

// Polls end on what they wait for (a window shown or gone, the pixels
// drawn, the tool's end), or on the tool's end: the bound of two minutes (a
// tenth of a second a try) only ends a run that waits for something that
// will not come. Under the sanitizers, beside other tests on two cores, the
// host tool took more than ten seconds to show its first window.
constexpr int kTries = 1200;
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line of a tree dump that starts (after its indent) with `start`.
std::string Line(const std::string& dump, const std::string& start) {
  const size_t at = dump.find(start);
  if (at == std::string::npos) return {};
  return dump.substr(at, dump.find('\n', at) - at);
}

// The rectangle "(X, Y, W x H)" of a dump line.
Box RectOf(const std::string& line) {
  Box b;
  const size_t open = line.find(" (");
  if (open != std::string::npos)
    std::sscanf(line.c_str() + open, " (%d, %d, %d x %d)", &b.x, &b.y, &b.width, &b.height);
  return b;
}

class UiWindowTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    int status = 0;
    prntest::RunShell("command -v Xvfb xdotool xwd xwdtopnm pnmcut pnmtopng pngtopnm >/dev/null", &status);
    if (status != 0)
      GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm is not installed (scripts/deps.sh installs them)";
    const std::string installed = Run("install --model '" + (build_ / "samples" / "qvc4510").string() +
                                      "' --plugins '" + (build_ / "plugins").string() + "'", &status);
    ASSERT_EQ(status, 0) << installed;
    dir_ = Root() + "/window-test";
    std::filesystem::create_directories(dir_);
    // Xvfb picks a free display number itself and writes it when it is ready.
    // It keeps running as it is when its last client leaves (-noreset): a
    // server resets itself then, and a connection made meanwhile (the tool's
    // own while an X tool that looked for its window had just ended) failed
    // ("the display cannot be opened: x11 not available", seen beside the
    // other window tests) or got no answer.
    const std::string number = dir_ + "/display";
    xvfb_ = std::stoi(prntest::RunShell("Xvfb -displayfd 3 -noreset -screen 0 640x512x24 -nolisten tcp 3>'" + number +
                                        "' >/dev/null 2>&1 & echo $!"));
    for (int i = 0; i < kTries && display_.empty() && Alive(xvfb_); ++i) {
      std::string text = Slurp(number);
      if (!text.empty() && text.back() == '\n') display_ = ":" + text.substr(0, text.size() - 1);
      if (display_.empty()) Pause();
    }
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }

  void TearDown() override {
    if (tool_pid_ > 0) prntest::RunShell("kill " + std::to_string(tool_pid_) + " 2>/dev/null");
    if (xvfb_ > 0) prntest::RunShell("kill " + std::to_string(xvfb_) + " 2>/dev/null");
    HostToolRootTest::TearDown();
  }

  static bool Alive(int pid) { return pid > 0 && kill(pid, 0) == 0; }
  // The tool has ended (its exit code is written).
  bool Ended() const { return !Slurp(dir_ + "/rc").empty(); }

  // A command of the X tools on the test's display (the first of a
  // pipeline). Under load a new connection to Xvfb now and then gets no
  // answer to its set-up and its client waits in XOpenDisplay for good (an
  // xdotool search beside the tool's first window, 300 s until CTest ended
  // the test): each tool has 5 s (it takes milliseconds), and one that ran
  // out is started again.
  std::string X(const std::string& command, int* status = nullptr) const {
    constexpr int kTimedOut = 124, kKilled = 137;
    int rc = 0;
    std::string out;
    for (int attempt = 0; attempt < 5; ++attempt) {
      out = prntest::RunShell("DISPLAY=" + display_ + " timeout -k 1 5 " + command, &rc);
      if (rc != kTimedOut && rc != kKilled) break;
    }
    if (status != nullptr) *status = rc;
    return out;
  }

  // A person's action on the display (xdotool's commands: a click, keys),
  // done once. A query (X above) may run again, an action may not: a run
  // that ran out of time after its connection had come up may still have
  // reached the display (a busy Xvfb takes the events and answers late), and
  // a click made again is two clicks: the second press, on the Watermark
  // button beside the menu that the first had just opened, dismisses the
  // menu at once, and the test waits for it in vain (as a loaded run did).
  // The tool first writes the screen's size, a line it writes as soon as
  // its connection is up: only a run that wrote nothing, whose connection
  // never came up and which so did nothing, is started again.
  void Act(const std::string& actions) const {
    constexpr int kTimedOut = 124, kKilled = 137;
    for (int attempt = 0; attempt < 5; ++attempt) {
      int rc = 0;
      const std::string connected = prntest::RunShell(
          "DISPLAY=" + display_ + " timeout -k 1 5 stdbuf -oL xdotool getdisplaygeometry " + actions, &rc);
      if ((rc != kTimedOut && rc != kKilled) || !connected.empty()) return;
    }
  }

  // The sheet opened with --window (and `arguments`); the window's id,
  // once it is shown (and drawn, when `drawn`).
  std::string Open(const std::string& arguments, bool drawn = true) {
    std::filesystem::remove(dir_ + "/rc");
    std::filesystem::remove(dir_ + "/pid");
    prntest::RunShell("(DISPLAY=" + display_ + " " + Command("ui show " + printer_ + " " + arguments + " --window") +
                      " >'" + dir_ + "/out' 2>&1 & echo $! >'" + dir_ + "/pid'; wait $!; echo $? >'" + dir_ +
                      "/rc') >/dev/null 2>&1 &");
    for (int i = 0; i < kTries && tool_pid_ == 0; ++i) {
      const std::string pid = Slurp(dir_ + "/pid");
      if (!pid.empty() && pid.back() == '\n') tool_pid_ = std::stoi(pid);
      if (tool_pid_ == 0) Pause();
    }
    const std::string window = Window(1);
    // The window is drawn just before the tool waits for the person.
    for (int i = 0; i < kTries && drawn && !window.empty() && !Ended(); ++i) {
      const prntest::PngPicture shown = Screen(Geometry(window));
      if (!shown.Empty() && std::any_of(shown.rgb.begin(), shown.rgb.end(), [](unsigned char c) { return c != 0; }))
        break;
      Pause();
    }
    return window;
  }

  // The tool's windows on the display.
  std::vector<std::string> Windows() const {
    std::istringstream ids(X("xdotool search --onlyvisible --class prnhost 2>/dev/null"));
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
  }
  // The id of the `n`-th window of the tool on the display, once it is
  // shown; none once the tool has ended.
  std::string Window(size_t n) const {
    for (int i = 0; i < kTries; ++i) {
      const bool ended = Ended();
      const std::vector<std::string> found = Windows();
      if (found.size() >= n) return found[n - 1];
      if (ended) break;
      Pause();
    }
    ADD_FAILURE() << "no window " << n << " of prnhost on the display; the tool's exit code: \"" << Slurp(dir_ + "/rc")
                  << "\", its output:\n" << Slurp(dir_ + "/out");
    return {};
  }

  Box Geometry(const std::string& window) const {
    Box b;
    std::istringstream lines(X("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const int value = std::stoi(line.substr(eq + 1));
      const std::string key = line.substr(0, eq);
      if (key == "X") b.x = value;
      if (key == "Y") b.y = value;
      if (key == "WIDTH") b.width = value;
      if (key == "HEIGHT") b.height = value;
    }
    return b;
  }

  // What the display shows in the box.
  prntest::PngPicture Screen(const Box& b) const {
    const std::string png = dir_ + "/screen.png";
    X("xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left " + std::to_string(b.x) + " -top " +
      std::to_string(b.y) + " -width " + std::to_string(b.width) + " -height " + std::to_string(b.height) +
      " | pnmtopng >'" + png + "' 2>/dev/null");
    return prntest::PngPicture::Read(png);
  }

  // The tool's exit code and output once it has ended.
  std::pair<int, std::string> Finish() {
    for (int i = 0; i < kTries; ++i) {
      const std::string rc = Slurp(dir_ + "/rc");
      if (!rc.empty()) {
        tool_pid_ = 0;
        return {std::stoi(rc), Slurp(dir_ + "/out")};
      }
      Pause();
    }
    ADD_FAILURE() << "prnhost did not end:\n" << Slurp(dir_ + "/out");
    return {-1, Slurp(dir_ + "/out")};
  }

  // Clicks at a point of the screen.
  void Click(int x, int y) const {
    Act("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  // The screen point of the centre of control `start` of a dump whose root
  // is the captioned window at `window` (children of a page: add the page).
  static std::pair<int, int> Centre(const Box& window, const Box& within, const Box& control) {
    return {window.x + kFrame + within.x + control.x + control.width / 2,
            window.y + kFrame + kCaption + within.y + control.y + control.height / 2};
  }

  std::string Tree(const std::string& arguments) {
    const std::string tree = dir_ + "/tree.txt";
    int status = 0;
    const std::string out = Run("ui show " + printer_ + " " + arguments + " --tree '" + tree + "'", &status);
    EXPECT_EQ(status, 0) << out;
    return Slurp(tree);
  }

  std::string dir_;
  std::string display_;
  int xvfb_ = 0;
  int tool_pid_ = 0;
};

TEST_F(UiWindowTest, EveryTabShowsThePixelsOfItsPicture) {
  const std::string strip = Line(Tree(""), "SysTabControl32");
  const size_t items = strip.find("items=[");
  ASSERT_NE(items, std::string::npos) << strip;
  const int tabs = static_cast<int>(std::count(strip.begin() + static_cast<long>(items), strip.end(), ',')) + 1;
  ASSERT_GE(tabs, 2);
  for (int tab = 1; tab <= tabs; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    const std::string png = dir_ + "/tab" + std::to_string(tab) + ".png";
    const std::string window = Open("--page " + std::to_string(tab) + " --png '" + png + "'", false);
    ASSERT_FALSE(window.empty());
    const Box box = Geometry(window);
    prntest::PngPicture expected, shown;
    for (int i = 0; i < kTries && !Ended(); ++i) {
      if (expected.Empty()) expected = prntest::PngPicture::Read(png);
      shown = Screen(box);
      if (!expected.Empty() && shown.rgb == expected.rgb) break;
      Pause();
    }
    ASSERT_FALSE(expected.Empty());
    EXPECT_EQ(shown.width, expected.width);
    EXPECT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.rgb == expected.rgb) << "the window's pixels differ from " << png;
    // Closing the window is Cancel.
    Act("windowfocus " + window + " key Escape");
    const auto [rc, out] = Finish();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("sheet cancelled"), std::string::npos) << out;
  }
}

TEST_F(UiWindowTest, KeyboardWalkChangesCopiesAndOrientationAndOkStoresThem) {
  // The Tab presses from the first control to Copies and to Landscape, as
  // the headless sheet counts them: one run writes its tree after each.
  constexpr int kMostTabs = 16;
  std::string tabs;
  for (int n = 1; n <= kMostTabs; ++n)
    tabs += " --do key:Tab --do 'tree:" + dir_ + "/tab" + std::to_string(n) + ".txt'";
  Tree(tabs);
  int toCopies = 0, toLandscape = 0;
  for (int n = 1; n <= kMostTabs && toLandscape == 0; ++n) {
    const std::string tree = Slurp(dir_ + "/tab" + std::to_string(n) + ".txt");
    if (toCopies == 0 && Line(tree, "Edit #1118").find(" focus") != std::string::npos) toCopies = n;
    if (Line(tree, "Button #1120 \"Landscape\"").find(" focus") != std::string::npos) toLandscape = n;
  }
  ASSERT_GT(toCopies, 0);
  ASSERT_GT(toLandscape, toCopies);
  const std::string window = Open("");
  ASSERT_FALSE(window.empty());
  // Copies takes "3" over its selected text, Space checks Landscape, Enter
  // is OK.
  std::string keys;
  for (int i = 0; i < toCopies; ++i) keys += " Tab";
  keys += " 3";
  for (int i = toCopies; i < toLandscape; ++i) keys += " Tab";
  Act("windowfocus " + window + " key --delay 20" + keys + " space Return");
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("sheet ok"), std::string::npos) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  const std::string tree = Tree("");
  EXPECT_NE(Line(tree, "Edit #1118").find("\"3\""), std::string::npos) << tree;
  EXPECT_NE(Line(tree, "Button #1120 \"Landscape\"").find("checked"), std::string::npos) << tree;
}

TEST_F(UiWindowTest, MouseWalkChoosesFromAListAndChangesAValueInAFeatureDialog) {
  const std::string sheetTree = Tree("--page 2");
  const std::string dialogTree = Tree("--page 2 --do click:1214");
  const std::string window = Open("--page 2");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Layout\""));
  // A click on Pages per Sheet drops its list over the sheet; a click on
  // its second line chooses "2 pages".
  const Box pages = RectOf(Line(sheetTree, "ComboBox #1211"));
  auto [x, y] = Centre(sheet, page, Box{pages.x, pages.y, pages.width / 2, pages.height});
  Click(x, y);
  ASSERT_FALSE(Window(2).empty()) << "no drop-down list";
  Click(x, y + pages.height / 2 + 16);
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  std::tie(x, y) = Centre(sheet, page, RectOf(Line(sheetTree, "Button #1214")));
  Click(x, y);
  const std::string dialogWindow = Window(2);
  ASSERT_FALSE(dialogWindow.empty());
  const Box dialog = Geometry(dialogWindow);
  // The upper half of the up-down's box is its up arrow.
  Box up = RectOf(Line(dialogTree, "msctls_updown32 #2412"));
  up.height /= 2;
  std::tie(x, y) = Centre(dialog, Box{}, up);
  Click(x, y);
  std::tie(x, y) = Centre(dialog, Box{}, RectOf(Line(dialogTree, "Button #1 \"OK\"")));
  Click(x, y);
  // The dialog closed, the sheet's OK.
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  std::tie(x, y) = Centre(sheet, Box{}, RectOf(Line(sheetTree, "Button #1 \"OK\"")));
  Click(x, y);
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("sheet ok"), std::string::npos) << out;
  const std::string after = Tree("--page 2 --do click:1214");
  EXPECT_EQ(Line(after, "Edit #2411").find("\"0.00\""), std::string::npos) << after;
  const std::string layout = Tree("--page 2");
  EXPECT_NE(Line(layout, "ComboBox #1211").find("\"2 pages\""), std::string::npos) << layout;
}

// Once a dropped list closes, the keyboard is the sheet's again wherever
// the mouse went (no window manager gives it back): Tab, Down and Enter
// change the next box and close the sheet with OK.
TEST_F(UiWindowTest, TheKeysReachTheSheetAfterItsDroppedListClosed) {
  const std::string sheetTree = Tree("--caller preferences");
  const std::string window = Open("--caller preferences");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Basic\""));
  const Box size = RectOf(Line(sheetTree, "ComboBox #1111"));
  auto [x, y] = Centre(sheet, page, Box{size.x, size.y, size.width / 2, size.height});
  Click(x, y);
  ASSERT_FALSE(Window(2).empty()) << "no drop-down list";
  Click(x, y + size.height / 2 + 16);  // the list's second line: Legal
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  Act("mousemove " + std::to_string(sheet.x + sheet.width + 200) + " " + std::to_string(sheet.y + 50));
  Act("key --delay 50 Tab Down Return");
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  EXPECT_EQ(Run("get " + printer_ + " --occasion 2 PaperSize OutputPaperSize"),
            "PaperSize=Legal\nOutputPaperSize=Letter\n");
}

TEST_F(UiWindowTest, BookletSetByClicksAndKeysIsStoredByTheSheetsOk) {
  const std::string sheetTree = Tree("--page 2");
  const std::string dialogTree = Tree("--page 2 --do click:1216");
  ASSERT_FALSE(Line(dialogTree, "Button #1625 \"On\"").empty()) << dialogTree;
  const std::string window = Open("--page 2");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Layout\""));
  // Booklet... opens the booklet dialog over the sheet.
  auto [x, y] = Centre(sheet, page, RectOf(Line(sheetTree, "Button #1216")));
  Click(x, y);
  const std::string dialogWindow = Window(2);
  ASSERT_FALSE(dialogWindow.empty()) << "no booklet dialog";
  const Box dialog = Geometry(dialogWindow);
  // A click on Booklet Finishing's On, then Enter is the dialog's OK.
  std::tie(x, y) = Centre(dialog, Box{}, RectOf(Line(dialogTree, "Button #1625 \"On\"")));
  Click(x, y);
  Act("key Return");
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  ASSERT_EQ(Windows().size(), 1u) << "the booklet dialog stayed open";
  std::tie(x, y) = Centre(sheet, Box{}, RectOf(Line(sheetTree, "Button #1 \"OK\"")));
  Click(x, y);
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  // The printer's default document settings hold it.
  const std::string options = Run("options " + printer_ + " --occasion 1");
  EXPECT_NE(options.find("BookletFinishing \"Booklet Finishing\" = On\n"), std::string::npos) << options;
}

TEST_F(UiWindowTest, AMenuOpenedByAClickIsShownAndTakesTheClickThatChoosesAnItem) {
  const std::string sheetTree = Tree("--page 2");
  const std::string window = Open("--page 2 --trace");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Layout\""));
  const auto [x, y] = Centre(sheet, page, RectOf(Line(sheetTree, "Button #3602")));
  // Watermark... drops its menu; a click beside it dismisses it.
  Click(x, y);
  ASSERT_FALSE(Window(2).empty()) << "no menu";
  Click(sheet.x + 8, sheet.y + sheet.height - 8);
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  ASSERT_EQ(Windows().size(), 1u) << "the menu stayed up";
  // Opened again, its third line (lines of 20 pixels below a border of 2)
  // chooses "Draft".
  Click(x, y);
  const std::string menu = Window(2);
  ASSERT_FALSE(menu.empty()) << "no menu";
  const Box shown = Geometry(menu);
  Click(shown.x + 40, shown.y + 2 + 2 * 20 + 10);
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  const Box ok = RectOf(Line(sheetTree, "Button #1 \"OK\""));
  const auto [okX, okY] = Centre(sheet, Box{}, ok);
  Click(okX, okY);
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("\" -> none\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" -> \"Draft\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  EXPECT_NE(Line(Tree("--page 2"), "Edit #3601").find("\"Draft\""), std::string::npos);
}

TEST_F(UiWindowTest, AMessageBoxRaisedByAChoiceIsShownAndAnsweredInItsWindow) {
  const std::string sheetTree = Tree("--caller preferences");
  const std::string window = Open("--caller preferences --trace");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Basic\""));
  // Sample Print, chosen from Job Type's list by the keys, is refused with
  // one copy: its box comes up over the sheet.
  const Box jobType = RectOf(Line(sheetTree, "ComboBox #1116"));
  const auto [x, y] = Centre(sheet, page, Box{jobType.x, jobType.y, jobType.width / 2, jobType.height});
  Click(x, y);
  ASSERT_FALSE(Window(2).empty()) << "no drop-down list";
  Act("key --delay 20 Down Down Return");
  std::string box;
  for (int i = 0; i < kTries && box.empty() && !Ended(); ++i) {
    for (const std::string& id : Windows())
      if (X("xdotool getwindowname " + id) == "Sample Print\n") box = id;
    if (box.empty()) Pause();
  }
  ASSERT_FALSE(box.empty()) << "no message box on the display";
  // Its OK button, 75 x 23, lies in the box's lower right corner, 12
  // pixels in from its edges.
  const Box boxAt = Geometry(box);
  const int clientWidth = boxAt.width - 2 * kFrame, clientHeight = boxAt.height - 2 * kFrame - kCaption;
  const auto [okX, okY] = Centre(boxAt, Box{}, Box{clientWidth - 12 - 75, clientHeight - 12 - 23, 75, 23});
  Click(okX, okY);
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  EXPECT_EQ(Windows().size(), 1u) << "the box stayed up";
  Act("windowfocus " + window + " key Escape");
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("message box \"Sample Print\": \"Sample print needs at least two copies.\": answered OK\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("sheet cancelled"), std::string::npos) << out;
}

TEST_F(UiWindowTest, CapsLockAndShiftedDigitsOfTheDisplayTypeTheirCharacters) {
  // The secure-print dialog opens with the focus in its User ID.
  const std::string window = Open("--caller preferences --do 'select:1116=Secure Print'");
  ASSERT_FALSE(window.empty());
  ASSERT_FALSE(Window(2).empty()) << "no secure-print dialog";
  Act("key --delay 20 Caps_Lock a b shift+c Caps_Lock d shift+1 shift+2 3 Return");
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  Act("windowfocus " + window + " key Return");
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  const std::string options = Run("options " + printer_ + " --occasion 2");
  EXPECT_NE(Line(options, "SecurePrintUserID").find("= ABcd!@3"), std::string::npos) << Line(options, "SecurePrintUserID");
}

// The person's mouse resting on a control shows its tip, a window of its
// own below the mouse, which goes when the mouse leaves the control.
TEST_F(UiWindowTest, TheMouseRestingOnAControlShowsItsTipBelowIt) {
  const std::string sheetTree = Tree("--caller preferences");
  Act("mousemove 0 0");
  const std::string window = Open("--caller preferences --trace");
  ASSERT_FALSE(window.empty());
  const Box sheet = Geometry(window);
  const Box page = RectOf(Line(sheetTree, "#32770 #0 \"Basic\""));
  const auto [x, y] = Centre(sheet, page, RectOf(Line(sheetTree, "Edit #1118")));
  Act("mousemove " + std::to_string(x - 2) + " " + std::to_string(y) + " sleep 0.1 mousemove " + std::to_string(x) +
      " " + std::to_string(y));
  const std::string tip = Window(2);
  ASSERT_FALSE(tip.empty()) << "no tip";
  const Box shown = Geometry(tip);
  EXPECT_EQ(shown.x, x);
  EXPECT_GT(shown.y, y);
  EXPECT_LT(shown.y, y + 40);
  Act("mousemove " + std::to_string(sheet.x + sheet.width - 20) + " " + std::to_string(sheet.y + sheet.height - 60));
  for (int i = 0; i < kTries && Windows().size() > 1; ++i) Pause();
  EXPECT_EQ(Windows().size(), 1u) << "the tip stayed";
  Act("windowfocus " + window + " key Escape");
  const auto [rc, out] = Finish();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("tip: \"Copies:\"\n"), std::string::npos) << out;
}

TEST_F(UiWindowTest, NoDisplayIsAClearUsageError) {
  int status = 0;
  const std::string out = prntest::RunShell("env -u DISPLAY " + Command("ui show " + printer_ + " --window") + " 2>&1",
                                            &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("--window: no display"), std::string::npos) << out;
}

}  // namespace ui_window_test
