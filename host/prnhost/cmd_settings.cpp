// prnhost settings: runs the settings storage of a printer's description for
// one occasion, as the user-interface plug-in does when a property sheet is
// closed or opened: values given on the command line are set, the settings
// are saved or loaded, and the values asked for are printed. Afterwards
// "prnhost registry" and "prnhost printer-data" show where each value went.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/descriptionutil.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/printerdriversettings.h"
#include "framework/storage/storagetypes.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

// An open printer that closes itself: all access when the user may have it
// (saves write printer data), else use access.
class Printer {
 public:
  explicit Printer(const std::string& name) {
    const std::u16string wide = qvplat::FromUtf8(name);
    for (ACCESS_MASK access : {ACCESS_MASK{PRINTER_ALL_ACCESS}, ACCESS_MASK{PRINTER_ACCESS_USE}}) {
      PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
      if (OpenPrinterW(wide.c_str(), &handle_, &defaults)) return;
    }
    throw CommandError{"cannot open printer '" + name + "': " + SpoolerErrorText(GetLastError())};
  }
  ~Printer() { ClosePrinter(handle_); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

const char* kCategoryNames[Qvpf::kCategoryCount] = {
    "private devmode", "printer data", "document property", "printer property", "pop-up",
    "non-devmode",     "temporary",    "device options",    "device communication"};

const char* OccasionName(Qvpf::SettingsOccasion occasion) {
  switch (occasion) {
    case 0:
      return "device settings";
    case 1:
      return "printer default document settings";
    case 2:
      return "user preferences";
    case 3:
      return "application document properties";
    case 4:
      return "print time";
    case 5:
      return "favorite (SettingName)";
    case 6:
      return "document-properties transfer";
    default:
      return "no storage";
  }
}

const char* StateName(int32_t state) {
  switch (state) {
    case Qvpf::kValueDefault:
      return "default";
    case Qvpf::kValueLoaded:
      return "loaded";
    case Qvpf::kValueModified:
      return "modified";
    default:
      return "not loaded";
  }
}

const char* PlaceName(int32_t code) {
  switch (code) {
    case Qvpf::kStoragePrinterData:
      return "printer data";
    case Qvpf::kStorageUserKey:
      return "per-user key";
    case Qvpf::kStorageFavorite:
      return "favorite";
    case Qvpf::kStorageDocPropFile:
      return "document-properties file";
    case Qvpf::kStorageUserDriverSettings:
      return "user driver settings";
    default:
      return "nowhere";
  }
}

// The category whose store holds the feature; -1 when none does.
int32_t CategoryOf(Qvpf::CPrinterDriverSettings& settings, const std::string& feature) {
  for (int32_t category = 0; category < Qvpf::kCategoryCount; ++category)
    if (settings.GetStore(category)->FindFeature(feature.c_str())) return category;
  return -1;
}

int RunSettings(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const std::string occasionText = args.Require("--occasion");
  LONG occasion = 0;
  if (!Qvpf::ParseSigned(occasionText.c_str(), occasion)) throw UsageError{"--occasion is a number (0 to 6)"};
  // The repeatable --set FEATURE=VALUE and --get FEATURE arrive as words of
  // their own: a word with "=" is a value to set, one without a feature to
  // print (feature names hold no "=").
  const auto words = args.Positional({"--printer", "--occasion"});
  if (words.empty() || (words[0] != "save" && words[0] != "load"))
    throw UsageError{"say 'save' or 'load'"};
  const bool save = words[0] == "save";
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::string> gets;
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos) {
      gets.push_back(words[i]);
    } else {
      if (equals == 0) throw UsageError{"--set needs FEATURE=VALUE: " + words[i]};
      sets.emplace_back(words[i].substr(0, equals), words[i].substr(equals + 1));
    }
  }

  Printer printer(printerName);
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer.get());
  } catch (const std::exception& e) {
    throw CommandError{std::string("cannot load the printer's description: ") + e.what()};
  }
  if (!description) throw CommandError{"the printer has no description"};

  // The storage over a fresh private section: the header and a zero-filled
  // feature area of the devmode store's size.
  Qvpf::CPrinterDriverSettings settings(description, printer.get(), nullptr);
  const DWORD areaSize = settings.GetStore(Qvpf::kCategoryDevmode)->GetAreaSize();
  std::vector<BYTE> section(Qvpf::kOemPrivateHeaderSize + static_cast<size_t>(areaSize), 0);
  Qvpf::WriteDefaultOemPrivateHeader(section.data(), section.size(), static_cast<DWORD>(section.size()),
                                     Qvpf::IsLocalePaperLetter());
  settings.AttachPrivateDevmode(section.data());
  // As in a default devmode, every feature of the section starts from its
  // default option (its state stays "not loaded").
  Qvpf::CPreservation* devmodeStore = settings.GetStore(Qvpf::kCategoryDevmode);
  for (const auto& [name, feature] : devmodeStore->Features()) {
    std::string text;
    if (feature->GetDefaultText(text)) feature->SetValueText(devmodeStore->OwnArea(), text.c_str());
  }

  int failures = 0;
  // Set first: "SettingName" and "DocPropFileName" steer the load or save.
  for (const auto& [feature, value] : sets) {
    const int32_t category = CategoryOf(settings, feature);
    if (FAILED(settings.SetValue(nullptr, 0, feature.c_str(), value))) {
      std::fprintf(stderr, "set %s: %s\n", feature.c_str(),
                   category < 0 ? "no store knows this feature" : "the value was refused");
      ++failures;
      continue;
    }
    std::printf("set %s = %s (%s)\n", feature.c_str(), value.c_str(), kCategoryNames[category]);
  }

  const bool done = save ? settings.Save(printer.get(), occasion) : settings.Load(printer.get(), occasion);
  std::printf("%s for occasion %ld (%s): %s\n", save ? "saved" : "loaded", static_cast<long>(occasion),
              OccasionName(occasion), done ? "done" : "failed");
  for (int32_t category = 0; category < Qvpf::kCategoryCount; ++category) {
    const int32_t code = save ? Qvpf::SaveStorageCode(occasion, category) : Qvpf::LoadStorageCode(occasion, category);
    const size_t features = settings.GetStore(category)->Features().size();
    if (code == Qvpf::kStorageNowhere || features == 0) continue;
    std::printf("  %-20s %3zu feature(s) -> %s\n", kCategoryNames[category], features, PlaceName(code));
  }

  for (const auto& feature : gets) {
    std::string value;
    const int32_t category = CategoryOf(settings, feature);
    if (category < 0 || FAILED(settings.GetValue(nullptr, 0, feature.c_str(), value))) {
      std::printf("%s: no value (%s)\n", feature.c_str(),
                  category < 0 ? "no store knows this feature" : "the store gave none");
      ++failures;
      continue;
    }
    std::printf("%s = %s (%s, %s)\n", feature.c_str(), value.c_str(), kCategoryNames[category],
                StateName(settings.GetFeatureState(category, feature.c_str())));
  }

  std::u16string userKey;
  if (Qvpf::GetPrinterUserKeyPath(printer.get(), userKey))
    std::printf("per-user key: HKCU\\%s\n", qvplat::ToUtf8(userKey).c_str());
  return failures ? 1 : 0;
}

const RegisterCommand kSettings(
    {"settings", "save or load a printer's settings for an occasion",
     "--printer NAME save|load --occasion N [--set FEATURE=VALUE ...] [--get FEATURE ...]\n\n"
     "Builds the settings storage of printer NAME's description over a fresh private\n"
     "devmode section, sets the --set values, saves or loads the settings for occasion\n"
     "N and prints the --get values. The occasions: 0 device settings, 1 the printer's\n"
     "default document settings, 2 the user's preferences, 3 an application's document\n"
     "properties, 4 print time, 5 the favorite named by --set SettingName=NAME, 6 the\n"
     "document-properties transfer; any other number stores nothing.\n"
     "The values are set before the save or load, so SettingName and DocPropFileName\n"
     "steer it. Then 'prnhost registry' (per-user values, favorites) and 'prnhost\n"
     "printer-data' (printer data) show where each value went.",
     RunSettings, std::vector<std::string>{"--printer=", "--occasion=", "--set", "--get"}});

}  // namespace
}  // namespace prnhost
