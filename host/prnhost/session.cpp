#include "host/prnhost/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "framework/constraint/cstmacro.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/customizeddefaults.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/rules/publicdevmode.h"
#include "framework/storage/printerdriversettings.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/optioncheck.h"
#include "platform/internal.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

using core::CoreDriver;

// Where the host keeps the core's printer settings (installable options).
constexpr const char16_t* kCoreSettingsKey = u"PrinterDriverData";
constexpr const char16_t* kCoreSettingsValue = u"HostCorePrinterSettings";

}  // namespace

std::string HresultText(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 for none.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned int low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;
  else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogates
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) length = 4, high = 0x8F;
  else return 0;
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Printable(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

std::string ValueStart(const std::string& text, bool quoted) {
  const std::string quote = quoted ? "\"" : "";
  size_t characters = 0;
  size_t cut = std::string::npos;
  for (size_t at = 0; at < text.size(); ++characters) {
    if (characters == kValueStartLength) cut = at;
    const size_t length = Utf8SequenceLength(text, at);
    at += length == 0 ? 1 : length;
  }
  if (cut == std::string::npos) return quote + Printable(text) + quote;
  return quote + Printable(text.substr(0, cut)) + "..." + quote + " (" + std::to_string(characters) + " characters)";
}

namespace {
// Hex texts longer than this are binary values to abbreviate.
constexpr size_t kShownHexLimit = 64;
constexpr size_t kShownHexBytes = 8;
}  // namespace

std::string ShownValue(const std::string& value) {
  const bool hex =
      value.size() > kShownHexLimit && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex) return Printable(value);
  return value.substr(0, 2 * kShownHexBytes) + "... (" + std::to_string((value.size() + 1) / 2) + " bytes)";
}

const char kUnknownDisplayNames[] =
    "A display name ? is one that neither the description (*Name:) nor the model's resources give.";

std::string ShownDisplayName(const std::string& name) {
  return name.empty() || name == "unknown" ? "?" : "\"" + Printable(name) + "\"";
}

std::string RegistryErrorText(LONG error) {
  const std::string database = qvplat::RegistryDatabasePath();
  switch (error) {
    case ERROR_BADDB:
      return "the registry database " + database + " is damaged";
    case ERROR_ACCESS_DENIED:
      return "the registry database " + database + " is read-only";
    case ERROR_DISK_FULL:
      return "the disk of the registry database " + database + " is full";
    case ERROR_BUSY:
      return "the registry database " + database + " stayed busy";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "out of memory";
    default:
      return "registry error " + std::to_string(error);
  }
}

void CheckSystemRoot(bool forWriting) {
  const char* variable = std::getenv("QV_SYSTEM_ROOT");
  if (variable != nullptr) {
    const std::string named = variable;
    if (named.empty()) throw Failure("the system root", "QV_SYSTEM_ROOT is empty");
    if (named.front() != '/') throw Failure("the system root " + named, "not an absolute path");
  }
  const std::string root = qvplat::SystemRoot();
  struct stat info {};
  if (stat(root.c_str(), &info) != 0) {
    // A root that does not exist yet is made now, so that a place where it
    // cannot be is told here rather than by every later call.
    std::error_code error;
    if (errno != ENOENT || (std::filesystem::create_directories(root, error), error))
      throw Failure("the system root " + root, error ? error.message() : std::strerror(errno));
    if (stat(root.c_str(), &info) != 0) throw Failure("the system root " + root, std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw Failure("the system root " + root, "not a folder");
  if (info.st_uid != geteuid()) throw Failure("the system root " + root, "owned by another user");
  // A root that cannot be written can still be read: the registry opens its
  // database read-only, and only the commands that write refuse it.
  if (access(root.c_str(), forWriting ? W_OK | X_OK : X_OK) != 0)
    throw Failure("the system root " + root, forWriting ? "not writable" : "not readable");
  // A damaged database answers every call alike; one read tells.
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  if (rc == ERROR_BADDB) throw Failure("the registry cannot be read", RegistryErrorText(rc));
}

SettingsTransaction::SettingsTransaction() {
  LONG rc = transaction_.Status();
  if (rc == ERROR_SUCCESS) {
    // A database that cannot be written is told before anything changes:
    // a value written and deleted again leaves nothing when committed.
    HKEY key = nullptr;
    rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
      const DWORD probe = 0;
      rc = RegSetValueExW(key, u"HostWriteProbe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe), sizeof(probe));
      if (rc == ERROR_SUCCESS) rc = RegDeleteValueW(key, u"HostWriteProbe");
      RegCloseKey(key);
    }
  }
  if (rc != ERROR_SUCCESS) throw Failure("the settings cannot be changed", RegistryErrorText(rc));
}

void SettingsTransaction::Commit() {
  const LONG rc = transaction_.Commit();
  if (rc != ERROR_SUCCESS) throw Failure("the settings were not stored", RegistryErrorText(rc));
}

DriverSession::DriverSession(const std::string& printerName, bool forWriting, bool userDevmode) {
  // As the plug-ins do at start-up: the description's "@" macros evaluate.
  Qvpf::InstallConstraintMacroEvaluator();
  const std::u16string wide = qvplat::FromUtf8(printerName);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr,
                             static_cast<ACCESS_MASK>(forWriting ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  if (!OpenPrinterW(wide.c_str(), &printer_, &defaults))
    throw Failure("cannot open the printer " + printerName, SpoolerErrorText(GetLastError()));
  try {
    try {
      description_ = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::invalid_argument& e) {
      throw CommandError{e.what()};
    }
    if (description_ == nullptr) throw CommandError{"the printer has no device description"};
    OpenCore();
    PrepareDevmode(wide, userDevmode);
  } catch (...) {
    ClosePrinter(printer_);
    throw;
  }
}

DriverSession::~DriverSession() {
  if (printer_) ClosePrinter(printer_);
}

void DriverSession::Bind(Qvpf::CDeviceModelMgr& manager, bool forUserInterface) {
  manager.SetPrinterHandle(printer_);
  manager.SetDeviceDescription(description_);
  manager.SetPublicDevmode(Devmode());
  manager.SetPrivateDevmode(section_);
  if (core_->Kind() == core::CoreKind::PostScript)
    manager.SetCoreHelperPS(core_->HelperPS());
  else
    manager.SetCoreHelperUni(core_->HelperUni());
  const HRESULT hr = manager.Initialize(forUserInterface);
  if (hr != S_OK) throw CommandError{"the device model cannot be set up (" + HresultText(hr) + ")"};
  if (freshSection_) {
    ApplyDevmodeDefaults(manager);
    // The plug-in's first merge ties the Unidrv core's TrueType handling to
    // the TrueType font setting (a core default of "Download" becomes
    // "SubDev"), and every commit does so again: a fresh devmode reads as
    // that merge leaves it, or the first sheet's OK changes it untouched.
    if (core_->Kind() == core::CoreKind::Unidrv) {
      Qvpf::CModifyDevmode context(&manager, nullptr);
      Qvpf::NormalizeTrueTypeOption(context, "TTOption");
    }
  }
}

void DriverSession::SaveDevmode(bool userDevmode) {
  std::vector<BYTE> devmode = MergedDevmode();
  // A devmode that the core hands out has been through its merge, whose
  // after-merge synchronisation clears the section's defaults-pending byte.
  // The devmode stored here carries it as that merge leaves it: otherwise
  // the next merge (a settings session's begin, a job) would take the
  // stored settings for a fresh default and redo the first merge over them
  // (the paper set by the locale).
  const size_t pending = static_cast<size_t>(section_ - devmode_.data()) +
                         offsetof(Qvpf::OemPrivateDevmodeHeader, defaultsPending);
  if (pending < devmode.size()) devmode[pending] = 0;
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};  // level 9 has the same shape
  if (!SetPrinterW(printer_, userDevmode ? 9 : 8, reinterpret_cast<LPBYTE>(&info), 0))
    throw Failure("the DEVMODE was not stored", SpoolerErrorText(GetLastError()));
  const std::vector<BYTE> settings = core_->SavePrinterSettings();
  const DWORD rc = SetPrinterDataExW(printer_, kCoreSettingsKey, kCoreSettingsValue, REG_BINARY,
                                     const_cast<BYTE*>(settings.data()), static_cast<DWORD>(settings.size()));
  if (rc != ERROR_SUCCESS)
    throw Failure("the core's printer settings were not stored", SpoolerErrorText(rc));
}

std::unique_ptr<CoreDriver> OpenPrinterCore(HANDLE printer) {
  Qvpf::CDriverInfo3 info(printer);
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.GetInfo());
  if (driver == nullptr || driver->pDataFile == nullptr) throw CommandError{"the printer's driver has no data file"};
  const std::u16string dataFile = driver->pDataFile;
  const std::string hostPath = qvplat::HostPath(dataFile);
  std::string lower = Qvpf::WideToUtf8(dataFile);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string error;
  const bool unidrv = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".gpd") == 0;
  std::unique_ptr<CoreDriver> core =
      unidrv ? CoreDriver::OpenUnidrv(hostPath, error) : CoreDriver::OpenPostScript(hostPath, error);
  if (core == nullptr) throw CommandError{"the core driver cannot read " + Qvpf::WideToUtf8(dataFile) + ": " + error};

  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, kCoreSettingsKey, kCoreSettingsValue, &type, nullptr, 0, &needed) ==
          ERROR_MORE_DATA &&
      needed > 0) {
    std::vector<BYTE> bytes(needed);
    if (GetPrinterDataExW(printer, kCoreSettingsKey, kCoreSettingsValue, &type, bytes.data(), needed, &needed) ==
            ERROR_SUCCESS &&
        type == REG_BINARY) {
      bytes.resize(needed);
      core->LoadPrinterSettings(bytes);  // settings of another model are refused and left at the defaults
    }
  }
  return core;
}

void DriverSession::OpenCore() { core_ = OpenPrinterCore(printer_); }

// The stored DEVMODE of a level, checked against the answer's bounds; empty
// when there is none.
std::vector<BYTE> StoredPrinterDevmode(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_8W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, level, buffer.data(), needed, &needed)) return {};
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

std::vector<BYTE> DriverSession::StoredDevmode(DWORD level) { return StoredPrinterDevmode(printer_, level); }

// The DEVMODE in the core's current layout, with room for the private
// section of the description's current layout.
void DriverSession::PrepareDevmode(const std::u16string& deviceName, bool userDevmode) {
  // The section's layout leaves out the features the core keeps, which
  // depends on the core's kind: it is set before the layout is made, as the
  // plug-in has it set before any devmode call. Made before the kind was
  // known (the first session of the process), the PCL printer's section
  // was larger than the one the next session and the plug-in read, and a
  // value stored in it read back as its default.
  const DWORD coreKind = core_->Kind() == core::CoreKind::PostScript ? Qvpf::kCorePostScript : Qvpf::kCoreUnidrv;
  Qvpf::SetCoreDriverKind(static_cast<int32_t>(coreKind));
  DWORD areaSize = 0;
  Qvpf::ComputeFeatureLayout(description_, Qvpf::kCategoryDevmode, sectionRecords_, &areaSize);
  const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + areaSize;
  core_->SetPluginPrivateSize(sectionSize);

  std::vector<BYTE> stored = userDevmode ? StoredDevmode(9) : std::vector<BYTE>();
  if (stored.empty()) stored = StoredDevmode(8);
  devmode_ = stored.empty() ? core_->DefaultDevmode(deviceName)
                            : core_->ValidateDevmode(reinterpret_cast<const DEVMODEW*>(stored.data()),
                                                     static_cast<DWORD>(stored.size()));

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
    ApplyCustomizedDefaults(static_cast<DWORD>(sectionSize));
  }
  // The core reads its settings from the DEVMODE as it now stands.
  core_->SetCurrentDevmode(Devmode(), static_cast<DWORD>(devmode_.size()));
  publicAtLoad_.assign(devmode_.begin(), devmode_.begin() + Devmode()->dmSize);
}

// A fresh section is a new document's: the core hands such a devmode out
// only after the plug-in's first merge, which gives a customized driver's
// customized defaults to the features the core keeps (the orientation, the
// resolution). The features of the section take theirs from the manager
// once it is bound.
void DriverSession::ApplyCustomizedDefaults(DWORD sectionSize) {
  IPrintCoreHelper* helper = core_->Helper();
  Qvpf::CDMLiteAccess access(printer_, description_, Devmode(), section_, helper, sectionSize);
  access.LoadLayout();
  if (!access.IsCustomizedDriver()) return;
  const DWORD fields = Devmode()->dmFields;
  Qvpf::ApplyCustomizedDefaultsToDevmode(access, helper, true);
  Qvpf::ApplyTraySelectionMethod(access, helper, true);
  Devmode()->dmFields = fields;
}

// A fresh section holds no option yet: each feature kept in it takes its
// default option.
void DriverSession::ApplyDevmodeDefaults(Qvpf::CDeviceModelMgr& manager) {
  for (const Qvpf::FeatureLayoutRecord& record : sectionRecords_) {
    Qvpf::NodeHandle node;
    node.index = record.featureNode;
    const char* name = description_->GetNodeValue(&node);
    if (name == nullptr) continue;
    std::vector<std::string> values;
    if (manager.GetFeatureAttributeList(name, "DefaultOption", values) != S_OK || values.empty()) continue;
    manager.SetOptionString(name, values.front());
  }
}

// The core's current DEVMODE (its settings as the core wrote them), with the
// public fields that the public-devmode model changed in the session's copy,
// and the session's private section.
std::vector<BYTE> DriverSession::MergedDevmode() {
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

ManagerSession::ManagerSession(const std::string& printerName, Qvpf::SettingsOccasion occasion, bool forWriting)
    : transaction_(forWriting ? std::make_unique<SettingsTransaction>() : nullptr),
      session_(printerName, forWriting, occasion == 2),
      occasion_(occasion) {
  session_.Bind(manager_, true);
  manager_.LoadSettings(session_.Printer(), occasion_, true);
}

void ManagerSession::Save() {
  if (!manager_.SaveSettings(session_.Printer(), occasion_)) {
    // The stores write every value they can; the first that failed is told.
    const auto* model = dynamic_cast<Qvpf::CDeviceModel_PlugIn*>(manager_.Models().GetModel(Qvpf::kModelPlugIn));
    const std::string failed = model && model->Settings() ? model->Settings()->SaveFailure() : std::string();
    throw Failure("the settings were not stored",
                  failed.empty() ? "the settings stores could not be saved" : "cannot write " + failed);
  }
  session_.SaveDevmode(occasion_ == 2);
}

void ManagerSession::Commit() {
  if (transaction_) transaction_->Commit();
}

// The hexadecimal text in the lower-case form `prnhost options` prints.
std::string BytesOptionText(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& value) {
  std::vector<std::string> types;
  if (manager.GetFeatureAttributeList(feature, "*DataType:", types) != S_OK || types.empty()) return value;
  const std::string& type = types.front();
  if (type.rfind("BYTE(", 0) != 0 || type.back() != ')') return value;
  DWORD size = 0;
  if (!Qvpf::ParseUnsigned(type.substr(5, type.size() - 6).c_str(), size)) return value;
  if (value.size() % 2 != 0 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
      value.size() > 2 * static_cast<size_t>(size))
    throw UsageError{feature + " holds " + std::to_string(size) + " bytes, given as hexadecimal digits"};
  std::string digits = value;
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return digits + std::string(2 * static_cast<size_t>(size) - digits.size(), '0');
}

Qvpf::SettingsOccasion Occasion(const Args& args) {
  const auto text = args.Option("--occasion");
  if (!text) return 0;
  DWORD value = 0;
  if (!Qvpf::ParseUnsigned(text->c_str(), value) || value > 6) throw UsageError{"--occasion takes 0 to 6"};
  return static_cast<Qvpf::SettingsOccasion>(value);
}

const char kOccasionHelp[] =
    "  --occasion N    the settings occasion, 0 to 6 (default 0, the device\n"
    "                  settings; 1 the printer's default document settings,\n"
    "                  2 the user's preferences, ...)\n";

std::vector<std::pair<std::string, std::string>> SettingPairs(const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError{"name at least one FEATURE=OPTION"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) throw UsageError{"not FEATURE=OPTION: " + word};
    pairs.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }
  return pairs;
}

void SetForThisJob(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets) {
  if (sets.empty()) return;
  for (const auto& [feature, option] : SettingPairs(sets))
    if (manager.SetOptionString(feature, option) != S_OK)
      throw CommandError{"the manager refuses " + feature + "=" + ValueStart(option)};
}

void SetAsGiven(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets) {
  if (sets.empty()) return;
  for (const auto& [feature, value] : SettingPairs(sets)) {
    const std::string text = BytesOptionText(manager, feature, value);
    if (manager.SetOptionString(feature, text) != S_OK)
      throw UsageError{"the manager refuses " + feature + "=" + ValueStart(value)};
    // A value that its field holds only in part is refused, not cut.
    const std::string kept = Current(manager, feature);
    if (kept.size() < text.size() && text.compare(0, kept.size(), kept) == 0)
      throw UsageError{"--set " + feature + "=" + ValueStart(value) + ": the value does not fit; " + feature +
                       " holds at most " + std::to_string(Qvpf::Utf8ToWide(kept).size()) + " characters"};
  }
}

void ChangeForThisJob(Qvpf::CDeviceModelMgr& manager, const std::vector<std::string>& sets, bool sayKept) {
  if (sets.empty()) return;
  std::vector<std::pair<std::string, std::string>> pairs = SettingPairs(sets);
  for (auto& [feature, option] : pairs) {
    CheckOption(manager, feature, option);
    option = BytesOptionText(manager, feature, option);
  }
  ConstraintSession constraints(manager);
  for (const auto& [feature, option] : pairs) {
    const ConstraintSession::Outcome outcome = constraints.ChangeOption(feature, option);
    const std::string now = Current(manager, feature);
    if (!outcome.applied || now != option)
      throw CommandError{"--set " + feature + "=" + ValueStart(option) + " is refused under the constraints" +
                         (sayKept ? " (kept " + ValueStart(now) + ")" : std::string())};
  }
}

std::function<std::unique_ptr<core::CoreDriver>(HANDLE printer, std::string& error)> PrinterCoreOpener() {
  return [](HANDLE printer, std::string& error) -> std::unique_ptr<core::CoreDriver> {
    try {
      return OpenPrinterCore(printer);
    } catch (const CommandError& e) {
      error = e.message;
      return nullptr;
    }
  };
}

std::string Current(Qvpf::CDeviceModelMgr& manager, const std::string& feature, HRESULT* result) {
  std::string option;
  const HRESULT hr = manager.GetOptionString(feature, option);
  if (result) *result = hr;
  return hr == S_OK ? option : std::string();
}

}  // namespace prnhost
