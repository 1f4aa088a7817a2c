/*
 * Loads a printer's configuration plug-in, creates its COM object and has it fill, convert and
 * merge its section of a devmode. Load finds the entry points, and Start creates the object and
 * offers it the core's helper. RequestSize must come before the other devmode requests, because
 * they take the section's size from the core, where it is stored. BringIntoLine combines those
 * requests to bring a stored devmode to the current layout. A separate recorder stands in for the
 * common property sheet and notes the pages and results a plug-in reports.
 */
#include "host/core/ui_plugin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/core/core_settings.h"
#include "host/core/plugin_module.h"
#include "platform/compstui.h"
#include "platform/winspool.h"

namespace prnhost::core {

std::unique_ptr<UiPlugin> UiPlugin::Load(HANDLE printer, std::string& error) {
  DWORD needed = 0;
  // Called without a buffer just to learn the size; the failure is expected, and `needed` shows
  // whether an answer came.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return nullptr;
  }
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, info.data(), needed, &needed)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return nullptr;
  }
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  if (driver->pConfigFile == nullptr || driver->pConfigFile[0] == 0) {
    error = "the printer's driver has no configuration file";
    return nullptr;
  }
  // The object is made before the module is loaded, so every later early return frees the module
  // through the destructor.
  std::unique_ptr<UiPlugin> plugin(new UiPlugin());
  plugin->module_ = LoadLibraryW(driver->pConfigFile);
  if (plugin->module_ == nullptr) {
    error = PluginErrorText("the configuration file cannot be loaded", GetLastError());
    return nullptr;
  }
  plugin->getClassObject_ = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(plugin->module_, "DllGetClassObject"));
  plugin->canUnloadNow_ = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(plugin->module_, "DllCanUnloadNow"));
  // Both entry points are required, although this class itself calls only the first; the other is
  // handed out by CanUnloadNowEntry.
  if (plugin->getClassObject_ == nullptr || plugin->canUnloadNow_ == nullptr) {
    error = "the configuration file has no COM entry points";
    return nullptr;
  }
  return plugin;
}

UiPlugin::~UiPlugin() {
  // The object is released while its code is still mapped; after FreeLibrary this call would jump
  // into unloaded memory.
  if (object_ != nullptr) object_->Release();
  if (module_ != nullptr) FreeLibrary(module_);
}

LONG_PTR ComPropSheetRecorder::Callback(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  // The sheet handle is the recorder's own address, as Handle gives it, so the recorder must
  // outlive every use of that handle.
  auto* recorder = reinterpret_cast<ComPropSheetRecorder*>(sheet);
  if (recorder == nullptr) return 0;
  if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
    // A structure that ends before pcRefParent is accepted, as shorter forms of PROPSHEETPAGEW do.
    // The fields read below all lie in front of that member.
    if (page == nullptr || page->dwSize < offsetof(PROPSHEETPAGEW, pcRefParent)) return 0;
    RecordedPage record;
    // A title may be a resource number instead of a pointer; reading that as text would touch an
    // invalid address, so the title then stays empty.
    if ((page->dwFlags & PSP_USETITLE) != 0 && page->pszTitle != nullptr && !IS_INTRESOURCE(page->pszTitle))
      record.title = page->pszTitle;
    // With PSP_DLGINDIRECT the field holds a template in memory and not a resource name, so
    // templateId stays 0. It also stays 0 for a template named by a string.
    if ((page->dwFlags & PSP_DLGINDIRECT) == 0) {
      if (IS_INTRESOURCE(page->pszTemplate)) record.templateId = reinterpret_cast<ULONG_PTR>(page->pszTemplate);
    }
    char16_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(page->hInstance, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off. Such a path is dropped, as is a failed
    // query with length 0, and the module name is then empty.
    std::u16string module(path, length < MAX_PATH ? length : 0);
    const size_t slash = module.find_last_of(u"\\/");
    record.module = slash == std::u16string::npos ? module : module.substr(slash + 1);
    // Handles count up from 0x1000, so the first two pages get 0x1000 and 0x1001. None of them is
    // confused with 0, the answer for a refused page.
    record.handle = recorder->nextHandle++;
    recorder->pages.push_back(record);
    return record.handle;
  }
  if (function == CPSFUNC_SET_RESULT) {
    recorder->results.push_back({lParam1, lParam2});
    return 1;
  }
  return 0;
}

// Works apart from object_: the new object is neither stored nor released by this class, so the
// caller must release it before the module is unloaded by the destructor.
HRESULT UiPlugin::CreateAnother(CoreDriver& core, IPrintOemUI2** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject_(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr) || factory == nullptr) return FAILED(hr) ? hr : E_FAIL;
  void* made = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IPrintOemUI2, &made);
  factory->Release();
  if (FAILED(hr) || made == nullptr) return FAILED(hr) ? hr : E_FAIL;
  auto* plugin = static_cast<IPrintOemUI2*>(made);
  DWORD wanted = 0, needed = 0;
  // Publication does not decide the outcome: the object is handed out even when it refuses the
  // helper or does not ask for it.
  if (plugin->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &wanted, sizeof(wanted), &needed) == S_OK &&
      (wanted & OEMPUBLISH_IPRINTCOREHELPER) != 0) {
    plugin->PublishDriverInterface(core.Published());
    if (core.Kind() == CoreKind::PostScript) plugin->PublishDriverInterface(core.Published());
  }
  *object = plugin;
  return S_OK;
}

HRESULT UiPlugin::Create() {
  // An existing object is kept, so Start may be called again without leaking a reference, though
  // it then publishes the helper again.
  if (object_ != nullptr) return S_OK;
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject_(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr) || factory == nullptr) return FAILED(hr) ? hr : E_FAIL;
  void* object = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
  // Released before the result is tested, so that the failure path does not leak the factory.
  factory->Release();
  if (FAILED(hr) || object == nullptr) return FAILED(hr) ? hr : E_FAIL;
  object_ = static_cast<IPrintOemUI2*>(object);
  return S_OK;
}

HRESULT UiPlugin::Publish(CoreDriver& core) {
  if (object_ == nullptr) return E_FAIL;
  DWORD wanted = 0, needed = 0;
  if (object_->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &wanted, sizeof(wanted), &needed) != S_OK ||
      (wanted & OEMPUBLISH_IPRINTCOREHELPER) == 0)
    return S_OK;
  const HRESULT hr = object_->PublishDriverInterface(core.Published());
  // This second offer is made whatever the first one returned, and its own result is dropped.
  if (core.Kind() == CoreKind::PostScript) object_->PublishDriverInterface(core.Published());
  return hr;
}

HRESULT UiPlugin::Start(CoreDriver& core) {
  const HRESULT hr = Create();
  // Publishing needs the object, so a failed Create ends here with its own result.
  return FAILED(hr) ? hr : Publish(core);
}

// With dmSize 220 and a core part of 1000 the section starts at 1220. In a devmode of 1420 bytes a
// section of 200 just fits, while 201 gives null. A sectionSize of 0 asks only that at least one
// byte follows the core part. The pointer leads into the vector and is lost when that is resized.
BYTE* UiPlugin::SectionOf(CoreDriver& core, std::vector<BYTE>& devmode, DWORD sectionSize) {
  const DWORD total = DevmodeBytes(devmode);
  if (total == 0) return nullptr;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const DWORD wordOffset = SizeWordOffset(core.Kind());
  WORD coreSize = 0;
  // The size word is read only if the private part holds it and at least one byte more; otherwise
  // the core part counts as empty and the section starts at dmSize. memcpy is used because the
  // word need not be aligned.
  if (dm->dmDriverExtra >= wordOffset + sizeof(WORD) + 1)
    std::memcpy(&coreSize, devmode.data() + dm->dmSize + wordOffset, sizeof(coreSize));
  const size_t offset = static_cast<size_t>(dm->dmSize) + coreSize;
  if (offset >= total || (sectionSize != 0 && offset + sectionSize > total)) return nullptr;
  return devmode.data() + offset;
}

HRESULT UiPlugin::RequestSize(CoreDriver& core, HANDLE printer, DWORD& size) {
  if (object_ == nullptr) return E_FAIL;
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.hModule = module_;
  const HRESULT hr = object_->DevMode(OEMDM_SIZE, &parameters);
  // The caller gets the size even when the plug-in refuses, but the core takes it over only on
  // S_OK.
  size = parameters.cbBufSize;
  if (hr == S_OK) core.SetPluginPrivateSize(size);
  return hr;
}

HRESULT UiPlugin::RequestDefault(CoreDriver& core, HANDLE printer, const std::u16string& deviceName,
                                 std::vector<BYTE>& devmode) {
  if (object_ == nullptr) return E_FAIL;
  devmode = core.DefaultDevmode(deviceName);
  // The core's default as the input: its public part and its own part only.
  std::vector<BYTE> input(devmode.begin(), devmode.begin() + sizeof(DEVMODEW) + core.CorePrivateSize());
  // Adjusted to the shortened copy, so that the input does not claim a plug-in section that was
  // cut off.
  reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = core.CorePrivateSize();
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.hModule = module_;
  parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode.data());
  // The core has just built this devmode, so the section's place follows from the sizes and no
  // size word needs to be read. pOEMDMIn stays null, since no earlier plug-in data exists.
  parameters.pOEMDMOut = devmode.data() + sizeof(DEVMODEW) + core.CorePrivateSize();
  parameters.cbBufSize = core.PluginPrivateSize();
  return object_->DevMode(OEMDM_DEFAULT, &parameters);
}

// `output` must already be a complete devmode of the current layout, usually from RequestDefault,
// because the plug-in's section is written in place and never enlarged.
HRESULT UiPlugin::Request(DWORD mode, CoreDriver& core, HANDLE printer, std::vector<BYTE>& input,
                          std::vector<BYTE>& output) {
  if (object_ == nullptr) return E_FAIL;
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.hModule = module_;
  parameters.pPublicDMIn = DevmodeBytes(input) != 0 ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr;
  // Any section that has at least one byte is accepted here, since a stored devmode may carry a
  // plug-in section of another size than the current one.
  parameters.pOEMDMIn = parameters.pPublicDMIn != nullptr ? SectionOf(core, input, 0) : nullptr;
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
  parameters.pOEMDMOut = SectionOf(core, output, core.PluginPrivateSize());
  parameters.cbBufSize = core.PluginPrivateSize();
  // Checked before the call, so that the plug-in is not asked to write without a section of the
  // announced size.
  if (parameters.pOEMDMOut == nullptr) return E_FAIL;
  return object_->DevMode(mode, &parameters);
}

HRESULT UiPlugin::RequestConvert(CoreDriver& core, HANDLE printer, std::vector<BYTE>& input,
                                 std::vector<BYTE>& output) {
  return Request(OEMDM_CONVERT, core, printer, input, output);
}

HRESULT UiPlugin::RequestMerge(CoreDriver& core, HANDLE printer, std::vector<BYTE>& input,
                               std::vector<BYTE>& output) {
  return Request(OEMDM_MERGE, core, printer, input, output);
}

HRESULT UiPlugin::BringIntoLine(CoreDriver& core, HANDLE printer, const std::u16string& deviceName,
                                std::vector<BYTE>& devmode) {
  // All work is done in this separate devmode, so the caller's one stays as it was if a request
  // fails.
  std::vector<BYTE> output;
  HRESULT hr = RequestDefault(core, printer, deviceName, output);
  if (FAILED(hr)) return hr;
  // The core keeps the public fields and its own part of the handed
  // devmode (as it validates them); only the plug-in's section comes from
  // the default and the plug-in's conversion.
  if (const DWORD handed = DevmodeBytes(devmode); handed != 0) {
    const std::vector<BYTE> validated =
        core.ValidateDevmode(reinterpret_cast<const DEVMODEW*>(devmode.data()), handed);
    // The copy stops where the plug-in's section begins, which keeps the defaults just written
    // there. Both devmodes must be at least this long, otherwise the copy is skipped.
    const size_t coreBytes = sizeof(DEVMODEW) + core.CorePrivateSize();
    if (validated.size() >= coreBytes && output.size() >= coreBytes)
      std::copy(validated.begin(), validated.begin() + static_cast<std::ptrdiff_t>(coreBytes), output.begin());
  }
  // Conversion reads the devmode as it was handed in, not the validated one, because the plug-in
  // needs its own stored section. Merge follows only if this succeeds.
  hr = RequestConvert(core, printer, devmode, output);
  if (SUCCEEDED(hr)) hr = RequestMerge(core, printer, devmode, output);
  // The result replaces the caller's devmode only after both steps have succeeded.
  if (SUCCEEDED(hr)) devmode.swap(output);
  return hr;
}

HRESULT UiPlugin::PrinterEvent(const std::u16string& printerName, int event) {
  if (object_ == nullptr) return E_FAIL;
  // The plug-in takes a writable string, so it gets a copy that is valid only during the call.
  std::u16string name = printerName;
  return object_->PrinterEvent(name.data(), event, 0, 0);
}

}  // namespace prnhost::core
