// The STARTDOC checks: the user's details and the settings of secure,
// sample, mailbox, form and account jobs. Each pop-up is owned by the
// application's active window and built on a print-time facade.
#include <memory>
#include <string>

#include "framework/feature/derived/accountingsystem.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/util/spoolerinfo.h"
#include "framework/util/strutil.h"
#include "platform/winerror.h"
#include "platform/winspool.h"
#include "platform/winwindow.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/printtime/printtimefacade.h"

namespace Qvpf {
namespace {

// The occasion the print-time settings are kept under.
constexpr SettingsOccasion kUserDetailsOccasion = 4;

// The core driver's escape that lets a form job through a shared queue.
constexpr uint32_t kFormOnSharedQueueEscape = 0x502B;

// A failed read and an empty setting both come back as an empty text; a caller that must tell them
// apart passes `read`.
std::string ReadOption(CDeviceModelMgr& model, const char* feature, bool* read = nullptr) {
  std::string option;
  const bool ok = SUCCEEDED(model.GetOptionString(feature, option));
  if (!ok) option.clear();
  if (read != nullptr) *read = ok;
  return option;
}

// A failed read counts as user mode, since the empty text is not "Administrator".
bool IsAdministratorMode(CDeviceModelMgr& model) { return ReadOption(model, "AccountMode") == "Administrator"; }

const char* PopupOption(bool administrator) { return administrator ? "AccountPopup_Admin" : "AccountPopup_User"; }

// Limits are compared in UTF-16 units, not UTF-8 bytes: "é" takes two bytes in UTF-8 but counts as
// 1 here.
size_t Utf16Length(const std::string& text) { return Utf8ToWide(text).size(); }

bool IsSecureUserJob(const std::string& jobType) {
  return jobType == "SecurePrint" || jobType == "SamplePrint" || jobType == "PrivateMailBox" ||
         jobType == "PublicMailBox";
}

}  // namespace

// Works as a chain of exclusions. An unreadable account mode, or a pop-up setting other than "On"
// for that mode, rules the pop-up out for all job types; the accounting selection decides after
// that, with stricter rules for fax.
bool NeedsUserDetailsPopup(CDeviceModelMgr& deviceModel, const std::string& jobType) {
  bool read = false;
  const std::string mode = ReadOption(deviceModel, "AccountMode", &read);
  if (!read) return false;
  if (ReadOption(deviceModel, PopupOption(mode == "Administrator")) != "On") return false;
  const std::string selection = ReadOption(deviceModel, "AccountIDSelection");
  const std::string accountingId = ReadOption(deviceModel, "SelectAccountingID");
  if (selection == "UserID_AccountID" && accountingId == "None") return false;
  if (jobType == "Fax" && selection == "BillingID") return false;
  // A fax job needs an accounting identifier other than "None". An unread setting is empty and so
  // still asks for the pop-up.
  if (jobType == "Fax") return accountingId != "None";
  return true;
}

// Answers IDOK or IDCANCEL and nothing else; a dialog that cannot be made also gives IDCANCEL,
// after its message.
int ShowUserDetailsDialog(IDataMgr* facade, const WString& stringModule, HWND owner) {
  // The user is asking to print: the details may be entered whatever the
  // sheet's permission.
  const std::unique_ptr<CDspBase> display(
      CDspCreator::CreateDialog(nullptr, facade, true, "DLG_D030_EnterUserDetails"));
  // The cast gives null both when nothing was created and when the display is not a dialog. The
  // pointer is borrowed; `display` keeps ownership until the function returns.
  auto* dialog = dynamic_cast<CDspDlg*>(display.get());
  // The message says that the dialog cannot be shown here; a person who
  // cancels the dialog has seen it, and the cancel is the answer.
  if (dialog == nullptr) {
    CCstMessage_76(facade, stringModule, owner).Show();
    return IDCANCEL;
  }
  dialog->SetParentWindow(owner);
  return CUICmd_OpenDlg(dialog, facade).Execute() == IDOK ? IDOK : IDCANCEL;
}

// Reads the job type afresh, so it follows a change to "NormalPrint" made by
// CheckSecureJobDetails.
bool CDocEvent::IsUserDetailsPopupNeeded() { return NeedsUserDetailsPopup(model_, jobInfo_.GetStringA(kJobTypeName)); }

int CDocEvent::GetMinDigitPasscode() { return GetMinPasscodeDigits(&model_); }

// A password that cannot be read has length 0, so it is too short whenever the minimum is above 0.
bool CDocEvent::IsBillingPasswordTooShort() {
  const char* feature = IsAdministratorMode(model_) ? "BillingIDPassword_Admin" : "BillingIDPassword_User";
  return Utf16Length(ReadOption(model_, feature)) < static_cast<size_t>(GetMinDigitPasscode());
}

// Returns 1 to go on and -1 to stop. The fax step and the secure-job check both run, and either
// can turn the result to -1; the accounting step follows only while it is still 1.
int CDocEvent::ConfirmUserDetails() {
  CPrintTimeFacade facade(description_, model_);
  HWND owner = GetActiveWindow();
  int result = 1;
  // A fax job takes its destinations from a one-time file when one is
  // left, else from the fax helper's dialog.
  if (jobInfo_.GetStringA(kJobTypeName) == "Fax" && !ReadOneTimeFaxFile()) {
    bool cancelled = false;
    if (!RunFaxDialog(facade, owner, jobInfo_, cancelled)) {
      // The cancel error is set only when the user cancelled; another failure of the dialog stops
      // the job without it.
      if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
      result = -1;
    }
  }
  if (!CheckSecureJobDetails(facade, owner)) result = -1;
  if (result == 1) {
    bool read = false;
    const std::string system = ReadOption(model_, "AccountingSystem", &read);
    // With "UseTool" but no installed component neither branch runs, and the result stays 1.
    if (read && system == "UseTool" && IsAccountingComponentInstalled()) {
      // A thread already in the other apartment model uses COM as it is.
      const HRESULT com = CoInitialize(nullptr);
      bool cancelled = false;
      // Cleared before the attempt, so an earlier acceptance cannot survive a failure to start
      // COM. FillJobInfo reads this flag later to decide whether the entered details go into the
      // account record.
      accountingAccepted_ = false;
      if (SUCCEEDED(com) || com == RPC_E_CHANGED_MODE) {
        AccountingDialogRequest request;
        request.scramblePassword = true;
        request.record = &userDetails_;
        // Only a successful CoInitialize has to be balanced, and S_FALSE counts as success.
        // RPC_E_CHANGED_MODE took no reference, so nothing may be released for it.
        request.uninitialiseCom = SUCCEEDED(com);
        accountingAccepted_ = ShowAccountingComDialog(request, owner, cancelled);
      }
      if (!accountingAccepted_) {
        if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
        result = -1;
      }
    } else if (read && system == "Standard" && IsUserDetailsPopupNeeded()) {
      facade.UseConstraints();
      if (ShowUserDetailsDialog(facade.DataMgr(), facade.StringModule(), owner) == IDOK) {
        // The entered details are the ones this printer's next pop-up
        // offers again.
        model_.SaveSettings(printer_, kUserDetailsOccasion);
      } else {
        // Reached by a cancel and also when the dialog could not be made, since both answer
        // IDCANCEL.
        SetLastError(ERROR_PRINT_CANCELLED);
        result = -1;
      }
    }
  }
  return result;
}

// Checks the user identifier first and the passcode second. It may change the job type in
// jobInfo_, so code that runs afterwards must read the type again.
bool CDocEvent::CheckSecureJobDetails(CPrintTimeFacade& facade, HWND owner) {
  const std::string jobType = jobInfo_.GetStringA(kJobTypeName);
  if (IsSecureUserJob(jobType)) {
    bool read = false;
    const std::string user = ReadOption(model_, "SecurePrintUserID", &read);
    // An unreadable setting stops the job without a message; a setting that is read but empty gets
    // one.
    if (!read) return false;
    if (user.empty()) {
      CCstMessage_107(facade.DataMgr(), facade.StringModule(), owner).Show();
      return false;
    }
  }
  // Sample and public mailbox jobs need the user identifier but no passcode.
  if (jobType == "SecurePrint" || jobType == "PrivateMailBox") {
    bool read = false;
    const std::string passcode = ReadOption(model_, "SecurePrintPasscode", &read);
    if (!read) return false;
    // With a minimum of 4, "123" is too short; with a minimum of 0 even an empty passcode passes.
    if (Utf16Length(passcode) < static_cast<size_t>(GetMinDigitPasscode())) {
      // A fixed job type leaves no other way to print, so the job stops. Otherwise the user may
      // agree to go on as a normal print.
      if (jobTypeFixed_) {
        CCstMessage_79(facade.DataMgr(), facade.StringModule(), owner).Show();
        return false;
      }
      if (CCstMessage_78(facade.DataMgr(), facade.StringModule(), owner).Show() != IDOK) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return false;
      }
      jobInfo_.SetStringA(kJobTypeName, "NormalPrint");
    }
  }
  return true;
}

// Returns 1 when the settings pass and -1 at the first one that does not, after one message. The
// job-type checks come before those on the owner name and billing password.
int CDocEvent::RunPrintTimeChecks() {
  CPrintTimeFacade facade(description_, model_);
  HWND owner = GetActiveWindow();
  const std::string jobType = jobInfo_.GetStringA(kJobTypeName);
  if (jobType == "SaveToMailBox") {
    // An unread mailbox number is empty, not "0", and passes this test.
    if (ReadOption(model_, "MailboxNumber") == "0") {
      CCstMessage_108(facade.DataMgr(), facade.StringModule(), owner).Show();
      return -1;
    }
    if (ReadOption(model_, "RetrieveDocType") == "Manual" && ReadOption(model_, "RetrieveDocName").empty()) {
      CCstMessage_109(facade.DataMgr(), facade.StringModule(), owner).Show();
      return -1;
    }
  } else if (jobType == "Form" && jobTypeFixed_ && ReadOption(model_, "FormName").empty()) {
    CCstMessage_110(facade.DataMgr(), facade.StringModule(), owner).Show();
    return -1;
  }
  const bool administrator = IsAdministratorMode(model_);
  // With the pop-up off, nobody is asked for the details at print time, so the stored ones must
  // already do. An unread setting is not "Off" and skips both checks.
  if (ReadOption(model_, PopupOption(administrator)) == "Off") {
    const char* specify = administrator ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User";
    const char* ownerFeature = ReadOption(model_, specify) == "EnterName"
                                   ? (administrator ? "JobOwnerName_Admin" : "JobOwnerName_User")
                                   : "JobOwnerName_LoginName";
    const std::string ownerName = ReadOption(model_, ownerFeature);
    const std::string selection = ReadOption(model_, "AccountIDSelection");
    const std::string accountingId = ReadOption(model_, "SelectAccountingID");
    // An empty owner name is accepted for the "BillingID" selection and for the accounting
    // identifiers "AccountID" and "None". Unread settings are empty, match none of these, and lead
    // to the message.
    if (ownerName.empty() && selection != "BillingID" && accountingId != "AccountID" && accountingId != "None") {
      CCstMessage_75(facade.DataMgr(), facade.StringModule(), owner).Show();
      return -1;
    }
    bool read = false;
    const std::string billingId = ReadOption(model_, administrator ? "BillingID_Admin" : "BillingID_User", &read);
    // The password matters only once a billing identifier is given; the "UserID_AccountID"
    // selection is exempt.
    if (read && !billingId.empty() && selection != "UserID_AccountID" && IsBillingPasswordTooShort()) {
      CCstMessage_55(facade.DataMgr(), facade.StringModule(), owner)
          .ShowWithArgs(administrator ? "BillingIDPassword_Admin" : "BillingIDPassword_User", GetMinDigitPasscode());
      return -1;
    }
  }
  return 1;
}

bool CDocEvent::IsFormJobOnSharedNetworkQueue() {
  // These tests need no spooler call, so the printer is queried only for form jobs that are
  // rendered elsewhere.
  if (jobInfo_.GetStringA(kJobTypeName) != "Form" || rendererMode_ != RendererMode::kRenderedElsewhere) return false;
  PrinterInfoBuffer info;
  info.printer = printer_;
  info.level = 5;
  // A failed query answers false, and CheckFormJobOnSharedQueue then lets the job through.
  if (!LoadPrinterInfo(info)) return false;
  // Copied out first, because the structure lies in the buffer that is freed next.
  const DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(info.buffer.get())->Attributes;
  FreeInfoBuffer(info);
  const DWORD both = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
  // Both bits are required. Shared is 0x8 and network 0x10, so attributes of 0x8 give 0x8, not
  // 0x18, and the answer is false.
  return (attributes & both) == both;
}

// True lets the job go on. Jobs outside the shared-queue case pass at once; an unreadable
// "PDLKind" stops the job without a message.
bool CDocEvent::CheckFormJobOnSharedQueue() {
  if (!IsFormJobOnSharedNetworkQueue()) return true;
  CPrintTimeFacade facade(description_, model_);
  HWND owner = GetActiveWindow();
  std::string pdl;
  if (FAILED(model_.GetOptionString("PDLKind", pdl))) return false;
  if (pdl != "PCL") {
    if (CCstMessage_44(facade.DataMgr(), facade.StringModule(), owner).Show() == IDCANCEL) return false;
    const DWORD on = 1;
    // The escape receives the DWORD 1 as input, and the job continues only if the call returns
    // more than 0.
    return Escape(kFormOnSharedQueueEscape, sizeof(on), &on, 0, nullptr) > 0;
  }
  // For PCL the message offers no way on; the job stops whatever the answer.
  CCstMessage_104(facade.DataMgr(), facade.StringModule(), owner).Show();
  return false;
}

}  // namespace Qvpf
