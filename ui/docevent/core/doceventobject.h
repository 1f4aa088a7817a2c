// The document-event object of one printer handle: from CREATEDCPRE to
// DELETEDC it keeps a copy of the job's devmode and a device model bound to
// it, keeps that copy in step with the rendering plug-in through the query
// escape, follows where the renderer runs (the renderer mode), settles the
// job type, runs the print-time checks, hands the render data over and
// passes the settings-interface escape on. The kinds of core driver derive
// from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jobinfo.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "ui/docevent/accounting/accountingdialog.h"
#include "ui/settingsif/ddmsession.h"

namespace Qvpf {

class CRenderSendData;
class CPrintTimeFacade;
class IDataMgr;
class CDeviceDescription_PlugIn;

// Where the rendering plug-in renders this document.
enum class RendererMode : BYTE {
  kNothingSent = 0,
  kNoticeSent = 1,
  kRenderedHere = 2,
  kRenderedElsewhere = 3,
};

// A DEVMODEW's size: a read-back answer below it is ignored.
inline constexpr ULONG kDocEventDevmodeMinimum = 220;

class CDocEvent {
 public:
  CDocEvent(HANDLE printer, int kind);
  virtual ~CDocEvent();
  CDocEvent(const CDocEvent&) = delete;
  CDocEvent& operator=(const CDocEvent&) = delete;

  virtual int Dispatch(int event, HDC hdc, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                       IPrintCoreHelper* core);
  virtual int OnCreateDCPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnCreateDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnResetDCPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnStartPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnEscape(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnAbortDoc(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnEndDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnEndDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual int OnDeleteDC(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  // Locates the private section in the devmode copy.
  virtual void FindOemDevmode() = 0;
  // The section's offset within the driver-extra area of `devmode`.
  virtual WORD GetOemDevmodeOffset(const DEVMODEW* devmode) = 0;
  virtual int SendRenderData();
  virtual int GetDevmodeQuerySelector() = 0;
  virtual int AddDevmodeRecord(CRenderSendData& builder);
  virtual int AddJobInfoRecord(CRenderSendData& builder);
  virtual bool CollectOemFeatures(std::vector<BYTE>& bytes);
  virtual int AddFaxCoverSheetRecord(CRenderSendData& builder);
  virtual int DeliverRenderData(CRenderSendData& builder);
  virtual int ConfirmUserDetails();

  // The copy of `devmode` (dmSize + dmDriverExtra bytes, never more than
  // `available` when that is not 0); its size, 0 for a null devmode.
  int SetDevmodeCopy(const DEVMODEW* devmode, bool keepPrivatePart, ULONG available = 0);
  void ReadBackDevmode(bool keepPrivatePart);
  int BindDeviceModel();
  bool IsInSplwow64();
  void ApplyRendererFeatureRecord();
  bool SetJobType();
  bool DetermineJobType(std::string& jobType);
  bool CanUseJobInfoFile();
  bool WriteJobInfoFile(DWORD size, const BYTE* data);

  // The print-time checks and job information of the next stage.
  int RunPrintTimeChecks();
  // A secure, sample or mailbox job's user ID and passcode; a pop-up
  // cancelled by the user leaves ERROR_PRINT_CANCELLED as the last error.
  bool CheckSecureJobDetails(CPrintTimeFacade& facade, HWND owner);
  bool IsBillingPasswordTooShort();
  int GetMinDigitPasscode();
  bool IsUserDetailsPopupNeeded();
  // The one-time fax file as entry 22 (read and deleted); false when there
  // is none to use.
  bool ReadOneTimeFaxFile();
  // The fax helper's destination dialog: entries 22 to 24 of `jobInfo`
  // and, with cover sheets, the cover-sheet record; false when it did not
  // proceed (`cancelled` set when the user cancelled).
  bool RunFaxDialog(CPrintTimeFacade& facade, HWND owner, CJobInfo& jobInfo, bool& cancelled);
  bool CheckFormJobOnSharedQueue();
  bool IsFormJobOnSharedNetworkQueue();
  void FillJobInfo(DWORD jobId);
  // Entry 11: where the job's output goes, as the user reads it.
  bool FillOutputDestination();
  // Entry 25 and the mailbox output bin from the user's own default
  // settings.
  bool ApplyUserMailboxMethod();
  void RunPageguard();
  // False only for a "Form" job whose page description is PCL.
  bool IsPageguardAllowed();
  bool LaunchWebBrowser();
  bool CheckMailboxStorage();
  bool CheckJobStorage();
  bool CheckFaxOption();

  // Inspection.
  RendererMode Mode() const { return rendererMode_; }
  const std::vector<BYTE>& DevmodeCopy() const { return devmodeCopy_; }
  const BYTE* PrivateSection() const { return privateSection_; }
  CDeviceModelMgr& Model() { return model_; }
  CJobInfo& JobInfo() { return jobInfo_; }
  bool JobTypeFixed() const { return jobTypeFixed_; }
  bool DocumentStarted() const { return documentStarted_; }
  DWORD JobId() const { return jobId_; }
  HANDLE Printer() const { return printer_; }
  int Kind() const { return kind_; }
  CDdmSession* Session() const { return session_.get(); }
  const UserDetailsRecord& UserDetails() const { return userDetails_; }
  bool AccountingAccepted() const { return accountingAccepted_; }
  // The fax helper's cover-sheet description (set by the print-time
  // checks; its first 32-bit word 0 means none).
  void SetCoverSheetData(std::vector<BYTE> data) { coverSheet_ = std::move(data); }
  bool moduleReferenced = false;

 protected:
  // ExtEscape on the object's device context.
  int Escape(uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out);
  // The model's integer option, 0 when it cannot be read.
  int32_t CreateJobTypeOr0();
  bool OptionIsTrue(const char* feature);
  // Sets privateSection_ to the section at GetOemDevmodeOffset of the
  // devmode copy, when its header lies within the driver extra, it has the
  // private signature and its own size claims no more than what remains of
  // the driver extra; null otherwise.
  void LocateOemDevmode();

  BYTE* privateSection_ = nullptr;
  std::vector<BYTE> devmodeCopy_;
  HANDLE printer_;
  HDC hdc_ = nullptr;
  CDeviceDescription_PlugIn* description_ = nullptr;
  CDeviceModelMgr model_;
  IPrintCoreHelper* core_ = nullptr;
  bool documentStarted_ = false;
  bool devmodeSynchronised_ = false;
  bool refreshPending_ = false;
  bool jobTypeFixed_ = false;
  RendererMode rendererMode_ = RendererMode::kNothingSent;
  BYTE splwow64State_ = 0;
  int kind_;
  CJobInfo jobInfo_;
  UserDetailsRecord userDetails_{};
  bool accountingAccepted_ = false;
  std::vector<BYTE> coverSheet_;
  DWORD jobId_ = 0;
  bool modelBound_ = false;
  bool featureRecordApplied_ = false;
  std::unique_ptr<CDdmSession> session_;
};

// Whether the description's keyword "*" + name + ":" reads "True".
bool HasDescriptionFlag(IDeviceModelMgr* deviceModel, const std::string& name);
// Whether a job of `jobType` asks the user's details in a pop-up: the
// account mode's pop-up option on, and an account selection that asks
// anything.
bool NeedsUserDetailsPopup(CDeviceModelMgr& deviceModel, const std::string& jobType);
// The user-details pop-up over `facade`, owned by `owner`, run in the
// command that puts the settings back on Cancel: 1 OK (the entered values
// stay in the settings), 2 Cancel (message 76 told the user, and the job
// does not start). A pop-up that the layout lacks counts as Cancel.
int ShowUserDetailsDialog(IDataMgr* facade, const WString& stringModule, HWND owner);

}  // namespace Qvpf
