/*
 * Collects the invocations that the device description gives for the current options and writes
 * them into the PostScript job in order of their dependency numbers. OnInjection drives it: at the
 * prolog and setup points it builds the entry list afresh from the device model and writes the
 * entries of the matching section. Both setup points also save the public devmode, and each page
 * setup compares the current devmode with that copy to decide whether code must be written again.
 * AddEntry decides whether a feature takes part, joining its option, its invocation and its order
 * dependency.
 */
#include "ps/main/functions/kwlinvocation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

#include "framework/util/units.h"
#include "ps/main/devicemodelmgrps.h"

namespace Qvps {

namespace {

// A decimal number: optional sign, digits with at most one point.
bool IsKwlDecimalNumber(const std::string& token) {
  // At least one digit is required, so an empty token, a lone sign and a lone point all fail.
  // "-12.5" passes, while "1e3" stops at the letter.
  size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < token.size(); ++i) {
    if (token[i] >= '0' && token[i] <= '9') {
      digits = true;
    } else if (token[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

void SortKwlEntries(std::vector<InvocationEntry>& entries) {
  // The sort is stable, so entries with equal order numbers keep the sequence in which they were
  // added.
  std::stable_sort(entries.begin(), entries.end(),
            [](const InvocationEntry& a, const InvocationEntry& b) { return a.order < b.order; });
}

}  // namespace

std::vector<std::string> KWLInvocation::Tokenize(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Trailing blanks leave start at the end of the text, and the length test below then keeps an
    // empty token out.
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string KWLInvocation::FormatPrologFeature(const InvocationEntry& entry) {
  // The opening bracket sets a mark, "stopped" catches an error in the invocation, and
  // "cleartomark" drops whatever it left on the stack, so one failing feature does not end the
  // job.
  return "[{\r\n%%BeginFeature: " + entry.keyword + " " + entry.option + "\r\n" + entry.invocation +
         "\r\n%%EndFeature\r\n} stopped cleartomark\r\n";
}

std::string KWLInvocation::FormatSetupFeature(const InvocationEntry& entry) {
  std::string text = "featurebegin{\r\n%%BeginFeature: " + entry.keyword;
  // The option of a custom size is a row of numbers, not a keyword, and the operands already stand
  // in the invocation.
  if (entry.keyword != "*CustomPageSize") text += " " + entry.option;
  text += "\r\n" + entry.invocation + "\r\n%%EndFeature\r\n}featurecleanup\r\n";
  return text;
}

bool KWLInvocation::GetInvocation(const std::string& feature, const std::string& option, std::string& text) {
  std::vector<std::string> values;
  if (m_deviceModel->GetOptionAttributeList(feature, option, "*Invocation:", values) != S_OK || values.empty())
    return false;
  text = values.front();
  return true;
}

// The custom size's code takes width, height, the two offsets and the feed
// from the stack in the order the core's "ParamCustomPageSize" gives them
// (width first, then height, when it cannot be read). Width first: a
// consumer that does not turn the sheet by the feed number prints the page
// as the person set it, not turned.
std::string KWLInvocation::CustomSizeOperands(const std::string& width, const std::string& length) {
  // Offsets are fixed at 0 and the feed at 1; the caller supplies width and length alone.
  const std::string values[5] = {width, length, "0", "0", "1"};
  int place[5] = {0, 1, 2, 3, 4};
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  constexpr size_t kParam = 3 * sizeof(LONG);  // CUSTOMSIZEPARAM: order, minimum, maximum
  if (m_deviceModel != nullptr &&
      m_deviceModel->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size) ==
          S_OK &&
      data != nullptr && size >= 5 * kParam) {
    LONG order[5];
    for (int p = 0; p < 5; ++p) std::memcpy(&order[p], data + p * kParam, sizeof(LONG));
    // Sorts the indices, not the values. If the description gives width the order 2 and height 1,
    // with 3, 4 and 5 for the rest, place becomes 1, 0, 2, 3, 4 and the text starts with the
    // length. Equal order numbers keep the default sequence.
    std::stable_sort(place, place + 5, [&](int a, int b) { return order[a] < order[b]; });
  }
  std::string text;
  for (int i = 0; i < 5; ++i) text += values[place[i]] + " ";
  return text;
}

bool KWLInvocation::GetCustomPageInvocation(std::string& text) {
  std::string invocation;
  if (m_publicDevmode == nullptr || !GetInvocation("kwlCustomPageSize", "True", invocation)) return false;
  // Takes the size from the public devmode, so the code follows the sheet of the current page.
  text = CustomSizeOperands(std::to_string(Qvpf::TenthsMmToPointsForRender(m_publicDevmode->dmPaperWidth, true)),
                            std::to_string(Qvpf::TenthsMmToPointsForRender(m_publicDevmode->dmPaperLength, true))) +
         "\r\n" + invocation;
  return true;
}

bool KWLInvocation::GetOrderDependency(const std::string& feature, InvocationEntry& entry) {
  std::string asked = feature;
  bool manualFeed = false;
  // Manual feed has its dependency under a feature of its own, but the entry must still be
  // announced as "*InputSlot", so the keyword from the description is replaced further down.
  if (feature == "kwlInputSlot") {
    std::string option;
    if (m_deviceModel->GetOptionString(feature, option) == S_OK && option == "ManualFeed") {
      asked = "kwlManualFeed";
      manualFeed = true;
    }
  }
  std::vector<std::string> values;
  // Naming the base class runs its own version of the call and passes by an override in the
  // print-time manager.
  if (m_deviceModel->CDeviceModelMgr::GetFeatureAttributeList(asked, "*OrderDependency:", values) != S_OK ||
      values.empty())
    return false;
  const std::vector<std::string> tokens = Tokenize(values.front());
  // The value must have exactly three parts, for example "20 AnySetup *Duplex": order, section and
  // keyword. A different count means the feature is not written at all.
  if (tokens.size() != 3) return false;
  // An order that is not a plain number counts as 0, which sorts the entry ahead of those with
  // positive numbers.
  entry.order = IsKwlDecimalNumber(tokens[0]) ? std::strtod(tokens[0].c_str(), nullptr) : 0;
  entry.section = tokens[1];
  entry.keyword = manualFeed ? "*InputSlot" : tokens[2];
  return true;
}

bool KWLInvocation::AddEntry(const std::string& feature, std::vector<InvocationEntry>& entries) {
  // Manual feed is written through kwlInputSlot, so an entry under its own name would repeat it.
  if (m_deviceModel == nullptr || feature == "kwlManualFeed") return false;
  if (feature == "kwlInputSlot") {
    std::string bin;
    // With automatic bin selection no tray code is written.
    if (m_deviceModel->CDeviceModelMgr::GetOptionString("InputBin", bin) == S_OK && bin == "Auto") return false;
  }
  InvocationEntry entry;
  entry.feature = feature;
  bool found = m_deviceModel->CDeviceModelMgr::GetOptionString(feature, entry.option) == S_OK;
  if (found) {
    if (feature == "kwlCustomPageSize") {
      // The five numbers come from the devmode: only numbers become code.
      const std::vector<std::string> tokens = Tokenize(entry.option);
      found = tokens.size() == 5 && std::all_of(tokens.begin(), tokens.end(), IsKwlDecimalNumber);
      std::string invocation;
      // Just the first two numbers are passed on, although all five had to be valid. The
      // assignment inside the condition also drops the entry when the description has no code for
      // a custom size.
      if (found && (found = GetInvocation(feature, "True", invocation)))
        entry.invocation = CustomSizeOperands(tokens[0], tokens[1]) + "\r\n" + invocation;
    } else if (feature == "kwlInputSlot" && entry.option == "ManualFeed") {
      found = GetInvocation("kwlManualFeed", "True", entry.invocation);
    } else {
      found = GetInvocation(feature, entry.option, entry.invocation);
    }
  }
  // When the page size chosen is the custom one, the devmode's size replaces whatever was found
  // above. This can bring in an entry whose own option could not be read, or drop one if no
  // invocation can be made.
  if (feature == "kwlCustomPageSize") {
    std::string pageSize;
    if (m_deviceModel->CDeviceModelMgr::GetOptionString("PageSize", pageSize) == S_OK && pageSize == "CustomPageSize")
      found = GetCustomPageInvocation(entry.invocation);
  }
  if (feature == "kwlPageRegion" && found) {
    // The core keeps no region for a custom size: the region it reads is a
    // stale one, whose code would undo the custom size's.
    std::string pageSize;
    if (m_deviceModel->CDeviceModelMgr::GetOptionString("PageSize", pageSize) == S_OK && pageSize == "CustomPageSize")
      found = false;
  }
  // The dependency comes last because it fills order, section and keyword; an entry lacking any of
  // them never reaches the list.
  if (!found || !GetOrderDependency(feature, entry)) return false;
  entries.push_back(std::move(entry));
  return true;
}

void KWLInvocation::CollectEntries(std::vector<InvocationEntry>& entries) {
  entries.clear();
  if (m_deviceModel == nullptr) return;
  std::list<std::string> names;
  if (m_deviceModel->GetFeatureNameList(names) != S_OK) return;
  // The result is ignored on purpose: a feature with nothing to write simply adds no entry.
  for (const std::string& name : names) AddEntry(name, entries);
  SortKwlEntries(entries);
}

void KWLInvocation::WriteAnySetupEntries(const std::vector<InvocationEntry>& entries, size_t from, size_t to) {
  for (size_t i = from; i < to && i < entries.size(); ++i)
    if (entries[i].section == "AnySetup") WriteString(FormatSetupFeature(entries[i]));
}

void KWLInvocation::SaveDevmode() {
  if (m_publicDevmode != nullptr) m_saved = *m_publicDevmode;
}

void KWLInvocation::RewriteChangedPage() {
  if (m_publicDevmode == nullptr || m_deviceModel == nullptr) return;
  const DEVMODEW& dm = *m_publicDevmode;
  std::vector<InvocationEntry> changed;
  // A change of paper brings in the media type too, along with the features that describe the
  // size.
  if (dm.dmPaperLength != m_saved.dmPaperLength || dm.dmPaperWidth != m_saved.dmPaperWidth ||
      dm.dmPaperSize != m_saved.dmPaperSize) {
    for (const char* feature : {"kwlPageSize", "kwlPageRegion", "kwlCustomPageSize", "kwlMediaType"})
      AddEntry(feature, changed);
  }
  if (dm.dmCollate != m_saved.dmCollate) AddEntry("kwlCollate", changed);
  if (dm.dmDuplex != m_saved.dmDuplex) AddEntry("kwlDuplex", changed);
  if (dm.dmOrientation != m_saved.dmOrientation) AddEntry("kwlOrientation", changed);
  if (dm.dmDefaultSource != m_saved.dmDefaultSource) {
    int32_t perSheet = 0;
    // A new paper source counts only with one page per sheet; otherwise, or if the number cannot
    // be read, it causes no rewriting.
    if (m_deviceModel->GetOptionInt("%PagePerSheet", perSheet) == S_OK && perSheet == 1)
      AddEntry("kwlInputSlot", changed);
  }
  if (changed.empty()) return;
  SortKwlEntries(changed);
  std::vector<InvocationEntry> all;
  CollectEntries(all);
  for (size_t i = 0; i < all.size(); ++i) {
    // Everything from the lowest changed order number onward is written again, not just the
    // changed features, since later code may build on earlier code. With orders 10, 20, 20 and 30
    // and a change at 20, the last three are written if they belong to AnySetup.
    if (all[i].order == changed.front().order) {
      WriteAnySetupEntries(all, i, all.size());
      break;
    }
  }
}

HRESULT KWLInvocation::OnInjection(DWORD index) {
  switch (index) {
    case PSINJECT_BEGINPROLOG: {
      std::vector<InvocationEntry> entries;
      CollectEntries(entries);
      for (const InvocationEntry& entry : entries)
        if (entry.section == "Prolog") WriteString(FormatPrologFeature(entry));
      break;
    }
    case PSINJECT_BEGINSETUP: {
      std::vector<InvocationEntry> entries;
      CollectEntries(entries);
      // Writes up to and including QVOutputMode, or the whole list when that feature has no entry.
      // The end of the setup then writes the full list.
      size_t end = entries.size();
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].feature == "QVOutputMode") {
          end = i + 1;
          break;
        }
      }
      WriteAnySetupEntries(entries, 0, end);
      SaveDevmode();
      break;
    }
    case PSINJECT_ENDSETUP: {
      std::vector<InvocationEntry> entries;
      CollectEntries(entries);
      WriteAnySetupEntries(entries, 0, entries.size());
      SaveDevmode();
      break;
    }
    case PSINJECT_BEGINPAGESETUP:
      // Must come before SaveDevmode, or the page would be compared with itself and no change
      // would be seen.
      RewriteChangedPage();
      SaveDevmode();
      break;
    default:
      break;
  }
  return S_OK;
}

}  // namespace Qvps
