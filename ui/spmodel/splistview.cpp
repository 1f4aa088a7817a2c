// The special-pages list's own operations: state queries, deletes, moves,
// the one-step undo and the covers.
#include <algorithm>

#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spfeatureread.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

// Works on the ordered m_elements list, in which a cover counts as such only at its own end.
// Deletes, moves and cover changes first put the old entries into m_undo, then edit the list and
// set m_modified; Undo moves m_undo back. None of them sets m_mode, so the caller records the kind
// of change through SetMode before CanUndo or Undo will act on it. Paths that can change the
// covers end in SyncCoverOptions, which writes the list's state to "CoverOptions", while
// ApplyCoverOptions goes the other way and rebuilds the covers from that setting.
constexpr int32_t kDimmed = 8;

bool IsCover(const CSPElement& e) { return e.GetKind() == kSPFrontCover || e.GetKind() == kSPBackCover; }

}  // namespace

size_t CSP_ListViewDisplayInfo::Count(int32_t kind) const {
  return static_cast<size_t>(std::count_if(m_elements.begin(), m_elements.end(),
                                           [kind](const auto& e) { return e->GetKind() == kind; }));
}

// Looks at the first element alone, so code that inserts must keep a front cover at index 0;
// HasBackCover relies on the last place in the same way.
bool CSP_ListViewDisplayInfo::HasFrontCover() const {
  return !m_elements.empty() && m_elements.front()->GetKind() == kSPFrontCover;
}

bool CSP_ListViewDisplayInfo::HasBackCover() const {
  return !m_elements.empty() && m_elements.back()->GetKind() == kSPBackCover;
}

// The index must be in range, and other selected elements stay selected.
void CSP_ListViewDisplayInfo::Select(size_t index) { m_elements[index]->SetListState(kSPSelected); }

bool CSP_ListViewDisplayInfo::HasSelection() const {
  return std::any_of(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->IsSelected(); });
}

// The first selected element sets the kind and later ones can only turn it into kSPMixedKinds,
// which then sticks. Front and back cover count as one kind: both selected give kSPFrontCover with
// a count of 2, and an insert selected as well gives kSPMixedKinds with 3. With nothing selected
// the answer is kSPMixedKinds and 0.
int32_t CSP_ListViewDisplayInfo::GetSelectedKind(int32_t* count) const {
  int32_t selected = 0;
  int32_t kind = kSPMixedKinds;
  for (const auto& e : m_elements) {
    if (!e->IsSelected()) continue;
    if (selected++ == 0) {
      kind = e->GetKind();
    } else if (kind != kSPMixedKinds) {
      const bool bothCovers = (kind == kSPFrontCover || kind == kSPBackCover) && IsCover(*e);
      if (!bothCovers && e->GetKind() != kind) kind = kSPMixedKinds;
    }
  }
  // The count includes the elements of a mixed selection; callers that need only the kind may pass
  // null.
  if (count != nullptr) *count = selected;
  return kind;
}

bool CSP_ListViewDisplayInfo::HasSingleKindSelection() const {
  int32_t count = 0;
  return GetSelectedKind(&count) != kSPMixedKinds && count > 0;
}

bool CSP_ListViewDisplayInfo::IsEditingSeveralEntries() const {
  int32_t count = 0;
  const int32_t kind = GetSelectedKind(&count);
  return m_operation == kSPOpEdit && (kind == kSPInsert || kind == kSPException) && count > 1;
}

// Tests the entries in m_undo, not the current ones, because those are what an undo would bring
// back. One dimmed "OpenAdd..." feature or one constrained element is enough to block it. Without
// a data manager only the feature test is skipped.
bool CSP_ListViewDisplayInfo::HasConstraintViolation(IDataMgr* dataMgr) const {
  for (const auto& e : m_undo) {
    const char* flag = IsCover(*e) ? "OpenAddCovers" : e->GetKind() == kSPInsert ? "OpenAddInserts" : "OpenAddExceptions";
    if (dataMgr != nullptr && dataMgr->GetFeatureConstraintKind(flag) == kDimmed) return true;
    if (CSPConstraintMgr::GetInstance().IsElementConstrained(e.get())) return true;
  }
  return false;
}

bool CSP_ListViewDisplayInfo::CanUndo(IDataMgr* dataMgr) const {
  return m_mode != kSPModeNone && m_mode != kSPModeUndone && !HasConstraintViolation(dataMgr);
}

// Every element of [from, to] is an insert at `position`.
bool CSP_ListViewDisplayInfo::InsertRun(size_t from, size_t to, const WString& position,
                                        IDataMgr* dataMgr) const {
  // The upper bound is inclusive, so callers must make sure that `to` is a valid index.
  for (size_t i = from; i <= to; ++i)
    if (m_elements[i]->GetKind() != kSPInsert || m_elements[i]->GetPagesText(dataMgr) != position) return false;
  return true;
}

// The range tested runs from the element above the first selected one to the last selected one,
// including unselected entries between. With 2 and 4 selected, elements 1 to 4 must all be inserts
// with the same pages text, so a move never changes the page an insert belongs to.
bool CSP_ListViewDisplayInfo::CanMoveUp(IDataMgr* dataMgr) const {
  size_t first = m_elements.size(), last = 0;
  for (size_t i = 0; i < m_elements.size(); ++i)
    if (m_elements[i]->IsSelected()) first = std::min(first, i), last = i;
  if (first == m_elements.size() || first == 0) return false;
  return InsertRun(first - 1, last, m_elements[first]->GetPagesText(dataMgr), dataMgr);
}

bool CSP_ListViewDisplayInfo::CanMoveDown(IDataMgr* dataMgr) const {
  size_t first = m_elements.size(), last = 0;
  for (size_t i = 0; i < m_elements.size(); ++i)
    if (m_elements[i]->IsSelected()) first = std::min(first, i), last = i;
  // `first` still at the list's size means nothing is selected; the second test refuses when the
  // last element is selected, as nothing lies below it.
  if (first == m_elements.size() || last + 1 == m_elements.size()) return false;
  return InsertRun(first, last + 1, m_elements[first]->GetPagesText(dataMgr), dataMgr);
}

// Pages 3 to 3 give "3" and pages 3 to 5 give "3-5"; null or an element of another kind gives an
// empty text.
std::string CSP_ListViewDisplayInfo::GetExceptionPagesText(const CSPElement* element) const {
  if (element == nullptr || element->GetKind() != kSPException) return {};
  const std::string first = std::to_string(element->GetFirstPage());
  return element->GetFirstPage() == element->GetLastPage() ? first
                                                           : first + "-" + std::to_string(element->GetLastPage());
}

bool CSP_ListViewDisplayInfo::RefreshNumberInSequence(IDataMgr* dataMgr) {
  const int32_t before = m_numberInSequence;
  m_numberInSequence = ReadInt(dataMgr, "NumberInSequence");
  return m_numberInSequence != before;
}

// Drops the undo list too, so nothing cleared here can be undone. Pointers obtained from Serialize
// end with m_value. The code maps and m_numberInSequence are kept.
void CSP_ListViewDisplayInfo::Clear() {
  m_value.clear();
  m_hasValue = false;
  m_elements.clear();
  m_undo.clear();
  m_mode = kSPModeNone;
  m_operation = kSPOpNone;
  m_modified = false;
}

CSP_ListViewDisplayInfo::Elements CSP_ListViewDisplayInfo::CopyElements() const {
  Elements copy;
  for (const auto& e : m_elements) copy.push_back(e->Clone());
  return copy;
}

bool CSP_ListViewDisplayInfo::HasElementsOf(const Elements& copy) const {
  // The sizes must be compared first: this form of std::equal takes its length from `copy` alone
  // and would read past the end of a shorter m_elements.
  return copy.size() == m_elements.size() &&
         std::equal(copy.begin(), copy.end(), m_elements.begin(),
                    [](const auto& a, const auto& b) { return !a->IsDifferent(b.get()); });
}

// Clones the elements, since the list's own objects are changed or destroyed by the edit that
// follows. The earlier snapshot is lost, which limits undo to one step.
void CSP_ListViewDisplayInfo::SnapshotForUndo() {
  m_undo.clear();
  for (const auto& e : m_elements) m_undo.push_back(e->Clone());
}

bool CSP_ListViewDisplayInfo::DeleteSelected() {
  if (m_elements.empty() || !HasSelection()) return false;
  SnapshotForUndo();
  bool followerSelected = false;
  bool previousDeleted = false;
  Elements kept;
  for (auto& e : m_elements) {
    if (e->IsSelected()) {
      previousDeleted = true;
      continue;
    }
    // The first survivor behind a deleted run takes over the selection. From a, B, c, D, e with B
    // and D selected, c becomes selected and e does not.
    if (previousDeleted && !followerSelected) {
      e->SetListState(kSPSelected);
      followerSelected = true;
    }
    previousDeleted = false;
    kept.push_back(std::move(e));
  }
  m_elements = std::move(kept);
  // Reached without a follower when the deleted run was at the end; the selection then goes to the
  // top of the list.
  if (!followerSelected && !m_elements.empty()) Select(0);
  m_modified = true;
  return true;
}

bool CSP_ListViewDisplayInfo::DeleteSelectedAndSync(IDataMgr* dataMgr) {
  const bool deleted = DeleteSelected();
  // Runs after the delete because it reads the covers that are left, and runs even when nothing
  // was deleted.
  SyncCoverOptions(dataMgr);
  return deleted;
}

bool CSP_ListViewDisplayInfo::DeleteAll() {
  if (m_elements.empty()) return false;
  // The elements themselves become the undo list, so no clones are needed. A moved-from vector has
  // unspecified content, hence the clear after it.
  m_undo = std::move(m_elements);
  m_elements.clear();
  m_modified = true;
  return true;
}

bool CSP_ListViewDisplayInfo::DeleteAllAndSync(IDataMgr* dataMgr) {
  // With no value held yet, the stored list is read first so that its entries can reach the undo
  // list.
  if (!m_hasValue) LoadFromSettings(dataMgr);
  const bool deleted = DeleteAll();
  SyncCoverOptions(dataMgr);
  return deleted;
}

// Each selected block changes places with the one unselected element above it; a block already at
// the top stays. From a, B, C, d, E the result is B, C, a, E, d. The order rules are not checked
// here, so callers ask CanMoveUp first.
bool CSP_ListViewDisplayInfo::MoveSelectedUp() {
  SnapshotForUndo();
  for (size_t i = 1; i < m_elements.size(); ++i)
    if (m_elements[i]->IsSelected() && !m_elements[i - 1]->IsSelected()) {
      // The selected block that starts here moves before the element above.
      size_t end = i;
      while (end < m_elements.size() && m_elements[end]->IsSelected()) ++end;
      std::rotate(m_elements.begin() + static_cast<ptrdiff_t>(i - 1), m_elements.begin() + static_cast<ptrdiff_t>(i),
                  m_elements.begin() + static_cast<ptrdiff_t>(end));
      // Index `end` is past the block and unselected, so the loop's increment may skip it.
      i = end;
    }
  m_modified = true;
  return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectedDown() {
  SnapshotForUndo();
  // Runs from the bottom up, so that a block already moved is not met again.
  for (size_t i = m_elements.size(); i-- > 1;)
    if (m_elements[i - 1]->IsSelected() && !m_elements[i]->IsSelected()) {
      size_t begin = i - 1;
      while (begin > 0 && m_elements[begin - 1]->IsSelected()) --begin;
      std::rotate(m_elements.begin() + static_cast<ptrdiff_t>(begin), m_elements.begin() + static_cast<ptrdiff_t>(i),
                  m_elements.begin() + static_cast<ptrdiff_t>(i + 1));
      // The element from below now sits at `begin`; the loop's decrement continues there, with the
      // unselected element as the lower neighbour.
      i = begin + 1;
    }
  m_modified = true;
  return true;
}

// Leaves m_mode as it is. The caller must set kSPModeUndone afterwards, because a second call
// would move the emptied undo list over the elements.
bool CSP_ListViewDisplayInfo::Undo(IDataMgr* dataMgr) {
  if (m_mode == kSPModeNone || m_mode == kSPModeUndone) return false;
  if ((m_mode == kSPModeCovers || m_mode == kSPModeInsertsAdded || m_mode == kSPModeExceptionsAdded) &&
      !m_undo.empty()) {
    // The selection goes to the element before the first one added.
    for (auto& u : m_undo) u->SetListState(0);
    size_t previousMatch = 0;
    bool unmatched = false;
    for (const auto& e : m_elements) {
      // Walks the current list until an entry has no equal in the old one. With old a, b and
      // current a, b, X, the last match is b at index 1, which gets the selection; an addition at
      // the very top leaves index 0.
      const auto match = std::find_if(m_undo.begin(), m_undo.end(), [&e](const auto& u) { return !u->IsDifferent(e.get()); });
      if (match == m_undo.end()) {
        unmatched = true;
        break;
      }
      previousMatch = static_cast<size_t>(match - m_undo.begin());
    }
    m_undo[unmatched ? previousMatch : 0]->SetListState(kSPSelected);
  }
  m_elements = std::move(m_undo);
  m_undo.clear();
  LinkCoverSelection();
  m_modified = true;
  SyncCoverOptions(dataMgr);
  return true;
}

// Makes the two covers selected together when either is; with only one cover present nothing
// changes.
void CSP_ListViewDisplayInfo::LinkCoverSelection() {
  if (!HasBackCover() || !HasFrontCover()) return;
  CSPElement& back = *m_elements.back();
  CSPElement& front = *m_elements.front();
  if (back.IsSelected())
    front.SetListState(kSPSelected);
  else if (front.IsSelected())
    back.SetListState(kSPSelected);
}

void CSP_ListViewDisplayInfo::SyncCoverOptions(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  // The front cover's keyword is enough when both exist, since ApplyBoth gives the same keyword to
  // both.
  const std::string options = HasFrontCover() ? m_elements.front()->GetCoverOptions()
                              : HasBackCover() ? m_elements.back()->GetCoverOptions()
                                               : std::string("None");
  dataMgr->SetOptionString("CoverOptions", options);
}

// ---------------------------------------------------------------------------
// Covers

std::unique_ptr<CSP_CoverElement> CSP_ListViewDisplayInfo::NewCover(IDataMgr* dataMgr, int32_t kind,
                                                                    const std::string& options) const {
  const bool front = kind == kSPFrontCover;
  return std::make_unique<CSP_CoverElement>(
      options, ReadOption(dataMgr, front ? "SPPaperSize" : "SPPaperSize2nd"),
      ReadOption(dataMgr, front ? "SPPaperColor" : "SPPaperColor2nd"),
      ReadOption(dataMgr, front ? "SPPaperType" : "SPPaperType2nd"),
      ReadOption(dataMgr, front ? "CoverPrintingOptions" : "BackCoverPrintingOptions"),
      ReadOption(dataMgr, front ? "SPTray8Inserter" : "SPTray8Inserter2nd"), ReadOption(dataMgr, "Units"),
      ReadInt(dataMgr, front ? "SPCustomPageLength" : "SPCustomPageLength2nd"),
      ReadInt(dataMgr, front ? "SPCustomPageWidth" : "SPCustomPageWidth2nd"), kind, 0);
}

// Any other keyword ends up in ApplyBoth, which ignores what it does not know. No size test is
// made here, so CoversFit has to be asked beforehand.
int32_t CSP_ListViewDisplayInfo::ApplyCoverOptions(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return 0;
  const std::string options = ReadOption(dataMgr, "CoverOptions");
  if (options == "None")
    RemoveCovers();
  else if (options == "FrontOnly")
    ApplyFrontOnly(dataMgr);
  else if (options == "BackOnly")
    ApplyBackOnly(dataMgr);
  else
    ApplyBoth(dataMgr);
  return 0;
}

bool CSP_ListViewDisplayInfo::CoversFit(IDataMgr* dataMgr) const {
  if (dataMgr == nullptr) return true;
  const std::string options = ReadOption(dataMgr, "CoverOptions");
  const size_t covers = options == "None" ? 0 : options == "FrontOnly" || options == "BackOnly" ? 1 : 2;
  const size_t held = (HasFrontCover() ? 1 : 0) + (HasBackCover() ? 1 : 0);
  // A new front cover may also drop the inserts before the first page; the
  // count leaves them in, so a list that only fits without them is refused.
  return WrittenSize() - held * kCoverRecordSize + covers * kCoverRecordSize <= FieldSize(dataMgr);
}

bool CSP_ListViewDisplayInfo::RemoveCovers() {
  if (!HasFrontCover() && !HasBackCover()) return false;
  SnapshotForUndo();
  // The back cover is looked up again after this erase, which also covers a list left empty by it.
  if (HasFrontCover()) m_elements.erase(m_elements.begin());
  if (HasBackCover()) m_elements.pop_back();
  m_modified = true;
  return true;
}

void CSP_ListViewDisplayInfo::RemoveBeforeInserts() {
  // Stops at the first element that is no page-0 insert, so it has no effect while a front cover
  // still leads the list.
  while (!m_elements.empty() && m_elements.front()->GetKind() == kSPInsert && m_elements.front()->GetInsertPage() == 0)
    m_elements.erase(m_elements.begin());
}

void CSP_ListViewDisplayInfo::ApplyFrontOnly(IDataMgr* dataMgr) {
  const std::string options = ReadOption(dataMgr, "CoverOptions");
  if (options != "FrontOnly") return;
  auto cover = NewCover(dataMgr, kSPFrontCover, options);
  // Both flags are taken before any erase, as removing elements changes what stands at the ends.
  const bool front = HasFrontCover(), back = HasBackCover();
  // An identical cover returns before the snapshot, which keeps the earlier undo list and the
  // modified flag.
  if (front && !back && !cover->IsDifferent(m_elements.front().get())) return;
  SnapshotForUndo();
  if (front) m_elements.erase(m_elements.begin());
  if (back) m_elements.pop_back();
  if (!front) RemoveBeforeInserts();
  m_elements.insert(m_elements.begin(), std::move(cover));
  m_modified = true;
}

// Unlike the two front cover cases, inserts before the first page are kept.
void CSP_ListViewDisplayInfo::ApplyBackOnly(IDataMgr* dataMgr) {
  const std::string options = ReadOption(dataMgr, "CoverOptions");
  if (options != "BackOnly") return;
  auto cover = NewCover(dataMgr, kSPBackCover, options);
  const bool front = HasFrontCover(), back = HasBackCover();
  if (back && !front && !cover->IsDifferent(m_elements.back().get())) return;
  SnapshotForUndo();
  if (front) m_elements.erase(m_elements.begin());
  if (back) m_elements.pop_back();
  m_elements.push_back(std::move(cover));
  m_modified = true;
}

void CSP_ListViewDisplayInfo::ApplyBoth(IDataMgr* dataMgr) {
  const std::string options = ReadOption(dataMgr, "CoverOptions");
  if (options != "Both" && options != "BothDifferent") return;
  auto frontCover = NewCover(dataMgr, kSPFrontCover, options);
  auto backCover = NewCover(dataMgr, kSPBackCover, options);
  const bool front = HasFrontCover(), back = HasBackCover();
  if (front && back && !frontCover->IsDifferent(m_elements.front().get()) &&
      !backCover->IsDifferent(m_elements.back().get()))
    return;
  SnapshotForUndo();
  if (front) m_elements.erase(m_elements.begin());
  if (back) m_elements.pop_back();
  // Has to come before the new front cover is inserted, which would hide those inserts from the
  // loop.
  if (!front) RemoveBeforeInserts();
  m_elements.insert(m_elements.begin(), std::move(frontCover));
  m_elements.push_back(std::move(backCover));
  m_modified = true;
}

// The front cover of a "Both" pair stays, as its keyword differs.
bool CSP_ListViewDisplayInfo::RemoveFrontOnlyCover() {
  if (!HasFrontCover() || m_elements.front()->GetCoverOptions() != "FrontOnly") return false;
  m_elements.erase(m_elements.begin());
  return true;
}

}  // namespace Qvpf
