// The subclass of a tree-view page's push buttons: while a caption is set,
// every text the page gives a button is replaced by it, and a button shown
// narrower than the caption is widened to it.
//
// The page has several "Button" children and the same caption goes to each
// of them, so each window gets a record of its own: each keeps the window
// procedure it replaced and gets it back at its window's WM_DESTROY. The
// caption belongs to all of them and is cleared only when the last of them
// goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/controls/subclassbase.h"

namespace Qvpf {

class CButtonSubClass {
 public:
  CButtonSubClass();
  // Puts every live button's procedure back.
  ~CButtonSubClass();
  CButtonSubClass(const CButtonSubClass&) = delete;
  CButtonSubClass& operator=(const CButtonSubClass&) = delete;

  // Subclasses the window once; false for a null window.
  bool Install(HWND button);
  bool IsInstalled(HWND button) const;
  // The windows still subclassed.
  size_t LiveCount() const;

  const WString& GetCaption() const { return m_caption; }
  void SetCaption(WString caption) { m_caption = std::move(caption); }
  void AppendCaption(const WString& text) { m_caption += text; }
  void ClearCaption() { m_caption.clear(); }

  // The message of one subclassed button.
  LRESULT OnMessage(CSubClassBase& record, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  class Record;

  // Widens a button that is about to show narrower than the caption.
  void WidenToCaption(HWND window, WINDOWPOS* position);

  WString m_caption;
  std::vector<std::unique_ptr<Record>> m_records;
};

}  // namespace Qvpf
