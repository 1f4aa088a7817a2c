// "WarningDisplaying" ("Show" / "NotShow"): whether the printer's
// confirmation message is shown. The state lives where the shell's message
// box with a "do not show again" box keeps it: under HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Explorer\DontShowMeThisDialogAgain",
// the value named by the printer's identity P ("PRNID") exists while the
// message is suppressed. The value P + "IsInitialized" ("On") marks that
// the feature has written the state once; from then on every read follows
// the registry and stores what it finds.
#pragma once

#include <string>

#include "framework/feature/feature.h"
#include "platform/wstring.h"

namespace Qvpf {

class CFeature_WarningDisplaying : public CFeature_PlugIn {
 public:
  CFeature_WarningDisplaying(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                             const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_WarningDisplaying() override;

  // E_INVALIDARG for a null output, E_FAIL when the printer has no
  // identity. Initialised: "NotShow" while P exists, else "Show", also set
  // in the models. Not initialised: the "DefaultOption" attribute (output
  // unchanged when that fails). S_OK.
  HRESULT GetOptionImpl(const char** option) override;
  // The devmode is not looked at.
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  // When the printer's per-user key exists: "Show" deletes P, any other
  // option writes P as "no"; then "IsInitialized" is made "On". Registry
  // failures are not reported. Then the models, as a plain feature.
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;
  // SetOptionImpl with the first pair's option; the devmode is not looked at.
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;

  // The shell's key of the suppressed message boxes.
  static const WCHAR* SuppressionKeyPath();
  static constexpr const WCHAR* kInitializedSuffix = WSTR("IsInitialized");
};

}  // namespace Qvpf
