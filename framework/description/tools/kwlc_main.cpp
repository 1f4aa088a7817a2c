// kwlc: the device-description compiler of the model files. It reads
// description files (text or binary) in the order given, merges them as the
// loader does, and writes the result as a binary description file:
//
//   kwlc [-o OUTPUT.kwlb] [--dump] FILE...
//
// Paths are paths of the host. Without -o it only checks the files (and
// with --dump prints the merged tree). A parse error is printed with its
// message and makes the tool exit with 1; a usage error exits with 2.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace Qvpf::kwlc {

namespace {

WString PlatformPath(const std::string& hostPath) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
  return qvplat::WindowsPath(ec ? hostPath : absolute.string());
}

void DumpList(const CompiledDescription& compiled, DWORD first, int level) {
  for (DWORD i = first; compiled.Node(i).keyword != 0; ++i) {
    std::printf("%*s%s %s\n", level * 2, "", compiled.Text(compiled.Node(i).keyword),
                compiled.Text(compiled.Node(i).value));
    if (compiled.Node(i).child != 0) DumpList(compiled, compiled.Node(i).child, level + 1);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: kwlc [-o OUTPUT.kwlb] [--dump] FILE...\n");
  return 2;
}

}  // namespace

int Run(int argc, char** argv) {
  std::string output;
  bool dump = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      if (++i >= argc) return Usage();
      output = argv[i];
    } else if (arg == "--dump") {
      dump = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty()) return Usage();

  try {
    CKwlTree tree(PlatformPath(inputs[0]));
    for (size_t i = 1; i < inputs.size(); ++i) tree.AddFile(PlatformPath(inputs[i]));
    std::unique_ptr<CompiledDescription> compiled = CompiledDescription::Compile(tree);
    if (dump) DumpList(*compiled, 1, 0);
    if (!output.empty()) {
      const std::vector<BYTE> bytes = compiled->Serialize();
      CQvFile file;
      if (!file.Open(PlatformPath(output).c_str(), CQvFile::kModeWrite) ||
          file.Write(bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size()) {
        std::fprintf(stderr, "kwlc: cannot write %s\n", output.c_str());
        return 1;
      }
    }
    std::fprintf(stderr, "kwlc: %u nodes, %u texts\n", compiled->NodeCount(), compiled->StringCount() - 1);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "kwlc: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace Qvpf::kwlc

int main(int argc, char** argv) { return Qvpf::kwlc::Run(argc, argv); }
