/*
 * Keeps two lists of paper forms, one read from the current user's registry and one from the
 * spooler's forms database, and writes changes back to the same place. Adding, changing or
 * deleting a form goes to the store first and then runs Load, so the list in memory mirrors the
 * store, not the record passed in. Option names and ids are numbered during Load and can therefore
 * shift after a change. Lookups by form or option name search the list of the last Load. The
 * description of the printer supplies display names and driver form names; without it both stay
 * empty and the forms still load.
 */
#include "framework/paper/formsources.h"
#include "platform/qvplat.h"

#include <exception>
#include <limits>

#include "framework/description/descriptionutil.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/resourcehandler.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

const WCHAR kCustomFormsKey[] = WSTR("CustomForms");
const WCHAR kFormWidth[] = WSTR("FormWidth");
const WCHAR kFormLength[] = WSTR("FormLength");
constexpr int32_t kLocalFormPaperId = 256;

// The printer's description, or null when it cannot be loaded (the forms
// then have no driver form names and no display names).
CDeviceDescription_PlugIn* DescriptionOf(HANDLE printer) {
  // The description belongs to the singleton, so callers use the pointer and do not delete it.
  if (printer == nullptr) return nullptr;
  try {
    return CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (const std::exception&) {
    return nullptr;
  }
}

WString DisplayNameOf(HANDLE printer, const WString& name, const WString& separator, int32_t width,
                             int32_t height) {
  CDeviceDescription_PlugIn* description = DescriptionOf(printer);
  if (description == nullptr) return WString();
  try {
    return FormatFormDisplayNameOf(description, name, separator, width, height);
  } catch (const std::exception&) {
    return WString();
  }
}

// A sub-key name that is the encoding of a form name: groups of four hex
// digits, none of them 0000. Anything else under the key is not a form of
// ours and is passed over.
bool DecodeFormKeyName(const WString& keyName, WString& formName) {
  // Each UTF-16 unit takes four digits, so "00410034" is the form name "A4" and a key of six
  // digits cannot be one.
  if (keyName.empty() || keyName.size() % 4 != 0) return false;
  WString decoded = Hex4ToWide(keyName);
  // Encoding the result again and comparing it with the key proves that each digit was understood.
  // Case is ignored, so a key written with upper-case hex digits is accepted too.
  if (decoded.empty() || !qvplat::WideEqualNoCase(WideToHex4(decoded), keyName)) return false;
  formName = std::move(decoded);
  return true;
}

// Checked before the cast to a signed length: 2147483647 passes, while 2147483648 would turn
// negative.
bool FitsLength(DWORD value) { return value <= static_cast<DWORD>(std::numeric_limits<int32_t>::max()); }

}  // namespace

// ---------------------------------------------------------------------------
// CAbstractForm

CAbstractForm::CAbstractForm(HANDLE printer, int32_t formType, int32_t maxCount, WString decimalSeparator)
    : m_printer(printer),
      m_decimalSeparator(std::move(decimalSeparator)),
      m_formType(formType),
      m_maxCount(maxCount < 0 ? 0 : maxCount) {}

CAbstractForm::~CAbstractForm() = default;

// The comparison is case-sensitive, and the caller's record stays untouched when nothing matches.
bool CAbstractForm::FindByFormName(const WString& name, FormRecord& record) {
  for (const FormRecord& form : m_forms) {
    if (form.formName == name) {
      record = form;
      return true;
    }
  }
  return false;
}

bool CAbstractForm::FindByOptionName(const std::string& name, FormRecord& record) {
  for (const FormRecord& form : m_forms) {
    if (form.optionName == name) {
      record = form;
      return true;
    }
  }
  return false;
}

bool CAbstractForm::AppendFormsTo(std::vector<FormRecord>& forms, bool otherList) {
  const std::vector<FormRecord>& list = GetForms(otherList);
  forms.insert(forms.end(), list.begin(), list.end());
  return true;
}

bool CAbstractForm::IsOwnType(const FormRecord& record) { return record.formType == m_formType; }

// Only the handle changes. The list keeps its records until the next Load, and CFormLocal keeps
// the key path it was built with.
void CAbstractForm::SetPrinter(HANDLE printer) { m_printer = printer; }

void CAbstractForm::SetDecimalSeparator(const WString& separator) { m_decimalSeparator = separator; }

// The base class has a single list, so the argument has no effect here; CFormCommon overrides this
// to give out its second list.
const std::vector<FormRecord>& CAbstractForm::GetForms(bool /*otherList*/) { return m_forms; }

// Replaces the list in memory only. Nothing is written to the registry or the spooler, and the
// next successful Load discards these records.
void CAbstractForm::SetForms(const std::vector<FormRecord>& records) { m_forms = records; }

int32_t CAbstractForm::GetMaxCount() { return m_maxCount; }

WString CAbstractForm::GetDecimalSeparator() { return m_decimalSeparator; }

// ---------------------------------------------------------------------------
// CFormLocal

CFormLocal::CFormLocal(HANDLE printer, int32_t maxCount, WString decimalSeparator)
    : CFormLocal(printer, maxCount, std::move(decimalSeparator), UserSettingsRegistryPathOf(DescriptionOf(printer))) {}

// The registry object is built from the key path member, which works because the class declares
// the path before it. Swapping the two declarations would pass an unconstructed string.
CFormLocal::CFormLocal(HANDLE printer, int32_t maxCount, WString decimalSeparator,
                       const WString& basePath)
    : CAbstractForm(printer, kFormTypeLocal, maxCount, std::move(decimalSeparator)),
      m_keyPath(basePath + WSTR("\\") + kCustomFormsKey),
      m_registry(std::make_unique<CCurrentUserRegAccess>(m_keyPath)) {}

bool CFormLocal::Load() {
  std::vector<WString> keyNames;
  // A failed enumeration returns before the list is cleared, so the earlier forms remain
  // available.
  if (!m_registry->EnumSubKeys(keyNames)) return false;
  m_forms.clear();
  for (const WString& keyName : keyNames) {
    // Only accepted forms count towards the maximum; keys that fail to decode use up no place.
    if (static_cast<int32_t>(m_forms.size()) >= m_maxCount) break;
    WString formName;
    if (!DecodeFormKeyName(keyName, formName)) continue;
    const WString formKey = m_keyPath + WSTR("\\") + keyName;
    DWORD length = 0;
    DWORD width = 0;
    // A size that is missing, or too large to be a length, ends the load;
    // the forms read so far stay listed.
    if (!ReadUserDwordValue(formKey, kFormLength, length) || !ReadUserDwordValue(formKey, kFormWidth, width))
      return false;
    if (!FitsLength(length) || !FitsLength(width)) return false;
    FormRecord record;
    // Local forms all share this paper id, so they are told apart by their form name or option
    // name, not by id.
    record.id = kLocalFormPaperId;
    record.width = static_cast<int32_t>(width);
    record.height = static_cast<int32_t>(length);
    // The registry holds just the two lengths, so there is no imageable area to read back.
    record.SetWholeSheetImageable();
    record.formType = kFormTypeLocal;
    // The number is the place in the list, not among the keys. If the second of three keys is
    // skipped, the others become QVL_1 and QVL_2.
    record.optionName = MakeOptionName(static_cast<int32_t>(m_forms.size()) + 1);
    record.formName = formName;
    record.flags = 0;
    record.displayName = DisplayNameOf(m_printer, formName, m_decimalSeparator, record.width, record.height);
    m_forms.push_back(std::move(record));
  }
  return true;
}

// The form name alone decides the key, so writing a name that is already there replaces its size.
bool CFormLocal::WriteSize(const FormRecord& record) {
  // A form needs a name and a size; the size is kept as two DWORDs that a
  // later load reads back as signed lengths.
  if (record.formName.empty() || record.width <= 0 || record.height <= 0) return false;
  const WString formKey = m_keyPath + WSTR("\\") + WideToHex4(record.formName);
  // Asked before the writes, because afterwards a key just created could not be told from an older
  // one.
  const bool existed = CCurrentUserRegAccess(formKey).KeyExists();
  if (WriteUserDwordValue(formKey, kFormLength, static_cast<DWORD>(record.height)) &&
      WriteUserDwordValue(formKey, kFormWidth, static_cast<DWORD>(record.width)))
    return true;
  // A new form that got only half its size would stop every later load:
  // take it away again. An existing form keeps what it had.
  if (!existed) m_registry->DeleteSubKey(WideToHex4(record.formName));
  return false;
}

// The result reports the write alone. The reload may still stop early or leave the form out when
// the maximum is reached.
bool CFormLocal::AddForm(const FormRecord& record) {
  if (!WriteSize(record)) return false;
  Load();
  return true;
}

// An existing name leads to the same key, so changing and adding are one operation. A record with
// a new name makes a second key and leaves the old one in place.
bool CFormLocal::UpdateForm(const FormRecord& record) { return AddForm(record); }

bool CFormLocal::DeleteForm(const FormRecord& record) {
  if (record.formName.empty()) return false;
  if (!m_registry->DeleteSubKey(WideToHex4(record.formName))) return false;
  Load();
  return true;
}

// Searches the loaded list, so a form left out because of the maximum is not found. CFormCommon
// asks the spooler afresh instead.
bool CFormLocal::FormNameExists(const WString& name, int32_t formType, DWORD& flags) {
  if (formType != kFormTypeLocal) return false;
  for (const FormRecord& form : m_forms) {
    if (form.formName == name) {
      flags = 0;
      return true;
    }
  }
  return false;
}

bool CFormLocal::CanChangeForm(const FormRecord& /*record*/, int32_t /*accessLevel*/) { return true; }

std::string CFormLocal::MakeOptionName(int32_t n) { return "QVL_" + IntToString(n); }

// ---------------------------------------------------------------------------
// CFormCommon

CFormCommon::CFormCommon(HANDLE printer, int32_t maxCount, WString decimalSeparator)
    : CAbstractForm(printer, kFormTypeCommon, maxCount, std::move(decimalSeparator)),
      m_db(std::make_unique<CFormDBAccess>(printer)),
      m_driverFormNames(kDriverFormNameCount) {
  CDeviceDescription_PlugIn* description = DescriptionOf(printer);
  if (description == nullptr) return;
  // The model's string DLL, through the resource handler of the
  // description's folder (its modules stay mapped for the process).
  CResourceHandler resources(description->GetBaseDirectory());
  // A string that cannot be loaded leaves its entry empty, so the list keeps its fixed length.
  for (size_t i = 0; i < kDriverFormNameCount; ++i) {
    WString text;
    if (resources.LoadDefaultString(description, kIdsDriverFormNameFirst + static_cast<UINT>(i), text))
      m_driverFormNames[i] = text;
  }
}

void CFormCommon::SetDriverFormNames(std::vector<WString> names) {
  names.resize(kDriverFormNameCount);
  m_driverFormNames = std::move(names);
}

bool CFormCommon::IsDriverFormName(const WString& name) const {
  // Unfilled entries of the name list are empty strings, so without this test an empty form name
  // would match one of them.
  if (name.empty()) return false;
  for (const WString& driverName : m_driverFormNames)
    if (driverName == name) return true;
  return false;
}

// The flags are compared as whole values, not bit by bit, so any other value or combination falls
// to the default and is listed.
bool CFormCommon::Qualifies(const WString& name, DWORD flags) const {
  switch (flags) {
    case FORM_BUILTIN:
      return false;
    case FORM_PRINTER:
      return IsDriverFormName(name);
    case FORM_USER:
      // A user form whose name starts with a backslash goes to the other forms; an empty name is
      // tested first so that name[0] is not read from it.
      return name.empty() || name[0] != WCH('\\');
    default:
      return true;
  }
}

// The position serves as both paper id and option number, so the two agree: position 7 gives id 7
// and "QVC_7".
FormRecord CFormCommon::FromFormInfo(const FORM_INFO_1W& form, int32_t position) {
  FormRecord record;
  record.id = position;
  record.formType = kFormTypeCommon;
  record.optionName = MakeOptionName(position);
  record.width = form.Size.cx;
  record.height = form.Size.cy;
  record.formName = CSpoolerFormList::NameOf(form);
  record.flags = form.Flags;
  record.SetImageableRect(form.ImageableArea);
  record.displayName = DisplayNameOf(m_printer, record.formName, m_decimalSeparator, record.width, record.height);
  return record;
}

FORM_INFO_1W CFormCommon::ToFormInfo(const FormRecord& record) {
  FORM_INFO_1W info = {};
  info.Flags = record.flags;
  // The structure borrows the name from the record. It is valid only while that record lives and
  // its form name is unchanged.
  info.pName = const_cast<LPWSTR>(record.formName.c_str());
  info.Size.cx = record.width;
  info.Size.cy = record.height;
  info.ImageableArea = record.ImageableRect();
  return info;
}

bool CFormCommon::Load() {
  CSpoolerFormList spoolerForms;
  // Nothing to enumerate: both lists stay as they were.
  if (!spoolerForms.Load(*m_db)) return false;
  m_forms.clear();
  m_otherForms.clear();
  const DWORD count = spoolerForms.Count();
  // The bound keeps the 1-based position within a signed 32-bit number.
  for (DWORD i = 0; i < count && i < static_cast<DWORD>(std::numeric_limits<int32_t>::max()); ++i) {
    const FORM_INFO_1W& form = *spoolerForms.AtIndex(i);
    // Positions run over the whole enumeration, not over one list. If the spooler gives a built-in
    // form and then two user forms, the listed ones are QVC_2 and QVC_3, and QVC_1 is among the
    // other forms.
    FormRecord record = FromFormInfo(form, static_cast<int32_t>(i) + 1);
    // Qualifying forms beyond the maximum are not dropped; they join the other forms.
    if (static_cast<int32_t>(m_forms.size()) < m_maxCount && Qualifies(record.formName, record.flags))
      m_forms.push_back(std::move(record));
    else
      m_otherForms.push_back(std::move(record));
  }
  return true;
}

bool CFormCommon::AddForm(const FormRecord& record) {
  if (!m_db->AddForm(ToFormInfo(record))) return false;
  Load();
  return true;
}

bool CFormCommon::UpdateForm(const FormRecord& record) {
  if (!m_db->SetForm(record.formName, ToFormInfo(record))) return false;
  Load();
  return true;
}

bool CFormCommon::DeleteForm(const FormRecord& record) {
  if (!m_db->DeleteForm(record.formName)) return false;
  Load();
  return true;
}

// The name must really be absent, since a form of that name would be deleted. The error code is
// read straight after the refusal, before another call can replace it.
bool CFormCommon::MayDeleteForms(const WString& absentName) {
  return m_db->DeleteForm(absentName) || GetLastError() != ERROR_ACCESS_DENIED;
}

// Probes in two steps, first the right to add and then the right to change. The absent name must
// not exist, or the second step would alter that form.
int32_t CFormCommon::AccessLevelWithoutWriting(const WString& absentName) {
  CSpoolerFormList spoolerForms;
  if (!spoolerForms.Load(*m_db)) return kFormAccessNone;
  FormRecord existing;
  // Using a name the spooler already holds makes the add fail as a duplicate even for a user with
  // full rights, so nothing is created.
  existing.formName = CSpoolerFormList::NameOf(*spoolerForms.AtIndex(0));
  // A plausible sheet of 210 by 297 millimetres.
  existing.width = 210000;
  existing.height = 297000;
  existing.SetWholeSheetImageable();
  existing.flags = FORM_USER;
  FORM_INFO_1W info = ToFormInfo(existing);
  if (existing.formName.empty() || (!m_db->AddForm(info) && GetLastError() == ERROR_ACCESS_DENIED))
    return kFormAccessNone;
  // The structure must be built again after this, because it points into the old text of the name.
  existing.formName = absentName;
  info = ToFormInfo(existing);
  if (!m_db->SetForm(absentName, info) && GetLastError() == ERROR_ACCESS_DENIED) return kFormAccessAddOnly;
  return kFormAccessAddChange;
}

// Enumerates the spooler's forms anew, so it also finds forms outside the listed ones and those
// added since the last Load. The flags are set only when the name is found.
bool CFormCommon::FormNameExists(const WString& name, int32_t formType, DWORD& flags) {
  if (formType != kFormTypeCommon) return false;
  CSpoolerFormList spoolerForms;
  if (!spoolerForms.Load(*m_db)) return false;
  const int64_t index = spoolerForms.FindByName(name);
  if (index < 0) return false;
  flags = spoolerForms.AtIndex(index)->Flags;
  return true;
}

bool CFormCommon::CanChangeForm(const FormRecord& record, int32_t accessLevel) {
  // The level that allows adding alone is not enough here.
  if (accessLevel != kFormAccessAddChange) return false;
  if (record.flags == FORM_BUILTIN) return false;
  if (record.flags == FORM_PRINTER) return IsDriverFormName(record.formName);
  return true;
}

// The database access holds its own handle and must follow. The driver form names still come from
// the description of the printer given at construction.
void CFormCommon::SetPrinter(HANDLE printer) {
  CAbstractForm::SetPrinter(printer);
  m_db->SetPrinter(printer);
}

const std::vector<FormRecord>& CFormCommon::GetForms(bool otherList) { return otherList ? m_otherForms : m_forms; }

// GetImageableArea recognises a common form by the leading "QVC", so another prefix would send
// these forms to a different source for their margins.
std::string CFormCommon::MakeOptionName(int32_t n) { return "QVC_" + IntToString(n); }

}  // namespace Qvpf
