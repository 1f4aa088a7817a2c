// Forms: the built-in forms first (in their DMPAPER order), then the forms
// added to the database, in the order they were added. Added forms are
// values of ...\Print\Forms named by the form, each a 32-byte record.
#include <algorithm>

#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

// The stored record of an added form (little-endian DWORDs).
struct StoredForm {
  LONG width;
  LONG height;
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
  DWORD sequence;  // order of addition
  DWORD flags;
};
// The record is copied byte for byte to and from the registry, and AddedForms skips a value whose
// size differs. Changing, adding or reordering a field would make forms already stored unreadable
// or misread.
static_assert(sizeof(StoredForm) == 32);

// One shape for both kinds of form. Built-in forms keep sequence 0, while AddFormW numbers added
// ones from 1.
struct Form {
  std::u16string name;
  DWORD flags = FORM_USER;
  SIZEL size = {};
  RECTL area = {};
  DWORD sequence = 0;
};

// Reads the registry afresh on each call, so nothing cached can go stale. A missing key means no
// form has been added and gives an empty list, not an error.
std::vector<Form> AddedForms() {
  std::vector<Form> out;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, kFormsKey, false);
  if (!key) return out;
  for (const auto& value : key.Values()) {
    // A record of another size is not a form this spooler wrote: skipped.
    if (value.type != REG_BINARY || value.data.size() != sizeof(StoredForm)) continue;
    StoredForm stored;
    std::memcpy(&stored, value.data.data(), sizeof(stored));
    Form form;
    form.name = value.name;
    form.flags = stored.flags;
    form.size = {stored.width, stored.height};
    form.area = {stored.left, stored.top, stored.right, stored.bottom};
    form.sequence = stored.sequence;
    out.push_back(std::move(form));
  }
  // The registry's own order need not be the order of addition, so the stored sequence decides.
  // Records with equal numbers keep the order in which they were read: sequences 3, 1, 3 become 1,
  // 3, 3.
  std::stable_sort(out.begin(), out.end(), [](const Form& a, const Form& b) { return a.sequence < b.sequence; });
  return out;
}

// The index is not checked: callers must keep it below kBuiltinFormCount. The imageable area is
// the whole sheet, from 0,0 to width and height.
Form Builtin(DWORD index) {
  const BuiltinForm& b = BuiltinForms()[index];
  Form form;
  form.name = b.name;
  form.flags = FORM_BUILTIN;
  form.size = {b.width, b.height};
  form.area = {0, 0, b.width, b.height};
  return form;
}

std::vector<Form> AllForms() {
  std::vector<Form> out;
  out.reserve(kBuiltinFormCount + 8);
  for (DWORD i = 0; i < kBuiltinFormCount; ++i) out.push_back(Builtin(i));
  for (auto& form : AddedForms()) out.push_back(std::move(form));
  return out;
}

// Searches the built-in table first, so a built-in name is found without opening the registry and
// wins over an added form of the same name. Letter case is ignored, and the result carries the
// name as recorded, not as the caller spelled it.
std::optional<Form> FindForm(std::u16string_view name) {
  for (DWORD i = 0; i < kBuiltinFormCount; ++i)
    if (EqualNoCase(BuiltinForms()[i].name, name)) return Builtin(i);
  for (auto& form : AddedForms())
    if (EqualNoCase(form.name, name)) return form;
  return std::nullopt;
}

// `base` is the offset of this form's structure within the packer's fixed part. The structure goes
// in with a null pName; String then ties the name's text to that field, and CopyTo sets the real
// pointer.
void PackForm(Packer& packer, size_t base, const Form& form) {
  FORM_INFO_1W info = {};
  info.Flags = form.flags;
  info.Size = form.size;
  info.ImageableArea = form.area;
  packer.PutFixed(base, info);
  packer.String(base + offsetof(FORM_INFO_1W, pName), form.name);
}

DWORD ValidateName(LPCWSTR name) {
  if (!name || !*name) return ERROR_INVALID_FORM_NAME;
  // Counts UTF-16 units, so 63 pass, 64 fail, and a surrogate pair uses two.
  if (std::char_traits<char16_t>::length(name) > kMaxFormName) return ERROR_INVALID_FORM_NAME;
  return ERROR_SUCCESS;
}

// Both dimensions must be positive, but an empty imageable area is accepted: left 5 with right 5
// passes, left 5 with right 4 fails.
DWORD ValidateSize(const FORM_INFO_1W& info) {
  const RECTL& a = info.ImageableArea;
  if (info.Size.cx <= 0 || info.Size.cy <= 0) return ERROR_INVALID_FORM_SIZE;
  if (a.left < 0 || a.top < 0 || a.right < a.left || a.bottom < a.top) return ERROR_INVALID_FORM_SIZE;
  return ERROR_SUCCESS;
}

// Shared by adding and changing: writing under an existing name replaces that form's record. Flags
// and sequence are taken from the arguments, not from `info`, so that SetFormW can hand back the
// stored ones.
LONG StoreForm(const std::u16string& name, const FORM_INFO_1W& info, DWORD flags, DWORD sequence) {
  LONG rc = ERROR_SUCCESS;
  Key key = Key::Create(HKEY_LOCAL_MACHINE, kFormsKey, &rc);
  if (!key) return rc;
  StoredForm stored = {info.Size.cx,
                       info.Size.cy,
                       info.ImageableArea.left,
                       info.ImageableArea.top,
                       info.ImageableArea.right,
                       info.ImageableArea.bottom,
                       sequence,
                       flags};
  return key.Write(name, REG_BINARY, &stored, sizeof(stored));
}

// GetPrinterHandle has already set ERROR_INVALID_HANDLE when this is false, so callers return
// FALSE without calling Fail.
bool HandleOk(HANDLE hPrinter) { return GetPrinterHandle(hPrinter) != nullptr; }

}  // namespace
}  // namespace qvplat::spooler

using namespace qvplat::spooler;

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!HandleOk(hPrinter)) return FALSE;
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  const auto forms = AllForms();
  // The fixed part must have room for all the structures up front, because the names are laid out
  // behind it.
  Packer packer(sizeof(FORM_INFO_1W) * forms.size());
  for (size_t i = 0; i < forms.size(); ++i) PackForm(packer, i * sizeof(FORM_INFO_1W), forms[i]);
  // When the buffer is too small the caller learns the size needed, while *pcReturned stays 0.
  if (!FinishPacked(packer, pForm, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(forms.size());
  return TRUE;
}

BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!HandleOk(hPrinter)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  if (DWORD rc = ValidateName(pFormName); rc != ERROR_SUCCESS) return Fail(rc);
  auto form = FindForm(pFormName);
  if (!form) return Fail(ERROR_INVALID_FORM_NAME);
  Packer packer(sizeof(FORM_INFO_1W));
  PackForm(packer, 0, *form);
  return FinishPacked(packer, pForm, cbBuf, pcbNeeded);
}

BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  if (!HandleOk(hPrinter)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
  const auto& info = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
  if (DWORD rc = ValidateName(info.pName); rc != ERROR_SUCCESS) return Fail(rc);
  // SetFormW and DeleteFormW refuse a form whose stored flags hold this bit, so a record added
  // with it could not be changed or removed through them.
  if (info.Flags & FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD rc = ValidateSize(info); rc != ERROR_SUCCESS) return Fail(rc);
  // Adding needs server administration, or the policy that lets users
  // manage forms.
  if (!UserIsAdministrator() && !UsersManageForms()) return Fail(ERROR_ACCESS_DENIED);
  // Covers built-in and added names, whatever their case; without it StoreForm could overwrite an
  // existing form.
  if (FindForm(info.pName)) return Fail(ERROR_FILE_EXISTS);
  DWORD sequence = 0;
  // One past the highest number in use puts the new form last: with 1, 2 and 5 stored it gets 6,
  // and with none it gets 1.
  for (const auto& form : AddedForms()) sequence = std::max(sequence, form.sequence);
  LONG rc = StoreForm(info.pName, info, info.Flags, sequence + 1);
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

// Replaces only the size and imageable area. The name and flags inside the caller's structure are
// ignored; pFormName alone selects the form.
BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  if (!HandleOk(hPrinter)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD rc = ValidateName(pFormName); rc != ERROR_SUCCESS) return Fail(rc);
  const auto& info = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
  if (DWORD rc = ValidateSize(info); rc != ERROR_SUCCESS) return Fail(rc);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  auto form = FindForm(pFormName);
  if (!form) return Fail(ERROR_INVALID_FORM_NAME);
  if (form->flags & FORM_BUILTIN) return Fail(ERROR_ACCESS_DENIED);
  // The form keeps its name, its place in the order and its kind.
  LONG rc = StoreForm(form->name, info, form->flags, form->sequence);
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  if (!HandleOk(hPrinter)) return FALSE;
  if (DWORD rc = ValidateName(pFormName); rc != ERROR_SUCCESS) return Fail(rc);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  auto form = FindForm(pFormName);
  if (!form) return Fail(ERROR_INVALID_FORM_NAME);
  if (form->flags & FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
  Key key = Key::Open(HKEY_LOCAL_MACHINE, kFormsKey, true);
  if (!key) return Fail(ERROR_INVALID_FORM_NAME);
  // Deletes by the recorded name, since FindForm may have matched a different letter case.
  LONG rc = key.DeleteValue(form->name);
  // The value can vanish between FindForm and the deletion, for instance through another process;
  // that is reported like a name that was never there.
  return rc == ERROR_SUCCESS ? TRUE
                             : Fail(rc == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_FORM_NAME : static_cast<DWORD>(rc));
}
