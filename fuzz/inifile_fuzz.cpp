// Fuzzing of the INI reader behind every profile call and of the readers of
// the files it serves: each input is written as one file of the target's own
// root and read through the profile functions (section names, sections, key
// lists, strings, numbers and structures, in both character sets, into
// buffers of exactly the size passed: byte 0 of the input picks the size),
// then as the driver's configuration file by the pre-configuration reader
// and the devmode-emulation rules. Nothing may be written past a buffer, and
// an answer's count stays within it.
//
//   inifile_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/description/preconfig.h"
#include "framework/devmode/devmodeemulation.h"
#include "framework/util/qvfile.h"
#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "platform/winprofile.h"

namespace {

const char16_t kFile[] = u"C:\\fuzz\\input.ini";
const char kFileA[] = "C:\\fuzz\\input.ini";

void WriteInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    qvfuzz::FuzzRoot("inifile-fuzz");
    return CreateDirectoryW(u"C:\\fuzz", nullptr) != FALSE;
  }();
  if (!ready) __builtin_trap();
  Qvpf::CQvFile file;
  if (!file.Open(kFile, Qvpf::CQvFile::kModeWrite)) std::abort();
  if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
}

// The strings of a double-NUL list, at most `most` of them.
std::vector<std::u16string> Strings(const std::vector<char16_t>& list, DWORD count, size_t most) {
  std::vector<std::u16string> out;
  for (DWORD at = 0; at < count && list[at] != 0 && out.size() < most;) {
    std::u16string s(list.data() + at);
    at += static_cast<DWORD>(s.size()) + 1;
    out.push_back(std::move(s));
  }
  return out;
}

void ReadProfile(DWORD room) {
  std::vector<char16_t> names(room);
  const DWORD count = GetPrivateProfileSectionNamesW(names.data(), room, kFile);
  if (count > room) __builtin_trap();
  std::vector<char> namesA(room);
  if (GetPrivateProfileSectionNamesA(namesA.data(), room, kFileA) > room) __builtin_trap();
  for (const std::u16string& section : Strings(names, count, 6)) {
    std::vector<char16_t> body(room);
    if (GetPrivateProfileSectionW(section.c_str(), body.data(), room, kFile) > room) __builtin_trap();
    std::vector<char16_t> keys(room);
    const DWORD keyCount = GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), room, kFile);
    if (keyCount > room) __builtin_trap();
    for (const std::u16string& key : Strings(keys, keyCount, 6)) {
      std::vector<char16_t> value(room);
      if (GetPrivateProfileStringW(section.c_str(), key.c_str(), u"default", value.data(), room, kFile) > room)
        __builtin_trap();
      GetPrivateProfileIntW(section.c_str(), key.c_str(), -7, kFile);
      BYTE structure[8];
      GetPrivateProfileStructW(section.c_str(), key.c_str(), structure, room % 9, kFile);
    }
  }
  std::vector<char> value(room);
  if (GetPrivateProfileStringA("DEFAULT", nullptr, "", value.data(), room, kFileA) > room) __builtin_trap();
  if (GetPrivateProfileSectionA("DME,1", value.data(), room, kFileA) > room) __builtin_trap();
}

void ExerciseIniFile(const uint8_t* data, size_t size) {
  if (size == 0) return;
  WriteInput(data + 1, size - 1);
  // 1 to 256 units: the small sizes are where answers are cut.
  ReadProfile(DWORD{data[0]} + 1);

  Qvpf::CPreConfigInfo preconfig(nullptr, WString(kFile), WString(u"QV Color MFP C4510 PS"));
  const std::string generated = preconfig.BuildGeneratedText();
  // Each refused line is one that would have broken the generated text.
  for (const auto& [feature, option] : preconfig.DefaultMap())
    if (feature.find('\n') != std::string::npos || option.find('\n') != std::string::npos) __builtin_trap();

  Qvpf::DevmodeEmulationRules* rules = Qvpf::LoadDevmodeEmulation(kFile);
  if (rules != nullptr) {
    if (rules->entryCount != Qvpf::kDevmodeEmulationEntryCount) __builtin_trap();
    for (WORD i = 0; i < rules->entryCount; ++i)
      if (rules->entries[i].valueCount > Qvpf::kDmeMaxValueRows) __builtin_trap();
    DWORD count = 0;
    Qvpf::DevmodeEmulationBinPair* list = nullptr;
    if (Qvpf::GetEmulatedBinList(rules, &count, &list) == 1 && list != nullptr) GlobalFree(list);
    Qvpf::FreeDevmodeEmulation(rules);
  }
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseIniFile(data, size);
  return 0;
}
#else
int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseIniFile, qvfuzz::MutateBytes); }
#endif
