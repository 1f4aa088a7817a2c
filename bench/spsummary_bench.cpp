// The special-pages summary list against the list view work it stands on,
// measured in the same run over a full list (2 covers, 250 inserts, 250
// exceptions):
// - a full rebuild of the rows (the three texts of each element computed
//   and inserted) against inserting the same rows with their three texts,
//   computed beforehand, straight into a list view (goal: at most 3 times);
// - a refresh with nothing changed (the selection copied into the rows,
//   the number-in-sequence test, the paper column sized) against one pass
//   of LVM_GETITEMSTATE over the rows (goal: at most 4 times).
// Run:
//   prnbench --benchmark_filter=SpecialPagesSummary
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/specialpages_support.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/listview_sp_summary.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

// A namespace of its own: the benchmarks share one unity unit.
namespace spsummarybench {

constexpr int kListItem = 5001;

// The stored value, the codes of the list's option families, the list's
// item and its strings.
class SummaryDataMgr : public benchsupport::SpecialPagesDataMgr {
 public:
  bool GetResource(const std::string&, const std::string& attribute, std::u16string& dll, UINT& id) override {
    dll.clear();
    id = attribute == "Resource" ? kListItem : 0;
    return true;
  }
  bool LoadDescriptionString(UINT id, std::u16string& text) override {
    text = u"Text " + Qvpf::Utf8ToWide(std::to_string(id));
    return true;
  }
};

// A page with a list view at the summary's item, list 0 loaded with the
// full list, and the summary list over it.
struct Page {
  Page() {
    data.value = benchsupport::FullSpecialPagesValue();
    window = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    view = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 380, 380, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListItem)), nullptr, nullptr);
    Qvpf::SummaryList()->LoadFromSettings(&data);
    summary = std::make_unique<Qvpf::CListView_SP_Summary>(nullptr, &data, window, "LST_T010_SpecialPagesSummary");
    plain = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 380, 380, window, nullptr, nullptr,
                            nullptr);
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH;
      column.cx = 90;
      SendMessageW(plain, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    for (const auto& e : Qvpf::SummaryList()->GetElements())
      texts.push_back({e->GetTypeText(&data), e->GetPagesText(&data), e->GetPaperText(&data)});
  }
  ~Page() {
    summary.reset();
    DestroyWindow(window);
  }
  bool Ready() const { return view != nullptr && plain != nullptr && Qvpf::SummaryList()->GetElements().size() == 502; }
  // The same rows straight into a list view.
  void InsertPlain() {
    SendMessageW(plain, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_STATE;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<LPWSTR>(texts[i][0].c_str());
      item.stateMask = LVIS_SELECTED;
      SendMessageW(plain, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      for (int c = 1; c < 3; ++c) {
        LVITEMW sub{};
        sub.iSubItem = c;
        sub.pszText = const_cast<LPWSTR>(texts[i][static_cast<size_t>(c)].c_str());
        SendMessageW(plain, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
      }
    }
  }

  SummaryDataMgr data;
  HWND window = nullptr;
  HWND view = nullptr;
  HWND plain = nullptr;
  std::unique_ptr<Qvpf::CListView_SP_Summary> summary;
  std::vector<std::vector<std::u16string>> texts;
};

void Judge(benchmark::State& state, double ratio, double goal) {
  benchsupport::ReportGoal(state, ratio, goal);
}

void BM_SpecialPagesSummaryRebuild(benchmark::State& state) {
  Page page;
  if (!page.Ready()) {
    state.SkipWithError("the page could not be made");
    return;
  }
  double rebuildTime = 0, plainTime = 0;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    page.summary->RebuildRows(*Qvpf::SummaryList());
    const double t1 = benchsupport::ThreadNanoseconds();
    page.InsertPlain();
    const double t2 = benchsupport::ThreadNanoseconds();
    rebuildTime += t1 - t0;
    plainTime += t2 - t1;
  }
  state.counters["ns/rebuild"] = rebuildTime / static_cast<double>(state.iterations());
  state.counters["ns/insert"] = plainTime / static_cast<double>(state.iterations());
  Judge(state, rebuildTime / plainTime, 3);
}
BENCHMARK(BM_SpecialPagesSummaryRebuild);

void BM_SpecialPagesSummaryRefreshUnchanged(benchmark::State& state) {
  Page page;
  if (!page.Ready()) {
    state.SkipWithError("the page could not be made");
    return;
  }
  // The rows as the page shows them: built, and sized by the refresh after
  // the build.
  page.summary->RebuildRows(*Qvpf::SummaryList());
  Qvpf::CMsgInfo first(WM_NULL, 0, 0, nullptr);
  page.summary->OnRefresh(first);
  const int rows = static_cast<int>(SendMessageW(page.view, LVM_GETITEMCOUNT, 0, 0));
  double refreshTime = 0, passTime = 0;
  for (auto _ : state) {
    const double t0 = benchsupport::ThreadNanoseconds();
    Qvpf::CMsgInfo message(WM_NULL, 0, 0, nullptr);
    benchmark::DoNotOptimize(page.summary->OnRefresh(message));
    const double t1 = benchsupport::ThreadNanoseconds();
    UINT states = 0;
    for (int i = 0; i < rows; ++i)
      states |= static_cast<UINT>(SendMessageW(page.view, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED));
    benchmark::DoNotOptimize(states);
    const double t2 = benchsupport::ThreadNanoseconds();

    refreshTime += t1 - t0;
    passTime += t2 - t1;
  }
  state.counters["ns/refresh"] = refreshTime / static_cast<double>(state.iterations());
  state.counters["ns/pass"] = passTime / static_cast<double>(state.iterations());
  if (rows != 502) {
    state.SkipWithError("the rows were not built");
    return;
  }
  Judge(state, refreshTime / passTime, 4);
}
BENCHMARK(BM_SpecialPagesSummaryRefreshUnchanged);

}  // namespace spsummarybench
