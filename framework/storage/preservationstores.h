// The stores of the nine storage categories: each derives from
// CPreservation and loads and saves its values in the places its storage
// codes select (printer data, the user's printer key, a favorite, the
// document-properties INI file, the user driver settings).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/storage/deviceportal.h"
#include "framework/storage/preservation.h"
#include "platform/win32.h"

namespace Qvpf {

// The models that kept some settings in older places (model codes:
// "*ModelID:" as a number with its low four bits cleared) and the name
// prefixes of the per-tray paper settings that tray renumbering applies to.
// On such a model "MailNotify" is also looked up in the "NonDev" places, and
// the per-tray settings of the device options also under their old,
// renumbered names in "DriverSettings". The driver's data names no such
// model and no such prefix, so both lists are empty: every model reads its
// settings from their present places only. Tests fill them to reach the
// older places.
const std::vector<DWORD>& LegacySettingsModels();
const std::vector<std::string>& TrayFeaturePrefixes();
namespace test {
void SetLegacySettingsLists(std::vector<DWORD> models, std::vector<std::string> trayPrefixes);
}  // namespace test

// The model code of a description: "*ModelID:" read as a number
// (hexadecimal after "0x"/"0X", else decimal) with its low four bits
// cleared; 0 when absent or not a number.
DWORD GetModelCode(CDeviceDescription_PlugIn* description);
bool IsLegacySettingsModel(CDeviceDescription_PlugIn* description);
bool HasTrayFeaturePrefix(const std::string& name);

// Category 0: the private devmode's feature area. Stores only to a
// favorite (code 2), never "DocPropFileName" and "PrinterPreference".
class CPreservation_Devmode : public CPreservation {
 public:
  void SortLayout(std::vector<FeatureLayoutRecord>& records) override;
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;
};

// Category 1: printer data "DriverSettings" (code 0), with the job-account
// portal.
class CPreservation_PrinterData_PS : public CPreservation {
 public:
  CPreservation_PrinterData_PS();
  ~CPreservation_PrinterData_PS() override;

  void SaveAll(HANDLE printer, int32_t code) override;
  void LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion) override;
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;

  CDevicePortal& Portal() { return *m_portal; }

 private:
  std::unique_ptr<CDevicePortal> m_portal;
};

// Category 2: "UserInfo" in printer data (code 0) or per user (code 1).
class CPreservation_UserInfo_DocProp : public CPreservation {
 public:
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;
};

// Categories 3 and 4: per-user "UserInfo" only (code 1).
class CPreservation_UserInfo_UserOnly : public CPreservation {
 public:
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;
};

// Category 5: "NonDev" in printer data (0), per user (1), a favorite (2) or
// the document-properties INI file (4).
class CPreservation_NonDev : public CPreservation {
 public:
  void LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion) override;
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;
  // Per-user values only when "PrinterPreference" is exactly "True".
  bool ReadUserValueOrPrinterData(const WString& subKey, const WString& name,
                                  WString& value) override;
  // Fills the per-user value cache from the printer key's "NonDev" sub-key.
  virtual bool LoadUserValues();

 private:
  std::map<WString, WString> m_userValues;
  bool m_userValuesLoaded = false;
};

// Category 6: in memory only; reads defaults for code 7.
class CPreservation_Temp : public CPreservation {
 public:
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;
};

// Categories 7 and 8: the user driver settings (code 6), a per-user copy
// and a printer copy under "DriverSettings\DeviceOptions" or
// "DriverSettings\DeviceCommunication", ordered by their "UpdateTime".
class CPreservation_UserDriverSettings : public CPreservation {
 public:
  // True: "DeviceOptions" (category 7); false: "DeviceCommunication".
  explicit CPreservation_UserDriverSettings(bool deviceOptions);

  HRESULT SetValue(const FeatureArea* area, const char* name, const char* text) override;
  void SaveAll(HANDLE printer, int32_t code) override;
  void LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion) override;
  bool WriteStoredValue(int32_t code, const WString& name, const WString& text) override;
  bool ReadStoredValue(int32_t code, const WString& name, WString& text) override;

  // The tray renumbering of an old per-tray setting name by the value of
  // "TrayComposition" ("PaperSize_Tray3" -> "PaperSize_Tray5" with
  // "4TrayHC").
  WString ApplyTrayComposition(const WString& name);

  bool IsDeviceOptions() const { return m_deviceOptions; }
  const WString& SubKey() const { return m_subKey; }
  const SYSTEMTIME& UpdateTime() const { return m_updateTime; }
  bool UserNewer() const { return m_userNewer; }
  bool PrinterCopyArmed() const { return m_printerCopyArmed; }

 private:
  void WriteUpdateTime();
  void ReadUpdateTimes();
  // The printer chain of one name: the store's sub-key, then (renumbered
  // for the per-tray settings on legacy models) "DriverSettings", then the
  // default; false when none of them gives a text.
  bool ReadPrinterChain(const WString& name, WString& text);

  bool m_deviceOptions;
  WString m_subKey;
  SYSTEMTIME m_updateTime{};
  bool m_userNewer = false;
  bool m_printerCopyArmed = true;
};

// A new, empty store of the category (the two user-info classes for 3 and
// 4, the two user-driver-settings flavours for 7 and 8); null outside 0..8.
std::unique_ptr<CPreservation> CreateCategoryStore(int32_t category);
// InitializeLayout of a store with the category's triple.
bool InitializeCategoryLayout(CPreservation& store, CDeviceDescription_PlugIn* description, HANDLE printer,
                              int32_t category, bool write);

}  // namespace Qvpf
