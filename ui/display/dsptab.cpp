#include "platform/wstring.h"
#include "ui/display/dsptab.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/edgeguard.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/display/dspmessages.h"
#include "ui/display/moduleactctx.h"
#include "ui/system/systemuiinfo.h"
#include "ui/system/vsbhandler.h"

namespace Qvpf {
namespace {

// The settings a save would store: every feature's option but those of the
// user interface's own state (temporary features such as the display shown
// last), which change as a person only looks.
std::map<std::string, std::string> StorableSettings(IDataMgr* dataMgr) {
  std::unique_ptr<SettingsMap> settings = dataMgr->CreateSettingsMap();
  auto* models = dynamic_cast<CDeviceModelMgr*>(dataMgr->GetDeviceModelMgr());
  for (auto it = settings->begin(); it != settings->end();) {
    int32_t category = kCategoryNone;
    if (models != nullptr && models->GetFeatureCategory(&category, it->first) && category == kCategoryTemporary) {
      it = settings->erase(it);
    } else {
      ++it;
    }
  }
  return std::move(*settings);
}

// Whether StorableSettings would differ from `stored`, found without making
// the map: each storable feature's option is compared as it is read, and
// the first difference ends the walk (a refresh asks this after every
// change). Whether a feature is storable is kept by the sheet (its
// category does not change), and a temporary feature's option is not read.
bool StorableSettingsDiffer(IDataMgr* dataMgr, CSystemUIInfo& sheet, const std::map<std::string, std::string>& stored) {
  auto* models = dynamic_cast<CDeviceModelMgr*>(dataMgr->GetDeviceModelMgr());
  if (models == nullptr) return StorableSettings(dataMgr) != stored;
  std::vector<CSystemUIInfo::StorableFeature>& storable = sheet.StorableFeatures(models);
  const char** names = nullptr;
  DWORD count = 0;
  if (models->GetFeatureArray(&names, &count) != S_OK || names == nullptr) count = 0;
  if (storable.size() < count) storable.resize(count);
  // The stored entries met, once each however often a name is listed.
  std::vector<const std::string*> met;
  met.reserve(stored.size());
  for (DWORD i = 0; i < count; ++i) {
    if (names[i] == nullptr) continue;
    CSystemUIInfo::StorableFeature& kept = storable[i];
    if (kept.name.empty() || kept.name != names[i]) {
      kept.name = names[i];
      int32_t category = kCategoryNone;
      kept.storable = !(models->GetFeatureCategory(&category, kept.name) && category == kCategoryTemporary);
    }
    if (!kept.storable) continue;
    const char* option = nullptr;
    if (FAILED(models->GetOption(names[i], &option)) || option == nullptr) continue;
    const auto it = stored.find(kept.name);
    if (it == stored.end() || it->second != option) return true;
    met.push_back(&it->first);
  }
  std::sort(met.begin(), met.end());
  return static_cast<size_t>(std::unique(met.begin(), met.end()) - met.begin()) != stored.size();
}

}  // namespace

CDspTab::~CDspTab() {
  if (m_actCtx != INVALID_HANDLE_VALUE) ReleaseActCtx(m_actCtx);
}

bool CDspTab::FillPage(PROPSHEETPAGEW& page) {
  if (m_dataMgr == nullptr) return false;
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(m_name, "Resource", module, id)) return false;
  HMODULE resources = m_dataMgr->FindResourceModule(module, id, RT_DIALOG);
  if (resources == nullptr) return false;
  page = PROPSHEETPAGEW{};
  page.dwSize = sizeof(PROPSHEETPAGEW);
  page.dwFlags = PSP_USETITLE;
  page.hInstance = resources;
  page.pszTemplate = MAKEINTRESOURCEW(id);
  page.pfnDlgProc = &CDspTab::PageProc;
  page.lParam = reinterpret_cast<LPARAM>(this);
  page.pszTitle = m_title.c_str();
  return true;
}

LONG_PTR CDspTab::CreatePage() {
  PROPSHEETPAGEW page{};
  // A tab whose template the resource DLL lacks adds no page, so that the
  // sheet opens with the others.
  if (!FillPage(page)) return 0;
  if (!m_actCtxMade) {
    m_actCtxMade = true;
    m_actCtx = CreateModuleActCtx();
  }
  if (m_actCtx != INVALID_HANDLE_VALUE) {
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
    page.hActCtx = m_actCtx;
  }
  LONG_PTR handle = 0;
  if (m_owner != nullptr && m_owner->GetCallback() != nullptr)
    handle = m_owner->GetCallback()(m_owner->GetPropertySheet(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                    reinterpret_cast<LPARAM>(&page), 0);
  SetPageHandle(handle);
  return handle;
}

INT_PTR CALLBACK CDspTab::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardEdge("the page procedure", static_cast<INT_PTR>(0), [&]() -> INT_PTR {
    CDspBasic* display = nullptr;
    if (message == WM_INITDIALOG) {
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      display = page != nullptr ? reinterpret_cast<CDspBasic*>(page->lParam) : nullptr;
      if (display == nullptr) return 0;
      display->AttachWindow(window);
    } else {
      display = reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    return Route(display, window, message, wParam, lParam);
  });
}

LRESULT CDspTab::OnMessage(CMsgInfo& message) {
  switch (message.message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
      if (header != nullptr) {
        switch (header->code) {
          case PSN_SETACTIVE:
            return OnSetActive();
          case PSN_KILLACTIVE:
            return OnKillActive();
          case PSN_APPLY:
            return OnApply();
          case PSN_RESET:
            return OnReset();
          case PSN_QUERYCANCEL:
            return OnQueryCancel();
          default:
            break;
        }
      }
      return CDspBasic::OnMessage(message);
    }
    case WM_INITDIALOG:
      return OnInitDialog(message);
    default:
      break;
  }
  if (message.message == WM_DSP_REFRESH) return OnRefreshRequest(message);
  if (message.message == WM_DSP_CHECKJOBTYPE) return OnCheckJobType(message);
  return CDspBasic::OnMessage(message);
}

LRESULT CDspTab::OnInitDialog(CMsgInfo& message) {
  InitializeData(true, message.dialog);
  RememberStoredSettings(false);
  CreateControls();
  return 1;
}

LRESULT CDspTab::OnSetActive() {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
  FixUnits();
  if (m_dataMgr != nullptr) m_dataMgr->RefreshConstrainedFeatures();
  CMsgInfo message(WM_NOTIFY, 0, 0, m_window);
  return OnActivated(message);
}

LRESULT CDspTab::OnKillActive() {
  if (Validate()) {
    FixUnits();
    DeactivateControls();
    return 0;
  }
  SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
  return 1;
}

LRESULT CDspTab::OnApply() {
  if (m_owner != nullptr && m_owner->GetUiKind() != kUiKindDevice && m_dataMgr != nullptr) {
    // The security-marking check: its handler answers 1 or -1 and the apply
    // is refused only for 0, so this check cannot stop an apply as it
    // stands; the comparison is kept for the handler that will answer 0.
    CVsbHandler vsb(m_owner->GetPrinter(), dynamic_cast<CDeviceModelMgr*>(m_dataMgr->GetDeviceModelMgr()));
    if (vsb.IsInteractionEnabled() && vsb.CheckSettings(m_window) == 0) {
      SetWindowLongPtrW(m_window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
      return 1;
    }
  }
  SetWindowLongPtrW(m_window, DWLP_MSGRESULT, PSNRET_INVALID);
  if (!Validate()) return 2;
  if (m_owner != nullptr && m_owner->GetCallback() != nullptr) {
    m_owner->TakeSaveFailure();
    m_owner->GetCallback()(m_owner->GetPropertySheet(), CPSFUNC_SET_RESULT, static_cast<LPARAM>(GetPageHandle()),
                           CPSUI_OK);
    // The commit's answer does not come back through the sheet function
    // (it reports how many functions it called), so the sheet context
    // carries it: a failed save keeps the sheet open on this page.
    if (m_owner->TakeSaveFailure()) {
      ShowSaveFailure(m_window, *m_owner);
      SetWindowLongPtrW(m_window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
      return 1;
    }
  }
  // What was applied is what is stored now.
  RememberStoredSettings(true);
  return 0;
}

LRESULT CDspTab::OnQueryCancel() {
  DeactivateControls();
  return 0;
}

LRESULT CDspTab::OnRefreshRequest(CMsgInfo& message) {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
  // A refresh that names a control's item in wParam is that control's poll
  // (the link picture's timer): nothing was changed, so Apply stays as it
  // was. The refreshes after a change carry 0.
  // Apply is enabled only when a stored value would change: a refresh
  // after a look (tabbing past a box, a dialog cancelled) changes none.
  if (message.wParam == 0 && WouldStoreAChange())
    SendMessageW(GetParent(m_window), PSM_CHANGED, reinterpret_cast<WPARAM>(m_window), 0);
  return CDspBasic::OnMessage(message);
}

void CDspTab::RememberStoredSettings(bool again) {
  if (m_owner == nullptr || m_dataMgr == nullptr) return;
  if (!again && m_owner->StoredSettings()) return;
  m_owner->SetStoredSettings(StorableSettings(m_dataMgr));
}

bool CDspTab::WouldStoreAChange() const {
  // Without what was stored to compare with, every refresh may be a change.
  if (m_owner == nullptr || m_dataMgr == nullptr || !m_owner->StoredSettings()) return true;
  return StorableSettingsDiffer(m_dataMgr, *m_owner, *m_owner->StoredSettings());
}

LRESULT CDspTab::OnCheckJobType(CMsgInfo& message) {
  for (const auto& pending : m_pendingMessages) pending->Show();
  DestroyChildren();
  HWND page = m_window;
  if (!CheckJobTypeSettings(m_dataMgr, m_owner, &page)) message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
