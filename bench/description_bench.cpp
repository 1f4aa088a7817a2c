// Measurements of the device description: the text path (parse and compile)
// in MB/s, loading from the cache file, and keyword look-ups, on a generated
// description of about 2 MB and on the sample printer's files; and, for
// comparison, the CUPS PPD parser on a generated PPD of the same size.
//
// The goals: the cache load at least 20 times faster than the text path of
// the same description, and the text path faster per megabyte than the PPD
// parser. Run: prnbench --benchmark_filter=Description
//
// The PPD parser is taken from the CUPS library at run time (libcups.so.2),
// so that nothing else of the build depends on it; without the library that
// measurement reports an error and the others run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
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

constexpr size_t kTargetSize = 2 * 1024 * 1024;

// A generated description of about 2 MB in the shape of the model files:
// features with options and their attributes, constraint arrays, macros.
std::string GeneratedDescription() {
  std::string text = "*ModelName: \"Generated Model\"\n*RegSubKey: \"QV\\Generated\"\n#DEFINE STR RESDLL.StringRes\n";
  for (int f = 0; text.size() < kTargetSize; ++f) {
    const std::string name = "Feature" + std::to_string(f);
    text += "*Feature: " + name + "\n{\n  *Name: \"Feature number " + std::to_string(f) + "\"\n";
    text += "  *OEMDataType: OEMDM_MUST\n  *DataType: BYTE\n  *DMOrder: " + std::to_string(f) + "\n";
    text += "  *DefaultOption: Option0\n";
    for (int o = 0; o < 12; ++o) {
      const std::string option = "Option" + std::to_string(o);
      text += "  *Option: " + option + "\n  {\n    *Name: \"" + name + " " + option + "\"\n";
      text += "    *rcNameID: STR." + std::to_string(20000 + f * 12 + o) + "\n";
      text += "    *Value: " + std::to_string(o) + "\n    *PPDKeywordMap: " + name + "_" + option + "\n  }\n";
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
  for (int f = 0; text.size() < kTargetSize; ++f) {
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
struct Fixture {
  benchsupport::BenchRoot root{"description-bench"};
  std::u16string generated = u"C:\\bench\\generated.kwl";
  size_t generatedSize = 0;
  std::vector<std::u16string> sampleFiles;  // the sample's dependent files
  size_t sampleSize = 0;
  std::string ppdHostPath;
  size_t ppdSize = 0;

  Fixture() {
    CreateDirectoryW(u"C:\\bench", nullptr);
    const std::string text = GeneratedDescription();
    generatedSize = text.size();
    benchsupport::WriteFile(generated, text);
    sampleFiles = benchsupport::CopySampleModel(&sampleSize);
    const std::string ppd = GeneratedPpd();
    ppdSize = ppd.size();
    ppdHostPath = root.Path() + "/generated.ppd";
    std::ofstream(ppdHostPath, std::ios::binary) << ppd;
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

Qvpf::CKwlFileInfo GeneratedFiles() { return Qvpf::CKwlFileInfo({TheFixture().generated}, u"Generated Model"); }
Qvpf::CKwlFileInfo SampleFiles() { return Qvpf::CKwlFileInfo(TheFixture().sampleFiles, u"QV Color MFP C4510 PS"); }

// The text path: every description file parsed into one tree and compiled.
void TextPath(benchmark::State& state, const Qvpf::CKwlFileInfo& files, size_t bytes) {
  for (auto _ : state) {
    Qvpf::CKwlTree tree(files.GetFileName(0));
    for (int i = 1; i < files.GetFileCount(); ++i) tree.AddFile(files.GetFileName(i));
    auto compiled = Qvpf::CompiledDescription::Compile(tree);
    benchmark::DoNotOptimize(compiled->NodeCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The loader with a current cache file: identity hash, cache read and
// validation, the description object.
void CacheLoad(benchmark::State& state, const Qvpf::CKwlFileInfo& files) {
  Qvpf::DescriptionLoadReport report;
  Qvpf::LoadDescriptionFileSet(files, &report);  // writes the cache
  for (auto _ : state) {
    auto description = Qvpf::LoadDescriptionFileSet(files, &report);
    if (report.cacheLocationRead != 0) state.SkipWithError("the cache file was not used");
    benchmark::DoNotOptimize(description.get());
  }
}

void BM_DescriptionTextPathGenerated(benchmark::State& state) {
  TextPath(state, GeneratedFiles(), TheFixture().generatedSize);
}
void BM_DescriptionTextPathSample(benchmark::State& state) {
  TextPath(state, SampleFiles(), TheFixture().sampleSize);
}
void BM_DescriptionCacheLoadGenerated(benchmark::State& state) { CacheLoad(state, GeneratedFiles()); }
void BM_DescriptionCacheLoadSample(benchmark::State& state) { CacheLoad(state, SampleFiles()); }

// One thousand look-ups of the kinds the device model makes: a feature by
// name, its n-th option, a value array (cached after the first call), an
// attribute of an option.
void BM_DescriptionLookups1000(benchmark::State& state) {
  auto description = Qvpf::LoadDescriptionFileSet(SampleFiles());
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
  using OpenFile = void* (*)(const char*);
  using Close = void (*)(void*);
  void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  OpenFile open = cups ? reinterpret_cast<OpenFile>(dlsym(cups, "ppdOpenFile")) : nullptr;
  Close close = cups ? reinterpret_cast<Close>(dlsym(cups, "ppdClose")) : nullptr;
  if (open == nullptr || close == nullptr) {
    state.SkipWithError("libcups.so.2 with ppdOpenFile is not installed");
    return;
  }
  const std::string path = TheFixture().ppdHostPath;
  for (auto _ : state) {
    void* ppd = open(path.c_str());
    if (ppd == nullptr) {
      state.SkipWithError("ppdOpenFile refused the generated PPD");
      break;
    }
    close(ppd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheFixture().ppdSize));
}

BENCHMARK(BM_DescriptionTextPathGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTextPathSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionCacheLoadGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionCacheLoadSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionLookups1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescriptionCupsPpdGenerated)->Unit(benchmark::kMillisecond);

}  // namespace
