/*
 * Edits a page list and lets it into the settings only once it is valid. While the user types,
 * OnUpdate keeps the adapter's text in step, takes back refused input and switches OK. On losing
 * the focus or on OK, CheckAndWrite runs ValidatePageList, which goes from characters to digits,
 * page limits and finally the order of each range. A valid list is written through the adapter;
 * otherwise the stored list returns to the edit, an error is shown and the focus goes back.
 */
#include "ui/specialpages/editbox_pages.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/util/strutil.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/dspinfo_pages.h"
#include "ui/spmodel/sppagelist.h"

namespace Qvpf {
namespace {

bool IsPageDigit(char c) { return c >= '0' && c <= '9'; }

// Code 3: every run of digits, read as a decimal number, within the page
// limits. A run too long for 32 bits is out of range, never wrapped; a
// feature without a greatest page admits no number at all.
bool NumbersInRange(std::string_view text, bool hasMax, int64_t smallest, int64_t greatest) {
  for (size_t i = 0; i < text.size();) {
    if (!IsPageDigit(text[i])) {
      ++i;
      continue;
    }
    // Other characters merely separate numbers. With limits 1 to 50, "3-60" yields 3, which
    // passes, and then 60, which fails.
    int64_t number = 0;
    bool tooLong = false;
    for (; i < text.size() && IsPageDigit(text[i]); ++i) {
      if (tooLong) continue;
      number = number * 10 + (text[i] - '0');
      // Checked after each digit, so number is at most 2147483647 before the next multiplication
      // and cannot overflow 64 bits. The remaining digits of a longer run are skipped.
      tooLong = number > std::numeric_limits<int32_t>::max();
    }
    if (tooLong || !hasMax || number < smallest || number > greatest) return false;
  }
  return true;
}

// Codes 4 and 5: each group (from the next character that is neither a
// blank nor a comma up to the next comma) parsed alone.
int32_t CheckGroups(std::string_view text) {
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = text.find_first_not_of(" ,", position);
    if (start == std::string_view::npos) break;
    // The last group has no comma after it; find then returns npos, and min turns that into the
    // end of the text.
    const size_t end = std::min(text.find(',', start), text.size());
    std::vector<PageRange> pairs;
    ParsePageList(text.substr(start, end - start), pairs);
    int openBounds = 0;
    for (const PageRange& pair : pairs) {
      if (pair.first > pair.second) return kPageListBackwards;
      // The count starts anew for each group, so an open start in one group and an open end in
      // another are accepted, while two open bounds within the same group are not.
      openBounds += (pair.first == kOpenStartPage ? 1 : 0) + (pair.second == kOpenEndPage ? 1 : 0);
      if (openBounds > 1) return kPageListTwoOpenEnds;
    }
    position = end;
  }
  return kPageListValid;
}

}  // namespace

// The adapter holds a plain pointer to m_handler, so it is released here, before the members are
// destroyed.
CEditBox_Pages::~CEditBox_Pages() { SetDspInfo(nullptr); }

bool CEditBox_Pages::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!CCtrlBase::Initialize(toolTip)) return false;
  m_handler.reset();
  if (m_dataMgr->GetCstHandler() != nullptr) m_handler = std::make_unique<CCstHandler_InsertOptions>(m_dataMgr);
  SetDspInfo(std::make_unique<CDspInfo_Pages>(m_dataMgr, m_handler.get()));
  return true;
}

void CEditBox_Pages::UpdateState() {
  // While inserts go before the first page there is no page to name, so both the visible text and
  // the stored list are emptied as long as that dialog's flag is up.
  if (GetFeatureName() == "InsertPages" && HasCurrentOption(m_dataMgr, "InsertOptions", "Before") &&
      HasCurrentOption(m_dataMgr, "IsOpenAddInsertsDialog", "True")) {
    if (!GetText().empty()) SetText(WSTR(""));
    // Narrow: the wide write takes no empty text.
    std::string stored;
    if (FAILED(m_dataMgr->GetOptionString("InsertPages", stored)) || !stored.empty())
      m_dataMgr->SetOptionString("InsertPages", "");
  }
  CEditBox::UpdateState();
}

void CEditBox_Pages::Update(uint32_t flags, bool valueChanged) {
  CEditBox::Update(flags, valueChanged);
  if (flags == 0 && !valueChanged) UpdateState();
}

WString CEditBox_Pages::WithinMaxLength(WString text) {
  // A limit of 0 or less means that the text is not shortened.
  const int32_t maxLength = m_adapter != nullptr ? m_adapter->GetMaxLength() : 0;
  if (maxLength > 0 && text.size() > static_cast<size_t>(maxLength)) text.resize(static_cast<size_t>(maxLength));
  return text;
}

LRESULT CEditBox_Pages::OnUpdate(CMsgInfo&) {
  if (m_adapter == nullptr) return 1;
  const WString text = WithinMaxLength(GetText());
  if (HWND ok = GetDlgItem(m_dialog, IDOK); ok != nullptr) EnableWindow(ok, !text.empty());
  // The undo below can bring a new update into this method; m_undoing lets the restored text
  // through instead of undoing again.
  if (m_undoing || IsInRange(text)) {
    if (text != m_adapter->GetText()) m_adapter->SetText(text);
  } else {
    m_undoing = true;
    SendMessageW(m_controlWindow, EM_UNDO, 0, 0);
    m_undoing = false;
  }
  // Emptying the buffer after each update limits the next undo to the next change, so a refused
  // keystroke does not take accepted text with it.
  SendMessageW(m_controlWindow, EM_EMPTYUNDOBUFFER, 0, 0);
  return 1;
}

bool CEditBox_Pages::CheckAndWrite() {
  const int32_t code = ValidatePageList(m_adapter->GetText());
  if (code == kPageListValid) {
    m_adapter->WriteValue();
    return true;
  }
  WString stored;
  if (FAILED(m_dataMgr->GetOptionWide(GetFeatureName(), stored))) stored.clear();
  SetText(stored);
  // The message takes the focus and gives it back: that must not check
  // the edit again.
  const bool shown = m_errorShown;
  // The previous value is kept and put back, so a call made while an error is already shown does
  // not clear the mark too early.
  m_errorShown = true;
  ShowPageListError(this, code);
  m_errorShown = shown;
  SetFocus(m_controlWindow);
  return false;
}

LRESULT CEditBox_Pages::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr || !ShouldCommit(&message)) return 1;
  if (CheckAndWrite()) message.PostRefresh();
  return 1;
}

bool CEditBox_Pages::Validate() {
  // An edit that is not in its normal state does not hold up OK, and its text is not written.
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  return CheckAndWrite();
}

int32_t CEditBox_Pages::ValidatePageList(const WString& wide) {
  const WString within = WithinMaxLength(wide);
  // An empty list passes as valid, so CheckAndWrite can store it; OnUpdate is what disables OK for
  // it.
  if (within.empty()) return kPageListValid;
  if (m_checker == nullptr) m_checker = std::make_unique<CCheckStringCode>(m_dataMgr->GetDeviceModelMgr(), GetFeatureName());
  if (!m_checker->CheckString(within, true)) return kPageListBadCharacter;
  // Converted once; every test below reads this text and nothing past it.
  const std::string text = WideToUtf8(within);
  if (text.find_first_of("0123456789") == std::string::npos) return kPageListNoDigit;
  const auto* pages = dynamic_cast<CDspInfo_Pages*>(m_adapter.get());
  const bool hasMax = pages != nullptr && pages->HasMaxValue();
  // Without a greatest page the limits are passed as 0 and hasMax alone makes the first number
  // fail.
  if (!NumbersInRange(text, hasMax, hasMax ? m_adapter->GetMinValue() : 0, hasMax ? m_adapter->GetMaxValue() : 0))
    return kPageListOutOfRange;
  return CheckGroups(text);
}

void ShowPageListError(CEditBox_Pages* edit, int32_t code) {
  struct Ids {
    UINT caption, text;
  };
  Ids ids{};
  // Three codes share one message; a code without a case, such as the valid one, shows nothing.
  switch (code) {
    case kPageListBadCharacter:
    case kPageListNoDigit:
    case kPageListOutOfRange: ids = {4051, 4052}; break;
    case kPageListBackwards: ids = {4053, 4054}; break;
    case kPageListTwoOpenEnds: ids = {4055, 4056}; break;
    default: return;
  }
  IDataMgr* dataMgr = edit->GetDataMgr();
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_90(dataMgr, module, edit->GetDialogWindow(), edit->GetFeatureName()).ShowWithArgs(ids.caption, ids.text);
}

}  // namespace Qvpf
