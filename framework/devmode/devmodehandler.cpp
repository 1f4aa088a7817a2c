/*
 * Supplies, converts and merges the plug-in's section of a devmode and keeps the printer's default
 * section in a cache. The cache is filled from printer data, else from a dependent file, and
 * BuildDefault refills it and writes both stores. MergeAndSync runs Merge, which starts with
 * Convert, and then SyncAfterMerge for the first-merge defaults, customization and rules; it
 * remembers the result in m_merge to answer an equal request. Description, layout and the
 * CDMLiteAccess are made at first need and shared by the later calls. Replacing the cached default
 * also drops the remembered merge.
 */
#include "framework/devmode/devmodehandler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "framework/description/kwlsingleton.h"
#include "framework/description/preconfig.h"
#include "framework/devmode/customizeddefaults.h"
#include "framework/feature/customizeinfo.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/rules/publicdevmode.h"
#include "framework/storage/featureondevmode.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/configpath.h"
#include "framework/util/driverinfo.h"
#include "framework/util/log.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"

namespace Qvpf {

namespace {

constexpr WCHAR kHandlerPrinterDataKey[] = WSTR("PrinterDriverData");
// Public devmodes shorter than this do not reach past dmPaperWidth.
constexpr WORD kHandlerPaperFieldsEnd = 84;
// Sizes of two forms agree within this many tenths of a millimetre.
constexpr int64_t kHandlerFormSizeTolerance = 10;

// Copied byte by byte because the source need not be aligned for a DWORD. The callers use it for
// the first field of a section, which holds the section's size.
DWORD HandlerReadDword(const BYTE* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// The bytes of a devmode (dmSize + dmDriverExtra), or 0 without one.
DWORD HandlerDevmodeBytes(const DEVMODEW* devmode) {
  return devmode == nullptr ? 0 : static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
}

// Whether the feature's value travels in a devmode: in the plug-in's
// section ("OEMDM_MUST"), in the public fields ("PUBDM"), in the core's part
// (a keyword map to a core feature), or a feature of no store of the
// description (the plug-in's own computed features). A device setting
// ("*Featuretype: PRINTER_PROPERTY") is the printer's, whatever its store.
bool HandlerDefaultBelongsToDevmode(IDeviceModelMgr& manager, const char* name) {
  // Tested before the stores, because a printer property is excluded even when it has a keyword
  // map or lies in the plug-in's section.
  if (manager.GetFeaturePropertyKind(name) == kPropertyKindPrinter) return false;
  std::vector<std::string> values;
  if (manager.GetFeatureAttributeList(name, "*PPDKeywordMap:", values) == S_OK && !values.empty()) return true;
  values.clear();
  if (manager.GetFeatureAttributeList(name, "*GPDKeywordMap:", values) == S_OK && !values.empty()) return true;
  values.clear();
  if (manager.GetFeatureAttributeList(name, "*OEMDataType:", values) != S_OK || values.empty()) return true;
  return values.front() == "OEMDM_MUST" || values.front() == "PUBDM";
}

// The printer opened again by its name with all access; null without the
// right.
HANDLE HandlerOpenPrinterForAllAccess(HANDLE printer, const WCHAR* name = nullptr) {
  // Used where the handler's own handle may lack the right to write printer data. The caller
  // closes the returned handle with ClosePrinter.
  WString printerName;
  if (name == nullptr) {
    DWORD needed = 0;
    // This call is expected to fail; it only reports the size needed. A size below the fixed
    // structure means that there is no name to read.
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_4W)) return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return nullptr;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    if (info->pPrinterName == nullptr) return nullptr;
    printerName = info->pPrinterName;
  } else {
    printerName = name;
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE opened = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &opened, &defaults)) return nullptr;
  return opened;
}

}  // namespace

CDevmodeHandler::CDevmodeHandler(HANDLE printer)
    : m_printer(printer), m_cache(std::make_unique<std::array<BYTE, kDefaultCacheCapacity>>()) {
  const WString config = FindDependentFile(printer, WSTR(".cfg"));
  if (!config.empty()) SetConfigurationFilePathOnce(config);
  // Stays null without a configuration file or when the rules cannot be loaded. The handler owns
  // the block, and the destructor frees it.
  m_emulation = config.empty() ? nullptr : LoadDevmodeEmulation(config.c_str());
}

CDevmodeHandler::~CDevmodeHandler() {
  FreeDevmodeEmulation(m_emulation);
  m_lite.reset();
  m_layout.ClearLayout();
}

// Checks that minimum <= size field <= bytes read <= capacity. GetDefault later copies as many
// bytes as the size field says, so a section claiming 200 bytes of which 150 were read must be
// refused here.
bool CDevmodeHandler::AcceptCachedDefault(const BYTE* data, DWORD bytesRead) {
  if (data == nullptr || bytesRead < kDefaultCacheMinimum || bytesRead > kDefaultCacheCapacity) return false;
  const DWORD size = HandlerReadDword(data);
  if (size < kDefaultCacheMinimum || size > bytesRead) return false;
  return AcceptCachedDefaultSection(data, bytesRead);
}

// Tells how many bytes may be touched from the section on. Inside the devmode that is the rest of
// the devmode, lowered to bufferSize if one is given: with dmSize 220, dmDriverExtra 1000 and the
// section at offset 720, 1220 - 720 = 500 bytes remain, or 400 with a bufferSize of 400. Outside
// it only bufferSize counts, and with 0 the result stays empty.
SectionBounds CDevmodeHandler::BoundSection(const DEVMODEW* publicDevmode, void* section, DWORD bufferSize) {
  SectionBounds bounds;
  if (section == nullptr) return bounds;
  // Compared as integers, because the section and the devmode may be separate buffers, and
  // ordering pointers into different objects has no defined meaning in C++.
  const auto at = reinterpret_cast<uintptr_t>(section);
  if (publicDevmode != nullptr) {
    const auto start = reinterpret_cast<uintptr_t>(publicDevmode);
    const uintptr_t end = start + HandlerDevmodeBytes(publicDevmode);
    if (at >= start + publicDevmode->dmSize && at < end) {
      DWORD available = static_cast<DWORD>(end - at);
      if (bufferSize != 0 && bufferSize < available) available = bufferSize;
      bounds.section = static_cast<BYTE*>(section);
      bounds.available = available;
      return bounds;
    }
  }
  if (bufferSize != 0) {
    bounds.section = static_cast<BYTE*>(section);
    bounds.available = bufferSize;
  }
  return bounds;
}

// A failure is not remembered: the pointer stays null and the next call tries again.
bool CDevmodeHandler::EnsureDescription() {
  if (m_description != nullptr) return true;
  try {
    m_description = CKWLSingleton::GetInstance()->GetDescription(m_printer);
  } catch (const std::exception&) {
    m_description = nullptr;
  }
  return m_description != nullptr;
}

// Loads the layout once. m_encrypted holds pointers to names and features of the layout, so it is
// rebuilt with the layout and must not be used after the layout is cleared.
bool CDevmodeHandler::EnsureLayout() {
  if (m_layoutLoaded) return true;
  if (!EnsureDescription()) return false;
  m_layoutLoaded = InitializeCategoryLayout(m_layout, m_description, m_printer, kCategoryDevmode, false);
  m_encrypted.clear();
  if (m_layoutLoaded)
    for (const auto& [name, feature] : m_layout.Features())
      if (feature->IsEncrypted()) m_encrypted.emplace_back(&name, feature.get());
  return m_layoutLoaded;
}

// ---------------------------------------------------------------------------
// The cached default

bool CDevmodeHandler::ReadPrinterDataDefault() {
  // Reads straight into the cache buffer, so a failed read can leave it overwritten. Callers set
  // m_cacheValid only after success.
  DWORD type = 0, needed = 0;
  const DWORD rc = GetPrinterDataExW(m_printer, kHandlerPrinterDataKey, kDefaultOemDevmodeReadValue, &type,
                                     m_cache->data(), kDefaultCacheCapacity, &needed);
  return rc == ERROR_SUCCESS && AcceptCachedDefault(m_cache->data(), needed);
}

bool CDevmodeHandler::ReadDefaultFile(std::array<BYTE, kDefaultCacheCapacity>& buffer, DWORD& bytesRead) {
  bytesRead = 0;
  const WString path = FindDependentFile(m_printer, kDefaultFileExtension);
  if (path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // At most the cache's capacity is read. AcceptCachedDefault then decides by the size field
  // whether the bytes read hold a whole section.
  const BOOL ok = ReadFile(file, buffer.data(), kDefaultCacheCapacity, &bytesRead, nullptr);
  CloseHandle(file);
  return ok && AcceptCachedDefault(buffer.data(), bytesRead);
}

// Printer data comes before the file. While neither store has a default, each call searches again
// and drops the remembered merge. As MergeAndSync gets here through GetSize, a merge can be
// answered from memory only while the cache is valid.
const BYTE* CDevmodeHandler::FindCachedDefault() {
  if (m_cacheValid) return m_cache->data();
  DWORD bytesRead = 0;
  m_merge.valid = false;
  if (ReadPrinterDataDefault() || ReadDefaultFile(*m_cache, bytesRead)) {
    m_cacheValid = true;
    return m_cache->data();
  }
  return nullptr;
}

// The length written is the section's own size field, so the caller must pass a section with at
// least that many bytes. Without full access to the printer nothing is written.
bool CDevmodeHandler::WriteDefaultToPrinterData(const BYTE* section) {
  HANDLE printer = HandlerOpenPrinterForAllAccess(m_printer);
  if (printer == nullptr) return false;
  const DWORD rc = SetPrinterDataExW(printer, kHandlerPrinterDataKey, kDefaultOemDevmodeValue, REG_BINARY,
                                     const_cast<BYTE*>(section), HandlerReadDword(section));
  ClosePrinter(printer);
  return rc == ERROR_SUCCESS;
}

bool CDevmodeHandler::WriteDefaultToKwlmFile(const BYTE* section) {
  const WString path = FindDependentFile(m_printer, kDefaultFileExtension);
  if (path.empty()) return false;
  // A link in the file's place is never followed, neither to read the time
  // nor to write.
  FILETIME lastWrite{};
  bool existed = false;
  HANDLE old = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old != INVALID_HANDLE_VALUE) {
    existed = GetFileTime(old, nullptr, nullptr, &lastWrite) != FALSE;
    CloseHandle(old);
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = HandlerReadDword(section);
  DWORD written = 0;
  const bool ok = WriteFile(file, section, size, &written, nullptr) && written == size;
  // Puts the earlier write time back, so a rewritten file keeps its old date. It has to follow the
  // write, which sets a new time, and needs the handle still open.
  if (existed) SetFileTime(file, nullptr, nullptr, &lastWrite);
  CloseHandle(file);
  return ok;
}

// The default is stale when its paper flag no longer fits the user's locale, but only for a caller
// who may open the printer with all access. Without that right the answer is false, and GetDefault
// goes on handing out the stored default.
bool CDevmodeHandler::IsDefaultStaleForLocale(const BYTE* section, HANDLE requestPrinter) {
  const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(section, kOemPrivateHeaderSize);
  if ((header.localePaperLetter != 0) == IsLocalePaperLetter()) return false;
  HANDLE printer = HandlerOpenPrinterForAllAccess(requestPrinter != nullptr ? requestPrinter : m_printer);
  if (printer == nullptr) return false;
  ClosePrinter(printer);
  return true;
}

bool CDevmodeHandler::RefreshDefaultCache() {
  // Printer initialisation: the printer data the merges keep is read anew,
  // and no merge is answered from what an earlier one wrote.
  if (m_lite != nullptr) m_lite->ForgetPrinterDataValues();
  m_merge.valid = false;
  if (ReadPrinterDataDefault()) {
    m_cacheValid = true;
    return true;
  }
  // The failed read above may have changed the buffer, so the cache counts as invalid until the
  // file has been read.
  m_cacheValid = false;
  DWORD bytesRead = 0;
  if (!ReadDefaultFile(*m_cache, bytesRead)) return false;
  m_cacheValid = true;
  // The result tells whether the file's default reached the printer data; the cache stays valid
  // even if it did not.
  return WriteDefaultToPrinterData(m_cache->data());
}

// ---------------------------------------------------------------------------
// The requests

DWORD CDevmodeHandler::GetSize() {
  // The size comes from the cached default if there is one, else from the layout plus the header,
  // else it is the bare header. It can therefore change when a default is loaded into the cache.
  if (const BYTE* cached = FindCachedDefault()) return HandlerReadDword(cached);
  if (!EnsureLayout()) return kOemPrivateHeaderSize;
  return m_layout.GetAreaSize() + kOemPrivateHeaderSize;
}

HRESULT CDevmodeHandler::GetDefault(OEMDMPARAM* parameters, bool checkLocale) {
  if (parameters == nullptr) return E_FAIL;
  const BYTE* cached = FindCachedDefault();
  if (cached == nullptr) return E_FAIL;
  const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(cached, kOemPrivateHeaderSize);
  // The locale matters only while the defaults are still pending. E_FAIL tells the caller that
  // there is no usable default, just as with an empty cache.
  if (checkLocale && header.defaultsPending != 0 && IsDefaultStaleForLocale(cached, parameters->hPrinter))
    return E_FAIL;
  if (parameters->pOEMDMOut == nullptr || parameters->cbBufSize < header.size) return E_OUTOFMEMORY;
  std::memcpy(parameters->pOEMDMOut, cached, header.size);
  return S_OK;
}

HRESULT CDevmodeHandler::BuildDefault(OEMDMPARAM* parameters, IDeviceModelMgr* manager) {
  if (parameters == nullptr) return E_FAIL;
  const DWORD n = GetSize();
  if (parameters->pOEMDMOut == nullptr || parameters->cbBufSize < n || n < kOemPrivateHeaderSize)
    return E_OUTOFMEMORY;
  BYTE* out = static_cast<BYTE*>(parameters->pOEMDMOut);
  // Written before the buffer is copied into the temporary devmode, so that the header is already
  // there when the features are set.
  WriteDefaultOemPrivateHeader(out, n, n, IsLocalePaperLetter());
  const DEVMODEW* input = parameters->pPublicDMIn;
  // dmSize and dmDriverExtra lie before dmFields, so this length is enough for reading both.
  if (input == nullptr || input->dmSize < offsetof(DEVMODEW, dmFields)) return E_FAIL;

  // The input devmode with its core part, followed by the section.
  const DWORD inputBytes = HandlerDevmodeBytes(input);
  // dmDriverExtra is a WORD and must hold the core's part and the section together: 60000 + 6000 =
  // 66000 would wrap, so it is refused.
  if (static_cast<uint64_t>(input->dmDriverExtra) + n > 0xFFFF) return E_FAIL;
  m_temporary.assign(inputBytes + n, 0);
  std::memcpy(m_temporary.data(), input, inputBytes);
  std::memcpy(m_temporary.data() + inputBytes, out, n);
  auto* temporary = reinterpret_cast<DEVMODEW*>(m_temporary.data());
  // Counts the section into the devmode's length; without this, code that goes by dmSize and
  // dmDriverExtra would take the devmode to end before the section.
  temporary->dmDriverExtra = static_cast<WORD>(temporary->dmDriverExtra + n);

  const HRESULT hr = WriteDefaultFeatures(temporary, static_cast<DWORD>(m_temporary.size()), manager);
  // On failure the cache and both stores keep what they had, though the caller's buffer already
  // has the new header.
  if (hr != S_OK) return hr;
  std::memcpy(out, m_temporary.data() + inputBytes, n);
  std::memcpy(m_cache->data(), out, n);
  m_cacheValid = true;
  m_merge.valid = false;
  // Both results are ignored: a user without the right to write still gets the default, and this
  // handler keeps it in its cache.
  WriteDefaultToPrinterData(out);
  WriteDefaultToKwlmFile(out);
  return S_OK;
}

HRESULT CDevmodeHandler::WriteDefaultFeatures(DEVMODEW* devmode, DWORD devmodeSize, IDeviceModelMgr* manager) {
  if (manager == nullptr) return E_FAIL;
  const char** names = nullptr;
  DWORD count = 0;
  if (manager->GetFeatureArray(&names, &count) != S_OK || names == nullptr) return E_FAIL;
  CDeviceDescription_PlugIn* description = manager->GetDeviceDescription();
  for (DWORD i = 0; i < count; ++i) {
    const char* name = names[i];
    if (name == nullptr) continue;
    // Only what the devmode holds takes its default here. Setting any other
    // feature "in the devmode" sets it in the manager's own stores, and the
    // sheet that asked for this default then showed and saved the
    // description's defaults over the printer's stored settings (a hard disk
    // stored as not installed read as installed on the first sheet).
    if (!HandlerDefaultBelongsToDevmode(*manager, name)) continue;
    // Byte arrays keep what the buffer held.
    std::vector<std::string> dataType;
    // A type list of more than one item that starts with "BYTE" marks a byte array, which is
    // skipped.
    if (manager->GetFeatureAttributeList(name, "*DataType:", dataType) == S_OK && description != nullptr &&
        !dataType.empty()) {
      std::vector<std::string> items;
      if (description->SplitValueList(dataType.front().c_str(), items) && items.size() > 1 && items[0] == "BYTE")
        continue;
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (manager->GetFeatureAttribute(name, "DefaultOption", &type, &data, &size) != S_OK || type != kADT_ASCII ||
        data == nullptr)
      continue;
    // The length is bounded by size because the attribute's bytes need not end with a NUL.
    const std::string option(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const PRINT_FEATURE_OPTION pair{name, option.c_str()};
    DWORD written = 0, result = 0;
    // Each option is set by a call of its own and its outcome is ignored, so one refused default
    // does not stop the rest.
    manager->SetOptionsInDevmode(devmode, devmodeSize, FALSE, &pair, 1, &written, &result);
  }
  return S_OK;
}

// Brings the input section into the output section, whatever version wrote it. A missing input or
// a foreign signature gives a default header. Otherwise the version decides whether only two flag
// bytes are copied or a range of the payload, and from which offset.
HRESULT CDevmodeHandler::Convert(OEMDMPARAM* parameters) {
  if (parameters == nullptr) return E_FAIL;
  const SectionBounds in = BoundSection(parameters->pPublicDMIn, parameters->pOEMDMIn, 0);
  const SectionBounds out = BoundSection(parameters->pPublicDMOut, parameters->pOEMDMOut, parameters->cbBufSize);
  if (out.section != nullptr && out.available >= kOemPrivateHeaderSize) {
    const OemPrivateDevmodeHeader outHeader = ReadOemPrivateHeader(out.section, out.available);
    // The size field is held to the bytes really available, since the loops and copies below go by
    // it.
    const DWORD outSize = outHeader.size < out.available ? outHeader.size : out.available;
    if (in.section == nullptr || !SignaturesMatch(in.section, in.available, out.section, out.available)) {
      WriteDefaultOemPrivateHeader(out.section, out.available, GetSize(), IsLocalePaperLetter());
    } else {
      const OemPrivateDevmodeHeader inHeader = ReadOemPrivateHeader(in.section, in.available);
      // Only a header whose second signature repeats the first has the second copies of version
      // and size. Without them a fixed version value stands in, and sizeCopy is not used.
      const bool secondHeader = inHeader.signatureCopy == inHeader.signature && in.available >= 24;
      const DWORD version = secondHeader ? inHeader.versionCopy : 0x50000000;
      if (IsFlagsOnlyVersion(version)) {
        if (in.available >= 26) {
          out.section[24] = in.section[24];
          out.section[25] = in.section[25];
        }
      } else {
        // Source and length, in 64 bits so that nothing wraps; a range that
        // leaves either section copies nothing.
        int64_t source = 24;
        int64_t length = 0;
        const bool sameShape = version == outHeader.versionCopy && inHeader.size == outHeader.size;
        if (sameShape && secondHeader) {
          length = static_cast<int64_t>(inHeader.sizeCopy) - 24;
        } else if (sameShape) {
          // Without a second header the input payload starts at 12 instead of 24, and its length
          // is measured in the output: up to the last byte 0xA5, or to the end if there is none.
          // With an outSize of 500 and that byte at 400, 376 bytes go from input offset 12 to
          // output offsets 24 to 399.
          source = 12;
          int64_t last = -1;
          for (DWORD i = 0; i < outSize; ++i)
            if (out.section[i] == 0xA5) last = i;
          length = last >= 0 ? last - 24 : static_cast<int64_t>(outSize) - 24;
        } else if (IsOldPayloadVersion(version)) {
          // The older payload also starts at 12 and so moves up by 12 bytes: an input of size 300
          // has 288 payload bytes, and the output must have at least 312.
          source = 12;
          length = static_cast<int64_t>(inHeader.size) - 12;
        } else {
          length = static_cast<int64_t>(inHeader.size) - 24;
        }
        // Both ends are tested before copying, and a length of zero or less copies nothing. The
        // copy is a memmove because input and output may be the same memory.
        if (length > 0 && static_cast<int64_t>(outSize) >= length + 24 &&
            source + length <= static_cast<int64_t>(in.available))
          std::memmove(out.section + 24, in.section + source, static_cast<size_t>(length));
      }
    }
    // Runs after the copy, as it is the copied payload that may hold a secret in clear.
    SealPlainSecrets(out);
  }
  if (DEVMODEW* publicOut = parameters->pPublicDMOut) {
    // Negative print qualities are the symbolic DMRES_ values. When a real vertical resolution is
    // given, it takes their place: -4 with a dmYResolution of 600 becomes 600. The size test
    // covers both fields, which lie before dmCollate.
    if (publicOut->dmSize >= offsetof(DEVMODEW, dmCollate) && publicOut->dmPrintQuality < 0 &&
        publicOut->dmYResolution > 0)
      publicOut->dmPrintQuality = publicOut->dmYResolution;
  }
  return S_OK;
}

void CDevmodeHandler::SealPlainSecrets(const SectionBounds& out) {
  // A devmode of an earlier version may hold its passcodes in clear; every
  // devmode passes here on its way back to the spooler and the application,
  // so that no copy stored after it holds them so.
  if (out.section == nullptr || !EnsureLayout()) return;
  // Limited both by the room in the devmode and by the expected section size; the features address
  // the area from the first byte after the header.
  const DWORD size = std::min(out.available, GetSize());
  if (size <= kOemPrivateHeaderSize) return;
  const FeatureArea area{out.section + kOemPrivateHeaderSize, size - kOemPrivateHeaderSize};
  for (const auto& [name, feature] : m_encrypted) {
    if (!feature->SealPlainSecret(area)) continue;
    CLog log;
    // Names the feature only; the secret itself must not get into the log.
    WriteLogText(log, "secret of " + *name + " held in clear by a devmode: written in its stored form");
  }
}

HRESULT CDevmodeHandler::Merge(OEMDMPARAM* parameters) {
  if (parameters == nullptr || Convert(parameters) != S_OK) return E_FAIL;
  const SectionBounds out = BoundSection(parameters->pPublicDMOut, parameters->pOEMDMOut, parameters->cbBufSize);
  // Follows Convert so that the header fields are written for this driver's section size, whatever
  // the input said.
  if (out.section != nullptr) WriteOemPrivateHeaderFields(out.section, out.available, GetSize());
  if (GetCoreDriverKind() == kCoreUnidrv) {
    MatchPaperToForms(parameters);
    // With the flag cleared, the public devmode announces no dmNup value after a Unidrv merge.
    if (parameters->pPublicDMOut != nullptr) parameters->pPublicDMOut->dmFields &= ~DM_NUP;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Paper matching after a Unidrv merge

bool CDevmodeHandler::GetFormSizeByIndex(int32_t index, LONG& width, LONG& length) {
  // The index counts from 1 in the order of EnumForms, as dmPaperSize does, so 0 and negative
  // values name no form.
  if (index <= 0 || m_printer == nullptr) return false;
  DWORD needed = 0, count = 0;
  EnumFormsW(m_printer, 1, nullptr, 0, &needed, &count);
  if (needed < sizeof(FORM_INFO_1W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(m_printer, 1, buffer.data(), needed, &needed, &count)) return false;
  // The form list may change between the two calls, so the index and the array's extent are
  // checked against what the second call returned.
  if (static_cast<DWORD>(index) > count || static_cast<uint64_t>(count) * sizeof(FORM_INFO_1W) > buffer.size())
    return false;
  FORM_INFO_1W form;
  std::memcpy(&form, buffer.data() + static_cast<size_t>(index - 1) * sizeof(FORM_INFO_1W), sizeof(form));
  // Forms are measured in thousandths of a millimetre, devmodes in tenths: A4 goes from 210000 x
  // 297000 to 2100 x 2970. The smaller side is returned as the width, whichever way the form is
  // stored.
  const LONG w = form.Size.cx / 100;
  const LONG l = form.Size.cy / 100;
  width = w < l ? w : l;
  length = w < l ? l : w;
  return true;
}

// Acts only on an output that has a width and a length but no paper size. If they fit the form the
// input names, the output takes that form; otherwise it becomes a user-defined paper with the
// measures it has.
void CDevmodeHandler::MatchFormSizes(DEVMODEW* input, DEVMODEW* output) {
  if ((output->dmFields & DM_PAPERSIZE) != 0 || (output->dmFields & DM_PAPERWIDTH) == 0 ||
      (output->dmFields & DM_PAPERLENGTH) == 0)
    return;
  LONG smaller = 0, larger = 0;
  if ((input->dmFields & DM_PAPERSIZE) != 0 && input->dmPaperSize != 0 &&
      GetFormSizeByIndex(input->dmPaperSize, smaller, larger)) {
    const int64_t w = output->dmPaperWidth;
    const int64_t l = output->dmPaperLength;
    // An output of 2105 x 2965 is 5 off on both sides of 2100 x 2970 and so counts as that form.
    // The next line accepts the same form with its sides swapped.
    const bool upright = std::llabs(w - smaller) <= kHandlerFormSizeTolerance && std::llabs(l - larger) <= kHandlerFormSizeTolerance;
    const bool turned = std::llabs(w - larger) <= kHandlerFormSizeTolerance && std::llabs(l - smaller) <= kHandlerFormSizeTolerance;
    if (upright || turned) {
      output->dmPaperSize = input->dmPaperSize;
      output->dmPaperWidth = static_cast<short>(smaller);
      output->dmPaperLength = static_cast<short>(larger);
      // A user-defined size means nothing without its measures, so their flags stay. For another
      // form the number is enough, and clearing the flags leaves it as the only statement of the
      // paper.
      if (input->dmPaperSize == DMPAPER_USER)
        output->dmFields |= DM_PAPERSIZE;
      else
        output->dmFields = (output->dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
      return;
    }
  }
  output->dmFields |= DM_PAPERSIZE;
  output->dmPaperSize = DMPAPER_USER;
}

void CDevmodeHandler::MatchPaperToForms(OEMDMPARAM* parameters) {
  DEVMODEW* input = parameters->pPublicDMIn;
  DEVMODEW* output = parameters->pPublicDMOut;
  if (m_printer == nullptr || parameters->pOEMDMIn == nullptr || input == nullptr || output == nullptr ||
      input->dmSize < kHandlerPaperFieldsEnd || output->dmSize < kHandlerPaperFieldsEnd)
    return;
  const SectionBounds in = BoundSection(input, parameters->pOEMDMIn, 0);
  // Bound to the input for this one query; SyncAfterMerge later points the same access at the
  // output. With "ChangePaperInfoHandling" on, the input's paper is taken over as it is, without
  // comparing sizes.
  CDMLiteAccess* lite = BindLiteAccess(input, in.section, in.available, nullptr);
  std::string handling;
  if (lite != nullptr && lite->GetOptionMapped("ChangePaperInfoHandling", handling) == S_OK && handling == "On" &&
      (input->dmFields & DM_PAPERSIZE) != 0 && input->dmPaperSize != 0) {
    output->dmPaperSize = input->dmPaperSize;
    output->dmFields |= DM_PAPERSIZE;
    if (input->dmPaperSize == DMPAPER_USER) {
      if (input->dmPaperWidth != 0 && input->dmPaperLength != 0) {
        output->dmPaperWidth = input->dmPaperWidth;
        output->dmPaperLength = input->dmPaperLength;
        output->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
      }
    } else {
      LONG smaller = 0, larger = 0;
      if (GetFormSizeByIndex(input->dmPaperSize, smaller, larger)) {
        output->dmPaperWidth = static_cast<short>(smaller);
        output->dmPaperLength = static_cast<short>(larger);
        output->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      }
    }
    return;
  }
  MatchFormSizes(input, output);
}

// ---------------------------------------------------------------------------
// After a merge

CDMLiteAccess* CDevmodeHandler::BindLiteAccess(DEVMODEW* publicDevmode, BYTE* section, DWORD sectionBytes,
                                               IPrintCoreHelper* coreHelper) {
  // The access is made once and then pointed at the devmodes of the current call, so its layout is
  // loaded only once. The handler keeps ownership of the returned pointer, and the next call of
  // this method changes what it refers to.
  if (!EnsureDescription()) return nullptr;
  if (m_lite == nullptr) {
    m_lite = std::make_unique<CDMLiteAccess>(m_printer, m_description, publicDevmode, section, coreHelper,
                                             sectionBytes);
    m_lite->LoadLayout();
    // Every merge runs the rules over this access: what they read of
    // printer data is kept for a short while rather than read each time.
    m_lite->KeepPrinterDataValues(kMergePrinterDataFreshness);
  } else {
    m_lite->SetDevmodes(publicDevmode, section, sectionBytes, coreHelper);
  }
  return m_lite.get();
}

void CDevmodeHandler::SyncAfterMerge(DEVMODEW* publicDevmode, BYTE* section, IPrintCoreHelper* coreHelper,
                                     DWORD sectionBytes) {
  if (section == nullptr) return;
  // Without a given size, the section's own size field is used, so such a caller must pass a
  // section that really has that many bytes.
  if (sectionBytes == 0) sectionBytes = HandlerReadDword(section);
  if (sectionBytes < kOemPrivateHeaderSize) return;
  CDMLiteAccess* lite = BindLiteAccess(publicDevmode, section, sectionBytes, coreHelper);
  if (lite == nullptr) return;
  const int32_t kind = GetCoreDriverKind();
  const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(section, sectionBytes);
  // Read before any step below writes to the section; it decides whether the one-time defaults
  // run.
  const bool firstMerge = header.defaultsPending != 0;
  const DWORD publicBytes = HandlerDevmodeBytes(publicDevmode);

  // Sets one option through the core on the public devmode. Without a core helper or a devmode it
  // does nothing, and a refused option is passed over.
  auto setCore = [&](const char* feature, const char* option) {
    if (coreHelper == nullptr || publicDevmode == nullptr) return;
    const PRINT_FEATURE_OPTION pair{feature, option};
    DWORD written = 0, result = 0;
    coreHelper->SetOptions(publicDevmode, publicBytes, TRUE, &pair, 1, &written, &result);
  };

  if (firstMerge) {
    // a. The paper of the user's locale.
    const char* paper = header.localePaperLetter != 0 ? "Letter" : "A4";
    if (kind == kCorePostScript) setCore("PageSize", paper);
    if (kind == kCoreUnidrv) setCore("PaperSize", paper);
    // b. The pre-configured duplex.
    CPreConfigInfo preconfig(m_printer, nullptr);
    std::string duplex;
    // "None", or no pre-configured value, leaves the core's own duplex setting. "DuplexLongEdge"
    // becomes "DuplexNoTumble" for PostScript and "VERTICAL" for Unidrv.
    if (preconfig.GetDefaultOption("Duplex", duplex) && duplex != "None") {
      const bool longEdge = duplex == "DuplexLongEdge";
      if (longEdge || duplex == "DuplexShortEdge") {
        if (kind == kCorePostScript) setCore("Duplex", longEdge ? "DuplexNoTumble" : "DuplexTumble");
        if (kind == kCoreUnidrv) setCore("Duplex", longEdge ? "VERTICAL" : "HORIZONTAL");
      }
    }
    // c. and d. TrueType handling, through the plug-in's model over the
    // section (only over a section whose size field covers no more than its
    // bytes: the model trusts it).
    if (header.size <= sectionBytes) try {
      CDeviceModel_PlugIn model(m_description, section, m_printer);
      DWORD type = 0, size = 0;
      const BYTE* data = nullptr;
      auto setModel = [&model](const char* feature, const char* option) {
        const PRINT_FEATURE_OPTION pair{feature, option};
        DWORD result = 0;
        model.SetOption(&pair, &result);
      };
      if (model.GetFeatureAttribute("TTOption", "DefaultOption", &type, &data, &size) == S_OK &&
          type == kADT_ASCII && data != nullptr) {
        const std::string value(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        CDMLiteAccess temporary(m_printer, m_description, publicDevmode, section, coreHelper, sectionBytes);
        temporary.LoadLayout();
        // TrueTypeFont follows only when the devmode accepted the TTOption, which keeps the two
        // settings in step.
        if (temporary.SetOption("TTOption", value) == S_OK) setModel("TrueTypeFont", "UseTrueTypeFontReplacePrinterFont");
      }
      std::string pdl;
      if (model.GetFeatureAttribute("PDLKind", "DefaultOption", &type, &data, &size) == S_OK && type == kADT_ASCII &&
          data != nullptr)
        pdl.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
      std::string preset;
      const bool customizedFont =
          lite->IsCustomizedDriver() && CCustomizeInfo(nullptr, lite).HasCustomizedDefault("TrueTypeFont");
      // The locale's choice applies to PCL only, and only if no customized, pre-configured or
      // enforced TrueTypeFont exists.
      if (pdl == "PCL" && !customizedFont && !preconfig.GetDefaultOption("TrueTypeFont", preset) &&
          !preconfig.GetEnforcedOption("TrueTypeFont", preset)) {
        WCHAR country[8] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, 8);
        int code = 0;
        // Reads the leading digits, for example "359" as 3, 35, 359; the bound on code stops it
        // long before an int could overflow. If the locale gives no digits, the zeroed buffer
        // leaves 0.
        for (const WCHAR* c = country; *c >= WCH('0') && *c <= WCH('9') && code < 100000; ++c) code = code * 10 + (*c - WCH('0'));
        // These three country codes get "Bitmap"; every other code, 0 included, gets "SubDev".
        const bool bitmap = code == 7 || code == 30 || code == 359;
        if (lite->SetOption("TTOption", bitmap ? "Bitmap" : "SubDev") == S_OK)
          setModel("TrueTypeFont", bitmap ? "UseTrueTypeFont" : "UseTrueTypeFontReplacePrinterFont");
      }
    } catch (const std::exception&) {
      // No model over this section: the TrueType steps are left out.
    }
    // e.
    if (kind == kCorePostScript) {
      setCore("%MetafileSpooling", "False");
    } else if (publicDevmode != nullptr && publicDevmode->dmSize >= offsetof(DEVMODEW, dmICMIntent) + sizeof(DWORD)) {
      publicDevmode->dmICMIntent = DMICM_SATURATE;
    }
  }

  if (lite->IsCustomizedDriver() && publicDevmode != nullptr) {
    // The customized values are written to the devmode, but its field flags are put back
    // afterwards, so customization does not change which fields the merge result declares as set.
    const DWORD fields = publicDevmode->dmFields;
    ApplyCustomizedDefaultsToDevmode(*lite, coreHelper, firstMerge);
    if (kind == kCoreUnidrv) ApplyTraySelectionMethod(*lite, coreHelper, firstMerge);
    publicDevmode->dmFields = fields;
  }

  CModifyDevmode context(nullptr, lite);
  // Runs on first and later merges alike, and after customization, so that the rules work on the
  // customized values.
  NormalizeAfterMerge(context, coreHelper);
  // Cleared last, once the first-merge steps and the rules are done.
  section[24] = 0;
}

// Tells whether a merge can be remembered, and fills in which bytes it reads and writes. Input and
// output must be well-formed devmodes with their sections inside.
bool CDevmodeHandler::FindMergeRegions(const OEMDMPARAM& parameters, IPrintCoreHelper* coreHelper,
                                       MergeRegions& regions) {
  const DEVMODEW* input = parameters.pPublicDMIn;
  DEVMODEW* output = parameters.pPublicDMOut;
  // A Unidrv merge also reads the printer's form list, which the bytes of the request do not show,
  // so equal requests need not give equal results.
  if (GetCoreDriverKind() == kCoreUnidrv || input == nullptr || output == nullptr || parameters.pOEMDMIn == nullptr ||
      parameters.pOEMDMOut == nullptr || parameters.cbBufSize == 0)
    return false;
  MergeShape& shape = regions.shape;
  shape.sectionSize = GetSize();
  // The input section: inside its devmode, its own size fields the
  // expected size and within the devmode's bytes. The merge reads no more
  // of the input than these bytes.
  const SectionBounds in = BoundSection(input, parameters.pOEMDMIn, 0);
  if (in.section == nullptr || in.available < shape.sectionSize || shape.sectionSize < kOemPrivateHeaderSize)
    return false;
  const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(in.section, in.available);
  if (header.size != shape.sectionSize || header.sizeCopy != header.size || header.signatureCopy != header.signature)
    return false;
  // The output section inside its devmode; the merge touches the output
  // devmode up to the end of the section's room, held to the buffer size.
  const auto outStart = reinterpret_cast<uintptr_t>(output);
  const auto outSection = reinterpret_cast<uintptr_t>(parameters.pOEMDMOut);
  if (outSection < outStart + output->dmSize || outSection >= outStart + HandlerDevmodeBytes(output)) return false;
  const SectionBounds out = BoundSection(output, parameters.pOEMDMOut, parameters.cbBufSize);
  const auto inStart = reinterpret_cast<uintptr_t>(input);
  shape.coreHelper = coreHelper;
  shape.bufferSize = parameters.cbBufSize;
  shape.inputDevmodeBytes = HandlerDevmodeBytes(input);
  // The sections are kept as offsets, not addresses, so an equal request in other buffers still
  // has the same shape.
  shape.inputSection = reinterpret_cast<uintptr_t>(in.section) - inStart;
  shape.outputSection = outSection - outStart;
  shape.outputBytes = static_cast<DWORD>(shape.outputSection + out.available);
  shape.sameDevmode = inStart == outStart;
  // One devmode, or regions apart.
  const auto inputFrom = reinterpret_cast<uintptr_t>(in.section);
  // Two ranges overlap when each starts before the other ends. An output of 800 bytes at 1000 and
  // an input section of 300 bytes at 1700 do: 1700 < 1800 and 1000 < 2000.
  if (!shape.sameDevmode && inputFrom < outStart + shape.outputBytes && outStart < inputFrom + shape.sectionSize)
    return false;
  regions.input = in.section;
  regions.output = reinterpret_cast<BYTE*>(output);
  return true;
}

HRESULT CDevmodeHandler::MergeAndSync(OEMDMPARAM* parameters, IPrintCoreHelper* coreHelper) {
  if (parameters == nullptr) return E_FAIL;
  MergeRegions regions;
  const bool keepable = FindMergeRegions(*parameters, coreHelper, regions);
  const MergeShape& shape = regions.shape;
  MergeMemo& memo = m_merge;
  // A remembered result is used only if shape, input section and output devmode are all the same
  // as before and its time has not run out. With inputInOutput set, the copy inside outputBefore
  // equals the kept input, so it can serve for the comparison.
  if (keepable && memo.valid && memo.shape == shape && GetTickCount64() < memo.due &&
      std::memcmp(memo.inputInOutput ? memo.outputBefore.data() + shape.outputSection : memo.input.data(),
                  regions.input, shape.sectionSize) == 0 &&
      std::memcmp(memo.outputBefore.data(), regions.output, shape.outputBytes) == 0) {
    if (memo.outputChanged) std::memcpy(regions.output, memo.outputAfter.data(), shape.outputBytes);
    return S_OK;
  }
  // Stays false until the end, so an early return never leaves a half-filled memo that looks
  // usable.
  memo.valid = false;
  if (keepable) {
    // Both copies must be taken before Merge, which writes the output and, when both are one
    // devmode, the input too.
    memo.input.assign(regions.input, regions.input + shape.sectionSize);
    memo.outputBefore.assign(regions.output, regions.output + shape.outputBytes);
  }
  const HRESULT hr = Merge(parameters);
  if (hr != S_OK) return hr;
  const SectionBounds out = BoundSection(parameters->pPublicDMOut, parameters->pOEMDMOut, parameters->cbBufSize);
  // The merge has succeeded, but without known bounds for the section there is nothing to
  // synchronize or remember.
  if (out.section == nullptr) return hr;
  // A first merge reads the pre-configuration and the locale, which no byte
  // of the request holds.
  const bool firstMerge =
      out.available >= kOemPrivateHeaderSize && ReadOemPrivateHeader(out.section, out.available).defaultsPending != 0;
  SyncAfterMerge(parameters->pPublicDMOut, out.section, coreHelper, out.available);
  if (!keepable) return hr;
  // Copied even when not kept, so that the later merges find their room.
  memo.outputAfter.assign(regions.output, regions.output + shape.outputBytes);
  // Kept only when the merge left the request's shape as it was.
  MergeRegions after;
  if (firstMerge || m_lite == nullptr || !FindMergeRegions(*parameters, coreHelper, after) || after.shape != shape)
    return hr;
  // When the merge left the output as it was, a repeated request needs no copy at all.
  memo.outputChanged = memo.outputAfter != memo.outputBefore;
  memo.inputInOutput = shape.outputSection + shape.sectionSize <= shape.outputBytes &&
                       std::memcmp(memo.input.data(), memo.outputBefore.data() + shape.outputSection,
                                   shape.sectionSize) == 0;
  memo.shape = shape;
  // The memo ends no later than the printer data values kept by the access, since the rules read
  // them and the request's bytes do not show a change there.
  memo.due = m_lite->KeptPrinterDataDue(GetTickCount64());
  memo.valid = true;
  return hr;
}

bool CDevmodeHandler::ApplyCustomizedDefaults(DEVMODEW* publicDevmode, BYTE* section, IPrintCoreHelper* coreHelper,
                                              DWORD sectionBytes) {
  CDriverCustomizeInfo driver(nullptr, nullptr, m_printer);
  BYTE detected = 0;
  const bool customized = driver.IsCustomizedDriver(&detected);
  // Ends early only when detection gave an answer and that answer is no. Without an answer, the
  // access is asked below. A driver that is not customized counts as success, as there is nothing
  // to apply.
  if (detected != 0 && !customized) return true;
  if (section != nullptr && sectionBytes == 0) sectionBytes = HandlerReadDword(section);
  CDMLiteAccess* lite = BindLiteAccess(publicDevmode, section, sectionBytes, coreHelper);
  if (lite == nullptr || !lite->IsCustomizedDriver()) return true;
  // Passes false for firstMerge, so only locked features are written.
  bool ok = ApplyCustomizedDefaultsToDevmode(*lite, coreHelper, false);
  // The &= lets the tray rule run even if the step before it failed, and keeps that failure in the
  // result.
  if (GetCoreDriverKind() == kCoreUnidrv) ok &= ApplyTraySelectionMethod(*lite, coreHelper, false);
  return ok;
}

// Writes the customized defaults of the listed printer properties through the manager. Unlike
// ApplyCustomizedDefaults, it answers false for a driver that is not customized, and also for any
// core other than PostScript.
bool CDevmodeHandler::ApplyCustomization(IDeviceModelMgr* manager) {
  static const char* const kPrinterPropertyFeatures[] = {
      "AddEuro",        "SendCtrlDAfter", "SendCtrlDBefore",     "ConvertGraphicsTrueGray",
      "InstalledMemory", "JobTimeOut",    "MaxFontSizeAsBitmap", "MinFontSizeAsOutline",
      "OutputProtocol", "UsedPSMemory",   "ConvertTextTrueGray", "WaitTimeOut"};
  if (manager == nullptr || GetCoreDriverKind() != kCorePostScript) return false;
  CDriverCustomizeInfo driver(manager, nullptr, m_printer);
  if (!driver.IsCustomizedDriver()) return false;
  CCustomizeInfo info(manager, nullptr);
  bool ok = true;
  for (const char* feature : kPrinterPropertyFeatures) {
    if (!info.HasCustomizedDefault(feature)) continue;
    std::string option;
    // A customized default that cannot be read or set makes the result false, but the loop goes on
    // with the next feature.
    if (!info.GetCustomizedDefault(feature, option) || manager->SetOptionString(feature, option) != S_OK) ok = false;
  }
  return ok;
}

}  // namespace Qvpf
