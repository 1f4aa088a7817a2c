// The form-registration job: the register-form button of the settings tab
// hands the path of a form file (a print job saved to a file) to a
// CUICmd_RegisterForm, which sends the file's page description to the
// printer as one raw spool job of job type "Form", between a job header and
// a trailer made afresh from the current settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/util/spoolerinfo.h"
#include "jobheader/jobinfo.h"
#include "platform/win32.h"
#include "ui/commands/formfile.h"
#include "ui/docevent/accounting/formaccounting.h"
#include "ui/display/uicommand.h"

namespace Qvpf {

class IDataMgr;
class IDeviceModelMgr;
class CJclMakerBase;

// Guards the spool job of one command: when it is destroyed with a printer
// handle, the job is aborted first (while the job flag is set), then the
// handle is closed.
class CFormPrinter {
 public:
  CFormPrinter() = default;
  virtual ~CFormPrinter();
  CFormPrinter(const CFormPrinter&) = delete;
  CFormPrinter& operator=(const CFormPrinter&) = delete;

  // OpenPrinterW by name with no defaults; from then on the job flag is set.
  bool Open(const WString& printerName);
  // ClosePrinter; when it succeeds the handle is forgotten and the flag
  // cleared, so that nothing is aborted.
  bool Close();
  HANDLE Handle() const { return m_printer; }
  bool JobFlag() const { return m_job != 0; }

 private:
  HANDLE m_printer = nullptr;
  BYTE m_job = 0;
};

class CUICmd_RegisterForm : public CUICommand {
 public:
  CUICmd_RegisterForm(IDataMgr* dataMgr, HWND parent, const WString& formPath);
  ~CUICmd_RegisterForm() override;

  // 1 when the form job was sent completely, 0 otherwise.
  int32_t Execute() override;

  // 0 on success, -1 on failure (the spool job then aborted).
  int PrintForm(IDeviceModelMgr* manager, CQvFormFile& formFile);
  bool CheckAccounting(IDataMgr* dataMgr, HWND parent);
  bool FillJobInfo(CJobInfo& jobInfo, const WString& documentName);
  bool WriteHeader(CFormPrinter& printer, CJclMakerBase& maker);
  bool WriteBody(CFormPrinter& printer, CQvFormFile& formFile);
  bool WriteTrailer(CFormPrinter& printer, CJclMakerBase& maker);

  CJobInfo& JobInfo() { return *m_jobInfo; }
  bool AccountDialogDone() const { return m_accountDialog != 0; }

  // The body's chunks: each is one WritePrinter, and so one write of the
  // spool file (a 4 MB form takes 8,192 of them).
  static constexpr DWORD kChunkSize = 512;

 private:
  IDataMgr* m_dataMgr;
  HWND m_parent;
  WString m_formPath;
  BYTE m_accountDialog = 0;
  std::unique_ptr<CJobInfo> m_jobInfo;
  WCHAR m_userId[33] = {};
  WCHAR m_password[17] = {};
  WCHAR m_accountId[33] = {};
};

// Whether the job is reported to the document monitor: the description
// supports it, "UseDocumentMonitor" is read and not "Off", and the client
// library can be bound.
bool IsPageguardEnabled(IDeviceModelMgr* manager);

// A request for the printer's information of level 4 (its name), without a
// buffer yet: ready for LoadPrinterInfo.
void InitPrinterInfo4(PrinterInfoBuffer& record, HANDLE printer);

}  // namespace Qvpf
