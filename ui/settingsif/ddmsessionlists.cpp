// The settings session's lists beside the devmode: the font substitutions,
// the security-marking data, the watermarks and the margins entries.
//
// The application speaks the system's ANSI code page, the stores UTF-16.
// A conversion to ANSI and back can lose characters, so the session keeps
// each stored name as it was loaded and writes it back under that name; a
// name the application gives is only taken when it converts to UTF-16 and
// back unchanged.
#include <algorithm>
#include <cstring>
#include <exception>

#include "framework/datamgr/datamgr.h"
#include "framework/rules/finishingrules.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "ui/dialogs/fontsubstitute.h"
#include "ui/settingsif/ddmsession.h"
#include "ui/settingsif/devicemodelmgrddm.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/watermarkpredef.h"
#include "ui/watermark/watermarkuserdef.h"

namespace Qvpf {
namespace {

constexpr char kWatermarkNameFeature[] = "wmName";
constexpr char kWatermarkOptionsFeature[] = "WatermarkOptions";
constexpr char kMarginsEntryListFeature[] = "MarginsEntryList";
constexpr char kOrientationFeature[] = "Orientation";
constexpr char kPortrait[] = "Portrait";
constexpr char kNotDefined[] = "NotDefined";
constexpr char kPaperSizeMark[] = "_PaperSize";
constexpr char kOtherSizeMark[] = "_OtherSize";
// The entry of every paper size without an entry of its own.
constexpr char kOtherSizePrefix[] = "Margins";
constexpr char kOtherSizeCode[] = "0";

// Security-marking data: the per-user key of the printer (which falls back
// to printer data on load), or printer data.
constexpr SettingsOccasion kVsbPerUser = 2;
constexpr SettingsOccasion kVsbPrinter = 1;

// The margin values in the session: left, top, right, bottom.
enum MarginIndex : size_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
struct MarginSide {
  const char* suffix;
  MarginIndex value;
};
// The entry's features and the values they hold, in the order they are
// read and written: as they stand on a portrait page, and turned for any
// other orientation (the page's left edge is then the entry's bottom).
constexpr MarginSide kPortraitSides[] = {{"_Left", kLeft}, {"_Top", kTop}, {"_Bottom", kBottom}, {"_Right", kRight}};
constexpr MarginSide kTurnedSides[] = {{"_Bottom", kLeft}, {"_Left", kTop}, {"_Right", kBottom}, {"_Top", kRight}};

// An ANSI name from the application that the UTF-16 stores can take: it
// converts to a non-empty text that converts back to the same bytes.
// Empty when it cannot.
WString ExactWide(const std::string& ansi) {
  WString wide = AnsiToWide(ansi);
  if (wide.empty() || WideToAnsi(wide) != ansi) return WString();
  return wide;
}

// Appends a multi-string item: the text and its NUL.
void AppendItem(std::string& bytes, const std::string& text) {
  bytes += text;
  bytes += '\0';
}

// The next NUL-terminated string of `data[at, size)`; false when its NUL
// does not lie within the bytes.
bool NextString(const BYTE* data, size_t size, size_t& at, std::string& text) {
  const void* nul = std::memchr(data + at, '\0', size - at);
  if (nul == nullptr) return false;
  const size_t end = static_cast<size_t>(static_cast<const BYTE*>(nul) - data);
  text.assign(reinterpret_cast<const char*>(data) + at, end - at);
  at = end + 1;
  return true;
}

// Keeps the device model's current watermark ("wm" settings, "wmName" and
// "WatermarkOptions") while the list operations use those settings to move
// watermarks in and out: loading a stored watermark must not leave it, or
// the rule that a bitmap turns "Transparency" into "Background", in the
// application's settings. Restored when it goes, if not before.
class WatermarkSettingsGuard {
 public:
  explicit WatermarkSettingsGuard(IDeviceModelMgr* model) : m_model(model) {}
  WatermarkSettingsGuard(const WatermarkSettingsGuard&) = delete;
  WatermarkSettingsGuard& operator=(const WatermarkSettingsGuard&) = delete;
  ~WatermarkSettingsGuard() {
    try {
      Restore();
    } catch (const std::exception&) {
      // The settings stay as the last operation left them.
    }
  }

  // Only what could be read is put back: a record that was not read would
  // write defaults over the settings.
  void Capture() {
    CWatermarkInfo info(m_model);
    m_hasData = info.GetWatermarkData(m_data);
    m_hasName = SUCCEEDED(m_model->GetOptionString(kWatermarkNameFeature, m_name));
    m_hasOptions = SUCCEEDED(m_model->GetOptionString(kWatermarkOptionsFeature, m_options));
    m_captured = true;
  }
  void Restore() {
    if (!m_captured) return;
    m_captured = false;
    if (m_hasData) {
      CWatermarkInfo info(m_model);
      info.SetWatermarkData(m_data);
      info.Save();
    }
    if (m_hasName) m_model->SetOptionString(kWatermarkNameFeature, m_name);
    if (m_hasOptions) m_model->SetOptionString(kWatermarkOptionsFeature, m_options);
  }

 private:
  IDeviceModelMgr* m_model;
  WatermarkData m_data{};
  std::string m_name;
  std::string m_options;
  bool m_hasData = false;
  bool m_hasName = false;
  bool m_hasOptions = false;
  bool m_captured = false;
};

// A data-manager facade over the session's device model, for the objects
// that take one.
class SessionFacade {
 public:
  SessionFacade(CDeviceModelMgrDdm* model, HANDLE printer) {
    model->SetPrinterHandle(printer);
    m_facade.SetDeviceModelMgr(model);
  }
  CDataMgr* Get() { return &m_facade; }

 private:
  CDataMgr m_facade;
};

}  // namespace

// ---------------------------------------------------------------------------
// Font substitutions

void CDdmSession::LoadFontSubstitutions() {
  if (model_ == nullptr) return;
  SessionFacade facade(model_.get(), printer_);
  std::unique_ptr<CFontSubstitute> table = CFontSubstitute::Create(facade.Get(), printer_);
  if (table == nullptr) return;
  // The stored table only: building the description's defaults would store
  // them at once, over the table the user chose, before the application
  // committed anything. The printer's initialisation has stored the
  // defaults already.
  table->Load();
  FontSubstitutionTable loaded;
  table->GetTable(loaded);
  fonts_.clear();
  loadedFontNames_.clear();
  writtenFonts_.clear();
  for (const auto& [trueType, device] : loaded) {
    // A pair without an ANSI form of both names would end the
    // application's list early; it is not listed, and stays stored.
    const std::string key = WideToAnsi(trueType);
    const std::string value = WideToAnsi(device);
    if (key.empty() || value.empty()) continue;
    if (fonts_.emplace(key, value).second) loadedFontNames_.emplace(key, trueType);
  }
  loadedFonts_ = std::move(loaded);
}

bool CDdmSession::SaveFontSubstitutions(HANDLE printer) {
  // Unchanged, the stored table stays as it is, with what other processes
  // stored since begin.
  if (model_ == nullptr || writtenFonts_.empty()) return true;
  FontSubstitutionTable table = loadedFonts_;
  for (const std::string& key : writtenFonts_) {
    const auto pair = fonts_.find(key);
    if (pair == fonts_.end()) continue;
    const auto loadedName = loadedFontNames_.find(key);
    const WString trueType = loadedName != loadedFontNames_.end() ? loadedName->second : AnsiToWide(key);
    // A value the application wrote as it read it keeps its UTF-16 form.
    const auto previous = table.find(trueType);
    if (previous != table.end() && WideToAnsi(previous->second) == pair->second) continue;
    table[trueType] = AnsiToWide(pair->second);
  }
  SessionFacade facade(model_.get(), printer_);
  std::unique_ptr<CFontSubstitute> substitute = CFontSubstitute::Create(facade.Get(), printer);
  if (substitute == nullptr) return false;
  substitute->SetTable(std::move(table));
  return substitute->Save();
}

int32_t CDdmSession::GetFontSubstitutionsSize(Request& request) {
  uint64_t size = 1;
  for (const auto& [trueType, device] : fonts_) size += trueType.size() + 1 + device.size() + 1;
  if (size > UINT32_MAX) return kDdmResultFailed;
  request.SetSize(static_cast<uint32_t>(size));
  return kDdmResultDone;
}

int32_t CDdmSession::GetFontSubstitutions(Request& request) {
  std::string bytes;
  for (const auto& [trueType, device] : fonts_) {
    AppendItem(bytes, trueType);
    AppendItem(bytes, device);
  }
  bytes += '\0';
  if (request.header.size < bytes.size()) return kDdmResultBufferTooSmall;
  std::memcpy(request.Data(), bytes.data(), bytes.size());
  return kDdmResultDone;
}

int32_t CDdmSession::SetFontSubstitutions(Request& request) {
  const size_t size = request.header.size;
  if (size == 0) return kDdmResultFailed;
  const BYTE* data = request.Data();
  size_t at = 0;
  while (at < size) {
    std::string trueType;
    if (!NextString(data, size, at, trueType)) return kDdmResultFailed;
    if (trueType.empty()) return kDdmResultDone;
    std::string device;
    if (!NextString(data, size, at, device)) return kDdmResultFailed;
    // An empty device font would end the list that a read gives, and an
    // empty UTF-16 name the stored table.
    if (device.empty() || (loadedFontNames_.count(trueType) == 0 && AnsiToWide(trueType).empty()))
      return kDdmResultFailed;
    fonts_[trueType] = device;
    writtenFonts_.insert(trueType);
  }
  return kDdmResultFailed;
}

// ---------------------------------------------------------------------------
// Security-marking data

void CDdmSession::LoadVsbData() {
  vsb_.clear();
  CVsbInfo info(model_.get());
  if (info.Load(printer_, printerWide_ ? kVsbPrinter : kVsbPerUser)) vsb_ = info.GetData();
}

bool CDdmSession::SaveVsbData(HANDLE printer) {
  // Without data of the session's, the stored data stays.
  if (vsb_.empty()) return true;
  CVsbInfo info(model_.get());
  info.SetData(vsb_);
  return info.Save(printer, printerWide_ ? kVsbPrinter : kVsbPerUser);
}

int32_t CDdmSession::GetVsbDataSize(Request& request) {
  request.SetSize(static_cast<uint32_t>(vsb_.size()));
  return kDdmResultDone;
}

int32_t CDdmSession::GetVsbData(Request& request) {
  if (request.header.size < vsb_.size()) return kDdmResultBufferTooSmall;
  if (!vsb_.empty()) std::memcpy(request.Data(), vsb_.data(), vsb_.size());
  return kDdmResultDone;
}

int32_t CDdmSession::SetVsbData(Request& request) {
  // Data beyond what the store takes could never be committed.
  if (request.header.size == 0 || request.header.size > kMaxVsbDataSize) return kDdmResultFailed;
  vsb_.assign(request.Data(), request.Data() + request.header.size);
  return kDdmResultDone;
}

// ---------------------------------------------------------------------------
// Watermarks

void CDdmSession::LoadWatermarks() {
  predefinedWatermarks_.clear();
  userWatermarks_.clear();
  deletedWatermarks_.clear();
  userWatermarkCapacity_ = 0;
  if (model_ == nullptr) return;
  SessionFacade facade(model_.get(), printer_);
  CWaterMarkList* list = CWaterMarkList::GetInstance(facade.Get());
  if (list == nullptr) return;
  WatermarkSettingsGuard guard(model_.get());
  guard.Capture();
  // Each watermark goes through the settings and is read back as a record;
  // one that cannot be loaded or read is passed over.
  auto hold = [&](std::map<std::string, HeldWatermark>& target, const WString& name, HRESULT loaded) {
    if (FAILED(loaded)) return;
    WatermarkData data{};
    CWatermarkInfo info(model_.get());
    if (!info.GetWatermarkData(data)) return;
    // A name without an ANSI form would end the application's list early.
    const std::string ansi = WideToAnsi(name);
    if (ansi.empty()) return;
    target.try_emplace(ansi, HeldWatermark{name, data, AnsiToWide(ansi) == name});
  };
  if (CWaterMarkPreDef* predefined = list->GetPreDef())
    for (const WString& name : predefined->GetNames())
      hold(predefinedWatermarks_, name, predefined->LoadWatermark(facade.Get(), name));
  if (CWaterMarkUserDef* user = list->GetUserDef()) {
    userWatermarkCapacity_ = user->GetCapacity(facade.Get());
    // Names read before a failing enumeration are still listed.
    std::vector<WString> names;
    user->Enumerate(names);
    for (const WString& name : names) hold(userWatermarks_, name, user->LoadWatermark(facade.Get(), name));
  }
  guard.Restore();
}

bool CDdmSession::SaveWatermarks() {
  if (model_ == nullptr) return true;
  SessionFacade facade(model_.get(), printer_);
  CWaterMarkList* list = CWaterMarkList::GetInstance(facade.Get());
  CWaterMarkUserDef* user = list != nullptr ? list->GetUserDef() : nullptr;
  if (user == nullptr) return userWatermarks_.empty() && deletedWatermarks_.empty();
  WatermarkSettingsGuard guard(model_.get());
  guard.Capture();
  bool saved = true;
  // Only what the application deleted is removed: a watermark that another
  // process stored after begin stays.
  std::vector<WString> stored;
  const bool listed = SUCCEEDED(user->Enumerate(stored));
  if (!listed) saved = false;
  // A deletion that reached the store is done: a later commit leaves a
  // watermark of that name, stored again by someone else, alone.
  std::set<WString> pending;
  for (const WString& name : deletedWatermarks_) {
    if (std::find(stored.begin(), stored.end(), name) == stored.end()) {
      if (!listed) pending.insert(name);
    } else if (FAILED(user->Remove(name))) {
      pending.insert(name);
      saved = false;
    }
  }
  deletedWatermarks_ = std::move(pending);
  for (const auto& [ansi, held] : userWatermarks_) {
    CWatermarkInfo info(model_.get());
    info.SetWatermarkData(held.data);
    if (!info.Save() || FAILED(user->Save(facade.Get(), held.name))) saved = false;
  }
  guard.Restore();
  return saved;
}

std::string CDdmSession::WatermarkNameBytes() const {
  std::string bytes;
  for (const auto* list : {&predefinedWatermarks_, &userWatermarks_})
    for (const auto& [name, held] : *list) AppendItem(bytes, name);
  bytes += '\0';
  return bytes;
}

int32_t CDdmSession::GetWatermarkNamesSize(Request& request) {
  request.SetSize(static_cast<uint32_t>(WatermarkNameBytes().size()));
  return kDdmResultDone;
}

int32_t CDdmSession::GetWatermarkNames(Request& request) {
  const std::string bytes = WatermarkNameBytes();
  if (request.header.size < bytes.size()) return kDdmResultBufferTooSmall;
  std::memcpy(request.Data(), bytes.data(), bytes.size());
  return kDdmResultDone;
}

int32_t CDdmSession::WriteWatermark(Request& request) {
  // The name ends with its NUL within both `size` and the record.
  std::string name;
  size_t at = 0;
  if (!NextString(request.Data(), request.header.size, at, name)) return kDdmResultFailed;
  // No watermark has a name that converts to the empty text.
  if (AnsiToWide(name).empty()) return kDdmResultFailed;
  const int32_t flags = request.header.flags;
  if (flags & kDdmFlagSelect) return SelectWatermark(name);
  if (flags & kDdmFlagStore) return StoreWatermark(name);
  if (flags & kDdmFlagDelete) return DeleteWatermark(name);
  return kDdmResultFailed;
}

int32_t CDdmSession::SelectWatermark(const std::string& name) {
  auto found = predefinedWatermarks_.find(name);
  if (found == predefinedWatermarks_.end()) {
    found = userWatermarks_.find(name);
    if (found == userWatermarks_.end()) return kDdmResultNoWatermark;
  }
  if (model_ == nullptr) return kDdmResultFailed;
  CWatermarkInfo info(model_.get());
  info.SetWatermarkData(found->second.data);
  if (!info.Save()) return kDdmResultFailed;
  // The current watermark is named as its list names it, which the ANSI
  // form may not spell.
  if (FAILED(model_->SetOptionString(kWatermarkNameFeature, WideToUtf8(found->second.name)))) return kDdmResultFailed;
  return kDdmResultDone;
}

int32_t CDdmSession::StoreWatermark(const std::string& name) {
  if (predefinedWatermarks_.count(name) != 0 || model_ == nullptr) return kDdmResultFailed;
  const WString wide = ExactWide(name);
  if (wide.empty() || wide.size() > CWaterMarkUserDef::kMaxNameUnits) return kDdmResultFailed;
  const auto existing = userWatermarks_.find(name);
  if (existing != userWatermarks_.end() && !existing->second.exact) return kDdmResultFailed;
  // A new name must fit the store, or the commit could not keep it.
  if (existing == userWatermarks_.end() && userWatermarks_.size() >= userWatermarkCapacity_) return kDdmResultFailed;
  WatermarkData data{};
  CWatermarkInfo info(model_.get());
  if (!info.GetWatermarkData(data)) return kDdmResultFailed;
  if (existing != userWatermarks_.end())
    existing->second.data = data;
  else
    userWatermarks_.emplace(name, HeldWatermark{wide, data, true});
  deletedWatermarks_.erase(wide);
  return kDdmResultDone;
}

int32_t CDdmSession::DeleteWatermark(const std::string& name) {
  const auto found = userWatermarks_.find(name);
  if (found == userWatermarks_.end()) return kDdmResultNoWatermark;
  if (!found->second.exact) return kDdmResultFailed;
  deletedWatermarks_.insert(found->second.name);
  userWatermarks_.erase(found);
  return kDdmResultDone;
}

// ---------------------------------------------------------------------------
// Margins entries

void CDdmSession::LoadMarginsEntryNames() {
  marginsEntryNames_.clear();
  if (model_ == nullptr) return;
  if (FAILED(model_->GetOptionNames(kMarginsEntryListFeature, marginsEntryNames_, 0))) marginsEntryNames_.clear();
}

bool CDdmSession::DefinedMarginsEntries(std::vector<MarginsEntry>& entries, bool strict) {
  entries.clear();
  for (const std::string& name : marginsEntryNames_) {
    if (name.find(kOtherSizeMark) != std::string::npos) {
      entries.push_back({name, kOtherSizePrefix, kOtherSizeCode});
      continue;
    }
    const size_t mark = name.find(kPaperSizeMark);
    if (mark == std::string::npos) continue;
    std::string paper;
    if (model_ == nullptr || FAILED(model_->GetOptionString(name, paper))) {
      if (strict) return false;
      continue;
    }
    if (paper == kNotDefined) continue;
    entries.push_back({name, name.substr(0, mark), GetDdmMapValue(model_.get(), paper)});
  }
  return true;
}

std::string CDdmSession::MarginsListBytes() {
  std::vector<MarginsEntry> entries;
  DefinedMarginsEntries(entries, false);
  std::string bytes;
  for (const MarginsEntry& entry : entries)
    if (entry.prefix != kOtherSizePrefix) AppendItem(bytes, entry.code);
  AppendItem(bytes, kOtherSizeCode);
  bytes += '\0';
  return bytes;
}

int32_t CDdmSession::GetMarginsListSize(Request& request) {
  request.SetSize(static_cast<uint32_t>(MarginsListBytes().size()));
  return kDdmResultDone;
}

int32_t CDdmSession::GetMarginsList(Request& request) {
  const std::string bytes = MarginsListBytes();
  if (request.header.size < bytes.size()) return kDdmResultBufferTooSmall;
  std::memcpy(request.Data(), bytes.data(), bytes.size());
  return kDdmResultDone;
}

int32_t CDdmSession::WriteMarginsEntry(Request& request) {
  // The code ends with its NUL within both `size` and the record.
  std::string code;
  size_t at = 0;
  if (!NextString(request.Data(), request.header.size, at, code)) return kDdmResultFailed;
  const int32_t flags = request.header.flags;
  if (flags & kDdmFlagSelect) return SelectMarginsEntry(code);
  if (flags & kDdmFlagStore) return StoreMarginsEntry(code);
  if (flags & kDdmFlagDelete) return DeleteMarginsEntry(code);
  return kDdmResultFailed;
}

int32_t CDdmSession::SelectMarginsEntry(const std::string& code) {
  std::vector<MarginsEntry> entries;
  if (!DefinedMarginsEntries(entries, true)) return kDdmResultFailed;
  for (const MarginsEntry& entry : entries)
    if (entry.code == code) return ReadEntryMargins(entry.prefix);
  return kDdmResultFailed;
}

int32_t CDdmSession::StoreMarginsEntry(const std::string& code) {
  std::vector<MarginsEntry> entries;
  if (!DefinedMarginsEntries(entries, true)) return kDdmResultFailed;
  for (const MarginsEntry& entry : entries)
    if (entry.code == code) return WriteEntryMargins(entry.prefix);
  // A new entry takes the first free one.
  for (const std::string& name : marginsEntryNames_) {
    const size_t mark = name.find(kPaperSizeMark);
    if (mark == std::string::npos || name.find(kOtherSizeMark) != std::string::npos) continue;
    std::string paper;
    if (FAILED(model_->GetOptionString(name, paper))) return kDdmResultFailed;
    if (paper != kNotDefined) continue;
    const std::string size = FindPaperSizeByDdmMap(model_.get(), code);
    if (size == kNotDefined) return kDdmResultNoPaperSize;
    if (FAILED(model_->SetOptionString(name, size))) return kDdmResultFailed;
    return WriteEntryMargins(name.substr(0, mark));
  }
  return kDdmResultFailed;
}

int32_t CDdmSession::DeleteMarginsEntry(const std::string& code) {
  std::vector<MarginsEntry> entries;
  if (!DefinedMarginsEntries(entries, true)) return kDdmResultFailed;
  // The entry of all other paper sizes cannot be freed.
  for (const MarginsEntry& entry : entries) {
    if (entry.prefix == kOtherSizePrefix || entry.code != code) continue;
    if (FAILED(model_->SetOptionString(entry.name, kNotDefined))) return kDdmResultFailed;
    return kDdmResultDone;
  }
  return kDdmResultFailed;
}

int32_t CDdmSession::ReadEntryMargins(const std::string& prefix) {
  if (model_ == nullptr) return kDdmResultFailed;
  const char* orientation = nullptr;
  if (FAILED(model_->GetOptionFromDevmode(Devmode(), DevmodeSize(), kOrientationFeature, &orientation)))
    return kDdmResultFailed;
  const bool portrait = orientation != nullptr && std::strcmp(orientation, kPortrait) == 0;
  for (const MarginSide& side : portrait ? kPortraitSides : kTurnedSides) {
    int32_t value = 0;
    if (FAILED(model_->GetOptionInt(prefix + side.suffix, value))) return kDdmResultFailed;
    marginValues_[side.value] = static_cast<uint16_t>(value);
  }
  return kDdmResultDone;
}

int32_t CDdmSession::WriteEntryMargins(const std::string& prefix) {
  if (model_ == nullptr) return kDdmResultFailed;
  const char* orientation = nullptr;
  if (FAILED(model_->GetOptionFromDevmode(Devmode(), DevmodeSize(), kOrientationFeature, &orientation)))
    return kDdmResultFailed;
  const bool portrait = orientation != nullptr && std::strcmp(orientation, kPortrait) == 0;
  for (const MarginSide& side : portrait ? kPortraitSides : kTurnedSides)
    if (FAILED(model_->SetOptionInt(prefix + side.suffix, marginValues_[side.value]))) return kDdmResultFailed;
  return kDdmResultDone;
}

int32_t CDdmSession::GetMarginValues(Request& request) {
  if (request.header.size < kDdmMarginValuesBytes) return kDdmResultBufferTooSmall;
  std::memcpy(request.Data(), marginValues_.data(), kDdmMarginValuesBytes);
  return kDdmResultDone;
}

int32_t CDdmSession::SetMarginValues(Request& request) {
  if (request.header.size < kDdmMarginValuesBytes) return kDdmResultBufferTooSmall;
  std::memcpy(marginValues_.data(), request.Data(), kDdmMarginValuesBytes);
  return kDdmResultDone;
}

}  // namespace Qvpf
