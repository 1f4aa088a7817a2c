// A modal property sheet of the plug-in's own, whose pages are the
// "*PropPage:" nodes the layout lists under it, in layout order.
#pragma once

#include <memory>
#include <vector>

#include "ui/display/dspdlg.h"
#include "ui/display/dspproppage.h"

namespace Qvpf {

class CDspPropSheet : public CDspDlg {
 public:
  CDspPropSheet(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspDlg(owner, dataMgr, std::move(name), permission) {}
  // The pages are deleted in order, then the dialog part.
  ~CDspPropSheet() override;

  // IDOK when the sheet ended with OK, IDCANCEL otherwise (a sheet that
  // could not be shown included).
  INT_PTR DoModal() override;
  // The page of that name opens first; page 0 when the sheet has no such
  // page.
  virtual void SetStartPage(const std::string& name);
  virtual void CreatePages();

  const std::vector<std::unique_ptr<CDspPropPage>>& Pages() const { return m_pages; }
  uint32_t GetStartPage() const { return m_startPage; }

 private:
  std::vector<std::unique_ptr<CDspPropPage>> m_pages;
  uint32_t m_startPage = 0;
};

}  // namespace Qvpf
