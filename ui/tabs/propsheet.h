// The plug-in's answer to the common property-sheet protocol of the core
// driver's document and device property sheets: at INIT the tabs of the
// description's layout ("DOCPROP" or "DEVPROP") are created and their pages
// added, at SET_RESULT (OK or Apply) the settings are settled, normalised
// and saved for the sheet's occasion, at DESTROY the tabs are freed. The
// document kind also counts its open sheets in the printer's per-user
// "Printer Bidi" key for the status program.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/win32.h"
#include "ui/display/dspbase.h"
#include "ui/system/bidiexe.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

class IDataMgr;

class CPropSheet {
 public:
  // The facade is not owned.
  CPropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback, int32_t uiKind,
             IDataMgr* facade);
  virtual ~CPropSheet();
  CPropSheet(const CPropSheet&) = delete;
  CPropSheet& operator=(const CPropSheet&) = delete;

  // One call of the protocol: a missing information or one of another
  // version fails with ERROR_INVALID_PARAMETER and 0 (Result untouched);
  // otherwise the reason's result, also stored in Result.
  LONG Dispatch(PROPSHEETUI_INFO* info, LPARAM lParam);

  virtual LONG OnInit();
  virtual HRESULT OnSetResult(PROPSHEETUI_INFO* info, SETRESULT_INFO* result);
  virtual LONG OnDestroy();
  virtual LONG BuildTabs();

  CSystemUIInfo& SystemInfo() { return m_info; }
  const std::vector<std::unique_ptr<CDspBase>>& Tabs() const { return m_tabs; }

 protected:
  CSystemUIInfo m_info;
  IDataMgr* m_facade;
  std::vector<std::unique_ptr<CDspBase>> m_tabs;
  bool m_comInitialized = false;
};

class CDocumentPropSheet : public CPropSheet {
 public:
  CDocumentPropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback, IDataMgr* facade);
  ~CDocumentPropSheet() override;

  LONG OnInit() override;
  LONG OnDestroy() override;

 private:
  // The counter's key, from the first INIT until DESTROY.
  std::optional<PrinterUserSubKey> m_counter;
};

class CDevicePropSheet : public CPropSheet {
 public:
  CDevicePropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback, IDataMgr* facade);
};

}  // namespace Qvpf
