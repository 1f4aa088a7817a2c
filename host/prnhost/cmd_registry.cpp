// prnhost registry: prints a registry key with all its values and every key
// below it, so that a person can see where the driver keeps its settings
// (the per-user keys of the printers under HKCU, the printers' data under
// HKLM).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "platform/registry/registry_dump.h"
#include "platform/win32.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);
void ParseValueData(const std::string& typeName, const std::string& text, DWORD& type, std::vector<BYTE>& data);

namespace {

// --set NAME --type T DATA and --delete NAME on the key `full`, which is
// created when missing.
void ChangeRegistryValue(const Args& args, const std::u16string& full, const std::vector<std::string>& words) {
  HKEY root = nullptr;
  std::u16string subKey;
  // A bare root such as HKCU is refused along with a path that names no root, and this happens
  // before any key is opened or created.
  if (!qvplat::SplitRegistryPath(full, &root, &subKey) || subKey.empty())
    throw UsageError{"--set and --delete need a key below the root"};
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  // Registry functions return their error code instead of setting the last error, so rc itself is
  // what gets turned into text here and below.
  if (rc != ERROR_SUCCESS)
    throw CommandError{"cannot open '" + qvplat::ToUtf8(full) + "': " + SpoolerErrorText(static_cast<DWORD>(rc))};
  const std::optional<std::string> set = args.Option("--set");
  const std::optional<std::string> remove = args.Option("--delete");
  // RunRegistry comes here only when exactly one of the two options was given, so without --set
  // the dereference of remove below is valid.
  if (set) {
    // words[0] is the key path and words[1] the DATA. The key is already open, so it is closed
    // before the throw.
    if (words.size() != 2) {
      RegCloseKey(key);
      throw UsageError{"--set NAME --type sz|dword|binary needs PATH and DATA"};
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    // HKEY is a plain handle that no destructor closes. Whatever parsing throws is caught only to
    // close the key, then passed on unchanged.
    try {
      ParseValueData(args.Require("--type"), words[1], type, data);
    } catch (...) {
      RegCloseKey(key);
      throw;
    }
    const std::u16string name = qvplat::FromUtf8(*set);
    rc = RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  } else {
    const std::u16string name = qvplat::FromUtf8(*remove);
    rc = RegDeleteValueW(key, name.c_str());
  }
  // The key is closed before rc is tested, so success and failure both release it, and rc still
  // holds the result of the set or delete.
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS)
    throw CommandError{"cannot change '" + qvplat::ToUtf8(full) + "': " + SpoolerErrorText(static_cast<DWORD>(rc))};
  std::printf("%s %s\\%s\n", set ? "set" : "deleted", qvplat::ToUtf8(full).c_str(), (set ? *set : *remove).c_str());
}

// Reduces --root and PATH to one full path that begins with a root, then changes a value there or
// dumps the tree. Failures leave as exceptions, so a normal return is 0.
int RunRegistry(const Args& args) {
  const bool changing = args.Option("--set") || args.Option("--delete");
  if (args.Option("--set") && args.Option("--delete")) throw UsageError{"give --set or --delete, not both"};
  const auto words = args.Positional({"--root", "--set", "--delete", "--type"});
  // The second word allowed for a change is DATA; ChangeRegistryValue checks the exact count for
  // --set.
  if (words.size() > (changing ? 2u : 1u)) throw UsageError{"give at most one key path"};
  const std::optional<std::string> root = args.Option("--root");
  std::u16string path = words.empty() ? std::u16string() : qvplat::FromUtf8(words[0]);
  while (!path.empty() && path.front() == u'\\') path.erase(path.begin());
  while (!path.empty() && path.back() == u'\\') path.pop_back();

  // A path that begins with a root names it itself; --root then may only
  // name the same root (it is never put in front of it a second time).
  std::u16string full;
  const std::u16string rootName = qvplat::FromUtf8(root.value_or("HKCU"));
  HKEY given = nullptr;
  // The split alone would also take a root with a key below it, so a backslash in --root is
  // refused separately.
  if (!qvplat::SplitRegistryPath(rootName, &given, nullptr) || rootName.find(u'\\') != std::u16string::npos)
    throw UsageError{"--root is HKCU, HKLM, HKCR or HKU"};
  HKEY own = nullptr;
  if (!path.empty() && qvplat::SplitRegistryPath(path, &own, nullptr)) {
    // Only an explicit --root can conflict: HKLM\SYSTEM without --root is accepted although the
    // default is HKCU.
    if (root && own != given)
      throw UsageError{"the path " + ValueStart(words[0], true) + " begins with another root than --root " + *root};
    full = path;
  } else {
    // With no --root, Software\Test becomes HKCU\Software\Test, and an empty path becomes plain
    // HKCU without a trailing backslash.
    full = path.empty() ? rootName : rootName + u"\\" + path;
  }

  if (changing) {
    ChangeRegistryValue(args, full, words);
    return 0;
  }

  std::string out;
  // A limit of 0 means binary data is shown whole.
  const LONG rc = qvplat::DumpRegistryPath(full, out, args.Flag("--whole") ? 0 : qvplat::kListedBinaryBytes);
  // The text is printed before rc is tested, so whatever was gathered ahead of a failure is still
  // shown.
  std::fputs(out.c_str(), stdout);
  if (rc != ERROR_SUCCESS) {
    throw CommandError{"cannot read '" + qvplat::ToUtf8(full) + "': " + SpoolerErrorText(static_cast<DWORD>(rc))};
  }
  return 0;
}

// RunRegistry is reached through this object, whose constructor receives it during static
// initialization. Option names ending in "=" take a value and match the list given to Positional;
// --whole is a plain flag.
const RegisterCommand kRegistry(
    {"registry", "print a registry key tree with its values",
     "[--root HKCU|HKLM|HKCR|HKU] [PATH] [--whole] [--set NAME --type sz|dword|binary DATA | --delete NAME]\n\n"
     "Prints the key PATH below the root (HKCU when --root is not given; a PATH that\n"
     "begins with a root such as HKLM\\SYSTEM names its root itself), its values, and\n"
     "every key below it, depth first. Without PATH the whole root is printed.\n"
     "A printer's per-user settings are under HKCU\\Software\\<its description's\n"
     "*RegSubKey:>\\<its PRNID>; its printer data under HKLM\\SYSTEM\\CurrentControlSet\\\n"
     "Control\\Print\\Printers\\<printer>\\PrinterDriverData.\n"
     "Binary data longer than 32 bytes shows its size and first bytes; --whole shows\n"
     "every byte.\n"
     "--set NAME writes the value NAME of the key PATH (created when missing) from DATA:\n"
     "sz text, dword a number (decimal or 0x...), binary hexadecimal bytes; --delete\n"
     "NAME removes it.",
     RunRegistry, std::vector<std::string>{"--root=", "--set=", "--delete=", "--type=", "--whole"}});

}  // namespace
}  // namespace prnhost
