// The open-file dialog of the buttons and dialogs that browse for an
// existing file: the item-based dialog from Windows Vista on, the classic
// one before. Built on the caller's stack, set up, shown once.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/filedlg/filedlgsupport.h"

namespace Qvpf {

class IDataMgr;

// The classic dialog's structure with the buffers it points into.
struct OpenFileNameBuffers {
  OPENFILENAMEW ofn{};
  WCHAR file[kFileDialogChars] = {};
  WCHAR fileTitle[kFileDialogChars] = {};
  WCHAR title[kFileDialogChars] = {};
  WCHAR filter[kFileDialogChars] = {};
  WString initialDir;
};

class CCommOpenFileDlg {
 public:
  CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr);
  virtual ~CCommOpenFileDlg();
  CCommOpenFileDlg(const CCommOpenFileDlg&) = delete;
  CCommOpenFileDlg& operator=(const CCommOpenFileDlg&) = delete;

  virtual void SetTitle(const WString& title);
  virtual void SetInitialDir(const WString& folder);
  // Used as OPENFILENAMEW.Flags by the classic dialog and as the options of
  // the item-based one: callers pass bits that mean the same in both (0x800
  // path must exist, 0x1000 file must exist) and add 4 only before Vista.
  virtual void SetFlags(DWORD flags);
  virtual void AddFilter(const WString& name, const WString& pattern);
  // True when the user chose a file: `folder` gets its drive and directory
  // with the trailing backslash, `fileName` its name and extension. False
  // when cancelled or when the dialog cannot be shown; the outputs are then
  // unchanged.
  virtual bool Show(WString& folder, WString& fileName);
  // True when the folder exists. Otherwise, without create folder, it
  // becomes the current directory; with it, the folder is created part by
  // part, and the user's documents folder takes its place when a creation
  // fails. False in both cases.
  virtual bool PrepareFolder(WString& folder);
  virtual bool ShowClassic(WString& folder, WString& fileName);
  // The item-based dialog; it moves the current directory to the chosen
  // folder, as the classic one does itself.
  virtual bool ShowModern(WString& folder, WString& fileName);
  virtual void FillOpenFileName(OpenFileNameBuffers& buffers);
  // Sets the dialog's file types, folder, title and options. It never
  // releases the dialog: the caller owns it and releases it once whatever
  // the answer, so an override that fails part-way leaks and double-frees
  // nothing.
  virtual bool SetupFileDialog(IFileDialog* dialog);

  // A missing initial folder is created when true.
  bool m_createFolder = false;

 protected:
  HWND m_owner;
  IDataMgr* m_dataMgr;  // the user's documents folder is found through the description's resources
  WString m_title;
  WString m_initialDir;
  std::vector<FileFilter> m_filters;
  DWORD m_flags = 0;
};

}  // namespace Qvpf
