/*
 * Answers the settings interface's numbered questions about the public DEVMODE and about the
 * driver itself. A devmode-field adapter first passes the call's devmode through Target, which
 * yields the block to work on or null, and then reads or writes a field there; dmFields changes
 * only when it is the field asked for. The driver-fact adapters draw on the version text, the
 * spooler's printer information or the PDLKind option, and accept writes without acting on them.
 * GetFeatureIds appends the identifiers that an adapter serves.
 */
#include "ui/settingsif/ddmadpt_devmodefields.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

#include "framework/devmode/privatedevmode.h"
#include "framework/util/spoolerinfo.h"
#include "platform/winspool.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kDmFieldsId = 6;
constexpr WORD kPaperWidthId = 10;
constexpr WORD kPaperLengthId = 9;
constexpr WORD kPrintQualityFieldId = 20;
constexpr WORD kYResolutionId = 21;
// Two identifiers reach dmPrintQuality: 20 is the bare field, while 14 packs it with dmYResolution
// into one number.
constexpr WORD kPrintQualityId = 14;
constexpr WORD kDmDriverVersionId = 3;
constexpr WORD kFormNameId = 19;
// Distinct from identifier 3, which reads dmDriverVersion from a devmode; this one packs the
// driver's own version text.
constexpr WORD kDriverVersionId = 258;
constexpr WORD kModelNameId = 259;
constexpr WORD kFewColorPrintId = 5153;
constexpr WORD kFewColorConstantId = 5126;
// What 5126 answers on every model.
constexpr int32_t kFewColorConstant = 516;

// The text capacity of the text identifiers, terminator included.
constexpr size_t kTextCapacity = 32;

// The public part up to the last field these adapters touch (dmFormName).
constexpr DWORD kFieldsEnd = offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName);

}  // namespace

// Walks the text from dot to dot. A part counts up to its first non-digit, and the walk ends at
// the first missing dot, so "6.4.3" gives 6, 4 and 0, packed as 24832. A null text gives 0.
uint16_t PackDdmDriverVersion(const char* version) {
  uint32_t parts[3] = {0, 0, 0};
  const char* at = version != nullptr ? version : "";
  for (uint32_t& part : parts) {
    const char* dot = std::strchr(at, '.');
    if (dot == nullptr) break;
    uint32_t number = 0;
    // Masking at each digit keeps a long run of digits from overflowing and does not alter the
    // result: 65536 is a multiple of 16 and 64, so the low bits used below are those of the full
    // number.
    for (const char* c = at; c < dot && *c >= '0' && *c <= '9'; ++c) number = (number * 10 + (*c - '0')) & 0xFFFF;
    part = number;
    at = dot + 1;
  }
  // Four, six and six bits fill the 16-bit result, and a part too large for its field wraps inside
  // it without spilling into the next. "17.65.1." leaves 1, 1 and 1, that is 4096 + 64 + 1 = 4161.
  return static_cast<uint16_t>((parts[0] & 15) << 12 | (parts[1] & 63) << 6 | (parts[2] & 63));
}

DEVMODEW* CDdmAdpt_DevmodeField::Target(DEVMODEW* devmode, DWORD devmodeSize) const {
  // A size of 0 means that the call states none, and the devmode is then taken as it is. One that
  // is too short yields null and not the manager's devmode, so a write meant for the caller's
  // block cannot land in another.
  if (devmode != nullptr) return devmodeSize == 0 || devmodeSize >= kFieldsEnd ? devmode : nullptr;
  return Manager()->GetPublicDevmode();
}

// ---------------------------------------------------------------------------
// dmFields

HRESULT CDdmAdpt_DMFields::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  if (target == nullptr || value == nullptr) return E_FAIL;
  *value = static_cast<int32_t>(target->dmFields);
  return S_OK;
}

HRESULT CDdmAdpt_DMFields::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  if (target == nullptr) return E_FAIL;
  // Replaces the whole mask. The other setters here leave dmFields alone, so a caller that wants a
  // field's flag raised has to read identifier 6, add the bit and write the sum back. The casts
  // keep all 32 bits, so a mask with its top bit set travels as a negative number.
  target->dmFields = static_cast<DWORD>(value);
  return S_OK;
}

void CDdmAdpt_DMFields::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kDmFieldsId); }

// ---------------------------------------------------------------------------
// Paper width and length; print quality and y-resolution one by one

CDdmAdpt_DevmodeFieldPair::CDdmAdpt_DevmodeFieldPair(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                     int32_t byteSize, Field first, Field second)
    : CDdmAdpt_DevmodeField(manager, dataType, byteSize), m_fields{first, second} {}

// Returns a pointer into the given devmode, so that reading and writing share one lookup and a
// write through it changes that block directly.
SHORT* CDdmAdpt_DevmodeFieldPair::Find(DEVMODEW& devmode, WORD id) const {
  for (const Field& field : m_fields)
    if (field.id == id) return &field.of(devmode);
  return nullptr;
}

HRESULT CDdmAdpt_DevmodeFieldPair::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  // The lookup needs a devmode to refer to, so it is skipped without one; a missing devmode and an
  // unknown identifier both end as a null field and the same failure.
  SHORT* field = target != nullptr ? Find(*target, id) : nullptr;
  if (field == nullptr || value == nullptr) return E_FAIL;
  *value = *field;
  return S_OK;
}

// Accepts -32768 to 32767; 40000, for one, fails and leaves the field as it was.
HRESULT CDdmAdpt_DevmodeFieldPair::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  SHORT* field = target != nullptr ? Find(*target, id) : nullptr;
  // The field is 16 bits wide: a value it cannot hold is refused, not cut.
  if (field == nullptr || value < SHRT_MIN || value > SHRT_MAX) return E_FAIL;
  *field = static_cast<SHORT>(value);
  return S_OK;
}

void CDdmAdpt_DevmodeFieldPair::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (const Field& field : m_fields) ids.push_back(field.id);
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers in
// Field. They return references, so one accessor serves both reading and writing.
CDdmAdpt_PaperWidthLength::CDdmAdpt_PaperWidthLength(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                     int32_t byteSize)
    : CDdmAdpt_DevmodeFieldPair(manager, dataType, byteSize,
                                {kPaperWidthId, [](DEVMODEW& d) -> SHORT& { return d.dmPaperWidth; }},
                                {kPaperLengthId, [](DEVMODEW& d) -> SHORT& { return d.dmPaperLength; }}) {}

CDdmAdpt_ResolutionPQYR::CDdmAdpt_ResolutionPQYR(CDeviceModelMgrDdm* manager, DdmDataType dataType,
                                                 int32_t byteSize)
    : CDdmAdpt_DevmodeFieldPair(manager, dataType, byteSize,
                                {kPrintQualityFieldId, [](DEVMODEW& d) -> SHORT& { return d.dmPrintQuality; }},
                                {kYResolutionId, [](DEVMODEW& d) -> SHORT& { return d.dmYResolution; }}) {}

// ---------------------------------------------------------------------------
// Print quality and y-resolution in one number

HRESULT CDdmAdpt_PrintQuality::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  // 600 by 600 packs to 600 x 65536 + 600 = 39322200.
  if (target == nullptr || value == nullptr || id != kPrintQualityId) return E_FAIL;
  // In unsigned arithmetic: a negative quality (DMRES_HIGH is -4) times
  // 65536 plus a negative resolution can pass the 32-bit limit, which wraps
  // here as the wire's 32 bits do.
  const uint32_t packed = static_cast<uint32_t>(static_cast<int32_t>(target->dmPrintQuality)) * 65536u +
                          static_cast<uint32_t>(static_cast<int32_t>(target->dmYResolution));
  *value = static_cast<int32_t>(packed);
  return S_OK;
}

HRESULT CDdmAdpt_PrintQuality::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  if (target == nullptr || id != kPrintQualityId) return E_FAIL;
  // The shift drops the low half, so the resolution in the value is ignored and dmYResolution
  // stays; 39322200 gives 600. Quality -4 with resolution 600 is -261544, and the sign-keeping
  // shift gives -4 again.
  target->dmPrintQuality = static_cast<SHORT>(value >> 16);
  return S_OK;
}

void CDdmAdpt_PrintQuality::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kPrintQualityId); }

// ---------------------------------------------------------------------------
// dmDriverVersion

HRESULT CDdmAdpt_DMDriverVersion::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  if (target == nullptr || value == nullptr) return E_FAIL;
  *value = target->dmDriverVersion;
  return S_OK;
}

// Reports success and changes nothing, so a caller that writes back what it read sees no error.
HRESULT CDdmAdpt_DMDriverVersion::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_DMDriverVersion::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kDmDriverVersionId); }

// ---------------------------------------------------------------------------
// dmFormName

HRESULT CDdmAdpt_FormName::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, WString& text) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  if (target == nullptr) return E_FAIL;
  // A field from outside need not hold its terminator: the name ends with
  // the field at the latest.
  const WCHAR* name = target->dmFormName;
  size_t length = 0;
  while (length < CCHFORMNAME && name[length] != WCH('\0')) ++length;
  text.assign(name, length);
  return S_OK;
}

HRESULT CDdmAdpt_FormName::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, const WString& text) {
  DEVMODEW* target = Target(devmode, devmodeSize);
  // The terminator needs room too, so a text of CCHFORMNAME characters or more is refused, not
  // cut. Whatever the field held behind the new terminator stays there, but GetTextW stops before
  // it.
  if (target == nullptr || text.size() >= CCHFORMNAME) return E_FAIL;
  std::memcpy(target->dmFormName, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return S_OK;
}

void CDdmAdpt_FormName::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kFormNameId); }

// ---------------------------------------------------------------------------
// Driver versions

HRESULT CDdmAdpt_DriverVersion::GetInt(DEVMODEW*, DWORD, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = PackDdmDriverVersion(kDriverVersionText);
  return S_OK;
}

HRESULT CDdmAdpt_DriverVersion::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_DriverVersion::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kDriverVersionId); }

HRESULT CDdmAdpt_DMStructVersion::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  int32_t version = 0;
  // Asks the manager for identifier 258 instead of packing the text here, so the version
  // identifiers follow one source. The answer goes to a local first, so a failure leaves the
  // caller's value untouched.
  if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, kDriverVersionId, &version))) return E_FAIL;
  *value = static_cast<uint16_t>(version);
  return S_OK;
}

HRESULT CDdmAdpt_DMStructVersion::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_DMStructVersion::GetFeatureIds(std::vector<uint16_t>& ids) { ids.insert(ids.end(), {257, 8204, 1793}); }

// ---------------------------------------------------------------------------
// The printer's driver name

HRESULT CDdmAdpt_ModelName::GetTextW(DEVMODEW*, DWORD, WORD, WString& text) {
  PrinterInfoBuffer info;
  info.printer = Manager()->GetPrinterHandle();
  // The level has to match the PRINTER_INFO_2W cast below, since the spooler lays out a different
  // structure for each level.
  info.level = 2;
  HRESULT hr = E_FAIL;
  if (info.printer != nullptr && LoadPrinterInfo(info)) {
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
    if (printer->pDriverName != nullptr) {
      // The name is copied because the structure it comes from lies in the buffer that is released
      // below.
      const WString name(printer->pDriverName);
      if (name.size() <= kTextCapacity) {
        text = name;
        hr = S_OK;
      }
    }
  }
  // Failure and success both pass through here, so the buffer is released whichever way the lookup
  // went. The result turns to S_OK only once the text has been set.
  FreeInfoBuffer(info);
  return hr;
}

HRESULT CDdmAdpt_ModelName::SetTextW(DEVMODEW*, DWORD, WORD, const WString&) { return S_OK; }

void CDdmAdpt_ModelName::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kModelNameId); }

// ---------------------------------------------------------------------------
// Few-colour print

HRESULT CDdmAdpt_FewColorPrint::GetInt(DEVMODEW*, DWORD, WORD id, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  // Answered before the PDL kind is asked for, so this identifier does not depend on the option
  // being readable.
  if (id == kFewColorConstantId) {
    *value = kFewColorConstant;
    return S_OK;
  }
  std::string pdl;
  // An unreadable kind becomes the empty text, which matches neither name below, so the answer is
  // then 1.
  if (Manager()->GetOptionString("PDLKind", pdl) != S_OK) pdl.clear();
  *value = pdl != "PCL" && pdl != "KTVN" ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_FewColorPrint::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_FewColorPrint::GetFeatureIds(std::vector<uint16_t>& ids) {
  ids.push_back(kFewColorPrintId);
  ids.push_back(kFewColorConstantId);
}

}  // namespace Qvpf
