// Inserts and exceptions placed in page order from the add dialogs'
// features: the page-list parser, the 250-element limits, merging and
// overlap resolution of exception ranges, edits and their undo, and the
// refusals of inputs the stored value could not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/specialpages/sp_fixture.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/sppagelist.h"

namespace {

using Qvpf::CSP_ListViewDisplayInfo;
using Qvpf::kOpenEndPage;
using Qvpf::kOpenStartPage;
using Qvpf::PageRange;

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.attributes[{"InsertPages", "*MaxValue:"}] = {"9999"};
    data_.attributes[{"ExceptionPages", "*MaxValue:"}] = {"9999"};
    data_.attributes[{"CoverPrintingOptions", "DefaultOption"}] = {"Blank"};
    for (const auto& [feature, value] : std::vector<std::pair<std::string, std::string>>{
             {"SPPaperSize", "A4"}, {"SPPaperColor", "White"}, {"SPPaperType", "Plain"}, {"SPTray8Inserter", "Off"},
             {"Units", "Millimeter"}, {"InsertOptions", "After"}, {"InsertQuantity", "1"},
             {"SPCustomPageLength", "0"}, {"SPCustomPageWidth", "0"}, {"ExceptionDuplex", "None"},
             {"CoverPrintingOptions", "Printed"}})
      data_.options[feature] = value;
  }
  void Set(const std::string& feature, const std::string& value) { data_.options[feature] = value; }
  int32_t AddInserts(const std::string& pages) {
    Set("InsertPages", pages);
    return list_.AddInsert(&data_);
  }
  int32_t AddExceptions(const std::string& pages, const std::string& paper = "A4") {
    Set("ExceptionPages", pages);
    Set("SPPaperSize", paper);
    return list_.AddException(&data_);
  }
  void Append(std::unique_ptr<Qvpf::CSPElement> e) {
    const_cast<CSP_ListViewDisplayInfo::Elements&>(list_.GetElements()).push_back(std::move(e));
  }
  void Select(std::initializer_list<size_t> indices) {
    for (const auto& e : list_.GetElements()) e->SetListState(0);
    for (size_t i : indices) list_.GetElements()[i]->SetListState(Qvpf::kSPSelected);
  }
  // "F" front cover, "K" back cover, "I5" insert after page 5 ("I0"
  // before the first), "E3-6:A4" exception with its paper size.
  static std::string Describe(const CSP_ListViewDisplayInfo::Elements& elements) {
    std::string text;
    for (const auto& e : elements) {
      if (!text.empty()) text += ' ';
      switch (e->GetKind()) {
        case Qvpf::kSPFrontCover: text += "F"; break;
        case Qvpf::kSPBackCover: text += "K"; break;
        case Qvpf::kSPInsert: text += "I" + std::to_string(e->GetInsertPage()); break;
        default:
          text += "E" + std::to_string(e->GetFirstPage()) + "-" + std::to_string(e->GetLastPage()) + ":" +
                  e->GetPaperSize();
      }
    }
    return text;
  }
  std::string Describe() const { return Describe(list_.GetElements()); }

  sptest::SpecialPagesDataMgr data_;
  CSP_ListViewDisplayInfo list_;
};

TEST(PageListTest, ItemsFollowTheGrammar) {
  const int32_t o = kOpenStartPage, e = kOpenEndPage;
  const struct {
    const char* text;
    std::vector<PageRange> pairs;
  } cases[] = {
      {"3 - 5", {{3, 5}}},
      {"3 5", {{3, 3}, {5, 5}}},
      {"5-7-9", {{5, 7}, {o, 9}}},
      {"2, 5-7", {{2, 2}, {5, 7}}},
      {" ,,-3 , 9- ", {{o, 3}, {9, e}}},
      {"-", {{o, e}}},
      {"5--3", {{5, e}, {o, 3}}},
      {"0", {{0, 0}}},
      {"", {}},
      // Other characters are passed over; a number too large for 32 bits
      // is clamped.
      {"x7y", {{7, 7}}},
      {"99999999999-", {{e, e}}},
      {"1-x", {{1, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<PageRange> pairs;
    Qvpf::ParsePageList(c.text, pairs);
    EXPECT_EQ(pairs, c.pairs) << c.text;
  }
  // At most one item per character, reading only inside the text.
  const std::string text = "-,-,-- 1-2-3-4-5 abc +-+";
  std::vector<PageRange> pairs;
  Qvpf::ParsePageList(std::string_view(text).substr(0, 16), pairs);
  EXPECT_LE(pairs.size(), 16u);
  EXPECT_EQ(pairs.back(), (PageRange{o, 5}));  // "-5" ends the 16 characters
}

TEST_F(PlacementTest, InsertsGoAfterTheirPagesInPageOrder) {
  Set("InsertQuantity", "3");
  EXPECT_EQ(AddInserts("2, 5-7"), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "I2 I5 I6 I7");
  for (const auto& e : list_.GetElements()) EXPECT_EQ(e->GetInsertQuantity(), 3);
  EXPECT_EQ(data_.options["CoverPrintingOptions"], "Blank");  // the common first step

  // Against exceptions: after an exception starting at or before the page,
  // before one starting later; ahead of the back cover.
  list_.Clear();
  Append(sptest::Exception(5, 8));
  Append(sptest::Exception(10, 12));
  Append(sptest::Cover(Qvpf::kSPBackCover));
  EXPECT_EQ(AddInserts("5, 9, 20, 0"), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "I0 E5-8:A4 I5 I9 E10-12:A4 I20 K");
}

TEST_F(PlacementTest, BeforeInserts) {
  Set("InsertOptions", "Before");
  Append(sptest::Exception(1, 3));
  EXPECT_EQ(list_.AddInsert(&data_), Qvpf::kSPPlaced);
  Set("InsertQuantity", "2");
  EXPECT_EQ(list_.AddInsert(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "I0 I0 E1-3:A4");
  EXPECT_EQ(list_.GetElements()[1]->GetInsertQuantity(), 2);  // in the order added

  // No Before insert stands with a front cover; the operation still counts.
  list_.Clear();
  Append(sptest::Cover(Qvpf::kSPFrontCover));
  EXPECT_EQ(list_.AddInsert(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "F");
}

TEST_F(PlacementTest, AtMost250Inserts) {
  for (int i = 0; i < 249; ++i) Append(sptest::Insert(1));
  EXPECT_EQ(AddInserts("1-2"), Qvpf::kSPRefused);
  EXPECT_EQ(list_.GetElements().size(), 249u);
  EXPECT_TRUE(list_.GetUndoElements().empty());
  EXPECT_EQ(AddInserts("1"), Qvpf::kSPPlaced);
  // Full: a Before insert no longer fits the value either.
  Set("InsertOptions", "Before");
  EXPECT_EQ(list_.AddInsert(&data_), Qvpf::kSPRefused);
  EXPECT_EQ(list_.GetElements().size(), 250u);
}

TEST_F(PlacementTest, RefusesWhatTheValueCannotHold) {
  struct Case {
    const char* what;
    std::vector<std::string> maxValue;  // empty: the attribute cannot be read
    const char* pages;
    const char* quantity;
  };
  const Case cases[] = {
      {"no *MaxValue:", {}, "2", "1"},
      {"a negative *MaxValue:", {"-1"}, "2", "1"},
      {"a page past the greatest", {"100"}, "101", "1"},
      {"a pair running backwards", {"100"}, "7-5", "1"},
      {"a quantity past 16 bits", {"100"}, "2", "65536"},
      {"a negative quantity", {"100"}, "2", "-1"},
      {"a page past 16 bits under a larger *MaxValue:", {"100000"}, "70000", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_.Clear();
    if (c.maxValue.empty()) {
      data_.attributes.erase({"InsertPages", "*MaxValue:"});
      data_.attributes.erase({"ExceptionPages", "*MaxValue:"});
    } else {
      data_.attributes[{"InsertPages", "*MaxValue:"}] = c.maxValue;
      data_.attributes[{"ExceptionPages", "*MaxValue:"}] = c.maxValue;
    }
    Set("InsertQuantity", c.quantity);
    EXPECT_EQ(AddInserts(c.pages), Qvpf::kSPRefused);
    if (std::string(c.quantity) == "1") {
      EXPECT_EQ(AddExceptions(c.pages), Qvpf::kSPRefused);
    }
    EXPECT_EQ(Describe(), "");
  }
  // A greatest page above 16 bits reads as 65,535.
  list_.Clear();
  data_.attributes[{"ExceptionPages", "*MaxValue:"}] = {"100000"};
  EXPECT_EQ(AddExceptions("5-"), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "E5-65535:A4");
}

TEST_F(PlacementTest, ExceptionRangesMergeAndWin) {
  const struct {
    std::vector<std::pair<const char*, const char*>> steps;  // pages, paper
    const char* list;
  } cases[] = {
      {{{"1-10", "Letter"}, {"3-6", "A4"}}, "E1-2:Letter E3-6:A4 E7-10:Letter"},
      {{{"1-5", "A4"}, {"7-9", "A4"}, {"4-8", "A4"}}, "E1-9:A4"},
      {{{"1-4", "A4"}, {"5-6", "A4"}}, "E1-6:A4"},
      {{{"1-3", "A4"}, {"5-6", "A4"}}, "E1-3:A4 E5-6:A4"},
      {{{"4-5", "Letter"}, {"3-6", "A4"}}, "E3-6:A4"},
      {{{"1-4", "Letter"}, {"6-9", "Letter"}, {"3-7", "A4"}}, "E1-2:Letter E3-7:A4 E8-9:Letter"},
      {{{"2, 8", "A4"}, {"1-9", "Letter"}, {"4", "A4"}}, "E1-3:Letter E4-4:A4 E5-9:Letter"},
  };
  for (const auto& c : cases) {
    list_.Clear();
    for (const auto& [pages, paper] : c.steps) EXPECT_EQ(AddExceptions(pages, paper), Qvpf::kSPPlaced) << pages;
    EXPECT_EQ(Describe(), c.list);
  }
  // Exceptions go between the inserts by page.
  list_.Clear();
  Append(sptest::Cover(Qvpf::kSPFrontCover));
  Append(sptest::Insert(2));
  Append(sptest::Insert(6));
  Append(sptest::Cover(Qvpf::kSPBackCover));
  EXPECT_EQ(AddExceptions("2-3, 7, 9"), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "F E2-3:A4 I2 I6 E7-7:A4 E9-9:A4 K");
}

TEST_F(PlacementTest, TooManyExceptionsLeaveListAndUndo) {
  std::string pages;
  for (int page = 1; page <= 499; page += 2) pages += std::to_string(page) + ",";
  EXPECT_EQ(AddExceptions(pages), Qvpf::kSPPlaced);
  ASSERT_EQ(list_.GetElements().size(), 250u);
  const std::string before = Describe(), undo = Describe(list_.GetUndoElements());
  // Another paper inside one range splits it: 251.
  EXPECT_EQ(AddExceptions("1000-1001, 3", "Letter"), Qvpf::kSPTooManyExceptions);
  EXPECT_EQ(Describe(), before);
  EXPECT_EQ(Describe(list_.GetUndoElements()), undo);
  // Touching ranges of the same paper join: fewer, accepted.
  EXPECT_EQ(AddExceptions("2"), Qvpf::kSPPlaced);
  EXPECT_EQ(list_.GetElements().size(), 249u);

  CSP_ListViewDisplayInfo::Elements mixed;
  mixed.push_back(sptest::Exception(1, 2));
  mixed.push_back(sptest::Insert(3));
  EXPECT_EQ(CSP_ListViewDisplayInfo::MergeSameExceptions(&data_, mixed), Qvpf::kSPNotAlike);
  EXPECT_EQ(mixed.size(), 2u);
}

TEST_F(PlacementTest, EditingInserts) {
  EXPECT_EQ(AddInserts("4, 6"), Qvpf::kSPPlaced);
  Select({0});
  Set("InsertPages", "9");
  EXPECT_TRUE(list_.CheckInsertPages(&data_, list_.GetElements()[0].get()));
  EXPECT_EQ(list_.UpdateInserts(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "I6 I9");
  int32_t mode = Qvpf::kSPModeEdited;
  list_.SetMode(&mode);
  EXPECT_TRUE(list_.Undo(&data_));
  EXPECT_EQ(Describe(), "I4 I6");

  // Several inserts with every no-change flag on: only the quantity, the
  // inserter tray and the custom size change.
  Select({0, 1});
  for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"}) Set(flag, "On");
  Set("SPPaperSize", "Letter");
  Set("InsertQuantity", "5");
  Set("SPTray8Inserter", "On");
  Set("SPCustomPageWidth", "2100");
  EXPECT_EQ(list_.UpdateInserts(&data_), Qvpf::kSPPlaced);
  for (const auto& e : list_.GetElements()) {
    EXPECT_EQ(e->GetPaperSize(), "A4");
    EXPECT_EQ(e->GetInsertQuantity(), 5);
    EXPECT_EQ(e->GetTray8Inserter(), "On");
    EXPECT_EQ(e->GetCustomWidth(), 2100);
  }
  EXPECT_EQ(Describe(), "I4 I6");
  // One insert, its place unchanged ("4-7" still names page 4): edited in place.
  Select({0});
  Set("InsertPages", "4-7");
  Set("SPPaperSizeNoChange", "Off");
  EXPECT_EQ(list_.UpdateInserts(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "I4 I6");
  EXPECT_EQ(list_.GetElements()[0]->GetPaperSize(), "Letter");

  // A move the limits refuse puts the list back.
  Set("InsertPages", "1-300");
  EXPECT_EQ(list_.UpdateInserts(&data_), Qvpf::kSPRefused);
  EXPECT_EQ(Describe(), "I4 I6");
  Append(sptest::Exception(8, 8));
  Select({0, 2});
  EXPECT_EQ(list_.UpdateInserts(&data_), Qvpf::kSPWrongSelection);
}

TEST_F(PlacementTest, EditingExceptions) {
  EXPECT_EQ(AddExceptions("1-3, 8-9"), Qvpf::kSPPlaced);
  EXPECT_EQ(AddExceptions("5-6", "Letter"), Qvpf::kSPPlaced);
  ASSERT_EQ(Describe(), "E1-3:A4 E5-6:Letter E8-9:A4");

  // One exception: placed again from the page list, undo as before.
  Select({1});
  Set("SPPaperSize", "A4");
  Set("ExceptionPages", "4-7");
  EXPECT_EQ(list_.UpdateExceptions(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "E1-9:A4");
  int32_t mode = Qvpf::kSPModeEdited;
  list_.SetMode(&mode);
  EXPECT_TRUE(list_.Undo(&data_));
  EXPECT_EQ(Describe(), "E1-3:A4 E5-6:Letter E8-9:A4");

  // Several: their pages stay, the new paper joins and wins.
  Select({0, 2});
  for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
                           "ExceptionDuplexNoChange"})
    Set(flag, "Off");
  Set("SPPaperSize", "Letter");
  EXPECT_EQ(list_.UpdateExceptions(&data_), Qvpf::kSPPlaced);
  EXPECT_EQ(Describe(), "E1-3:Letter E5-6:Letter E8-9:Letter");

  Select({});
  EXPECT_EQ(list_.UpdateExceptions(&data_), Qvpf::kSPWrongSelection);
  // A refused page list leaves the edited list as it was.
  Select({1});
  Set("ExceptionPages", "9-3");
  EXPECT_EQ(list_.UpdateExceptions(&data_), Qvpf::kSPRefused);
  EXPECT_EQ(Describe(), "E1-3:Letter E5-6:Letter E8-9:Letter");
}

}  // namespace
