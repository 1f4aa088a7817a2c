// Inserts and exceptions put in page order: what the add-inserts and
// add-exceptions dialogs hand the special-pages list. A list holds at most
// 250 of each, and exception ranges never overlap: a new range wins over
// older ranges of other paper and joins older ranges of its own.
#include <algorithm>

#include "platform/wstring.h"
#include "ui/spmodel/spfeatureread.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/sppagelist.h"

namespace Qvpf {
namespace {

// The stored value keeps pages and quantities in 16 bits.
constexpr int32_t kLargestStoredNumber = 65535;

// A field of the edited elements takes the dialog's value unless its
// no-change flag is on (or unreadable).
bool FieldChanges(IDataMgr* dataMgr, const char* noChangeFlag) { return ReadOption(dataMgr, noChangeFlag) == "Off"; }

// The printing options of both covers go back to their defaults whenever a
// dialog places inserts or exceptions.
void ResetCoverPrinting(IDataMgr* dataMgr) {
  for (const char* feature : {"CoverPrintingOptions", "BackCoverPrintingOptions"}) {
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) == S_OK && !values.empty())
      dataMgr->SetOptionString(feature, values.front());
  }
}

// The greatest page of the page feature: its first "*MaxValue:", at most
// what the value can hold. False when it is missing or negative.
bool ReadGreatestPage(IDataMgr* dataMgr, const char* feature, int32_t& greatest) {
  std::vector<std::string> values;
  if (dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", values) != S_OK || values.empty()) return false;
  greatest = std::min(ReadDecimal(values.front()), kLargestStoredNumber);
  return greatest >= 0;
}

// The page list's pairs with the open bounds replaced (1 and the greatest
// page); false when a pair runs backwards or past the greatest page (the
// dialogs refuse those before, other callers may not).
bool ReadPagePairs(IDataMgr* dataMgr, const char* feature, int32_t greatest, std::vector<PageRange>& pairs) {
  std::string text;
  dataMgr->GetOptionString(feature, text);
  ParsePageList(text, pairs);
  for (PageRange& pair : pairs) {
    if (pair.first == kOpenStartPage) pair.first = 1;
    if (pair.second == kOpenEndPage) pair.second = greatest;
    if (pair.first < 0 || pair.first > pair.second || pair.second > greatest) return false;
  }
  return true;
}

bool IsException(const CSPElement& e) { return e.GetKind() == kSPException; }

// The fields an exception's paper text is made of.
bool SameKeywords(const CSPElement& a, const CSPElement& b) {
  return a.GetPaperSize() == b.GetPaperSize() && a.GetPaperColor() == b.GetPaperColor() &&
         a.GetPaperType() == b.GetPaperType() && a.GetExceptionDuplex() == b.GetExceptionDuplex() &&
         a.GetUnits() == b.GetUnits() && a.GetCustomLength() == b.GetCustomLength() &&
         a.GetCustomWidth() == b.GetCustomWidth();
}

// Whether exceptions have the paper of a model: the same paper text. An
// element with the keywords and sizes of the model, or of the element
// compared last, has the text already known, without asking the data
// manager for it again.
class SamePaper {
 public:
  SamePaper(IDataMgr* dataMgr, const CSPElement& model)
      : m_dataMgr(dataMgr), m_model(model.Clone()), m_text(model.GetPaperText(dataMgr)) {}
  bool operator()(const CSPElement& e) {
    if (SameKeywords(e, *m_model)) return true;
    if (m_last == nullptr || !SameKeywords(e, *m_last)) {
      m_last = e.Clone();
      m_lastSame = e.GetPaperText(m_dataMgr) == m_text;
    }
    return m_lastSame;
  }

 private:
  IDataMgr* m_dataMgr;
  std::unique_ptr<CSPElement> m_model, m_last;
  WString m_text;
  bool m_lastSame = false;
};

// MergeSameExceptions on a group known to be of one paper.
void MergeSorted(CSP_ListViewDisplayInfo::Elements& group) {
  std::stable_sort(group.begin(), group.end(),
                   [](const auto& a, const auto& b) { return a->GetFirstPage() < b->GetFirstPage(); });
  CSP_ListViewDisplayInfo::Elements merged;
  merged.reserve(group.size());
  for (auto& c : group) {
    if (!merged.empty()) {
      CSPElement& p = *merged.back();
      if (c->GetLastPage() <= p.GetLastPage()) continue;  // inside P
      if (int64_t{c->GetFirstPage()} <= int64_t{p.GetLastPage()} + 1) {  // overlapping or touching
        p.SetLastPage(c->GetLastPage());
        continue;
      }
    }
    merged.push_back(std::move(c));
  }
  group = std::move(merged);
}

// The paper fields both add dialogs give their elements.
struct PaperFields {
  std::string size, color, type, units;
  int32_t length = 0, width = 0;
  bool sizeChanges = true, colorChanges = true, typeChanges = true;

  explicit PaperFields(IDataMgr* dataMgr)
      : size(ReadOption(dataMgr, "SPPaperSize")),
        color(ReadOption(dataMgr, "SPPaperColor")),
        type(ReadOption(dataMgr, "SPPaperType")),
        units(ReadOption(dataMgr, "Units")),
        length(ReadInt(dataMgr, "SPCustomPageLength")),
        width(ReadInt(dataMgr, "SPCustomPageWidth")) {}

  // The edit of several elements: the no-change flags keep their fields.
  void ReadNoChangeFlags(IDataMgr* dataMgr) {
    sizeChanges = FieldChanges(dataMgr, "SPPaperSizeNoChange");
    colorChanges = FieldChanges(dataMgr, "SPPaperColorNoChange");
    typeChanges = FieldChanges(dataMgr, "SPPaperTypeNoChange");
  }
  void Apply(CSPElement& e) const {
    if (sizeChanges) e.SetPaperSize(size);
    if (colorChanges) e.SetPaperColor(color);
    if (typeChanges) e.SetPaperType(type);
    e.SetCustomLength(length);
    e.SetCustomWidth(width);
  }
};

struct InsertFields : PaperFields {
  std::string tray, options;
  int32_t quantity = 0;

  explicit InsertFields(IDataMgr* dataMgr)
      : PaperFields(dataMgr),
        tray(ReadOption(dataMgr, "SPTray8Inserter")),
        options(ReadOption(dataMgr, "InsertOptions")),
        quantity(ReadInt(dataMgr, "InsertQuantity")) {}

  bool QuantityFits() const { return quantity >= 0 && quantity <= kLargestStoredNumber; }
  std::unique_ptr<CSPElement> Make(const char* insertOptions, int32_t page) const {
    return std::make_unique<CSP_InsertElement>(insertOptions, size, color, type, tray, units, quantity, page, length,
                                               width, 0);
  }
};

struct ExceptionFields : PaperFields {
  std::string duplex;
  bool duplexChanges = true;

  explicit ExceptionFields(IDataMgr* dataMgr) : PaperFields(dataMgr), duplex(ReadOption(dataMgr, "ExceptionDuplex")) {}

  std::unique_ptr<CSPElement> Make() const {
    auto e = std::make_unique<CSP_ExceptionElement>(size, color, type, units, length, width, 0);
    e->SetExceptionDuplex(duplex);
    return e;
  }
};

}  // namespace

CSP_ListViewDisplayInfo::Elements CSP_ListViewDisplayInfo::CloneElements(const Elements& from) const {
  Elements copy;
  copy.reserve(from.size());
  for (const auto& e : from) copy.push_back(e->Clone());
  return copy;
}

// An edit that gives one element other pages: the element is deleted and
// added again by `add`; a refusal puts the list back, a success leaves the
// list before the edit as the undo list.
int32_t CSP_ListViewDisplayInfo::ReplaceSelected(IDataMgr* dataMgr, int32_t (CSP_ListViewDisplayInfo::*add)(IDataMgr*)) {
  const auto selected = std::find_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->IsSelected(); });
  if (selected == m_elements.end()) return kSPNothingToChange;
  Elements backup = CloneElements(m_elements);
  m_elements.erase(selected);
  const int32_t result = (this->*add)(dataMgr);
  if (result != kSPPlaced) {
    m_elements = std::move(backup);
    return result;
  }
  m_undo = std::move(backup);
  m_modified = true;
  return kSPPlaced;
}

// ---------------------------------------------------------------------------
// Inserts

void CSP_ListViewDisplayInfo::AddAfterInsert(std::unique_ptr<CSPElement> insert) {
  const int32_t page = insert->GetInsertPage();
  const auto place = std::find_if(m_elements.begin(), m_elements.end(), [page](const auto& e) {
    switch (e->GetKind()) {
      case kSPInsert:
        return e->GetInsertOptions() == "After" && e->GetInsertPage() > page;
      case kSPException:
        return e->GetFirstPage() > page;
      default:
        return e->GetKind() == kSPBackCover;
    }
  });
  m_elements.insert(place, std::move(insert));
}

void CSP_ListViewDisplayInfo::AddBeforeInsert(std::unique_ptr<CSPElement> insert) {
  insert->SetInsertOptions("Before");
  insert->SetInsertPage(0);
  if (m_elements.empty()) {
    m_elements.push_back(std::move(insert));
    return;
  }
  switch (m_elements.front()->GetKind()) {
    case kSPFrontCover:
      return;  // a front cover leaves no place before the first page
    case kSPInsert: {
      const auto place = std::find_if(m_elements.begin(), m_elements.end(), [](const auto& e) {
        return e->GetKind() != kSPInsert || e->GetInsertOptions() != "Before";
      });
      m_elements.insert(place, std::move(insert));
      return;
    }
    default:
      m_elements.insert(m_elements.begin(), std::move(insert));
  }
}

// The page-list part of AddInsert, after the common steps.
int32_t CSP_ListViewDisplayInfo::AddInsertPages(IDataMgr* dataMgr) {
  const InsertFields fields(dataMgr);
  int32_t greatest = 0;
  std::vector<PageRange> pairs;
  if (!fields.QuantityFits() || !ReadGreatestPage(dataMgr, "InsertPages", greatest) ||
      !ReadPagePairs(dataMgr, "InsertPages", greatest, pairs))
    return kSPRefused;
  int64_t count = static_cast<int64_t>(Count(kSPInsert));
  for (const PageRange& pair : pairs) count += int64_t{pair.second} - pair.first + 1;
  if (count > static_cast<int64_t>(kMaxInserts)) return kSPRefused;
  // What the feature cannot hold is refused here, before the list changes:
  // a list stored cut, or not at all, would lose what the person added.
  const int64_t added = count - static_cast<int64_t>(Count(kSPInsert));
  if (static_cast<int64_t>(WrittenSize()) + added * kInsertRecordSize > static_cast<int64_t>(FieldSize(dataMgr)))
    return kSPRefused;

  SnapshotForUndo();
  for (const PageRange& pair : pairs)
    for (int32_t page = std::max(pair.first, 1); page <= pair.second; ++page) AddAfterInsert(fields.Make("After", page));
  for (const PageRange& pair : pairs)
    if (pair.first == 0) AddBeforeInsert(fields.Make("Before", 0));
  m_modified = true;
  return kSPPlaced;
}

int32_t CSP_ListViewDisplayInfo::AddInsert(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return kSPRefused;
  const InsertFields fields(dataMgr);
  ResetCoverPrinting(dataMgr);
  if (fields.options == "Before") {
    // The value holds 250 inserts; a Before insert counts as one.
    if (!fields.QuantityFits() || Count(kSPInsert) >= kMaxInserts ||
        WrittenSize() + kInsertRecordSize > FieldSize(dataMgr))
      return kSPRefused;
    SnapshotForUndo();
    AddBeforeInsert(fields.Make("Before", 0));
    m_modified = true;
    return kSPPlaced;
  }
  return AddInsertPages(dataMgr);
}

bool CSP_ListViewDisplayInfo::CheckInsertPages(IDataMgr* dataMgr, const CSPElement* insert) const {
  if (dataMgr == nullptr || insert == nullptr) return true;
  std::vector<PageRange> pairs;
  ParsePageList(ReadOption(dataMgr, "InsertPages"), pairs);
  return !(pairs.size() == 1 && pairs.front().first == insert->GetInsertPage());
}

int32_t CSP_ListViewDisplayInfo::UpdateInserts(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return kSPRefused;
  InsertFields fields(dataMgr);
  fields.ReadNoChangeFlags(dataMgr);
  ResetCoverPrinting(dataMgr);
  int32_t count = 0;
  if (GetSelectedKind(&count) != kSPInsert) return kSPWrongSelection;
  if (count < 1) return kSPNothingToChange;

  if (count == 1) {
    const auto selected = std::find_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->IsSelected(); });
    // Moved to other pages: added again.
    if (CheckInsertPages(dataMgr, selected->get())) return ReplaceSelected(dataMgr, &CSP_ListViewDisplayInfo::AddInsert);
  }
  if (!fields.QuantityFits()) return kSPRefused;
  SnapshotForUndo();
  for (auto& e : m_elements) {
    if (!e->IsSelected()) continue;
    fields.Apply(*e);
    e->SetInsertQuantity(fields.quantity);
    e->SetTray8Inserter(fields.tray);
  }
  m_modified = true;
  return kSPPlaced;
}

// ---------------------------------------------------------------------------
// Exceptions

int32_t CSP_ListViewDisplayInfo::MergeSameExceptions(IDataMgr* dataMgr, Elements& group) {
  if (group.empty()) return kSPPlaced;
  SamePaper samePaper(dataMgr, *group.front());
  for (const auto& e : group)
    if (!IsException(*e) || !samePaper(*e)) return kSPNotAlike;
  MergeSorted(group);
  return kSPPlaced;
}

void CSP_ListViewDisplayInfo::ResolveOverlaps(Elements& older, Elements& newer) {
  size_t cursor = 0;
  for (auto& next : older) {
    std::unique_ptr<CSPElement> q = std::move(next);
    while (q != nullptr) {
      if (cursor >= newer.size()) {
        newer.push_back(std::move(q));
        break;
      }
      const CSPElement& r = *newer[cursor];
      const int32_t qFirst = q->GetFirstPage(), qLast = q->GetLastPage();
      const int32_t rFirst = r.GetFirstPage(), rLast = r.GetLastPage();
      if (qFirst >= rFirst && qLast <= rLast) {
        q.reset();  // covered by the newer range
      } else if (qFirst < rFirst && qLast > rLast) {
        // Split around R: the part before goes in front of it, the part
        // after is compared next.
        std::unique_ptr<CSPElement> rest = q->Clone();
        rest->SetFirstPage(rLast + 1);
        q->SetLastPage(rFirst - 1);
        newer.insert(newer.begin() + static_cast<ptrdiff_t>(cursor), std::move(q));
        cursor += 2;
        q = std::move(rest);
      } else if (qFirst < rFirst && qLast >= rFirst) {
        q->SetLastPage(rFirst - 1);
        newer.insert(newer.begin() + static_cast<ptrdiff_t>(cursor), std::move(q));
        ++cursor;
      } else if (qFirst >= rFirst && qFirst <= rLast) {
        q->SetFirstPage(rLast + 1);
        ++cursor;
      } else if (qFirst > rLast) {
        ++cursor;
      } else {
        newer.insert(newer.begin() + static_cast<ptrdiff_t>(cursor), std::move(q));
        ++cursor;
      }
    }
  }
  older.clear();
}

void CSP_ListViewDisplayInfo::InsertExceptions(Elements& group) {
  if (m_elements.empty()) {
    m_elements = std::move(group);
    group.clear();
    return;
  }
  Elements list;
  list.reserve(m_elements.size() + group.size());
  size_t at = 0;
  for (auto& e : group) {
    const int32_t first = e->GetFirstPage();
    while (at < m_elements.size()) {
      const CSPElement& next = *m_elements[at];
      if (next.GetKind() == kSPBackCover || (next.GetKind() == kSPInsert && next.GetInsertPage() >= first)) break;
      list.push_back(std::move(m_elements[at++]));
    }
    list.push_back(std::move(e));
  }
  while (at < m_elements.size()) list.push_back(std::move(m_elements[at++]));
  m_elements = std::move(list);
  group.clear();
}

void CSP_ListViewDisplayInfo::TakeExceptions(IDataMgr* dataMgr, const CSPElement& paper, Elements& same,
                                             Elements& other, Elements* selected) {
  SamePaper samePaper(dataMgr, paper);
  Elements rest;
  rest.reserve(m_elements.size());
  for (auto& e : m_elements) {
    if (!IsException(*e))
      rest.push_back(std::move(e));
    else if (selected != nullptr && e->IsSelected())
      selected->push_back(std::move(e));
    else if (samePaper(*e))
      same.push_back(std::move(e));
    else
      other.push_back(std::move(e));
  }
  m_elements = std::move(rest);
}

// The merged exceptions into the list, or, when more than the value holds,
// the list back from the snapshot and the undo list as it was before it.
int32_t CSP_ListViewDisplayInfo::PlaceExceptions(IDataMgr* dataMgr, Elements& group, Elements& savedUndo) {
  // The list holds the covers and inserts alone here.
  if (group.size() > kMaxExceptions ||
      WrittenSize() + group.size() * kExceptionRecordSize > FieldSize(dataMgr)) {
    m_elements = std::move(m_undo);
    m_undo = std::move(savedUndo);
    return kSPTooManyExceptions;
  }
  InsertExceptions(group);
  m_modified = true;
  return kSPPlaced;
}

int32_t CSP_ListViewDisplayInfo::AddException(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return kSPRefused;
  const ExceptionFields fields(dataMgr);
  ResetCoverPrinting(dataMgr);
  // The page list is checked before anything moves: a refusal leaves the
  // list and its undo as they were.
  int32_t greatest = 0;
  std::vector<PageRange> pairs;
  if (!ReadGreatestPage(dataMgr, "ExceptionPages", greatest) ||
      !ReadPagePairs(dataMgr, "ExceptionPages", greatest, pairs))
    return kSPRefused;

  Elements savedUndo = std::move(m_undo);
  SnapshotForUndo();
  const std::unique_ptr<CSPElement> model = fields.Make();
  Elements same, other;
  TakeExceptions(dataMgr, *model, same, other, nullptr);
  for (const PageRange& pair : pairs) {
    std::unique_ptr<CSPElement> e = model->Clone();
    e->SetFirstPage(pair.first);
    e->SetLastPage(pair.second);
    same.push_back(std::move(e));
  }
  MergeSorted(same);
  ResolveOverlaps(other, same);
  return PlaceExceptions(dataMgr, same, savedUndo);
}

int32_t CSP_ListViewDisplayInfo::UpdateExceptions(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return kSPRefused;
  ExceptionFields fields(dataMgr);
  fields.ReadNoChangeFlags(dataMgr);
  fields.duplexChanges = FieldChanges(dataMgr, "ExceptionDuplexNoChange");
  ResetCoverPrinting(dataMgr);
  int32_t count = 0;
  if (GetSelectedKind(&count) != kSPException) return kSPWrongSelection;
  if (count < 1) return kSPNoExceptionSelected;

  if (count == 1) {
    // Placed again from the page list.
    SnapshotForUndo();
    return ReplaceSelected(dataMgr, &CSP_ListViewDisplayInfo::AddException);
  }

  Elements savedUndo = std::move(m_undo);
  SnapshotForUndo();
  for (auto& e : m_elements) {
    if (!e->IsSelected()) continue;
    fields.Apply(*e);
    if (fields.duplexChanges) e->SetExceptionDuplex(fields.duplex);
  }
  const auto first = std::find_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->IsSelected(); });
  Elements changed, same, other;
  TakeExceptions(dataMgr, **first, same, other, &changed);
  for (auto& x : changed) {
    SamePaper samePaper(dataMgr, *x);
    Elements rest;
    for (auto& e : other) (samePaper(*e) ? same : rest).push_back(std::move(e));
    other = std::move(rest);
    same.push_back(std::move(x));
    MergeSorted(same);
    ResolveOverlaps(other, same);
    other = std::move(same);
    same.clear();
  }
  // Edited ranges can split older ones: the value still holds only 250.
  return PlaceExceptions(dataMgr, other, savedUndo);
}

}  // namespace Qvpf
