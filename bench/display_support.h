// The sample model's Basic tab over the sample printer's settings, as the
// display benchmarks open it: the description, the PostScript core over the
// sample's PPD, the print-time facade, the resource DLL and a parent window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/csthandler.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsptab.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace benchsupport {

inline constexpr int kBasicTemplate = 1100;

struct DisplayFixture {
  BenchRoot root;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  Qvpf::CDeviceModelMgr manager;
  std::unique_ptr<Qvpf::CPrintTimeFacade> facade;
  std::unique_ptr<Qvpf::ICstHandler> constraints;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  HMODULE resources = nullptr;
  // The pages are child dialogs: they need a parent, as the sheet is.
  HWND parent = nullptr;
  bool ready = false;

  DisplayFixture() : root("display-bench") {
    const std::vector<std::u16string> files = CopySampleModel();
    const std::string dll = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    if (!std::filesystem::exists(dll)) return;
    CopyFileW(qvplat::WindowsPath(dll).c_str(), u"C:\\sample\\QVC4510R.DLL", FALSE);
    description = Qvpf::LoadDescriptionFileSet(Qvpf::CKwlFileInfo(
        {u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb", u"C:\\sample\\qvc4510.kwlt"}, u"Sample Model"));
    if (!description) return;
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    manager.SetDeviceDescription(description.get());
    manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    // The PostScript core over the sample's PPD: paper sizes and colour modes
    // are features of its model.
    std::string error;
    core = prnhost::core::CoreDriver::OpenPostScript(std::string(PRN_SOURCE_DIR) + "/samples/qvc4510/qvc4510.ppd",
                                                     error);
    if (core == nullptr) return;
    manager.SetCoreHelperPS(core->HelperPS());
    if (manager.Initialize(true) != S_OK) return;
    facade = std::make_unique<Qvpf::CPrintTimeFacade>(description.get(), manager);
    // The settings are loaded for the sample printer, as a sheet's are.
    facade->DataMgr()->SetPrinterHandle(InstallSamplePrinter());
    // The sheet's constraint handler, which the pages' own rules wrap.
    constraints.reset(Qvpf::CreateConstraintHandler(description.get(), &manager));
    if (constraints == nullptr) return;
    constraints->RefreshConstrainedFeatures();
    facade->DataMgr()->SetCstHandler(constraints.get());
    std::u16string module;
    UINT id = 0;
    if (!facade->DataMgr()->GetResource("TAB_T013_Basic", "Resource", module, id)) return;
    resources = facade->DataMgr()->FindResourceModule(module, id, RT_DIALOG);
    parent = CreateWindowExW(0, u"Static", u"Sheet", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
    ready = resources != nullptr && parent != nullptr;
  }
};

// The fixture of the benchmark `key` (its function's name).
inline DisplayFixture& SampleDisplay(const char* key) { return Fixture<DisplayFixture>(key); }

// The tab's page, opened as the sheet opens it, and its first refresh.
inline HWND OpenBasicTab(DisplayFixture& f, Qvpf::CDspTab& tab) {
  PROPSHEETPAGEW page{};
  page.lParam = reinterpret_cast<LPARAM>(&tab);
  HWND window = CreateDialogParamW(f.resources, MAKEINTRESOURCEW(kBasicTemplate), f.parent, &Qvpf::CDspTab::PageProc,
                                   reinterpret_cast<LPARAM>(&page));
  SendMessageW(window, Qvpf::WM_DSP_REFRESH, 0, 0);
  return window;
}

// Whether the Basic tab opens with its controls, or a measurement says
// nothing. The first opening is the sheet's first page and loads the
// settings; every later page finds them loaded, as the measured ones do.
inline bool BasicTabOpens(DisplayFixture& f) {
  if (f.ready) {
    Qvpf::CDspTab probe(&f.owner, f.facade->DataMgr(), "TAB_T013_Basic", true);
    HWND window = OpenBasicTab(f, probe);
    f.ready = window != nullptr && !probe.Controls().empty();
    DestroyWindow(window);
  }
  return f.ready;
}

}  // namespace benchsupport
