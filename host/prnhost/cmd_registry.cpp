// prnhost registry: prints a registry key with all its values and every key
// below it, so that a person can see where the driver keeps its settings
// (the per-user keys of the printers under HKCU, the printers' data under
// HKLM).
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/registry_dump.h"
#include "platform/win32.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

int RunRegistry(const Args& args) {
  const auto words = args.Positional({"--root"});
  if (words.size() > 1) throw UsageError{"give at most one key path"};
  const std::optional<std::string> root = args.Option("--root");
  std::u16string path = words.empty() ? std::u16string() : qvplat::FromUtf8(words[0]);
  while (!path.empty() && path.front() == u'\\') path.erase(path.begin());
  while (!path.empty() && path.back() == u'\\') path.pop_back();

  // A path that begins with a root names it itself, unless --root is given.
  std::u16string full;
  if (!root && !path.empty() && qvplat::SplitRegistryPath(path, nullptr, nullptr)) {
    full = path;
  } else {
    const std::u16string rootName = qvplat::FromUtf8(root.value_or("HKCU"));
    if (!qvplat::SplitRegistryPath(rootName, nullptr, nullptr) || rootName.find(u'\\') != std::u16string::npos)
      throw UsageError{"--root is HKCU, HKLM, HKCR or HKU"};
    full = path.empty() ? rootName : rootName + u"\\" + path;
  }

  std::string out;
  const LONG rc = qvplat::DumpRegistryPath(full, out);
  std::fputs(out.c_str(), stdout);
  if (rc != ERROR_SUCCESS) {
    throw CommandError{"cannot read '" + qvplat::ToUtf8(full) + "': " + SpoolerErrorText(static_cast<DWORD>(rc))};
  }
  return 0;
}

const RegisterCommand kRegistry(
    {"registry", "print a registry key tree with its values",
     "[--root HKCU|HKLM|HKCR|HKU] [PATH]\n\n"
     "Prints the key PATH below the root (HKCU when --root is not given; a PATH that\n"
     "begins with a root such as HKLM\\SYSTEM names its root itself), its values, and\n"
     "every key below it, depth first. Without PATH the whole root is printed.\n"
     "A printer's per-user settings are under HKCU\\Software\\<its description's\n"
     "*RegSubKey:>\\<its PRNID>; its printer data under HKLM\\SYSTEM\\CurrentControlSet\\\n"
     "Control\\Print\\Printers\\<printer>\\PrinterDriverData.",
     RunRegistry, std::vector<std::string>{"--root="}});

}  // namespace
}  // namespace prnhost
