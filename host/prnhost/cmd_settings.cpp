// prnhost settings: runs the settings storage of a printer's description for
// one occasion, as the user-interface plug-in does when a property sheet is
// closed or opened: values given on the command line are set, the settings
// are saved or loaded, and the values asked for are printed. Afterwards
// "prnhost registry" and "prnhost printer-data" show where each value went.
#include <algorithm>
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
#include "framework/storage/valuerules.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/optioncheck.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

namespace {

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
  const Qvpf::SettingsOccasion occasion = Occasion(args);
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

  // A save reads and writes in one transaction, so that what it keeps of
  // the stored values is what it read.
  std::unique_ptr<SettingsTransaction> transaction = save ? std::make_unique<SettingsTransaction>() : nullptr;
  // The storage over the private section of the printer's DEVMODE for the
  // occasion, as a property sheet has it.
  DriverSession session(printerName, save, occasion == 2);
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(session.Printer());
  } catch (const std::exception& e) {
    throw Failure("the printer's description cannot be loaded", e.what());
  }
  if (!description) throw Failure("the printer's description cannot be loaded", "the printer has none");
  Qvpf::CPrinterDriverSettings settings(description, session.Printer(), nullptr);
  settings.AttachPrivateDevmode(session.Section());
  const std::vector<BYTE> sectionAtLoad(session.Section(), session.Section() + session.SectionSize());
  Qvpf::CPreservation* devmodeStore = settings.GetStore(Qvpf::kCategoryDevmode);
  if (session.FreshSection()) {
    // As in a default devmode, every feature of the section starts from its
    // default option (its state stays "not loaded").
    for (const auto& [name, feature] : devmodeStore->Features()) {
      std::string text;
      if (feature->GetDefaultText(text)) feature->SetValueText(devmodeStore->OwnArea(), text.c_str());
    }
  }
  for (const auto& [feature, value] : sets) {
    if (CategoryOf(settings, feature) < 0)
      throw UsageError{"--set " + feature + ": no store knows the feature " + feature};
    if (feature == "SettingName") CheckFavoriteName(value);
  }

  // "SettingName", "DocPropFileName" and "PrinterPreference" steer the load
  // and the save: they are set first. A save loads the occasion before it
  // changes anything, as a property sheet does when it opens, so that the
  // values it does not change are kept as they are stored.
  auto applySets = [&](bool steering) {
    for (const auto& [feature, value] : sets) {
      const int32_t category = CategoryOf(settings, feature);
      if ((category == Qvpf::kCategoryDevmode || category == Qvpf::kCategoryTemporary) != steering) continue;
      if (FAILED(settings.SetValue(nullptr, 0, feature.c_str(), value))) {
        const std::string why = Qvpf::StoredValueRefusal(description, feature.c_str(), value.c_str());
        throw Failure("--set " + feature,
                      "the store refused the value " + ValueStart(value) + (why.empty() ? "" : ": " + why));
      }
      // Nothing is cut short silently: a value that its field does not hold
      // whole is refused.
      std::string kept;
      if (SUCCEEDED(settings.GetValue(nullptr, 0, feature.c_str(), kept)) && kept != value)
        throw UsageError{"--set " + feature + ": the value does not fit; " + feature + " holds " +
                         ValueStart(kept) + " of it (" + std::to_string(Qvpf::Utf8ToWide(kept).size()) +
                         " characters)"};
      std::printf("set %s = %s (%s)\n", feature.c_str(), Printable(value).c_str(), kCategoryNames[category]);
      // The user's own non-devmode values apply for their preferences only
      // under "PrinterPreference".
      std::string preference;
      if (save && occasion == 2 && category == Qvpf::kCategoryNonDev &&
          SUCCEEDED(settings.GetValue(nullptr, 0, "PrinterPreference", preference)) && preference != "True" &&
          SUCCEEDED(settings.SetValue(nullptr, 0, "PrinterPreference", "True")))
        std::printf("set PrinterPreference = True (%s): the user's own values apply\n",
                    kCategoryNames[Qvpf::kCategoryDevmode]);
    }
  };
  applySets(true);
  if (save && !settings.Load(session.Printer(), occasion))
    throw Failure("the settings were not saved", "the stored settings could not be loaded first");
  if (save) applySets(false);
  const bool done = save ? settings.Save(session.Printer(), occasion) : settings.Load(session.Printer(), occasion);
  if (!done) {
    const std::string failed = save ? settings.SaveFailure() : std::string();
    throw Failure(save ? "the settings were not saved" : "the settings were not loaded",
                  failed.empty() ? "a store failed" : "cannot write " + failed);
  }
  if (!save) applySets(false);
  if (save) {
    if (!std::equal(sectionAtLoad.begin(), sectionAtLoad.end(), session.Section())) session.SaveDevmode(occasion == 2);
    transaction->Commit();
  }
  std::printf("%s for occasion %ld (%s): done\n", save ? "saved" : "loaded", static_cast<long>(occasion),
              OccasionName(occasion));
  for (int32_t category = 0; category < Qvpf::kCategoryCount; ++category) {
    const int32_t code = save ? Qvpf::SaveStorageCode(occasion, category) : Qvpf::LoadStorageCode(occasion, category);
    const size_t features = settings.GetStore(category)->Features().size();
    if (code == Qvpf::kStorageNowhere || features == 0) continue;
    std::printf("  %-20s %3zu feature(s) -> %s\n", kCategoryNames[category], features, PlaceName(code));
  }

  int failures = 0;
  for (const auto& feature : gets) {
    std::string value;
    const int32_t category = CategoryOf(settings, feature);
    if (category < 0 || FAILED(settings.GetValue(nullptr, 0, feature.c_str(), value))) {
      std::fprintf(stderr, "prnhost settings: %s has no value: %s\n", feature.c_str(),
                   category < 0 ? "no store knows the feature" : "its store gave none");
      ++failures;
      continue;
    }
    std::printf("%s = %s (%s, %s)\n", feature.c_str(), Printable(value).c_str(), kCategoryNames[category],
                StateName(settings.GetFeatureState(category, feature.c_str())));
  }

  std::u16string userKey;
  if (Qvpf::GetPrinterUserKeyPath(session.Printer(), userKey))
    std::printf("per-user key: HKCU\\%s\n", qvplat::ToUtf8(userKey).c_str());
  return failures ? 1 : 0;
}

const RegisterCommand kSettings(
    {"settings", "save or load a printer's settings for an occasion",
     std::string("--printer NAME save|load [--occasion N] [--set FEATURE=VALUE ...] [--get FEATURE ...]\n\n"
                 "Builds the settings storage of printer NAME's description over the private\n"
                 "section of its DEVMODE for the occasion (the user's for occasion 2), as a\n"
                 "property sheet has it, and saves or loads the settings for occasion N; then\n"
                 "prints the --get values. The occasions: 0 device settings, 1 the printer's\n"
                 "default document settings, 2 the user's preferences, 3 an application's\n"
                 "document properties, 4 print time, 5 the favorite named by --set\n"
                 "SettingName=NAME, 6 the document-properties transfer.\n"
                 "The DEVMODE's values (SettingName, DocPropFileName, PrinterPreference) are\n"
                 "set first, since they steer where the rest goes. A save then loads the\n"
                 "occasion, sets the other --set values and saves, so that every value it\n"
                 "does not change stays as stored, all in one registry transaction; a\n"
                 "changed DEVMODE section is written back. For the user's preferences a\n"
                 "non-devmode value turns PrinterPreference on, under which the user's own\n"
                 "values apply. Then 'prnhost registry' (per-user values, favorites) and\n"
                 "'prnhost printer-data' (printer data) show where each value went.\n") +
         kOccasionHelp,
     RunSettings, std::vector<std::string>{"--printer=", "--occasion=", "--set", "--get"}});

}  // namespace
}  // namespace prnhost
