// The common file dialogs: the classic GetOpenFileNameW and
// GetSaveFileNameW with CommDlgExtendedError, and the item-based file-open
// and file-save dialog classes made through CoCreateInstance; the colour
// and font choosers ChooseColorW and ChooseFontW.
//
// No dialog is drawn. A file dialog takes the input driver's next user
// action (winwindow.h): `file:PATH` chooses PATH (a platform path; one
// without a drive or a UNC start is taken in the dialog's folder), `file:`
// cancels, and any other action, or none, cancels the dialog and is left
// for the window beneath. With the file-must-exist flag a PATH that is not
// an existing file, with the path-must-exist flag one whose folder does not
// exist, is an impossible action ("missing: no file PATH" in
// InputFailures) and cancels. No overwrite or creation question is asked.
// Every dialog shown is recorded (qvplat::test::FileDialogs).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qvplat.h"
#include "platform/wincom.h"
#include "platform/wingdi.h"
#include "platform/winshell.h"
#include "platform/wintypes.h"
#include "platform/winwindow.h"

// ---------------------------------------------------------------------------
// The classic dialogs.

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// CommDlgExtendedError's answers (0: the user cancelled).
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, lpstrFilter) == 24 &&
              offsetof(OPENFILENAMEW, nFilterIndex) == 44 && offsetof(OPENFILENAMEW, lpstrFile) == 48 &&
              offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, Flags) == 96 &&
              offsetof(OPENFILENAMEW, nFileOffset) == 100 && offsetof(OPENFILENAMEW, lCustData) == 112 &&
              offsetof(OPENFILENAMEW, pvReserved) == 136 && offsetof(OPENFILENAMEW, FlagsEx) == 148);
using LPOPENFILENAMEW = OPENFILENAMEW*;
// The size without the three last members, which the dialogs accept too.
#define OPENFILENAME_SIZE_VERSION_400W 136

// The dialog's filter list is read from lpstrFilter (name, pattern, ...,
// an empty name), its folder is lpstrInitialDir (the current directory
// when it is null or empty), its proposed name the text in lpstrFile.
// On a choice: lpstrFile gets the path, lpstrFileTitle the name with its
// extension, nFileOffset and nFileExtension their positions (the
// extension's is that of the terminator when there is none), and the
// current directory moves to the path's folder unless OFN_NOCHANGEDIR;
// TRUE. FALSE with CommDlgExtendedError 0 when cancelled; FNERR_BUFFERTOOSMALL
// when the path does not fit nMaxFile (the first character then holds the
// size needed) or the name does not fit nMaxFileTitle; CDERR_STRUCTSIZE for
// a size other than 152 or 136; CDERR_INITIALIZATION for a null structure
// or file buffer; CDERR_DIALOGFAILURE for an owner that is not a window.
// lpstrDefExt, hooks and templates are not applied.
BOOL GetOpenFileNameW(LPOPENFILENAMEW unnamedParam1);
BOOL GetSaveFileNameW(LPOPENFILENAMEW unnamedParam1);
// The answer of the calling thread's last classic file dialog.
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------
// The item-based dialogs.

#define FOS_OVERWRITEPROMPT 0x00000002
#define FOS_STRICTFILETYPES 0x00000004
#define FOS_NOCHANGEDIR 0x00000008
#define FOS_PICKFOLDERS 0x00000020
#define FOS_FORCEFILESYSTEM 0x00000040
#define FOS_ALLNONSTORAGEITEMS 0x00000080
#define FOS_NOVALIDATE 0x00000100
#define FOS_ALLOWMULTISELECT 0x00000200
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000
#define FOS_CREATEPROMPT 0x00002000
#define FOS_SHAREAWARE 0x00004000
#define FOS_NOREADONLYRETURN 0x00008000
#define FOS_NOTESTFILECREATE 0x00010000
#define FOS_HIDEMRUPLACES 0x00020000
#define FOS_HIDEPINNEDPLACES 0x00040000
#define FOS_NODEREFERENCELINKS 0x00100000
#define FOS_DONTADDTORECENT 0x02000000
#define FOS_FORCESHOWHIDDEN 0x10000000
#define FOS_DEFAULTNOMINIMODE 0x20000000
#define FOS_FORCEPREVIEWPANEON 0x40000000
using FILEOPENDIALOGOPTIONS = DWORD;

struct COMDLG_FILTERSPEC {
  LPCWSTR pszName;
  LPCWSTR pszSpec;
};

enum FDAP : int { FDAP_BOTTOM = 0, FDAP_TOP = 1 };

inline constexpr CLSID CLSID_FileOpenDialog = qvplat::MakeGuid("{DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}");
inline constexpr CLSID CLSID_FileSaveDialog = qvplat::MakeGuid("{C0B4E2F3-BA21-4773-8DBA-335EC946EB8B}");
inline constexpr IID IID_IModalWindow = qvplat::MakeGuid("{B4DB1657-70D7-485E-8E3E-6FCB5A5C1802}");
inline constexpr IID IID_IFileDialog = qvplat::MakeGuid("{42F85136-DB7E-439C-85F1-E4075D135FC8}");
inline constexpr IID IID_IFileOpenDialog = qvplat::MakeGuid("{D57C7288-D4AD-4768-BE02-9D969532D960}");
inline constexpr IID IID_IFileSaveDialog = qvplat::MakeGuid("{84BCCD23-5FDE-4CDB-AEA4-AF64B83D78AB}");

struct IFileDialogEvents;
struct IShellItemFilter;
struct IShellItemArray;
struct IPropertyStore;
struct IPropertyDescriptionList;
struct IFileOperationProgressSink;

// Show answers S_OK on a choice and HRESULT_FROM_WIN32(ERROR_CANCELLED)
// when the dialog was cancelled; HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE)
// for an owner that is not a window.
struct IModalWindow : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Show(HWND hwndOwner) = 0;
};

// The stand-in keeps the file types (SetFileTypes replaces them; at most
// once per dialog on the platform, any number of times here), the folder
// (SetFolder, else SetDefaultFolder, else the current directory), the
// proposed name, the title, the OK button's label and the options (0 until
// SetOptions; GetOptions gives them back). GetResult gives a new shell
// item of the chosen path after a Show that chose one, else E_UNEXPECTED.
// Events, places, filters, client data and the multi-selection operations
// answer E_NOTIMPL.
struct IFileDialog : IModalWindow {
  virtual HRESULT STDMETHODCALLTYPE SetFileTypes(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFileTypeIndex(UINT iFileType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFileTypeIndex(UINT* piFileType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Advise(IFileDialogEvents* pfde, DWORD* pdwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOptions(FILEOPENDIALOGOPTIONS fos) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOptions(FILEOPENDIALOGOPTIONS* pfos) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultFolder(IShellItem* psi) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFolder(IShellItem* psi) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFolder(IShellItem** ppsi) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentSelection(IShellItem** ppsi) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFileName(LPCWSTR pszName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFileName(LPWSTR* pszName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTitle(LPCWSTR pszTitle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOkButtonLabel(LPCWSTR pszText) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFileNameLabel(LPCWSTR pszLabel) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResult(IShellItem** ppsi) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddPlace(IShellItem* psi, FDAP fdap) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultExtension(LPCWSTR pszDefaultExtension) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close(HRESULT hr) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClientGuid(REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearClientData() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFilter(IShellItemFilter* pFilter) = 0;
};

struct IFileOpenDialog : IFileDialog {
  virtual HRESULT STDMETHODCALLTYPE GetResults(IShellItemArray** ppenum) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSelectedItems(IShellItemArray** ppsai) = 0;
};

struct IFileSaveDialog : IFileDialog {
  virtual HRESULT STDMETHODCALLTYPE SetSaveAsItem(IShellItem* psi) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperties(IPropertyStore* pStore) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCollectedProperties(IPropertyDescriptionList* pList, BOOL fAppendDefault) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperties(IPropertyStore** ppStore) = 0;
  virtual HRESULT STDMETHODCALLTYPE ApplyProperties(IShellItem* psi, IPropertyStore* pStore, HWND hwnd,
                                                    IFileOperationProgressSink* pSink) = 0;
};

namespace qvplat::test {

// One file dialog as it was shown.
struct FileDialogRecord {
  bool save = false;  // a save dialog (else an open one)
  bool item = false;  // the item-based kind (else the classic one)
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // name, pattern
  std::u16string folder;  // the folder it opened in
  std::u16string name;    // the proposed file name
  DWORD flags = 0;        // classic: Flags; item: the options set
  std::u16string okLabel;
  bool chosen = false;
  std::u16string path;  // the chosen path
  // How many modal loops had ended (ModalEndings) when this dialog ended,
  // which places it among them.
  size_t endingsBefore = 0;
  // Its place among every common dialog shown (file dialogs and choosers
  // count together), for a record that lists them in the order they ended.
  size_t order = 0;
};
// The dialogs shown since the reset or the clear, in order.
std::vector<FileDialogRecord> FileDialogs();
void ClearFileDialogs();

// The item-based dialogs and the shell items alive (made and not yet
// released to nothing), for leak checks. The reset does not change it.
size_t LiveFileDialogObjects();

// Makes the named operation of the item-based dialogs and shell items fail
// with E_FAIL from now on: "CreateInstance" (the classes' factory),
// "SetFileTypes", "SetFolder", "SetTitle", "SetOptions", "SetFileName",
// "Show", "GetResult", "GetDisplayName". The reset clears them.
void FailFileDialogOperation(const std::string& operation);

// While `when` answers true (a display is attached and the person's turn
// has come), every common dialog (file dialogs and choosers) is a modal
// window of its own over its owner's top-level window, answered by the input
// driver's actions on its controls as any dialog is, in place of the
// one-action answers (`file:`, `color:`, `font:`). Empty: never. The reset
// removes it.
void ShowCommonDialogsInWindows(std::function<bool()> when);

}  // namespace qvplat::test

// ---------------------------------------------------------------------------
// The colour and font choosers.
//
// Modal as every common dialog, and drawn as little as the file dialogs:
// each takes the input driver's next user action (winwindow.h), asked with
// the owner's top-level window. `color:0xBBGGRR` chooses that COLORREF;
// `font:POINTS[,FACE][,bold][,italic]` chooses a font of POINTS points in
// FACE (the initial face when none is given), bold (FW_BOLD, else FW_NORMAL)
// and italic or not, its LOGFONTW height -MulDiv(POINTS, LOGPIXELSY, 72) of
// the screen, its width 0. Any other action, or none, cancels the chooser
// and is left for the window beneath. A size outside CF_LIMITSIZE's range
// and a face of more than LF_FACESIZE - 1 units are impossible actions
// ("impossible: ..." in InputFailures) and cancel. Every chooser shown is
// recorded (qvplat::test::ColorDialogs, FontDialogs).

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours, read and written back
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
static_assert(sizeof(CHOOSECOLORW) == 72 && offsetof(CHOOSECOLORW, rgbResult) == 24 &&
              offsetof(CHOOSECOLORW, lpCustColors) == 32 && offsetof(CHOOSECOLORW, Flags) == 40 &&
              offsetof(CHOOSECOLORW, lpTemplateName) == 64);
using LPCHOOSECOLORW = CHOOSECOLORW*;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_ENABLETEMPLATE 0x00000010
#define CF_ENABLETEMPLATEHANDLE 0x00000020
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_WYSIWYG 0x00008000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000

// nFontType
#define SCREEN_FONTTYPE 0x2000
#define REGULAR_FONTTYPE 0x0400
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONTW lpLogFont;
  INT iPointSize;  // the chosen size in tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
static_assert(sizeof(CHOOSEFONTW) == 104 && offsetof(CHOOSEFONTW, lpLogFont) == 24 &&
              offsetof(CHOOSEFONTW, iPointSize) == 32 && offsetof(CHOOSEFONTW, Flags) == 36 &&
              offsetof(CHOOSEFONTW, nFontType) == 88 && offsetof(CHOOSEFONTW, nSizeMin) == 92 &&
              offsetof(CHOOSEFONTW, nSizeMax) == 96);
using LPCHOOSEFONTW = CHOOSEFONTW*;

// TRUE on a choice: rgbResult gets the colour (lpCustColors keeps its
// sixteen). FALSE with CommDlgExtendedError 0 when cancelled;
// CDERR_STRUCTSIZE for a size other than 72; CDERR_INITIALIZATION for a
// null structure or custom colours; CDERR_DIALOGFAILURE for an owner that
// is not a window. Hooks and templates are not applied.
BOOL ChooseColorW(LPCHOOSECOLORW unnamedParam1);
// TRUE on a choice: lpLogFont gets the font (face, height, weight, italic;
// the rest of the structure as it was), iPointSize the size in tenths of a
// point, nFontType SCREEN_FONTTYPE with BOLD_ or REGULAR_ and ITALIC_
// FONTTYPE. The dialog starts from lpLogFont with CF_INITTOLOGFONTSTRUCT
// (its face read no further than LF_FACESIZE units), from an empty face of
// 0 height otherwise. FALSE with CommDlgExtendedError 0 when cancelled;
// CDERR_STRUCTSIZE for a size other than 104; CDERR_INITIALIZATION for a
// null structure or LOGFONTW; CDERR_DIALOGFAILURE for an owner that is not
// a window; CFERR_MAXLESSTHANMIN for a CF_LIMITSIZE range whose maximum
// lies below its minimum. Hooks, templates and styles are not applied.
#define CFERR_NOFONTS 0x2001
#define CFERR_MAXLESSTHANMIN 0x2002
BOOL ChooseFontW(LPCHOOSEFONTW unnamedParam1);

namespace qvplat::test {

// One colour chooser as it was shown.
struct ColorDialogRecord {
  DWORD flags = 0;
  COLORREF initial = 0;  // rgbResult with CC_RGBINIT, else black
  std::vector<COLORREF> custom;  // the sixteen custom colours
  bool chosen = false;
  COLORREF color = 0;
  size_t endingsBefore = 0;  // as FileDialogRecord's
  size_t order = 0;
};
// One font chooser as it was shown: what it started from and what it chose.
struct FontDialogRecord {
  DWORD flags = 0;
  std::u16string face;
  LONG height = 0;
  LONG weight = 0;
  BYTE italic = 0;
  INT sizeMin = 0;
  INT sizeMax = 0;
  bool chosen = false;
  std::u16string chosenFace;
  LONG chosenHeight = 0;
  LONG chosenWeight = 0;
  BYTE chosenItalic = 0;
  size_t endingsBefore = 0;
  size_t order = 0;
};
// The choosers shown since the reset or the clear, in order.
std::vector<ColorDialogRecord> ColorDialogs();
std::vector<FontDialogRecord> FontDialogs();
// ClearFileDialogs clears these records too.

}  // namespace qvplat::test
