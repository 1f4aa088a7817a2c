// A driver session of one printer as the host plays it for the plug-ins'
// framework: the printer opened, its device description, the core driver
// stand-in over the driver's data file (PPD or GPD) with the printer
// settings the host keeps for it, and the printer's stored DEVMODE with the
// plug-in's private section of the description's current layout (a fresh
// one when the stored DEVMODE has none). A manager is bound to the session
// and must be destroyed before it (it keeps the core's helper).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/preservation_layout.h"
#include "host/core/core_driver.h"
#include "platform/registry/registry_dump.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace prnhost {

// "0x%08X".
std::string HresultText(HRESULT hr);
// A text as one printable line: control bytes and bytes that are not UTF-8
// written as escapes ("\xFF").
std::string Printable(const std::string& text);
// The start of a value for a message that quotes it: Printable, and a
// value longer than kValueStartLength characters cut to them and followed
// by its length ("WWW... (300 characters)"), so that no message repeats a
// long value whole. `quoted` puts the text in double quotes
// ("\"WWW...\" (300 characters)").
inline constexpr size_t kValueStartLength = 40;
std::string ValueStart(const std::string& text, bool quoted = false);
// Whether the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& text);
// A value as a person reads it: a binary value's long hex text is cut to
// its first bytes and its length ("0011...eeff... (128 bytes)"); other
// values are Printable.
std::string ShownValue(const std::string& value);
// A display name as the listings show it: quoted, or "?" when there is none
// ("unknown" is the models' answer then); kUnknownDisplayNames says why,
// once per listing.
std::string ShownDisplayName(const std::string& name);
extern const char kUnknownDisplayNames[];

// Why a registry call failed, for a person: the database's state where the
// code tells it ("the registry database PATH is read-only"), else the code.
std::string RegistryErrorText(LONG error);
// Checks the system root and its registry database before a command uses
// them: the root must be an absolute path to a folder that this user owns
// and, for a command that writes, may write (or that can be made), and the
// database must not be damaged. Throws CommandError naming the cause.
void CheckSystemRoot(bool forWriting = true);

// The registry changes of one command as one transaction: everything the
// command reads after it began and everything it writes is one atomic step
// against every other process on the system root (they wait for it to
// end), so concurrent commands lose no update and a command killed half-way
// leaves the old values. Throws CommandError when it cannot begin.
class SettingsTransaction {
 public:
  SettingsTransaction();
  // Throws CommandError when the changes cannot be committed (then nothing
  // of them is stored).
  void Commit();

 private:
  qvplat::RegistryTransaction transaction_;
};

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
  // The plug-in's private section inside the session's DEVMODE.
  BYTE* Section() { return section_; }
  size_t SectionSize() const { return devmode_.size() - static_cast<size_t>(section_ - devmode_.data()); }
  bool UnidrvCore() const { return core_->Kind() != core::CoreKind::PostScript; }

  // Hands the session's printer, description, devmodes and core helper to
  // the manager and initialises it; a fresh section then takes each of its
  // features' default options.
  void Bind(Qvpf::CDeviceModelMgr& manager, bool forUserInterface);
  // Writes the DEVMODE back (level 9 or 8) and the core's printer settings.
  void SaveDevmode(bool userDevmode);
  // The DEVMODE as SaveDevmode would write it (a print job's, unsaved).
  std::vector<BYTE> CurrentDevmode() { return MergedDevmode(); }

 private:
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
  void OpenCore();
  std::vector<BYTE> StoredDevmode(DWORD level);
  void PrepareDevmode(const std::u16string& deviceName, bool userDevmode);
  void ApplyCustomizedDefaults(DWORD sectionSize);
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
  // Saves the stores and the DEVMODE; throws CommandError when they cannot
  // be saved. A session for writing stores it at Commit (a session read
  // before then sees what was saved); without Commit nothing is stored.
  void Save();
  void Commit();
  // The session's DEVMODE with what was changed, without saving it.
  std::vector<BYTE> Devmode() { return session_.CurrentDevmode(); }

 private:
  // Sessions for writing read and write inside one transaction; declared
  // first so that it ends after everything else.
  std::unique_ptr<SettingsTransaction> transaction_;
  DriverSession session_;
  Qvpf::SettingsOccasion occasion_;
  // Declared last: destroyed first, while the session's core lives.
  Qvpf::CDeviceModelMgr manager_;
};

// The printer's UI plug-in, loaded from the driver's configuration file:
// the module context of the PostScript side is filled over it, so that
// helper libraries are looked for where the plug-in looks for them. Throws
// CommandError; the caller frees the module.
HMODULE LoadUiPlugin(HANDLE printer);

// The value of --occasion (0 when absent, for every command); UsageError
// outside 0 to 6.
Qvpf::SettingsOccasion Occasion(const Args& args);
// The help text of --occasion.
extern const char kOccasionHelp[];
// FEATURE=OPTION words as (feature, option) pairs; UsageError for none, or
// for a word without "=" or with an empty feature.
std::vector<std::pair<std::string, std::string>> SettingPairs(const std::vector<std::string>& words);
// The option text of FEATURE=VALUE: for a feature that holds bytes
// ("*DataType: BYTE(N)") the hexadecimal digits in lower case, padded with
// zero bytes to the field's size (UsageError for anything else); other
// features' values as they are.
std::string BytesOptionText(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& value);
// --set FEATURE=OPTION of a command, for this job only (nothing is saved):
// each pair set through the manager as it stands; CommandError at the first
// it refuses. Nothing to do without words.
void SetForThisJob(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets);
// --set FEATURE=VALUE of a command that plays the pages over the manager:
// each value through `BytesOptionText`, set without constraint resolution;
// UsageError at the first the manager refuses. Nothing to do without words.
void SetAsGiven(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets);
// --set of a printing command, for this job only: every value checked
// against its feature (a feature of bytes takes hexadecimal digits, padded
// to its size), then each changed under the constraints; CommandError when a
// change is refused or leaves the feature at another option (named in the
// message when `sayKept`). Nothing to do without words.
void ChangeForThisJob(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets, bool sayKept);
// How the host's core provider opens the core of a printer's device
// context: OpenPrinterCore, its CommandError as the provider's error text.
std::function<std::unique_ptr<core::CoreDriver>(HANDLE printer, std::string& error)> PrinterCoreOpener();

// The feature's current option through the manager, empty when it cannot
// be read (the result code in `result`).
std::string Current(Qvpf::CDeviceModelMgr& manager, const std::string& feature, HRESULT* result = nullptr);

}  // namespace prnhost
