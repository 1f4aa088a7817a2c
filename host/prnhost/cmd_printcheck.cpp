// prnhost print-check: the check the rendering plug-in's manager runs when a
// document starts printing, run on a printer's current settings: the
// settings loaded for print time, "OutputBin" derived from the finishing
// options, the description's rules for "Printing" = "START" resolved and
// their solutions applied. Prints the solutions and the options they
// change; nothing is saved.
//
// The driver session is the rendering side's: the printer's core driver
// stand-in over its PPD (or GPD), the printer's DEVMODE (the user's with
// --user) with the plug-in's private section (a fresh one with every
// devmode feature at its default when the stored DEVMODE has none of the
// current layout), the device description, then Initialize for rendering.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstrecords.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

using core::CoreDriver;

constexpr const char16_t* kCoreSettingsKey = u"PrinterDriverData";
constexpr const char16_t* kCoreSettingsValue = u"HostCorePrinterSettings";

std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// The manager of the check: records the solution set it applies and the
// name each pair is set under.
class CheckManager : public Qvpf::CDeviceModelMgr {
 public:
  struct Applied {
    std::string feature;
    std::string option;
    std::string setUnder;
  };
  std::vector<Applied> applied;
  bool solutionsApplied = false;

  bool ApplyFinalSolutions(Qvpf::CFinalSolutionsInfo& solutions) override {
    solutionsApplied = true;
    for (const Qvpf::ConstraintSolution& pair : solutions.GetSolutions()) {
      applied.push_back({pair.feature, pair.option, PrintTimeSettingName(pair.feature)});
    }
    return Qvpf::CDeviceModelMgr::ApplyFinalSolutions(solutions);
  }
};

// One print-time session of a printer: its core, DEVMODE, private section
// and manager.
class PrintSession {
 public:
  PrintSession(const std::string& printerName, bool userDevmode) {
    Qvpf::InstallConstraintMacroEvaluator();
    const std::u16string wide = qvplat::FromUtf8(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(wide.c_str(), &printer_, &defaults))
      throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) +
                         ")"};
    try {
      description_ = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::invalid_argument& e) {
      ClosePrinter(printer_);
      throw CommandError{e.what()};
    }
    if (description_ == nullptr) {
      ClosePrinter(printer_);
      throw CommandError{"the printer has no device description"};
    }
    try {
      OpenCore();
      PrepareDevmode(wide, userDevmode);
    } catch (...) {
      ClosePrinter(printer_);
      throw;
    }
    manager_.SetPrinterHandle(printer_);
    manager_.SetDeviceDescription(description_);
    manager_.SetPublicDevmode(Devmode());
    manager_.SetPrivateDevmode(section_);
    if (core_->Kind() == core::CoreKind::PostScript)
      manager_.SetCoreHelperPS(core_->HelperPS());
    else
      manager_.SetCoreHelperUni(core_->HelperUni());
    const HRESULT hr = manager_.Initialize(false);
    if (hr != S_OK) {
      ClosePrinter(printer_);
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
      throw CommandError{std::string("the device model cannot be set up (") + text + ")"};
    }
    if (freshSection_) ApplyDevmodeDefaults();
  }
  ~PrintSession() {
    if (printer_) ClosePrinter(printer_);
  }
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  CheckManager& Manager() { return manager_; }
  HANDLE Printer() const { return printer_; }
  bool FreshSection() const { return freshSection_; }

 private:
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

  void OpenCore() {
    Qvpf::CDriverInfo3 info(printer_);
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.GetInfo());
    if (driver == nullptr || driver->pDataFile == nullptr) throw CommandError{"the printer's driver has no data file"};
    const std::u16string dataFile = driver->pDataFile;
    std::string lower = Qvpf::WideToUtf8(dataFile);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool unidrv = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".gpd") == 0;
    std::string error;
    const std::string hostPath = qvplat::HostPath(dataFile);
    core_ = unidrv ? CoreDriver::OpenUnidrv(hostPath, error) : CoreDriver::OpenPostScript(hostPath, error);
    if (core_ == nullptr)
      throw CommandError{"the core driver cannot read " + Qvpf::WideToUtf8(dataFile) + ": " + error};
    // The printer settings the host keeps with the printer.
    DWORD type = 0, needed = 0;
    if (GetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, &type, nullptr, 0, &needed) ==
            ERROR_MORE_DATA &&
        needed > 0) {
      std::vector<BYTE> bytes(needed);
      if (GetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, &type, bytes.data(), needed, &needed) ==
              ERROR_SUCCESS &&
          type == REG_BINARY) {
        bytes.resize(needed);
        core_->LoadPrinterSettings(bytes);
      }
    }
  }

  // The stored DEVMODE of a level, checked against the answer's bounds;
  // empty when there is none.
  std::vector<BYTE> StoredDevmode(DWORD level) {
    DWORD needed = 0;
    GetPrinterW(printer_, level, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_8W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer_, level, buffer.data(), needed, &needed)) return {};
    const BYTE* devmode =
        reinterpret_cast<const BYTE*>(reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode);
    if (devmode == nullptr || devmode < buffer.data() || devmode >= buffer.data() + buffer.size()) return {};
    const size_t available = static_cast<size_t>(buffer.data() + buffer.size() - devmode);
    const size_t fixed = offsetof(DEVMODEW, dmFields);
    if (available < fixed) return {};
    DEVMODEW head{};
    std::memcpy(&head, devmode, fixed);
    const size_t total = static_cast<size_t>(head.dmSize) + head.dmDriverExtra;
    if (head.dmSize < fixed || total > available) return {};
    return std::vector<BYTE>(devmode, devmode + total);
  }

  void PrepareDevmode(const std::u16string& deviceName, bool userDevmode) {
    DWORD areaSize = 0;
    Qvpf::ComputeFeatureLayout(description_, Qvpf::kCategoryDevmode, sectionRecords_, &areaSize);
    const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + areaSize;
    core_->SetPluginPrivateSize(sectionSize);
    std::vector<BYTE> stored = userDevmode ? StoredDevmode(9) : std::vector<BYTE>();
    if (stored.empty()) stored = StoredDevmode(8);
    devmode_ = stored.empty() ? core_->DefaultDevmode(deviceName)
                              : core_->ValidateDevmode(reinterpret_cast<const DEVMODEW*>(stored.data()),
                                                       static_cast<DWORD>(stored.size()));
    core_->SetCurrentDevmode(Devmode(), static_cast<DWORD>(devmode_.size()));

    const DWORD coreKind = core_->Kind() == core::CoreKind::PostScript ? Qvpf::kCorePostScript : Qvpf::kCoreUnidrv;
    const auto location = Qvpf::LocateOemPrivateDevmode(Devmode(), devmode_.size(), coreKind);
    const size_t offset = static_cast<size_t>(Devmode()->dmSize) + core_->CorePrivateSize();
    if (offset + sectionSize > devmode_.size()) throw CommandError{"the DEVMODE has no room for the private section"};
    section_ = devmode_.data() + offset;
    freshSection_ = !(location.status == Qvpf::PrivateDevmodeStatus::kFound && location.section == section_ &&
                      Qvpf::HasCurrentHeader(section_, sectionSize) &&
                      Qvpf::ReadOemPrivateHeader(section_, sectionSize).size == sectionSize);
    if (freshSection_) {
      std::memset(section_, 0, sectionSize);
      Qvpf::WriteDefaultOemPrivateHeader(section_, sectionSize, sectionSize, Qvpf::IsLocalePaperLetter());
    }
  }

  void ApplyDevmodeDefaults() {
    for (const Qvpf::FeatureLayoutRecord& record : sectionRecords_) {
      Qvpf::NodeHandle node;
      node.index = record.featureNode;
      const char* name = description_->GetNodeValue(&node);
      if (name == nullptr) continue;
      std::vector<std::string> values;
      if (manager_.GetFeatureAttributeList(name, "DefaultOption", values) != S_OK || values.empty()) continue;
      manager_.SetOptionString(name, values.front());
    }
  }

  HANDLE printer_ = nullptr;
  Qvpf::CDeviceDescription_PlugIn* description_ = nullptr;
  std::unique_ptr<CoreDriver> core_;
  std::vector<BYTE> devmode_;
  BYTE* section_ = nullptr;
  std::vector<Qvpf::FeatureLayoutRecord> sectionRecords_;
  bool freshSection_ = false;
  // Declared last: destroyed first, while the core it points to lives.
  CheckManager manager_;
};

int RunPrintCheck(const Args& args) {
  const std::string printer = args.Require("--printer");
  if (!args.Positional({"--printer"}).empty()) throw UsageError{"print-check takes no arguments"};
  PrintSession session(printer, args.Flag("--user"));
  CheckManager& manager = session.Manager();

  // The settings as printing starts, then the check.
  manager.LoadSettings(session.Printer(), 4, false);
  const std::unique_ptr<Qvpf::SettingsMap> before = manager.CreateSettingsMap();
  const bool ok = manager.RunPrintTimeConstraints();
  const std::unique_ptr<Qvpf::SettingsMap> after = manager.CreateSettingsMap();

  std::printf("print-time check of %s%s\n", printer.c_str(),
              session.FreshSection() ? " (a fresh private section: devmode features at their defaults)" : "");
  if (!manager.solutionsApplied) {
    if (!manager.RefreshConstraints()) {
      std::printf(
          "no options change: this build has no constraint handler yet, so the print-time rules (the output\n"
          "bin the finishing options call for, the rules for \"Printing\" = \"START\") are not evaluated\n");
      return 0;
    }
    std::printf("the check stopped before any solution was applied%s\n",
                ok ? "" : " (the output-bin rules call for more than one change)");
  } else {
    std::printf("solutions:%s\n", manager.applied.empty() ? " none" : "");
    for (const auto& pair : manager.applied) {
      const bool pseudo = pair.feature == "Printing" && pair.setUnder == "%Printing";
      std::printf("  %s=%s%s\n", pair.feature.c_str(), Printable(pair.option).c_str(),
                  pseudo                          ? " (the request itself, not set)"
                  : pair.setUnder != pair.feature ? (" (set as " + pair.setUnder + ")").c_str()
                                                  : "");
    }
  }
  size_t changes = 0;
  for (const auto& [feature, option] : *after) {
    auto was = before->find(feature);
    if (was != before->end() && was->second == option) continue;
    if (changes++ == 0) std::printf("options changed:\n");
    std::printf("  %s: %s -> %s\n", feature.c_str(), was == before->end() ? "-" : Printable(was->second).c_str(),
                Printable(option).c_str());
  }
  if (changes == 0) std::printf("no options change\n");
  return 0;
}

const RegisterCommand kPrintCheck(
    {"print-check", "run the print-time constraint check on a printer's settings",
     "--printer NAME [--user]\n\n"
     "Runs what the rendering plug-in runs when a document starts printing: the\n"
     "settings are loaded for print time, \"OutputBin\" is derived from the finishing\n"
     "options and the description's rules for \"Printing\" = \"START\" are resolved and\n"
     "applied. Prints the solutions (with the name a core setting is set under) and\n"
     "every listed feature whose option they change. Works on the printer's default\n"
     "DEVMODE, or the user's with --user; nothing is saved.\n",
     RunPrintCheck});

}  // namespace
}  // namespace prnhost
