// The interpreter of the special-page rule table, the custom-size test and
// the evaluation run that publishes the "SP_CNST_" flags. Flags are only
// raised during a run: each ends as the "or" of its test over all
// elements. A flag the description lacks reads as nothing and is never
// written, so no feature is made up.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "framework/description/devicedescription.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/sppagelist.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {
namespace {

constexpr int32_t kHiddenKind = 9;
constexpr char kFlagTrue[] = "True", kFlagFalse[] = "False";
constexpr char kCustomSizeKeyword[] = "SpecifySize";

bool IsSizeTest(SPRuleTest test) {
  return test == SPRuleTest::kSizeNotIn || test == SPRuleTest::kSizeInNeither || test == SPRuleTest::kSizeIn;
}

// An empty or unknown operator never holds, so a dimension without a condition cannot complete the
// pair of conditions in CustomSizeFails.
bool Compare(int64_t value, const std::string& op, int64_t limit) {
  if (op == ">") return value > limit;
  if (op == ">=") return value >= limit;
  if (op == "<") return value < limit;
  if (op == "<=") return value <= limit;
  return false;
}

// The integer between the first '(' of the text and the ')' after it
// (0 without a '(').
int32_t ParenthesisedValue(std::string_view condition) {
  const size_t open = condition.find('(');
  if (open == std::string_view::npos) return 0;
  std::string_view inside = condition.substr(open + 1);
  return ReadDecimal(inside.substr(0, inside.find(')')));
}

}  // namespace

// Cuts out the part between the markers, reads the range from it and then the conditions.
// "x^(100,200,300,400)^>=WIDTH(250)-y" gives widths 100 to 300, lengths 200 to 400, and the width
// condition ">=" 250. Whatever the text does not give keeps the default of CustomSizeLimits.
CustomSizeLimits ParseCustomSizeText(std::string_view text) {
  CustomSizeLimits limits;
  // After the first '^' and before the last '-'.
  const size_t caret = text.find('^');
  const size_t begin = caret == std::string_view::npos ? 0 : caret + 1;
  size_t end = text.rfind('-');
  // Without a '-' the part runs to the end of the text; with the last '-' before the caret it is
  // empty, which keeps the length in the next line from wrapping around.
  if (end == std::string_view::npos || end < begin) end = end == std::string_view::npos ? text.size() : begin;
  std::string_view part = text.substr(begin, end - begin);

  // The range: four integers from the first '(' on, up to its ')'.
  const size_t open = part.find('(');
  if (open != std::string_view::npos) {
    std::string_view numbers = part.substr(open + 1);
    numbers = numbers.substr(0, numbers.find(')'));
    // The text lists both minimums before both maximums, width first in each. With fewer than four
    // numbers the remaining fields keep their defaults.
    int32_t* const fields[] = {&limits.minWidth, &limits.minLength, &limits.maxWidth, &limits.maxLength};
    for (int32_t* field : fields) {
      const size_t comma = numbers.find(',');
      *field = ReadDecimal(numbers.substr(0, comma));
      if (comma == std::string_view::npos) break;
      numbers.remove_prefix(comma + 1);
    }
  }
  // Then each "^condition(value)"; a later one of a dimension wins.
  for (size_t at = part.find('^'); at != std::string_view::npos; at = part.find('^')) {
    part.remove_prefix(at + 1);
    const size_t close = part.find(')');
    // The condition ends with its ')' or, without one, takes all that is left. It is removed
    // before it is judged, so a skipped condition still moves the loop on.
    const std::string_view condition = part.substr(0, close == std::string_view::npos ? part.size() : close + 1);
    part.remove_prefix(condition.size());
    if (condition.empty() || (condition[0] != '>' && condition[0] != '<')) continue;
    std::string op(1, condition[0]);
    if (condition.size() > 1 && condition[1] == '=') op += '=';
    if (condition.find("WIDTH") != std::string_view::npos) {
      limits.widthOperator = op;
      limits.widthValue = ParenthesisedValue(condition);
    } else if (condition.find("LENGTH") != std::string_view::npos) {
      limits.lengthOperator = op;
      limits.lengthValue = ParenthesisedValue(condition);
    }
  }
  return limits;
}

// The element's sizes are multiplied by 100 to compare with the limits, in 64 bits so that the
// product cannot overflow. A size outside the range fails; inside it, only both conditions
// together make it fail. With width ">" 1200 and length ">" 1800, 13 by 19 fails (1300 and 1900),
// while 13 by 18 passes because 1800 is not above 1800. A condition value of 0 or less switches
// that condition off.
bool CustomSizeFails(const CustomSizeLimits& limits, int32_t customWidth, int32_t customLength) {
  const int64_t w = int64_t{customWidth} * 100, l = int64_t{customLength} * 100;
  if (w > limits.maxWidth || w < limits.minWidth || l > limits.maxLength || l < limits.minLength) return true;
  const bool lengthHolds = limits.lengthValue > 0 && Compare(l, limits.lengthOperator, limits.lengthValue);
  const bool widthHolds = limits.widthValue > 0 && Compare(w, limits.widthOperator, limits.widthValue);
  return lengthHolds && widthHolds;
}

// Finds the named macro's first "*Return:" text in the device description and parses it. The macro
// may be given with or without its leading '@'. A missing manager, description, node or value
// gives default limits rather than an error.
CustomSizeLimits ParseCustomSizeMacro(IDataMgr* dataMgr, const std::string& macro) {
  IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  if (description == nullptr) return {};
  const std::string name = !macro.empty() && macro[0] == '@' ? macro.substr(1) : macro;
  NodeHandle definition, result;
  const char* value = nullptr;
  DWORD size = 0;
  if (description->FindNode(nullptr, &definition, "*ConstraintMacro:", name.c_str()) != S_OK ||
      description->FindNthNode(&definition, &result, "*Return:", 0) != S_OK ||
      description->GetNodeValueAndSize(&result, &value, &size) != S_OK || value == nullptr)
    return {};
  // The size counts the terminating zero; the text ends at either.
  return ParseCustomSizeText(std::string_view(value, strnlen(value, size)));
}

// What the rules read of an element, read once per element.
struct CSPRuleContext::ElementView {
  explicit ElementView(const CSPElement& e)
      : element(&e),
        kind(e.GetKind()),
        size(e.GetPaperSize()),
        type(e.GetPaperType()),
        printing(e.GetPrintingOptions()),
        coverOptions(e.GetCoverOptions()),
        duplex(e.GetExceptionDuplex()),
        tray(e.GetTray8Inserter()) {}

  // Each condition bit can only veto, so an element meets the set when no bit rejects it, and an
  // empty set accepts every element.
  bool Meets(uint8_t conditions) const {
    const bool cover = kind == kSPFrontCover || kind == kSPBackCover;
    if ((conditions & kRuleBlank) && printing != "Blank") return false;
    if ((conditions & kRuleNotFromInserter) && tray == "On") return false;
    if ((conditions & kRuleFromInserter) && tray != "On") return false;
    if ((conditions & kRulePrinted) && printing == "Blank") return false;
    if ((conditions & kRuleFrontOrBack) && printing != "Front" && printing != "Back") return false;
    if ((conditions & kRuleCoverNotBoth) && coverOptions == "Both") return false;
    if (conditions & kRulePrintsBothSides) {
      // A cover must print "Both"; an exception needs a duplex other than "None"; an insert never
      // meets this condition.
      if (cover ? printing != "Both" : kind != kSPException || duplex == "None") return false;
    }
    return true;
  }

  // Not owned: the element must outlive the view. It is kept for the custom width and length,
  // which the view does not copy.
  const CSPElement* element;
  int32_t kind;
  std::string size, type, printing, coverOptions, duplex, tray;
};

// The binary search needs the flag names in ascending order. A name outside the table gives the
// table's size, which callers take to mean "not cached".
size_t CSPRuleContext::FlagIndex(const std::string& flag) const {
  const std::vector<std::string>& names = SpecialPageRuleFlagNames();
  const auto it = std::lower_bound(names.begin(), names.end(), flag);
  return it != names.end() && *it == flag ? static_cast<size_t>(it - names.begin()) : names.size();
}

// Asks the settings once per flag and answers from the cache afterwards, a failed read included.
// The index must lie inside the name table, and value is left untouched when the flag does not
// exist.
bool CSPRuleContext::ReadFlagAt(size_t index, std::string& value) {
  if (m_flags.empty()) m_flags.resize(SpecialPageRuleFlagNames().size());
  FlagValue& known = m_flags[index];
  if (!known.read) {
    known.read = true;
    known.exists = m_dataMgr->GetOptionString(SpecialPageRuleFlagNames()[index], known.stored) == S_OK;
    known.value = known.stored;
  }
  if (!known.exists) return false;
  value = known.value;
  return true;
}

// Changes only the cached value and queues the index for FlushFlags. The read comes first because
// it fills in the stored value that the flush compares with; the unwritten mark keeps an index
// from being queued twice.
void CSPRuleContext::WriteFlagAt(size_t index, const std::string& value) {
  std::string before;
  if (!ReadFlagAt(index, before)) {  // the settings lack it: their answer stands
    m_dataMgr->SetOptionString(SpecialPageRuleFlagNames()[index], value);
    return;
  }
  FlagValue& known = m_flags[index];
  known.value = value;
  if (!known.unwritten) {
    known.unwritten = true;
    m_unwritten.push_back(index);
  }
}

// A flag outside the table is read directly from the data manager. Queued writes go out first so
// that it answers with the current flags in place.
bool CSPRuleContext::ReadFlag(const std::string& flag, std::string& value) {
  const size_t index = FlagIndex(flag);
  if (index < SpecialPageRuleFlagNames().size()) return ReadFlagAt(index, value);
  FlushFlags();
  return m_dataMgr->GetOptionString(flag, value) == S_OK;
}

void CSPRuleContext::WriteFlag(const std::string& flag, const std::string& value) {
  const size_t index = FlagIndex(flag);
  if (index < SpecialPageRuleFlagNames().size()) return WriteFlagAt(index, value);
  FlushFlags();
  m_dataMgr->SetOptionString(flag, value);
}

void CSPRuleContext::FlushFlags() {
  for (const size_t index : m_unwritten) {
    FlagValue& known = m_flags[index];
    known.unwritten = false;
    // A flag stored as "True", reset to "False" and raised again within a run ends where it began,
    // so the settings see no change for it.
    if (known.value == known.stored) continue;
    m_dataMgr->SetOptionString(SpecialPageRuleFlagNames()[index], known.value);
    known.stored = known.value;
  }
  m_unwritten.clear();
}

// False also for a flag that does not exist. The rules ask this before testing, so a missing or
// already raised flag is passed over.
bool CSPRuleContext::ReadsFalse(const std::string& flag) {
  std::string value;
  return ReadFlag(flag, value) && value == kFlagFalse;
}

// Without resolve the flag is just written to the cache. With it the change goes through the data
// manager's constraint handling, so queued writes must be flushed first: the handling then sees
// them, and they are not lost when the cache is dropped.
void CSPRuleContext::Raise(const std::string& flag, bool resolve) {
  if (!resolve) {
    WriteFlag(flag, kFlagTrue);
    return;
  }
  FlushFlags();
  m_dataMgr->ResolveOptionChange(flag, kFlagTrue, m_dataMgr->GetCstHandler());
  // The resolution may have changed other flags too, so each is read from the settings again at
  // its next use.
  for (FlagValue& known : m_flags) known.read = false;
}

// Looks up names and candidate lists once, so that a run need not repeat it for each element. The
// flags end at the first null name, and entry i here matches rule.flags[i]. The result points into
// the rule and into m_candidates, so both must stay in place while it is used.
CSPRuleContext::ResolvedRule CSPRuleContext::Resolve(const SPRule& rule) const {
  ResolvedRule resolved;
  resolved.rule = &rule;
  auto list = [this](const char* macro) -> const std::vector<std::string>* {
    if (macro == nullptr) return nullptr;
    const auto it = m_candidates.find(macro);
    return it == m_candidates.end() ? nullptr : &it->second;
  };
  for (const SPRuleFlag& flag : rule.flags) {
    if (flag.flag == nullptr) break;
    const size_t i = resolved.count++;
    resolved.names[i] = flag.flag;
    if (flag.mirror != nullptr) resolved.mirrors[i] = flag.mirror;
    resolved.lists[i][0] = list(flag.macro);
    resolved.lists[i][1] = list(flag.macro2);
  }
  return resolved;
}

bool CSPRuleContext::Holds(const ResolvedRule& rule, size_t index, const ElementView& e) {
  const SPRuleFlag& flag = rule.rule->flags[index];
  const std::vector<std::string>* first = rule.lists[index][0];
  const std::vector<std::string>* second = rule.lists[index][1];
  // Not in: the macro was evaluated and the option is not among its
  // candidates; in: it is among them.
  auto notIn = [](const std::vector<std::string>* list, const std::string& option) {
    // A macro without a candidate list makes both this test and its counterpart false, so it
    // raises nothing.
    return list != nullptr && std::find(list->begin(), list->end(), option) == list->end();
  };
  auto in = [](const std::vector<std::string>* list, const std::string& option) {
    return list != nullptr && std::find(list->begin(), list->end(), option) != list->end();
  };
  switch (flag.test) {
    case SPRuleTest::kPresence:
      return true;
    case SPRuleTest::kSizeNotIn:
      return notIn(first, e.size);
    case SPRuleTest::kTypeNotIn:
      return notIn(first, e.type);
    case SPRuleTest::kSizeInNeither:
      return notIn(first, e.size) && notIn(second, e.size);
    case SPRuleTest::kSizeIn:
      return in(first, e.size);
    case SPRuleTest::kTypeIn:
      return in(first, e.type);
    case SPRuleTest::kTypeNotInEither:
      // One list lacking the type is enough here, whereas kSizeInNeither needs both to lack the
      // size. A type found in the first list but not in the second holds.
      return notIn(first, e.type) || notIn(second, e.type);
    case SPRuleTest::kTypeIsThin:
      return e.type == "Thin";
    case SPRuleTest::kInserterHidden:
      // The constraint kind is asked of the data manager, so queued flags are written before the
      // question.
      FlushFlags();
      return m_dataMgr->GetFeatureConstraintKind("SPTray8Inserter") == kHiddenKind;
    case SPRuleTest::kPrintingPrinted:
      return e.printing == "Printed";
    case SPRuleTest::kCoverOptionsSet:
      return e.coverOptions != "None";
  }
  return false;
}

// Each macro is parsed once per context; default limits from a failed lookup are kept as well.
const CustomSizeLimits& CSPRuleContext::LimitsOf(const std::string& macro) {
  auto it = m_customLimits.find(macro);
  if (it == m_customLimits.end()) it = m_customLimits.emplace(macro, ParseCustomSizeMacro(m_dataMgr, macro)).first;
  return it->second;
}

// A failing size is raised with resolution whatever the rule's own resolve setting says. A passing
// size writes "False", which changes nothing when called from ApplyRule, since that has just read
// the flag as "False".
void CSPRuleContext::TestCustomSize(const CSPElement& element, const std::string& flag, const std::string& macro) {
  if (CustomSizeFails(LimitsOf(macro), element.GetCustomWidth(), element.GetCustomLength()))
    Raise(flag, true);
  else
    WriteFlag(flag, kFlagFalse);
}

// Tests one element outside a run. The flag's present value is not asked first, so a passing size
// can lower a flag that was "True".
void CSPRuleContext::CheckCustomSize(const CSPElement* element, const std::string& flag, const std::string& macro) {
  if (element == nullptr || m_dataMgr == nullptr) return;
  TestCustomSize(*element, flag, macro);
  FlushFlags();
}

void CSPRuleContext::ApplyRule(const SPRule& rule, const CSPElement* element) {
  if (element == nullptr || m_dataMgr == nullptr) return;
  ApplyRule(Resolve(rule), ElementView(*element));
  FlushFlags();
}

// The element's kind picks a bit of rule.kinds: kind 2 tests the bit of value 4. The style then
// decides when flags are read relative to the raises. Changes may stay in the cache, so the caller
// has to flush.
void CSPRuleContext::ApplyRule(const ResolvedRule& resolved, const ElementView& e) {
  const SPRule& rule = *resolved.rule;
  // The kinds and conditions first: they read no setting.
  if ((rule.kinds & (1u << e.kind)) == 0 || !e.Meets(rule.conditions) || resolved.count == 0) return;
  switch (rule.style) {
    case SPRuleStyle::kAllAtOnce:
      // The first flag decides for the whole rule: if it is missing, already raised or its test
      // fails, none is raised. Otherwise every flag that exists is raised, without a test of its
      // own.
      if (!ReadsFalse(resolved.names[0]) || !Holds(resolved, 0, e)) return;
      for (size_t i = 0; i < resolved.count; ++i) {
        std::string value;
        if (ReadFlag(resolved.names[i], value)) Raise(resolved.names[i], rule.resolve);
      }
      return;
    case SPRuleStyle::kReadFirst: {
      bool open[kMaxRuleFlags] = {};
      // All flags are read before any is raised. A resolved raise of the first may change the
      // second, and that must not decide whether the second is tested.
      for (size_t i = 0; i < resolved.count; ++i) open[i] = ReadsFalse(resolved.names[i]);
      for (size_t i = 0; i < resolved.count; ++i)
        if (open[i] && Holds(resolved, i, e)) Raise(resolved.names[i], rule.resolve);
      return;
    }
    case SPRuleStyle::kEach:
      break;
  }
  for (size_t i = 0; i < resolved.count; ++i) {
    const std::string& flag = resolved.names[i];
    if (ReadsFalse(flag)) {
      // The keyword for a custom size says nothing about its measurements, so size tests use the
      // macro's limits instead of the candidate lists. Type and other tests of the same rule still
      // go through Holds.
      if (rule.customMacro != nullptr && e.size == kCustomSizeKeyword && IsSizeTest(rule.flags[i].test))
        TestCustomSize(*e.element, flag, rule.customMacro);
      else if (Holds(resolved, i, e))
        Raise(flag, rule.resolve);
    }
    // Runs even when the flag was raised earlier, so the mirror follows it in either case. Both
    // must exist, and equal values are not written again.
    if (!resolved.mirrors[i].empty()) {
      std::string value, mirror;
      if (ReadFlag(flag, value) && ReadFlag(resolved.mirrors[i], mirror) && mirror != value)
        WriteFlag(resolved.mirrors[i], value);
    }
  }
}

// Lowers the flags in the cache only; the caller flushes. Flags that are missing or already
// "False" are left alone.
void CSPRuleContext::ResetFlags() {
  std::string value;
  for (size_t i = 0; i < SpecialPageRuleFlagNames().size(); ++i)
    if (ReadFlagAt(i, value) && value != kFlagFalse) WriteFlagAt(i, kFlagFalse);
}

void CSPRuleContext::ResetSpecialPageRuleFlags() {
  if (m_dataMgr == nullptr) return;
  ResetFlags();
  FlushFlags();
}

// Resets the flags, applies every rule to every element of list 0, then sets the two summary flags
// and flushes. The reset has to come first because rules only act on flags that read "False". An
// empty list still gets the reset and the inserter summary.
void CSPRuleContext::EvaluateSpecialPageRules() {
  if (m_dataMgr == nullptr) return;
  ResetFlags();
  const int32_t id = 0;
  const CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
  if (list == nullptr) {
    FlushFlags();
    return;
  }
  const auto& elements = list->GetElements();
  std::vector<ResolvedRule> rules;
  if (!elements.empty()) {
    rules.reserve(SpecialPageRules().size());
    for (const SPRule& rule : SpecialPageRules()) rules.push_back(Resolve(rule));
  }
  for (const auto& element : elements) {
    const ElementView view(*element);
    // A flag raised for one element is skipped for later ones, which gives the "or" over all
    // elements.
    for (const ResolvedRule& rule : rules) ApplyRule(rule, view);
  }

  // The inserter-tray summary: a cover or insert fed from the inserter.
  std::string value;
  if (ReadFlag(kInserterSummaryFlag, value)) {
    const bool fromInserter = std::any_of(elements.begin(), elements.end(), [](const auto& element) {
      return element->GetKind() != kSPException && element->GetTray8Inserter() == "On";
    });
    // Written either way, so this result replaces whatever the rules left in the flag.
    WriteFlag(kInserterSummaryFlag, fromInserter ? kFlagTrue : kFlagFalse);
  }
  if (!elements.empty() && ReadFlag(kHasSpecialPagesFlag, value)) WriteFlag(kHasSpecialPagesFlag, kFlagTrue);
  FlushFlags();
}

void CSPRuleContext::Run(IDataMgr* dataMgr) {
  const int32_t id = 0;
  const CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
  // The context serves a single run, so cached flags and custom-size limits are not carried over
  // to the next one.
  CSPRuleContext rules(dataMgr, list != nullptr && !list->GetElements().empty());
  rules.EvaluateSpecialPageRules();
}

}  // namespace Qvpf
