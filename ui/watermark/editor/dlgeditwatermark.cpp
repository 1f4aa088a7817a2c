/*
 * Carries one watermark through the editor by way of the "wm" settings in the data manager. The
 * constructor records the name the editor opened with, OnInitDialog fills in a starting watermark
 * when a new one is made, and OnOK checks the settings in a fixed order, saves them through
 * CWaterMarkList and ends the dialog. "wmOldName" has to be written before the user can change
 * "wmName", because OnOK compares the two to tell a save in place from a save under another name.
 */
#include "ui/watermark/editor/dlgeditwatermark.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/watermark/wmsettings.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/controls/blanktext.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {
namespace {

constexpr UINT kNewNameString = 21089;
constexpr UINT kSampleTextString = 21091;

// A setting that cannot be read matches no option. In OnOK an unreadable "IsNewWatermark"
// therefore takes the branch of a new watermark.
bool IsOption(IDataMgr* dataMgr, const char* feature, const char* option) {
  std::string value;
  return SUCCEEDED(dataMgr->GetOptionString(feature, value)) && value == option;
}

WString Wide(IDataMgr* dataMgr, const char* feature) {
  WString value;
  if (FAILED(dataMgr->GetOptionWide(feature, value))) value.clear();
  return value;
}

}  // namespace

WString WatermarkString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (dataMgr == nullptr || !dataMgr->LoadResourceString(WatermarkMessageModule(dataMgr), id, text)) text.clear();
  return text;
}

CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDspDlg(owner, dataMgr, std::move(name), permission), m_list(CWaterMarkList::GetInstance(dataMgr)) {
  if (m_dataMgr == nullptr) return;
  WriteWideSetting(m_dataMgr, "wmOldName", Wide(m_dataMgr, "wmName"));
  m_dataMgr->SetOptionString("IsOpenWatermarkDialog", "True");
}

CDspBase* CDlgEditWatermark::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CDlgEditWatermark(owner, dataMgr, name, permission);
}

LRESULT CDlgEditWatermark::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr != nullptr && m_list != nullptr && IsOption(m_dataMgr, "IsNewWatermark", "True")) {
    // The text and the name are written after the load, so they stand whatever the load puts into
    // the settings.
    m_list->LoadWatermark(m_dataMgr, WSTR(""));
    WriteWideSetting(m_dataMgr, "wmText", WatermarkString(m_dataMgr, kSampleTextString));
    WriteWideSetting(m_dataMgr, "wmName", WatermarkString(m_dataMgr, kNewNameString));
  }
  InitWatermarkPreviewSettings(m_dataMgr);
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgEditWatermark::Refuse(int focusItem) {
  if (focusItem != 0) SetFocus(GetDlgItem(m_window, focusItem));
  return 0;
}

// Any answer but OK puts the focus in the name box and returns false; OnOK then returns 1 with
// nothing saved.
bool CDlgEditWatermark::ConfirmOverwrite(const WString& name) {
  CCstMessage_30 message(m_dataMgr, WatermarkMessageModule(m_dataMgr), m_window, "Watermark", name);
  if (message.Show() == IDOK) return true;
  SetFocus(GetDlgItem(m_window, kNameItem));
  return false;
}

// Text leaves first and keeps its own text. The other types get the sample text, TimeStamp leaves
// next with its time format kept, and what falls through, the bitmap, also loses border, angle,
// colour and font.
void CDlgEditWatermark::NormaliseByType() {
  if (IsOption(m_dataMgr, "wmType", "Text")) {
    WriteWideSetting(m_dataMgr, "wmBitmap", WSTR(""));
    m_dataMgr->SetOptionInt("wmScale", 100);
    m_dataMgr->SetOptionString("wmTimeFormat", "DateAndTime");
    return;
  }
  WString sample;
  if (!m_dataMgr->LoadDescriptionString(kSampleTextString, sample)) sample.clear();
  WriteWideSetting(m_dataMgr, "wmText", sample);
  if (IsOption(m_dataMgr, "wmType", "TimeStamp")) {
    WriteWideSetting(m_dataMgr, "wmBitmap", WSTR(""));
    m_dataMgr->SetOptionInt("wmScale", 100);
    return;
  }
  m_dataMgr->SetOptionString("wmBorder", "Off");
  m_dataMgr->SetOptionInt("wmAngle", 0);
  m_dataMgr->SetOptionString("wmTimeFormat", "DateAndTime");
  m_dataMgr->SetOptionInt("wmColor", 0);
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The default font is taken over only as a whole LOGFONTW; otherwise the current font stays.
  if (SUCCEEDED(m_dataMgr->GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &data, &size)) &&
      data != nullptr && size == sizeof(LOGFONTW))
    m_dataMgr->SetValue("wmLogfont", data, size);
}

LRESULT CDlgEditWatermark::OnOK() {
  if (m_dataMgr == nullptr || m_list == nullptr) return CDspDlg::OnOK();
  if (!Validate()) return 0;
  const WString module = WatermarkMessageModule(m_dataMgr);
  const WString name = Wide(m_dataMgr, "wmName");
  if (name.empty() || IsUnicodeBlankText(name)) {
    CCstMessage_96_forBlankName(m_dataMgr, module, m_window, "wmName").Show();
    return Refuse(kNameItem);
  }
  if (m_list->IsPredefined(name)) {
    CCstMessage_81(m_dataMgr, module, m_window).Show();
    return 0;
  }
  const auto userCapacity = static_cast<int32_t>(m_list->GetUserCapacity(m_dataMgr));
  const bool full = m_list->GetCount() >= m_list->GetCapacity(m_dataMgr);
  if (IsOption(m_dataMgr, "IsNewWatermark", "False")) {
    // Saving under a name already in a full list replaces an entry and needs no room; only a
    // further name is refused.
    if (full && !m_list->IsUserDefined(name) && !name.empty()) {
      CCstMessage_29(m_dataMgr, module, m_window, "Watermark", userCapacity).Show();
      return Refuse(kNameItem);
    }
    // Saving under the name the editor opened with asks nothing; taking the name of another user
    // watermark does.
    if (name != Wide(m_dataMgr, "wmOldName") && m_list->IsUserDefined(name) && !ConfirmOverwrite(name)) return 1;
  } else {
    // A new watermark is refused on a full list whatever its name, before any question about
    // overwriting.
    if (full) {
      CCstMessage_29(m_dataMgr, module, m_window, "Watermark", userCapacity).Show();
      return Refuse(0);
    }
    if (m_list->IsUserDefined(name) && !ConfirmOverwrite(name)) return 1;
  }
  if (IsOption(m_dataMgr, "wmType", "Bitmap") && Wide(m_dataMgr, "wmBitmap").empty()) {
    CCstMessage_80(m_dataMgr, module, m_window).Show();
    return Refuse(kBitmapItem);
  }
  // Runs after the checks above, so a refusal up to here leaves the user's settings as they were.
  NormaliseByType();
  // A watermark that the list cannot store keeps the dialog open with the
  // reason, rather than closing as if it had been stored: a full list, or
  // a name the store cannot key (the name box's length message).
  if (FAILED(m_list->SaveWatermark(m_dataMgr, name))) {
    if (!m_list->IsUserDefined(name) && m_list->GetCount() >= m_list->GetCapacity(m_dataMgr)) {
      CCstMessage_29(m_dataMgr, module, m_window, "Watermark", userCapacity).Show();
      return Refuse(0);
    }
    CCstMessage_96(m_dataMgr, module, m_window).ShowWithArgs("wmName");
    return Refuse(kNameItem);
  }
  m_dataMgr->ChangeOptionWithMessages("Watermark", "None", m_dataMgr->GetCstHandler(), m_window);
  if (IsOption(m_dataMgr, "PDLKind", "PS") && IsOption(m_dataMgr, "WatermarkOptions", "Transparency") &&
      IsOption(m_dataMgr, "wmType", "Bitmap"))
    m_dataMgr->SetOptionString("WatermarkOptions", "Background");
  m_dataMgr->SetOptionString("IsOpenWatermarkDialog", "False");
  InitWatermarkPreviewSettings(m_dataMgr);
  return EndDialog(m_window, IDOK);
}

}  // namespace Qvpf
