// prnhost paper: a printer's paper list as the "PaperSize" feature offers it
// (the description's papers matched to spooler forms, the user forms of the
// forms registry, the custom size), each with its size and imageable area in
// millimetres.
//
// The list is read through a driver session around one device-model
// manager, as `prnhost options` plays it: the printer's core driver stand-in
// over its PPD (or GPD), the printer's DEVMODE with the plug-in's private
// section, the description, then Initialize and LoadSettings for the
// occasion. When no session can be set up, the list is read from the description
// and the forms registry directly (the description's papers with their
// "*dmPaperSize:" spooler forms, and the user forms), and the listing says
// that too. Nothing is written.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/description/kwlaccess.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/feature/paper/papersize_ps.h"
#include "framework/feature/paper/papersize_uni.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/paper/form.h"
#include "framework/paper/formdbaccess.h"
#include "framework/paper/numbertext.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"
#include "host/core/core_driver.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {


// Thousandths of a millimetre as millimetres, without trailing zeros.
std::string Millimetres(int64_t thousandths) {
  char text[40];
  // The sign is taken off first because -500 / 1000 is 0 and would lose it; this way -500 is
  // written as "-0.5".
  const int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
  std::snprintf(text, sizeof(text), "%s%lld.%03lld", thousandths < 0 ? "-" : "",
                static_cast<long long>(magnitude / 1000), static_cast<long long>(magnitude % 1000));
  // Three decimals are always present here, so stripping zeros stops at the point at the latest
  // and cannot reach the whole part: 215900 goes from "215.900" to "215.9".
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  // A whole number is left with a bare point, which goes too: 210000 becomes "210." and then
  // "210".
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// A text as one printable line: control bytes written as escapes.

// One line of the listing.
struct PaperLine {
  std::string option;
  std::string type;
  int32_t id = 0;
  // Width and length, in thousandths of a millimetre, count only when this is set; otherwise the
  // listing shows a dash. hasArea does the same for the four edges.
  bool hasSize = false;
  int32_t width = 0;
  int32_t length = 0;
  bool hasArea = false;
  int32_t area[4] = {};  // left, lower edge, right, upper edge; edges from the top
  std::string name;
};

// The current mark compares the raw option names, before Printable changes them for display. An
// empty current therefore marks no named option, which is how a caller without settings uses it.
void PrintLines(const std::vector<PaperLine>& lines, const std::string& current) {
  if (lines.empty()) {
    std::printf("  (no paper)\n");
    return;
  }
  std::printf("  %-12s %-6s %5s  %-20s %-40s %s\n", "option", "type", "id", "size (mm)",
              "imageable area (mm, from the top left)", "name");
  for (const PaperLine& line : lines) {
    const std::string size =
        line.hasSize ? Millimetres(line.width) + " x " + Millimetres(line.length) : std::string("-");
    // The indexes are out of sequence because the area is stored as left, lower, right, upper,
    // while the text gives each axis from its smaller edge. An area of 4000, 293000, 206000, 4000
    // prints as "x 4-206, y 4-293".
    const std::string area = line.hasArea ? "x " + Millimetres(line.area[0]) + "-" + Millimetres(line.area[2]) +
                                                ", y " + Millimetres(line.area[3]) + "-" + Millimetres(line.area[1])
                                          : std::string("-");
    std::printf("%c %-12s %-6s %5d  %-20s %-40s \"%s\"\n", line.option == current ? '*' : ' ',
                Printable(line.option).c_str(), line.type.c_str(), line.id, size.c_str(), area.c_str(),
                Printable(line.name).c_str());
  }
}

// ---------------------------------------------------------------------------
// Through the device-model manager

// A driver session with the manager and the settings loaded for the
// occasion.
class PaperSession {
 public:
  PaperSession(const std::string& printerName, Qvpf::SettingsOccasion occasion)
      : session_(printerName, false, occasion == 2) {
    // The manager is bound to the session before its settings are loaded. A CommandError thrown by
    // any of these steps leaves the constructor, and RunPaper then turns to the direct listing.
    session_.Bind(manager_, true);
    manager_.LoadSettings(session_.Printer(), occasion, true);
  }

  // The manager's paper-size object.
  Qvpf::CFeature_PaperSize* Paper() {
    // The cast also gives null when the feature found under this name is of another class, so
    // callers must test the result.
    return dynamic_cast<Qvpf::CFeature_PaperSize*>(manager_.FindFeature("PaperSize"));
  }
  bool Unidrv() const { return session_.UnidrvCore(); }

 private:
  DriverSession session_;
  // Declared last: destroyed first, while the session's core lives.
  Qvpf::CDeviceModelMgr manager_;
};

// Asks the feature for one attribute after another. Each fills only its own fields, so an
// attribute that is missing or does not parse leaves the defaults and the rest of the line is
// still shown.
PaperLine LineOf(Qvpf::CFeature_PaperSize& paper, const char* option) {
  PaperLine line;
  line.option = option;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  int32_t values[4] = {};
  if (paper.GetOptionAttribute(option, "FormType", &type, &data, &size) == S_OK &&
      Qvpf::AttributeNumbers(type, data, size, values, 1))
    line.type = Qvpf::FormTypeName(values[0]);
  if (paper.GetOptionAttribute(option, "FormID", &type, &data, &size) == S_OK &&
      Qvpf::AttributeNumbers(type, data, size, values, 1))
    line.id = values[0];
  // Both numbers must be read before hasSize is set, so a line never shows a width without its
  // length.
  if (paper.GetOptionAttribute(option, "PaperDimension", &type, &data, &size) == S_OK &&
      Qvpf::AttributeNumbers(type, data, size, values, 2)) {
    line.hasSize = true;
    line.width = values[0];
    line.length = values[1];
  }
  // The numbers go straight into the area, so the attribute's order is the order PaperLine keeps:
  // left, lower edge, right, upper edge.
  if (paper.GetOptionAttribute(option, "ImageableArea", &type, &data, &size) == S_OK &&
      Qvpf::AttributeNumbers(type, data, size, line.area, 4))
    line.hasArea = true;
  if (paper.GetOptionAttribute(option, "DisplayName", &type, &data, &size) == S_OK)
    line.name = Qvpf::AttributeText(type, data, size);
  return line;
}

void ListThroughManager(PaperSession& session, const std::string& printer, Qvpf::SettingsOccasion occasion,
                        DWORD flags) {
  Qvpf::CFeature_PaperSize* paper = session.Paper();
  if (paper == nullptr) throw CommandError{"the description has no \"PaperSize\" feature"};
  std::printf("Paper sizes of %s through the device-model manager (%s core, occasion %d)\n", printer.c_str(),
              session.Unidrv() ? "Unidrv" : "PostScript", occasion);
  const char** options = nullptr;
  DWORD count = 0;
  if (paper->GetOptionList(&options, &count, flags) != S_OK) throw CommandError{"the paper list cannot be read"};
  // The list is copied before the attributes are asked: the feature may
  // rebuild it meanwhile.
  std::vector<std::string> names;
  // A null list counts as empty and null entries are skipped, because a string cannot be built
  // from a null pointer.
  for (DWORD i = 0; options != nullptr && i < count; ++i)
    if (options[i] != nullptr) names.emplace_back(options[i]);
  std::string current;
  const char* option = nullptr;
  // The name is copied at once, for the same reason as the list. If it cannot be read, current
  // stays empty: the heading shows a dash and no option is marked.
  if (paper->GetOption(&option) == S_OK && option != nullptr) current = option;
  std::printf("current: %s\n", current.empty() ? "-" : Printable(current).c_str());
  std::vector<PaperLine> lines;
  for (const std::string& name : names) lines.push_back(LineOf(*paper, name.c_str()));
  PrintLines(lines, current);
}

// ---------------------------------------------------------------------------
// Without a manager

struct PaperPrinter {
  // Closes the printer on every way out of ListDirectly, including the throws after it is opened.
  // It is the first local there and so the last destroyed, after the form access and the binding
  // that hold its handle.
  HANDLE handle = nullptr;
  ~PaperPrinter() {
    if (handle) ClosePrinter(handle);
  }
};

// Builds the listing from two sources in turn: the description's papers that have a spooler form,
// then the user forms of the registry. The reason is the message of the failed session and is
// printed in the heading.
void ListDirectly(const std::string& printerName, const std::string& reason) {
  PaperPrinter printer;
  const std::u16string wide = qvplat::FromUtf8(printerName);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(wide.c_str(), &printer.handle, &defaults))
    throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) + ")"};
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer.handle);
  } catch (const std::exception& e) {
    throw CommandError{std::string("cannot read the printer's description: ") + e.what()};
  }
  if (description == nullptr) throw CommandError{"the printer has no device description"};
  std::printf("Paper sizes of %s from the description and the forms registry (no device-model manager: %s)\n",
              printerName.c_str(), reason.c_str());
  std::printf("(the description's papers by their \"*dmPaperSize:\" spooler forms; areas as the spooler has them)\n");

  std::vector<PaperLine> lines;
  Qvpf::CFormDBAccess access(printer.handle);
  Qvpf::CSpoolerFormList forms;
  // The spooler's forms are loaded once, before the loop that looks one up for each paper.
  forms.Load(access);
  Qvpf::NodeHandle feature;
  if (description->FindNode(nullptr, &feature, "*Feature:", "PaperSize") == S_OK) {
    std::vector<Qvpf::NodeHandle> options;
    description->FindNodes(&feature, "*Option:", options);
    for (const Qvpf::NodeHandle& node : options) {
      const char* name = description->GetNodeValue(&node);
      if (name == nullptr) continue;
      Qvpf::NodeHandle number;
      // Only the option's first "*dmPaperSize:" is used. A paper without one has no spooler form
      // to take its size from and is left out.
      if (description->FindNthNode(&node, &number, "*dmPaperSize:", 0) != S_OK) continue;
      const char* text = description->GetNodeValue(&number);
      // The number is used as the form's position in the spooler's list. A missing text gives a
      // null form and the paper is skipped, so past the next line text is known not to be null and
      // can be parsed again for the id.
      const FORM_INFO_1W* form = text != nullptr ? forms.AtPosition(Qvpf::LeadingDecimalToInt(text)) : nullptr;
      if (form == nullptr) continue;
      PaperLine line;
      line.option = name;
      line.type = "Fixed";
      line.id = Qvpf::LeadingDecimalToInt(text);
      line.hasSize = line.hasArea = true;
      // Spooler forms give sizes and edges in thousandths of a millimetre, the unit of PaperLine,
      // so nothing is converted: an A4 form of 210000 by 297000 prints as 210 x 297.
      line.width = form->Size.cx;
      line.length = form->Size.cy;
      line.area[0] = form->ImageableArea.left;
      // Form edges are measured from the top left corner, so bottom is the larger value and goes
      // to the lower edge at index 1, top to index 3.
      line.area[1] = form->ImageableArea.bottom;
      line.area[2] = form->ImageableArea.right;
      line.area[3] = form->ImageableArea.top;
      line.name = Qvpf::WideToUtf8(Qvpf::CSpoolerFormList::NameOf(*form));
      lines.push_back(line);
    }
  }

  Qvpf::CKWLAccess kwl(description);
  Qvpf::FormRegistryBinding binding;
  binding.printer = printer.handle;
  binding.decimalSeparator = u".";
  std::string text;
  // A limit is set only when the description has the keyword; otherwise the binding keeps its own
  // default.
  if (kwl.GetNthValue(nullptr, "*MaxCommonForm:", 0, text)) binding.maxCommonForms = Qvpf::LeadingDecimalToInt(text);
  // The string serves both lookups and is emptied so that nothing of the first value remains for
  // the second.
  text.clear();
  if (kwl.GetNthValue(nullptr, "*MaxLocalForm:", 0, text)) binding.maxLocalForms = Qvpf::LeadingDecimalToInt(text);
  std::vector<Qvpf::FormRecord> userForms;
  // Without a form registry the list of user forms stays empty and the description's papers are
  // still printed.
  if (Qvpf::CForm* registry = Qvpf::GetFormRegistry(binding)) registry->CollectForms(userForms, Qvpf::kFormSelectAll, false);
  for (const Qvpf::FormRecord& record : userForms) {
    PaperLine line;
    line.option = record.optionName;
    line.type = Qvpf::FormTypeName(record.formType);
    line.id = record.id;
    line.hasSize = true;
    line.width = record.width;
    line.length = record.height;
    // Per-user forms have no area of their own.
    line.hasArea = record.formType != Qvpf::kFormTypeLocal;
    line.area[0] = record.imageableLeft;
    line.area[1] = record.imageableBottom;
    line.area[2] = record.imageableRight;
    line.area[3] = record.imageableTop;
    line.name = Qvpf::WideToUtf8(record.displayName);
    lines.push_back(line);
  }
  // No settings were loaded on this path, so there is no current option to mark.
  PrintLines(lines, std::string());
}

int RunPaper(const Args& args) {
  const std::string printer = args.Require("--printer");
  DWORD flags = 0;
  if (const auto text = args.Option("--flags")) {
    // The flags are six bits, 1 to 32, which add up to 63. A value of 5, for example, asks for
    // Fixed (1) and Common (4), while 64 is refused.
    if (!Qvpf::ParseUnsigned(text->c_str(), flags) || flags > 63) throw UsageError{"--flags takes 0 to 63"};
  }
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  if (!args.Positional({"--printer", "--flags", "--occasion"}).empty()) throw UsageError{"paper takes no arguments"};
  std::unique_ptr<PaperSession> session;
  std::string reason;
  // Only setting up the session is guarded. An error thrown later, while the list is read through
  // the manager, ends the command instead of starting the direct listing.
  try {
    session = std::make_unique<PaperSession>(printer, static_cast<Qvpf::SettingsOccasion>(occasion));
  } catch (const CommandError& e) {
    reason = e.message;
  }
  if (session) {
    ListThroughManager(*session, printer, static_cast<Qvpf::SettingsOccasion>(occasion), flags);
  } else {
    // The flags are not passed on here: they select sources inside the paper-size feature, which
    // this path does without.
    ListDirectly(printer, reason);
  }
  return 0;
}

const RegisterCommand kPaper(
    {"paper", "list a printer's paper sizes with their sizes and imageable areas",
     "--printer NAME [--flags N] [--occasion N]\n\n"
     "Lists the options of \"PaperSize\" as the paper-size feature builds them: the\n"
     "description's papers matched to spooler forms (Fixed), the user forms of the\n"
     "spooler (Common) and of the user (Local), the custom size (Custom), each with\n"
     "its type, paper id, size and imageable area in millimetres (edges measured\n"
     "from the top left corner of the sheet) and its display name; the current\n"
     "option is marked \"*\". Read through the device-model manager set up for the\n"
     "printer (settings loaded for the occasion); when that cannot be\n"
     "set up, from the description and the forms registry directly.\n"
     "  --flags N     which sources (0 or 31 all; 1 Fixed, 2 Custom, 4 Common,\n"
     "                8 Local, 16 other spooler forms, 32 no option filter)\n" +
         std::string(kOccasionHelp),
     RunPaper, std::vector<std::string>{"--printer=", "--flags=", "--occasion="}});

}  // namespace
}  // namespace prnhost
