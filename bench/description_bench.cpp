// Measurements of the device description: the text path (parse and compile)
// in MB/s, loading from the cache file, and keyword look-ups, on generated
// descriptions of about 2, 4 and 8 MB and on the sample printer's files;
// and, for comparison, the CUPS PPD parser on a generated PPD of the size of
// the 2 MB description.
//
// The goals, each reported as the counters `ratio` and `goal`, a miss as the
// benchmark's error:
// - the cache load at least 20 times faster than the text path of the same
//   description (BM_DescriptionCacheLoad*: one text path after every ten
//   cache loads, in turns, so that both see the same load of the machine);
// - the text path at least 3 times as fast per byte as the PPD parser
//   (BM_DescriptionTextPathGenerated/2, also the counter "vs_cups": thirty
//   turns of each in the same benchmark, after one untimed turn of each);
// - the text path linear in the size: the time per byte of the 4 and 8 MB
//   descriptions at most 1.25 times that of the 2 MB one
//   (BM_DescriptionTextPathGenerated/4 and /8, the 2 MB one in turns);
// - at most one allocation per 64 entries of the description
//   (BM_DescriptionTextPathAllocations, also "allocs_per_64_entries"); and
//   at most 3 bytes of memory in use at the peak for each byte of text,
//   above what was in use before (BM_DescriptionTextPathPeak, also
//   "peak_per_text_byte"); both on the 2 MB description and the sample's.
// Run: taskset -c 0,1 prnbench --benchmark_filter=Description
//
// The PPD parser is taken from the CUPS library at run time (libcups.so.2),
// so that nothing else of the build depends on it; without the library that
// measurement reports an error, the ratio is left out and the others run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <time.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/kwltree.h"
#include "framework/util/strutil.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

// A generated description of about `size` bytes in the shape of the model
// files: features with options and their attributes, constraint arrays,
// macros. A compiled description indexes at most 65,534 distinct texts, so
// the texts of the options repeat after 1,200 features (the 2 MB
// description has fewer).
std::string DescriptionOfSize(size_t size) {
  constexpr int kRepeat = 1200;
  std::string text = "*ModelName: \"Generated Model\"\n*RegSubKey: \"QV\\Generated\"\n#DEFINE STR RESDLL.StringRes\n";
  text.reserve(size + 4096);
  for (int f = 0; text.size() < size; ++f) {
    const std::string name = "Feature" + std::to_string(f);
    const std::string optionOwner = "Feature" + std::to_string(f % kRepeat);
    text += "*Feature: " + name + "\n{\n  *Name: \"Feature number " + std::to_string(f) + "\"\n";
    text += "  *OEMDataType: OEMDM_MUST\n  *DataType: BYTE\n  *DMOrder: " + std::to_string(f) + "\n";
    text += "  *DefaultOption: Option0\n";
    for (int o = 0; o < 12; ++o) {
      const std::string option = "Option" + std::to_string(o);
      text += "  *Option: " + option + "\n  {\n    *Name: \"" + optionOwner + " " + option + "\"\n";
      text += "    *rcNameID: STR." + std::to_string(20000 + (f % kRepeat) * 12 + o) + "\n";
      text += "    *Value: " + std::to_string(o) + "\n    *PPDKeywordMap: " + optionOwner + "_" + option + "\n  }\n";
    }
    text += "}\n";
    if (f % 4 == 3) {
      text += "*ConstraintsArray: Rule" + std::to_string(f) + "\n{\n";
      text += "  *Constraint: LIST(" + name + ".Option1, NORMAL, NONE)\n";
      text += "  *Constraint: LIST(Feature" + std::to_string(f - 1) + ".!Option0, NOTALLOW, NONE)\n}\n";
    }
  }
  return text;
}

// A PPD of about the same size and shape: one UI block per feature.
std::string GeneratedPpd() {
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"GEN.PPD\"\n*Manufacturer: \"QV\"\n*Product: \"(Generated)\"\n"
      "*PSVersion: \"(3010) 0\"\n*ModelName: \"Generated Model\"\n*ShortNickName: \"Generated Model\"\n"
      "*NickName: \"Generated Model\"\n*ColorDevice: True\n*DefaultColorSpace: CMYK\n*LanguageLevel: \"3\"\n"
      "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
      "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
      "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"12 12 583 830\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
  for (int f = 0; text.size() < 2 * kMegabyte; ++f) {
    const std::string name = "Feature" + std::to_string(f);
    text += "*OpenUI *" + name + "/Feature number " + std::to_string(f) + ": PickOne\n";
    text += "*OrderDependency: 20 AnySetup *" + name + "\n*Default" + name + ": Option0\n";
    for (int o = 0; o < 12; ++o) {
      const std::string option = "Option" + std::to_string(o);
      text += "*" + name + " " + option + "/" + name + " " + option + ": \"<</" + name + " " + std::to_string(o) +
              ">>setpagedevice\"\n";
    }
    text += "*CloseUI: *" + name + "\n";
    if (f % 4 == 3) text += "*UIConstraints: *" + name + " Option1 *Feature" + std::to_string(f - 1) + " Option2\n";
  }
  return text;
}

// The system root of the measurements, and the files in it.
struct DescriptionFixture {
  benchsupport::BenchRoot root{"description-bench"};
  // The generated descriptions of 2, 4 and 8 MB, and their sizes.
  std::u16string generated[3] = {u"C:\\bench\\generated2.kwl", u"C:\\bench\\generated4.kwl",
                                 u"C:\\bench\\generated8.kwl"};
  size_t generatedSize[3] = {};
  std::vector<std::u16string> sampleFiles;  // the sample's dependent files
  size_t sampleSize = 0;
  std::string ppdHostPath;
  size_t ppdSize = 0;

  DescriptionFixture() {
    // Freed memory stays with the process: otherwise the C library returns
    // the memory of a large run to the kernel after it (depending on sizes
    // its heuristics have seen), and the next run pays for page faults that
    // a run of another size does not, so that the sizes do not compare.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    CreateDirectoryW(u"C:\\bench", nullptr);
    for (int i = 0; i < 3; ++i) {
      const std::string text = DescriptionOfSize((size_t{2} << i) * kMegabyte);
      generatedSize[i] = text.size();
      benchsupport::WriteFile(generated[i], text);
    }
    sampleFiles = benchsupport::CopySampleModel(&sampleSize);
    const std::string ppd = GeneratedPpd();
    ppdSize = ppd.size();
    ppdHostPath = root.Path() + "/generated.ppd";
    std::ofstream(ppdHostPath, std::ios::binary) << ppd;
  }
};

DescriptionFixture& TheDescriptionFixture(const char* key) { return benchsupport::Fixture<DescriptionFixture>(key); }

// The generated description of 2 << sizeIndex MB.
Qvpf::CKwlFileInfo GeneratedFiles(const char* key, int sizeIndex = 0) {
  return Qvpf::CKwlFileInfo({TheDescriptionFixture(key).generated[sizeIndex]}, u"Generated Model");
}
Qvpf::CKwlFileInfo SampleFiles(const char* key) {
  return Qvpf::CKwlFileInfo(TheDescriptionFixture(key).sampleFiles, u"QV Color MFP C4510 PS");
}

// The CUPS PPD parser, when the library is there.
struct CupsPpd {
  using OpenFile = void* (*)(const char*);
  using Close = void (*)(void*);
  OpenFile open = nullptr;
  Close close = nullptr;

  CupsPpd() {
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    open = cups ? reinterpret_cast<OpenFile>(dlsym(cups, "ppdOpenFile")) : nullptr;
    close = cups ? reinterpret_cast<Close>(dlsym(cups, "ppdClose")) : nullptr;
  }
  bool Present() const { return open != nullptr && close != nullptr; }
  // Parses the generated PPD once; false when the parser refused it.
  bool Parse(const std::string& path) const {
    void* ppd = open(path.c_str());
    if (ppd == nullptr) return false;
    close(ppd);
    return true;
  }
};

const CupsPpd& Cups() {
  static const CupsPpd cups;
  return cups;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run of the text path: every description file parsed into one tree
// and compiled. With `entries`, counts the entries of the description.
void ParseAndCompile(const Qvpf::CKwlFileInfo& files, size_t* entries = nullptr) {
  Qvpf::CKwlTree tree(files.GetFileName(0));
  for (int i = 1; i < files.GetFileCount(); ++i) tree.AddFile(files.GetFileName(i));
  auto compiled = Qvpf::CompiledDescription::Compile(tree);
  benchmark::DoNotOptimize(compiled->NodeCount());
  if (entries != nullptr) {
    *entries = 0;
    for (DWORD i = 1; i < compiled->NodeCount(); ++i) *entries += compiled->Node(i).keyword != 0 ? 1 : 0;
  }
}

// The text path in MB/s. With `compare`, a run of the PPD parser follows
// each run (outside the measured time) and "vs_cups" is the ratio of the
// two speeds per byte, by the thread's processor time. With `linearTo`, a
// run of that description (the 2 MB one) follows each run instead, and the
// ratio is this description's time per byte over that one's.
void TextPath(benchmark::State& state, const char* key, const Qvpf::CKwlFileInfo& files, size_t bytes,
              bool compare = false, const Qvpf::CKwlFileInfo* linearTo = nullptr, size_t linearToBytes = 0) {
  double ownSeconds = 0;
  double otherSeconds = 0;
  compare = compare && Cups().Present();
  // One untimed turn of each first: the first pass over a description of
  // this size grows the heap and touches its pages for the first time,
  // which would fall on whichever of the two runs first.
  ParseAndCompile(files);
  if (compare) Cups().Parse(TheDescriptionFixture(key).ppdHostPath);
  else if (linearTo != nullptr) ParseAndCompile(*linearTo);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    ParseAndCompile(files);
    ownSeconds += ThreadSeconds() - start;
    if (compare) {
      state.PauseTiming();
      const double cupsStart = ThreadSeconds();
      if (!Cups().Parse(TheDescriptionFixture(key).ppdHostPath)) {
        state.SkipWithError("ppdOpenFile refused the generated PPD");
        break;
      }
      otherSeconds += ThreadSeconds() - cupsStart;
      state.ResumeTiming();
    } else if (linearTo != nullptr) {
      state.PauseTiming();
      const double otherStart = ThreadSeconds();
      ParseAndCompile(*linearTo);
      otherSeconds += ThreadSeconds() - otherStart;
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  if (compare && ownSeconds > 0 && otherSeconds > 0) {
    const double vsCups = (static_cast<double>(bytes) / ownSeconds) /
                          (static_cast<double>(TheDescriptionFixture(key).ppdSize) / otherSeconds);
    state.counters["vs_cups"] = vsCups;
    benchsupport::ReportGoal(state, vsCups, 3, benchsupport::GoalSide::kAtLeast);
  } else if (linearTo != nullptr && ownSeconds > 0 && otherSeconds > 0) {
    const double perByte = ownSeconds / static_cast<double>(bytes);
    const double otherPerByte = otherSeconds / static_cast<double>(linearToBytes);
    benchsupport::ReportGoal(state, perByte / otherPerByte, 1.25, benchsupport::GoalSide::kAtMost,
                             benchsupport::Printed("%.1f ns a byte against %.1f", perByte * 1e9, otherPerByte * 1e9));
  }
}

// The allocations (per 64 entries) or the memory in use at the peak (per
// byte of text) of one text path: the same in every run, so the first is
// taken.
enum class MemoryGoal { kAllocations, kPeak };
void TextPathMemory(benchmark::State& state, const Qvpf::CKwlFileInfo& files, size_t bytes, MemoryGoal goal) {
  if (!benchsupport::kCountingAllocations) {
    state.SkipWithError("allocations are not counted under the address sanitizer");
    return;
  }
  size_t allocations = 0;
  size_t peak = 0;
  size_t entries = 0;
  bool first = true;
  for (auto _ : state) {
    const size_t allocationsBefore = benchsupport::AllocationCount();
    const size_t liveBefore = benchsupport::LiveBytes();
    benchsupport::ResetPeakBytes();
    ParseAndCompile(files, &entries);
    if (first) {
      allocations = benchsupport::AllocationCount() - allocationsBefore;
      peak = benchsupport::PeakBytes() - liveBefore;
      first = false;
    }
  }
  if (entries == 0) {
    state.SkipWithError("the description has no entries");
    return;
  }
  const double perEntries = static_cast<double>(allocations) * 64.0 / static_cast<double>(entries);
  const double perByte = static_cast<double>(peak) / static_cast<double>(bytes);
  state.counters["allocs_per_64_entries"] = perEntries;
  state.counters["peak_per_text_byte"] = perByte;
  if (goal == MemoryGoal::kAllocations) {
    benchsupport::ReportGoal(state, perEntries, 1, benchsupport::GoalSide::kAtMost,
                             benchsupport::Printed("%zu allocations for %zu entries", allocations, entries));
  } else {
    benchsupport::ReportGoal(state, perByte, 3, benchsupport::GoalSide::kAtMost,
                             benchsupport::Printed("%zu bytes at the peak for %zu of text", peak, bytes));
  }
}

// The loader with a current cache file: identity hash, cache read and
// validation, the description object. After every tenth load, the text
// path of the same description runs (outside the measured time), and the
// ratio is the text path's time over the load's, by the thread's processor
// time.
void CacheLoad(benchmark::State& state, const Qvpf::CKwlFileInfo& files) {
  constexpr int64_t kLoadsPerTextPath = 10;
  Qvpf::DescriptionLoadReport report;
  Qvpf::LoadDescriptionFileSet(files, &report);  // writes the cache
  double loadSeconds = 0;
  double textSeconds = 0;
  int64_t loads = 0;
  int64_t textPaths = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    auto description = Qvpf::LoadDescriptionFileSet(files, &report);
    loadSeconds += ThreadSeconds() - start;
    ++loads;
    if (report.cacheLocationRead != 0) {
      state.SkipWithError("the cache file was not used");
      break;
    }
    benchmark::DoNotOptimize(description.get());
    if (loads % kLoadsPerTextPath == 1) {
      state.PauseTiming();
      const double textStart = ThreadSeconds();
      ParseAndCompile(files);
      textSeconds += ThreadSeconds() - textStart;
      ++textPaths;
      state.ResumeTiming();
    }
  }
  if (loads > 0 && textPaths > 0 && loadSeconds > 0) {
    const double load = loadSeconds / static_cast<double>(loads);
    const double text = textSeconds / static_cast<double>(textPaths);
    benchsupport::ReportGoal(state, text / load, 20, benchsupport::GoalSide::kAtLeast,
                             benchsupport::Printed("cache load %.3f ms, text path %.3f ms", load * 1e3, text * 1e3));
  }
}

// The generated description of 2 MB (with the PPD parser in turns), 4 MB
// and 8 MB (with the 2 MB one in turns): the argument is the size in MB.
void BM_DescriptionTextPathGenerated(benchmark::State& state) {
  const int index = state.range(0) == 8 ? 2 : state.range(0) == 4 ? 1 : 0;
  DescriptionFixture& fixture = TheDescriptionFixture(__func__);
  if (index == 0) {
    TextPath(state, __func__, GeneratedFiles(__func__, 0), fixture.generatedSize[0], true);
    return;
  }
  const Qvpf::CKwlFileInfo twoMegabytes = GeneratedFiles(__func__, 0);
  TextPath(state, __func__, GeneratedFiles(__func__, index), fixture.generatedSize[index], false, &twoMegabytes,
           fixture.generatedSize[0]);
}
void BM_DescriptionTextPathSample(benchmark::State& state) {
  TextPath(state, __func__, SampleFiles(__func__), TheDescriptionFixture(__func__).sampleSize);
}
// The memory goals: the argument 0 is the 2 MB description, 1 the sample's.
void BM_DescriptionTextPathAllocations(benchmark::State& state) {
  DescriptionFixture& fixture = TheDescriptionFixture(__func__);
  if (state.range(0) == 0) TextPathMemory(state, GeneratedFiles(__func__), fixture.generatedSize[0], MemoryGoal::kAllocations);
  else TextPathMemory(state, SampleFiles(__func__), fixture.sampleSize, MemoryGoal::kAllocations);
}
void BM_DescriptionTextPathPeak(benchmark::State& state) {
  DescriptionFixture& fixture = TheDescriptionFixture(__func__);
  if (state.range(0) == 0) TextPathMemory(state, GeneratedFiles(__func__), fixture.generatedSize[0], MemoryGoal::kPeak);
  else TextPathMemory(state, SampleFiles(__func__), fixture.sampleSize, MemoryGoal::kPeak);
}
void BM_DescriptionCacheLoadGenerated(benchmark::State& state) { CacheLoad(state, GeneratedFiles(__func__)); }
void BM_DescriptionCacheLoadSample(benchmark::State& state) { CacheLoad(state, SampleFiles(__func__)); }

// One thousand look-ups of the kinds the device model makes: a feature by
// name, its n-th option, a value array (cached after the first call), an
// attribute of an option.
void BM_DescriptionLookups1000(benchmark::State& state) {
  auto description = Qvpf::LoadDescriptionFileSet(SampleFiles(__func__));
  std::vector<std::string> features;
  description->GetValueStrings(nullptr, features, "*Feature:", false);
  for (auto _ : state) {
    for (int i = 0; i < 250; ++i) {
      const std::string& name = features[static_cast<size_t>(i) % features.size()];
      Qvpf::NodeHandle feature;
      description->FindNode(nullptr, &feature, "*Feature:", name.c_str());
      Qvpf::NodeHandle option;
      description->FindNthNode(&feature, &option, "*Option:", 0);
      const char** values = nullptr;
      DWORD count = 0;
      description->GetValueArray(&feature, &values, &count, "*Option:", false);
      const char* text = nullptr;
      DWORD size = 0;
      description->GetNthValue(&option, &text, &size, "*Name:", 0);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// The CUPS PPD parser over the generated PPD.
void BM_DescriptionCupsPpdGenerated(benchmark::State& state) {
  if (!Cups().Present()) {
    state.SkipWithError("libcups.so.2 with ppdOpenFile is not installed");
    return;
  }
  TheDescriptionFixture(__func__);
  for (auto _ : state) {
    if (!Cups().Parse(TheDescriptionFixture(__func__).ppdHostPath)) {
      state.SkipWithError("ppdOpenFile refused the generated PPD");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheDescriptionFixture(__func__).ppdSize));
}

// The 2 MB run with the PPD parser in turns: a fixed thirty turns of each,
// so that the ratio is taken over a few seconds of both and a slow spell of
// the machine during a few turns does not decide it.
BENCHMARK(BM_DescriptionTextPathGenerated)->Arg(2)->Iterations(benchsupport::Rounds(30))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTextPathGenerated)->Arg(4)->Arg(8)->Iterations(benchsupport::Rounds(8))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTextPathSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionTextPathAllocations)->Arg(0)->Arg(1)->Iterations(benchsupport::Rounds(2))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTextPathPeak)->Arg(0)->Arg(1)->Iterations(benchsupport::Rounds(2))->Unit(benchmark::kMillisecond);
// Three hundred loads and thirty text paths in turns.
BENCHMARK(BM_DescriptionCacheLoadGenerated)->Iterations(benchsupport::Rounds(300))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionCacheLoadSample)->Iterations(benchsupport::Rounds(300))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionLookups1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionCupsPpdGenerated)->Unit(benchmark::kMillisecond);

}  // namespace
