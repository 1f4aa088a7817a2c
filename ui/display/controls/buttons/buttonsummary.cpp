#include "ui/display/controls/buttons/buttonsummary.h"

#include <stdexcept>

#include "framework/datamgr/idatamgr.h"
#include "platform/winmodule.h"

namespace Qvpf {
namespace {

// The summary button's picture in the layout module.
constexpr DWORD kSummaryButtonIcon = 3045;

}  // namespace

CButtonSummary::CButtonSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               const std::string& displayName, std::string summaryName)
    : CButton(owner, dataMgr, dialog, name, displayName), m_summaryName(std::move(summaryName)) {}

LRESULT CButtonSummary::OnPageActivate(CMsgInfo& message) {
  WString layoutModule;
  if (m_dataMgr->QueryResourceOption("Layout", layoutModule)) {
    HMODULE module = m_dataMgr->FindResourceModule(layoutModule, kSummaryButtonIcon, RT_GROUP_ICON);
    if (module != nullptr) {
      HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(kSummaryButtonIcon), IMAGE_ICON, 0, 0, LR_SHARED);
      if (icon != nullptr && m_controlWindow != nullptr)
        SendMessageW(m_controlWindow, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
  }
  return OnRefresh(message);
}

void CButtonSummary::OpenMenu(const std::string& menuName) {
  HWND anchor = nullptr;
  WString dll;
  UINT id = 0;
  // The summary's name is fixed by the factory, not taken from the layout:
  // a description without that node opens the menu below the button.
  try {
    if (m_dataMgr->GetResource(m_summaryName, "Resource", dll, id)) anchor = GetDlgItem(m_dialog, static_cast<int>(id));
  } catch (const std::invalid_argument&) {
    anchor = nullptr;
  }
  TrackMenuBelow(menuName, anchor != nullptr ? anchor : m_controlWindow);
}

}  // namespace Qvpf
