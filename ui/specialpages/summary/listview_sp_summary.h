// The special-pages summary ("LST_T010_SpecialPagesSummary",
// "LST_D045_SpecialPagesSummary"): the document's covers, inserts and
// exceptions (list 0) in a report view with the columns type, pages and
// paper. The rows' selection and the elements' list states are copied into
// each other at each click and refresh; a double click edits the selected
// kind. The list window is subclassed at the first refresh for the rows'
// tool tips.
//
// List 0 outlives the page: the last summary list alive empties it when it
// goes, so that the next sheet reads the stored value afresh. While another
// summary list lives (the Special Pages tab under the special pages dialog)
// the list is left whole, or a later delete, move or undo there would store
// it with entries missing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/ctrlsubclass.h"
#include "ui/display/controls/lists/listview.h"

namespace Qvpf {

class CSP_ListViewDisplayInfo;

class CListView_SP_Summary : public CListView {
 public:
  CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CListView_SP_Summary() override;

  // The change flags.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnClick(CMsgInfo& message) override;
  LRESULT OnDblClk(CMsgInfo& message) override;
  LRESULT OnListKeyDown(CMsgInfo& message) override;

  // The list window's messages: the rows' tool-tip texts, the rest to the
  // previous procedure.
  virtual LRESULT SubclassProc(CMsgInfo& message);
  virtual void InstallSubclass();
  // E_FAIL while no previous procedure is known.
  virtual LRESULT CallPrevious(CMsgInfo& message);

  // Row `row`'s tip: the first column's header, a blank, then the three
  // texts joined by ";  "; empty for a row past the list.
  WString RowToolTip(int row);
  // The summary lists alive in the process.
  static long LiveLists();

  // The three ways the rows follow the list (all rows, texts in place, the
  // tab papers' texts in place).
  void RebuildRows(CSP_ListViewDisplayInfo& list);
  void UpdateRowTexts(CSP_ListViewDisplayInfo& list);
  void UpdateTabPaperRows(CSP_ListViewDisplayInfo& list);

 private:
  void InsertColumns();
  void WriteRow(CSP_ListViewDisplayInfo& list, size_t index, bool insert, bool paperOnly);
  int RowCount();
  bool IsRowSelected(int row);
  void FocusAndTabStop();
  int HitTestRow(POINT point);

  CCtrlSubclass m_subclass;
  WString m_toolTip;
  DisplayState m_previousState = kDspHidden;
  bool m_keyboardSelection = false;
  // Paper texts were written since the paper column was last sized.
  bool m_paperTextsWritten = false;
  // The last mouse position over the list window, client coordinates: the
  // point a tool-tip request is about.
  POINT m_mouse{-1, -1};
};

}  // namespace Qvpf
