// prnhost ui show as a person uses it: the sheet's caption is the core's,
// the Advanced tab's last lines are reached and changed with the keyboard
// alone, the buttons below its value box take their own clicks, the
// passcode is masked, each subcommand explains itself, each step's picture
// shows what its action opened, the pages at 120 and 144 DPI are the 96-DPI
// ones scaled, and every tab and dialog of both samples keeps its texts
// whole and its controls apart at every resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"

namespace {

class UiShowUsabilityTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  // The tree dump of the innermost window after the actions.
  std::string Show(const std::string& arguments) {
    const std::string tree = Root() + "/t.txt";
    RunOk("ui show " + printer_ + " " + arguments + " --tree '" + tree + "'");
    return Slurp(tree);
  }
};

TEST_F(UiShowUsabilityTest, TheAdvancedTabsLastLinesAreReachedAndChangedWithTheKeyboard) {
  // End goes to the last line, Up to the ones above (the second from the
  // end is a choice of three), Tab to its value box and Down to its next
  // choice; the tree scrolled to show it.
  const std::string dump =
      Show("--caller preferences --page 10 --do key:End --do key:Up --do key:Up --do key:Tab --do key:Down");
  EXPECT_EQ(dump.rfind("#32770 \"QV Color MFP C4510 PS Printing Preferences\"", 0), 0u) << dump.substr(0, 200);
  EXPECT_NE(Line(dump, "SysTreeView32").find("sel=\"Emphasis Printing: Emphasize Text\""), std::string::npos)
      << Line(dump, "SysTreeView32").substr(0, 300);
  const std::string box = Line(dump, "ComboBox #1102");
  EXPECT_NE(box.find("\"Emphasize Text\""), std::string::npos) << box;
  EXPECT_NE(box.find("focus"), std::string::npos) << box;
  // The last line itself, changed to its choice above.
  const std::string last = Show("--caller preferences --page 10 --do key:End --do key:Tab --do key:Up");
  EXPECT_NE(Line(last, "SysTreeView32").find("sel=\"Color Temperature: 5000 K\""), std::string::npos)
      << Line(last, "SysTreeView32").substr(0, 300);
  // The closed value box is one field high, above the Versions button.
  const size_t x = box.find(" x ");
  ASSERT_NE(x, std::string::npos) << box;
  EXPECT_LT(std::stoi(box.substr(x + 3)), 30) << box;
}

TEST_F(UiShowUsabilityTest, TheButtonsBelowTheValueBoxOpenTheirDialogs) {
  const std::string dump = Show("--page 10 --do click:1109");
  EXPECT_EQ(dump.rfind("#32770 \"About\"", 0), 0u) << dump.substr(0, 300);
}

// One window of a tree dump: its depth, class, id, text and rectangle
// (relative to its parent), and whether it is hidden itself.
struct DumpedWindow {
  size_t depth = 0;
  std::string cls, id, text;
  long x = 0, y = 0, cx = 0, cy = 0;
  bool hidden = false;
  std::string more;  // the rest of the line: state and the class's own words
  std::string Name() const { return cls + id + text; }
};

std::vector<DumpedWindow> ParseDump(const std::string& dump) {
  static const std::regex line(R"re(^( *)(\S+)((?: #\d+)?)((?: "(?:[^"\\]|\\.)*")?) \((-?\d+), (-?\d+), (\d+) x (\d+)\)(.*)$)re");
  std::vector<DumpedWindow> windows;
  std::istringstream in(dump);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    DumpedWindow w;
    w.depth = m[1].length() / 2;
    w.cls = m[2];
    w.id = m[3];
    w.text = m[4];
    w.x = std::stol(m[5]);
    w.y = std::stol(m[6]);
    w.cx = std::stol(m[7]);
    w.cy = std::stol(m[8]);
    w.more = m[9];
    w.hidden = w.more.find(" hidden") != std::string::npos;
    windows.push_back(w);
  }
  return windows;
}

bool Overlap(const DumpedWindow& a, const DumpedWindow& b) {
  return a.cx > 0 && a.cy > 0 && b.cx > 0 && b.cy > 0 && a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy &&
         b.y < a.y + a.cy;
}

// The height of a list box row in the dialog font at 96 DPI, with room.
constexpr double kListRowAt96 = 16;

TEST_F(UiShowUsabilityTest, EveryTabAtAHigherResolutionIsThe96DpiLayoutScaled) {
  // Every tab opened once, so the dump holds every page's controls.
  std::string pages;
  for (int n = 2; n <= 10; ++n) pages += " --do page:" + std::to_string(n);
  const std::vector<DumpedWindow> at96 = ParseDump(Show("--dpi 96" + pages));
  ASSERT_GT(at96.size(), 100u);
  for (const int dpi : {120, 144}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96.0;
    const std::vector<DumpedWindow> scaled = ParseDump(Show("--dpi " + std::to_string(dpi) + pages));
    ASSERT_EQ(scaled.size(), at96.size());
    size_t pageStart = 0;
    for (size_t i = 0; i < at96.size(); ++i) {
      const DumpedWindow &small = at96[i], &large = scaled[i];
      ASSERT_EQ(large.Name(), small.Name());
      if (small.depth == 1) pageStart = i;
      // A page's controls (depth 2) lie where the 96-DPI layout puts them,
      // scaled, to a pixel or two of rounding; a closed combo box is as
      // high as its font makes its field, and a list box shows whole rows
      // of its font, so it may end up to a row short of the scaled height.
      if (small.depth != 2) continue;
      SCOPED_TRACE(small.Name());
      const bool combo = small.cls == "ComboBox";
      EXPECT_NEAR(large.x, small.x * scale, 2);
      EXPECT_NEAR(large.y, small.y * scale, 2);
      EXPECT_NEAR(large.x + large.cx, (small.x + small.cx) * scale, 2);
      if (small.cls == "ListBox") {
        EXPECT_LE(large.y + large.cy, (small.y + small.cy + kListRowAt96) * scale);
        EXPECT_GE(large.y + large.cy, (small.y + small.cy - kListRowAt96) * scale);
      } else if (!combo) {
        EXPECT_NEAR(large.y + large.cy, (small.y + small.cy) * scale, 2);
      }
      // No two shown controls of a page come to overlap.
      for (size_t j = pageStart + 1; j < i; ++j) {
        if (at96[j].depth != 2 || small.hidden || at96[j].hidden || Overlap(at96[j], small)) continue;
        EXPECT_FALSE(Overlap(scaled[j], large)) << scaled[j].Name();
      }
    }
    // The sheet's pages lie inside its tab control, with the buttons below.
    const DumpedWindow* tabs = nullptr;
    for (const DumpedWindow& w : scaled) {
      if (w.cls == "SysTabControl32") tabs = &w;
    }
    ASSERT_NE(tabs, nullptr);
    for (const DumpedWindow& w : scaled) {
      if (w.depth != 1) continue;
      SCOPED_TRACE(w.Name());
      if (w.cls == "#32770") {
        EXPECT_GE(w.x, tabs->x);
        EXPECT_LE(w.x + w.cx, tabs->x + tabs->cx);
        EXPECT_LE(w.y + w.cy, tabs->y + tabs->cy);
      } else if (w.cls == "Button") {
        EXPECT_GE(w.y, tabs->y + tabs->cy);
      }
    }
  }
}

// Every tab and every dialog of both sample printers at 96, 120 and 144 DPI,
// read from their tree dumps: no shown label, button, check box or radio
// button has a text that does not fit its box in its font (the dump's
// `clipped`), no two shown controls of a page or dialog meet (unless one
// is a group box, or a picture or frame the other lies on), and at the
// higher resolutions no two meet that do not at 96 DPI. Each case is one
// batch of the tool, one process.
struct LayoutCase {
  const char* name;
  const char* model;
  const char* printer;
  std::vector<std::string> sheets;   // `ui show` arguments of each sheet, with its tab count
  std::vector<int> tabs;
  std::vector<std::string> layouts;  // the layout files whose dialogs are opened
  int part = 0, parts = 1;           // this case's share of those dialogs
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kPsLayout = {"qvc4510-src/qvc4510_layout.kwl"};
const std::vector<std::string> kPclLayout = {"qvp4510/qvp4510_favorites.kwi", "qvp4510/qvp4510_editfavorites.kwi"};
const std::vector<std::string> kQdnLayout = {"qvp4510/qvp4510_favorites.kwi", "qvp4510/qvp4510_editfavorites.kwi",
                                             "qvp4510-qdn/resources/qvp4510qdn_layout.kwl"};
const char kPsPrinter[] = "QV Color MFP C4510 PS";
const char kPclPrinter[] = "QV Mono Laser P4510 PCL";
const char kQdnPrinter[] = "QV Mono Laser P4510 QDN";

const LayoutCase kLayoutCases[] = {
    {"PsSheets", "qvc4510", kPsPrinter, {"--caller preferences", "--device"}, {11, 2}, {}},
    {"PsDialogs1", "qvc4510", kPsPrinter, {}, {}, kPsLayout, 0, 3},
    {"PsDialogs2", "qvc4510", kPsPrinter, {}, {}, kPsLayout, 1, 3},
    {"PsDialogs3", "qvc4510", kPsPrinter, {}, {}, kPsLayout, 2, 3},
    {"Pcl", "qvp4510", kPclPrinter, {"--caller preferences"}, {2}, kPclLayout},
    {"Qdn", "qvp4510-qdn", kQdnPrinter, {"--caller preferences"}, {2}, kQdnLayout},
};

// Known and left as it is: the plug-in grows the About box's texts by the
// margin it moves them down by, so their boxes (not their lines) meet each
// other and the buttons.
const std::set<std::string> kAllowedOverlaps = {"DLG_D029_About #3802", "DLG_D029_About #3805"};

// The displays that the layout files define at their top level, other than
// tabs and the pages of property sheets.
std::vector<std::string> LayoutDialogs(const std::vector<std::string>& files) {
  std::set<std::string> dialogs;
  for (const std::string& file : files) {
    std::ifstream in(prntest::SourceRoot() + "/samples/" + file);
    EXPECT_TRUE(in) << file;
    for (std::string line; std::getline(in, line);) {
      for (const std::string keyword : {"*Dialog: ", "*PropSheet: "})
        if (line.rfind(keyword, 0) == 0) dialogs.insert(line.substr(keyword.size()));
    }
  }
  return {dialogs.begin(), dialogs.end()};
}

// Whether a control shows no text of its own over which another lies: a
// group box, a picture or frame, a label without text.
bool Behind(const DumpedWindow& w) {
  return w.more.find(" group") != std::string::npos || w.more.find(" picture") != std::string::npos ||
         w.more.find(" image=") != std::string::npos || (w.cls == "Static" && w.text == " \"\"");
}

// The faults of one dump (`at96` the same window at 96 DPI, when the
// resolution is another): one line each.
std::vector<std::string> LayoutFaults(const std::string& label, const std::vector<DumpedWindow>& windows,
                                      const std::vector<DumpedWindow>* at96) {
  std::vector<std::string> faults;
  if (at96 != nullptr && at96->size() != windows.size()) return {label + ": other windows than at 96 DPI"};
  // Each window's parent (the nearest line above it one level up) and
  // whether it and all its ancestors are shown.
  std::vector<size_t> parent(windows.size(), SIZE_MAX);
  std::vector<bool> shown(windows.size(), true);
  for (size_t i = 1; i < windows.size(); ++i) {
    for (size_t j = i; j-- > 0;)
      if (windows[j].depth + 1 == windows[i].depth) {
        parent[i] = j;
        break;
      }
    shown[i] = !windows[i].hidden && (parent[i] == 0 || parent[i] == SIZE_MAX || shown[parent[i]]);
  }
  auto control = [&](size_t i) {
    return shown[i] && windows[i].cls != "#32770" && windows[i].cls != "SysTabControl32";
  };
  auto allowed = [&](const DumpedWindow& w) { return kAllowedOverlaps.count(label.substr(0, label.find('@')) + " " + w.id.substr(1)) != 0; };
  for (size_t i = 0; i < windows.size(); ++i) {
    const DumpedWindow& w = windows[i];
    if (!control(i)) continue;
    if (w.more.find(" clipped") != std::string::npos)
      faults.push_back(label + ": clipped: " + w.Name() + " " + std::to_string(w.cx) + " x " + std::to_string(w.cy));
    for (size_t j = 0; j < i; ++j) {
      const DumpedWindow& v = windows[j];
      if (parent[j] != parent[i] || !control(j) || !Overlap(v, w)) continue;
      const bool new_ = at96 != nullptr && !Overlap((*at96)[j], (*at96)[i]);
      if (new_ || (!Behind(v) && !Behind(w) && !allowed(v) && !allowed(w)))
        faults.push_back(label + (new_ ? ": overlap new at this resolution: " : ": overlap: ") + v.Name() + " / " +
                         w.Name());
    }
  }
  return faults;
}

class SampleLayoutTest : public UiShowUsabilityTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void SetUp() override {
    UiShowUsabilityTest::SetUp();
    if (IsSkipped()) return;
    if (std::string(GetParam().model) != "qvc4510") InstallSample(GetParam().model);
  }
};

TEST_P(SampleLayoutTest, TextsFitAndControlsKeepApartAtEveryResolution) {
  const LayoutCase& c = GetParam();
  std::vector<std::string> dialogs = LayoutDialogs(c.layouts);
  {
    std::vector<std::string> share;
    for (size_t i = 0; i < dialogs.size(); ++i)
      if (static_cast<int>(i % static_cast<size_t>(c.parts)) == c.part) share.push_back(dialogs[i]);
    dialogs = share;
  }
  const int dpis[] = {96, 120, 144};
  // The dumps, by name and resolution: a sheet's NN.txt has tab NN shown.
  const std::string batch = Root() + "/layouts.txt", dumps = Root() + "/dumps";
  {
    std::ofstream file(batch);
    for (const int dpi : dpis) {
      const std::string at = " --dpi " + std::to_string(dpi);
      for (size_t s = 0; s < c.sheets.size(); ++s) {
        file << "ui show --printer '" << c.printer << "' " << c.sheets[s] << at << " --tree-each '" << dumps << "/sheet"
             << s << "-" << dpi << "'";
        for (int tab = 1; tab <= c.tabs[s]; ++tab) file << " --do page:" << tab;
        file << "\n";
      }
      for (const std::string& dialog : dialogs)
        file << "ui dialog --printer '" << c.printer << "' --name " << dialog << at << " --tree '" << dumps << "/"
             << dialog << "-" << dpi << ".txt'\n";
    }
  }
  std::filesystem::create_directories(dumps);
  const std::string out = RunOk("batch '" + batch + "'");
  size_t lines = 0;
  for (size_t at = 0; (at = out.find("batch: line ", at)) != std::string::npos; ++at) {
    EXPECT_EQ(out.compare(out.find(" exit ", at), 8, " exit 0\n"), 0) << out.substr(at, 40);
    ++lines;
  }
  ASSERT_EQ(lines, 3 * (c.sheets.size() + dialogs.size())) << out;
  std::vector<std::pair<std::string, std::string>> views;  // label, file without "-DPI"
  for (size_t s = 0; s < c.sheets.size(); ++s)
    for (int tab = 1; tab <= c.tabs[s]; ++tab) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d", tab);
      views.emplace_back(c.sheets[s] + " tab " + std::to_string(tab), "sheet" + std::to_string(s) + "-%d/" + name + ".txt");
    }
  for (const std::string& dialog : dialogs) views.emplace_back(dialog, dialog + "-%d.txt");
  std::vector<std::string> faults;
  for (const auto& [label, pattern] : views) {
    std::vector<DumpedWindow> at96;
    for (const int dpi : dpis) {
      char file[256];
      std::snprintf(file, sizeof file, pattern.c_str(), dpi);
      const std::vector<DumpedWindow> windows = ParseDump(Slurp(dumps + "/" + file));
      EXPECT_GT(windows.size(), 2u) << label << " at " << dpi;
      const std::vector<std::string> found =
          LayoutFaults(label + "@" + std::to_string(dpi), windows, dpi == 96 ? nullptr : &at96);
      faults.insert(faults.end(), found.begin(), found.end());
      if (dpi == 96) at96 = windows;
    }
  }
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  EXPECT_TRUE(faults.empty()) << text;
}

INSTANTIATE_TEST_SUITE_P(BothSamples, SampleLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(UiShowUsabilityTest, TheSecurePrintPasscodeIsMasked) {
  const std::string dump =
      Show("--caller preferences --do 'select:1116=Secure Print' --do type:1511=alice --do type:1512=4711");
  EXPECT_NE(Line(dump, "Edit #1512").find("masked"), std::string::npos) << dump;
  EXPECT_EQ(Line(dump, "Edit #1511").find("masked"), std::string::npos) << dump;
}

// The favorites edit dialog's owner-drawn rows are as high as the plug-in
// makes them from the text height of its list's DC, which has the system
// font (16 pixels high, less 3): the highlighted first row ends 13 pixels
// below the top of the list's client area (whose first row the list's
// frame covers).
TEST_F(UiShowUsabilityTest, TheFavoritesListRowsAreAsHighAsTheSystemFontMakesThem) {
  InstallSample("qvp4510");
  const std::string png = Root() + "/list.png";
  RunOk("ui dialog --printer 'QV Mono Laser P4510 PCL' --name DLG_D048_EditSetting --crop 48001 --png '" + png + "'");
  const prntest::PngPicture picture = prntest::PngPicture::Read(png);
  ASSERT_FALSE(picture.Empty());
  int frame = -1, end = -1;
  for (int y = 0; y < picture.height && end < 0; ++y) {
    // A column right of the rows' pictures and names.
    const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) + 150) * 3];
    const bool highlight = p[0] == 0 && p[1] == 120 && p[2] == 215;
    if (frame < 0 && p[0] == 160) frame = y;
    if (frame >= 0 && y > frame + 1 && !highlight) end = y;
  }
  ASSERT_GE(frame, 0);
  EXPECT_EQ(end - frame, 13);
}

// A sheet opened at a page by --page: 00 shows that page, and a combo
// choice that opens a dialog has that dialog as its own step's picture.
TEST_F(UiShowUsabilityTest, StepsOfASheetOpenedAtAPageFollowTheActionsGiven) {
  const std::string snaps = Root() + "/snaps", trees = Root() + "/trees";
  RunOk("ui show " + printer_ + " --page 2 --do click:1216 --tree-each '" + trees + "'");
  EXPECT_NE(Line(Slurp(trees + "/00.txt"), "#32770 #0 \"Layout\""), "") << Slurp(trees + "/00.txt");
  EXPECT_EQ(Slurp(trees + "/01.txt").rfind("#32770 \"Booklet Creation\"", 0), 0u) << Slurp(trees + "/01.txt");
  RunOk("ui show " + printer_ + " --page 1 --do \"select:1116=Secure Print\" --do type:1511=alice --snap-each '" +
        snaps + "' --tree-each '" + trees + "'");
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"00", "#32770 \"QV Color MFP C4510 PS"}, {"01", "#32770 \"Secure Print\""}, {"02", "#32770 \"Secure Print\""}};
  for (const auto& [step, start] : steps) {
    const std::string tree = Slurp(trees + "/" + step + ".txt");
    EXPECT_EQ(tree.rfind(start, 0), 0u) << step << "\n" << tree.substr(0, 200);
    const prntest::PngPicture picture = prntest::PngPicture::Read(snaps + "/" + step + ".png");
    const std::vector<DumpedWindow> windows = ParseDump(tree);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(picture.width, windows.front().cx) << step;
  }
  EXPECT_NE(Line(Slurp(trees + "/01.txt"), "Edit #1511 \"\""), "") << Slurp(trees + "/01.txt");
  EXPECT_NE(Line(Slurp(trees + "/02.txt"), "Edit #1511 \"alice\""), "") << Slurp(trees + "/02.txt");
}

// The picture and tree of each step are taken once its action has been
// handled: after an action that opens a dialog (from a menu, a tab's
// button and an Advanced tree line's value) they show that dialog, and the
// picture is as large as the window the tree names.
TEST_F(UiShowUsabilityTest, EachStepsPictureShowsTheDialogItsActionOpened) {
  const std::string snaps = Root() + "/snaps", trees = Root() + "/trees";
  RunOk("ui show " + printer_ +
        " --caller preferences --do click:1122 --do 'menu:Print Margins...' --do key:Escape --do page:2"
        " --do click:1214 --do key:Escape --do page:10 --do 'select:1101=Offset Stacking: Off'"
        " --do 'select:1102=Offset Every n Pages' --do key:Escape --snap-each '" + snaps + "' --tree-each '" + trees + "'");
  // While the paper menu is tracked (step 1) the picture is the sheet's.
  const prntest::PngPicture menu = prntest::PngPicture::Read(snaps + "/01.png");
  const std::vector<DumpedWindow> sheet = ParseDump(Slurp(trees + "/00.txt"));
  ASSERT_FALSE(sheet.empty());
  EXPECT_EQ(menu.width, sheet.front().cx);
  EXPECT_EQ(menu.height, sheet.front().cy);
  const std::vector<std::pair<int, std::string>> dialogs = {
      {2, "Print Margins"}, {5, "Print Position"}, {9, "Offset Every n Pages"}, {10, "QV Color MFP C4510 PS"}};
  for (const auto& [step, title] : dialogs) {
    SCOPED_TRACE(step);
    char name[16];
    std::snprintf(name, sizeof name, "%02d", step);
    const std::string tree = Slurp(trees + "/" + name + ".txt");
    EXPECT_EQ(tree.rfind("#32770 \"" + title, 0), 0u) << tree.substr(0, 200);
    const prntest::PngPicture picture = prntest::PngPicture::Read(snaps + "/" + name + ".png");
    const std::vector<DumpedWindow> windows = ParseDump(tree);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(picture.width, windows.front().cx);
    EXPECT_EQ(picture.height, windows.front().cy);
  }
}

TEST_F(UiShowUsabilityTest, EachSubcommandExplainsItself) {
  // Every subcommand that `prnhost ui` lists, asked for its help in one
  // batch: its own usage and at least a line that explains it.
  std::vector<std::string> names;
  {
    std::istringstream list(Run("ui"));
    for (std::string line; std::getline(list, line);) {
      const std::string prefix = "  prnhost ui ";
      if (line.rfind(prefix, 0) == 0) names.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
    }
  }
  ASSERT_GE(names.size(), 15u);
  const std::string batch = Root() + "/help.txt";
  {
    std::ofstream file(batch);
    for (const std::string& name : names) file << "ui " << name << " --help\n";
    file << "ui batch --help\n";
  }
  const std::string out = RunOk("batch '" + batch + "'");
  size_t at = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string marker = "batch: line " + std::to_string(i + 1) + " exit 0\n";
    const size_t end = out.find(marker, at);
    ASSERT_NE(end, std::string::npos) << names[i] << "\n" << out.substr(at, 400);
    const std::string help = out.substr(at, end - at);
    at = end + marker.size();
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(help.rfind("usage: prnhost ui " + names[i] + " ", 0), 0u) << help;
    EXPECT_GE(std::count(help.begin(), help.end(), '\n'), 2) << help;
    if (names[i] == "show") {
      EXPECT_NE(help.find("wheel:ID=+N|-N"), std::string::npos) << help;
      EXPECT_NE(help.find("--snap-each DIR writes 00.png"), std::string::npos) << help;
    }
  }
  // A word that is no subcommand is said to be none.
  EXPECT_EQ(out.find("prnhost ui: there is no subcommand 'batch'", at), at) << out.substr(at);
  // The command alone keeps its own help.
  EXPECT_NE(RunOk("ui --help").find("'prnhost ui SUBCOMMAND --help' explains a subcommand."), std::string::npos);
}

}  // namespace
