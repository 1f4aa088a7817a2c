// Fuzzing of the registry values another process of the user can write and
// the user-interface plug-in reads back: the device-capabilities cache
// (the plug-in's DeviceCapabilities entry, over its own entries with
// values overwritten) and the user's stored watermarks (the reader of the
// "WaterMark" sub-keys), over the sample printer's settings (made once per
// process, with a clock that stands still so that an entry stays fresh).
// Each run starts from an empty cache and an empty store, and puts the
// settings back at its end.
//
// An input is a series of steps, each a byte:
//   0 a cache value: a byte of the capability, a byte of the value (0
//     "Data", 1 "Result", 2 "Settings", 3 "UpdateTime", else a value of the
//     byte's name), a byte of its type, a 16-bit length and the bytes;
//   1 a query: a byte of the capability, a byte of the core's answer; a
//     count first, then, for a list, the list in a buffer of exactly the
//     count the plug-in answered;
//   2 a watermark value: a byte of the sub-key (0-7: the hexadecimal form
//     of a name of one to eight "W", else a byte-long name as it stands), a
//     byte of the value (0 "Order", 1-14 the "wm" settings, else a value of
//     the byte's name), a byte of its type, a 16-bit length and the bytes;
//   3 a question of the watermark reader, by a byte.
//
//   regcache_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/description/descriptionutil.h"
#include "framework/storage/userregistry.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winreg.h"
#include "ui/watermark/watermarkuserdef.h"
#include "ui/watermark/wmsettings.h"

namespace {

constexpr WORD kCapabilities[] = {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_DUPLEX, DC_COLLATE, DC_STAPLE};
constexpr const WCHAR* kCapabilityNames[] = {WSTR("DC_PAPERS"), WSTR("DC_PAPERSIZE"), WSTR("DC_PAPERNAMES"),
                                             WSTR("DC_DUPLEX"), WSTR("DC_COLLATE"),   WSTR("DC_STAPLE")};
// The bytes of one item of a list answer; 0 for a count alone.
constexpr size_t kItemSizes[] = {2, 8, 128, 0, 0, 0};

struct State {
  qvfuzz::SampleSettings* sample;
  WString capsPath;  // the printer's per-user "Capabilities" key
  WString watermarkPath;
};

State& Setup() {
  static State state = [] {
    State s;
    s.sample = &qvfuzz::Settings("regcache-fuzz", u"QV Color MFP C4510 PS", QV_SAMPLE_MODEL_DIR);
    const SYSTEMTIME start{2026, 3, 2, 10, 9, 30, 0, 0};
    qvplat::test::UseTestClock(start);
    // One query made whole, so that the printer's per-user key exists and
    // its path can be read off the entry's.
    DWORD result = 0;
    s.sample->plugin->DeviceCapabilities(nullptr, s.sample->printer, nullptr, DC_DUPLEX, nullptr,
                                         reinterpret_cast<DEVMODEW*>(s.sample->devmode.data()), s.sample->Section(),
                                         0, &result);
    WString key;
    if (!Qvpf::GetPrinterUserKeyPath(s.sample->printer, key)) __builtin_trap();
    s.capsPath = key + WSTR("\\Capabilities");
    s.watermarkPath =
        Qvpf::WaterMarkKeyPath(Qvpf::UserSettingsRegistryPathOf(s.sample->manager.GetDeviceDescription()));
    return s;
  }();
  return state;
}

using Reader = qvfuzz::Input;

void WriteValue(const WString& keyPath, const WString& name, Reader& input) {
  const DWORD type = input.Byte() % 12;
  const std::vector<BYTE> bytes = input.Take(input.Word());
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key, name.c_str(), 0, type, bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

WString ByteName(unsigned byte) { return WString(1, static_cast<WCHAR>(byte == 0 ? 1 : byte)); }

WString Utf16(const char* text) {
  WString wide;
  for (const char* p = text; *p != 0; ++p) wide.push_back(static_cast<WCHAR>(*p));
  return wide;
}

void Query(State& state, Reader& input) {
  const unsigned which = input.Byte() % 6;
  const DWORD coreAnswer = input.Byte();
  qvfuzz::SampleSettings& sample = *state.sample;
  auto* devmode = reinterpret_cast<DEVMODEW*>(sample.devmode.data());
  DWORD count = 0;
  if (FAILED(sample.plugin->DeviceCapabilities(nullptr, sample.printer, nullptr, kCapabilities[which], nullptr, devmode,
                                               sample.Section(), coreAnswer, &count)) ||
      kItemSizes[which] == 0 || count > 4096)
    return;
  // The application's buffer holds what the count said: not an item more.
  std::vector<BYTE> list(count * kItemSizes[which]);
  DWORD listed = 0;
  sample.plugin->DeviceCapabilities(nullptr, sample.printer, nullptr, kCapabilities[which],
                                    list.empty() ? nullptr : list.data(), devmode, sample.Section(), coreAnswer,
                                    &listed);
}

void AskWatermarks(State& state, unsigned question) {
  Qvpf::CWaterMarkUserDef store(state.watermarkPath);
  Qvpf::IDataMgr* data = &state.sample->data;
  std::vector<WString> names;
  store.Enumerate(names);
  const WString first = names.empty() ? WString(WSTR("W")) : names.front();
  switch (question % 8) {
    case 0:
      store.GetCount();
      break;
    case 1:
      store.Contains(first);
      break;
    case 2:
      data->SetOptionWide("wmName", first);
      store.IsModified(data);
      break;
    case 3:
      store.LoadWatermark(data, first);
      break;
    case 4:
      data->SetOptionWide("wmName", first);
      store.SyncCurrentWatermark(data, true);
      break;
    case 5:
      store.Remove(first);
      break;
    case 6:
      store.Save(data, WString(WSTR("Saved")));
      break;
    default:
      for (const WString& name : names) store.LoadWatermark(data, name);
      break;
  }
}

void ExerciseRegistryValues(const uint8_t* data, size_t size) {
  State& state = Setup();
  RegDeleteTreeW(HKEY_CURRENT_USER, state.capsPath.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, state.watermarkPath.c_str());
  Reader input{data, size};
  for (int steps = 0; steps < 32 && input.More(); ++steps) {
    switch (input.Byte() % 4) {
      case 0: {
        const unsigned which = input.Byte() % 6;
        const unsigned value = input.Byte();
        static const WCHAR* const kValues[] = {WSTR("Data"), WSTR("Result"), WSTR("Settings"), WSTR("UpdateTime")};
        WriteValue(state.capsPath + WSTR("\\") + kCapabilityNames[which],
                   value < 4 ? WString(kValues[value]) : ByteName(value), input);
        break;
      }
      case 1:
        Query(state, input);
        break;
      case 2: {
        const unsigned sub = input.Byte();
        WString subKey;
        if (sub < 8) {
          for (unsigned i = 0; i <= sub; ++i) subKey += WSTR("0057");
        } else {
          subKey = ByteName(sub);
        }
        const unsigned value = input.Byte();
        WString name;
        if (value == 0)
          name = WSTR("Order");
        else if (value <= 14)
          name = Utf16(Qvpf::kWmSettings[value - 1].feature);
        else
          name = ByteName(value);
        WriteValue(state.watermarkPath + WSTR("\\") + subKey, name, input);
        break;
      }
      default:
        AskWatermarks(state, input.Byte());
        break;
    }
  }
  state.sample->Restore();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseRegistryValues(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 300, ExerciseRegistryValues, qvfuzz::MutateBytes);
}
#endif
