// The commands that run a dialog of the layout modally and undo its
// changes when the user cancels it: the settings are saved before the
// dialog opens and put back when it ends with Cancel, or when it could not
// be shown at all (DialogBoxParamW answers -1 or 0 then), so that a dialog
// that never appeared leaves nothing half changed and its follow-ups run as
// for a cancel. Any other end code accepts what the dialog set.
//
// The builder makes the dialog through the dialog factory, builds the
// command on the stack, calls Execute and deletes the dialog afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "ui/display/commands/uicmd_settingsbackup.h"

namespace Qvpf {

class CDspDlg;
class CDspPropSheet;
class CSystemUIInfo;
class IDataMgr;

// How a control's "*Action:" opens a dialog of the layout: made by the
// dialog factory with the sheet's permission, owned by `parent`, run in the
// command that its name calls for (messages of that command owned by
// `messageOwner`), deleted afterwards. The command's result; 0 when the
// factory made no dialog.
INT_PTR OpenLayoutDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& dialogName, HWND parent,
                         HWND messageOwner);

class CUICmd_OpenDlg : public CUICommand {
 public:
  // `dialog` is not owned; null makes a command that does nothing.
  CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr);
  ~CUICmd_OpenDlg() override = default;

  // The dialog's end code; 0 at once without a dialog.
  int32_t Execute() override;

  // Whether an end code leaves the settings as they were before the
  // dialog: IDCANCEL, and the codes of a dialog that could not be shown.
  static bool IsCancelled(INT_PTR result);

 protected:
  // Saves the settings, runs the dialog, puts the settings back when it was
  // cancelled (`cancelled` says so) and frees the saved settings.
  INT_PTR RunDialog(bool& cancelled);

  CDspDlg* m_dialog;
  CUICmd_SettingsBackup m_backup;
  IDataMgr* m_dataMgr;
};

// The dialogs of a job type that needs details (secure print, sample print,
// a background form): a cancel that leaves the job type's key detail empty
// returns the job to normal printing, since a job of that type could not be
// printed without it.
class CUICmd_OpenDlg_JobType : public CUICmd_OpenDlg {
 public:
  CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, std::string dialogName);
  int32_t Execute() override;

 private:
  std::string m_dialogName;
};

// The custom paper-size dialogs: after a cancel the restored paper sizes
// are chosen again through the constraints, so that what the restored size
// requires holds again, with any message owned by `parent`.
class CUICmd_OpenDlg_CustomPaperSize : public CUICmd_OpenDlg {
 public:
  CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr, HWND parent);
  int32_t Execute() override;

 private:
  HWND m_parent;
};

// The e-mail confirmation dialog: a cancel that leaves no e-mail address
// turns the mail notification off through the layout's rules.
class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg {
 public:
  using CUICmd_OpenDlg::CUICmd_OpenDlg;
  int32_t Execute() override;
};

// The web-page dialog: a cancel puts its settings back, and a dialog that
// leaves no address turns the web page off through the layout's rules (a
// page to open without an address would open nothing).
class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg {
 public:
  using CUICmd_OpenDlg::CUICmd_OpenDlg;
  int32_t Execute() override;
};

// One of the plug-in's own property sheets, opened at the page that the
// feature's "*Action:" names as its third value.
class CUICmd_OpenPropSheet : public CUICmd_OpenDlg {
 public:
  CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, std::string feature);
  int32_t Execute() override;

 private:
  CDspPropSheet* m_sheet;
  std::string m_feature;
};

}  // namespace Qvpf
