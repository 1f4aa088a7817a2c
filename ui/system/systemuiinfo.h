// The context of one property sheet that every tab and dialog receives: the
// printer, the page window, the permission to change settings, the kind of
// sheet and where it was opened from (the caller kind, which is the
// settings occasion the sheet loads and saves under). CPrintingUIInfo is the
// same context at print time, made from a printer handle alone.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

// The kinds of sheet.
inline constexpr int32_t kUiKindDocument = 1;
inline constexpr int32_t kUiKindDevice = 2;

// What the caller classification found of the printing-defaults titles.
inline constexpr int32_t kTitleNotExamined = 0;
inline constexpr int32_t kTitleNone = 1;
inline constexpr int32_t kTitleBuiltIn = 2;
inline constexpr int32_t kTitleSystem = 3;

class CSystemUIInfo {
 public:
  // `parameters` may be null (then the printer, its name and the
  // permission stay empty).
  CSystemUIInfo(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback, int32_t uiKind);
  virtual ~CSystemUIInfo() = default;

  // The full path of the printer driver's ".chm" dependent file; false when
  // there is none.
  virtual bool GetHelpFilePath(WString& path);

  // The settings occasion of this sheet, classified at the first call with
  // that call's window and kept: 0 device settings, 1 printer-wide default
  // document settings, 2 the user's printing preferences, 3 an
  // application's document properties, 4 print time.
  SettingsOccasion GetCallerKind(HWND window, int32_t* titleMatch = nullptr);

  HANDLE GetPrinter() const { return m_printer; }
  HWND GetWindow() const { return m_window; }
  void SetWindow(HWND window) { m_window = window; }
  const WString& GetPrinterName() const { return m_printerName; }
  bool MayChangeSettings() const { return m_mayChange; }
  void SetMayChangeSettings(bool mayChange) { m_mayChange = mayChange; }
  SettingsOccasion CallerKind() const { return m_callerKind; }
  int32_t TitleMatch() const { return m_titleMatch; }
  int32_t GetUiKind() const { return m_uiKind; }
  HANDLE GetPropertySheet() const { return m_propertySheet; }
  POEMUIPSPARAM GetParameters() const { return m_parameters; }
  PFNCOMPROPSHEET GetCallback() const { return m_callback; }
  bool HasParameters() const { return m_hasParameters; }
  // Whether the last commit of the sheet's settings (SET_RESULT) failed to
  // save them; the page that asked for the commit reads and clears it.
  void SetSaveFailed(bool failed) { m_saveFailed = failed; }
  bool TakeSaveFailure() { return std::exchange(m_saveFailed, false); }
  // The sheet's storable settings (feature, option) as they were when its
  // first page was made, and again after each apply: Apply is enabled only
  // while the settings differ from them.
  const std::optional<std::map<std::string, std::string>>& StoredSettings() const { return m_storedSettings; }
  void SetStoredSettings(std::map<std::string, std::string> settings) { m_storedSettings = std::move(settings); }
  // Whether the feature at each place of the models' feature array is
  // storable (not temporary), for the name it was found for: a category
  // comes from the description, so the sheet's pages find it once.
  struct StorableFeature {
    std::string name;
    bool storable = false;
  };
  std::vector<StorableFeature>& StorableFeatures(const void* models) {
    if (models != m_storableModels) {
      m_storableModels = models;
      m_storableFeatures.clear();
    }
    return m_storableFeatures;
  }

 protected:
  HANDLE m_printer = nullptr;
  HWND m_window = nullptr;
  WString m_printerName;
  bool m_mayChange = false;
  SettingsOccasion m_callerKind = kOccasionNone;
  int32_t m_titleMatch = kTitleNotExamined;
  int32_t m_uiKind = kUiKindDocument;
  HANDLE m_propertySheet = nullptr;
  POEMUIPSPARAM m_parameters = nullptr;
  PFNCOMPROPSHEET m_callback = nullptr;
  bool m_hasParameters = false;
  bool m_saveFailed = false;
  std::optional<std::map<std::string, std::string>> m_storedSettings;
  const void* m_storableModels = nullptr;
  std::vector<StorableFeature> m_storableFeatures;
};

class CPrintingUIInfo : public CSystemUIInfo {
 public:
  // The name is read with GetPrinterW level 4; settings may be changed.
  explicit CPrintingUIInfo(HANDLE printer);
};

// Tells the person that the sheet's settings could not be saved (a message
// box over `window`), so that a failed OK or Apply is never taken for a
// stored change.
void ShowSaveFailure(HWND window, const CSystemUIInfo& owner);

// The printer name of GetPrinterW level 4; empty when it cannot be read.
WString ReadPrinterName4(HANDLE printer);

}  // namespace Qvpf
