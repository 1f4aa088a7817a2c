// The open-file dialog of the register-form button: one filter for form
// files, and the OK button labelled with string 23083 (through a hook on
// the classic dialog, SetOkButtonLabel on the item-based one). The classic
// dialog's filter block is made to the size of the filter it holds, so a
// long filter name from the description is neither cut nor left out.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/filedlg/commopenfiledlg.h"

namespace Qvpf {

// The description's string that labels the dialog's OK button.
inline constexpr UINT kSubmitFormOkLabelString = 23083;

class CCommOpenFileDlg_SubmitForm : public CCommOpenFileDlg {
 public:
  using CCommOpenFileDlg::CCommOpenFileDlg;

  // The base fill, then OFN_EXPLORER | OFN_ENABLEHOOK, this object in
  // lCustData, the hook, and the filter block of its own size.
  void FillOpenFileName(OpenFileNameBuffers& buffers) override;
  // The base set-up, then the OK label when string 23083 is not empty;
  // false when the base or the label fails.
  bool SetupFileDialog(IFileDialog* dialog) override;

  // String 23083; empty when it cannot be loaded.
  WString OkLabel();

  // The classic dialog's hook: keeps lCustData at WM_INITDIALOG and labels
  // the parent's OK item at CDN_INITDONE. 0 for every message.
  static UINT_PTR HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

  // The filter block the classic dialog gets (name, NUL, pattern, NUL, ...,
  // NUL), as long as its filters need.
  const WString& FilterBlock() const { return m_filterBlock; }

 private:
  WString m_filterBlock;
};

}  // namespace Qvpf
