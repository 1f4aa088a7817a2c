// prnhost describe: the compiled device description of a printer, or of
// description files given by path, printed as an indented tree of keywords
// and values.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/kwltree.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

// A value as one printable line: control bytes written as escapes.
std::string PrintableText(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Prints the list that starts at `first` and everything below it. With a
// keyword, only the entries with that keyword (with what hangs below them)
// and the entries above them are printed. Works without recursion: the
// validated compiled block holds each list once.
size_t PrintTree(const Qvpf::CompiledDescription& c, DWORD first, int baseLevel, const std::string& keyword) {
  const DWORD count = c.NodeCount();
  // Which entries to print: pass 1 marks the entries whose subtree holds a
  // match, pass 2 prints.
  std::vector<char> show(count, keyword.empty() ? 1 : 0);
  if (!keyword.empty()) {
    struct Frame {
      DWORD node;  // the entry whose child list is being walked (0: the first list)
      DWORD next;  // the next position in that list
    };
    std::vector<Frame> stack{{0, first}};
    std::vector<DWORD> order;  // entries in depth-first pre-order
    std::vector<DWORD> parent(count, 0);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= count || c.Node(f.next).keyword == 0) {
        stack.pop_back();
        continue;
      }
      const DWORD i = f.next++;
      parent[i] = f.node;
      order.push_back(i);
      if (c.Node(i).child != 0) stack.push_back({i, c.Node(i).child});
    }
    for (DWORD i : order) {
      if (keyword != c.Text(c.Node(i).keyword)) continue;
      // The match, what hangs below it, and its ancestors.
      for (DWORD a = i; a != 0 && !show[a]; a = parent[a]) show[a] = 1;
      show[i] = 2;
    }
    // Everything below a match is shown; pre-order visits parents first.
    for (DWORD i : order) {
      if (parent[i] != 0 && show[parent[i]] == 2) show[i] = 2;
    }
  }

  size_t printed = 0;
  struct Frame {
    DWORD next;
    int level;
  };
  std::vector<Frame> stack{{first, baseLevel}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= count || c.Node(f.next).keyword == 0) {
      stack.pop_back();
      continue;
    }
    const DWORD i = f.next++;
    const int level = f.level;
    if (!show[i]) continue;
    std::printf("%*s%s %s\n", level * 2, "", c.Text(c.Node(i).keyword), PrintableText(c.Text(c.Node(i).value)).c_str());
    ++printed;
    if (c.Node(i).child != 0) stack.push_back({c.Node(i).child, level + 1});
  }
  return printed;
}

// The platform's form of a host path given on the command line.
std::u16string PlatformPath(const std::string& hostPath) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
  return qvplat::WindowsPath(ec ? hostPath : absolute.string());
}

std::string HostForm(const std::u16string& path) {
  const std::string host = qvplat::HostPath(path);
  return host.empty() ? qvplat::ToUtf8(path) : host;
}

int RunDescribe(const Args& args) {
  const auto printerName = args.Option("--printer");
  const auto file = args.Option("--file");
  const std::string keyword = args.Option("--keyword").value_or("");
  const auto feature = args.Option("--feature");
  if (printerName.has_value() == file.has_value()) throw UsageError{"give either --printer NAME or --file PATH"};

  std::unique_ptr<Qvpf::CompiledDescription> fromFiles;
  const Qvpf::CompiledDescription* compiled = nullptr;
  std::vector<std::string> refusedFiles;
  HANDLE printer = nullptr;
  try {
    if (file) {
      // Description files of the host, merged in the order given.
      std::vector<std::string> paths{*file};
      for (const auto& extra : args.Positional({"--file", "--keyword", "--feature", "--printer"}))
        paths.push_back(extra);
      Qvpf::CKwlTree tree(PlatformPath(paths[0]));
      for (size_t i = 1; i < paths.size(); ++i) tree.AddFile(PlatformPath(paths[i]));
      for (const auto& refused : tree.RefusedFiles())
        refusedFiles.push_back(HostForm(refused.path) + " is not a valid binary description file: " +
                               refused.reason + "; it adds nothing");
      fromFiles = Qvpf::CompiledDescription::Compile(tree);
      compiled = fromFiles.get();
    } else {
      const std::u16string name = qvplat::FromUtf8(*printerName);
      if (!OpenPrinterW(name.c_str(), &printer, nullptr))
        throw CommandError{"cannot open the printer " + *printerName + " (error " + std::to_string(GetLastError()) +
                           ")"};
      auto* description = dynamic_cast<Qvpf::CDeviceDescription_PlugIn_bin*>(
          Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer));
      if (description == nullptr) throw CommandError{"the printer has no device description"};
      compiled = &description->Compiled();
    }
  } catch (const Qvpf::CDescriptionError& e) {
    if (printer) ClosePrinter(printer);
    const std::string message = e.what();
    const std::string where = HostForm(e.File()) + (e.Line() != 0 ? ":" + std::to_string(e.Line()) : "");
    // Messages that name no file get the file in front.
    if (message.find(qvplat::ToUtf8(e.File())) == std::string::npos) throw CommandError{where + ": " + message};
    throw CommandError{message + " (" + where + ")"};
  } catch (const std::invalid_argument& e) {
    if (printer) ClosePrinter(printer);
    throw CommandError{e.what()};
  }

  size_t printed = 0;
  if (feature) {
    DWORD index = 0;
    for (DWORD i = 1; i < compiled->NodeCount() && compiled->Node(i).keyword != 0; ++i) {
      if (std::string(compiled->Text(compiled->Node(i).keyword)) == "*Feature:" &&
          *feature == compiled->Text(compiled->Node(i).value)) {
        index = i;
        break;
      }
    }
    if (index == 0) {
      if (printer) ClosePrinter(printer);
      throw CommandError{"no feature " + *feature + " in the description"};
    }
    std::printf("*Feature: %s\n", PrintableText(compiled->Text(compiled->Node(index).value)).c_str());
    printed = 1;
    if (compiled->Node(index).child != 0) printed += PrintTree(*compiled, compiled->Node(index).child, 1, keyword);
  } else {
    printed = PrintTree(*compiled, 1, 0, keyword);
  }
  if (printer) ClosePrinter(printer);
  for (const std::string& refused : refusedFiles) std::fprintf(stderr, "prnhost describe: %s\n", refused.c_str());
  if (printed == 0 && !keyword.empty()) {
    std::fprintf(stderr, "prnhost describe: no entry %s\n", keyword.c_str());
    return 1;
  }
  return refusedFiles.empty() ? 0 : 1;
}

const RegisterCommand kDescribe(
    {"describe", "print a printer's device description as a tree",
     "(--printer NAME | --file PATH [MORE_FILES...]) [--feature NAME] [--keyword KEYWORD]\n\n"
     "Prints the compiled device description, one entry a line (keyword and value),\n"
     "the entries of a block indented below it.\n"
     "  --printer NAME     the description of an installed printer (the one the\n"
     "                     driver uses: from the cache file when it is current)\n"
     "  --file PATH        description files of the host instead, merged in order\n"
     "  --feature NAME     only the \"*Feature:\" entry NAME and its block\n"
     "  --keyword KEYWORD  only entries with this keyword (\"*Name:\"), with their\n"
     "                     blocks and the entries above them\n"
     "A parse error prints its message with the file and line, and exits with 1;\n"
     "blocks nest at most 64 levels deep and includes 16. A binary description\n"
     "file that is not valid adds nothing: the reason is printed, the rest is\n"
     "shown, and the exit status is 1.",
     RunDescribe, std::vector<std::string>{"--printer=", "--file=", "--keyword=", "--feature="}, true});

}  // namespace
}  // namespace prnhost
