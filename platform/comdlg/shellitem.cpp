// Shell items of file-system paths and SHCreateItemFromParsingName, which
// the built-in module "Shell32.dll" exports by name.
#include <atomic>
#include <cstring>

#include "platform/comdlg/comdlg_internal.h"
#include "platform/comdlg/shellitem.h"
#include "platform/kernel/peimage.h"
#include "platform/winfile.h"

namespace qvplat::comdlg {
namespace {

// A file-system path behind a reference count. The path is set at construction and not changed
// afterwards. ShellItemPath recognises items by this very type, so the file dialogs accept no
// other implementation.
class ShellItem final : public IShellItem {
 public:
  explicit ShellItem(std::u16string path) : path_(std::move(path)) { ObjectMade(); }
  ~ShellItem() { ObjectGone(); }
  ShellItem(const ShellItem&) = delete;
  ShellItem& operator=(const ShellItem&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return AnswerInterface(static_cast<IShellItem*>(this), riid, {IID_IUnknown, IID_IShellItem}, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return DropReference(refs_, this); }

  HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void** ppv) override {
    if (ppv != nullptr) *ppv = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetParent(IShellItem** ppsi) override {
    if (ppsi != nullptr) *ppsi = nullptr;
    return E_NOTIMPL;
  }
  // Answers with either the full path or its last component, in a buffer the caller frees with
  // CoTaskMemFree. On failure the output stays null.
  HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) override {
    if (ppszName == nullptr) return E_POINTER;
    *ppszName = nullptr;
    if (Failing("GetDisplayName")) return E_FAIL;
    std::u16string name;
    switch (sigdnName) {
      case SIGDN_FILESYSPATH:
      case SIGDN_DESKTOPABSOLUTEPARSING:
      case SIGDN_DESKTOPABSOLUTEEDITING:
        name = path_;
        break;
      case SIGDN_NORMALDISPLAY:
      case SIGDN_PARENTRELATIVEPARSING:
      case SIGDN_PARENTRELATIVEEDITING:
      case SIGDN_PARENTRELATIVE:
      case SIGDN_PARENTRELATIVEFORUI:
      case SIGDN_PARENTRELATIVEFORADDRESSBAR: {
        std::u16string trimmed = path_;
        while (trimmed.size() > 3 && (trimmed.back() == u'\\' || trimmed.back() == u'/')) trimmed.pop_back();
        const size_t slash = trimmed.find_last_of(u"\\/");
        name = slash == std::u16string::npos || slash + 1 == trimmed.size() ? trimmed : trimmed.substr(slash + 1);
        break;
      }
      // Forms such as a URL end here, before anything has been allocated.
      default:
        return E_INVALIDARG;
    }
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(WCHAR)));
    if (out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *ppszName = out;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF* psfgaoAttribs) override {
    if (psfgaoAttribs != nullptr) *psfgaoAttribs = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int* piOrder) override {
    if (piOrder != nullptr) *piOrder = 0;
    return E_NOTIMPL;
  }

  // The reference is good only while the item lives; ShellItemPath therefore hands out a copy.
  const std::u16string& Path() const { return path_; }

 private:
  std::atomic<ULONG> refs_{1};
  std::u16string path_;
};

// Accepts a colon as second character, as in C:\Docs, or two leading separators of either kind, as
// in \\server\share. A single leading slash, as in \Docs, is refused.
bool IsAbsolutePath(const std::u16string& path) {
  if (path.size() >= 2 && path[1] == u':') return true;
  return path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/');
}

[[maybe_unused]] const bool kShell32Registered = [] {
  RegisterSystemExport(u"Shell32.dll", "SHCreateItemFromParsingName",
                       reinterpret_cast<FARPROC>(&SHCreateItemFromParsingName));
  return true;
}();

}  // namespace

// The caller owns the one reference and must release it.
IShellItem* MakeShellItem(const std::u16string& path) { return new ShellItem(path); }

// The cast also yields null for a null item, so that case gives nothing rather than a crash.
std::optional<std::u16string> ShellItemPath(IShellItem* item) {
  if (auto* own = dynamic_cast<ShellItem*>(item)) return own->Path();
  return std::nullopt;
}

}  // namespace qvplat::comdlg

// The checks run from cheap to costly, with the file system asked last. The item keeps the path
// exactly as given, without normalising it.
HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (pszPath == nullptr) return E_INVALIDARG;
  const std::u16string path(pszPath);
  if (!qvplat::comdlg::IsAbsolutePath(path)) return E_INVALIDARG;
  // IShellItem derives from IUnknown, so the same pointer is a correct answer for both.
  if (riid != IID_IShellItem && riid != IID_IUnknown) return E_NOINTERFACE;
  // The path must exist. Whatever the cause of the failed lookup, the caller sees 0x80070002.
  if (GetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *ppv = qvplat::comdlg::MakeShellItem(path);
  return S_OK;
}
