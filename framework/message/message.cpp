#include "framework/message/message.h"

#include <array>
#include <cstdarg>
#include <utility>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// The most inserts a format text can reference (%1 to %99).
constexpr size_t kMaxInserts = 99;

DWORD FormatFromStringV(LPCWSTR format, LPWSTR* result, ...) {
  va_list arguments;
  va_start(arguments, result);
  const DWORD count = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, format, 0, 0,
                                     reinterpret_cast<LPWSTR>(result), 0, &arguments);
  va_end(arguments);
  return count;
}

template <size_t... I>
DWORD FormatWithSlots(LPCWSTR format, LPWSTR* result, const std::array<LPCWSTR, kMaxInserts>& slots,
                      std::index_sequence<I...>) {
  return FormatFromStringV(format, result, slots[I]...);
}

// One line with inserts through the platform's formatter. The inserts are
// handed as string arguments in their order; the slots a text may reference
// beyond the inserts given hold an empty string, so that a text naming more
// inserts than it was given reads nothing undefined.
bool FormatLine(const WString& text, const std::vector<WString>& inserts, WString& out) {
  static const WCHAR kEmpty[] = WSTR("");
  std::array<LPCWSTR, kMaxInserts> slots;
  slots.fill(kEmpty);
  for (size_t n = 0; n < inserts.size() && n < kMaxInserts; ++n) slots[n] = inserts[n].c_str();
  LPWSTR buffer = nullptr;
  const DWORD count = FormatWithSlots(text.c_str(), &buffer, slots, std::make_index_sequence<kMaxInserts>());
  if (count == 0 || buffer == nullptr) {
    if (buffer != nullptr) LocalFree(buffer);
    return false;
  }
  out.assign(buffer, count);
  LocalFree(buffer);
  return true;
}

using SHMessageBoxCheckWFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, int, LPCWSTR);
// shlwapi.dll exports SHMessageBoxCheckW by this ordinal alone.
constexpr WORD kSHMessageBoxCheckWOrdinal = 191;

}  // namespace

CMessage::CMessage(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, UINT style)
    : m_dataMgr(dataMgr), m_resourceModule(resourceModule), m_owner(owner), m_style(style) {}

CMessage::~CMessage() = default;

void CMessage::SetCaption(const WString& caption) { m_caption = caption; }

void CMessage::LoadCaption(UINT id) {
  WString text;
  if (m_dataMgr != nullptr && m_dataMgr->LoadResourceString(m_resourceModule, id, text)) m_caption = text;
}

void CMessage::AddLine(const WString& text, const std::vector<WString>& inserts) {
  m_lines.push_back(MessageLine{text, inserts});
}

void CMessage::AddLineById(UINT id, const std::vector<WString>& inserts) {
  WString text;
  if (m_dataMgr == nullptr || !m_dataMgr->LoadResourceString(m_resourceModule, id, text)) text.clear();
  AddLine(text, inserts);
}

WString CMessage::BuildText() const {
  WString result;
  for (const MessageLine& line : m_lines) {
    if (line.inserts.empty()) {
      result += line.text;
      continue;
    }
    WString formatted;
    // When the formatter gives no text (an empty text, a malformed insert)
    // the line is shown as it stands rather than dropped.
    result += FormatLine(line.text, line.inserts, formatted) ? formatted : line.text;
  }
  return result;
}

int CMessage::Show() {
  const WString text = BuildText();
  return MessageBoxW(m_owner, text.c_str(), m_caption.c_str(), m_style);
}

int CMessage::ShowWithCheck(int defaultResult, const WString& valueName) {
  const WString text = BuildText() + WSTR("\n");
  SHMessageBoxCheckWFn function = nullptr;
  HMODULE shell = LoadLibraryW(WSTR("shlwapi.dll"));
  if (shell != nullptr) {
    function = reinterpret_cast<SHMessageBoxCheckWFn>(
        GetProcAddress(shell, MAKEINTRESOURCEA(kSHMessageBoxCheckWOrdinal)));
  }
  int result;
  if (function != nullptr) {
    result = function(m_owner, text.c_str(), m_caption.c_str(), m_style, defaultResult, valueName.c_str());
  } else {
    // Without the shell's box the question is still asked, only without
    // the check box.
    result = MessageBoxW(m_owner, text.c_str(), m_caption.c_str(), m_style);
  }
  if (shell != nullptr) FreeLibrary(shell);
  return result;
}

WString SelectDisplayVariant(const WString& text, const std::string& key) {
  const size_t first = text.find(WCH('\r'));
  if (first == WString::npos) return text;
  WString fallback;
  size_t pos = first + 1;  // start of the next key
  while (pos < text.size()) {
    const size_t keyEnd = text.find(WCH('\r'), pos);
    // A key without a following CR, or a CR that is the last character,
    // leaves no complete pair: the scan ends.
    if (keyEnd == WString::npos || keyEnd + 1 >= text.size()) break;
    const size_t textStart = keyEnd + 1;
    size_t textEnd = text.find(WCH('\r'), textStart);
    if (textEnd == WString::npos) textEnd = text.size();
    const WString pairKey = text.substr(pos, keyEnd - pos);
    const WString pairText = text.substr(textStart, textEnd - textStart);
    // The first pair with the requested key wins, even with an empty text
    // (for the empty key that is how a feature is kept out of messages).
    if (WideToUtf8(pairKey) == key) return pairText;
    if (pairKey.empty()) fallback = pairText;
    if (textEnd >= text.size()) break;
    pos = textEnd + 1;
  }
  if (!fallback.empty()) return fallback;
  return text.substr(0, first);
}

}  // namespace Qvpf
