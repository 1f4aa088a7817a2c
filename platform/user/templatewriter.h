#pragma once
// A dialog template (DLGTEMPLATEEX) written in memory, in dialog units of the
// 8-point dialog font, for the windows the platform builds itself (the
// property sheet's frame, the common dialogs).
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winwindow.h"

namespace qvplat::user {

class TemplateWriter {
 public:
  // `style` is the dialog's own, beside WS_POPUP | WS_CAPTION | WS_SYSMENU |
  // DS_MODALFRAME | DS_SETFONT.
  TemplateWriter(const std::u16string& caption, SHORT cx, SHORT cy, DWORD style = 0) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(0);
    Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | style);
    countAt_ = bytes_.size();
    Word(0);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);
    Word(0);
    Sz(caption);
    Word(8);
    Word(FW_NORMAL);
    bytes_.push_back(0);
    bytes_.push_back(DEFAULT_CHARSET);
    Sz(u"MS Shell Dlg");
  }
  // A child control; WS_CHILD is added, WS_VISIBLE is the caller's.
  void Item(const std::u16string& cls, const std::u16string& text, DWORD style, SHORT x, SHORT y, SHORT cx,
            SHORT cy, DWORD id) {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    Dword(0);
    Dword(0);
    Dword(style | WS_CHILD);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Dword(id);
    Sz(cls);
    Sz(text);
    Word(0);
    ++count_;
    bytes_[countAt_] = static_cast<BYTE>(count_);
    bytes_[countAt_ + 1] = static_cast<BYTE>(count_ >> 8);
  }
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<BYTE> bytes_;
  size_t countAt_ = 0;
  WORD count_ = 0;
};

}  // namespace qvplat::user
