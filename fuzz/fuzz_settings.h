// The sample printer's settings as the user-interface plug-in holds them,
// for the fuzz targets whose readers need a data manager over a loaded
// model: the printer installed on the target's own root, the host's
// PostScript core with the plug-in published to it, the plug-in's default
// devmode, and a device-model manager over a copy of that devmode behind a
// data manager. Made once per process; a run that changes settings puts the
// devmode back with Restore().
#pragma once

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "fuzz/fuzz_sample_printer.h"
#include "host/core/core_driver.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "ui/entry/module.h"

namespace qvfuzz {

struct SampleSettings {
  HANDLE printer = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  IPrintOemUI2* plugin = nullptr;
  // The whole default devmode (public part, core part, plug-in part), as
  // made and as the manager works on it.
  std::vector<BYTE> defaultDevmode;
  std::vector<BYTE> devmode;
  Qvpf::CDeviceModelMgr manager;
  Qvpf::CDataMgr data;

  BYTE* Section() { return devmode.data() + sizeof(DEVMODEW) + core->CorePrivateSize(); }
  // The settings as they were made: the devmode's bytes, which are the
  // manager's whole state of the settings.
  void Restore() { std::memcpy(devmode.data(), defaultDevmode.data(), devmode.size()); }
};

// The printer `printer` of the sample model `modelDir` on the root
// `rootName`, its plug-in and settings, made on the first call.
inline SampleSettings& Settings(const char* rootName, const char16_t* printer, const std::filesystem::path& modelDir) {
  static SampleSettings* made = [&] {
    auto* s = new SampleSettings;
    s->printer = InstallSamplePrinter(rootName, printer, modelDir);
    std::string error;
    s->core = prnhost::core::CoreDriver::OpenPostScript((modelDir / "qvc4510.ppd").string(), error);
    if (s->core == nullptr) __builtin_trap();
    // The core's call log is for the tests that read it: here it would grow
    // with every run.
    s->core->RecordCalls(false);
    IClassFactory* factory = nullptr;
    void* object = nullptr;
    if (prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object) != S_OK)
      __builtin_trap();
    factory->Release();
    s->plugin = static_cast<IPrintOemUI2*>(object);
    s->plugin->PublishDriverInterface(s->core->Published());
    s->plugin->PublishDriverInterface(s->core->Published());

    // OEMDM_SIZE, then OEMDM_DEFAULT over the core's default devmode.
    OEMDMPARAM parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.hPrinter = s->printer;
    if (s->plugin->DevMode(OEMDM_SIZE, &parameters) != S_OK) __builtin_trap();
    s->core->SetPluginPrivateSize(parameters.cbBufSize);
    s->devmode = s->core->DefaultDevmode(printer);
    const size_t corePart = sizeof(DEVMODEW) + s->core->CorePrivateSize();
    std::vector<BYTE> input(s->devmode.begin(), s->devmode.begin() + static_cast<std::ptrdiff_t>(corePart));
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = s->core->CorePrivateSize();
    parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(s->devmode.data());
    parameters.pOEMDMOut = s->devmode.data() + corePart;
    parameters.cbBufSize = s->core->PluginPrivateSize();
    if (s->plugin->DevMode(OEMDM_DEFAULT, &parameters) != S_OK) __builtin_trap();
    s->defaultDevmode = s->devmode;

    s->manager.SetPrinterHandle(s->printer);
    s->manager.SetDeviceDescription(Qvpf::CKWLSingleton::GetInstance()->GetDescription(s->printer));
    s->manager.SetCoreHelperPS(s->core->HelperPS());
    s->manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(s->devmode.data()));
    s->manager.SetPrivateDevmode(s->Section());
    if (s->manager.Initialize(true) != S_OK) __builtin_trap();
    s->data.SetDeviceModelMgr(&s->manager);
    s->data.SetPrinterHandle(s->printer);
    return s;
  }();
  return *made;
}

}  // namespace qvfuzz
