/*
 * Sends a form's page description to the printer between a new job header and trailer. Execute
 * opens the file and PrintForm runs the steps: open the printer, settle accounting, fill the job
 * information, start the document and page, write the parts, end both. CheckAccounting leaves the
 * dialog's texts in members that FillJobInfo copies into the job information, which the header
 * maker is then built over, so that order must hold. A CFormPrinter on the stack aborts the job on
 * an early return.
 */
#include "ui/commands/registerform.h"

#include <algorithm>
#include <memory>
#include <new>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/derived/accountingsystem.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/paperinfo.h"
#include "framework/rules/settingsqueries.h"
#include "jobheader/jclitem.h"
#include "jobheader/jclmaker.h"
#include "platform/wincom.h"
#include "platform/winspool.h"
#include "ui/docevent/accounting/formaccounting.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/docevent/printtime/pageguardjob.h"

namespace Qvpf {
namespace {

constexpr char kFormJobType[] = "Form";

// One WritePrinter that must take every byte.
bool FormWriteAll(HANDLE printer, const void* bytes, DWORD count) {
  // WritePrinter can succeed with fewer bytes than asked for, so the count is compared as well.
  DWORD written = 0;
  return WritePrinter(printer, const_cast<void*>(bytes), count, &written) && written == count;
}

// A text of the dialog into an account field of `size` units.
void FormCopyAccountText(WCHAR* field, size_t size, const WCHAR* text) {
  // The whole field is cleared first, so nothing of a longer earlier text remains behind a shorter
  // one.
  std::fill(field, field + size, WCH('\0'));
  size_t i = 0;
  // The last unit is kept for the terminator: a field of 17 takes at most 16 characters, and
  // longer text is cut.
  for (; i + 1 < size && text[i] != WCH('\0'); ++i) field[i] = text[i];
}

}  // namespace

CFormPrinter::~CFormPrinter() {
  if (m_printer == nullptr) return;
  // The abort needs the open handle, so it comes before ClosePrinter.
  if (m_job != 0) AbortPrinter(m_printer);
  ClosePrinter(m_printer);
  m_printer = nullptr;
  m_job = 0;
}

bool CFormPrinter::Open(const WString& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr) || printer == nullptr) return false;
  m_printer = printer;
  m_job = 1;
  return true;
}

bool CFormPrinter::Close() {
  if (m_printer == nullptr) return false;
  // After a failed close the handle and the flag stay set, so the destructor still has both to
  // work with.
  if (!ClosePrinter(m_printer)) return false;
  m_printer = nullptr;
  m_job = 0;
  return true;
}

CUICmd_RegisterForm::CUICmd_RegisterForm(IDataMgr* dataMgr, HWND parent, const WString& formPath)
    : m_dataMgr(dataMgr),
      m_parent(parent),
      m_formPath(formPath),
      m_jobInfo(std::make_unique<CJobInfo>(dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr)) {}

CUICmd_RegisterForm::~CUICmd_RegisterForm() = default;

int32_t CUICmd_RegisterForm::Execute() {
  if (m_dataMgr == nullptr) return 0;
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  if (manager == nullptr) return 0;
  WString filter;
  WString extension;
  // Drops the filter's first character, so "*.prn" becomes ".prn", the form in which GetFormName
  // looks for it.
  if (manager->GetFeatureDisplayNameString("FormBrowseFilter", filter) && !filter.empty()) extension = filter.substr(1);
  CQvFormFile formFile;
  // A file that does not open is refused when its body is looked for.
  formFile.Open(m_formPath.c_str(), CQvFile::kModeRead, extension);
  return PrintForm(manager, formFile) == 0 ? 1 : 0;
}

int CUICmd_RegisterForm::PrintForm(IDeviceModelMgr* manager, CQvFormFile& formFile) {
  if (manager == nullptr) return -1;
  PrinterInfoBuffer info;
  info.printer = manager->GetPrinterHandle();
  info.level = 2;
  if (info.printer == nullptr || !LoadPrinterInfo(info)) return -1;
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
  const WString printerName = printerInfo->pPrinterName != nullptr ? printerInfo->pPrinterName : WSTR("");

  // From here until Close succeeds, leaving the function by any return aborts the job through this
  // object's destructor.
  CFormPrinter printer;
  if (!printer.Open(printerName)) return -1;
  // Asked before the document is started, so a cancelled dialog leaves no document begun.
  if (!CheckAccounting(m_dataMgr, m_parent)) return -1;

  // Taken from the stored path, so it is available even when the file did not open.
  const WString documentName = formFile.GetFormName();
  FillJobInfo(*m_jobInfo, documentName);

  DOC_INFO_1W doc = {const_cast<LPWSTR>(documentName.c_str()), nullptr, nullptr};
  if (StartDocPrinterW(printer.Handle(), 1, reinterpret_cast<LPBYTE>(&doc)) == 0) return -1;
  if (StartPagePrinter(printer.Handle()) != 1) return -1;

  std::unique_ptr<CPageguardJob> monitor;
  bool monitorSent = false;
  if (IsPageguardEnabled(manager)) {
    monitor = std::make_unique<CPageguardJob>();
    // The monitor is opened over the job information, which is why FillJobInfo has run before. A
    // failure here only leaves monitorSent false; the form is still printed.
    if (monitor->Open(m_jobInfo.get(), manager) && monitor->Handle() != nullptr) monitorSent = monitor->Send();
  }

  CJclMaker maker(manager, m_jobInfo.get());
  // WriteBody must run before Kind is read below, because it is what examines the file. A refused
  // file is thus noticed only after the header was written, and the abort then covers that header.
  bool sent = WriteHeader(printer, maker) && WriteBody(printer, formFile);
  // For kFormFileWithTail the body already included the file's own ending, so a new trailer would
  // close the job twice.
  if (sent && formFile.Kind() != kFormFileWithTail) sent = WriteTrailer(printer, maker);
  // A page or a document that cannot be ended was not sent: the guard
  // aborts the job.
  if (sent) sent = EndPagePrinter(printer.Handle()) && EndDocPrinter(printer.Handle());
  // Releasing the handle clears the job flag, so the destructor no longer aborts a job that was
  // sent.
  if (sent) printer.Close();

  if (monitor) {
    // Runs only when the job was sent completely and the monitor's Send succeeded; the monitor is
    // closed either way.
    if (sent && monitorSent) PageguardExec(monitor->Handle());
    monitor->Close();
  }
  return sent ? 0 : -1;
}

// True lets the job go on. That is also the answer when the option cannot be read or names a
// system other than the two handled here; a refusal comes from a dialog that was not completed or
// was cancelled, or from COM failing to start.
bool CUICmd_RegisterForm::CheckAccounting(IDataMgr* dataMgr, HWND parent) {
  std::string system;
  if (dataMgr == nullptr || dataMgr->GetOptionString("AccountingSystem", system) != S_OK) return true;
  const FormAccountingServices services = FormAccountingCurrent();
  if (system == "UseTool") {
    if (!IsAccountingComponentInstalled()) return true;
    bool completed = false;
    const HRESULT com = CoInitialize(nullptr);
    // CoInitialize also succeeds with S_FALSE when the thread has COM already, and that call too
    // must be matched by CoUninitialize.
    if (SUCCEEDED(com)) {
      completed = services.showAccountingDialog(parent, m_userId, m_password, m_accountId);
      CoUninitialize();
    }
    // This flag makes FillJobInfo put the dialog's user, account and password into the account
    // record.
    m_accountDialog = completed ? 1 : 0;
    return completed;
  }
  if (system == "Standard") {
    if (!services.needsUserDetailsPopup(dataMgr->GetDeviceModelMgr(), kFormJobType)) return true;
    return services.showUserDetailsDialog(dataMgr, parent) != kFormDialogCancel;
  }
  return true;
}

bool CUICmd_RegisterForm::FillJobInfo(CJobInfo& jobInfo, const WString& documentName) {
  // The job information was made over the data manager's device model.
  JobAccountRecord record{};
  if (m_accountDialog != 0 && jobInfo.GetAccountRecord(record)) {
    record.flags |= kAccountFromTool;
    jobInfo.SetBytes(kAccountRecord, &record, sizeof(record));
  }
  PrinterInfoBuffer info;
  InitPrinterInfo5(info, m_dataMgr != nullptr ? m_dataMgr->GetPrinterHandle() : nullptr);
  // A null data manager gives a null printer handle and so ends here, before any name is set.
  if (info.printer == nullptr || !LoadPrinterInfo(info)) {
    FreeInfoBuffer(info);
    return false;
  }
  const auto* printer = reinterpret_cast<const PRINTER_INFO_5W*>(info.buffer.get());
  jobInfo.SetStringW(kPortName, printer->pPortName != nullptr ? printer->pPortName : WSTR(""));
  jobInfo.SetStringW(kPrinterName, printer->pPrinterName != nullptr ? printer->pPrinterName : WSTR(""));
  // The name comes from the file's name: it is made safe for the job
  // header's lines before the items read it.
  const WString name = SanitizePjlText(documentName);
  jobInfo.SetStringW(kDestinationName, name);
  jobInfo.SetStringW(kDocumentName, name);
  // The printer pointer refers to memory inside this buffer and must not be used after this line.
  FreeInfoBuffer(info);

  jobInfo.SetAccountData();
  jobInfo.SetHelperEntries();
  jobInfo.SetStringA(kJobTypeName, kFormJobType);
  // The item is written only while the table declares it as a short, so the setter matches the
  // item's type.
  if (kJobInfoTable[kPagesPerSide].type == kJobInfoShort) jobInfo.SetShort(kPagesPerSide, 1);

  // The record is read again instead of reused, so the dialog's texts are laid over whatever it
  // holds after the calls above. The billing fields are emptied, as the dialog returns no values
  // for them.
  if (m_accountDialog != 0 && jobInfo.GetAccountRecord(record)) {
    FormCopyAccountText(record.ownerName, 33, m_userId);
    FormCopyAccountText(record.accountId, 33, m_accountId);
    FormCopyAccountText(record.ownerPassword, 17, m_password);
    std::fill(std::begin(record.billingId), std::end(record.billingId), WCH('\0'));
    std::fill(std::begin(record.billingPassword), std::end(record.billingPassword), WCH('\0'));
    jobInfo.SetBytes(kAccountRecord, &record, sizeof(record));
  }
  return true;
}

bool CUICmd_RegisterForm::WriteHeader(CFormPrinter& printer, CJclMakerBase& maker) {
  std::string header;
  // An empty header counts as a failure, so no body is sent without one.
  if (!maker.MakeHeader(header) || header.empty()) return false;
  return FormWriteAll(printer.Handle(), header.data(), static_cast<DWORD>(header.size()));
}

bool CUICmd_RegisterForm::WriteTrailer(CFormPrinter& printer, CJclMakerBase& maker) {
  std::string trailer;
  if (!maker.MakeTrailer(trailer) || trailer.empty()) return false;
  return FormWriteAll(printer.Handle(), trailer.data(), static_cast<DWORD>(trailer.size()));
}

bool CUICmd_RegisterForm::WriteBody(CFormPrinter& printer, CQvFormFile& formFile) {
  if (!FindFormBody(formFile)) return false;
  const DWORD start = formFile.BodyStart();
  // With the body at 200, the last exit at 9000 and a file of 9400 bytes, 8800 bytes are sent, or
  // 9200 when the tail goes along.
  const DWORD end = formFile.Kind() == kFormFileWithTail ? formFile.FileSize() : formFile.BodyEnd();
  // Refuses an empty body, where the exit directly follows the language line; it also keeps the
  // subtraction below from wrapping.
  if (formFile.BodyEnd() <= start || end <= start) return false;
  // Needed because FindFormBody leaves the position at the start of the file.
  if (!formFile.Seek(start, FILE_BEGIN)) return false;
  // The file is read in blocks of many chunks (a read of the file for each
  // chunk doubled the system calls of the job); the job still gets the body
  // one chunk per WritePrinter.
  constexpr DWORD kReadBlock = 128 * kChunkSize;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kReadBlock]);
  if (!block) return false;
  DWORD left = end - start;
  while (left > 0) {
    const DWORD want = left < kReadBlock ? left : kReadBlock;
    // A read that gives less than the body still needs (the file shrank,
    // or cannot be read further) fails the job.
    if (formFile.Read(block.get(), want) != want) return false;
    // A block is 128 * 512 = 65536 bytes. A body of 70000 takes two reads, 65536 and 4464; the
    // second goes out as 8 full chunks and a last one of 368.
    for (DWORD at = 0; at < want; at += kChunkSize) {
      const DWORD piece = want - at < kChunkSize ? want - at : kChunkSize;
      if (!FormWriteAll(printer.Handle(), block.get() + at, piece)) return false;
    }
    left -= want;
  }
  return true;
}

bool IsPageguardEnabled(IDeviceModelMgr* manager) {
  if (!IsGlobalAttributeTrue(manager, "*CapSupport_PAGEWATCH:")) return false;
  std::string option;
  if (manager->GetOptionString("UseDocumentMonitor", option) != S_OK || option == "Off") return false;
  // The client is bound only to learn whether that is possible and is released at once.
  PageguardHandle handle = InitPageguardClient(0);
  if (handle == nullptr) return false;
  ReleasePageguardClient(handle);
  return true;
}

void InitPrinterInfo4(PrinterInfoBuffer& record, HANDLE printer) {
  record.buffer.reset();
  record.printer = printer;
  record.level = 4;
}

}  // namespace Qvpf
