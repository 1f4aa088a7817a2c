// prnhost options, get and set: a printer's features as the device-model
// manager answers them (the description's features, then the core driver's),
// read and set through the manager and saved to the settings stores.
//
// Each command plays a driver session around one manager: the printer's
// core driver stand-in over its PPD (or GPD), the printer's DEVMODE for the
// occasion with the plug-in's private section (a fresh one when the stored
// DEVMODE has none of the current layout), the device description, then
// Initialize and LoadSettings for the occasion. `set` saves the stores for
// the occasion and writes the DEVMODE back: the per-user DEVMODE for the
// user's preferences (occasion 2), the printer's default DEVMODE otherwise.
// The core's printer settings (installable options) are kept in the
// printer's data as "HostCorePrinterSettings". No constraints are resolved.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/constraint/cstmacro.h"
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

std::string HresultText(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

// A text as one printable line: control bytes written as escapes.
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

// One driver session of a printer: its core, DEVMODE, private section and
// manager.
class ManagerSession {
 public:
  ManagerSession(const std::string& printerName, Qvpf::SettingsOccasion occasion, bool forWriting)
      : name_(printerName), occasion_(occasion) {
    // As the plug-ins do at start-up: the description's "@" macros evaluate.
    Qvpf::InstallConstraintMacroEvaluator();
    const std::u16string wide = qvplat::FromUtf8(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, static_cast<ACCESS_MASK>(forWriting ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
    if (!OpenPrinterW(wide.c_str(), &printer_, &defaults))
      throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) +
                         ")"};
    try {
      description_ = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::invalid_argument& e) {
      throw CommandError{e.what()};
    }
    if (description_ == nullptr) throw CommandError{"the printer has no device description"};
    OpenCore();
    PrepareDevmode(wide);

    manager_.SetPrinterHandle(printer_);
    manager_.SetDeviceDescription(description_);
    manager_.SetPublicDevmode(Devmode());
    manager_.SetPrivateDevmode(section_);
    if (core_->Kind() == core::CoreKind::PostScript)
      manager_.SetCoreHelperPS(core_->HelperPS());
    else
      manager_.SetCoreHelperUni(core_->HelperUni());
    const HRESULT hr = manager_.Initialize(true);
    if (hr != S_OK) throw CommandError{"the device model cannot be set up (" + HresultText(hr) + ")"};
    manager_.LoadSettings(printer_, occasion_, true);
    if (freshSection_) ApplyDevmodeDefaults();
  }
  ~ManagerSession() {
    if (printer_) ClosePrinter(printer_);
  }
  ManagerSession(const ManagerSession&) = delete;
  ManagerSession& operator=(const ManagerSession&) = delete;

  Qvpf::CDeviceModelMgr& Manager() { return manager_; }
  bool FreshSection() const { return freshSection_; }

  // Saves the stores for the occasion, the DEVMODE and the core's printer
  // settings.
  void Save() {
    if (!manager_.SaveSettings(printer_, occasion_))
      throw CommandError{"the settings stores could not be saved"};
    std::vector<BYTE> devmode = MergedDevmode();
    const DWORD level = occasion_ == 2 ? 9 : 8;
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};  // level 9 has the same shape
    if (!SetPrinterW(printer_, level, reinterpret_cast<LPBYTE>(&info), 0))
      throw CommandError{"the DEVMODE could not be written (error " + std::to_string(GetLastError()) + ")"};
    const std::vector<BYTE> settings = core_->SavePrinterSettings();
    const DWORD rc = SetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, REG_BINARY,
                                       const_cast<BYTE*>(settings.data()), static_cast<DWORD>(settings.size()));
    if (rc != ERROR_SUCCESS)
      throw CommandError{"the core's printer settings could not be written (error " + std::to_string(rc) + ")"};
  }

 private:
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }

  void OpenCore() {
    Qvpf::CDriverInfo3 info(printer_);
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.GetInfo());
    if (driver == nullptr || driver->pDataFile == nullptr)
      throw CommandError{"the printer's driver has no data file"};
    const std::u16string dataFile = driver->pDataFile;
    const std::string hostPath = qvplat::HostPath(dataFile);
    std::string lower = Qvpf::WideToUtf8(dataFile);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string error;
    const bool unidrv = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".gpd") == 0;
    core_ = unidrv ? CoreDriver::OpenUnidrv(hostPath, error) : CoreDriver::OpenPostScript(hostPath, error);
    if (core_ == nullptr) throw CommandError{"the core driver cannot read " + Qvpf::WideToUtf8(dataFile) + ": " + error};

    // The printer settings the host keeps with the printer.
    DWORD type = 0, needed = 0;
    if (GetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, &type, nullptr, 0, &needed) ==
            ERROR_MORE_DATA &&
        needed > 0) {
      std::vector<BYTE> bytes(needed);
      if (GetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, &type, bytes.data(), needed,
                            &needed) == ERROR_SUCCESS &&
          type == REG_BINARY) {
        bytes.resize(needed);
        core_->LoadPrinterSettings(bytes);  // settings of another model are refused and left at the defaults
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
    const BYTE* devmode = reinterpret_cast<const BYTE*>(reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode);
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

  // The DEVMODE of the occasion in the core's current layout, with room for
  // the private section of the description's current layout.
  void PrepareDevmode(const std::u16string& deviceName) {
    DWORD areaSize = 0;
    Qvpf::ComputeFeatureLayout(description_, Qvpf::kCategoryDevmode, sectionRecords_, &areaSize);
    const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + areaSize;
    core_->SetPluginPrivateSize(sectionSize);

    std::vector<BYTE> stored = occasion_ == 2 ? StoredDevmode(9) : std::vector<BYTE>();
    if (stored.empty()) stored = StoredDevmode(8);
    devmode_ = stored.empty() ? core_->DefaultDevmode(deviceName)
                              : core_->ValidateDevmode(reinterpret_cast<const DEVMODEW*>(stored.data()),
                                                       static_cast<DWORD>(stored.size()));
    core_->SetCurrentDevmode(Devmode(), static_cast<DWORD>(devmode_.size()));
    publicAtLoad_.assign(devmode_.begin(), devmode_.begin() + Devmode()->dmSize);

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

  // A fresh section holds no option yet: each feature kept in it takes its
  // default option.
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

  // The core's current DEVMODE (its settings as the core wrote them), with
  // the public fields that the public-devmode model changed in the
  // session's copy, and the session's private section.
  std::vector<BYTE> MergedDevmode() {
    std::vector<BYTE> merged = core_->CurrentDevmode();
    const auto* head = reinterpret_cast<const DEVMODEW*>(merged.data());
    if (merged.size() != devmode_.size() || head->dmSize != publicAtLoad_.size())
      throw CommandError{"the core changed the DEVMODE's layout"};
    for (size_t i = 0; i < publicAtLoad_.size(); ++i) {
      if (devmode_[i] != publicAtLoad_[i]) merged[i] = devmode_[i];
    }
    const size_t offset = static_cast<size_t>(section_ - devmode_.data());
    std::memcpy(merged.data() + offset, section_, devmode_.size() - offset);
    return merged;
  }

  std::string name_;
  Qvpf::SettingsOccasion occasion_;
  HANDLE printer_ = nullptr;
  Qvpf::CDeviceDescription_PlugIn* description_ = nullptr;
  std::unique_ptr<CoreDriver> core_;
  std::vector<BYTE> devmode_;
  std::vector<BYTE> publicAtLoad_;
  BYTE* section_ = nullptr;
  std::vector<Qvpf::FeatureLayoutRecord> sectionRecords_;
  bool freshSection_ = false;
  // Declared last: destroyed first, while the core it points to lives.
  Qvpf::CDeviceModelMgr manager_;
};

Qvpf::SettingsOccasion Occasion(const Args& args) {
  const auto text = args.Option("--occasion");
  if (!text) return 0;
  DWORD value = 0;
  if (!Qvpf::ParseUnsigned(text->c_str(), value) || value > 6) throw UsageError{"--occasion takes 0 to 6"};
  return static_cast<Qvpf::SettingsOccasion>(value);
}

std::string DisplayName(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const char* option) {
  std::u16string name;
  const bool ok = option ? manager.GetOptionDisplayNameString(feature, option, name)
                         : manager.GetFeatureDisplayNameString(feature, name);
  return ok ? Printable(Qvpf::WideToUtf8(name)) : "";
}

std::string Current(Qvpf::CDeviceModelMgr& manager, const std::string& feature, HRESULT* result = nullptr) {
  std::string option;
  const HRESULT hr = manager.GetOptionString(feature, option);
  if (result) *result = hr;
  return hr == S_OK ? option : std::string();
}

int RunOptions(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  if (!args.Positional({"--printer", "--occasion"}).empty()) throw UsageError{"options takes no arguments"};
  ManagerSession session(printer, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();

  std::vector<std::string> features;
  manager.GetFeatureNames(features);
  std::printf("%zu features (%d from the description), occasion %d\n", features.size(), manager.CoreStartIndex(),
              occasion);
  for (size_t i = 0; i < features.size(); ++i) {
    const std::string& feature = features[i];
    HRESULT hr = S_OK;
    const std::string current = Current(manager, feature, &hr);
    const bool core = static_cast<int32_t>(i) >= manager.CoreStartIndex();
    std::printf("%s%s \"%s\" = %s\n", feature.c_str(), core ? " (core)" : "",
                DisplayName(manager, feature, nullptr).c_str(),
                hr == S_OK ? Printable(current).c_str() : ("- (" + HresultText(hr) + ")").c_str());
    std::vector<std::string> options;
    if (manager.GetOptionNames(feature, options, 0) != S_OK) continue;
    for (const std::string& option : options) {
      std::printf("  %c %s \"%s\"\n", hr == S_OK && option == current ? '*' : ' ', Printable(option).c_str(),
                  DisplayName(manager, feature, option.c_str()).c_str());
    }
  }
  return 0;
}

int RunGet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const auto features = args.Positional({"--printer", "--occasion"});
  if (features.empty()) throw UsageError{"name at least one FEATURE"};
  ManagerSession session(printer, occasion, false);
  int status = 0;
  for (const std::string& feature : features) {
    HRESULT hr = S_OK;
    const std::string option = Current(session.Manager(), feature, &hr);
    if (hr == S_OK) {
      std::printf("%s=%s\n", feature.c_str(), Printable(option).c_str());
    } else {
      std::fprintf(stderr, "prnhost get: %s cannot be read (%s)\n", feature.c_str(), HresultText(hr).c_str());
      status = 1;
    }
  }
  return status;
}

int RunSet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const auto words = args.Positional({"--printer", "--occasion"});
  if (words.empty()) throw UsageError{"name at least one FEATURE=OPTION"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) throw UsageError{"not FEATURE=OPTION: " + word};
    pairs.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }

  ManagerSession session(printer, occasion, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  for (const auto& [feature, option] : pairs) {
    DWORD result = 0;
    const HRESULT hr = manager.SetOption(feature.c_str(), option.c_str(), &result);
    // Nothing is saved unless every pair was taken.
    if (hr == S_FALSE) throw CommandError{feature + " is locked to its customized default; nothing was saved"};
    if (hr != S_OK)
      throw CommandError{feature + "=" + option + " was refused (" + HresultText(hr) + "); nothing was saved"};
  }
  session.Save();
  for (const auto& [feature, option] : pairs) {
    std::printf("%s=%s\n", feature.c_str(), Printable(Current(manager, feature)).c_str());
  }
  return 0;
}

const char kOccasionHelp[] =
    "  --occasion N    the settings occasion, 0 to 6 (default 0, the device\n"
    "                  settings; 1 the printer's default document settings,\n"
    "                  2 the user's preferences, ...)\n";

const RegisterCommand kOptions({"options", "list a printer's features with their options and current values",
                                std::string("--printer NAME [--occasion N]\n\n"
                                            "Lists every feature the device-model manager shows: the description's\n"
                                            "features first, then the core driver's (marked \"(core)\"), each with\n"
                                            "its display name and current option, then its options, the current one\n"
                                            "marked \"*\". Settings are loaded for the occasion.\n") +
                                    kOccasionHelp,
                                RunOptions});

const RegisterCommand kGet({"get", "print the current option of features",
                            std::string("--printer NAME [--occasion N] FEATURE...\n\n"
                                        "Prints FEATURE=OPTION for each feature, read through the device-model\n"
                                        "manager (a feature that cannot be read is told on standard error and\n"
                                        "the command exits with 1).\n") +
                                kOccasionHelp,
                            RunGet});

const RegisterCommand kSet({"set", "set options of features and save them",
                            std::string("--printer NAME [--occasion N] FEATURE=OPTION...\n\n"
                                        "Sets each option through the device-model manager, in order, without\n"
                                        "resolving constraints, then saves the settings stores for the occasion\n"
                                        "and the DEVMODE (per user for occasion 2, else the printer's default).\n"
                                        "Nothing is saved when any option is refused. Prints FEATURE=OPTION as\n"
                                        "read back.\n") +
                                kOccasionHelp,
                            RunSet});

}  // namespace
}  // namespace prnhost
