// Measurements of the Paper/Output tab's summary and paper menu. Run:
//   prnbench --benchmark_filter=Summary
//
// SummaryPaperRefresh: one refresh of the paper summary with a numbered
// tray and bidirectional communication on (the tray line with the tray's
// reported paper), against reading the same options, display names and
// strings through the facade directly, in the same run; `ratio` is the
// summary's time over the reads'. Goal: at most 3.
//
// SummaryPaperSizeMenu: building the paper-size menu entry of 60 sizes and
// a form (each size's form type read for the separator) against building
// the generic option entry of a feature with the same 61 options; `ratio`
// is the paper-size entry's time over the generic one's. Goal: at most 2.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "ui/display/controls/menus/menuentry.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/paperoutput/editbox_papersummary.h"

namespace {

// Builds a device description as text, loads it into one fixture holding the device model, the
// layout and the facade, and times a UI path of each benchmark against plainer work over that same
// facade. The description, the controls the fixture creates and the direct reads share literal
// names, ids and values, so a change to one has to be carried to the others. Each of the three
// size features gets these 60 options, S0 to S59, plus SpecifySize.
constexpr int kSizes = 60;

// The list must not be empty, since its first entry becomes the default that an untouched model
// starts from. Names go into the quoted text unescaped, so a quote in one would end the string
// early. For {"White", "Blue"} the default is White and the display names are "White (name)" and
// "Blue (name)".
std::string PickOne(const std::string& feature, const std::vector<std::string>& options, const char* name) {
  std::string text = "*Feature: " + feature + "\n{\n  *Name: \"" + name +
                     "\"\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n  *DefaultOption: " + options.front() +
                     "\n";
  for (const std::string& option : options)
    text += "  *Option: " + option + "\n  {\n    *Name: \"" + option + " (name)\"\n  }\n";
  return text + "}\n";
}

// The report is written as the default of a string feature, so reading the feature as an option
// yields it with no printer attached.
std::string Reported(const std::string& feature, const char* value) {
  return "*Feature: " + feature + "\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(64)\n  *InputType: String\n" +
         "  *DefaultOption: \"" + value + "\"\n}\n";
}

std::string SummaryBenchDescription() {
  std::vector<std::string> sizes;
  for (int i = 0; i < kSizes; ++i) sizes.push_back("S" + std::to_string(i));
  sizes.push_back("SpecifySize");
  std::string text = "*Feature: RESDLL\n{\n  *Option: Res\n  {\n    *Name: R.DLL\n  }\n}\n";
  text += PickOne("PaperSize", sizes, "Paper Size");
  // The menu's sizes are a feature of their own name: the plug-in's own
  // "PaperSize" lists the form database's forms, which this model lacks.
  text += PickOne("MenuPaperSize", sizes, "Paper Size");
  // Takes the same option list as MenuPaperSize, so both menu entries have 61 options and the
  // ratio does not come from a difference in length.
  text += PickOne("Big", sizes, "Big");
  // Tray1 comes first and is thus the selected default; the three reports further down are keyed
  // by that tray's name.
  text += PickOne("InputBin", {"Tray1", "Auto", "Tray2"}, "Paper Source");
  text += PickOne("PaperColor", {"White", "Blue"}, "Paper Color");
  text += PickOne("PaperType", {"Plain", "Thick"}, "Paper Type");
  text += PickOne("JobType", {"NormalPrint", "Fax"}, "Job Type");
  text += PickOne("pfsst_DeviceType", {"MFP", "Printer"}, "Device");
  text += PickOne("pfsst_FeatureSet", {"QV"}, "Feature Set");
  text += PickOne("GetTrayInfomation", {"On", "Off"}, "Bidirectional");
  text += PickOne("SeparatorOptions", {"None", "Blank"}, "Transparencies");
  // These two features are read for their display names, " (" and ")", not for their single
  // option.
  text += PickOne("Parentheses_Left", {"None"}, " (");
  text += PickOne("Parentheses_Right", {"None"}, ")");
  // The reported S1, Blue and Thick differ from the defaults S0, White and Plain, so the tray's
  // paper is distinct from the selected paper. ReadDirectly names the same three values literally.
  text += Reported("PaperSize_Tray1", "S1");
  text += Reported("PaperColor_Tray1", "Blue");
  text += Reported("PaperType_Tray1", "Thick");
  // The 3010 at the end of the resource is the id the fixture gives its edit control, and the menu
  // item names are the ones passed to CreateMenu.
  text += "*Tab: TAB_T003_PaperOutput\n{\n  *EditBox: EDT_T003_PaperSummary\n  {\n    *Feature: PaperSize\n"
          "    *Resource: RESDLL.Res.3010\n  }\n}\n"
          "*Menu: MN_Bench\n{\n  *MenuItem: MI_PaperSize\n  {\n    *Feature: MenuPaperSize\n  }\n"
          "  *MenuItem: MI_Bench_Big\n  {\n    *Feature: Big\n  }\n}\n";
  return text;
}

// Member order matters: the manager, layout and facade are handed raw pointers to members declared
// above them, and destruction in reverse order lets those users go first. The root is constructed
// before the description file is written and destroyed last.
struct SummaryBenchFixture {
  benchsupport::BenchRoot root{"summary-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  prntest::FakeCoreHelper core{{}};
  // The manager receives a pointer into this buffer, so it must not be resized once the
  // constructor has run.
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CLayoutHandler layout;
  Qvpf::CDataMgr facade;
  HWND owner = nullptr;

  SummaryBenchFixture() {
    CreateDirectoryW(u"C:\\bench", nullptr);
    benchsupport::WriteFile(u"C:\\bench\\summary.kwl", SummaryBenchDescription());
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\bench\\summary.kwl"}, u"Summary Model"));
    // A constructor has no benchmark state to report an error to, so a failed load ends the
    // process.
    if (!description) std::abort();
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetCoreHelperPS(&core);
    // The description, devmode and core helper are set before this call. The layout takes the
    // manager as an argument and is initialized only if the manager returned S_OK.
    if (manager.Initialize(true) != S_OK || !layout.Initialize(description.get(), &manager)) std::abort();
    facade.SetDeviceModelMgr(&manager);
    facade.SetLayoutHandler(&layout);
    owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id. The handle is not kept, because
    // destroying the owner destroys this control too.
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, owner,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(3010)), nullptr, nullptr);
  }
  ~SummaryBenchFixture() {
    DestroyWindow(owner);
    facade.SetLayoutHandler(nullptr);
    facade.SetDeviceModelMgr(nullptr);
  }
};

SummaryBenchFixture& TheSummaryBenchFixture(const char* benchmark) { return benchsupport::Fixture<SummaryBenchFixture>(benchmark); }

// What the summary reads for its lines, read directly: the options, the
// display names and the tray's reports, joined as plainly as possible.
std::u16string ReadDirectly(Qvpf::IDataMgr& facade) {
  std::u16string text, name;
  std::string value, tray;
  std::vector<std::string> trays;
  facade.GetOptionString("PaperSize", value);
  facade.GetFeatureDisplayNameString("PaperSize", name);
  text += name;
  facade.GetOptionDisplayNameString("PaperSize", value, name);
  text += name;
  // The description text declares only JobType, pfsst_DeviceType and SeparatorOptions of these.
  // Results are ignored, so a failed lookup still counts as part of the cost.
  for (const char* feature : {"JobType", "EnableMixSizePrint", "pfsst_DeviceType", "SeparatorOptions",
                              "AddFrontCover", "AddBackCover", "InsertSeparators", "OHPPaperTray"})
    facade.GetOptionString(feature, value);
  facade.GetOptionString("InputBin", tray);
  facade.GetOptionDisplayNameString("InputBin", tray, name);
  text += name;
  facade.GetOptionString("pfsst_FeatureSet", value);
  facade.GetOptionString("GetTrayInfomation", value);
  facade.GetOptionNames("InputBin", trays, 0);
  // Each read overwrites the previous one; the name lookups below use the known reports instead of
  // the values read here.
  for (const char* key : {"PaperSize_Tray1", "PaperColor_Tray1", "PaperType_Tray1"}) facade.GetOptionString(key, value);
  facade.GetOptionDisplayNameString("PaperSize", "S1", name);
  text += name;
  facade.GetOptionDisplayNameString("PaperColor", "Blue", name);
  text += name;
  facade.GetOptionDisplayNameString("PaperType", "Thick", name);
  text += name;
  facade.GetFeatureDisplayNameString("Parentheses_Left", name);
  text += name;
  facade.GetFeatureDisplayNameString("Parentheses_Right", name);
  text += name;
  // Loaded for its cost alone: the string is not added to the text.
  facade.LoadDescriptionString(3039, name);
  return text;
}

void SummaryPaperRefresh(benchmark::State& state) {
  SummaryBenchFixture& f = TheSummaryBenchFixture(__func__);
  Qvpf::CEditBox_PaperSummary summary(nullptr, &f.facade, f.owner, "EDT_T003_PaperSummary");
  // Checked before the loop, so that refreshes of an unbound control are never timed.
  if (!summary.Initialize(nullptr)) {
    state.SkipWithError("the summary was not bound");
    return;
  }
  double summaryNs = 0;
  double directNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    Qvpf::CMsgInfo message(0, 0, 0, f.owner);
    summary.OnRefresh(message);
    const double middle = benchsupport::ThreadNanoseconds();
    // The returned string is destroyed within this statement, so its release counts as part of the
    // direct time.
    benchmark::DoNotOptimize(ReadDirectly(f.facade));
    const double end = benchsupport::ThreadNanoseconds();
    summaryNs += middle - start;
    directNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["summary_us"] = summaryNs / n / 1000;
  state.counters["direct_us"] = directNs / n / 1000;
  // The ratio comes from the summed times, not from an average of per-iteration ratios, so longer
  // iterations weigh more.
  benchsupport::ReportGoal(state, directNs > 0 ? summaryNs / directNs : 0, 3);
}
// Each repetition calls the function again with fresh sums, and only the aggregates over the
// repetitions are reported.
BENCHMARK(SummaryPaperRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

void SummaryPaperSizeMenu(benchmark::State& state) {
  SummaryBenchFixture& f = TheSummaryBenchFixture(__func__);
  double sizesNs = 0;
  double genericNs = 0;
  for (auto _ : state) {
    // Made anew in each iteration but before the first clock reading, so its construction is not
    // timed.
    Qvpf::CCtrCreator creator(nullptr, &f.facade);
    const double start = benchsupport::ThreadNanoseconds();
    // Both entries live until the end of the iteration, after the last clock reading, so neither
    // time includes destroying a menu.
    std::unique_ptr<Qvpf::CMenuEntry> sizes(creator.CreateMenu(f.owner, Qvpf::kLayoutMenuItem, "MI_PaperSize", 1));
    const double middle = benchsupport::ThreadNanoseconds();
    std::unique_ptr<Qvpf::CMenuEntry> generic(creator.CreateMenu(f.owner, Qvpf::kLayoutMenuItem, "MI_Bench_Big", 1));
    const double end = benchsupport::ThreadNanoseconds();
    // The size check is a lower bound, leaving room for the form entry and separators beyond the
    // 60 sizes. Breaking out here keeps the failed iteration out of both sums.
    if (sizes == nullptr || generic == nullptr || sizes->GetItems().size() < static_cast<size_t>(kSizes)) {
      state.SkipWithError("the menus were not built");
      break;
    }
    sizesNs += middle - start;
    genericNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sizes_us"] = sizesNs / n / 1000;
  state.counters["generic_us"] = genericNs / n / 1000;
  // If the very first iteration fails, both sums are still 0 and the ratio becomes 0 instead of
  // 0/0.
  benchsupport::ReportGoal(state, genericNs > 0 ? sizesNs / genericNs : 0, 2);
}
BENCHMARK(SummaryPaperSizeMenu)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
