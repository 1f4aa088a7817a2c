// Measurements of the decimal edit boxes. Run:
//   prnbench --benchmark_filter=Edit
//
// EditDecimalText: CEditBox_Decimal::ParseDecimal and FormatDecimal of
// 10,000 values, half in millimetres (one decimal, scale 10) and half in
// inches (two decimals, scale 100), against std::from_chars and
// std::to_chars of the same integers, in the same run; `ratio` is the
// decimal forms' time over the standard conversions'. Goal: at most 8.
//
// EditSpinStep: one step of the sample's print-position spin box
// ("SPN_D024_LeftRightShift": UDN_DELTAPOS through CCtrlBase::OnDeltaPos
// to the posted refresh) against one IDataMgr::SetOptionInt of the same
// feature, in the same run; `ratio` is the step's time over the set's. It
// is reported, not held to a goal.
#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/constraint/csthandler.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "platform/commctrl.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/system/systemuiinfo.h"

namespace {

// An even number, so the alternation in DecimalCases gives exactly 5,000 cases of each unit.
constexpr int kDecimalValues = 10000;

// One value with everything both timed loops need, prepared beforehand so that neither loop pays
// for building its input strings.
struct DecimalCase {
  int32_t value;
  int32_t scale;
  uint16_t decimals;
  std::u16string text;  // the decimal form
  std::string plain;    // the integer's own text
};

// Builds the same cases on each call, with no random source. 7919 shares no factor with 20001, so
// the values are distinct and lie between -10000 and 10000. For i = 1 the value is 7919 - 10000 =
// -2081, an inch case: at scale 100 it stands for -20.81, while `plain` holds "-2081".
std::vector<DecimalCase> DecimalCases() {
  std::vector<DecimalCase> cases;
  for (int i = 0; i < kDecimalValues; ++i) {
    const bool inches = i % 2 == 1;
    const int32_t value = (i * 7919) % 20001 - 10000;
    DecimalCase c{value, inches ? 100 : 10, static_cast<uint16_t>(inches ? 2 : 1), {}, std::to_string(value)};
    // Filled in after the initializer, since the text is made from the case's own scale and
    // decimals; the separator and last argument match those of the timed calls.
    c.text = Qvpf::CEditBox_Decimal::FormatDecimal(value, c.scale, c.decimals, u".", false);
    cases.push_back(std::move(c));
  }
  return cases;
}

// Each pass runs two loops over the same cases, one parsing and formatting the decimal form, the
// other the plain integer. The three clock readings share the middle one, so nothing between the
// loops goes uncounted.
void EditDecimalText(benchmark::State& state) {
  const std::vector<DecimalCase> cases = DecimalCases();
  double decimalNs = 0;
  double standardNs = 0;
  for (auto _ : state) {
    const double start = benchsupport::ThreadNanoseconds();
    int64_t sum = 0;
    size_t length = 0;
    for (const DecimalCase& c : cases) {
      int32_t value = 0;
      // A text that fails to parse adds nothing to the sum, so the comparison with `plainSum`
      // below can notice it.
      if (Qvpf::CEditBox_Decimal::ParseDecimal(c.text, value, c.scale, c.decimals, u".", false)) sum += value;
      length += Qvpf::CEditBox_Decimal::FormatDecimal(c.value, c.scale, c.decimals, u".", false).size();
    }
    const double middle = benchsupport::ThreadNanoseconds();
    int64_t plainSum = 0;
    size_t plainLength = 0;
    // Sixteen characters hold any int32_t, whose longest text has 11, and to_chars writes no
    // terminator; the length is therefore taken from the returned pointer.
    char buffer[16];
    for (const DecimalCase& c : cases) {
      int32_t value = 0;
      if (std::from_chars(c.plain.data(), c.plain.data() + c.plain.size(), value).ec == std::errc()) plainSum += value;
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, c.value);
      plainLength += static_cast<size_t>(written.ptr - buffer);
    }
    const double end = benchsupport::ThreadNanoseconds();
    // The lengths are used nowhere else, so without these calls the compiler could drop formatting
    // work. The sums are kept alive by the comparison that follows.
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(plainLength);
    if (sum != plainSum) state.SkipWithError("a decimal text read back another value");
    decimalNs += middle - start;
    standardNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  // Nanoseconds summed over the run, divided by passes and by 1000: microseconds for one pass over
  // all the cases, not for one value.
  state.counters["decimal_us"] = decimalNs / n / 1000;
  state.counters["standard_us"] = standardNs / n / 1000;
  benchsupport::ReportGoal(state, standardNs > 0 ? decimalNs / standardNs : 0, 8);
}
BENCHMARK(EditDecimalText)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

constexpr int kShiftItem = 2411;
constexpr int kShiftUpDown = 2412;

// A bare window with an edit and an up-down control stands in for the dialog, and the spin box is
// attached to it. Members are destroyed in reverse order, so `box` goes before the `owner` and
// `sample` whose pointers it was given, and `root` goes last.
struct PrintPositionDialog {
  benchsupport::BenchRoot root{"edit-bench"};
  benchsupport::SampleFacade sample;
  Qvpf::CSystemUIInfo owner{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  std::unique_ptr<Qvpf::CSpinEditBox_Decimal> box;
  HWND dialog = nullptr;
  // Set by the constructor's last statement, so an early return leaves it false and the benchmark
  // skips.
  bool ready = false;

  PrintPositionDialog() {
    benchsupport::CopySampleModel();
    if (!sample.Open({u"C:\\sample\\qvc4510.kwl", u"C:\\sample\\qvc4510.kwlb", u"C:\\sample\\qvc4510.kwlt"}))
      return;
    dialog = CreateWindowExW(0, u"Static", u"Print Position", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
    // For a child window the menu parameter carries the control's identifier; the cast through
    // INT_PTR widens the int to pointer size first.
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kShiftItem)), nullptr, nullptr);
    CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, 70, 10, 12, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kShiftUpDown)), nullptr, nullptr);
    box = std::make_unique<Qvpf::CSpinEditBox_Decimal>(&owner, sample.facade->DataMgr(), dialog,
                                                       "SPN_D024_LeftRightShift", 1, 10, true);
    // The identifier check makes sure that the spin control the box resolved is the one created
    // above, which the benchmark's notification names.
    if (!box->Initialize(nullptr) || box->GetSpinId() != kShiftUpDown) return;
    Qvpf::CMsgInfo activate(0, 0, 0, dialog);
    box->OnPageActivate(activate);
    ready = true;
  }
};

void EditSpinStep(benchmark::State& state) {
  PrintPositionDialog& f = benchsupport::Fixture<PrintPositionDialog>(__func__);
  if (!f.ready) {
    state.SkipWithError("the sample's print-position dialog cannot be built");
    return;
  }
  Qvpf::IDataMgr* data = f.sample.facade->DataMgr();
  // The notification is filled in by hand and handed straight to the box, so no mouse input or
  // message loop enters the timing. The header stays the same for the whole run; only `iDelta`
  // changes.
  NMUPDOWN step{};
  step.hdr.hwndFrom = GetDlgItem(f.dialog, kShiftUpDown);
  step.hdr.idFrom = kShiftUpDown;
  step.hdr.code = UDN_DELTAPOS;
  double stepNs = 0;
  double setNs = 0;
  int turn = 0;
  for (auto _ : state) {
    // Up and down in turn, so the value stays inside its range.
    step.iDelta = turn++ % 2 == 0 ? 1 : -1;
    // The message carries the address of `step`, which must stay alive through OnDeltaPos. It is
    // built before the clock starts.
    Qvpf::CMsgInfo message(WM_NOTIFY, kShiftUpDown, reinterpret_cast<LPARAM>(&step), f.dialog);
    const double start = benchsupport::ThreadNanoseconds();
    f.box->OnDeltaPos(message);
    MSG posted{};
    // Taking the refresh off the queue is part of the timed step. The filter admits this one
    // message, and PM_REMOVE keeps it from being mistaken for the next pass's refresh.
    const BOOL refreshed = PeekMessageW(&posted, f.dialog, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE);
    const double middle = benchsupport::ThreadNanoseconds();
    // `turn` has already been advanced here: the first pass steps by +1 and then sets 20, the
    // second steps by -1 and then sets 10. The written option thus differs from one pass to the
    // next.
    data->SetOptionInt("LeftRightShift", turn % 2 == 0 ? 10 : 20);
    const double end = benchsupport::ThreadNanoseconds();
    if (!refreshed) state.SkipWithError("the step posted no refresh");
    stepNs += middle - start;
    setNs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["step_us"] = stepNs / n / 1000;
  state.counters["set_us"] = setNs / n / 1000;
  state.counters["ratio"] = setNs > 0 ? stepNs / setNs : 0;
}
BENCHMARK(EditSpinStep)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::Repeats(5))->ReportAggregatesOnly(true)->Apply(benchsupport::WithSpread);

}  // namespace
