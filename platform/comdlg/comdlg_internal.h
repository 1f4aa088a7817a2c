// What the classic and the item-based file dialogs share: the user's
// answer taken from the input driver, the record of each dialog, the live
// object count and the failure hooks.
#pragma once

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/commdlg.h"

namespace qvplat::comdlg {

// One dialog about to be shown, as its caller set it up.
struct FileDialogRequest {
  test::FileDialogRecord record;  // what is shown (the choice not yet filled)
  HWND owner = nullptr;
  bool fileMustExist = false;
  bool pathMustExist = false;
  bool overwritePrompt = false;  // a save dialog asks before it names a file that exists
};

// Shows the dialog: takes the input driver's answer, checks it against the
// must-exist rules, records the dialog and gives the chosen path (absolute),
// or nothing when the dialog was cancelled.
std::optional<std::u16string> RunFileDialog(FileDialogRequest request);

// Whether the common dialogs are shown now as windows of their own that a
// person answers (a display is attached and it is the person's turn), in
// place of the input driver's one-action answers.
bool InWindows();

// The dialogs' windows, each modal over the owner's top-level window and
// driven by the input driver's actions as any dialog is. Each gives what the
// person chose, or nothing when they cancelled.
std::optional<std::u16string> FileInWindow(const FileDialogRequest& request);
std::optional<COLORREF> ColorInWindow(HWND owner, COLORREF initial, COLORREF* custom);
struct FontChoice {
  std::u16string face;
  int points = 0;
  bool bold = false;
  bool italic = false;
};
std::optional<FontChoice> FontInWindow(HWND owner, const FontChoice& initial, int sizeMin, int sizeMax);

// A path a user typed, taken in `folder` unless it stands alone.
std::u16string AbsolutePath(const std::u16string& typed, const std::u16string& folder);
bool IsFolderPath(const std::u16string& path);
bool IsFilePath(const std::u16string& path);
std::u16string FolderPart(const std::u16string& path);

// A caller's text, empty for a null pointer.
inline std::u16string OptionalText(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// The current directory (empty when it cannot be had).
std::u16string CurrentFolder();

// True when the test hooks make `operation` fail.
bool Failing(const char* operation);

// QueryInterface of an object that is `self` for each of `offered`: the
// pointer with a reference added (none for an object without a count).
template <class Interface>
HRESULT AnswerInterface(Interface* self, REFIID riid, std::initializer_list<IID> offered, void** ppv,
                        bool addRef = true) {
  if (ppv == nullptr) return E_POINTER;
  for (const IID& iid : offered) {
    if (riid == iid) {
      *ppv = self;
      if (addRef) self->AddRef();
      return S_OK;
    }
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Release of a counted object: deleted when the last reference goes.
template <class Object>
ULONG DropReference(std::atomic<ULONG>& refs, Object* self) {
  const ULONG left = --refs;
  if (left == 0) delete self;
  return left;
}

// What CommDlgExtendedError answers next on this thread.
void SetExtendedError(DWORD error);

// The place of the next common dialog among all shown (file dialogs and
// choosers together), from 0 after the reset.
size_t NextDialogOrder();
// The choosers' records emptied (with the file dialogs' clear).
void ClearChooserRecords();

// The live count of the item-based dialogs and shell items.
void ObjectMade();
void ObjectGone();

}  // namespace qvplat::comdlg
