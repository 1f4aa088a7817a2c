// Helpers of the description tests: files on the test's virtual drive, a
// compact text form of a parse tree or a compiled description, and parsing
// or compiling a text in one call.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace desctest {

inline void WriteBytes(const WString& path, const std::string& bytes) {
  Qvpf::CQvFile file;
  ASSERT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite)) << Qvpf::WideToUtf8(path);
  if (!bytes.empty()) {
    ASSERT_EQ(file.Write(bytes.data(), static_cast<DWORD>(bytes.size())), bytes.size());
  }
}

inline void WriteBytes(const WString& path, const std::vector<BYTE>& bytes) {
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline std::string ReadBytes(const WString& path) {
  Qvpf::CQvFile file;
  if (!file.Open(path.c_str(), Qvpf::CQvFile::kModeRead)) return "<missing>";
  std::string out(file.GetSize(), '\0');
  DWORD got = 0;
  while (got < out.size()) {
    const DWORD n = file.Read(out.data() + got, static_cast<DWORD>(out.size() - got));
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

// "kw=value" for each entry, children in braces, entries separated by ';'.
// Head nodes show as "^" with what hangs below them.
inline std::string Dump(const Qvpf::CParseNode* head) {
  std::string out;
  for (const Qvpf::CParseNode* n = head ? head->GetNext() : nullptr; n; n = n->GetNext()) {
    if (!out.empty()) out += ";";
    out += std::string(n->GetKeyword()) + "=" + std::string(n->GetValue());
    if (n->GetChild()) out += "{" + Dump(n->GetChild()) + "}";
  }
  if (head && head->GetChild()) out = "^{" + Dump(head->GetChild()) + "}" + (out.empty() ? "" : ";" + out);
  return out;
}

// The same form for a compiled node list.
inline std::string DumpCompiled(const Qvpf::CompiledDescription& c, DWORD first = 1) {
  std::string out;
  for (DWORD i = first; c.Node(i).keyword != 0; ++i) {
    if (!out.empty()) out += ";";
    out += std::string(c.Text(c.Node(i).keyword)) + "=" + c.Text(c.Node(i).value);
    if (c.Node(i).child != 0) out += "{" + DumpCompiled(c, c.Node(i).child) + "}";
  }
  return out;
}

class DescriptionTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\desc"), nullptr));
  }

  static WString PathOf(const std::string& name) { return WSTR("C:\\desc\\") + Qvpf::Utf8ToWide(name); }

  // Writes `text` as C:\desc\<name> and returns the path.
  static WString Write(const std::string& name, const std::string& text) {
    const WString path = PathOf(name);
    WriteBytes(path, text);
    return path;
  }

  static std::unique_ptr<Qvpf::CKwlTree> Parse(const std::string& text) {
    return std::make_unique<Qvpf::CKwlTree>(Write("main.kwl", text));
  }

  static std::string ParseDump(const std::string& text) { return Dump(Parse(text)->GetRoot()); }

  // The message of the error that parsing throws, or "" when it succeeds.
  static std::string ParseError(const std::string& text) {
    try {
      Parse(text);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "";
  }

  static std::unique_ptr<Qvpf::CompiledDescription> CompileText(const std::string& text) {
    return Qvpf::CompiledDescription::Compile(*Parse(text));
  }

  static std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> Describe(const std::string& text) {
    return std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(CompileText(text));
  }
};

}  // namespace desctest
