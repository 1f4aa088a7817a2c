// What the open-file and save-file wrappers share: their filters, the
// classic dialogs' fixed buffers and filter block, the split of a chosen
// path, the walk that creates a missing folder, shell items made through
// "Shell32.dll", and a holder that releases a COM object exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

// The classic dialogs' buffers: path, file title, title and filter block.
inline constexpr size_t kFileDialogChars = 260;

// The longest path that a path feature allows: the first value of its
// "*MaxLength:" as a whole decimal number; the platform's path limit
// without its terminator (259) when there is none or it is not a number,
// which would otherwise refuse every path.
inline constexpr int32_t kPathLengthLimit = 259;
int32_t PathLengthLimit(const std::vector<std::string>& maxLengthValues);

struct FileFilter {
  WString name;
  WString pattern;
};

// Writes the filters into `block` as name, NUL, pattern, NUL, ..., ending
// with an empty string. Filters are written whole and in order while they
// fit with their terminators and the closing one; the first that does not
// fit and every later one are left out, so nothing is written past the
// block and no filter is cut. Returns how many were written.
size_t WriteFilterBlock(const std::vector<FileFilter>& filters, WCHAR (&block)[kFileDialogChars]);

// The name of a filter from a text that may hold "%s": the first "%s"
// replaced by `insert` as plain text (never read as a format, so other
// "%" sequences stay as they are); a text without "%s" is used as it is.
WString FilterNameFrom(const WString& text, const WString& insert);

// Splits a chosen path as the classic dialogs' callers do, into drive (3
// characters with the terminator), directory, name and extension (256
// each): folder = drive + directory (with its trailing backslash), file
// name = name + extension. False, with the outputs untouched, when a part
// does not fit: such a path counts as not chosen rather than being cut.
bool SplitChosenPath(const WString& path, WString& folder, WString& fileName);

// The current directory (260 characters), empty when it cannot be had.
WString CurrentDirectory();

// Creates a missing folder part by part: for each backslash from the
// start, the path before it, then the whole path, each made when it is not
// a folder yet. False at the first creation that fails (the walk stops).
bool CreateFolderPath(const WString& folder);

// Holds one reference of a COM object and releases it once, when reset or
// destroyed.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  // For an out parameter: releases what it held first.
  T** Put() {
    Reset();
    return &m_object;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  void Reset() {
    if (m_object != nullptr) std::exchange(m_object, nullptr)->Release();
  }

 private:
  T* m_object = nullptr;
};

// "Shell32.dll" loaded for the life of the object, and its
// SHCreateItemFromParsingName.
class ShellItemMaker {
 public:
  ShellItemMaker();
  ~ShellItemMaker();
  ShellItemMaker(const ShellItemMaker&) = delete;
  ShellItemMaker& operator=(const ShellItemMaker&) = delete;

  // False when the library or the function is missing.
  bool Available() const { return m_create != nullptr; }
  // A shell item of the folder into `item`; false when it cannot be made.
  bool Make(const WString& folder, ComRef<IShellItem>& item) const;

 private:
  using CreateItemFunction = HRESULT(WINAPI*)(LPCWSTR, IBindCtx*, REFIID, void**);
  HMODULE m_module = nullptr;
  CreateItemFunction m_create = nullptr;
};

// Show(owner), GetResult and the result's file-system path, each item
// released once; false when one of them fails.
bool ShowAndGetPath(IFileDialog* dialog, HWND owner, WString& path);

// The filters as the item-based dialogs take them (pointing into
// `filters`, which must outlive the answer).
std::vector<COMDLG_FILTERSPEC> FilterSpecs(const std::vector<FileFilter>& filters);

}  // namespace Qvpf
