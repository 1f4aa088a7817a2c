// A document's special pages as the user interface works on them: the
// ordered elements (front cover, inserts and exceptions by page, back
// cover), a one-step undo list, the stored value's buffer, its parsed
// records and the code maps that turn option keywords into the value's
// numbers, and the state the summary list, its buttons and the add dialogs
// share. The lists live in the special-pages registry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/plugin/specialpagerecords.h"
#include "platform/wstring.h"
#include "ui/spmodel/spelement.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;

// The size of the stored value: count, two covers, 250 inserts, 250
// exceptions and the end byte.
inline constexpr DWORD kSpecialPagesValueSize = kSpecialPagesWrittenSize;
inline constexpr size_t kMaxInserts = kMaxSpecialPageInserts, kMaxExceptions = kMaxSpecialPageExceptions;

// The last change, which undo takes back.
enum SPMode : int32_t {
  kSPModeNone = 0,
  kSPModeCovers = 1,
  kSPModeInsertsAdded = 2,
  kSPModeExceptionsAdded = 3,
  kSPModeEdited = 4,
  kSPModeDeleted = 5,
  kSPModeAllDeleted = 6,
  kSPModeUndone = 7,
  kSPModeMoved = 8,
};
// What the add dialog being opened is for.
enum SPOperation : int32_t { kSPOpNone = 0, kSPOpAddCovers = 1, kSPOpAddInserts = 2, kSPOpAddExceptions = 3,
                             kSPOpEdit = 4 };
// GetSelectedKind's answer for nothing selected, or kinds that do not go
// together.
inline constexpr int32_t kSPMixedKinds = 5;

// The results of the add dialogs' placement operations.
enum SPPlacementResult : int32_t {
  kSPPlaced = 0,
  kSPRefused = 1,        // no usable greatest page, a bad page list or quantity, too many inserts
  kSPNotAlike = 2,       // MergeSameExceptions: the group mixes papers or kinds
  kSPTooManyExceptions = 3,
  kSPNoExceptionSelected = 4,
  kSPWrongSelection = 5,  // the selection is not only of the edited kind
  kSPNothingToChange = 6,
};

// Code -> option keyword of one family of features.
using OptionCodeMap = std::map<uint16_t, std::string>;

class CSP_ListViewDisplayInfo {
 public:
  using Elements = std::vector<std::unique_ptr<CSPElement>>;

  CSP_ListViewDisplayInfo() = default;
  virtual ~CSP_ListViewDisplayInfo() = default;
  CSP_ListViewDisplayInfo(const CSP_ListViewDisplayInfo&) = delete;
  CSP_ListViewDisplayInfo& operator=(const CSP_ListViewDisplayInfo&) = delete;

  virtual int32_t GetMode() const { return m_mode; }
  virtual void SetMode(const int32_t* mode) { m_mode = *mode; }
  virtual int32_t GetOperation() const { return m_operation; }
  virtual void SetOperation(const int32_t* operation) { m_operation = *operation; }
  virtual bool DeleteSelectedAndSync(IDataMgr* dataMgr);
  virtual bool DeleteAllAndSync(IDataMgr* dataMgr);
  virtual bool Undo(IDataMgr* dataMgr);
  virtual bool MoveSelectedUp();
  virtual bool MoveSelectedDown();
  virtual bool HasSingleKindSelection() const;
  virtual bool CanMoveUp(IDataMgr* dataMgr) const;
  virtual bool CanMoveDown(IDataMgr* dataMgr) const;
  virtual bool CanUndo(IDataMgr* dataMgr) const;
  virtual bool HasSelection() const;
  virtual bool HasElements() const { return !m_elements.empty(); }
  virtual bool CanAddInsert() const { return Count(kSPInsert) < kMaxInserts; }
  virtual bool CanAddException() const { return Count(kSPException) < kMaxExceptions; }
  virtual int32_t GetSelectedKind(int32_t* count) const;
  virtual int32_t ApplyCoverOptions(IDataMgr* dataMgr);
  virtual bool RemoveFrontOnlyCover();
  virtual void LinkCoverSelection();
  virtual bool IsModified() const { return m_modified; }
  virtual bool RefreshNumberInSequence(IDataMgr* dataMgr);
  virtual void SetModified(bool modified) { m_modified = modified; }
  // The stored value of the elements: m_value, 8,283 bytes, owned by the
  // list until it reads or writes a value again.
  virtual const BYTE* Serialize(DWORD* size);
  virtual bool LoadFromSettings(IDataMgr* dataMgr);
  // True when the value differed from the one held and the list was
  // rebuilt from it.
  virtual bool Deserialize(IDataMgr* dataMgr, std::vector<BYTE> value);
  // Serializes the elements and stores the value; where the feature holds
  // fewer bytes than the written size, the records and their end byte
  // alone (the store fills the rest with zeros). Fails, storing nothing,
  // when the records do not fit the feature.
  virtual HRESULT Store(IDataMgr* dataMgr);
  // The bytes "SpecialPagesSummary" holds: its declared size, at most the
  // written size (the written size when the feature does not say).
  static size_t FieldSize(IDataMgr* dataMgr);
  // The bytes the elements take when written: the count, the records and
  // the end byte.
  size_t WrittenSize() const;
  // Whether the covers that "CoverOptions" asks for, with the inserts and
  // exceptions, still fit the feature.
  bool CoversFit(IDataMgr* dataMgr) const;
  // How the last value read was taken: kRead or kNone for a list, another
  // reading for a value refused whole (the list then empty).
  SpecialPagesReading GetLastReading() const { return m_reading; }
  virtual std::string GetExceptionPagesText(const CSPElement* element) const;
  virtual void Clear();
  virtual bool DeleteSelected();
  virtual bool DeleteAll();
  virtual void SyncCoverOptions(IDataMgr* dataMgr);
  virtual bool HasConstraintViolation(IDataMgr* dataMgr) const;

  // Placement: what the add-inserts and add-exceptions dialogs do with
  // their features. Each keeps the list in page order (front cover; an
  // insert after page P before an exception starting at F exactly when
  // P < F; back cover), takes its own undo snapshot and leaves the list as
  // it was when it refuses.
  int32_t AddInsert(IDataMgr* dataMgr);
  int32_t UpdateInserts(IDataMgr* dataMgr);
  int32_t AddException(IDataMgr* dataMgr);
  int32_t UpdateExceptions(IDataMgr* dataMgr);
  // An "After" insert goes behind the inserts after pages up to its own and
  // the exceptions starting there or before, ahead of the back cover.
  void AddAfterInsert(std::unique_ptr<CSPElement> insert);
  // Before the first page; not added where a front cover leads the list.
  void AddBeforeInsert(std::unique_ptr<CSPElement> insert);
  // Whether "InsertPages" names a place other than the insert's own.
  bool CheckInsertPages(IDataMgr* dataMgr, const CSPElement* insert) const;
  // Sorts exceptions of one paper by first page (stable) and joins the
  // ranges that overlap or touch; kSPNotAlike, unchanged, for a group that
  // mixes papers or holds another kind.
  static int32_t MergeSameExceptions(IDataMgr* dataMgr, Elements& group);
  // The older ranges lose the pages the newer cover (split, cut, deleted)
  // and all end up in `newer`, in page order; both sorted, `newer` without
  // overlaps.
  static void ResolveOverlaps(Elements& older, Elements& newer);
  // Puts the sorted exceptions into the list of covers and inserts.
  void InsertExceptions(Elements& group);

  bool IsEditingSeveralEntries() const;
  const Elements& GetElements() const { return m_elements; }
  const Elements& GetUndoElements() const { return m_undo; }
  // A copy of the elements, and whether the elements are still such a copy
  // (the same entries in the same order); the undo list set to one.
  Elements CopyElements() const;
  bool HasElementsOf(const Elements& copy) const;
  void SetUndoElements(Elements elements) { m_undo = std::move(elements); }
  int32_t GetNumberInSequence() const { return m_numberInSequence; }

  // The value's code maps, filled from the description's "*Value:" numbers.
  void BuildCodeMaps(IDataMgr* dataMgr);
  // Whether the maps were built from the data manager's description (the
  // same object with the same identity); false without one.
  bool HasCodeMapsOf(IDataMgr* dataMgr) const;
  static uint8_t FindByteCode(const OptionCodeMap& map, const std::string& keyword);
  static uint16_t FindWordCode(const OptionCodeMap& map, const std::string& keyword);
  static std::string CodeToKeyword(const OptionCodeMap& map, uint16_t code);

 protected:
  void SnapshotForUndo();
  bool RemoveCovers();
  void RemoveBeforeInserts();
  void ApplyFrontOnly(IDataMgr* dataMgr);
  void ApplyBackOnly(IDataMgr* dataMgr);
  void ApplyBoth(IDataMgr* dataMgr);

 private:
  enum Family { kCoverOptionsMap, kPaperSizeMap, kPaperColorMap, kPaperTypeMap, kPrintingOptionsMap,
                kInsertOptionsMap, kDuplexMap, kInserterMap, kUnitsMap, kFamilies };

  size_t Count(int32_t kind) const;
  bool HasFrontCover() const;
  bool HasBackCover() const;
  std::unique_ptr<CSP_CoverElement> NewCover(IDataMgr* dataMgr, int32_t kind, const std::string& options) const;
  void Select(size_t index);
  bool InsertRun(size_t from, size_t to, const WString& position, IDataMgr* dataMgr) const;
  void AddCodes(IDataMgr* dataMgr, const char* feature, OptionCodeMap& map, bool word);
  // Placement's shared steps.
  Elements CloneElements(const Elements& from) const;
  int32_t AddInsertPages(IDataMgr* dataMgr);
  int32_t ReplaceSelected(IDataMgr* dataMgr, int32_t (CSP_ListViewDisplayInfo::*add)(IDataMgr*));
  int32_t PlaceExceptions(IDataMgr* dataMgr, Elements& group, Elements& savedUndo);
  // The list's exceptions taken out, in order: those with the paper of
  // `paper` into `same`, the rest into `other`; `selected` (when given)
  // receives the selected ones first.
  void TakeExceptions(IDataMgr* dataMgr, const CSPElement& paper, Elements& same, Elements& other,
                      Elements* selected);
  void ReadEntries();
  size_t WriteRecord(BYTE* out, const CSPElement& element) const;

  int32_t m_mode = kSPModeNone;
  int32_t m_operation = kSPOpNone;
  bool m_modified = false;
  Elements m_elements;
  Elements m_undo;
  std::vector<BYTE> m_value;
  bool m_hasValue = false;
  std::vector<BYTE> m_scratch;  // what LoadFromSettings reads into
  SpecialPageRecordList m_records;
  SpecialPagesReading m_reading = SpecialPagesReading::kNone;
  // The bytes of the records and the end byte in the last serialized value.
  size_t m_usedSize = 0;
  OptionCodeMap m_maps[kFamilies];
  // The description the maps were built from.
  const CDeviceDescription_PlugIn* m_mapsDescription = nullptr;
  DWORD m_mapsIdentity = 0;
  int32_t m_numberInSequence = 1;
};

}  // namespace Qvpf
