// The common property-sheet UI: the caller's function through INIT,
// GET_INFO_HEADER and DESTROY, the standard tree-view page with its
// "name: selection" lines, the item callback's reasons and the lines it
// has read again, SET_RESULT, and callers that fail or add nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

struct CommonSheetRecord {
  std::vector<std::string> reasons;
  std::vector<int> callbacks;
  bool failInit = false;
  bool addNothing = false;
  LONG_PTR setResultAnswer = 0;
  std::string tree;
  OPTPARAM sizes[2]{};
  OPTPARAM copiesUnit[2]{};
  OPTTYPE sizeType{};
  OPTTYPE copiesType{};
  OPTITEM items[3]{};
  DLGPAGE page{};
  COMPROPSHEETUI ui{};
  std::u16string title = u"Sample Printer Document Properties";
};
CommonSheetRecord* g_sheet = nullptr;

LONG CommonSheetItemCallback(PCPSUICBPARAM p) {
  g_sheet->callbacks.push_back(p->Reason);
  if (p->Reason == CPSUICB_REASON_SEL_CHANGED && p->pCurItem == &g_sheet->items[1]) {
    // A new size changes the copies too.
    g_sheet->items[2].Sel = 5;
    g_sheet->items[2].Flags |= OPTIF_CHANGED;
    return CPSUICB_ACTION_OPTIF_CHANGED;
  }
  if (p->Reason == CPSUICB_REASON_APPLYNOW) {
    g_sheet->tree = qvplat::test::WindowTree(GetParent(p->hDlg));
  }
  return CPSUICB_ACTION_NONE;
}

LONG CommonSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  CommonSheetRecord* r = g_sheet;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      r->reasons.push_back("init");
      if (r->failInit) return -1;
      if (r->addNothing) return 1;
      r->sizes[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Letter"), 0, 0, {}};
      r->sizes[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"A4"), 0, 0, {}};
      r->copiesUnit[0] = OPTPARAM{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"copies"), 0, 0, {}};
      r->copiesUnit[1] = OPTPARAM{sizeof(OPTPARAM), 0, 0, nullptr, 1, 999, {}};
      r->sizeType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 2, 0, r->sizes, 0, {}, {}};
      r->copiesType = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, r->copiesUnit, 0, {}, {}};
      for (OPTITEM& item : r->items) {
        item.cbSize = sizeof(OPTITEM);
        item.Flags = OPTIF_CALLBACK;
      }
      r->items[0].Level = 0;
      r->items[0].pName = const_cast<LPWSTR>(u"Paper");
      r->items[1].Level = 1;
      r->items[1].pName = const_cast<LPWSTR>(u"Page Size");
      r->items[1].pOptType = &r->sizeType;
      r->items[2].Level = 1;
      r->items[2].pName = const_cast<LPWSTR>(u"Copies");
      r->items[2].pOptType = &r->copiesType;
      r->items[2].Sel = 1;
      r->page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, const_cast<LPWSTR>(u"Advanced"), 0, {DP_STD_TREEVIEWPAGE}};
      r->ui.cbSize = sizeof(COMPROPSHEETUI);
      r->ui.Flags = CPSUIF_UPDATE_PERMISSION;
      r->ui.pfnCallBack = &CommonSheetItemCallback;
      r->ui.pOptItem = r->items;
      r->ui.cOptItem = 3;
      r->ui.pDlgPage = &r->page;
      r->ui.cDlgPage = 1;
      DWORD added = 0;
      const LONG_PTR page = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                  reinterpret_cast<LPARAM>(&r->ui), reinterpret_cast<LPARAM>(&added));
      if (page == 0 || added != 1) return -1;
      r->setResultAnswer = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, page, CPSUI_OK);
      info->UserData = 7;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      r->reasons.push_back("header");
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      header->pTitle = r->title.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      r->reasons.push_back("setresult " + std::to_string(result->Result));
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      r->reasons.push_back("destroy " + std::to_string(lParam) + " user " + std::to_string(info->UserData));
      return 1;
    default:
      return 0;
  }
}

class CommonSheetTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    prntest::OwnerWindow();
    baseline_ = qvplat::test::LiveWindowCount();
    g_sheet = &record_;
  }
  void TearDown() override {
    g_sheet = nullptr;
    EXPECT_EQ(qvplat::test::LivePropertySheetPages(), 0u);
    EXPECT_EQ(qvplat::test::LiveWindowCount(), baseline_);
    PlatformTest::TearDown();
  }
  CommonSheetRecord record_;
  size_t baseline_ = 0;
};

TEST_F(CommonSheetTest, TreePageShowsTheItemsAndRereadsWhatTheCallbackChanged) {
  qvplat::test::ScriptInput({"select:1101=Page Size: Letter", "select:1102=A4", "click:1"});
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(prntest::OwnerWindow(), &CommonSheetFunction, 0, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  const std::vector<std::string> reasons{"init", "setresult 1", "header", "destroy 1 user 7"};
  EXPECT_EQ(record_.reasons, reasons);
  const std::vector<int> callbacks{CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_OPTITEM_SETFOCUS,
                                   CPSUICB_REASON_SEL_CHANGED, CPSUICB_REASON_KILLACTIVE, CPSUICB_REASON_APPLYNOW};
  EXPECT_EQ(record_.callbacks, callbacks);
  EXPECT_EQ(record_.items[1].Sel, 1);
  EXPECT_TRUE(record_.items[1].Flags & OPTIF_CHANGEONCE);
  EXPECT_FALSE(record_.items[2].Flags & OPTIF_CHANGED);
  EXPECT_NE(record_.tree.find("SysTreeView32"), std::string::npos) << record_.tree;
  EXPECT_NE(record_.tree.find("\"Paper\",>*\"Page Size: A4\",>\"Copies: 5 copies\""), std::string::npos) << record_.tree;
  EXPECT_NE(record_.tree.find("\"Sample Printer Document Properties\""), std::string::npos) << record_.tree;
}

TEST_F(CommonSheetTest, CancelLeavesTheItemsAndReportsCancel) {
  qvplat::test::ScriptInput({"select:1101=Page Size: Letter", "select:1102=A4", "click:2"});
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), CPSUI_CANCEL);
  EXPECT_EQ(record_.reasons.back(), "destroy 0 user 7");
}

TEST_F(CommonSheetTest, CallersThatFailOrAddNoPageEndWithAnError) {
  record_.failInit = true;
  DWORD result = 99;
  EXPECT_LT(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), 0);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(record_.reasons, (std::vector<std::string>{"init", "destroy 0 user 0"}));
  record_ = CommonSheetRecord{};
  record_.addNothing = true;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CommonSheetFunction, 0, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, &result), ERR_CPSUI_INVALID_PDATA);
}

}  // namespace
