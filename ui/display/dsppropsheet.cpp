#include "ui/display/dsppropsheet.h"

#include <list>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/dspcreator.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

CDspPropSheet::~CDspPropSheet() {
  for (auto& page : m_pages) page.reset();
  m_pages.clear();
}

void CDspPropSheet::CreatePages() {
  m_startPage = 0;
  if (m_dataMgr == nullptr) return;
  std::list<std::string> names;
  m_dataMgr->EnumHierarchy(m_name, names, false);
  const bool permission = m_owner != nullptr && m_owner->MayChangeSettings();
  for (const std::string& name : names) {
    std::unique_ptr<CDspBase> display(CDspCreator::CreatePropPage(m_owner, m_dataMgr, permission, name));
    if (auto* page = dynamic_cast<CDspPropPage*>(display.get()); page != nullptr) {
      display.release();
      m_pages.emplace_back(page);
    }
  }
}

void CDspPropSheet::SetStartPage(const std::string& name) {
  // The position among the pages the sheet holds: a name it lacks opens the
  // first page rather than an index past the last one.
  m_startPage = 0;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i]->GetName() == name) {
      m_startPage = static_cast<uint32_t>(i);
      return;
    }
  }
}

INT_PTR CDspPropSheet::DoModal() {
  std::vector<PROPSHEETPAGEW> descriptions;
  UINT start = 0;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    PROPSHEETPAGEW page{};
    // A page whose template cannot be found is left out; the others show.
    if (!m_pages[i]->GetPageDesc(page)) continue;
    if (i == m_startPage) start = static_cast<UINT>(descriptions.size());
    descriptions.push_back(page);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(PROPSHEETHEADERW);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = GetParentWindow();
  header.hInstance = TemplateModule();
  header.pszCaption = m_title.c_str();
  header.nPages = static_cast<UINT>(descriptions.size());
  header.nStartPage = start;
  header.ppsp = descriptions.data();
  // PropertySheetW answers -1 when the sheet cannot be shown: that is no
  // OK.
  return UnderModuleContext([&] { return PropertySheetW(&header); }) > 0 ? IDOK : IDCANCEL;
}

}  // namespace Qvpf
