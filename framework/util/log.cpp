#include "framework/util/log.h"
#include "platform/qvplat.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/util/configpath.h"
#include "framework/util/critsec.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr const WCHAR* kLogFolderName = WSTR("DEBUG_LOG");
constexpr const WCHAR* kLogFileName = WSTR("DEBUG_LOG.txt");
constexpr DWORD kFlagsBufferUnits = 261;
constexpr DWORD kWindowsDirectoryUnits = 260;

// The process-wide state of the log, guarded by its lock.
struct LogState {
  CCriticalSection2 lock;
  std::atomic<DWORD> flags{0};
  std::atomic<bool> initialized{false};
  HANDLE file = INVALID_HANDLE_VALUE;
  WString root;
  bool rootKnown = false;
  WString folder;
  // The log is closed when the process ends, through the handle table,
  // which outlives every static.
  ~LogState() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

// Appends text to the open log file under the lock; nothing when closed.
void WriteToFile(const char* text, size_t count) {
  if (count == 0) return;
  LogState& state = State();
  CCriticalSection2Guard guard(state.lock);
  if (state.file == INVALID_HANDLE_VALUE) return;
  while (count > 0) {
    const DWORD chunk = count > 0x10000000u ? 0x10000000u : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(state.file, text, chunk, &written, nullptr) || written == 0) return;
    text += written;
    count -= written;
  }
}

std::string Decimal(ULONGLONG value) { return std::to_string(value); }
std::string Decimal(LONG value) { return std::to_string(value); }

// The readable extent of a devmode: the buffer's size, cut to dmSize once
// dmSize itself can be read.
size_t DevmodeLimit(const DEVMODEW* devmode, DWORD bufferSize) {
  size_t limit = bufferSize;
  if (limit >= offsetof(DEVMODEW, dmSize) + sizeof(WORD)) {
    WORD dmSize = 0;
    std::memcpy(&dmSize, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof(dmSize));
    if (dmSize < limit) limit = dmSize;
  }
  return limit < sizeof(DEVMODEW) ? limit : sizeof(DEVMODEW);
}

enum class FieldKind { kWideText, kWord, kShort, kDword };

struct DevmodeField {
  const char* name;
  size_t offset;
  FieldKind kind;
};

#define QV_FIELD(name, kind) {#name, offsetof(DEVMODEW, name), FieldKind::kind}
const DevmodeField kDevmodeFields[] = {
    QV_FIELD(dmDeviceName, kWideText),    QV_FIELD(dmSpecVersion, kWord),      QV_FIELD(dmDriverVersion, kWord),
    QV_FIELD(dmSize, kWord),              QV_FIELD(dmDriverExtra, kWord),      QV_FIELD(dmFields, kDword),
    QV_FIELD(dmOrientation, kShort),      QV_FIELD(dmPaperSize, kShort),       QV_FIELD(dmPaperLength, kShort),
    QV_FIELD(dmPaperWidth, kShort),       QV_FIELD(dmScale, kShort),           QV_FIELD(dmCopies, kShort),
    QV_FIELD(dmDefaultSource, kShort),    QV_FIELD(dmPrintQuality, kShort),    QV_FIELD(dmColor, kShort),
    QV_FIELD(dmDuplex, kShort),           QV_FIELD(dmYResolution, kShort),     QV_FIELD(dmTTOption, kShort),
    QV_FIELD(dmCollate, kShort),          QV_FIELD(dmFormName, kWideText),     QV_FIELD(dmLogPixels, kWord),
    QV_FIELD(dmBitsPerPel, kDword),       QV_FIELD(dmPelsWidth, kDword),       QV_FIELD(dmPelsHeight, kDword),
    QV_FIELD(dmDisplayFlags, kDword),     QV_FIELD(dmDisplayFrequency, kDword), QV_FIELD(dmICMMethod, kDword),
    QV_FIELD(dmICMIntent, kDword),        QV_FIELD(dmMediaType, kDword),       QV_FIELD(dmDitherType, kDword),
    QV_FIELD(dmReserved1, kDword),        QV_FIELD(dmReserved2, kDword),       QV_FIELD(dmPanningWidth, kDword),
    QV_FIELD(dmPanningHeight, kDword),
};
#undef QV_FIELD

size_t FieldSize(FieldKind kind) {
  switch (kind) {
    case FieldKind::kWideText:
      return CCHDEVICENAME * sizeof(WCHAR);
    case FieldKind::kWord:
    case FieldKind::kShort:
      return sizeof(WORD);
    case FieldKind::kDword:
      return sizeof(DWORD);
  }
  return 0;
}

std::string FieldValue(const BYTE* base, const DevmodeField& field) {
  const BYTE* at = base + field.offset;
  switch (field.kind) {
    case FieldKind::kWideText: {
      WString text;
      for (size_t i = 0; i < CCHDEVICENAME; ++i) {
        WCHAR unit = 0;
        std::memcpy(&unit, at + i * sizeof(WCHAR), sizeof(unit));
        if (unit == 0) break;
        text.push_back(unit);
      }
      return WideToUtf8(text);
    }
    case FieldKind::kWord: {
      WORD value = 0;
      std::memcpy(&value, at, sizeof(value));
      return Decimal(static_cast<ULONGLONG>(value));
    }
    case FieldKind::kShort: {
      SHORT value = 0;
      std::memcpy(&value, at, sizeof(value));
      return Decimal(static_cast<LONG>(value));
    }
    case FieldKind::kDword: {
      DWORD value = 0;
      std::memcpy(&value, at, sizeof(value));
      return Decimal(static_cast<ULONGLONG>(value));
    }
  }
  return std::string();
}

struct FieldFlag {
  DWORD bit;
  const char* name;
};

// The names as the log has always spelt them.
const FieldFlag kFieldFlags[] = {
    {0x1, "dmOrientation"},        {0x2, "dmPaperSize"},         {0x4, "dmPaperLength"},
    {0x8, "dmPaperWidth"},         {0x10, "dmScale"},            {0x20, "dmPosition"},
    {0x40, "dmNup"},               {0x80, "dmDisplayOrientation"}, {0x100, "dmCopies"},
    {0x200, "dmDefaultSource"},    {0x400, "dmPrintQuality"},    {0x800, "dmColor"},
    {0x1000, "dmDuplex"},          {0x2000, "dmYResolution"},    {0x4000, "dmTTOption"},
    {0x8000, "dmCollate"},         {0x10000, "dmFormName"},      {0x20000, "dmLogPixels"},
    {0x40000, "dmBitsPerPel"},     {0x80000, "dmPelsWidth"},     {0x100000, "dmPelsheight"},
    {0x200000, "dmDisplayFlags"},  {0x400000, "dmDisplayFrequen"}, {0x800000, "dmICMMetHod"},
    {0x1000000, "dmICMintent"},    {0x2000000, "dmMediaType"},   {0x4000000, "dmDitherType"},
    {0x8000000, "dmPanningWidth"}, {0x10000000, "dmPanningHeight"}, {0x20000000, "dmDisplayFixedOutPut"},
};

const char* const kPrivateFeatures[] = {"OutputBin", "OutputMethod", "OutputColor", "BypassPaperType"};
constexpr const char* kFailedSetting = "Failed to get the setting of ";

// A narrow attribute answer as text: up to its terminator, never past
// `size` bytes.
std::string AttributeText(const BYTE* data, DWORD size) {
  if (data == nullptr || size == 0) return std::string();
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size));
}

using AttributeQuery = std::function<HRESULT(const char* feature, const char* attribute, DWORD* type,
                                             const BYTE** data, DWORD* size)>;
using OptionQuery = std::function<HRESULT(const char* feature, const char** option)>;

bool AttributeIs(const AttributeQuery& attribute, const char* feature, const char* name, std::string_view value) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (attribute(feature, name, &type, &data, &size) != S_OK) return false;
  return AttributeText(data, size) == value;
}

// A setting whose value is a secret: its feature is marked "Encrypt", or its
// name is that of a password or passcode (the account passwords are kept
// encoded whether or not the description marks them).
bool IsSecretSetting(const AttributeQuery& attribute, const char* feature) {
  const std::string_view name(feature);
  if (name.find("Password") != std::string_view::npos || name.find("Passcode") != std::string_view::npos)
    return true;
  return AttributeIs(attribute, feature, "*Security:", "Encrypt");
}

void DumpPrivateSettings(std::ostream& out, const AttributeQuery* attribute, const OptionQuery* option) {
  WriteLogText(out, "<PrivateDevmode>");
  for (const char* feature : kPrivateFeatures) {
    if (attribute == nullptr || option == nullptr) {
      WriteLogText(out, std::string(kFailedSetting) + feature);
      continue;
    }
    if (std::strcmp(feature, "BypassPaperType") == 0 && AttributeIs(*attribute, "PDLKind", "DefaultOption", "PS"))
      continue;
    const char* value = nullptr;
    if ((*option)(feature, &value) != S_OK || value == nullptr) {
      WriteLogText(out, std::string(kFailedSetting) + feature);
      continue;
    }
    WriteLogLine(out, feature, IsSecretSetting(*attribute, feature) ? std::string(kLogSecretMask) : value);
  }
}

void LogBlock(DWORD markerBit, const char* marker, const DEVMODEW* devmode, DWORD devmodeSize,
              const std::function<void(std::ostream&)>& dumpPrivate) {
  const DWORD flags = CLog::GetFlags();
  if ((flags & markerBit) == 0 || markerBit == 0) return;
  {
    CLog log;
    WriteLogText(log, marker != nullptr ? marker : "");
  }
  if (flags & kLogPublicDevmode) {
    CLog log;
    DumpPublicDevmode(log, devmode, devmodeSize);
  }
  if (flags & kLogDmFields) {
    CLog log;
    DumpDmFields(log, devmode, devmodeSize);
  }
  if (flags & kLogPrivateSettings) {
    CLog log;
    dumpPrivate(log);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CLog

CLog::LineBuffer::~LineBuffer() { EmitLines(true); }

CLog::LineBuffer::int_type CLog::LineBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  m_pending.push_back(traits_type::to_char_type(ch));
  if (ch == '\n') EmitLines(false);
  return ch;
}

std::streamsize CLog::LineBuffer::xsputn(const char* text, std::streamsize count) {
  if (count <= 0) return 0;
  m_pending.append(text, static_cast<size_t>(count));
  if (std::memchr(text, '\n', static_cast<size_t>(count)) != nullptr) EmitLines(false);
  return count;
}

int CLog::LineBuffer::sync() {
  EmitLines(true);
  return 0;
}

void CLog::LineBuffer::EmitLines(bool all) {
  if (m_pending.empty()) return;
  size_t end = all ? m_pending.size() : m_pending.rfind('\n');
  if (end == std::string::npos) return;
  if (!all) ++end;
  WriteToFile(m_pending.data(), end);
  m_pending.erase(0, end);
}

CLog::CLog() : std::ostream(nullptr) {
  rdbuf(&m_buffer);
  setf(std::ios::left, std::ios::adjustfield);
  InitializeOnce();
  if (!IsOpen()) setstate(std::ios::badbit);
}

CLog::~CLog() {
  m_buffer.pubsync();
  unsetf(std::ios::left);
  rdbuf(nullptr);
}

void CLog::InitializeOnce() {
  LogState& state = State();
  if (state.initialized.load(std::memory_order_acquire)) return;
  CCriticalSection2Guard guard(state.lock);
  if (state.initialized.load(std::memory_order_relaxed)) return;

  const WString configuration = GetConfigurationFilePath();
  if (!configuration.empty()) {
    const WString fallback = Utf8ToWide(std::to_string(state.flags.load()));
    WCHAR buffer[kFlagsBufferUnits] = {};
    const DWORD got = GetPrivateProfileStringW(WSTR("Log"), WSTR("Log"), fallback.c_str(), buffer, kFlagsBufferUnits,
                                               configuration.c_str());
    if (got > 0) {
      const WString text(buffer, got < kFlagsBufferUnits ? got : kFlagsBufferUnits - 1);
      state.flags.store(ParseNumberAutoBase(WideToUtf8(text)));
    }
  }

  if (state.flags.load() != 0) {
    // The folder is checked again right before the open (it is remembered
    // only when it passed, but may have been replaced since); the file is
    // opened without following a link put in its place.
    const WString folder = GetLogFolder();
    if (!folder.empty() && folder == state.folder &&
        qvplat::CreateOwnerOnlyDirectoryW(folder.substr(0, folder.size() - 1).c_str())) {
      const WString path = folder + kLogFileName;
      const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (file != INVALID_HANDLE_VALUE) state.file = file;
    }
  }
  state.initialized.store(true, std::memory_order_release);
}

DWORD CLog::GetFlags() {
  InitializeOnce();
  return State().flags.load();
}

bool CLog::IsOpen() {
  LogState& state = State();
  CCriticalSection2Guard guard(state.lock);
  return state.file != INVALID_HANDLE_VALUE;
}

void CLog::ResetProcessState() {
  LogState& state = State();
  CCriticalSection2Guard guard(state.lock);
  if (state.file != INVALID_HANDLE_VALUE) CloseHandle(state.file);
  state.file = INVALID_HANDLE_VALUE;
  state.flags.store(0);
  state.root.clear();
  state.rootKnown = false;
  state.folder.clear();
  state.initialized.store(false);
}

// ---------------------------------------------------------------------------
// Root and folder

WString GetLogRoot() {
  LogState& state = State();
  CCriticalSection2Guard guard(state.lock);
  if (!state.rootKnown) {
    WCHAR buffer[kWindowsDirectoryUnits + 1] = {};
    const UINT length = GetWindowsDirectoryW(buffer, kWindowsDirectoryUnits);
    if (length == 0 || length >= kWindowsDirectoryUnits) return WString();
    const WString directory(buffer, length);
    const size_t slash = directory.find(WCH('\\'));
    if (slash == WString::npos) return WString();
    state.root = directory.substr(0, slash + 1);
    state.rootKnown = true;
  }
  return state.root;
}

WString GetLogFolder() {
  LogState& state = State();
  CCriticalSection2Guard guard(state.lock);
  if (!state.folder.empty()) return state.folder;
  const WString root = GetLogRoot();
  if (root.empty()) return WString();
  const WString folder = root + kLogFolderName;
  // The log may hold settings of every user's jobs: the folder is the
  // process user's alone, and one that is a link, someone else's or open
  // to writes by others is not used.
  if (qvplat::CreateOwnerOnlyDirectoryW(folder.c_str())) {
    state.folder = folder + WSTR("\\");
    return state.folder;
  }
  return folder + WSTR("\\");
}

// ---------------------------------------------------------------------------
// Lines and dumps

void WriteLogLine(std::ostream& out, const std::string& name, const std::string& value) {
  std::string line = name;
  if (line.size() < kLogNameWidth) line.append(kLogNameWidth - line.size(), ' ');
  line += "=  ";
  line += value;
  line += '\n';
  out << line << std::flush;
}

void WriteLogText(std::ostream& out, const std::string& text) { out << text << '\n' << std::flush; }

void DumpPublicDevmode(std::ostream& out, const DEVMODEW* devmode, DWORD bufferSize) {
  if (devmode == nullptr) {
    WriteLogText(out, "lpDevmode = NULL");
    return;
  }
  const size_t limit = DevmodeLimit(devmode, bufferSize);
  const auto* base = reinterpret_cast<const BYTE*>(devmode);
  WriteLogText(out, "<PublicDevmode>");
  for (const DevmodeField& field : kDevmodeFields) {
    if (field.offset + FieldSize(field.kind) > limit) break;
    WriteLogLine(out, field.name, FieldValue(base, field));
  }
}

void DumpDmFields(std::ostream& out, const DEVMODEW* devmode, DWORD bufferSize) {
  if (devmode == nullptr) {
    WriteLogText(out, "lpDevmode = NULL");
    return;
  }
  WriteLogText(out, "<dmFields>");
  if (offsetof(DEVMODEW, dmFields) + sizeof(DWORD) > DevmodeLimit(devmode, bufferSize)) return;
  DWORD fields = 0;
  std::memcpy(&fields, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmFields), sizeof(fields));
  for (const FieldFlag& flag : kFieldFlags) WriteLogLine(out, flag.name, (fields & flag.bit) ? "ON" : "OFF");
}

void DumpPrivateDevmodeFromModel(std::ostream& out, CDeviceModel* model) {
  if (model == nullptr) {
    DumpPrivateSettings(out, nullptr, nullptr);
    return;
  }
  const AttributeQuery attribute = [model](const char* feature, const char* name, DWORD* type, const BYTE** data,
                                           DWORD* size) {
    return model->GetFeatureAttribute(feature, name, type, data, size);
  };
  const OptionQuery option = [model](const char* feature, const char** value) {
    return model->GetOption(feature, value);
  };
  DumpPrivateSettings(out, &attribute, &option);
}

void DumpPrivateDevmodeFromManager(std::ostream& out, IDeviceModelMgr* manager) {
  if (manager == nullptr) {
    DumpPrivateSettings(out, nullptr, nullptr);
    return;
  }
  const AttributeQuery attribute = [manager](const char* feature, const char* name, DWORD* type,
                                             const BYTE** data, DWORD* size) {
    return manager->GetFeatureAttribute(feature, name, type, data, size);
  };
  const OptionQuery option = [manager](const char* feature, const char** value) {
    return manager->GetOption(feature, value);
  };
  DumpPrivateSettings(out, &attribute, &option);
}

void LogMarkerBlockWithModel(DWORD markerBit, const char* marker, const DEVMODEW* devmode, DWORD devmodeSize,
                             CDeviceModel* model) {
  LogBlock(markerBit, marker, devmode, devmodeSize,
           [model](std::ostream& out) { DumpPrivateDevmodeFromModel(out, model); });
}

void LogMarkerBlockWithManager(DWORD markerBit, const char* marker, const DEVMODEW* devmode, DWORD devmodeSize,
                               IDeviceModelMgr* manager) {
  LogBlock(markerBit, marker, devmode, devmodeSize,
           [manager](std::ostream& out) { DumpPrivateDevmodeFromManager(out, manager); });
}

}  // namespace Qvpf
