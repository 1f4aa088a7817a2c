// Measurements of the layout's pop-up menus. Run:
//   prnbench --benchmark_filter=Menu
//
// MenuBuildAndTrack: building a menu of the layout (one option item per
// option of a 60-option feature, then a separator) through the control
// factory, tracking it with a scripted choice of the current option and
// handling that choice, against inserting the same 61 MENUITEMINFOW records
// into a pop-up menu directly and tracking it with the same choice,
// measured in the same run; `ratio` is the menu's time over the direct
// one's. Goal: at most 5.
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
#include "platform/commctrl.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/layout/layouthandler.h"

namespace {

constexpr int kMenuBenchOptions = 60;

std::string MenuBenchDescription() {
  std::string text = "*Feature: Big\n{\n  *Name: \"Big\"\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n"
                     "  *DefaultOption: O0\n";
  for (int i = 0; i < kMenuBenchOptions; ++i) {
    text += "  *Option: O" + std::to_string(i) + "\n  {\n    *Name: \"Option " + std::to_string(i) + "\"\n  }\n";
  }
  text += "}\n*Menu: MN_Bench\n{\n  *MenuItem: MI_Bench_Big\n  {\n    *Feature: Big\n  }\n"
          "  *MenuSeparator: MS_Bench_1\n}\n";
  return text;
}

struct MenuBenchFixture {
  benchsupport::BenchRoot root{"menu-bench"};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  prntest::FakeCoreHelper core{{}};
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CLayoutHandler layout;
  Qvpf::CDataMgr facade;
  HWND owner = nullptr;
  std::vector<std::u16string> texts;

  MenuBenchFixture() {
    CreateDirectoryW(u"C:\\bench", nullptr);
    benchsupport::WriteFile(u"C:\\bench\\menu.kwl", MenuBenchDescription());
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo({u"C:\\bench\\menu.kwl"}, u"Menu Model"));
    if (!description) std::abort();
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    manager.SetCoreHelperPS(&core);
    if (manager.Initialize(true) != S_OK || !layout.Initialize(description.get(), &manager)) std::abort();
    facade.SetDeviceModelMgr(&manager);
    facade.SetLayoutHandler(&layout);
    owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kMenuBenchOptions; ++i) {
      const std::string text = "Option " + std::to_string(i);
      texts.emplace_back(text.begin(), text.end());
    }
  }
  ~MenuBenchFixture() {
    DestroyWindow(owner);
    facade.SetLayoutHandler(nullptr);
    facade.SetDeviceModelMgr(nullptr);
  }
};

MenuBenchFixture& TheMenuBenchFixture(const char* benchmark) { return benchsupport::Fixture<MenuBenchFixture>(benchmark); }

// The records the menu makes: the options (the first checked), then the
// separator, with the ids the menu gives them (its own item takes 1).
UINT TrackDirectly(MenuBenchFixture& f) {
  HMENU popup = CreatePopupMenu();
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
  for (int i = 0; i < kMenuBenchOptions; ++i) {
    item.fType = MFT_STRING;
    item.fState = i == 0 ? MFS_CHECKED : 0;
    item.wID = static_cast<UINT>(2 + i);
    item.dwTypeData = const_cast<LPWSTR>(f.texts[static_cast<size_t>(i)].c_str());
    InsertMenuItemW(popup, item.wID, TRUE, &item);
  }
  item.fType = MFT_SEPARATOR;
  item.fState = 0;
  item.wID = 2 + kMenuBenchOptions;
  item.dwTypeData = nullptr;
  InsertMenuItemW(popup, item.wID, TRUE, &item);
  qvplat::test::ScriptInput({"menu:2"});
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, f.owner, nullptr));
  DestroyMenu(popup);
  return chosen;
}

void MenuBuildAndTrack(benchmark::State& state) {
  MenuBenchFixture& f = TheMenuBenchFixture(__func__);
  double menuNs = 0;
  double directNs = 0;
  for (auto _ : state) {
    // Thread CPU time: the machine's other work does not add to it.
    const double start = benchsupport::ThreadNanoseconds();
    bool handled = false;
    {
      Qvpf::CCtrCreator creator(nullptr, &f.facade);
      std::unique_ptr<Qvpf::CMenuEntry> entry(creator.CreateMenu(f.owner, Qvpf::kLayoutMenu, "MN_Bench", 1));
      auto* menu = dynamic_cast<Qvpf::CMenu*>(entry.get());
      if (menu == nullptr) {
        state.SkipWithError("no menu");
        break;
      }
      qvplat::test::ScriptInput({"menu:2"});
      handled = menu->TrackAt(POINT{0, 0});
    }
    const double middle = benchsupport::ThreadNanoseconds();
    const UINT chosen = TrackDirectly(f);
    const double end = benchsupport::ThreadNanoseconds();
    if (!handled || chosen != 2) state.SkipWithError("the choice was not made");
    menuNs += middle - start;
    directNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["menu_us"] = menuNs / n / 1000;
  state.counters["direct_us"] = directNs / n / 1000;
  benchsupport::ReportGoal(state, directNs > 0 ? menuNs / directNs : 0, 5);
}
BENCHMARK(MenuBuildAndTrack)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
