// The page-list edit of the add-inserts and add-exceptions dialogs
// ("EDT_D036_InsertPages", "EDT_D037_ExceptionPages"). While typing, the
// dialog's OK is enabled exactly when the edit holds text, and a change
// that leaves the feature's length limits is undone at once. The list is
// checked when the edit is left and when the dialog is validated: only a
// list that passes reaches the feature; any other brings its message, the
// stored list back and the focus into the edit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox.h"
#include "ui/specialpages/csthandler_insertoptions.h"

namespace Qvpf {

// The results of the page-list check.
enum PageListCheck : int32_t {
  kPageListValid = 0,
  kPageListBadCharacter = 1,  // refused by the device's character check
  kPageListNoDigit = 2,
  kPageListOutOfRange = 3,    // a number outside the page limits (or too long for 32 bits)
  kPageListBackwards = 4,     // a range whose first page follows its last
  kPageListTwoOpenEnds = 5,   // a second open bound in one comma-separated group
};

class CEditBox_Pages : public CEditBox {
 public:
  using CEditBox::CEditBox;
  // The adapter goes before the handler it points at.
  ~CEditBox_Pages() override;

  // The control base's binding, then the page adapter over the edit's own
  // insert-options handler.
  bool Initialize(CToolTip* toolTip) override;
  // With the add-inserts dialog open and "InsertOptions" "Before" there is
  // no page list: the edit and "InsertPages" are emptied.
  void UpdateState() override;
  // The state is updated on every refresh, also one that changed nothing
  // of the edit's own: a change of "InsertOptions" must empty it.
  void Update(uint32_t flags, bool valueChanged) override;
  // True while the edit is dimmed or hidden; otherwise the check and write
  // of the kill focus.
  bool Validate() override;
  LRESULT OnUpdate(CMsgInfo& message) override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // 0 for a usable page list (or none), else a PageListCheck code. Only
  // the first "*MaxLength:" characters of the text are read.
  virtual int32_t ValidatePageList(const WString& text);

 private:
  // The adapter's text checked: written when valid, else the stored list
  // put back after the code's message, with the focus kept in the edit.
  bool CheckAndWrite();
  // The text cut to the feature's "*MaxLength:" (when it has one).
  WString WithinMaxLength(WString text);

  std::unique_ptr<CCstHandler_InsertOptions> m_handler;
  // Set while the edit undoes a change: the undo's own EN_UPDATE is taken
  // as it comes, never undone again (a second undo would redo).
  bool m_undoing = false;
};

// The message of a page-list code (1 to 5), with the edit's feature and
// its dialog as the owner; nothing for any other code.
void ShowPageListError(CEditBox_Pages* edit, int32_t code);

}  // namespace Qvpf
