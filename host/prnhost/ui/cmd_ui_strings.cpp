// prnhost ui strings: strings of a resource DLL by id, so that a person or
// a script can tell a message by its text.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/errortext.h"
#include "host/prnhost/ui/cmd_ui_dialog.h"
#include "host/prnhost/ui/ui_command.h"
#include "platform/winmodule.h"
#include "platform/winwindow.h"

namespace prnhost {
namespace {

const char kUiStringsUsage[] =
    "--module PATH_OR_NAME ID...\n"
    "      Prints each string of the resource DLL as ID \"TEXT\" (escaped as the window\n"
    "      tree escapes texts), or ID none when the DLL has no such string.";

int RunUiStrings(const Args& args) {
  const std::string moduleName = args.Require("--module");
  const std::vector<std::string> words = args.Positional({"--module"});
  if (words.empty()) throw UsageError{"name at least one string ID"};
  std::vector<UINT> ids;
  for (const std::string& word : words) {
    DWORD id = 0;
    if (!Qvpf::ParseUnsigned(word.c_str(), id) || id > 0xFFFF) throw UsageError{word + " is no string id"};
    ids.push_back(static_cast<UINT>(id));
  }
  HMODULE module = LoadResourceModule(moduleName);
  if (module == nullptr) throw CommandError{"cannot load " + moduleName + ": " + SystemErrorText(GetLastError())};
  // A string of the table holds at most 65,535 characters.
  std::vector<WCHAR> buffer(65536);
  for (const UINT id : ids) {
    const int length = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0)
      std::printf("%u none\n", id);
    else
      std::printf("%u %s\n", id,
                  qvplat::test::QuotedText(std::u16string(buffer.data(), static_cast<size_t>(length))).c_str());
  }
  FreeLibrary(module);
  return 0;
}

const RegisterUiSubcommand kRegisterUiStrings{{"strings", kUiStringsUsage, RunUiStrings}};

}  // namespace
}  // namespace prnhost
