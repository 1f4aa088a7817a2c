// prnhost forms: the spooler's forms in the order EnumFormsW gives them.
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Prints the spooler's forms as a table, or hands the whole command line to custom-forms when it
// holds a positional word. The listing opens the named printer or the spooler itself, asks
// EnumFormsW for the size, fetches the records into one buffer and closes the handle before
// printing. A failure to open or to list ends in a CommandError with the spooler's text.
std::string SpoolerErrorText(DWORD error);

namespace {

// The whole value is compared, not single bits, because FORM_USER is zero and has no bit to test.
// A combination such as built-in plus printer therefore gives "other".
const char* FlagName(DWORD flags) {
  switch (flags) {
    case FORM_USER:
      return "user";
    case FORM_BUILTIN:
      return "built-in";
    case FORM_PRINTER:
      return "printer";
    default:
      return "other";
  }
}

int RunForms(const Args& args) {
  // With an action, the printer's custom forms are managed as
  // "prnhost custom-forms" does.
  if (!args.Positional({"--printer", "--name", "--width", "--length", "--decimal"}).empty())
    return Commands().at("custom-forms").run(args);
  const auto printerName = args.Option("--printer");
  HANDLE handle = nullptr;
  const std::u16string wide = printerName ? qvplat::FromUtf8(*printerName) : std::u16string();
  // A null name opens the spooler itself instead of a printer.
  if (!OpenPrinterW(printerName ? wide.c_str() : nullptr, &handle, nullptr))
    throw CommandError{(printerName ? "cannot open printer '" + *printerName + "': " : "cannot open the spooler: ") +
                       SpoolerErrorText(GetLastError())};
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer;
  // This call only asks for the size. With no forms at all it succeeds at once, count stays 0 and
  // just the heading is printed.
  BOOL ok = EnumFormsW(handle, 1, nullptr, 0, &needed, &count);
  if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(needed);
    ok = EnumFormsW(handle, 1, buffer.data(), needed, &needed, &count);
  }
  // The error is kept before ClosePrinter, which may change the thread's last error.
  const DWORD error = GetLastError();
  ClosePrinter(handle);
  if (!ok) throw CommandError{"cannot list the forms: " + SpoolerErrorText(error)};

  std::printf("%5s  %-32s %-8s %17s  %s\n", "index", "name", "flags", "size (um)", "imageable area (l, t, r, b)");
  // The name pointers in the records point into this same buffer, so it must stay alive and
  // unchanged until the loop ends.
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const FORM_INFO_1W& f = forms[i];
    const std::string name = qvplat::ToUtf8(f.pName ? std::u16string(f.pName) : std::u16string());
    // Two numbers of at most 11 characters, " x " and the terminator need 26. They are joined
    // first so that the pair can be right-aligned as one column.
    char size[40];
    std::snprintf(size, sizeof(size), "%d x %d", f.Size.cx, f.Size.cy);
    std::printf("%5u  %-32s %-8s %17s  %d, %d, %d, %d\n", i + 1, name.c_str(), FlagName(f.Flags), size,
                f.ImageableArea.left, f.ImageableArea.top, f.ImageableArea.right, f.ImageableArea.bottom);
  }
  return 0;
}

// The listing reads only --printer; the other options are accepted for the custom-forms actions.
const RegisterCommand kForms({"forms", "list the spooler's forms, or manage a printer's custom forms",
                              "[--printer NAME]\n"
                              "       --printer NAME list|add|set|delete|access ... (as 'prnhost custom-forms')\n\n"
                              "Lists the forms of the spooler (through printer NAME when given): the\n"
                              "built-in forms first, in their paper-size order, then the forms added to\n"
                              "the forms database in the order they were added. Each line shows the\n"
                              "form's 1-based position (for a built-in form its paper-size number), its\n"
                              "name, its kind (built-in, user, printer), its size and its imageable area\n"
                              "in thousandths of a millimetre.",
                              RunForms, std::vector<std::string>{"--printer=", "--name=", "--width=", "--length=", "--decimal=", "--local", "--common", "--other"}});

}  // namespace
}  // namespace prnhost
