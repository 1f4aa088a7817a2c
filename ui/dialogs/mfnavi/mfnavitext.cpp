/*
 * Helpers that the wizard's controls share for fitting, loading and centring text and for reading
 * the current step. Loading and reading turn a null data manager or a failed call into an empty
 * string. Callers therefore need no error path of their own.
 */
#include "ui/dialogs/mfnavi/mfnavitext.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/wingdi.h"
#include "platform/winwindow.h"

namespace Qvpf {

WString FitMFNaviText(WString text) {
  // 256 characters fit beside the terminator: a text of 300 is cut to 256, or to 255 when the
  // 256th is a high surrogate.
  const size_t room = kMFNaviTextChars - 1;
  if (text.size() <= room) return text;
  size_t keep = room;
  // A high surrogate without its low half would be half a character.
  if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
  text.resize(keep);
  return text;
}

WString LoadMFNaviString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, text)) return {};
  return FitMFNaviText(std::move(text));
}

std::string ReadMFNaviStatus(IDataMgr* dataMgr) {
  std::string status;
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString("MFNaviStatus", status))) status.clear();
  return status;
}

void CenterTextVertically(HWND item) {
  if (item == nullptr) return;
  RECT client{};
  if (!GetClientRect(item, &client)) return;
  WCHAR text[kMFNaviTextChars] = {};
  GetWindowTextW(item, text, static_cast<int>(kMFNaviTextChars));
  HDC dc = GetDC(item);
  if (dc == nullptr) return;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT measured = client;
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(item, dc);

  const LONG clientHeight = client.bottom - client.top;
  const LONG textHeight = measured.bottom - measured.top;
  // In a borderless item 40 high with text 16 high, half is 12: the item moves down 12 and becomes
  // 16 high. Calling again with the same text then finds no room and moves nothing.
  const LONG half = (clientHeight - textHeight) / 2;
  if (half <= 0) return;
  RECT window{};
  GetWindowRect(item, &window);
  MapWindowPoints(nullptr, GetParent(item), reinterpret_cast<POINT*>(&window), 2);
  MoveWindow(item, window.left, window.top + half, window.right - window.left,
             (window.bottom - window.top) - (clientHeight - textHeight), FALSE);
}

}  // namespace Qvpf
