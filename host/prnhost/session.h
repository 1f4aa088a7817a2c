// A driver session of one printer as the host plays it for the plug-ins'
// framework: the printer opened, its device description, the core driver
// stand-in over the driver's data file (PPD or GPD) with the printer
// settings the host keeps for it, and the printer's stored DEVMODE with the
// plug-in's private section of the description's current layout (a fresh
// one when the stored DEVMODE has none). A manager is bound to the session
// and must be destroyed before it (it keeps the core's helper).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/preservation_layout.h"
#include "host/core/core_driver.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace prnhost {

// "0x%08X".
std::string HresultText(HRESULT hr);
// A text as one printable line: control bytes written as escapes.
std::string Printable(const std::string& text);

// The core driver stand-in over the printer's data file (PPD or GPD), with
// the printer settings the host keeps for it. Throws CommandError.
std::unique_ptr<core::CoreDriver> OpenPrinterCore(HANDLE printer);
// The printer's stored DEVMODE of a level (8 the printer's, 9 the user's),
// checked against the answer's bounds; empty when there is none.
std::vector<BYTE> StoredPrinterDevmode(HANDLE printer, DWORD level);

class DriverSession {
 public:
  // The user's DEVMODE (level 9) when `userDevmode`, else or when there is
  // none the printer's (level 8), else the core's default.
  DriverSession(const std::string& printerName, bool forWriting, bool userDevmode);
  ~DriverSession();
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  HANDLE Printer() const { return printer_; }
  bool FreshSection() const { return freshSection_; }
  bool UnidrvCore() const { return core_->Kind() != core::CoreKind::PostScript; }

  // Hands the session's printer, description, devmodes and core helper to
  // the manager and initialises it; a fresh section then takes each of its
  // features' default options.
  void Bind(Qvpf::CDeviceModelMgr& manager, bool forUserInterface);
  // Writes the DEVMODE back (level 9 or 8) and the core's printer settings.
  void SaveDevmode(bool userDevmode);

 private:
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
  void OpenCore();
  std::vector<BYTE> StoredDevmode(DWORD level);
  void PrepareDevmode(const std::u16string& deviceName, bool userDevmode);
  void ApplyDevmodeDefaults(Qvpf::CDeviceModelMgr& manager);
  std::vector<BYTE> MergedDevmode();

  HANDLE printer_ = nullptr;
  Qvpf::CDeviceDescription_PlugIn* description_ = nullptr;
  std::unique_ptr<core::CoreDriver> core_;
  std::vector<BYTE> devmode_;
  std::vector<BYTE> publicAtLoad_;
  BYTE* section_ = nullptr;
  std::vector<Qvpf::FeatureLayoutRecord> sectionRecords_;
  bool freshSection_ = false;
};

class Args;

// A driver session of a printer around one manager, with the settings
// loaded for the occasion. Save writes the stores for the occasion and the
// DEVMODE back: the per-user DEVMODE for the user's preferences (occasion
// 2), the printer's default DEVMODE otherwise. The core's printer settings
// (installable options) are kept in the printer's data as
// "HostCorePrinterSettings".
class ManagerSession {
 public:
  ManagerSession(const std::string& printerName, Qvpf::SettingsOccasion occasion, bool forWriting);

  Qvpf::CDeviceModelMgr& Manager() { return manager_; }
  HANDLE Printer() const { return session_.Printer(); }
  // Throws CommandError when the stores cannot be saved.
  void Save();

 private:
  DriverSession session_;
  Qvpf::SettingsOccasion occasion_;
  // Declared last: destroyed first, while the session's core lives.
  Qvpf::CDeviceModelMgr manager_;
};

// The value of --occasion (0 when absent); UsageError outside 0 to 6.
Qvpf::SettingsOccasion Occasion(const Args& args);
// The help text of --occasion.
extern const char kOccasionHelp[];
// FEATURE=OPTION words as (feature, option) pairs; UsageError for none, or
// for a word without "=" or with an empty feature.
std::vector<std::pair<std::string, std::string>> SettingPairs(const std::vector<std::string>& words);
// The feature's current option through the manager, empty when it cannot
// be read (the result code in `result`).
std::string Current(Qvpf::CDeviceModelMgr& manager, const std::string& feature, HRESULT* result = nullptr);

}  // namespace prnhost
