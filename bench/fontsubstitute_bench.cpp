// The Unidrv font-substitution table of 2,000 entries: Save and then Load
// by a second object (the printer data written and read back through the
// spooler), against building the same bytes with a plain loop over a
// std::map and parsing them back in one pass, in the same run. Goal: at
// most 3 times the plain loop. Run:
//   prnbench --benchmark_filter=FontSubstitute
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/datamgr/datamgr.h"
#include "framework/model/devicemodel.h"
#include "ui/dialogs/fontsubstitute.h"

namespace {

constexpr int kEntries = 2000;

// Adding 10000 gives every number five digits, so the names have equal length and sort in the
// order of i: 7 gives "Device10007" for the prefix "Device".
std::u16string Numbered(const char16_t* prefix, int i) {
  std::u16string text = prefix;
  for (char c : std::to_string(10000 + i)) text.push_back(static_cast<char16_t>(c));
  return text;
}

// Device fonts "DeviceNNNNN" with the ZFM names "ZFMNNNNN".
class BenchDataMgr : public Qvpf::CDataMgr {
 public:
  BenchDataMgr() {
    for (int i = 0; i < kEntries; ++i) {
      names_.push_back("Device" + std::to_string(10000 + i));
      displays_.push_back(Numbered(u"Device", i));
      zfms_.push_back("ZFM" + std::to_string(10000 + i));
    }
  }
  // Every feature gets the same answer; the name asked for is not looked at.
  HRESULT GetOptionString(const std::string&, std::string& option) override {
    option = "UniDrv";
    return S_OK;
  }
  bool GetFeatureDisplayNameString(const std::string&, std::u16string& name) override {
    name = u"Don't Substitute";
    return true;
  }
  // Appends to the caller's vector and leaves what it already holds.
  HRESULT GetDeviceFontNames(std::vector<std::string>& names) override {
    names.insert(names.end(), names_.begin(), names_.end());
    return S_OK;
  }
  // The index is read back from the name: "Device10042" without its first six characters is 10042,
  // less 10000 is entry 42. The name must therefore be one that GetDeviceFontNames gave out. Only
  // the attribute's first letter decides: D selects the UTF-16 display name, anything else the ZFM
  // name. Sizes are in bytes with the terminator, so 24 for "Device10042" and 9 for "ZFM10042".
  // The data pointers lead into this object's own strings and last only as long as it does.
  HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                 DWORD* size) override {
    const size_t i = std::stoul(std::string(font + 6)) - 10000;
    if (attribute[0] == 'D') {
      *type = Qvpf::kAttributeUnicode;
      *data = reinterpret_cast<const BYTE*>(displays_[i].c_str());
      *size = static_cast<DWORD>(displays_[i].size() * 2 + 2);
    } else {
      *type = Qvpf::kAttributeAscii;
      *data = reinterpret_cast<const BYTE*>(zfms_[i].c_str());
      *size = static_cast<DWORD>(zfms_[i].size() + 1);
    }
    return S_OK;
  }

 private:
  // The three vectors run in parallel, one index for one font, and are not changed after the
  // constructor.
  std::vector<std::string> names_;
  std::vector<std::u16string> displays_;
  std::vector<std::string> zfms_;
};

Qvpf::FontSubstitutionTable BenchTable() {
  Qvpf::FontSubstitutionTable table;
  for (int i = 0; i < kEntries; ++i) table[Numbered(u"Outline Font ", i)] = Numbered(u"Device", i);
  return table;
}

// The plain loop: the same bytes from the map, then parsed back.
size_t PlainRoundTrip(const Qvpf::FontSubstitutionTable& table, const std::map<std::u16string, std::u16string>& zfm) {
  std::vector<BYTE> bytes;
  auto put = [&bytes](const std::u16string& text) {
    // Low byte first, the order in which the parsing loop below joins the pairs again.
    for (char16_t c : text) {
      bytes.push_back(static_cast<BYTE>(c));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
  };
  for (const auto& [trueType, display] : table) {
    put(trueType);
    // at() throws for a display name without an entry, so zfm must cover every value of the table.
    put(zfm.at(display));
  }
  // An empty string after the last pair marks the end of the list.
  bytes.insert(bytes.end(), {0, 0});
  std::map<std::u16string, std::u16string> back;
  std::u16string first, current;
  bool second = false;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c != 0) {
      current.push_back(c);
      continue;
    }
    // An empty string ends the list only where a key is due; in second place it would be stored as
    // an empty value.
    if (!second && current.empty()) break;
    if (second) back.emplace(std::move(first), std::move(current));
    else first = std::move(current);
    // A moved-from string has no specified content, so it is cleared before the next one is
    // collected.
    current.clear();
    second = !second;
  }
  return back.size();
}

void BM_FontSubstituteSaveLoad2000(benchmark::State& state) {
  benchsupport::BenchRoot root("fontsub-bench");
  HANDLE printer = benchsupport::InstallSamplePrinter();
  BenchDataMgr data;
  const Qvpf::FontSubstitutionTable table = BenchTable();
  std::map<std::u16string, std::u16string> zfm;
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = "ZFM" + std::to_string(10000 + i);
    zfm[Numbered(u"Device", i)] = std::u16string(name.begin(), name.end());
  }
  auto writer = Qvpf::CFontSubstitute::Create(&data, printer);
  auto reader = Qvpf::CFontSubstitute::Create(&data, printer);
  writer->SetTable(table);
  double tableTime = 0, plainTime = 0;
  size_t loaded = 0;
  for (auto _ : state) {
    double start = benchsupport::ThreadNanoseconds();
    writer->Save();
    // The reader still holds the previous round's table; emptying it first means that the entries
    // counted below come from this Load.
    reader->SetTable({});
    reader->Load();
    tableTime += benchsupport::ThreadNanoseconds() - start;
    // The copy for the count is taken between the two timed spans and charged to neither.
    Qvpf::FontSubstitutionTable back;
    reader->GetTable(back);
    loaded = back.size();
    start = benchsupport::ThreadNanoseconds();
    benchmark::DoNotOptimize(PlainRoundTrip(table, zfm));
    plainTime += benchsupport::ThreadNanoseconds() - start;
  }
  // Both objects were created with the printer handle, so they go before it is closed.
  writer.reset();
  reader.reset();
  ClosePrinter(printer);
  const double ratio = tableTime / plainTime;
  state.counters["us/table"] = tableTime / 1000 / static_cast<double>(state.iterations());
  state.counters["us/plain"] = plainTime / 1000 / static_cast<double>(state.iterations());
  if (loaded != static_cast<size_t>(kEntries)) state.SkipWithError("the table did not read back whole");
  benchsupport::ReportGoal(state, ratio, 3);
}
BENCHMARK(BM_FontSubstituteSaveLoad2000)->Unit(benchmark::kMillisecond);

}  // namespace
