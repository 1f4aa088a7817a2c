/*
 * Keeps a show-or-suppress choice in the current user's registry and mirrors it into the feature's
 * own store. Reads prefer the registry once a marker value exists and copy the finding to the
 * store; before that they answer the default attribute. Writes update the registry when the
 * printer's per-user key exists, then set the store in any case. Both paths need the printer's
 * identity, which names the registry values, and fail without it. The devmode variants lead to the
 * same two methods.
 */
#include "framework/feature/derived/warningdisplaying.h"

#include <string_view>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/printerid.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

constexpr char kShow[] = "Show";
constexpr char kNotShow[] = "NotShow";
constexpr WCHAR kSuppressionKey[] =
    WSTR("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain");

// The identity of the manager's printer; false when there is none.
bool PrinterIdentity(IDeviceModelMgr* manager, WString& id) {
  // An empty identity counts as none: it would otherwise give a value name shared by all such
  // printers.
  if (manager == nullptr) return false;
  HANDLE printer = manager->GetPrinterHandle();
  if (printer == nullptr) return false;
  return GetPrinterId(printer, &id) && !id.empty();
}

}  // namespace

CFeature_WarningDisplaying::CFeature_WarningDisplaying(CDeviceModelContainer* models, const char* name,
                                                       IDeviceModelMgr* manager, const NodeHandle& node,
                                                       BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_WarningDisplaying::~CFeature_WarningDisplaying() = default;

const WCHAR* CFeature_WarningDisplaying::SuppressionKeyPath() { return kSuppressionKey; }

HRESULT CFeature_WarningDisplaying::GetOptionImpl(const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  WString id;
  if (!PrinterIdentity(Manager(), id)) return E_FAIL;
  CCurrentUserRegAccess registry(kSuppressionKey);
  WString text;
  // The presence of the marker is what counts here; its text is overwritten by the next read.
  if (registry.ReadString(id + kInitializedSuffix, text)) {
    // The value's existence decides, not its content, so "no" and any other readable string both
    // mean "NotShow".
    const char* current = registry.ReadString(id, text) ? kNotShow : kShow;
    *option = current;
    // The plug-in's own store follows the registry.
    DWORD result = 0;
    // FallbackSetOption is used instead of SetOptionImpl because the latter would write the
    // registry again during a read. Its result is dropped, so a failure there does not change the
    // answer.
    FallbackSetOption(current, &result);
    return S_OK;
  }
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (GetAttribute(kDefaultOption, &type, &data, &size) == S_OK && data != nullptr)
    *option = reinterpret_cast<const char*>(data);
  return S_OK;
}

HRESULT CFeature_WarningDisplaying::GetOptionFromDevmodeImpl(const DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                             const char** option) {
  return GetOptionImpl(option);
}

HRESULT CFeature_WarningDisplaying::SetOptionImpl(const char* option, DWORD* result) {
  WString id;
  if (!PrinterIdentity(Manager(), id)) return E_FAIL;
  WString userKey;
  // Without the per-user key the registry stays untouched, marker included, and the option goes to
  // the store alone. Later reads then still depend on whether a marker was there before.
  if (GetPrinterUserKeyPath(Manager()->GetPrinterHandle(), userKey) && CCurrentUserRegAccess(userKey).KeyExists()) {
    CCurrentUserRegAccess registry(kSuppressionKey);
    // A null option falls into the second branch and is recorded as suppressed, like any text
    // other than "Show".
    if (option != nullptr && std::string_view(option) == kShow)
      registry.DeleteValue(id);
    else
      registry.WriteString(id, WSTR("no"));
    // The marker follows the state value, since a reader that finds it takes a missing value as
    // "Show". It is written only when absent or different from "On".
    WString initialized;
    if (!registry.ReadString(id + kInitializedSuffix, initialized) || initialized != WSTR("On"))
      registry.WriteString(id + kInitializedSuffix, WSTR("On"));
  }
  return FallbackSetOption(option, result);
}

HRESULT CFeature_WarningDisplaying::SetOptionsInDevmodeImpl(DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                            BOOL /*resolveConflicts*/,
                                                            const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                            DWORD* /*written*/, DWORD* result) {
  // The check protects the access to pairs[0]; further pairs are ignored and `written` is left as
  // it was.
  if (pairs == nullptr || count == 0) return E_INVALIDARG;
  return SetOptionImpl(pairs[0].pszOption, result);
}

}  // namespace Qvpf
