// The custom forms list with 200 stored forms and nothing changed: a
// refresh collects the forms and compares them with the ones shown,
// against the collection alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/datamgr/datamgr.h"
#include "tests/ui/dialogs/customform/fakeforms.h"
#include "ui/dialogs/customform/listview_formlist.h"
#include "ui/display/msginfo.h"

namespace {

// Both benchmarks draw on one static set of 200 forms, filled on the first call and reused because
// it is then no longer empty. Even numbers become common forms with a QVC_ name, odd ones local
// forms with QVL_. One benchmark times refreshes of a list that already shows these forms, the
// other only their collection, so the gap between them is the cost of the comparison.
customformtest::FakeForms& TwoHundredForms() {
  static customformtest::FakeForms forms;
  if (forms.forms.empty()) {
    for (int i = 0; i < 200; ++i) {
      const bool shared = i % 2 == 0;
      std::u16string name = u"Form ";
      for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
      forms.forms.push_back(customformtest::FakeForms::Form(name, shared ? Qvpf::kFormTypeCommon : Qvpf::kFormTypeLocal,
                                                            (shared ? "QVC_" : "QVL_") + std::to_string(i)));
    }
  }
  return forms;
}

void CustomFormListRefreshUnchanged(benchmark::State& state) {
  Qvpf::CDataMgr facade;
  Qvpf::CListView_FormList list(nullptr, &facade, nullptr, "LST_D052_CustomFormListView", 0);
  list.SetRegistry(&TwoHundredForms());
  Qvpf::CMsgInfo message(0, 0, 0, nullptr);
  // The first fill happens here, untimed, so the loop meets only unchanged forms.
  list.OnRefresh(message);
  for (auto _ : state) benchmark::DoNotOptimize(list.OnRefresh(message));
  // The one fill allowed is that first refresh; a higher count means the loop timed refilling too.
  if (list.FillCount() != 1) state.SkipWithError("the list was refilled");
}
BENCHMARK(CustomFormListRefreshUnchanged);

void CustomFormCollectFormsAlone(benchmark::State& state) {
  customformtest::FakeForms& forms = TwoHundredForms();
  for (auto _ : state) {
    // A new vector each pass, so its growth is part of the time.
    std::vector<Qvpf::FormRecord> collected;
    benchmark::DoNotOptimize(forms.CollectForms(collected, Qvpf::kFormSelectAll, false));
    benchmark::DoNotOptimize(collected.data());
  }
}
BENCHMARK(CustomFormCollectFormsAlone);

}  // namespace
