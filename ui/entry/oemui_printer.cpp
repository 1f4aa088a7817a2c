// PRINTER_EVENT_INITIALIZE: what the plug-in stores for a printer that was
// just added.
#include <string>

#include "framework/description/descriptionutil.h"
#include "framework/devmode/devmodehandler.h"
#include "framework/feature/customizeinfo.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/printerdata.h"
#include "framework/util/printerid.h"
#include "platform/wstring.h"
#include "ui/dialogs/fontsubstitute.h"
#include "ui/entry/oemui.h"

void IOemUI::InitializePrinter(HANDLE printer) {
  // 1. Where the rendering plug-in finds this printer's per-user settings.
  WString id;
  if (Qvpf::GetPrinterId(printer, &id))
    Qvpf::SetPrinterDataString(printer, WSTR(""), WSTR("UserEntrySubPath"),
                               Qvpf::GetUserSettingsRegistryPath(printer) + WSTR("\\") + id);

  // 2. The cached default. A handler made here would keep the handle that
  // is closed when the event ends, so it lives for the event only.
  std::unique_ptr<Qvpf::CDevmodeHandler> eventHandler;
  Qvpf::CDevmodeHandler* handler = m_devmodeHandler.get();
  if (handler == nullptr) {
    eventHandler = std::make_unique<Qvpf::CDevmodeHandler>(printer);
    handler = eventHandler.get();
  }
  handler->RefreshDefaultCache();

  // 3. The model over the printer's settings.
  EnsureDescription(printer);
  m_manager.SetPrinterHandle(printer);
  SetUpModel(nullptr);

  // 4. With the Unidrv core the helpers, and the printer's default
  // font-substitution table (the PostScript core keeps its own).
  if (!m_postScriptCore) {
    EnsureHelpers();
    if (auto table = Qvpf::CFontSubstitute::Create(&m_dataMgr, printer)) table->LoadDefaults();
  }

  // 5. The customization state, and the customized printer properties.
  Qvpf::CDriverCustomizeInfo customize(&m_manager, nullptr, printer);
  customize.StoreCustomizedDriverFlag();
  if (m_postScriptCore && customize.IsCustomizedDriver()) handler->ApplyCustomization(&m_manager);
}
