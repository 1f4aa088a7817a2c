// The special pages as data: element texts, the stored value written and
// read back through the shared reader, the list's operations and undo, the
// registry and the constraint manager, over a data manager answering from
// maps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/datamgr.h"
#include "tests/ui/specialpages/sp_fixture.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/spelement.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/spregistry.h"

namespace {

using Qvpf::CSP_CoverElement;
using Qvpf::CSP_ExceptionElement;
using Qvpf::CSP_InsertElement;
using Qvpf::CSP_ListViewDisplayInfo;
using sptest::Cover;
using sptest::Exception;
using sptest::Insert;
using sptest::SpecialPagesDataMgr;

class SpecialPagesTest : public ::testing::Test {
 protected:
  // A list read from the value of the elements (serialised by a list of
  // their own).
  template <class... E>
  void Load(CSP_ListViewDisplayInfo& list, E... elements) {
    CSP_ListViewDisplayInfo source;
    source.BuildCodeMaps(&data_);
    ByHand(source, std::move(elements)...);
    DWORD size = 0;
    const BYTE* value = source.Serialize(&size);
    data_.summary.assign(value, value + size);
    list.LoadFromSettings(&data_);
  }
  template <class... E>
  static void ByHand(CSP_ListViewDisplayInfo& list, E... elements) {
    (Append(list, std::move(elements)), ...);
  }
  // The add operations of the dialogs read their features; the tests put
  // elements in place themselves.
  static void Append(CSP_ListViewDisplayInfo& list, std::unique_ptr<Qvpf::CSPElement> e) {
    const_cast<CSP_ListViewDisplayInfo::Elements&>(list.GetElements()).push_back(std::move(e));
  }
  static std::string Kinds(const CSP_ListViewDisplayInfo& list) {
    std::string text;
    for (const auto& e : list.GetElements())
      text += std::to_string(e->GetKind()) + (e->IsSelected() ? "*" : "") + " ";
    return text;
  }
  static void SelectOnly(CSP_ListViewDisplayInfo& list, std::initializer_list<size_t> indices) {
    for (const auto& e : list.GetElements()) e->SetListState(0);
    for (size_t i : indices) list.GetElements()[i]->SetListState(Qvpf::kSPSelected);
  }
  SpecialPagesDataMgr data_;
};

TEST_F(SpecialPagesTest, ElementTexts) {
  const auto before = Insert(0), after = Insert(12, 3);
  EXPECT_EQ(before->GetPagesText(&data_), u"Before@InsertOptions");
  EXPECT_EQ(after->GetPagesText(&data_), u"12");
  EXPECT_EQ(after->GetPaperText(&data_), u"Sheets: 3; Letter@SPPaperSize, Blue@SPPaperColor, Plain@SPPaperType");
  // A code no option carries is the empty keyword, with the empty name.
  after->SetPaperColor("");
  EXPECT_EQ(after->GetPaperText(&data_), u"Sheets: 3; Letter@SPPaperSize, , Plain@SPPaperType");
  EXPECT_EQ(Exception(5, 5)->GetPagesText(&data_), u"5");
  EXPECT_EQ(Exception(5, 9)->GetPagesText(&data_), u"5-9");

  auto tab = Exception(2, 2);
  tab->SetExceptionDuplex("DuplexLongEdge");
  tab->SetPaperType("Tab3");
  data_.options["NumberInSequence"] = "4";
  EXPECT_EQ(tab->GetPaperText(&data_),
            u"DuplexLongEdge@ExceptionDuplex; A4@SPPaperSize, White@SPPaperColor, Tab3@SPPaperType(4)");

  CSP_CoverElement inserter("FrontOnly", "A4", "White", "Plain", "Printed", "On", "Millimeter", 0, 0, 2, 0);
  EXPECT_EQ(inserter.GetPagesText(&data_), u"Back");
  EXPECT_EQ(inserter.GetPaperText(&data_), u"Printed@CoverPrintingOptions; SPTray8Inserter");
  data_.kinds["SPTray8Inserter"] = 9;  // hidden: the media shows
  EXPECT_EQ(inserter.GetPaperText(&data_),
            u"Printed@CoverPrintingOptions; A4@SPPaperSize, White@SPPaperColor, Plain@SPPaperType");

  const std::tuple<const char*, std::u16string> sizes[] = {
      {"Millimeter", u"210,0 x 297,0 mm"}, {"Inches", u"8,27 x 11,69 Inches"}, {"Point", u"595 x 842 Points"},
      {"Picas", u""}};
  for (const auto& [units, text] : sizes) EXPECT_EQ(Qvpf::FormatCustomSize(2100, 2970, units, &data_), text) << units;
  data_.options.erase("DecimalComma");
  EXPECT_EQ(Qvpf::FormatCustomSize(2100, 2970, "Millimeter", &data_), u"210.0 x 297.0 mm");

  // Equality leaves the list state out; a clone keeps it.
  auto a = Insert(3), b = Insert(3);
  b->SetListState(Qvpf::kSPSelected);
  EXPECT_FALSE(a->IsDifferent(b.get()));
  EXPECT_TRUE(a->IsDifferent(nullptr));
  EXPECT_TRUE(a->IsDifferent(Insert(4).get()));
  EXPECT_TRUE(b->Clone()->IsSelected());
}

TEST_F(SpecialPagesTest, ValueLayoutAndReadBack) {
  CSP_ListViewDisplayInfo list;
  list.BuildCodeMaps(&data_);
  DWORD size = 0;
  const BYTE* empty = list.Serialize(&size);
  ASSERT_EQ(size, 8283u);
  EXPECT_TRUE(std::all_of(empty, empty + size, [](BYTE b) { return b == 0; }));

  ByHand(list, Cover(1), Insert(3), Insert(3, 2), Exception(5, 7));
  const BYTE* value = list.Serialize(&size);
  EXPECT_EQ(value[0], 4);
  EXPECT_EQ(value[4], 1);
  EXPECT_EQ(value[5], 14);
  EXPECT_EQ(value[4 + 14], 3);
  EXPECT_EQ(value[4 + 14 + 11], 3);  // the page
  EXPECT_EQ(value[4 + 14 + 17 + 9], 2);  // the second insert's quantity
  EXPECT_EQ(value[52], 4);
  EXPECT_EQ(value[52 + 8], 5);
  EXPECT_EQ(value[52 + 10], 7);
  EXPECT_EQ(value[68], 0);  // the end byte
  EXPECT_TRUE(std::all_of(value + 68, value + size, [](BYTE b) { return b == 0; }));

  CSP_ListViewDisplayInfo read;
  data_.summary.assign(value, value + size);
  read.LoadFromSettings(&data_);
  ASSERT_EQ(read.GetElements().size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(read.GetElements()[i]->IsDifferent(list.GetElements()[i].get())) << i;
  EXPECT_TRUE(read.GetElements()[0]->IsSelected());
  EXPECT_EQ(data_.options["CoverOptions"], "FrontOnly");
  // The same value again: nothing is rebuilt, the selection stays.
  SelectOnly(read, {2});
  read.LoadFromSettings(&data_);
  EXPECT_EQ(Kinds(read), "1 3 3* 4 ");
}

TEST_F(SpecialPagesTest, FullListFillsTheValueAndStoredListsBeyondTheLimitsAreKept) {
  CSP_ListViewDisplayInfo list;
  list.BuildCodeMaps(&data_);
  Append(list, Cover(1));
  for (int i = 0; i < 250; ++i) Append(list, Insert(1));
  for (int i = 0; i < 250; ++i) Append(list, Exception(2, 2));
  Append(list, Cover(2));
  DWORD size = 0;
  const BYTE* value = list.Serialize(&size);
  EXPECT_EQ(value[8282], 0);
  EXPECT_EQ(value[8282 - 14], 2);  // the back cover ends the records

  // A stored value beyond the limits of adding is read as it stands, every
  // record kept (the job prints them all), and written again whole.
  const auto big = [](int fronts, int inserts) {
    std::vector<BYTE> value(4, 0);
    auto put = [&value](std::vector<BYTE> r) { value.insert(value.end(), r.begin(), r.end()); };
    for (int i = 0; i < fronts; ++i) put({1, 14, 1, 9, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < inserts; ++i) put({3, 17, 1, 1, 0, 2, 1, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0});
    value.push_back(0);
    return value;
  };
  for (const auto& [fronts, inserts] : {std::pair{3, 300}, std::pair{0, 480}, std::pair{2, 0}}) {
    CSP_ListViewDisplayInfo read;
    EXPECT_TRUE(read.Deserialize(&data_, big(fronts, inserts)));
    EXPECT_EQ(read.GetElements().size(), static_cast<size_t>(fronts + inserts)) << fronts << " " << inserts;
    EXPECT_EQ(read.GetLastReading(), Qvpf::SpecialPagesReading::kRead);
    DWORD written = 0;
    const BYTE* again = read.Serialize(&written);
    CSP_ListViewDisplayInfo reread;
    reread.Deserialize(&data_, std::vector<BYTE>(again, again + written));
    EXPECT_EQ(reread.GetElements().size(), static_cast<size_t>(fronts + inserts)) << "written again whole";
  }
  // Records that the written size could not hold again: refused whole.
  {
    CSP_ListViewDisplayInfo read;
    EXPECT_TRUE(read.Deserialize(&data_, big(0, 487)));
    EXPECT_TRUE(read.GetElements().empty());
    EXPECT_EQ(read.GetLastReading(), Qvpf::SpecialPagesReading::kTooLong);
  }
  CSP_ListViewDisplayInfo read;
  read.Deserialize(&data_, big(1, 250));
  EXPECT_EQ(read.GetElements().size(), 251u);
  EXPECT_EQ(read.GetLastReading(), Qvpf::SpecialPagesReading::kRead);
}

// The settings store copies a shorter value into the list's buffer without
// saying how much it copied: the list asks for the size first and reads
// the value as the job reads it. A feature declared smaller than the
// written size takes the records alone; records that do not fit it are
// refused, with nothing stored.
TEST_F(SpecialPagesTest, TheValueIsReadAndStoredInTheFeaturesSize) {
  struct QuietData : SpecialPagesDataMgr {
    size_t declared = 100000;
    HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
      if (feature != "SpecialPagesSummary") return E_FAIL;
      if (*size < summary.size()) {
        *size = static_cast<DWORD>(summary.size());
        return E_OUTOFMEMORY;
      }
      std::copy(summary.begin(), summary.end(), buffer);
      return S_OK;
    }
    HRESULT SetValue(const std::string&, const BYTE* data, DWORD size) override {
      if (size > declared) return E_OUTOFMEMORY;
      summary.assign(data, data + size);
      summary.resize(declared, 0);
      return S_OK;
    }
  } data;
  CSP_ListViewDisplayInfo source;
  source.BuildCodeMaps(&data);
  for (int i = 0; i < 10; ++i) Append(source, Insert(i + 1));
  ASSERT_EQ(source.Store(&data), S_OK);
  data.summary.resize(4 + 5 * 17 + 8);  // cut inside the sixth insert
  CSP_ListViewDisplayInfo cut;
  cut.LoadFromSettings(&data);
  EXPECT_TRUE(cut.GetElements().empty());
  EXPECT_EQ(cut.GetLastReading(), Qvpf::SpecialPagesReading::kMalformed);

  for (size_t declared : {size_t{20000}, size_t{4 + 10 * 17 + 1}}) {
    data.declared = declared;
    ASSERT_EQ(source.Store(&data), S_OK) << declared;
    EXPECT_EQ(data.summary.size(), declared);
    CSP_ListViewDisplayInfo read;
    read.LoadFromSettings(&data);
    EXPECT_EQ(read.GetElements().size(), 10u) << declared;
  }
  data.declared = 100;
  EXPECT_FALSE(SUCCEEDED(source.Store(&data)));
  EXPECT_EQ(data.summary.size(), 4u + 10 * 17 + 1);  // as it was
}

// A page opened again (the list emptied as its summary closed) reads the
// value as the store holds it now, through a store that, as the settings'
// own, copies a shorter value into a larger buffer without saying so: the
// same value gives its pages again, one cut short of its end byte (alike
// but for the zeros after it) is refused, one changed in a byte is read anew.
TEST_F(SpecialPagesTest, ReopeningReadsTheValueTheStoreHoldsNow) {
  struct QuietStore : SpecialPagesDataMgr {
    HRESULT GetValue(const std::string&, BYTE* buffer, DWORD* size) override {
      if (buffer == nullptr || *size < summary.size()) {
        *size = static_cast<DWORD>(summary.size());
        return E_OUTOFMEMORY;
      }
      std::copy(summary.begin(), summary.end(), buffer);
      return S_OK;
    }
  } data;
  CSP_ListViewDisplayInfo source;
  source.BuildCodeMaps(&data);
  ByHand(source, Insert(2), Exception(4, 6));
  DWORD size = 0;
  const BYTE* value = source.Serialize(&size);
  const size_t used = 4 + 17 + 16 + 1;
  data.summary.assign(value, value + used);

  CSP_ListViewDisplayInfo list;
  list.LoadFromSettings(&data);
  ASSERT_EQ(Kinds(list), "3* 4 ");
  list.Clear();
  list.LoadFromSettings(&data);
  EXPECT_EQ(Kinds(list), "3* 4 ");

  data.summary.pop_back();  // the end byte
  list.Clear();
  list.LoadFromSettings(&data);
  EXPECT_TRUE(list.GetElements().empty());
  EXPECT_EQ(list.GetLastReading(), Qvpf::SpecialPagesReading::kMalformed);

  data.summary.push_back(0);
  data.summary[4 + 17 + 8] = 5;  // the exception's first page
  list.Clear();
  list.LoadFromSettings(&data);
  ASSERT_EQ(Kinds(list), "3* 4 ");
  EXPECT_EQ(list.GetElements()[1]->GetFirstPage(), 5);
}

TEST_F(SpecialPagesTest, MalformedValuesReadAsAnEmptyList) {
  const std::vector<BYTE> insert = {3, 17, 1, 1, 0, 2, 1, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0};
  auto value = [&insert](std::vector<BYTE> tail, uint8_t length = 17) {
    std::vector<BYTE> v = {7, 0, 0, 0};
    v.insert(v.end(), insert.begin(), insert.end());
    v[5] = length;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    size_t elements;
  };
  std::vector<BYTE> longer = value({}, 19);
  longer.insert(longer.end(), {0xEE, 0xEE, 0});
  const Case cases[] = {
      {"the count is not read", value({0}), 1},
      {"no end byte", value({}), 0},
      {"an unknown kind", value({5}), 0},
      {"a cover cut short", value({1, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0},
      {"a length of 0", value({0}, 0), 0},
      {"a length under the record", value({0}, 16), 0},
      {"a longer length skips the extra bytes", longer, 1},
      {"shorter than 5 bytes", {1, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    CSP_ListViewDisplayInfo list;
    list.Deserialize(&data_, c.bytes);
    EXPECT_EQ(list.GetElements().size(), c.elements) << c.what;
  }
}

TEST_F(SpecialPagesTest, CodesFollowTheDescription) {
  // Two options of the two paper-size features with one code: the later
  // one reads back.
  data_.codes["SPPaperSize2nd"] = {{"Legal", "9"}};
  std::vector<BYTE> value = {1, 0, 0, 0, 1, 14, 1, 9, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  CSP_ListViewDisplayInfo read;
  read.Deserialize(&data_, value);
  ASSERT_EQ(read.GetElements().size(), 1u);
  EXPECT_EQ(read.GetElements()[0]->GetPaperSize(), "Legal");
  // A code no option carries reads as the empty keyword, and a keyword the
  // description lacks is written as 0.
  value[7] = 42;
  CSP_ListViewDisplayInfo unknown;
  unknown.Deserialize(&data_, value);
  EXPECT_EQ(unknown.GetElements()[0]->GetPaperSize(), "");
  DWORD size = 0;
  EXPECT_EQ(unknown.Serialize(&size)[4 + 3], 0);
  // Another description's list: the maps are built anew, not merged.
  CSP_ListViewDisplayInfo list;
  list.BuildCodeMaps(&data_);
  ByHand(list, Cover(1, "FrontOnly", "Letter"));
  EXPECT_EQ(list.Serialize(&size)[4 + 3], 1);
  data_.codes["SPPaperSize"] = {{"B5", "7"}};
  list.BuildCodeMaps(&data_);
  EXPECT_EQ(list.Serialize(&size)[4 + 3], 0);
}

TEST_F(SpecialPagesTest, DeletesSelectTheNextElement) {
  struct Case {
    std::initializer_list<size_t> selected;
    const char* after;
  };
  const Case cases[] = {{{1}, "3 4* "}, {{2}, "3* 4 "}, {{0, 2}, "4* "}};
  for (const Case& c : cases) {
    CSP_ListViewDisplayInfo list;
    ByHand(list, Insert(2), Exception(4, 4), Exception(6, 6));
    SelectOnly(list, c.selected);
    EXPECT_TRUE(list.DeleteSelectedAndSync(&data_));
    EXPECT_EQ(Kinds(list), c.after);
  }
  CSP_ListViewDisplayInfo list;
  ByHand(list, Insert(2));
  EXPECT_FALSE(list.DeleteSelected());  // nothing selected
}

TEST_F(SpecialPagesTest, DeleteAllAndUndoBringTheListBack) {
  CSP_ListViewDisplayInfo list;
  Load(list, Insert(2), Exception(4, 4), Exception(6, 6));
  SelectOnly(list, {1});
  EXPECT_TRUE(list.DeleteAllAndSync(&data_));
  EXPECT_FALSE(list.HasElements());
  int32_t mode = Qvpf::kSPModeAllDeleted;
  list.SetMode(&mode);
  EXPECT_TRUE(list.CanUndo(&data_));
  EXPECT_TRUE(list.Undo(&data_));
  EXPECT_EQ(Kinds(list), "3 4* 4 ");
  mode = Qvpf::kSPModeUndone;
  list.SetMode(&mode);
  EXPECT_FALSE(list.CanUndo(&data_));
  EXPECT_TRUE(list.GetUndoElements().empty());
}

TEST_F(SpecialPagesTest, CoversAreLinkedAndSynced) {
  CSP_ListViewDisplayInfo list;
  data_.options["CoverOptions"] = "Both";
  ByHand(list, Cover(1, "Both"), Insert(3), Cover(2, "Both"));
  SelectOnly(list, {2});
  list.LinkCoverSelection();
  EXPECT_EQ(Kinds(list), "1* 3 2* ");
  list.DeleteSelectedAndSync(&data_);
  EXPECT_EQ(data_.options["CoverOptions"], "None");

  CSP_ListViewDisplayInfo backOnly;
  ByHand(backOnly, Insert(3), Insert(5), Cover(2, "BackOnly"));
  SelectOnly(backOnly, {0});
  backOnly.DeleteSelectedAndSync(&data_);
  EXPECT_EQ(data_.options["CoverOptions"], "BackOnly");
}

TEST_F(SpecialPagesTest, SelectedKindsAndMoves) {
  CSP_ListViewDisplayInfo list;
  ByHand(list, Cover(1), Exception(2, 2), Insert(4), Insert(4), Insert(4, 2), Cover(2));
  int32_t count = 0;
  SelectOnly(list, {0, 5});
  EXPECT_EQ(list.GetSelectedKind(&count), 1);
  EXPECT_EQ(count, 2);
  SelectOnly(list, {0, 2});
  EXPECT_EQ(list.GetSelectedKind(&count), Qvpf::kSPMixedKinds);
  SelectOnly(list, {2, 3});
  EXPECT_EQ(list.GetSelectedKind(&count), 3);
  EXPECT_TRUE(list.HasSingleKindSelection());

  SelectOnly(list, {2});  // the first insert after page 4: an exception before it
  EXPECT_FALSE(list.CanMoveUp(&data_));
  EXPECT_TRUE(list.CanMoveDown(&data_));
  SelectOnly(list, {3, 4});
  EXPECT_TRUE(list.CanMoveUp(&data_));
  EXPECT_FALSE(list.CanMoveDown(&data_));  // the back cover follows
  list.MoveSelectedUp();
  EXPECT_EQ(list.GetElements()[2]->GetInsertQuantity(), 1);
  EXPECT_TRUE(list.GetElements()[2]->IsSelected());
  EXPECT_EQ(list.GetElements()[3]->GetInsertQuantity(), 2);
  EXPECT_FALSE(list.GetElements()[4]->IsSelected());
  SelectOnly(list, {2});
  list.MoveSelectedDown();
  EXPECT_TRUE(list.GetElements()[3]->IsSelected());
}

TEST_F(SpecialPagesTest, ApplyCoverOptions) {
  data_.options["CoverOptions"] = "FrontOnly";
  data_.options["SPPaperSize"] = "A4";
  data_.options["SPPaperColor"] = "White";
  data_.options["SPPaperType"] = "Plain";
  data_.options["CoverPrintingOptions"] = "Printed";
  data_.options["SPTray8Inserter"] = "Off";
  data_.options["Units"] = "Millimeter";
  CSP_ListViewDisplayInfo list;
  list.ApplyCoverOptions(&data_);
  EXPECT_EQ(Kinds(list), "1 ");
  // An equal front cover changes nothing and takes no snapshot.
  list.SetModified(false);
  list.ApplyCoverOptions(&data_);
  EXPECT_FALSE(list.IsModified());
  EXPECT_TRUE(list.GetUndoElements().empty());

  // Both covers on a list with a "Before" insert and no covers.
  CSP_ListViewDisplayInfo before;
  ByHand(before, Insert(0), Insert(4));
  data_.options["CoverOptions"] = "Both";
  before.ApplyCoverOptions(&data_);
  EXPECT_EQ(Kinds(before), "1 3 2 ");
  EXPECT_EQ(before.GetElements()[0]->GetCoverOptions(), "Both");
  // An undo after adding selects the element before the first one added.
  int32_t mode = Qvpf::kSPModeCovers;
  before.SetMode(&mode);
  EXPECT_TRUE(before.Undo(&data_));
  EXPECT_EQ(Kinds(before), "3* 3 ");

  data_.options["CoverOptions"] = "None";
  before.ApplyCoverOptions(&data_);  // no covers: nothing
  EXPECT_TRUE(before.GetUndoElements().empty());
}

TEST_F(SpecialPagesTest, RegistryHandsOutOneListPerId) {
  Qvpf::SpecialPagesRegistry* registry = Qvpf::GetSpecialPagesRegistry();
  const int32_t zero = 0, one = 1, two = 2;
  CSP_ListViewDisplayInfo* list0 = Qvpf::GetSpecialPagesDisplayInfo(registry, &zero);
  EXPECT_EQ(Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &zero), list0);
  EXPECT_NE(Qvpf::GetSpecialPagesDisplayInfo(registry, &one), list0);
  EXPECT_FALSE(Qvpf::GetSpecialPagesDisplayInfo(registry, &two)->HasElements());
}

TEST_F(SpecialPagesTest, ConstraintManagerAndUndo) {
  data_.options["IsOpenAddCoversDialog"] = "False";
  data_.options["IsOpenAddInsertsDialog"] = "True";
  data_.options["IsOpenAddExceptionsDialog"] = "Odd";
  data_.constrained["SPPaperSize"] = {{"Letter", 8, ""}, {"A4", 6, ""}};
  data_.constrained["ExceptionDuplex"] = {{"DuplexLongEdge", 9, ""}};
  Qvpf::CSPConstraintMgr& manager = Qvpf::CSPConstraintMgr::GetInstance();
  manager.Refresh(&data_);
  EXPECT_EQ(data_.options["IsOpenAddCoversDialog"], "False");
  EXPECT_EQ(data_.options["IsOpenAddInsertsDialog"], "True");
  EXPECT_EQ(data_.options["IsOpenAddExceptionsDialog"], "Odd");
  EXPECT_EQ(data_.sets.size(), 6u);
  EXPECT_EQ(manager.PaperSizes(), std::vector<std::string>{"Letter"});
  EXPECT_TRUE(manager.IsElementConstrained(Insert(2).get()));  // Letter
  EXPECT_FALSE(manager.IsElementConstrained(Exception(2, 2).get()));
  auto duplex = Exception(2, 2);
  duplex->SetExceptionDuplex("DuplexLongEdge");
  EXPECT_TRUE(manager.IsElementConstrained(duplex.get()));

  // The undo list holds an insert on a constrained paper: no undo.
  CSP_ListViewDisplayInfo list;
  ByHand(list, Insert(2));
  list.DeleteAll();
  int32_t mode = Qvpf::kSPModeAllDeleted;
  list.SetMode(&mode);
  EXPECT_FALSE(list.CanUndo(&data_));
  data_.constrained.clear();
  manager.Refresh(&data_);
  EXPECT_TRUE(list.CanUndo(&data_));
  data_.kinds["OpenAddInserts"] = 8;
  EXPECT_FALSE(list.CanUndo(&data_));

  data_.macros["@CM_PaperSize_Small"] = {"A5"};
  Qvpf::CSPRuleContext rules(&data_);
  EXPECT_EQ(rules.Candidates().size(), 48u);
  EXPECT_TRUE(rules.IsCandidate("@CM_PaperSize_Small", "A5"));
  EXPECT_TRUE(rules.IsNotCandidate("@CM_PaperSize_Small", "A4"));
  EXPECT_TRUE(rules.IsNotCandidate("@CM_PaperSize_Big", "A4"));  // a macro the description lacks
  EXPECT_FALSE(rules.IsCandidate("@CM_PaperSize_Big", "A4"));
  EXPECT_FALSE(rules.IsNotCandidate("@Unknown", "A4"));
}

}  // namespace
