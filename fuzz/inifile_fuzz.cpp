// Fuzzing of the INI reader behind every profile call and of the readers of
// the files it serves: each input is written as one file of the target's own
// root and read through the profile functions (section names, sections, key
// lists, strings, numbers and structures, in both character sets, into
// buffers of exactly the size passed: byte 0 of the input picks the size),
// then as the driver's configuration file by the pre-configuration reader
// and the devmode-emulation rules, and as the document-properties file of an
// application's property sheets by the security-marking reader and the
// preservation store that keeps its values there. The file lies in the
// temporary folder, the one place those readers accept it. Nothing may be
// written past a buffer, and an answer's count stays within it.
//
//   inifile_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/description/preconfig.h"
#include "framework/devmode/devmodeemulation.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/preservation.h"
#include "framework/storage/preservationstores.h"
#include "framework/storage/storagetypes.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "platform/winprofile.h"

namespace {

// The input's path in the temporary folder of the target's root, made once.
struct InputFile {
  WString wide;
  std::string ansi;
};

const InputFile& Input() {
  static const InputFile file = [] {
    qvfuzz::FuzzRoot("inifile-fuzz");
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) std::abort();
    CreateDirectoryW(temp, nullptr);
    InputFile made;
    made.wide = WString(temp, length) + WSTR("input.ini");
    made.ansi = Qvpf::WideToUtf8(made.wide);
    if (!Qvpf::IsAcceptedDocPropPath(made.wide)) std::abort();
    return made;
  }();
  return file;
}

void WriteInput(const uint8_t* data, size_t size) {
  Qvpf::CQvFile file;
  if (!file.Open(Input().wide.c_str(), Qvpf::CQvFile::kModeWrite)) std::abort();
  if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
}

// A manager that answers only "DocPropFileName": the input file.
class DocPropManager : public Qvpf::CDeviceModelMgr {
 public:
  HRESULT GetOptionWide(const std::string& feature, WString& option) override {
    if (feature != "DocPropFileName") return E_FAIL;
    option = Input().wide;
    return S_OK;
  }
};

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
  const WCHAR* kFile = Input().wide.c_str();
  const char* kFileA = Input().ansi.c_str();
  std::vector<char16_t> names(room);
  const DWORD count = GetPrivateProfileSectionNamesW(names.data(), room, kFile);
  if (count > room) __builtin_trap();
  std::vector<char> namesA(room);
  if (GetPrivateProfileSectionNamesA(namesA.data(), room, kFileA) > room) __builtin_trap();
  // Each call reads the whole file again: each key is read one way (text,
  // number or structure, in turn), so that a run stays a few dozen calls.
  size_t turn = 0;
  for (const std::u16string& section : Strings(names, count, 4)) {
    std::vector<char16_t> body(room);
    if (GetPrivateProfileSectionW(section.c_str(), body.data(), room, kFile) > room) __builtin_trap();
    std::vector<char16_t> keys(room);
    const DWORD keyCount = GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), room, kFile);
    if (keyCount > room) __builtin_trap();
    for (const std::u16string& key : Strings(keys, keyCount, 4)) {
      switch (turn++ % 3) {
        case 0: {
          std::vector<char16_t> value(room);
          if (GetPrivateProfileStringW(section.c_str(), key.c_str(), u"default", value.data(), room, kFile) > room)
            __builtin_trap();
          break;
        }
        case 1:
          GetPrivateProfileIntW(section.c_str(), key.c_str(), -7, kFile);
          break;
        default: {
          BYTE structure[8];
          GetPrivateProfileStructW(section.c_str(), key.c_str(), structure, room % 9, kFile);
          break;
        }
      }
    }
  }
  std::vector<char> value(room);
  if (GetPrivateProfileStringA("DEFAULT", nullptr, "", value.data(), room, kFileA) > room) __builtin_trap();
  if (GetPrivateProfileSectionA("DME,1", value.data(), room, kFileA) > room) __builtin_trap();
}

// The names a section's keys stand for: each key is four hex digits a unit.
std::vector<WString> StoredNames(const WCHAR* section) {
  std::vector<WCHAR> keys(4096);
  const DWORD count =
      GetPrivateProfileStringW(section, nullptr, WSTR(""), keys.data(), static_cast<DWORD>(keys.size()), Input().wide.c_str());
  std::vector<WString> names;
  for (const std::u16string& key : Strings(keys, count, 8)) names.push_back(Qvpf::Hex4ToWide(WString(key)));
  return names;
}

// The security-marking block and the values the preservation store keeps in
// the document-properties file. The readers hold no printer: what the file
// does not give falls through to stores that give nothing.
void ReadDocPropFile() {
  static DocPropManager manager;
  Qvpf::CVsbInfo vsb(&manager);
  for (Qvpf::SettingsOccasion type : {3, 4}) {
    vsb.Load(nullptr, type);
    if (vsb.GetSize() != vsb.GetData().size() || vsb.GetSize() > Qvpf::kMaxVsbDataSize) __builtin_trap();
  }

  Qvpf::CPreservation_NonDev store;
  store.StoreCachedString(WSTR("DocPropFileName"), Input().wide);
  store.LoadAll(nullptr, Qvpf::kStorageDocPropFile, 6);
  std::vector<WString> names = StoredNames(WSTR("NonDev"));
  names.push_back(WSTR("Watermark"));
  for (const WString& name : names) {
    WString value;
    store.ReadStoredValue(Qvpf::kStorageDocPropFile, name, value);
  }
}

void ExerciseIniFile(const uint8_t* data, size_t size) {
  if (size == 0) return;
  WriteInput(data + 1, size - 1);
  // 1 to 256 units: the small sizes are where answers are cut.
  ReadProfile(DWORD{data[0]} + 1);
  ReadDocPropFile();

  const WString& kFile = Input().wide;
  Qvpf::CPreConfigInfo preconfig(nullptr, kFile, WString(u"QV Color MFP C4510 PS"));
  const std::string generated = preconfig.BuildGeneratedText();
  // Each refused line is one that would have broken the generated text.
  for (const auto& [feature, option] : preconfig.DefaultMap())
    if (feature.find('\n') != std::string::npos || option.find('\n') != std::string::npos) __builtin_trap();

  Qvpf::DevmodeEmulationRules* rules = Qvpf::LoadDevmodeEmulation(kFile.c_str());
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
