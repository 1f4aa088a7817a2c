/*
 * Checks, by job type, that the settings a job cannot do without are filled in.
 * CheckJobTypeSettings reads the job type and picks one check; the first missing setting brings a
 * message, then the dialog of that job type with the focus on the field concerned, and the answer
 * false. The dialog's result is not looked at, so a value entered there counts only when the check
 * is run again. The passcode minimum comes from an option parsed strictly, and 0 means that there
 * is none.
 */
#include "ui/display/commands/jobtypecheck.h"

#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/preconfig.h"
#include "framework/feature/customizeinfo.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_settings.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr UINT kDocNameMessageString = 12300;

// A failed read gives the empty text, which matches none of the names compared with it below.
std::string ReadOption(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

WString ReadWide(IDataMgr* dataMgr, const char* feature) {
  WString text;
  if (FAILED(dataMgr->GetOptionWide(feature, text))) text.clear();
  return text;
}

WString StringModule(IDataMgr* dataMgr) {
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  return module;
}

// The secure and sample print jobs whose dialogs are checked by the user ID
// and, for two of them, the passcode.
struct UserJob {
  const char* jobType;
  const char* dialog;
  const char* userIdEdit;
  const char* passcodeEdit;  // null: no passcode
};

// Adding a row is enough to have another job type checked in the same way; the names must match
// the option keyword, the dialog and its edit controls exactly.
constexpr UserJob kUserJobs[] = {
    {"SecurePrint", "DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID", "EDT_D002_SecurePrintPasscode"},
    {"SamplePrint", "DLG_D003_SamplePrint", "EDT_D003_SecurePrintUserID", nullptr},
    {"PrivateMailBox", "DLG_D092_PrivateMailBox", "EDT_D092_SecurePrintUserID", "EDT_D092_SecurePrintPasscode"},
    {"PublicMailBox", "DLG_D093_PublicMailBox", "EDT_D093_SecurePrintUserID", nullptr},
};

// The user ID comes before the passcode, and the check stops at the first failure, so the person
// meets one message and one dialog at a time.
bool CheckUserJob(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent, const UserJob& job) {
  HWND window = parent != nullptr ? *parent : nullptr;
  if (ReadWide(dataMgr, "SecurePrintUserID").empty()) {
    CCstMessage_07_forNullUserID(dataMgr, StringModule(dataMgr), window).ShowWithArgs("JobType", job.jobType);
    OpenJobTypeDialog(dataMgr, owner, parent, job.dialog, job.userIdEdit);
    return false;
  }
  if (job.passcodeEdit == nullptr) return true;
  const int minimum = GetMinPasscodeDigits(dataMgr);
  // The cast makes the comparison signed. With a minimum of 4, "123" has 3 characters and fails;
  // with a minimum of 0 even an empty passcode passes.
  if (static_cast<int64_t>(ReadWide(dataMgr, "SecurePrintPasscode").size()) < minimum) {
    CCstMessage_55(dataMgr, StringModule(dataMgr), window).ShowWithArgs("SecurePrintPasscode", minimum);
    OpenJobTypeDialog(dataMgr, owner, parent, job.dialog, job.passcodeEdit);
    return false;
  }
  return true;
}

bool CheckSaveToMailbox(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent) {
  HWND window = parent != nullptr ? *parent : nullptr;
  constexpr char kDialog[] = "DLG_D005_SaveToMailbox";
  int32_t mailbox = 0;
  // A number that cannot be read is as unchosen as 0: the user is told and
  // can choose one, rather than meeting a refused Apply without a word.
  if (FAILED(dataMgr->GetOptionInt("MailboxNumber", mailbox))) mailbox = 0;
  if (mailbox == 0) {
    CCstMessage_42_forNullMailboxNumber(dataMgr, StringModule(dataMgr), window).ShowWithArgs("JobType",
                                                                                           "SaveToMailBox");
    OpenJobTypeDialog(dataMgr, owner, parent, kDialog, "EDT_D005_MailboxNumber");
    return false;
  }
  // The document name matters only for "Manual"; with another value, or one that cannot be read,
  // the mailbox number alone is enough.
  if (ReadOption(dataMgr, "RetrieveDocType") != "Manual") return true;
  if (!ReadWide(dataMgr, "RetrieveDocName").empty()) return true;
  CCstMessage_42_forNullDocName(dataMgr, StringModule(dataMgr), window).ShowWithArgs(kDocNameMessageString,
                                                                                     "RetrieveDocType");
  OpenJobTypeDialog(dataMgr, owner, parent, kDialog, "EDT_D005_RetrieveDocName");
  return false;
}

bool CheckForm(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent) {
  if (!ReadWide(dataMgr, "FormName").empty()) return true;
  // The form name is missing, not of a wrong length.
  CCstMessage_96_forBlankName(dataMgr, StringModule(dataMgr), parent != nullptr ? *parent : nullptr, "FormName").Show();
  OpenJobTypeDialog(dataMgr, owner, parent, "DLG_D047_CreateBackgroundForm", "EDT_D047_FormName");
  return false;
}

}  // namespace

// True means that nothing stands in the way, which includes a job type without a check and a null
// data manager. On false the person has already been told, so the caller need not show a message
// of its own.
bool CheckJobTypeSettings(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent) {
  if (dataMgr == nullptr) return true;
  const std::string jobType = ReadOption(dataMgr, "JobType");
  if (jobType == "SaveToMailBox") return CheckSaveToMailbox(dataMgr, owner, parent);
  if (jobType == "Form") return CheckForm(dataMgr, owner, parent);
  for (const UserJob& job : kUserJobs)
    if (jobType == job.jobType) return CheckUserJob(dataMgr, owner, parent, job);
  return true;
}

// The data manager must not be null, since it is used without a test. The customized defaults are
// asked first, and the preconfigured ones only when neither of those is current.
bool IsJobTypeDefaultCurrent(IDataMgr* dataMgr) {
  CCustomizeInfo customize(dataMgr->GetDeviceModelMgr(), nullptr);
  if (customize.IsCustomizedDefaultCurrent("JobType", "SamplePrint") ||
      customize.IsCustomizedDefaultCurrent("JobType", "SecurePrint"))
    return true;
  const CPreConfigInfo preConfig(dataMgr->GetPrinterHandle(), nullptr);
  return preConfig.IsDefaultCurrent("JobType", "SamplePrint", dataMgr) ||
         preConfig.IsDefaultCurrent("JobType", "SecurePrint", dataMgr);
}

// Answers 0 without opening anything when there is no data manager or the name does not yield a
// CDspDlg. A null owner opens the dialog without permission to change settings.
INT_PTR OpenJobTypeDialog(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND* parent, const std::string& dialogName,
                          const std::string& focusControl) {
  if (dataMgr == nullptr) return 0;
  const bool permission = owner != nullptr && owner->MayChangeSettings();
  // Owns the dialog until Execute has returned; the commands below are given only a plain pointer
  // to it.
  const std::unique_ptr<CDspBase> display(CDspCreator::CreateDialog(owner, dataMgr, permission, dialogName));
  auto* dialog = dynamic_cast<CDspDlg*>(display.get());
  if (dialog == nullptr) return 0;
  dialog->SetParentWindow(parent != nullptr ? *parent : nullptr);
  dialog->SetFocusControl(focusControl);
  const bool jobTypeDialog = dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint";
  // The defaults are looked up last, so that the other dialogs and PDL kinds are spared the
  // queries.
  if (jobTypeDialog && ReadOption(dataMgr, "PDLKind") == "QDN" && IsJobTypeDefaultCurrent(dataMgr))
    return CUICmd_OpenDlg_JobType(dialog, dataMgr, dialogName).Execute();
  return CUICmd_OpenDlg(dialog, dataMgr).Execute();
}

int MinPasscodeDigitsOf(const std::string& option) {
  // Exactly the options "1" to "12": no sign, no leading zero, no
  // trailing text.
  if (option.empty() || option.size() > 2 || option[0] < '1' || option[0] > '9') return 0;
  if (option.size() == 1) return option[0] - '0';
  if (option[1] < '0' || option[1] > '9') return 0;
  // "12" gives 1 * 10 + 2 = 12 and is kept, while "13" gives 13 and ends as 0, like any other
  // unusable option.
  const int value = (option[0] - '0') * 10 + (option[1] - '0');
  return value <= 12 ? value : 0;
}

// A null manager or a failed read gives 0, the same answer as an unusable option, so callers
// cannot tell these cases apart.
int GetMinPasscodeDigits(IDataMgr* dataMgr) {
  std::string option;
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString("MinDigitPasscode", option))) return 0;
  return MinPasscodeDigitsOf(option);
}

// The same rule for callers that hold the device model manager instead of a data manager.
int GetMinPasscodeDigits(IDeviceModelMgr* manager) {
  std::string option;
  if (manager == nullptr || FAILED(manager->GetOptionString("MinDigitPasscode", option))) return 0;
  return MinPasscodeDigitsOf(option);
}

}  // namespace Qvpf
