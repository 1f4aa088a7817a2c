/*
 * Filters the key messages of an edit window, where a result other than 0 means the key is used
 * up. F1 and Alt keys are tied to the control's validation, so an invalid value can hold the
 * focus. Option strings in the data manager tell other code which special key is down; the mark
 * for Alt+D is set on the press and taken back on the release. Accelerator characters are turned
 * into key codes through a table built at compile time.
 */
#include "ui/display/controls/edits/hotkeyevent.h"

#include <array>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

struct HotKeyEntry {
  char character;
  uint16_t key;
};

// The size is 10 digits plus 24 letters in two cases, 10 + 48 = 58. One entry too many would write
// past the array, which a constant expression does not allow.
constexpr std::array<HotKeyEntry, 58> MakeHotKeyTable() {
  std::array<HotKeyEntry, 58> table{};
  size_t n = 0;
  for (char c = '1'; c <= '9'; ++c) table[n++] = {c, static_cast<uint16_t>(c)};
  table[n++] = {'0', static_cast<uint16_t>('0')};
  for (char c = 'a'; c <= 'z'; ++c) {
    // Alt+D and Alt+H belong to the handler itself (the Defaults-type
    // buttons and help), never to an accelerator of another control.
    if (c == 'd' || c == 'h') continue;
    const char upper = static_cast<char>(c - 'a' + 'A');
    table[n++] = {c, static_cast<uint16_t>(upper)};
    table[n++] = {upper, static_cast<uint16_t>(upper)};
  }
  return table;
}

constexpr std::array<HotKeyEntry, 58> kHotKeyTable = MakeHotKeyTable();
// Catches a table that came out too short: its last entry would then be blank instead of 'Z'.
static_assert(kHotKeyTable.back().character == 'Z');

// Windows gives these keys the codes of the characters '0' to '9' and 'A' to 'Z', so plain
// comparisons are enough.
bool IsDigitOrLetterKey(WPARAM key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'); }

}  // namespace

uint16_t HotKeyVirtualKey(char character) {
  for (const HotKeyEntry& entry : kHotKeyTable)
    if (entry.character == character) return entry.key;
  return 0;
}

CHotKeyEvent::CHotKeyEvent(CMsgInfo& message, IDataMgr* dataMgr, CCtrlBase* control, HWND window, HWND dialog)
    : m_message(message), m_dataMgr(dataMgr), m_control(control), m_window(window), m_dialog(dialog) {}

CHotKeyEvent::~CHotKeyEvent() = default;

LRESULT CHotKeyEvent::Handle() {
  if (m_dataMgr == nullptr || m_control == nullptr) return 0;
  const WPARAM key = m_message.wParam;
  switch (m_message.message) {
    case WM_KEYDOWN:
      if (key != VK_F1) return 0;
      m_dataMgr->SetOptionString("IsHelpHotKeyDown", "True");
      if (m_control->ValidateOnApply()) m_control->OnHelp(m_message);
      return 1;
    case WM_SYSKEYDOWN: {
      if (!IsDigitOrLetterKey(key)) return 0;
      if (key == 'D') {
        m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "True");
        return 1;
      }
      if (key == 'H') {
        if (!m_control->ValidateOnApply()) m_dataMgr->SetOptionString("IsHelpHotKeyDown", "True");
        return 1;
      }
      // Sent, not posted: the display must have refreshed "HotKeyTable" before it is read below.
      SendMessageW(m_dialog, WM_DSP_HOTKEYS, 0, 0);
      std::string table;
      if (FAILED(m_dataMgr->GetOptionString("HotKeyTable", table))) table.clear();
      for (const char c : table) {
        if (HotKeyVirtualKey(c) != key) continue;
        // The focused box is validated before the accelerator moves the
        // focus away; an invalid value keeps it.
        if (!m_control->ValidateOnApply()) SetFocus(m_window);
        // One match is enough; a table with both 'a' and 'A' would otherwise validate the box
        // twice.
        break;
      }
      return 1;
    }
    case WM_SYSKEYUP:
      if (key != 'D') return 0;
      m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "False");
      return 1;
    default: return 0;
  }
}

}  // namespace Qvpf
