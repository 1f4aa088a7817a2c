// CFeature_PaperSize: reading the chosen paper from a DEVMODE or the current
// settings, and writing a record's paper into them.
#include <climits>
#include <cstring>

#include "framework/feature/paper/papersize.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/paper/numbertext.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"

namespace Qvpf {

namespace {

// A selection is stored as two entries because the lookup by name in FindSelectedFormRecord also
// needs to know whether the form is a local one.
constexpr char kSelectedFormName[] = "SelectedFormName";
constexpr char kSelectedFormType[] = "SelectedFormType";
// Characters of a form name taken from dmFormName.
constexpr size_t kMaxDevmodeFormNameChars = 256;

// The DEVMODE's width and length are signed 16-bit fields: a size in
// tenths that does not fit is refused rather than cut.
bool FitsPaperField(int32_t tenths) { return tenths >= 1 && tenths <= SHRT_MAX; }

}  // namespace

// ---------------------------------------------------------------------------
// Public-devmode fields

HRESULT CFeature_PaperSize::ReadPublicField(const DEVMODEW* devmode, DWORD devmodeSize, const char* field,
                                            std::string& text) {
  CDeviceModel* model = Model(kModelPublic);
  if (model == nullptr) return E_FAIL;
  const char* value = nullptr;
  // The model reads the bound DEVMODE when it is given none.
  const HRESULT hr = model->GetOptionFromDevmode(devmode, devmodeSize, field, &value);
  // S_OK with a value is the only success. A success code other than S_OK, or S_OK with a null
  // value, becomes E_FAIL, so the callers can compare with S_OK alone; text is untouched on
  // failure.
  if (hr != S_OK || value == nullptr) return FAILED(hr) ? hr : E_FAIL;
  text = value;
  return S_OK;
}

HRESULT CFeature_PaperSize::WritePublicField(DEVMODEW* devmode, DWORD devmodeSize, const char* field,
                                             const std::string& text) {
  CDeviceModel* model = Model(kModelPublic);
  if (model == nullptr) return E_FAIL;
  const PRINT_FEATURE_OPTION pair{field, text.c_str()};
  DWORD result = 0;
  return model->SetOptionInDevmode(devmode, devmodeSize, &pair, &result);
}

// Returns 0 when the field cannot be read, so a caller compares the result with a known paper id
// and cannot tell a stored 0 from a failed read.
int32_t CFeature_PaperSize::GetDevmodePaperSize(const DEVMODEW* devmode, DWORD devmodeSize) {
  std::string text;
  if (ReadPublicField(devmode, devmodeSize, "dmPaperSize", text) != S_OK) return 0;
  return LeadingDecimalToInt(text);
}

HRESULT CFeature_PaperSize::GetDevmodePaperLength(const DEVMODEW* devmode, DWORD devmodeSize, int32_t& tenths) {
  std::string text;
  if (ReadPublicField(devmode, devmodeSize, "PaperLength", text) != S_OK) return E_FAIL;
  return LeadingDecimalToIntChecked(text, tenths) ? S_OK : E_FAIL;
}

HRESULT CFeature_PaperSize::GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD devmodeSize, int32_t& tenths) {
  std::string text;
  if (ReadPublicField(devmode, devmodeSize, "PaperWidth", text) != S_OK) return E_FAIL;
  return LeadingDecimalToIntChecked(text, tenths) ? S_OK : E_FAIL;
}

HRESULT CFeature_PaperSize::GetDevmodeFormName(WString& name) {
  // Clearing first means that a failed read leaves an empty name, not the caller's earlier one.
  name.clear();
  std::string text;
  if (ReadPublicField(nullptr, 0, "dmFormName", text) != S_OK) return E_FAIL;
  // The model answers the field in the ANSI code page.
  WString wide = AnsiToWide(text);
  // The limit counts wide characters after the conversion, not ANSI bytes: a name of 300
  // characters keeps its first 256.
  if (wide.size() > kMaxDevmodeFormNameChars) wide.resize(kMaxDevmodeFormNameChars);
  name = std::move(wide);
  return S_OK;
}

// Reads the whole mask, changes the given bits and writes it back, so the other bits survive;
// nothing is written when the read fails. With a mask of 3, setting 4 writes 7, while clearing 2
// writes 1.
HRESULT CFeature_PaperSize::UpdateDmFields(DEVMODEW* devmode, DWORD devmodeSize, DWORD bits, bool set) {
  std::string text;
  if (ReadPublicField(devmode, devmodeSize, "DMFields", text) != S_OK) return E_FAIL;
  const DWORD fields = static_cast<DWORD>(LeadingDecimalToInt(text));
  const DWORD updated = set ? (fields | bits) : (fields & ~bits);
  // The mask travels as signed decimal text, so one with bit 31 set is written as a negative
  // number.
  return WritePublicField(devmode, devmodeSize, "DMFields", IntToString(static_cast<LONG>(updated)));
}

HRESULT CFeature_PaperSize::SetUserSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width,
                                                 int32_t length, DWORD*) {
  // Thousandths of a millimetre become tenths, cut toward zero: 215900 gives 2159, and 99 gives 0,
  // which is refused. Both edges are checked before the first write, so a size outside 1 to 32767
  // tenths leaves the DEVMODE untouched.
  const int32_t tenthsWidth = width / 100;
  const int32_t tenthsLength = length / 100;
  if (!FitsPaperField(tenthsWidth) || !FitsPaperField(tenthsLength)) return E_FAIL;
  HRESULT hr = WritePublicField(devmode, devmodeSize, "dmPaperSize", IntToString(GetUserPaperId()));
  if (hr == S_OK) hr = WritePublicField(devmode, devmodeSize, "PaperLength", IntToString(tenthsLength));
  if (hr == S_OK) hr = WritePublicField(devmode, devmodeSize, "PaperWidth", IntToString(tenthsWidth));
  // dmFields says which members count, so the bits follow the values they announce. The form name
  // bit is cleared because a name left from an earlier paper would compete with the explicit size.
  if (hr == S_OK) hr = UpdateDmFields(devmode, devmodeSize, kDmPaperSizeBit | kDmPaperLengthBit | kDmPaperWidthBit, true);
  if (hr == S_OK) hr = UpdateDmFields(devmode, devmodeSize, kDmFormNameBit, false);
  return hr == S_OK ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------------------
// The selected form

void CFeature_PaperSize::GetSelectedFormName(WString& name, const DEVMODEW* devmode, DWORD devmodeSize) {
  // The name stays empty without a manager, on a failed read and after StoreSelectedForm has
  // blanked it; FindSelectedFormRecord takes all of these as no selection. The stored text is
  // UTF-8, unlike dmFormName.
  name.clear();
  if (Manager() == nullptr) return;
  const char* text = nullptr;
  if (Manager()->GetOptionFromDevmode(devmode, devmodeSize, kSelectedFormName, &text) != S_OK || text == nullptr)
    return;
  name = Utf8ToWide(text);
}

bool CFeature_PaperSize::IsSelectedFormLocal() {
  std::string type;
  return Manager() != nullptr && Manager()->GetOptionString(kSelectedFormType, type) == S_OK &&
         type == FormTypeName(kFormTypeLocal);
}

const FormRecord* CFeature_PaperSize::FindSelectedFormRecord(const DEVMODEW* devmode, DWORD devmodeSize) {
  WString name;
  GetSelectedFormName(name, devmode, devmodeSize);
  // No stored name means no record, which sends GetOptionFromDevmodeImpl on to the DEVMODE.
  if (name.empty()) return nullptr;
  return FindRecordByFormName(name, IsSelectedFormLocal());
}

HRESULT CFeature_PaperSize::StoreSelectedForm(DEVMODEW* devmode, DWORD devmodeSize, const WString& formName,
                                              int32_t formType) {
  if (Manager() == nullptr) return E_FAIL;
  const std::string name = WideToUtf8(formName);
  const char* typeName = FormTypeName(formType);
  // A DEVMODE other than the bound one (one being converted or merged)
  // gets the selection itself; the current settings stay as they are.
  const bool current = devmode == nullptr || devmode == Manager()->GetPublicDevmode();
  auto store = [&](const char* feature, const std::string& value) -> HRESULT {
    if (current) return Manager()->SetOptionString(feature, value);
    return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, value.c_str());
  };
  if (store(kSelectedFormName, name) != S_OK) {
    // A name the store cannot take must not leave an earlier selection in
    // force: the empty name makes readers follow the DEVMODE instead.
    store(kSelectedFormName, std::string());
    return E_FAIL;
  }
  if (typeName == nullptr || *typeName == '\0') return E_FAIL;
  return store(kSelectedFormType, typeName) == S_OK ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------------------
// Reading the option

HRESULT CFeature_PaperSize::GetCoreOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize,
                                                     const char** option) {
  // The call names the base class because the reader of this class falls back to this method;
  // calling that one here would never end.
  return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
}

HRESULT CFeature_PaperSize::GetOptionImpl(const char** option) { return GetOptionFromDevmodeImpl(nullptr, 0, option); }

HRESULT CFeature_PaperSize::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize,
                                                     const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  const SettingsOccasion occasion = Manager() != nullptr ? Manager()->GetSettingsOccasion() : kOccasionNone;
  if (occasion == 0 || occasion == kOccasionNone) return GetCoreOptionFromDevmode(devmode, devmodeSize, option);

  const FormRecord* record = nullptr;
  // A DEVMODE passed in is judged by its own contents; the stored selection belongs to the current
  // settings and is not asked.
  if (devmode != nullptr) {
    record = FindRecordForDevmode(devmode, devmodeSize);
  } else {
    // The stored selection decides, except at occasions 3 and 4 before this
    // feature wrote anything: then the bound DEVMODE does.
    if (m_devmodeWritten || (occasion != 3 && occasion != 4)) record = FindSelectedFormRecord(nullptr, 0);
    // Reached when the selection was skipped or matched no record. At occasion 3 before a write
    // only this lookup runs; once m_devmodeWritten is set, the selection is tried first.
    if (record == nullptr) record = FindRecordForDevmode(nullptr, 0);
  }
  if (record == nullptr) return GetCoreOptionFromDevmode(devmode, devmodeSize, option);
  *option = Intern(record->optionName);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Writing the option

HRESULT CFeature_PaperSize::SetOptionImpl(const char* option, DWORD* result) {
  // The current settings are written as a one-pair list with conflict resolution on. The local
  // counters give the callee somewhere to report even when the caller passes no result.
  const PRINT_FEATURE_OPTION pair{m_name, option};
  DWORD written = 0;
  DWORD scratch = 0;
  return SetOptionsInDevmodeImpl(nullptr, 0, TRUE, &pair, 1, &written, result != nullptr ? result : &scratch);
}

HRESULT CFeature_PaperSize::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                    const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                    DWORD* result) {
  // The first pair alone picks the paper; the full list is used only by the fixed type, which
  // hands it to the base class.
  if (pairs == nullptr || count == 0 || pairs[0].pszOption == nullptr || Manager() == nullptr) return E_FAIL;
  const FormRecord* found = FindRecordByOption(pairs[0].pszOption);
  if (found == nullptr) return E_FAIL;
  // A copy: the calls below may rebuild the lists the record lives in.
  const FormRecord record = *found;

  // A failed store does not stop the write: StoreSelectedForm tries to blank a name it could not
  // store, so that readers turn to the fields written below.
  StoreSelectedForm(devmode, devmodeSize, record.formName, record.formType);

  HRESULT hr = E_FAIL;
  switch (record.formType) {
    case kFormTypeFixed:
      hr = CFeature_PlugIn::SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, pairs, count, written,
                                                    result);
      break;
    case kFormTypeCustom: {
      // The custom size is kept in tenths of a millimetre and goes on in thousandths: 2100 becomes
      // 210000. The product is formed in 64 bits, since from 21474837 tenths upwards it no longer
      // fits 32.
      const char* widthText = nullptr;
      const char* lengthText = nullptr;
      int32_t widthTenths = 0;
      int32_t lengthTenths = 0;
      int32_t width = 0;
      int32_t length = 0;
      if (Manager()->GetOptionFromDevmode(devmode, devmodeSize, "CustomPageWidth", &widthText) != S_OK ||
          Manager()->GetOptionFromDevmode(devmode, devmodeSize, "CustomPageLength", &lengthText) != S_OK ||
          widthText == nullptr || lengthText == nullptr || !LeadingDecimalToIntChecked(widthText, widthTenths) ||
          !LeadingDecimalToIntChecked(lengthText, lengthTenths) || !FitsInt32(int64_t{widthTenths} * 100, width) ||
          !FitsInt32(int64_t{lengthTenths} * 100, length))
        return E_FAIL;
      hr = SetCustomSizeInDevmode(devmode, devmodeSize, width, length, result);
      break;
    }
    case kFormTypeCommon:
      // The id goes into a signed 16-bit field, so anything outside 1 to 32767 is refused.
      if (record.id < 1 || record.id > SHRT_MAX) return E_FAIL;
      hr = Manager()->SetOptionInDevmode(devmode, devmodeSize, "dmPaperSize", IntToString(record.id).c_str());
      // A length, width or form name left from an earlier paper would otherwise still be marked
      // valid beside the new id.
      if (hr == S_OK) UpdateDmFields(devmode, devmodeSize, kDmFormNameBit | kDmPaperLengthBit | kDmPaperWidthBit, false);
      break;
    case kFormTypeLocal:
      hr = SetUserSizeInDevmode(devmode, devmodeSize, record.width, record.height, result);
      break;
    default:
      return E_FAIL;
  }
  // Only a write of the current settings makes their stored selection the
  // authority for later reads.
  if (hr == S_OK && (devmode == nullptr || devmode == Manager()->GetPublicDevmode())) m_devmodeWritten = true;
  return hr;
}

}  // namespace Qvpf
