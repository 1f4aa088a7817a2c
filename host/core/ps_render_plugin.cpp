/*
 * Calls a PostScript rendering plug-in's COM interface on behalf of the core and traces the calls.
 * Load or FromModule only finds the class-object entry point. Create then makes the object, on
 * which nearly all the later methods depend, so it must come first. RequestSize has to precede
 * JobDevmode, because the size it stores in the core determines how large a plug-in section the
 * devmode requests expect. Release drops the object, and the destructor calls it before it lets an
 * owned module go.
 */
#include "host/core/ps_render_plugin.h"

#include <cstdio>
#include <cstring>

#include "host/core/plugin_module.h"
#include "host/core/ui_plugin.h"
#include "platform/winspool.h"

namespace prnhost::core {

// The result has ten characters, which with the terminator fit in the 16-byte buffer: 5 becomes
// "0x00000005".
std::string PsHex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

PsRenderPlugin::LoadResult PsRenderPlugin::Load(HANDLE printer, const PsTrace& trace,
                                                std::unique_ptr<PsRenderPlugin>& plugin, std::string& error) {
  DWORD needed = 0;
  // The call without a buffer is expected to fail; it is made for the size it puts in `needed`. If
  // it fails for another reason, `needed` stays too small and the next test reports the error.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return LoadResult::Failed;
  }
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, info.data(), needed, &needed)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return LoadResult::Failed;
  }
  // The strings of DRIVER_INFO_3W lie in the same buffer as the structure, so `info` must stay
  // alive and unchanged while `driver` is used.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  if (driver->pDriverPath == nullptr || driver->pDriverPath[0] == 0) return LoadResult::NoPlugin;
  HMODULE module = LoadLibraryW(driver->pDriverPath);
  if (module == nullptr) {
    // The code is read once, straight after the failed load, because a later system call could
    // replace it. A file that is not an executable image is an ordinary case here and leaves
    // `error` untouched.
    const DWORD code = GetLastError();
    if (code == ERROR_BAD_EXE_FORMAT) return LoadResult::NoPlugin;
    error = PluginErrorText("the printer's driver file cannot be loaded", code);
    return LoadResult::Failed;
  }
  auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
  if (entry == nullptr) {
    // No PsRenderPlugin owns the module yet, so this path has to free it itself.
    FreeLibrary(module);
    return LoadResult::NoPlugin;
  }
  // Passing true hands the module to the plug-in object, whose destructor frees it. The reset also
  // destroys a plug-in that the caller's pointer still held.
  plugin.reset(new PsRenderPlugin(module, true, trace));
  plugin->getClassObject_ = entry;
  return LoadResult::Plugin;
}

std::unique_ptr<PsRenderPlugin> PsRenderPlugin::FromModule(HMODULE module, const PsTrace& trace) {
  auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
  if (entry == nullptr) return nullptr;
  // Passing false leaves the module with the caller, who must keep it loaded for as long as this
  // object lives.
  std::unique_ptr<PsRenderPlugin> plugin(new PsRenderPlugin(module, false, trace));
  plugin->getClassObject_ = entry;
  return plugin;
}

PsRenderPlugin::~PsRenderPlugin() {
  // The object's code lives in the module, so its last Release has to run before FreeLibrary can
  // unmap that code.
  Release();
  if (owned_ && module_ != nullptr) FreeLibrary(module_);
}

void PsRenderPlugin::Call(const std::string& text, HRESULT hr, const std::string& value) const {
  // Testing the category first avoids building a line that Line would drop.
  if (!trace_.On("calls")) return;
  std::string line = text + " -> " + PsHex(static_cast<DWORD>(hr));
  if (!value.empty()) line += " " + value;
  trace_.Line("calls", line);
}

HRESULT PsRenderPlugin::Create() {
  // A repeated call keeps the existing object, so no second reference is taken that Release would
  // not give back.
  if (object_ != nullptr) return S_OK;
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject_(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  Call("DllGetClassObject(CLSID_OEMRENDER)", hr);
  // A success code with a null factory is turned into E_FAIL, so that callers who test only the
  // HRESULT do not go on without an object.
  if (FAILED(hr) || factory == nullptr) return FAILED(hr) ? hr : E_FAIL;
  void* object = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IPrintOemPS2, &object);
  Call("CreateInstance(IID_IPrintOemPS2)", hr);
  if (SUCCEEDED(hr) && object != nullptr) {
    // Both pointers refer to one object and share its single reference. ps2_ only records that the
    // wider interface is available, and it must not be released separately.
    ps2_ = static_cast<IPrintOemPS2*>(object);
    object_ = ps2_;
  } else {
    // The pointer is cleared so that nothing left by the refused request can pass for the result
    // of the second one.
    object = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IPrintOemPS, &object);
    Call("CreateInstance(IID_IPrintOemPS)", hr);
    if (SUCCEEDED(hr) && object != nullptr) object_ = static_cast<IPrintOemPS*>(object);
  }
  // The factory is finished with whether or not an object was made; the object holds its own
  // reference.
  factory->Release();
  if (object_ == nullptr) return FAILED(hr) ? hr : E_FAIL;
  return S_OK;
}

HRESULT PsRenderPlugin::GetInfo(DWORD mode, DWORD& value) {
  value = 0;
  if (object_ == nullptr) return E_FAIL;
  DWORD needed = 0;
  // The trace shows the value as the plug-in left it, even on refusal. Only afterwards is it
  // zeroed for every result but S_OK, so S_FALSE counts as a refusal too.
  const HRESULT hr = object_->GetInfo(mode, &value, sizeof(value), &needed);
  Call("GetInfo(" + std::to_string(mode) + ")", hr, PsHex(value));
  if (hr != S_OK) value = 0;
  return hr;
}

HRESULT PsRenderPlugin::Publish(CoreDriver& core) {
  if (object_ == nullptr) return E_FAIL;
  DWORD wanted = 0;
  // A plug-in that does not ask for the helper is not an error: nothing is published and the
  // answer is S_OK.
  if (GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, wanted) != S_OK || (wanted & OEMPUBLISH_IPRINTCOREHELPER) == 0)
    return S_OK;
  const HRESULT hr = object_->PublishDriverInterface(core.Published());
  Call("PublishDriverInterface(core)", hr);
  if (hr == S_OK) {
    // The result of this second offer goes to the trace only; the caller gets the first one.
    const HRESULT second = object_->PublishDriverInterface(core.Published());
    Call("PublishDriverInterface(core)", second);
  }
  return hr;
}

HRESULT PsRenderPlugin::RequestSize(CoreDriver& core, HANDLE printer) {
  if (object_ == nullptr) return E_FAIL;
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.hModule = module_;
  const HRESULT hr = object_->DevMode(OEMDM_SIZE, &parameters);
  Call("DevMode(OEMDM_SIZE)", hr, "size " + std::to_string(parameters.cbBufSize));
  // Request later reads this size from the core, both to check the output's section and to fill
  // cbBufSize. Any answer but S_OK leaves the core's previous size in place.
  if (hr == S_OK) core.SetPluginPrivateSize(parameters.cbBufSize);
  return hr;
}

// Shared by the default, convert and merge requests. `output` must already be a complete devmode,
// because the plug-in writes into its section in place. object_ is not tested here; JobDevmode
// does that first.
HRESULT PsRenderPlugin::Request(DWORD mode, CoreDriver& core, HANDLE printer, std::vector<BYTE>& input,
                                std::vector<BYTE>& output) {
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.hModule = module_;
  // Without a usable input devmode both input pointers are null, since a plug-in section has no
  // meaning without its public part.
  parameters.pPublicDMIn = DevmodeBytes(input) != 0 ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr;
  parameters.pOEMDMIn = parameters.pPublicDMIn != nullptr ? UiPlugin::SectionOf(core, input, 0) : nullptr;
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
  parameters.pOEMDMOut = UiPlugin::SectionOf(core, output, core.PluginPrivateSize());
  parameters.cbBufSize = core.PluginPrivateSize();
  // SectionOf gives null when the plug-in's section does not fit in the output, and the plug-in is
  // then not called at all.
  if (parameters.pOEMDMOut == nullptr) return E_FAIL;
  const HRESULT hr = object_->DevMode(mode, &parameters);
  // The table is indexed by the mode, so its order must match the OEMDM_ values, which start at 1;
  // the empty entry fills index 0.
  static const char* const kNames[] = {"", "OEMDM_SIZE", "OEMDM_DEFAULT", "OEMDM_CONVERT", "OEMDM_MERGE"};
  Call(std::string("DevMode(") + (mode < 5 ? kNames[mode] : "?") + ")", hr);
  return hr;
}

HRESULT PsRenderPlugin::JobDevmode(CoreDriver& core, HANDLE printer, const std::u16string& deviceName,
                                   const DEVMODEW* devmode, DWORD devmodeSize, std::vector<BYTE>& output) {
  if (object_ == nullptr) return E_FAIL;
  std::vector<BYTE> defaults = core.DefaultDevmode(deviceName);
  output = devmode != nullptr ? core.ValidateDevmode(devmode, devmodeSize) : defaults;
  // The default request's input: the core's default, its public part and
  // its own part only.
  std::vector<BYTE> input(defaults.begin(), defaults.begin() + sizeof(DEVMODEW) + core.CorePrivateSize());
  // The copy ends after the core's part, so dmDriverExtra has to shrink with it. With a core part
  // of 1000 bytes and a plug-in part of 200, it says 1000, not 1200.
  reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = core.CorePrivateSize();
  // The default request fills the plug-in's section first, so that convert and merge work on
  // initialised data. Without a job devmode this is also the final result.
  HRESULT hr = Request(OEMDM_DEFAULT, core, printer, input, output);
  if (FAILED(hr) || devmode == nullptr) return hr;
  // The plug-in receives non-const pointers, so it works on a copy of the caller's const devmode.
  // devmodeSize bytes must be readable there.
  std::vector<BYTE> handed(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + devmodeSize);
  hr = Request(OEMDM_CONVERT, core, printer, handed, output);
  // Merge runs only after a successful conversion, with the same input and output. After a failure
  // `output` may be partly changed.
  if (SUCCEEDED(hr)) hr = Request(OEMDM_MERGE, core, printer, handed, output);
  return hr;
}

HRESULT PsRenderPlugin::EnableDriver(DRVENABLEDATA& hooks) {
  hooks = DRVENABLEDATA{};
  if (object_ == nullptr) return E_FAIL;
  const HRESULT hr = object_->EnableDriver(0x00020000, sizeof(hooks), &hooks);
  std::string value = "hooks ";
  // Lists the hooked function indexes for the trace: entries 0 and 36 give "hooks 0,36". After a
  // failure or with a null table the list stays empty and the table is not read.
  for (ULONG i = 0; SUCCEEDED(hr) && hooks.pdrvfn != nullptr && i < hooks.c; ++i)
    value += (i ? "," : "") + std::to_string(hooks.pdrvfn[i].iFunc);
  Call("EnableDriver(0x00020000)", hr, value);
  return hr;
}

HRESULT PsRenderPlugin::GetPDEVAdjustment(PDEVOBJ pdevobj, const RECTL& imageableArea) {
  // Only IPrintOemPS2 has this method; for a plain IPrintOemPS object there is nothing to ask,
  // which counts as success.
  if (ps2_ == nullptr) return S_OK;
  PDEV_ADJUST_PAPER_MARGIN margin{imageableArea};
  BOOL done = FALSE;
  const HRESULT hr =
      ps2_->GetPDEVAdjustment(pdevobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margin, sizeof(margin), &done);
  Call("GetPDEVAdjustment(PDEV_ADJUST_PAPER_MARGIN_TYPE)", hr);
  return hr;
}

HRESULT PsRenderPlugin::EnablePDEV(PDEVOBJ pdevobj, const std::u16string& printerName,
                                   DRVENABLEDATA& coreFunctions, PDEVOEM& oemPdev) {
  oemPdev = nullptr;
  // The interface takes a writable string, so it gets a copy, which lives only until this method
  // returns. object_ is used without a test here and in ResetPDEV and DisablePDEV, so Create must
  // have succeeded.
  std::u16string name = printerName;
  const HRESULT hr = object_->EnablePDEV(pdevobj, name.data(), 0, nullptr, 0, nullptr, 0, nullptr, &coreFunctions,
                                         &oemPdev);
  Call("EnablePDEV", hr);
  return hr;
}

HRESULT PsRenderPlugin::ResetPDEV(PDEVOBJ oldPdev, PDEVOBJ newPdev) {
  const HRESULT hr = object_->ResetPDEV(oldPdev, newPdev);
  Call("ResetPDEV", hr);
  return hr;
}

HRESULT PsRenderPlugin::DisablePDEV(PDEVOBJ pdevobj) {
  const HRESULT hr = object_->DisablePDEV(pdevobj);
  Call("DisablePDEV", hr);
  return hr;
}

HRESULT PsRenderPlugin::DisableDriver() {
  if (object_ == nullptr) return E_FAIL;
  const HRESULT hr = object_->DisableDriver();
  Call("DisableDriver", hr);
  return hr;
}

const char* PsRenderPlugin::InjectName(DWORD index) {
  switch (index) {
    case PSINJECT_BEGINSTREAM: return "BEGINSTREAM";
    case PSINJECT_DOCSUPPLIEDRES: return "DOCSUPPLIEDRES";
    case PSINJECT_BEGINDEFAULTS: return "BEGINDEFAULTS";
    case PSINJECT_BEGINPROLOG: return "BEGINPROLOG";
    case PSINJECT_ENDPROLOG: return "ENDPROLOG";
    case PSINJECT_BEGINSETUP: return "BEGINSETUP";
    case PSINJECT_ENDSETUP: return "ENDSETUP";
    case PSINJECT_ENDSTREAM: return "ENDSTREAM";
    case PSINJECT_BEGINPAGESETUP: return "BEGINPAGESETUP";
    case PSINJECT_ENDPAGESETUP: return "ENDPAGESETUP";
    case PSINJECT_SHOWPAGE: return "SHOWPAGE";
    default: return "OTHER";
  }
}

// Any index may be passed, since InjectName answers "OTHER" for those it does not list. The line
// goes to the "inject" category and so does not depend on "calls".
HRESULT PsRenderPlugin::Command(PDEVOBJ pdevobj, DWORD index) {
  if (object_ == nullptr) return E_FAIL;
  DWORD result = 0;
  const HRESULT hr = object_->Command(pdevobj, index, nullptr, 0, &result);
  trace_.Line("inject", std::to_string(index) + " " + InjectName(index) + " -> " + PsHex(static_cast<DWORD>(hr)));
  return hr;
}

HRESULT PsRenderPlugin::WritePrinter(PDEVOBJ pdevobj, const void* data, DWORD size, DWORD& written) {
  // Cleared first, so that a refusal does not leave an old count with the caller.
  written = 0;
  if (ps2_ == nullptr) return E_FAIL;
  trace_.Line("writes", "core " + std::to_string(size));
  return ps2_->WritePrinter(pdevobj, const_cast<void*>(data), size, &written);
}

void PsRenderPlugin::Release() {
  if (object_ == nullptr) return;
  const ULONG left = object_->Release();
  Call("Release", S_OK, std::to_string(left));
  // Clearing both pointers makes a second Release do nothing, which matters because the destructor
  // calls it again after an explicit one. Create can then make a new object.
  object_ = nullptr;
  ps2_ = nullptr;
}

}  // namespace prnhost::core
