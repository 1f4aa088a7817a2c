// Measurements of the registry's common calls on a database of its own:
// opening a key by a path of several components (from HKLM and from
// HKCU, as the spooler and the caches of the plug-ins open theirs), reading
// a small and a larger value through an open handle, and RegGetValueW with
// a sub-key. Every call sees the other processes' commits at once, so each
// one still asks the database whether anything changed. Run:
//   prnbench --benchmark_filter=Registry
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/win32.h"

namespace {

constexpr char16_t kMachinePath[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Bench Printer\\PrinterDriverData";
constexpr char16_t kUserPath[] = u"Printers\\DevModes\\Bench Printer\\DeviceCapabilities\\Entry 7";

// The keys above, each with a DWORD "Small" and 4 KB of "Large", below a
// few hundred keys that stand beside them.
class RegistryBenchKeys {
 public:
  RegistryBenchKeys() : root_("registry-bench") {
    const std::vector<BYTE> large(4096, 0x5A);
    for (HKEY base : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      const char16_t* path = base == HKEY_LOCAL_MACHINE ? kMachinePath : kUserPath;
      HKEY key = nullptr;
      if (RegCreateKeyExW(base, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        error_ = "the keys cannot be made";
        return;
      }
      const DWORD small = 42;
      RegSetValueExW(key, u"Small", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&small), sizeof(small));
      RegSetValueExW(key, u"Large", 0, REG_BINARY, large.data(), static_cast<DWORD>(large.size()));
      for (int i = 0; i < 200; ++i) {
        HKEY side = nullptr;
        std::u16string name = u"Side ";
        for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
        if (RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &side, nullptr) == ERROR_SUCCESS)
          RegCloseKey(side);
      }
      RegCloseKey(key);
    }
  }
  const char* Error() const { return error_; }

 private:
  benchsupport::BenchRoot root_;
  const char* error_ = nullptr;
};

void OpenAndClose(benchmark::State& state, HKEY base, const char16_t* path) {
  RegistryBenchKeys keys;
  if (keys.Error()) {
    state.SkipWithError(keys.Error());
    return;
  }
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
      state.SkipWithError("the key does not open");
      break;
    }
    RegCloseKey(key);
  }
}

void BM_RegistryOpenMachineKey(benchmark::State& state) { OpenAndClose(state, HKEY_LOCAL_MACHINE, kMachinePath); }
BENCHMARK(BM_RegistryOpenMachineKey)->Unit(benchmark::kMicrosecond);

void BM_RegistryOpenUserKey(benchmark::State& state) { OpenAndClose(state, HKEY_CURRENT_USER, kUserPath); }
BENCHMARK(BM_RegistryOpenUserKey)->Unit(benchmark::kMicrosecond);

void QueryValue(benchmark::State& state, const char16_t* name) {
  RegistryBenchKeys keys;
  HKEY key = nullptr;
  if (keys.Error() || RegOpenKeyExW(HKEY_CURRENT_USER, kUserPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    state.SkipWithError("the key does not open");
    return;
  }
  std::vector<BYTE> data(8192);
  for (auto _ : state) {
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
      state.SkipWithError("the value cannot be read");
      break;
    }
    benchmark::DoNotOptimize(data.data());
  }
  RegCloseKey(key);
}

void BM_RegistryQuerySmallValue(benchmark::State& state) { QueryValue(state, u"Small"); }
BENCHMARK(BM_RegistryQuerySmallValue)->Unit(benchmark::kMicrosecond);

void BM_RegistryQueryLargeValue(benchmark::State& state) { QueryValue(state, u"Large"); }
BENCHMARK(BM_RegistryQueryLargeValue)->Unit(benchmark::kMicrosecond);

void BM_RegistryGetValueBelowKey(benchmark::State& state) {
  RegistryBenchKeys keys;
  if (keys.Error()) {
    state.SkipWithError(keys.Error());
    return;
  }
  for (auto _ : state) {
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kMachinePath, u"Small", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
      state.SkipWithError("the value cannot be read");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_RegistryGetValueBelowKey)->Unit(benchmark::kMicrosecond);

}  // namespace
