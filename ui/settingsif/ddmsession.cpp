#include "ui/settingsif/ddmsession.h"

#include <cstring>
#include <exception>
#include <new>

#include "framework/description/kwlsingleton.h"
#include "framework/devmode/devmodehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "ui/settingsif/ddmids.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr char kDocPropFileFeature[] = "DocPropFileName";
constexpr char kPrinterPreferenceFeature[] = "PrinterPreference";
constexpr DWORD kPrinterFullAccess = 0xF000C;  // PRINTER_ALL_ACCESS
constexpr DWORD kTempPathCapacity = 260;

// Occasions of the session's loads and saves.
constexpr SettingsOccasion kDeviceSettings = 0;
constexpr SettingsOccasion kPrinterDefaults = 1;
constexpr SettingsOccasion kUserPreferences = 2;
constexpr SettingsOccasion kPrintTime = 4;
constexpr SettingsOccasion kDocPropTransfer = 6;

// Identifiers that a write block compares with their current value on the
// Unidrv core (external, then internal).
constexpr uint16_t kUnidrvKeptExternalA = 803;
constexpr uint16_t kUnidrvKeptInternalA = 0x1103;
constexpr uint16_t kUnidrvKeptExternalB = 1428;
constexpr uint16_t kUnidrvKeptInternalB = 0x2012;
// The paper size, applied once more after every other entry of a write
// block (the entries before it may have changed the paper).
constexpr uint16_t kPaperSizeId = 8;

template <typename T>
T Load(const BYTE* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <typename T>
void Store(BYTE* at, const T& value) {
  std::memcpy(at, &value, sizeof(T));
}

// Puts `valueBytes` of a value into a field of `fieldBytes`: the field
// never receives more than its own size and is padded with NUL bytes.
void PutField(BYTE* field, uint32_t fieldBytes, const void* value, size_t valueBytes) {
  const size_t n = valueBytes < fieldBytes ? valueBytes : fieldBytes;
  if (n > 0) std::memcpy(field, value, n);
  if (fieldBytes > n) std::memset(field + n, 0, fieldBytes - n);
}

// A printer handle that this session opened, closed when it goes.
class OpenedPrinter {
 public:
  OpenedPrinter() = default;
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  ~OpenedPrinter() {
    if (handle != nullptr) ClosePrinter(handle);
  }
  HANDLE handle = nullptr;
};

// The printer's name (level 4); empty when it cannot be read.
WString ReadPrinterName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_4W)) return WString();
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return WString();
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  return info->pPrinterName != nullptr ? WString(info->pPrinterName) : WString();
}

}  // namespace

CDdmSession::CDdmSession(HANDLE printer, IPrintCoreHelper* core, bool printerWide)
    : printer_(printer), core_(core), printerWide_(printerWide) {}

CDdmSession::~CDdmSession() {
  if (!docPropFile_.empty()) DeleteFileW(docPropFile_.c_str());
  model_.reset();
}

std::unique_ptr<CDdmSession> CDdmSession::Open(HANDLE printer, IPrintCoreHelper* core, int escape, ULONG inputSize,
                                               void* input) {
  if (escape != kDdmSessionEscape || input == nullptr || inputSize < kDdmRecordDataOffset) return nullptr;
  auto* record = static_cast<BYTE*>(input);
  const auto header = Load<SettingsEscapeRecord>(record);
  if (header.requestClass != kDdmClassSession || header.command != kDdmCommandOpen) return nullptr;
  std::unique_ptr<CDdmSession> session(new (std::nothrow) CDdmSession(printer, core, (header.flags & 1) != 0));
  if (session == nullptr) return nullptr;
  Store(record, kDdmResultDone);
  return session;
}

bool CDdmSession::Dispatch(IPrintCoreHelper* core, int escape, ULONG inputSize, void* input, bool postScript) {
  if (escape != kDdmSessionEscape || input == nullptr || inputSize < kDdmRecordDataOffset) return false;
  postScript_ = postScript;
  if (model_ != nullptr && core != core_) {
    core_ = core;
    BindCoreHelper();
    try {
      model_->Initialize(false);
    } catch (const std::exception&) {
      // The device model keeps its previous binding.
    }
  }

  using Handler = int32_t (CDdmSession::*)(Request&);
  struct Route {
    uint16_t requestClass;
    uint16_t command;
    Handler handler;
  };
  static const Route kRoutes[] = {
      {kDdmClassSession, kDdmCommandBegin, &CDdmSession::Begin},
      {kDdmClassSession, kDdmCommandCommit, &CDdmSession::Commit},
      {kDdmClassSize, kDdmCommandFeatures, &CDdmSession::GetFeaturesSize},
      {kDdmClassSize, kDdmCommandDevmode, &CDdmSession::QueryDevmodeSize},
      {kDdmClassRead, kDdmCommandFeatures, &CDdmSession::GetFeatures},
      {kDdmClassRead, kDdmCommandDevmode, &CDdmSession::GetDevmode},
      {kDdmClassWrite, kDdmCommandFeatures, &CDdmSession::SetFeatures},
      {kDdmClassWrite, kDdmCommandDevmode, &CDdmSession::SetDevmode},
      {kDdmClassSize, kDdmCommandFonts, &CDdmSession::GetFontSubstitutionsSize},
      {kDdmClassRead, kDdmCommandFonts, &CDdmSession::GetFontSubstitutions},
      {kDdmClassWrite, kDdmCommandFonts, &CDdmSession::SetFontSubstitutions},
      {kDdmClassSize, kDdmCommandVsb, &CDdmSession::GetVsbDataSize},
      {kDdmClassRead, kDdmCommandVsb, &CDdmSession::GetVsbData},
      {kDdmClassWrite, kDdmCommandVsb, &CDdmSession::SetVsbData},
      {kDdmClassSize, kDdmCommandWatermarkNames, &CDdmSession::GetWatermarkNamesSize},
      {kDdmClassRead, kDdmCommandWatermarkNames, &CDdmSession::GetWatermarkNames},
      {kDdmClassWrite, kDdmCommandWatermark, &CDdmSession::WriteWatermark},
      {kDdmClassSize, kDdmCommandMarginsList, &CDdmSession::GetMarginsListSize},
      {kDdmClassRead, kDdmCommandMarginsList, &CDdmSession::GetMarginsList},
      {kDdmClassWrite, kDdmCommandMarginsEntry, &CDdmSession::WriteMarginsEntry},
      {kDdmClassRead, kDdmCommandMarginValues, &CDdmSession::GetMarginValues},
      {kDdmClassWrite, kDdmCommandMarginValues, &CDdmSession::SetMarginValues},
  };
  Request request{static_cast<BYTE*>(input), inputSize, Load<SettingsEscapeRecord>(static_cast<BYTE*>(input))};
  const Route* route = nullptr;
  for (const Route& candidate : kRoutes)
    if (candidate.requestClass == request.header.requestClass && candidate.command == request.header.command)
      route = &candidate;
  if (route == nullptr) return false;

  int32_t result = kDdmResultFailed;
  // Reads and writes use `size` bytes of data: never more than the record
  // carries.
  const bool usesData = request.header.requestClass == kDdmClassRead || request.header.requestClass == kDdmClassWrite;
  if (!usesData || request.header.size <= request.DataRoom()) {
    try {
      result = (this->*(route->handler))(request);
    } catch (const std::exception&) {
      result = kDdmResultFailed;
    }
  }
  Store(request.record, result);
  return true;
}

DWORD CDdmSession::CoreKind() const { return postScript_ ? kCorePostScript : kCoreUnidrv; }

void CDdmSession::BindCoreHelper() {
  if (model_ == nullptr || core_ == nullptr) return;
  if (postScript_)
    model_->SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(core_));
  else
    model_->SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(core_));
}

// ---------------------------------------------------------------------------
// Begin and commit

bool CDdmSession::CopyPrinterDevmode(std::vector<BYTE>& copy, BYTE*& section) {
  const DWORD level = printerWide_ ? 8 : 2;
  DWORD needed = 0;
  GetPrinterW(printer_, level, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer_, level, buffer.data(), needed, &needed)) return false;
  const DEVMODEW* devmode = printerWide_ ? reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode
                                         : reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (devmode == nullptr) return false;
  // The devmode must lie inside the answer, and its own sizes must give at
  // least a whole public DEVMODE: the device model reads every public field.
  const auto* at = reinterpret_cast<const BYTE*>(devmode);
  if (at < buffer.data() || at + offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) > buffer.data() + buffer.size())
    return false;
  const size_t start = static_cast<size_t>(at - buffer.data());
  const size_t total = size_t{Load<WORD>(at + offsetof(DEVMODEW, dmSize))} +
                       Load<WORD>(at + offsetof(DEVMODEW, dmDriverExtra));
  if (total < sizeof(DEVMODEW) || total > buffer.size() - start) return false;
  copy.assign(at, at + total);
  // A devmode without the plug-in's section inside it has nothing the
  // device model could bind to.
  const PrivateDevmodeLocation location =
      LocateOemPrivateDevmode(reinterpret_cast<DEVMODEW*>(copy.data()), copy.size(), CoreKind());
  if (location.status != PrivateDevmodeStatus::kFound) return false;
  section = copy.data() + location.offset;
  return true;
}

int32_t CDdmSession::Begin(Request&) {
  if (!devmode_.empty()) return kDdmResultFailed;
  std::vector<BYTE> copy;
  BYTE* section = nullptr;
  if (!CopyPrinterDevmode(copy, section)) return kDdmResultFailed;
  devmode_ = std::move(copy);  // the buffer moves, the section with it
  section_ = section;

  CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = CKWLSingleton::GetInstance()->GetDescription(printer_);
  } catch (const std::exception&) {
    description = nullptr;
  }
  {
    CDevmodeHandler handler(printer_);
    const DWORD sectionBytes = static_cast<DWORD>(devmode_.size() - static_cast<size_t>(section_ - devmode_.data()));
    handler.SyncAfterMerge(Devmode(), section_, core_, sectionBytes);
  }
  model_.reset(new (std::nothrow) CDeviceModelMgrDdm());
  if (model_ == nullptr) return kDdmResultFailed;
  model_->SetDeviceDescription(description);
  BindCoreHelper();
  model_->SetPublicDevmode(Devmode());
  model_->SetPrivateDevmode(reinterpret_cast<PrivateDevmode*>(section_));
  model_->SetPrinterHandle(printer_);
  const bool initialized = SUCCEEDED(model_->Initialize(false));
  if (initialized) model_->LoadSettings(printer_, printerWide_ ? kPrinterDefaults : kUserPreferences, false);
  // The lists load whether or not the device model could be initialised;
  // one that cannot be loaded stays empty.
  LoadFontSubstitutions();
  LoadWatermarks();
  LoadMarginsEntryNames();
  LoadVsbData();
  return initialized ? kDdmResultDone : kDdmResultFailed;
}

bool CDdmSession::WritePrinterDevmode(HANDLE printer) {
  if (devmode_.empty() || model_ == nullptr) return false;
  if (printerWide_) {
    PRINTER_INFO_8W info{Devmode()};
    return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
  }
  // The stored per-user devmode says that the user chose it.
  model_->SetOptionInDevmode(Devmode(), DevmodeSize(), kPrinterPreferenceFeature, "True");
  PRINTER_INFO_9W info{Devmode()};
  return SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

int32_t CDdmSession::Commit(Request& request) {
  OpenedPrinter opened;
  HANDLE target = printer_;
  if (request.header.flags & 1) {
    const WString name = ReadPrinterName(printer_);
    if (!name.empty()) {
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, kPrinterFullAccess};
      if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &opened.handle, &defaults)) {
        opened.handle = nullptr;
        return kDdmResultFailed;
      }
      target = opened.handle;
    }
  } else if (printerWide_) {
    // The printer's own devmode needs the right to administer the printer,
    // which the device context's handle does not carry.
    return kDdmResultFailed;
  }
  // The font table and the security-marking data go first: they are the
  // printer's data where the device context's own handle may not write,
  // and a commit that cannot store them stores nothing else either, so
  // that an answer of -10 never leaves half of the session stored. An
  // unchanged list is not written at all.
  if (!SaveFontSubstitutions(target) || !SaveVsbData(target)) return kDdmResultFailed;
  if (!WritePrinterDevmode(target)) return kDdmResultFailed;
  // The devmode is written; a store that failed is still reported, so that
  // the application can commit again. The device settings belong to the
  // printer: a per-user commit through the device context's own handle, which
  // may not write the printer's data, tries them but is answered by the
  // user's own stores, or no per-user commit of an ordinary user could ever
  // succeed.
  const bool deviceSettingsCount = printerWide_ || target != printer_;
  bool saved = true;
  for (const SettingsOccasion occasion :
       {kDeviceSettings, kPrintTime, printerWide_ ? kPrinterDefaults : kUserPreferences}) {
    const bool stored = model_->SaveSettings(target, occasion);
    if (occasion != kDeviceSettings || deviceSettingsCount) saved = stored && saved;
  }
  // The user watermarks go through the session's own handle: they live
  // under the user's key.
  saved = SaveWatermarks() && saved;
  return saved ? kDdmResultDone : kDdmResultFailed;
}

// ---------------------------------------------------------------------------
// Settings by identifier

bool CDdmSession::ListFeatures(std::vector<FeatureValue>& values, uint32_t& blockSize) {
  std::vector<uint16_t> ids;
  model_->GetDdmIds(ids);
  values.clear();
  values.reserve(ids.size());
  uint64_t total = 0;
  for (const uint16_t id : ids) {
    // An identifier that no adapter serves has no value; it goes as an
    // empty integer.
    int32_t kind = 0;
    const int32_t size = model_->GetDdmValueSize(id, &kind);
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0;
    values.push_back({id, bytes, kind});
    total += bytes;
  }
  const uint64_t block = FeatureValueBlockSize(values.size(), total);
  if (values.size() > UINT16_MAX || block > UINT32_MAX) return false;
  blockSize = static_cast<uint32_t>(block);
  return true;
}

int32_t CDdmSession::GetFeaturesSize(Request& request) {
  if (model_ == nullptr) return kDdmResultFailed;
  std::vector<FeatureValue> values;
  uint32_t blockSize = 0;
  if (!ListFeatures(values, blockSize)) return kDdmResultFailed;
  request.SetSize(blockSize);
  return kDdmResultDone;
}

int32_t CDdmSession::GetFeatures(Request& request) {
  if (model_ == nullptr) return kDdmResultFailed;
  std::vector<FeatureValue> values;
  uint32_t blockSize = 0;
  if (!ListFeatures(values, blockSize) || request.header.size != blockSize) return kDdmResultFailed;
  BYTE* block = request.Data();
  const uint32_t valueBytes = blockSize - static_cast<uint32_t>(FeatureValueBlockSize(values.size(), 0));
  Store(block + offsetof(FeatureValueBlock, count), static_cast<uint16_t>(values.size()));
  Store(block + offsetof(FeatureValueBlock, valueBytes), valueBytes);
  BYTE* entries = block + sizeof(FeatureValueBlock);
  BYTE* area = entries + sizeof(FeatureValueEntry) * values.size();
  uint32_t offset = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const FeatureValue& value = values[i];
    BYTE* field = area + offset;
    uint16_t type = 0;
    switch (value.kind) {
      case kDdmValueInt: {
        int32_t number = 0;
        model_->GetDdmInt(Devmode(), DevmodeSize(), value.id, &number);
        PutField(field, value.size, &number, sizeof(number));
        type = kDdmEntryInteger;
        break;
      }
      case kDdmValueText: {
        std::vector<char> text(value.size, '\0');
        DWORD length = value.size;
        if (value.size > 0) {
          model_->GetDdmTextA(Devmode(), DevmodeSize(), value.id, text.data(), &length);
          text.back() = '\0';
        }
        PutField(field, value.size, text.data(), text.size());
        type = kDdmEntryText;
        break;
      }
      case kDdmValueLogfont: {
        LOGFONTA font{};
        model_->GetDdmLogfontA(value.id, &font);
        PutField(field, value.size, &font, sizeof(font));
        type = kDdmEntryFont;
        break;
      }
      default:
        return kDdmResultFailed;
    }
    const FeatureValueEntry entry{InternalToExternalId(value.id), type, value.size, offset};
    Store(entries + sizeof(FeatureValueEntry) * i, entry);
    offset += value.size;
  }
  return kDdmResultDone;
}

int32_t CDdmSession::SetFeatures(Request& request) {
  if (model_ == nullptr) return kDdmResultFailed;
  const uint32_t size = request.header.size;
  if (size < sizeof(FeatureValueBlock)) return kDdmResultFailed;
  const BYTE* block = request.Data();
  const auto header = Load<FeatureValueBlock>(block);
  if (size != FeatureValueBlockSize(header.count, header.valueBytes)) return kDdmResultFailed;
  const BYTE* entries = block + sizeof(FeatureValueBlock);
  const BYTE* area = entries + sizeof(FeatureValueEntry) * header.count;

  // Every entry is checked before the first is applied: a block that is
  // refused changes nothing.
  std::vector<FeatureValueEntry> list(header.count);
  for (size_t i = 0; i < list.size(); ++i) {
    const auto entry = Load<FeatureValueEntry>(entries + sizeof(FeatureValueEntry) * i);
    if (uint64_t{entry.offset} + entry.size > header.valueBytes) return kDdmResultFailed;
    switch (entry.type) {
      case kDdmEntryInteger:
        if (entry.size < kDdmIntegerBytes) return kDdmResultFailed;
        break;
      case kDdmEntryText:
        // A field of no bytes is what a read gives for a text without
        // capacity (a password whose description gives no "*MaxLength:"):
        // it carries no text and is passed over below, so that a block
        // read is always accepted back.
        if (entry.size != 0 && std::memchr(area + entry.offset, '\0', entry.size) == nullptr) return kDdmResultFailed;
        break;
      case kDdmEntryFont:
        if (entry.size < kDdmFontBytes) return kDdmResultFailed;
        break;
      default:
        break;
    }
    list[i] = entry;
  }

  // On the Unidrv core two settings are left alone when the block repeats
  // the value they have.
  bool keptA = false, keptB = false;
  int32_t currentA = 0, currentB = 0;
  if (!postScript_) {
    keptA = SUCCEEDED(model_->GetDdmInt(Devmode(), DevmodeSize(), kUnidrvKeptInternalA, &currentA));
    keptB = SUCCEEDED(model_->GetDdmInt(Devmode(), DevmodeSize(), kUnidrvKeptInternalB, &currentB));
  }
  bool paperApplied = false;
  int32_t paper = 0;
  // A password whose stored form is refused (not Base64, decodes to nothing)
  // stays as it was; the block's other values are applied, and the answer
  // tells that not all of it was taken.
  bool secretRefused = false;
  for (const FeatureValueEntry& entry : list) {
    const WORD id = ExternalToInternalId(entry.id);
    const BYTE* value = area + entry.offset;
    switch (entry.type) {
      case kDdmEntryInteger: {
        const auto number = Load<int32_t>(value);
        if (keptA && entry.id == kUnidrvKeptExternalA && number == currentA) break;
        if (keptB && entry.id == kUnidrvKeptExternalB && number == currentB) break;
        model_->SetDdmInt(Devmode(), DevmodeSize(), id, number);
        if (entry.id == kPaperSizeId) {
          paperApplied = true;
          paper = number;
        }
        break;
      }
      case kDdmEntryText:
        if (entry.size != 0 &&
            model_->SetDdmTextA(Devmode(), DevmodeSize(), id, reinterpret_cast<const char*>(value), entry.size) ==
                E_INVALIDARG)
          secretRefused = true;
        break;
      case kDdmEntryFont:
        model_->SetDdmLogfontA(id, Load<LOGFONTA>(value));
        break;
      default:
        break;
    }
  }
  if (paperApplied) model_->SetDdmInt(Devmode(), DevmodeSize(), kPaperSizeId, paper);
  return secretRefused ? kDdmResultFailed : kDdmResultDone;
}

// ---------------------------------------------------------------------------
// The whole devmode

int32_t CDdmSession::QueryDevmodeSize(Request& request) {
  request.SetSize(DevmodeSize());
  return kDdmResultDone;
}

std::string CDdmSession::GetDocPropTempFile() {
  if (docPropFile_.empty()) {
    WCHAR folder[kTempPathCapacity] = {};
    const DWORD length = GetTempPathW(kTempPathCapacity, folder);
    WCHAR name[MAX_PATH] = {};
    if (length >= 1 && length < kTempPathCapacity && GetTempFileNameW(folder, WSTR("ddm"), 0, name) != 0)
      docPropFile_ = name;
  }
  return WideToUtf8(docPropFile_);
}

int32_t CDdmSession::GetDevmode(Request& request) {
  const DWORD flags = static_cast<DWORD>(request.header.flags);
  const bool docProp = (flags & 3) != 0;
  if (docProp && model_ == nullptr) return kDdmResultFailed;
  if (request.header.size < DevmodeSize()) return kDdmResultBufferTooSmall;
  std::string current;
  if (docProp) {
    const char* option = nullptr;
    if (FAILED(model_->GetOptionFromDevmode(Devmode(), DevmodeSize(), kDocPropFileFeature, &option)))
      return kDdmResultFailed;
    if (option != nullptr) current = option;
    if (flags & 2) {
      // The application gets a devmode that names a file of its own,
      // holding the document settings that the devmode does not carry.
      const std::string file = GetDocPropTempFile();
      if (file.empty()) return kDdmResultFailed;
      if (FAILED(model_->SetOptionInDevmode(Devmode(), DevmodeSize(), kDocPropFileFeature, file.c_str())))
        return kDdmResultFailed;
      model_->SaveSettings(printer_, kDocPropTransfer);
    } else if (!current.empty()) {
      model_->SaveSettings(printer_, kDocPropTransfer);
    }
  }
  if (!devmode_.empty()) std::memcpy(request.Data(), devmode_.data(), devmode_.size());
  if ((flags & 2) &&
      FAILED(model_->SetOptionInDevmode(Devmode(), DevmodeSize(), kDocPropFileFeature, current.c_str())))
    return kDdmResultFailed;
  return kDdmResultDone;
}

int32_t CDdmSession::SetDevmode(Request& request) {
  if (model_ == nullptr) return kDdmResultFailed;
  if (request.header.size != DevmodeSize()) return kDdmResultDevmodeSize;
  // The application's devmode replaces the copy only when its own sizes
  // describe exactly these bytes and the plug-in's section lies inside
  // them; otherwise the copy stays as it was.
  const std::vector<BYTE> previous = devmode_;
  std::memcpy(devmode_.data(), request.Data(), devmode_.size());
  const size_t own = size_t{Devmode()->dmSize} + Devmode()->dmDriverExtra;
  const PrivateDevmodeLocation location = LocateOemPrivateDevmode(Devmode(), devmode_.size(), CoreKind());
  if (own != devmode_.size() || location.status != PrivateDevmodeStatus::kFound) {
    std::memcpy(devmode_.data(), previous.data(), previous.size());
    return kDdmResultFailed;
  }
  section_ = devmode_.data() + location.offset;
  model_->SetPublicDevmode(Devmode());
  model_->SetPrivateDevmode(reinterpret_cast<PrivateDevmode*>(section_));
  if (FAILED(model_->Initialize(false))) return kDdmResultFailed;
  if (request.header.flags & 1) {
    const char* option = nullptr;
    if (FAILED(model_->GetOptionFromDevmode(Devmode(), DevmodeSize(), kDocPropFileFeature, &option)))
      return kDdmResultFailed;
    if (option != nullptr && *option != '\0') model_->LoadSettings(printer_, kDocPropTransfer, false);
  }
  return kDdmResultDone;
}

}  // namespace Qvpf
