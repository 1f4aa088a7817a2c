// prnhost custom-forms: the custom paper forms of a printer as the driver's
// forms registry sees them: the common forms of the spooler's forms database
// and the user's local forms, listed, added, changed and deleted within the
// limits of the printer's description.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "framework/description/kwlaccess.h"
#include "framework/description/kwlsingleton.h"
#include "framework/paper/form.h"
#include "framework/paper/numbertext.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Runs one custom-forms action against a printer's forms registry and prints the outcome.
// RunCustomForms reads the command line, opens the printer and has OpenRegistry bind a registry to
// that handle; list and access answer at once, while add, set and delete first settle the form's
// type and name and look the form up. Lengths enter through ParseMillimetres and leave through
// FormMillimetres, and in between they are whole thousandths of a millimetre. Failures leave as
// UsageError for a wrong command line and CommandError for a refused operation, with the printer
// closed by FormsPrinter during unwinding.
std::string SpoolerErrorText(DWORD error);

namespace {

// Closes the printer on each way out of RunCustomForms, a thrown error included. It must not be
// copied, since both copies would close the same handle.
struct FormsPrinter {
  HANDLE handle = nullptr;
  ~FormsPrinter() {
    if (handle) ClosePrinter(handle);
  }
};

// A length in millimetres ("210", "210.5", "98.425") as thousandths of a
// millimetre; at most three decimals, above 0 and below 2,147,483.648 mm.
bool ParseMillimetres(const std::string& text, int32_t& value) {
  // Whole and decimal digits are gathered apart in 64 bits, so that nothing is rounded through
  // floating point. For "210.5" whole is 210 and fraction 5 with one decimal; the padding makes
  // that 500, and the result is 210500.
  int64_t whole = 0;
  int64_t fraction = 0;
  int decimals = 0;
  bool digits = false;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        if (++decimals > 3) return false;
        fraction = fraction * 10 + (c - '0');
      } else {
        whole = whole * 10 + (c - '0');
        // Checked after each digit, so a long run of digits is refused well before the 64-bit
        // value could overflow.
        if (whole > 2147483) return false;
      }
    } else {
      return false;
    }
  }
  // Refuses an empty text and a lone point; ".5" and "5." both pass, as 500 and 5000.
  if (!digits) return false;
  for (; decimals < 3; ++decimals) fraction *= 10;
  const int64_t thousandths = whole * 1000 + fraction;
  if (thousandths <= 0) return false;
  // The whole part may be 2147483 with any decimals, so the last bound is kept here: .647 gives
  // 2147483647, the largest int32_t, and .648 no longer fits.
  return Qvpf::NarrowToInt32(thousandths, value);
}

// The inverse of ParseMillimetres for display: 98425 gives "98.425" and 210000 gives "210".
std::string FormMillimetres(int32_t thousandths) {
  char text[32];
  // Widened first because the smallest int32_t has no positive counterpart in 32 bits.
  const int64_t v = thousandths;
  const int64_t magnitude = v < 0 ? -v : v;
  std::snprintf(text, sizeof(text), "%s%lld.%03lld", v < 0 ? "-" : "", static_cast<long long>(magnitude / 1000),
                static_cast<long long>(magnitude % 1000));
  // The text has a point and three decimals at this stage, so stripping zeros stops at the point
  // at the latest: "100.000" becomes "100." and then "100", never "1".
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The registry bound to the printer without a device-model manager: the
// maxima from the description's global entries, the decimal separator from
// the command line.
Qvpf::CForm* OpenRegistry(HANDLE printer, const std::string& separator) {
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (const std::exception& e) {
    throw CommandError{std::string("cannot read the printer's description: ") + e.what()};
  }
  if (description == nullptr) throw CommandError{"the printer has no device description"};
  Qvpf::CKWLAccess access(description);
  Qvpf::FormRegistryBinding binding;
  binding.printer = printer;
  binding.decimalSeparator = Qvpf::Utf8ToWide(separator);
  std::string text;
  // A keyword the description lacks leaves the binding's initial maximum in place.
  if (access.GetNthValue(nullptr, "*MaxCommonForm:", 0, text)) binding.maxCommonForms = Qvpf::LeadingDecimalToInt(text);
  text.clear();
  if (access.GetNthValue(nullptr, "*MaxLocalForm:", 0, text)) binding.maxLocalForms = Qvpf::LeadingDecimalToInt(text);
  return Qvpf::GetFormRegistry(binding);
}

void PrintForms(const char* heading, const std::vector<Qvpf::FormRecord>& forms) {
  if (*heading != '\0') std::printf("%s\n", heading);
  if (forms.empty()) {
    std::printf("  (none)\n");
    return;
  }
  std::printf("  %-10s %-6s %5s  %-32s %-23s %s\n", "option", "type", "id", "name", "size (mm)", "display name");
  for (const auto& form : forms) {
    const std::string size = FormMillimetres(form.width) + " x " + FormMillimetres(form.height);
    std::printf("  %-10s %-6s %5d  %-32s %-23s %s\n", form.optionName.c_str(), Qvpf::FormTypeName(form.formType),
                form.id, Qvpf::WideToUtf8(form.formName).c_str(), size.c_str(),
                Qvpf::WideToUtf8(form.displayName).c_str());
  }
}

int32_t FormTypeOf(const Args& args) {
  const bool local = args.Flag("--local");
  const bool common = args.Flag("--common");
  // Equal flags mean both or neither was given, and one test refuses both cases.
  if (local == common) throw UsageError{"give exactly one of --local and --common"};
  return local ? Qvpf::kFormTypeLocal : Qvpf::kFormTypeCommon;
}

std::u16string FormNameOf(const Args& args) {
  const std::string name = args.Require("--name");
  if (name.empty()) throw UsageError{"--name must not be empty"};
  const std::u16string wide = Qvpf::Utf8ToWide(name);
  // The name is known to be non-empty here, so an empty conversion can only mean that the text did
  // not convert.
  if (wide.empty()) throw UsageError{"--name is not valid UTF-8"};
  // The spooler's form names and the local forms' encoded key names (four
  // digits per character, at most 255) allow 63 characters.
  if (wide.size() > 63) throw UsageError{"--name is longer than 63 characters"};
  return wide;
}

int32_t LengthOf(const Args& args, const std::string& option) {
  int32_t value = 0;
  if (!ParseMillimetres(args.Require(option), value))
    throw UsageError{option + " must be a length in millimetres above 0 (at most three decimals)"};
  return value;
}

// For common forms this reads the thread's last error, so it has to be called before another
// system call replaces it; local forms have no such code and get a fixed text.
std::string FailureText(int32_t formType) {
  if (formType == Qvpf::kFormTypeCommon) return SpoolerErrorText(GetLastError());
  return "the per-user registry could not be written";
}

int RunCustomForms(const Args& args) {
  const std::vector<std::string> positional =
      args.Positional({"--printer", "--name", "--width", "--length", "--decimal"});
  if (positional.size() != 1) throw UsageError{"give one action: list, add, set, delete or access"};
  const std::string& action = positional[0];
  const std::string printerName = args.Require("--printer");
  const std::string separator = args.Option("--decimal").value_or(".");

  FormsPrinter printer;
  const std::u16string wide = qvplat::FromUtf8(printerName);
  if (!OpenPrinterW(wide.c_str(), &printer.handle, nullptr))
    throw CommandError{"cannot open printer '" + printerName + "': " + SpoolerErrorText(GetLastError())};
  Qvpf::CForm* registry = OpenRegistry(printer.handle, separator);

  if (action == "list") {
    std::vector<Qvpf::FormRecord> forms;
    registry->CollectForms(forms, Qvpf::kFormSelectCommon, false);
    std::printf("common forms: %d of at most %d\n", registry->CountCommonForms(),
                registry->CommonSource()->GetMaxCount());
    PrintForms("", forms);
    forms.clear();
    registry->CollectForms(forms, Qvpf::kFormSelectLocal, false);
    std::printf("local forms: %d of at most %d\n", registry->CountLocalForms(), registry->LocalSource()->GetMaxCount());
    PrintForms("", forms);
    if (args.Flag("--other")) {
      forms.clear();
      registry->CollectForms(forms, Qvpf::kFormSelectCommon, true);
      PrintForms("other spooler forms:", forms);
    }
    return 0;
  }

  if (action == "access") {
    // Level 0 is only a filler that lets levels 1 to 3 index the table directly; the range test
    // below prints other answers as "unknown".
    static const char* const kLevels[] = {"", "no write access", "forms can be added but not changed",
                                          "forms can be added and changed"};
    const int32_t level = registry->CanWriteFormsDatabase();
    std::printf("%d: %s\n", level, level >= 1 && level <= 3 ? kLevels[level] : "unknown");
    return 0;
  }

  // list and access have returned by now, so the type and name options are demanded only of the
  // actions that work on one form.
  if (action != "add" && action != "set" && action != "delete") throw UsageError{"unknown action '" + action + "'"};
  const int32_t formType = FormTypeOf(args);
  const std::u16string name = FormNameOf(args);
  const std::string nameText = Qvpf::WideToUtf8(name);
  Qvpf::FormRecord existing;
  const bool exists = registry->FindFormByFormName(name, formType, existing);

  if (action == "add") {
    const int32_t width = LengthOf(args, "--width");
    const int32_t length = LengthOf(args, "--length");
    DWORD flags = 0;
    // The second lookup also refuses a name that FindFormByFormName does not give, as can happen
    // with a form left out of a full list.
    if (exists || registry->FormNameExists(name, formType, flags))
      throw CommandError{"a form named '" + nameText + "' exists already (use set to change it)"};
    const bool local = formType == Qvpf::kFormTypeLocal;
    const int32_t count = local ? registry->CountLocalForms() : registry->CountCommonForms();
    const int32_t maximum = local ? registry->LocalSource()->GetMaxCount() : registry->CommonSource()->GetMaxCount();
    if (count >= maximum)
      throw CommandError{std::string("no more ") + (local ? "local" : "common") + " forms can be added: the limit is " +
                         std::to_string(maximum)};
    Qvpf::FormRecord record;
    record.formType = formType;
    record.formName = name;
    record.width = width;
    record.height = length;
    // Comes after width and height, because the imageable area is the sheet they describe.
    record.SetWholeSheetImageable();
    record.flags = FORM_USER;
    if (!registry->AddForm(record)) throw CommandError{"cannot add '" + nameText + "': " + FailureText(formType)};
    // Looked up again because the option name and display name belong to the listed form, not to
    // the record passed in. A form that was added but cannot be found still counts as success.
    Qvpf::FormRecord added;
    if (registry->FindFormByFormName(name, formType, added))
      std::printf("added %s (%s)\n", added.optionName.c_str(), Qvpf::WideToUtf8(added.displayName).c_str());
    else
      std::printf("added '%s' (not listed: the list is full)\n", nameText.c_str());
    return 0;
  }

  if (!exists) throw CommandError{"no " + std::string(Qvpf::FormTypeName(formType)) + " form named '" + nameText + "'"};

  if (action == "set") {
    // Starts from the stored record, so that everything but the size and imageable area is carried
    // over unchanged.
    Qvpf::FormRecord record = existing;
    record.width = LengthOf(args, "--width");
    record.height = LengthOf(args, "--length");
    record.SetWholeSheetImageable();
    if (!registry->UpdateForm(record)) throw CommandError{"cannot change '" + nameText + "': " + FailureText(formType)};
    std::printf("changed '%s' to %s x %s mm\n", nameText.c_str(), FormMillimetres(record.width).c_str(),
                FormMillimetres(record.height).c_str());
    return 0;
  }

  if (!registry->DeleteForm(existing)) throw CommandError{"cannot delete '" + nameText + "': " + FailureText(formType)};
  std::printf("deleted '%s'\n", nameText.c_str());
  return 0;
}

// Options written with a trailing "=" take a value; --local, --common and --other are plain flags.
// A new value option also has to go into the Positional list in RunCustomForms.
const RegisterCommand kCustomForms(
    {"custom-forms", "list, add, change and delete the custom paper forms of a printer",
     "--printer NAME list [--other]\n"
     "       --printer NAME add|set --local|--common --name FORM --width MM --length MM\n"
     "       --printer NAME delete --local|--common --name FORM\n"
     "       --printer NAME access\n"
     "       (each also takes --decimal SEP, the decimal separator of the display names)\n\n"
     "The custom forms of the printer as its driver lists them as paper sizes:\n"
     "common forms (\"QVC_<n>\") are user forms of the spooler's forms database,\n"
     "shared by every user; local forms (\"QVL_<n>\") are this user's forms in the\n"
     "registry, shared by every printer of the same description. The description's\n"
     "\"*MaxCommonForm:\" and \"*MaxLocalForm:\" limit how many are listed and added.\n"
     "list --other also shows the spooler forms that are not custom forms of the\n"
     "printer (built-in forms among them). Sizes are millimetres with up to three\n"
     "decimals; the imageable area of a new or changed form is the whole sheet.\n"
     "access runs the driver's write probe of the forms database (it adds, changes\n"
     "and deletes a form named \"FormForTryDBAccess\") and prints its answer.",
     RunCustomForms, std::vector<std::string>{"--printer=", "--name=", "--width=", "--length=", "--decimal=", "--local", "--common", "--other"}});

}  // namespace
}  // namespace prnhost
