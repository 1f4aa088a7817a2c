// The item-based file-open and file-save dialogs, served as built-in
// classes through CoCreateInstance. Each keeps what its caller set and,
// when shown, takes the input driver's answer as the classic dialogs do.
#include <atomic>
#include <cstring>

#include "platform/comdlg/comdlg_internal.h"
#include "platform/comdlg/shellitem.h"
#include "platform/internal.h"

namespace qvplat::comdlg {
namespace {

// One dialog of the kind `Interface` (IFileOpenDialog or IFileSaveDialog).
template <class Interface>
class FileDialogBase : public Interface {
 public:
  // Paired with ObjectGone in the destructor. Copying is deleted below, so this constructor is the
  // one way in and the two calls stay balanced.
  FileDialogBase() { ObjectMade(); }
  virtual ~FileDialogBase() {
    // Keep took one reference per slot, even when both slots name the same item, so the two are
    // released separately.
    if (folder_ != nullptr) folder_->Release();
    if (defaultFolder_ != nullptr) defaultFolder_->Release();
    ObjectGone();
  }
  FileDialogBase(const FileDialogBase&) = delete;
  FileDialogBase& operator=(const FileDialogBase&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // The interfaces listed form a single inheritance chain, so one pointer serves for them.
    // OwnInterface makes the open dialog answer to IFileOpenDialog and the save dialog to
    // IFileSaveDialog.
    return AnswerInterface(static_cast<Interface*>(this), riid,
                           {IID_IUnknown, IID_IModalWindow, IID_IFileDialog, OwnInterface()}, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return DropReference(refs_, this); }

  HRESULT STDMETHODCALLTYPE Show(HWND hwndOwner) override {
    // This return and the next come before result_ is assigned, so the outcome of an earlier Show
    // survives them and GetResult still reports it.
    if (Failing("Show")) return E_FAIL;
    if (hwndOwner != nullptr && !IsWindow(hwndOwner)) return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    FileDialogRequest request;
    request.owner = hwndOwner;
    request.fileMustExist = (options_ & FOS_FILEMUSTEXIST) != 0;
    request.pathMustExist = (options_ & FOS_PATHMUSTEXIST) != 0;
    // An open dialog drops the overwrite flag here, though record.flags below still carries the
    // options exactly as the caller set them.
    request.overwritePrompt = IsSave() && (options_ & FOS_OVERWRITEPROMPT) != 0;
    // A reference into request, so it must not be used once request has been moved into
    // RunFileDialog.
    test::FileDialogRecord& record = request.record;
    record.save = IsSave();
    record.item = true;
    record.title = title_;
    for (const auto& type : types_) record.filters.push_back(type);
    // The folder from SetFolder wins over the one from SetDefaultFolder, and the current folder
    // stands in when neither was set. With both D:\Work and a default of C:\Docs, the record says
    // D:\Work.
    IShellItem* where = folder_ != nullptr ? folder_ : defaultFolder_;
    const std::optional<std::u16string> folder = where != nullptr ? ShellItemPath(where) : std::nullopt;
    record.folder = folder ? *folder : CurrentFolder();
    record.name = fileName_;
    record.flags = options_;
    record.okLabel = okLabel_;
    // Assigned on a cancelled run too, which empties result_, so a path chosen in an earlier Show
    // cannot be mistaken for the answer to this one.
    result_ = RunFileDialog(std::move(request));
    // An empty result means cancelled: ERROR_CANCELLED is 1223, so the caller sees 0x800704C7, a
    // failing HRESULT it must tell apart from real errors.
    return result_ ? S_OK : HRESULT_FROM_WIN32(ERROR_CANCELLED);
  }

  HRESULT STDMETHODCALLTYPE SetFileTypes(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) override {
    if (Failing("SetFileTypes")) return E_FAIL;
    // A null array is accepted when the count is zero; such a call simply empties the list.
    if (cFileTypes > 0 && rgFilterSpec == nullptr) return E_INVALIDARG;
    // The new filters replace the old ones. The null check above comes first so that a refused
    // call leaves the earlier list intact.
    types_.clear();
    for (UINT i = 0; i < cFileTypes; ++i) types_.emplace_back(OptionalText(rgFilterSpec[i].pszName), OptionalText(rgFilterSpec[i].pszSpec));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFileTypeIndex(UINT iFileType) override {
    typeIndex_ = iFileType;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFileTypeIndex(UINT* piFileType) override {
    if (piFileType == nullptr) return E_POINTER;
    *piFileType = typeIndex_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IFileDialogEvents*, DWORD* pdwCookie) override {
    // The cookie is cleared although the call fails, so a caller that ignores the answer does not
    // go on with an uninitialised value.
    if (pdwCookie != nullptr) *pdwCookie = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOptions(FILEOPENDIALOGOPTIONS fos) override {
    if (Failing("SetOptions")) return E_FAIL;
    // Replaces the whole set of flags. A caller that wants to add one reads the present set with
    // GetOptions, combines the two and passes the result back.
    options_ = fos;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOptions(FILEOPENDIALOGOPTIONS* pfos) override {
    if (pfos == nullptr) return E_POINTER;
    *pfos = options_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDefaultFolder(IShellItem* psi) override { return Keep(defaultFolder_, psi); }
  HRESULT STDMETHODCALLTYPE SetFolder(IShellItem* psi) override {
    if (Failing("SetFolder")) return E_FAIL;
    return Keep(folder_, psi);
  }
  HRESULT STDMETHODCALLTYPE GetFolder(IShellItem** ppsi) override {
    if (ppsi == nullptr) return E_POINTER;
    *ppsi = folder_ != nullptr ? folder_ : defaultFolder_;
    // The output is already null here. Unlike Show, this does not fall back to the current folder.
    if (*ppsi == nullptr) return E_FAIL;
    (*ppsi)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentSelection(IShellItem** ppsi) override {
    if (ppsi != nullptr) *ppsi = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetFileName(LPCWSTR pszName) override {
    if (Failing("SetFileName")) return E_FAIL;
    fileName_ = OptionalText(pszName);
    return S_OK;
  }
  // Gives back the text kept by SetFileName, not the name chosen in Show, which is reached through
  // GetResult. The caller owns the buffer and frees it with CoTaskMemFree.
  HRESULT STDMETHODCALLTYPE GetFileName(LPWSTR* pszName) override {
    if (pszName == nullptr) return E_POINTER;
    *pszName = static_cast<LPWSTR>(CoTaskMemAlloc((fileName_.size() + 1) * sizeof(WCHAR)));
    if (*pszName == nullptr) return E_OUTOFMEMORY;
    // The extra character is the terminator, which c_str supplies: a name of 8 characters takes 9
    // * 2 = 18 bytes.
    std::memcpy(*pszName, fileName_.c_str(), (fileName_.size() + 1) * sizeof(WCHAR));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTitle(LPCWSTR pszTitle) override {
    if (Failing("SetTitle")) return E_FAIL;
    title_ = OptionalText(pszTitle);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOkButtonLabel(LPCWSTR pszText) override {
    okLabel_ = OptionalText(pszText);
    return S_OK;
  }
  // The label is accepted but not kept, so callers that treat a failure here as fatal can go on.
  HRESULT STDMETHODCALLTYPE SetFileNameLabel(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetResult(IShellItem** ppsi) override {
    if (ppsi == nullptr) return E_POINTER;
    *ppsi = nullptr;
    if (Failing("GetResult")) return E_FAIL;
    // True before the first completed Show and after a cancelled one. The output has been set to
    // null by then.
    if (!result_) return E_UNEXPECTED;
    *ppsi = MakeShellItem(*result_);
    return S_OK;
  }
  // This and the calls below report E_NOTIMPL rather than success, so a caller that checks can see
  // that its request had no effect.
  HRESULT STDMETHODCALLTYPE AddPlace(IShellItem*, FDAP) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefaultExtension(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Close(HRESULT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClientGuid(REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearClientData() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFilter(IShellItemFilter*) override { return E_NOTIMPL; }

 protected:
  // Supplied by the two final classes. It must not be called from this base's constructor or
  // destructor, where the derived part does not exist.
  virtual bool IsSave() const = 0;
  virtual const IID& OwnInterface() const = 0;

 private:
  // A folder item of the layer's own kind, with a reference of the dialog's.
  static HRESULT Keep(IShellItem*& slot, IShellItem* item) {
    // Null is refused, so a folder once set can be replaced but not cleared.
    if (item == nullptr) return E_INVALIDARG;
    // Objects of another implementation are refused here, which is why Show can count on reading a
    // path from a kept folder.
    if (!ShellItemPath(item)) return E_INVALIDARG;
    // The new reference is taken before the old one is dropped. If the slot's own item is passed
    // again and the slot holds its last reference, the count goes 1, 2, 1; the other order would
    // destroy the item before it was stored.
    item->AddRef();
    if (slot != nullptr) slot->Release();
    slot = item;
    return S_OK;
  }

  // Starts at one, the creator's own reference, which CreateInstance gives up after its query.
  std::atomic<ULONG> refs_{1};
  // Filter name first, pattern second, in the order the caller gave them.
  std::vector<std::pair<std::u16string, std::u16string>> types_;
  // File types are counted from 1 in this interface, so the initial value names the first filter.
  UINT typeIndex_ = 1;
  FILEOPENDIALOGOPTIONS options_ = 0;
  IShellItem* folder_ = nullptr;
  IShellItem* defaultFolder_ = nullptr;
  std::u16string fileName_;
  std::u16string title_;
  std::u16string okLabel_;
  // Holds a value only after a Show that ended with a choice.
  std::optional<std::u16string> result_;
};

class FileOpenDialog final : public FileDialogBase<IFileOpenDialog> {
 public:
  HRESULT STDMETHODCALLTYPE GetResults(IShellItemArray** ppenum) override {
    if (ppenum != nullptr) *ppenum = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSelectedItems(IShellItemArray** ppsai) override {
    if (ppsai != nullptr) *ppsai = nullptr;
    return E_NOTIMPL;
  }

 protected:
  bool IsSave() const override { return false; }
  const IID& OwnInterface() const override { return IID_IFileOpenDialog; }
};

class FileSaveDialog final : public FileDialogBase<IFileSaveDialog> {
 public:
  HRESULT STDMETHODCALLTYPE SetSaveAsItem(IShellItem*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProperties(IPropertyStore*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCollectedProperties(IPropertyDescriptionList*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProperties(IPropertyStore** ppStore) override {
    if (ppStore != nullptr) *ppStore = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ApplyProperties(IShellItem*, IPropertyStore*, HWND, IFileOperationProgressSink*) override {
    return E_NOTIMPL;
  }

 protected:
  bool IsSave() const override { return true; }
  const IID& OwnInterface() const override { return IID_IFileSaveDialog; }
};

// The class factory of one dialog class; it lives as long as the process.
template <class Dialog>
class DialogFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return AnswerInterface(static_cast<IClassFactory*>(this), riid, {IID_IUnknown, IID_IClassFactory}, ppv, false);
  }
  // The factory is a static object that is not freed through its count, so no count is kept; 2 and
  // 1 are fixed answers that look like a live object.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    if (Failing("CreateInstance")) return E_FAIL;
    // The new dialog starts with one reference. A successful query makes it two and the release
    // below leaves the caller's one; after a failed query the same release drops the last
    // reference, so nothing leaks.
    auto* dialog = new Dialog;
    const HRESULT hr = dialog->QueryInterface(riid, ppv);
    dialog->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  static HRESULT GetClassObject(const GUID& riid, void** ppv) {
    // One factory per dialog class, built on the first request; the language makes this
    // initialisation happen once even with several threads.
    static DialogFactory factory;
    return factory.QueryInterface(riid, ppv);
  }
};

// Exists for the side effect of its initialiser, which registers both classes during static
// initialisation, before main in an ordinary program. The order against other source files is not
// fixed.
[[maybe_unused]] const bool kDialogClassesRegistered = [] {
  RegisterBuiltInClass(CLSID_FileOpenDialog, &DialogFactory<FileOpenDialog>::GetClassObject);
  RegisterBuiltInClass(CLSID_FileSaveDialog, &DialogFactory<FileSaveDialog>::GetClassObject);
  return true;
}();

}  // namespace
}  // namespace qvplat::comdlg
