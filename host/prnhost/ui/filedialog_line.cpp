#include "host/prnhost/ui/filedialog_line.h"

#include <cstdio>

#include "framework/util/strutil.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

std::string DialogText(const std::u16string& text) { return "\"" + Printable(Qvpf::WideToUtf8(text)) + "\""; }

}  // namespace

std::string FileDialogLine(const qvplat::test::FileDialogRecord& dialog) {
  std::string line = std::string("file dialog: ") + (dialog.save ? "save" : "open") + (dialog.item ? " item" : " classic");
  line += " title " + DialogText(dialog.title);
  for (const auto& [name, pattern] : dialog.filters) line += " filter " + DialogText(name) + " " + DialogText(pattern);
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08X", static_cast<unsigned>(dialog.flags));
  line += " folder " + DialogText(dialog.folder) + " name " + DialogText(dialog.name) + " flags " + flags + " ok-label " +
          DialogText(dialog.okLabel) + " -> " + (dialog.chosen ? DialogText(dialog.path) : std::string("cancel"));
  return line;
}

std::vector<std::string> FileDialogLines() {
  std::vector<std::string> lines;
  for (const auto& dialog : qvplat::test::FileDialogs()) lines.push_back(FileDialogLine(dialog));
  return lines;
}

}  // namespace prnhost
