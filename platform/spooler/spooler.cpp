// The spooler's common parts: letter case, the registry helper, the packer of
// Get/Enum answers, the user's rights and the printer handles.
#include <unistd.h>

#include <cstdlib>

#include "platform/spooler/spooler_internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace qvplat::spooler {

// ---------------------------------------------------------------------------
// Letter case.

namespace {
// Gives the spooler its shared groundwork: case-insensitive text, registry access through Key,
// packed answers, rights and handle lookup. Key closes the registry key it owns, and its typed
// readers and writers go through Read and Write. An answer is built by adding data to a Packer,
// which records pointer fields as offsets; FinishPacked then checks the caller's buffer and CopyTo
// turns the offsets into addresses there. The rights are one process-wide state behind a mutex,
// loaded from the environment on first use and replaced or reset by the test hooks.
char16_t FoldChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  // Latin-1 small letters lie 0x20 above their capitals: 0xE9 becomes 0xC9. 0xF7 is the division
  // sign and has no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  // The capital of this letter lies outside Latin-1, so the fixed distance does not work for it.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital/small letters as even/odd, except in
    // 0x139-0x148 and 0x179-0x17E where the capital is the odd one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
      return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    // These have no partner next to them; the even/odd rule below would turn 0x131 into 0x130, a
    // different letter.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
  }
  // 0x3C2, the final sigma, is left alone because 0x3A2 is not an assigned character. It therefore
  // does not compare equal to the other sigmas.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  // This Cyrillic block lies 0x50 above its capitals, not 0x20: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}
}  // namespace

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = FoldChar(c);
  return out;
}

// Comparing lengths first is correct because FoldChar maps one unit to one unit, so folding never
// changes the length.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Registry helper.

Key::~Key() {
  if (key_) RegCloseKey(key_);
}

// Closes the key held so far before taking over the other one, and clears the source so that its
// destructor does not close the same key again. The self-assignment test keeps a key from closing
// itself.
Key& Key::operator=(Key&& other) noexcept {
  if (this != &other) {
    if (key_) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

Key Key::Open(HKEY root, std::u16string_view path, bool write, LONG* error) {
  // The view need not end in a NUL, which the registry call requires, so it is copied into a
  // string first. The other methods do the same.
  const std::u16string p(path);
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(root, p.c_str(), 0, write ? KEY_ALL_ACCESS : KEY_READ, &key);
  if (error) *error = rc;
  return rc == ERROR_SUCCESS ? Key(key) : Key();
}

Key Key::Create(HKEY root, std::u16string_view path, LONG* error, bool* created) {
  const std::u16string p(path);
  HKEY key = nullptr;
  DWORD disposition = 0;
  LONG rc = RegCreateKeyExW(root, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition);
  if (error) *error = rc;
  // True only when this call made the key; opening an existing one succeeds with `created` false.
  if (created) *created = rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return rc == ERROR_SUCCESS ? Key(key) : Key();
}

// Gives up with ERROR_MORE_DATA after eight rounds in which the value kept outgrowing the buffer.
// `type` is set only on success, while `data` may have been changed even on failure.
LONG Key::Read(std::u16string_view name, DWORD* type, std::vector<BYTE>* data) const {
  const std::u16string n(name);
  // The value may change between the size query and the read (another
  // process writes it): read again until the size holds.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = 0;
    DWORD t = 0;
    LONG rc = RegQueryValueExW(key_, n.c_str(), nullptr, &t, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    data->assign(size, 0);
    DWORD got = size;
    rc = RegQueryValueExW(key_, n.c_str(), nullptr, &t, size ? data->data() : nullptr, &got);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return rc;
    data->resize(got);
    if (type) *type = t;
    return ERROR_SUCCESS;
  }
  return ERROR_MORE_DATA;
}

std::optional<std::u16string> Key::String(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Read(name, &type, &data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // An odd trailing byte is dropped: 5 bytes give 2 characters. The text then ends at its first
  // NUL, as registry strings may be stored with or without one.
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

std::optional<DWORD> Key::Dword(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  // The size is checked too, since the registry stores whatever length was written under the type
  // REG_DWORD.
  if (Read(name, &type, &data) != ERROR_SUCCESS || type != REG_DWORD || data.size() != 4) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, data.data(), 4);
  return value;
}

std::optional<std::vector<BYTE>> Key::Binary(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Read(name, &type, &data) != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
  return data;
}

// Returns an empty list both when the value is missing or of another type and when it holds no
// strings. Stored as "a", NUL, "b", NUL, NUL, it yields "a" and "b": the search at index 4 finds
// the NUL at once and stops.
std::vector<std::u16string> Key::MultiString(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  std::vector<std::u16string> out;
  if (Read(name, &type, &data) != ERROR_SUCCESS || type != REG_MULTI_SZ) return out;
  std::u16string all(data.size() / 2, u'\0');
  if (!all.empty()) std::memcpy(all.data(), data.data(), all.size() * 2);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) end = all.size();
    if (end == start) break;  // the list's closing NUL
    out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

LONG Key::Write(std::u16string_view name, DWORD type, const void* data, DWORD size) const {
  const std::u16string n(name);
  return RegSetValueExW(key_, n.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

LONG Key::SetString(std::u16string_view name, std::u16string_view value) const {
  const std::u16string v(value);
  // The size is in bytes and includes the closing NUL: "abc" is written as 8 bytes.
  return Write(name, REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * 2));
}

LONG Key::SetDword(std::u16string_view name, DWORD value) const { return Write(name, REG_DWORD, &value, 4); }

LONG Key::SetBinary(std::u16string_view name, const std::vector<BYTE>& value) const {
  return Write(name, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
}

// Each string gets its NUL and the list one more; an empty list is written as a single NUL. An
// empty string among the values would read back as the end of the list, hiding those after it.
LONG Key::SetMultiString(std::u16string_view name, const std::vector<std::u16string>& values) const {
  std::u16string all;
  for (const auto& v : values) {
    all += v;
    all.push_back(u'\0');
  }
  all.push_back(u'\0');
  return Write(name, REG_MULTI_SZ, all.data(), static_cast<DWORD>(all.size() * 2));
}

LONG Key::DeleteValue(std::u16string_view name) const {
  const std::u16string n(name);
  return RegDeleteValueW(key_, n.c_str());
}

std::vector<std::u16string> Key::SubKeys() const {
  std::vector<std::u16string> out;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    // Has to be reset on each round, because the call replaces it with the length of the name
    // found. Registry key names have at most 255 characters, so they fit with their NUL.
    DWORD length = 256;
    LONG rc = RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) break;
    out.emplace_back(name, length);
  }
  return out;
}

std::vector<Key::Value> Key::Values() const {
  std::vector<Value> out;
  // Value names can have up to 16383 characters, so this holds the longest with its NUL. It is
  // allocated once, on the heap, and reused for each value.
  std::vector<WCHAR> name(16384);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    DWORD type = 0;
    LONG rc = RegEnumValueW(key_, index, name.data(), &length, nullptr, &type, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) break;
    Value value;
    value.name.assign(name.data(), length);
    // A value that can no longer be read, for example because it was deleted since it was listed,
    // is left out without ending the enumeration.
    if (Read(value.name, &value.type, &value.data) != ERROR_SUCCESS) continue;
    out.push_back(std::move(value));
  }
  return out;
}

// Adds the backslash only between two non-empty parts, so an empty part leaves no separator at the
// start or end.
std::u16string JoinKey(std::u16string_view a, std::u16string_view b) {
  std::u16string out(a);
  if (!out.empty() && !b.empty()) out.push_back(u'\\');
  out.append(b);
  return out;
}

LONG DeleteTree(HKEY root, std::u16string_view path) {
  const std::u16string p(path);
  return RegDeleteTreeW(root, p.c_str());
}

// ---------------------------------------------------------------------------
// Packer.

size_t Packer::Append(const void* data, size_t size, size_t align) {
  size_t offset = buffer_.size();
  // Rounds up to the next multiple of `align`, which must not be 0: offset 5 with alignment 4
  // gives (5 + 3) / 4 * 4 = 8. The gap is filled with zeros.
  offset = (offset + align - 1) / align * align;
  buffer_.resize(offset + size, 0);
  if (size) std::memcpy(buffer_.data() + offset, data, size);
  return offset;
}

void Packer::String(size_t fieldOffset, const std::u16string* text) {
  if (!text) return;
  const size_t target = Append(text->c_str(), (text->size() + 1) * 2, 2);
  // Offsets are recorded instead of pointers because a later Append may move the buffer, and
  // because the final addresses are those of the caller's buffer. With a null text no fixup is
  // added, so the field keeps the value it was packed with.
  fixups_.push_back({fieldOffset, target});
}

void Packer::MultiString(size_t fieldOffset, const std::vector<std::u16string>& texts, bool nullWhenEmpty) {
  if (texts.empty() && nullWhenEmpty) return;
  std::u16string all;
  for (const auto& t : texts) {
    all += t;
    all.push_back(u'\0');
  }
  all.push_back(u'\0');
  const size_t target = Append(all.data(), all.size() * 2, 2);
  fixups_.push_back({fieldOffset, target});
}

void Packer::Narrow(size_t fieldOffset, const std::string* text) {
  if (!text) return;
  const size_t target = Append(text->c_str(), text->size() + 1, 1);
  fixups_.push_back({fieldOffset, target});
}

void Packer::NarrowMulti(size_t fieldOffset, const std::vector<std::string>& texts, bool nullWhenEmpty) {
  if (texts.empty() && nullWhenEmpty) return;
  std::string all;
  for (const auto& t : texts) {
    all += t;
    all.push_back('\0');
  }
  all.push_back('\0');
  const size_t target = Append(all.data(), all.size(), 1);
  fixups_.push_back({fieldOffset, target});
}

void Packer::Bytes(size_t fieldOffset, const void* data, size_t size, size_t align, bool nullWhenEmpty) {
  if (size == 0 && nullWhenEmpty) return;
  const size_t target = Append(data, size, align);
  fixups_.push_back({fieldOffset, target});
}

// `out` must have room for the whole packed size, which FinishPacked checks. The pointers lead
// into `out` itself, so the result is valid only as long as it stays at that address.
void Packer::CopyTo(BYTE* out) const {
  std::memcpy(out, buffer_.data(), buffer_.size());
  for (const auto& fixup : fixups_) {
    BYTE* pointer = out + fixup.target;
    std::memcpy(out + fixup.field, &pointer, sizeof(pointer));
  }
}

// The needed size is stored before the buffer is checked, so a caller can ask with a null buffer,
// get ERROR_INSUFFICIENT_BUFFER and call again with enough room.
BOOL FinishPacked(const Packer& packer, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbNeeded = packer.Size();
  if (packer.Size() == 0) return TRUE;  // an empty enumeration
  if (!buffer || cbBuf < packer.Size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  packer.CopyTo(buffer);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Rights.

namespace {
struct RightsState {
  std::mutex lock;
  bool loaded = false;
  test::SpoolerRights rights;
};
RightsState& Rights() {
  // A static inside the function is built on first use, so code running during static
  // initialisation can reach it as well.
  static RightsState state;
  return state;
}
test::SpoolerRights DefaultRights() {
  test::SpoolerRights rights;
  // Only the exact text "0" removes administrator rights, and only "1" lets users manage forms;
  // anything else keeps the defaults of SpoolerRights.
  if (const char* env = std::getenv("QV_SPOOLER_ADMIN"); env && std::string(env) == "0") rights.administrator = false;
  if (const char* env = std::getenv("QV_SPOOLER_USER_FORMS"); env && std::string(env) == "1")
    rights.usersManageForms = true;
  return rights;
}
// Returns a copy made under the lock, so callers never hold a reference that a test hook could
// change meanwhile.
test::SpoolerRights CurrentRights() {
  RightsState& state = Rights();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.loaded) {
    state.rights = DefaultRights();
    state.loaded = true;
  }
  return state.rights;
}
// The initialiser runs at program start for its side effect, registering the reset. The reset only
// clears `loaded`, so the environment is read again at the next query.
const bool kRightsReset = [] {
  RegisterReset([] {
    RightsState& state = Rights();
    std::lock_guard<std::mutex> guard(state.lock);
    state.loaded = false;
  });
  return true;
}();
}  // namespace

bool UserIsAdministrator() { return CurrentRights().administrator; }
bool UsersManageForms() { return CurrentRights().usersManageForms; }

// ---------------------------------------------------------------------------
// Handles.

PrinterHandle::~PrinterHandle() {
  // A document left open when the handle goes away is abandoned: its spool
  // file descriptor is closed here; the record keeps the spooling state.
  if (job && job->fd >= 0) {
    // What was written stays in the file, as far as it takes it.
    DWORD error = 0;
    // Has to come before the close, while the descriptor is still usable. A destructor cannot
    // report a failure, so the error is dropped.
    FlushPendingWrites(*job, error);
    ::close(job->fd);
  }
}

// The returned shared_ptr keeps the object alive while the caller uses it, even if the handle is
// closed in the meantime. On failure it is null with ERROR_INVALID_HANDLE set, which callers can
// pass on.
std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE handle) {
  auto object = handle ? LookupHandleAs<PrinterHandle>(handle) : nullptr;
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Looks at the access recorded in the handle, not at the user's current rights, so a later change
// of rights does not affect it. Server and printer handles use different access bits.
bool CanAdminister(const PrinterHandle& handle) {
  return (handle.access & (handle.server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER)) != 0;
}

}  // namespace qvplat::spooler

// ---------------------------------------------------------------------------
// Test hooks.

void qvplat::test::SetSpoolerRights(const SpoolerRights& rights) {
  auto& state = spooler::Rights();
  std::lock_guard<std::mutex> guard(state.lock);
  state.rights = rights;
  // Marks the rights as loaded; otherwise the next query would overwrite them with those from the
  // environment.
  state.loaded = true;
}

qvplat::test::SpoolerRights qvplat::test::GetSpoolerRights() { return spooler::CurrentRights(); }
