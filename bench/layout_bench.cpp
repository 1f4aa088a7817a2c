// Measurements of the layout handler over a generated layout of 40 tab
// pages with 50 controls each, a tenth of them binding their feature
// through a switch block. Run: prnbench --benchmark_filter=Layout
//
// LayoutInitialize: CLayoutHandler::Initialize (the node map in three
// passes and the hierarchy list) against one walk of the same description
// tree that visits every entry once through the description access,
// measured in the same run (thread CPU time); `ratio` is the handler's
// time over the walk's.
// Goal: at most 4.
//
// LayoutGetFeature: CLayoutHandler::GetFeature for every control (what
// every refresh of a page asks) against reading each control's own
// "*Feature:" value directly from its node; `ratio` as above. Goal: at
// most 3.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/kwlaccess.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "ui/display/layout/layouthandler.h"

namespace {

// One pair of constants sizes the whole benchmark: 40 times 50 makes 2000 controls. The generated
// text, the fixture's name list and the node search in LayoutGetFeature all loop over it, so the
// names they build agree only while all three use the same bounds.
constexpr int kLayoutDisplays = 40;
constexpr int kLayoutControls = 50;

// Adding 100 keeps the display part three digits wide for displays 0 to 39: ControlName(3, 7)
// gives CMB_T103_C7. The name also carries the display, so equal control numbers on two pages stay
// distinct.
std::string ControlName(int display, int control) {
  return "CMB_T" + std::to_string(100 + display) + "_C" + std::to_string(control);
}

// Builds the description in the order feature, hierarchy, tab blocks. Orientation is the only
// feature declared with options; the names Feature0 to Feature49 appear only as bindings of
// controls, and every page repeats them.
std::string GeneratedLayout() {
  std::string text =
      "*Feature: Orientation\n{\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n  *DefaultOption: Portrait\n"
      "  *Option: Portrait\n  *Option: Landscape\n}\n*LayoutHierarchy: DOCPROP\n{\n";
  // The hierarchy refers to the pages by name, so this string has to match the one that opens each
  // tab block below and the one LayoutGetFeature searches for.
  for (int d = 0; d < kLayoutDisplays; ++d) text += "  *Tab: TAB_T" + std::to_string(100 + d) + "_Gen\n";
  text += "}\n";
  for (int d = 0; d < kLayoutDisplays; ++d) {
    text += "*Tab: TAB_T" + std::to_string(100 + d) + "_Gen\n{\n  *Resource: RESDLL.LayoutRes.1000\n";
    for (int c = 0; c < kLayoutControls; ++c) {
      const std::string feature = "Feature" + std::to_string(c);
      text += "  *ComboBox: " + ControlName(d, c) + "\n  {\n    *Resource: RESDLL.LayoutRes." +
              std::to_string(2000 + c) + "\n";
      // Controls 9, 19, 29, 39 and 49 of a page take this branch, 5 of 50, or 200 in the whole
      // layout. Control 9 names Feature9L under Landscape and Feature9 under the default case.
      if (c % 10 == 9) {
        text += "    *Switch: Orientation\n    {\n      *Case: Landscape\n      {\n        *Feature: " + feature +
                "L\n      }\n      *Default: any\n      {\n        *Feature: " + feature + "\n      }\n    }\n";
      } else {
        text += "    *Feature: " + feature + "\n";
      }
      text += "  }\n";
    }
    text += "}\n";
  }
  return text;
}

// The manager is given plain pointers to the description, the devmode bytes and the core helper.
// Members are destroyed in reverse order, so declaring the manager after those three makes it go
// first, while they still exist.
struct LayoutFixture {
  benchsupport::BenchRoot root{"layout-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  prntest::FakeCoreHelper core{{}};
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgr manager;
  std::vector<std::string> controls;

  LayoutFixture() {
    CreateDirectoryW(u"C:\\bench", nullptr);
    benchsupport::WriteFile(u"C:\\bench\\layout.kwl", GeneratedLayout());
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\bench\\layout.kwl"}, u"Generated Model"));
    if (!description) std::abort();
    // The structure size goes into the otherwise zeroed DEVMODEW before the manager receives it.
    // All three setters run before Initialize.
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetCoreHelperPS(&core);
    if (manager.Initialize(true) != S_OK) std::abort();
    // Same nesting as the node search in LayoutGetFeature, so entry d * 50 + c here and there is
    // the same control.
    for (int d = 0; d < kLayoutDisplays; ++d) {
      for (int c = 0; c < kLayoutControls; ++c) controls.push_back(ControlName(d, c));
    }
  }
};

LayoutFixture& TheLayoutFixture(const char* benchmark) { return benchsupport::Fixture<LayoutFixture>(benchmark); }

// Every entry of the tree once, its value read through the access as the
// handler reads values.
size_t WalkTree(Qvpf::CDeviceDescription_PlugIn_bin& description, Qvpf::CKWLAccess& access,
                const Qvpf::NodeHandle* node) {
  const Qvpf::CompiledDescription& compiled = description.Compiled();
  Qvpf::NodeHandle child;
  // A null node starts at the top of the tree. Index 0 counts as no child, which ends the
  // recursion at a leaf.
  if (!description.GetFirstChild(node, &child) || child.index == 0) return 0;
  size_t visited = 0;
  // Siblings lie at consecutive indexes, and a node with keyword 0 closes the run; the NodeCount
  // test keeps the index in range.
  for (DWORD i = child.index; i < compiled.NodeCount() && compiled.Node(i).keyword != 0; ++i) {
    const Qvpf::NodeHandle entry{nullptr, i};
    std::string value;
    access.GetNodeValue(&entry, value);
    benchmark::DoNotOptimize(value.data());
    // One for the entry itself plus everything beneath it, so a leaf adds 1.
    visited += 1 + WalkTree(description, access, &entry);
  }
  return visited;
}

void LayoutInitialize(benchmark::State& state) {
  LayoutFixture& f = TheLayoutFixture(__func__);
  Qvpf::CKWLAccess access(f.description.get());
  double handlerNs = 0;
  double walkNs = 0;
  size_t entries = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    {
      // The inner block ends the handler's life before the middle reading, so its destruction is
      // part of the measured time along with construction and Initialize.
      Qvpf::CLayoutHandler handler;
      handler.Initialize(f.description.get(), &f.manager);
      benchmark::DoNotOptimize(&handler);
    }
    const double middle = benchsupport::ThreadNanoseconds();
    entries = WalkTree(*f.description, access, nullptr);
    const double end = benchsupport::ThreadNanoseconds();
    handlerNs += middle - start;
    walkNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  // Nanoseconds summed over all iterations become microseconds per iteration: 6,000,000 ns over 3
  // iterations gives 2000.
  state.counters["handler_us"] = handlerNs / n / 1000;
  state.counters["walk_us"] = walkNs / n / 1000;
  // A walk time of zero reports a ratio of 0 instead of dividing by it.
  benchsupport::ReportGoal(state, walkNs > 0 ? handlerNs / walkNs : 0, 4);
}
BENCHMARK(LayoutInitialize)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

void LayoutGetFeature(benchmark::State& state) {
  LayoutFixture& f = TheLayoutFixture(__func__);
  Qvpf::CLayoutHandler handler;
  // Initialized once, outside the loop, so only the lookups are timed.
  handler.Initialize(f.description.get(), &f.manager);
  // The direct reads: each control's own node, found once beforehand.
  Qvpf::CKWLAccess access(f.description.get());
  std::vector<Qvpf::NodeHandle> nodes;
  for (int d = 0; d < kLayoutDisplays; ++d) {
    Qvpf::NodeHandle tab;
    access.FindNode(nullptr, "*Tab:", "TAB_T" + std::to_string(100 + d) + "_Gen", tab);
    for (int c = 0; c < kLayoutControls; ++c) {
      Qvpf::NodeHandle control;
      // The search starts from the page's own node, and finding the nodes here keeps that cost out
      // of the direct reads.
      access.FindNode(&tab, "*ComboBox:", ControlName(d, c), control);
      nodes.push_back(control);
    }
  }
  double handlerNs = 0;
  double directNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    size_t bound = 0;
    for (const std::string& name : f.controls) {
      // A fresh string per lookup, as the direct side makes a fresh vector per read, so both sides
      // pay for their own result.
      std::string feature;
      bound += handler.GetFeature(name, feature) ? 1 : 0;
    }
    const double middle = benchsupport::ThreadNanoseconds();
    size_t read = 0;
    for (const Qvpf::NodeHandle& node : nodes) {
      std::vector<std::string> values;
      access.GetValueStrings(&node, "*Feature:", values);
      read += values.empty() ? 0 : 1;
    }
    const double end = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(bound);
    benchmark::DoNotOptimize(read);
    // Checked after the last clock reading, so it adds nothing to either time. A lookup that fails
    // could be quicker than one that succeeds, and the ratio would then mean nothing.
    if (bound != f.controls.size()) state.SkipWithError("a control bound no feature");
    handlerNs += middle - start;
    directNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["controls"] = static_cast<double>(f.controls.size());
  state.counters["handler_us"] = handlerNs / n / 1000;
  state.counters["direct_us"] = directNs / n / 1000;
  benchsupport::ReportGoal(state, directNs > 0 ? handlerNs / directNs : 0, 3);
}
BENCHMARK(LayoutGetFeature)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
