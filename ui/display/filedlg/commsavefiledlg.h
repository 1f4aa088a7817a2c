// The save-file dialog of the buttons and dialogs that choose where to save
// a file: the item-based dialog from Windows Vista on, the classic one
// before. A missing initial folder is always created. Built on the caller's
// stack, set up, shown once.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/filedlg/filedlgsupport.h"

namespace Qvpf {

class IDataMgr;

class CCommSaveFileDlg {
 public:
  CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr);
  virtual ~CCommSaveFileDlg();
  CCommSaveFileDlg(const CCommSaveFileDlg&) = delete;
  CCommSaveFileDlg& operator=(const CCommSaveFileDlg&) = delete;

  virtual void SetTitle(const WString& title);
  // The proposed file name, shown in the file-name field of both kinds.
  virtual void SetFileName(const WString& name);
  virtual void SetInitialDir(const WString& folder);
  // OPENFILENAMEW.Flags of the classic dialog only (callers pass 0x802:
  // overwrite prompt and path must exist); the item-based one keeps its own.
  virtual void SetFlags(DWORD flags);
  virtual void AddFilter(const WString& name, const WString& pattern);
  // As CCommOpenFileDlg::Show; the current directory is moved only by the
  // classic dialog (unless the flags forbid it).
  virtual bool Show(WString& folder, WString& fileName);
  // Creates the folder part by part when it is missing; the user's
  // documents folder takes its place when a creation fails. True.
  virtual bool PrepareFolder(WString& folder);
  virtual bool ShowClassic(WString& folder, WString& fileName);
  virtual bool ShowModern(WString& folder, WString& fileName);

 protected:
  HWND m_owner;
  IDataMgr* m_dataMgr;  // the user's documents folder is found through the description's resources
  WString m_title;
  WString m_fileName;
  WString m_initialDir;
  std::vector<FileFilter> m_filters;
  DWORD m_flags = 0;
};

}  // namespace Qvpf
