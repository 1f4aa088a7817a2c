// CFeature_PaperSize: the two record lists, the option list, the look-ups
// and the option attributes. Reading and writing the option (the DEVMODE
// side) are in papersize_devmode.cpp.
#include "framework/feature/paper/papersize.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/model/devicemodelcontainer.h"
#include "framework/paper/form.h"
#include "framework/paper/formdbaccess.h"
#include "framework/paper/numbertext.h"
#include "framework/util/strutil.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

// The spooler's built-in forms come first in its enumeration; forms added
// to the database follow them.
constexpr DWORD kBuiltInFormCount = 118;

// A size in tenths of a millimetre as hundredths; false, with the outputs
// left alone, when either side does not fit 32 bits.
bool TenthsToHundredths(int32_t tenthsWidth, int32_t tenthsLength, int32_t& width, int32_t& length) {
  // Both products are formed in 64 bits and checked before either output is written, so a failure
  // on one side cannot leave a half-updated pair. A width of 2100 comes out as 210000.
  int32_t w = 0;
  int32_t l = 0;
  if (!FitsInt32(int64_t{tenthsWidth} * 100, w) || !FitsInt32(int64_t{tenthsLength} * 100, l)) return false;
  width = w;
  length = l;
  return true;
}

}  // namespace

// No paper is looked up in this constructor body. The fixed papers and the user forms are read
// when a listing or a look-up first needs them.
CFeature_PaperSize::CFeature_PaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                       const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PaperSize_Common(models, name, manager, node, needOptionUpdate) {}

CFeature_PaperSize::~CFeature_PaperSize() = default;

// ---------------------------------------------------------------------------
// The fixed-paper list

void CFeature_PaperSize::EnsureFixedPaperList() {
  // An empty list is the sign that nothing was built yet, so a build that ended early or found no
  // paper is tried again at the next call. Once it holds a record, this method leaves the list as
  // it is.
  if (m_fixedPapers.empty()) BuildFixedPaperList();
}

void CFeature_PaperSize::BuildFixedPaperList() {
  // Clearing first means that each early return below leaves the list empty, which is what makes
  // EnsureFixedPaperList try again.
  m_fixedPapers.clear();
  if (Manager() == nullptr) return;
  const char** options = nullptr;
  DWORD count = 0;
  if (EnumOptions(&options, &count) != S_OK || options == nullptr) return;

  CFormDBAccess access(Manager()->GetPrinterHandle());
  CSpoolerFormList forms;
  if (!forms.Load(access)) return;

  for (DWORD i = 0; i < count; ++i) {
    if (options[i] == nullptr) continue;
    const std::string option = options[i];
    // FindSpoolerForm answers forms.Count() for "no form", so the range test on the next line must
    // come before AtIndex.
    const DWORD index = FindSpoolerForm(option, forms);
    const FORM_INFO_1W* form = index < forms.Count() ? forms.AtIndex(index) : nullptr;
    if (form != nullptr) {
      // The id is the 1-based position in the spooler's enumeration, the reverse of the step in
      // FindSpoolerForm: a "*dmPaperSize:" of 9 gives index 8 and the record gets id 9 again.
      // RecordMatchesDevmode compares this id with the devmode's paper size.
      m_fixedPapers.push_back(MakeFixedRecord(static_cast<int32_t>(index) + 1, *form, option));
    } else if (option == kSpecifySize) {
      // This is reached when no spooler form was found for the custom option; with a form it would
      // have become a fixed record above.
      m_fixedPapers.push_back(MakeCustomRecord());
    }
    // Any other option without a spooler form is never offered.
  }
}

FormRecord CFeature_PaperSize::MakeFixedRecord(int32_t id, const FORM_INFO_1W& form, const std::string& option) {
  FormRecord record;
  record.id = id;
  record.formName = CSpoolerFormList::NameOf(form);
  record.formType = kFormTypeFixed;
  record.optionName = option;
  int32_t width = 0;
  int32_t length = 0;
  // The size given by the core-specific class wins over the spooler form's own, which serves when
  // that class has no answer. The locals keep a failed call from touching the record.
  if (GetOptionPaperDimension(option, width, length) == S_OK) {
    record.width = width;
    record.height = length;
  } else {
    record.width = form.Size.cx;
    record.height = form.Size.cy;
  }
  // The form's rectangle comes as left, top, right, bottom, while the record is filled in the
  // order left, bottom, right, top. The swap of the second and fourth values turns one order into
  // the other, so the two must be changed together.
  int32_t rect[4] = {form.ImageableArea.left, form.ImageableArea.top, form.ImageableArea.right,
                     form.ImageableArea.bottom};
  SwapTopBottom(rect);
  record.imageableLeft = rect[0];
  record.imageableBottom = rect[1];
  record.imageableRight = rect[2];
  record.imageableTop = rect[3];
  return record;
}

FormRecord CFeature_PaperSize::MakeCustomRecord() {
  FormRecord record;
  record.optionName = kSpecifySize;
  WString name;
  // A missing form name is no error here: the record is still offered, with its form name left at
  // the default.
  if (GetOptionFormName(kSpecifySize, name)) record.formName = name;
  record.id = GetCustomPaperId();
  record.formType = kFormTypeCustom;
  // The sizes stay 0: the custom size is answered from the feature's own
  // members.
  return record;
}

int32_t CFeature_PaperSize::GetOptionDmPaperSize(const std::string& option) {
  std::string text;
  // A missing attribute answers 0, which FindSpoolerForm takes as "no number given" and goes on to
  // search by form name.
  if (!ReadOptionText(option, "*dmPaperSize:", text)) return 0;
  return LeadingDecimalToInt(text);
}

// The paper number is tried first and the form name second. A nonzero number decides alone: when
// it is out of range the answer is "none", without a search by name.
DWORD CFeature_PaperSize::FindSpoolerForm(const std::string& option, const CSpoolerFormList& forms) {
  const DWORD count = forms.Count();
  const int32_t paper = GetOptionDmPaperSize(option);
  if (paper != 0) {
    // A description's number is checked against the enumerated array:
    // zero, negative and too large numbers find no form.
    if (paper < 1 || static_cast<DWORD>(paper) > count) return count;
    return static_cast<DWORD>(paper - 1);
  }
  WString name;
  // An empty name ends the search here, as it could otherwise match a form whose name is empty
  // too.
  if (!GetOptionFormName(option, name) || name.empty()) return count;
  // Forms added to the database first, then the built-in ones.
  for (DWORD i = kBuiltInFormCount; i < count; ++i) {
    // The comparison is exact. When an added form and a built-in one share a name, the added one
    // is found, because its index range is searched first.
    const FORM_INFO_1W* form = forms.AtIndex(i);
    if (form != nullptr && CSpoolerFormList::NameOf(*form) == name) return i;
  }
  // The second bound matters when the enumeration holds fewer forms than the built-in count.
  for (DWORD i = 0; i < kBuiltInFormCount && i < count; ++i) {
    const FORM_INFO_1W* form = forms.AtIndex(i);
    if (form != nullptr && CSpoolerFormList::NameOf(*form) == name) return i;
  }
  return count;
}

// ---------------------------------------------------------------------------
// The user-form list

void CFeature_PaperSize::RefreshUserFormList(bool force) {
  // Without force, forms read earlier are kept. A refresh empties m_userForms, so FormRecord
  // pointers into it that a look-up returned before must not be used afterwards.
  if (!force && m_userFormsRead) return;
  m_userForms.clear();
  // The flag is dropped before the fetch and set again after it, so a missing manager or registry
  // leads to a new attempt at the next look-up.
  m_userFormsRead = false;
  if (Manager() == nullptr) return;
  CForm* registry = GetFormRegistry(Manager());
  if (registry == nullptr) return;
  registry->CollectForms(m_userForms, kFormSelectAll, false);
  m_userFormsRead = true;
  // This step compares against m_fixedPapers, so the fixed list has to be built beforehand. The
  // listing and look-up methods here call EnsureFixedPaperList first; without that, forms already
  // offered as fixed papers would appear a second time.
  if (Manager()->IsDevmodeEmulationOn()) AddOtherSpoolerForms(*registry);
}

void CFeature_PaperSize::AddOtherSpoolerForms(CForm& registry) {
  std::vector<FormRecord> others;
  registry.CollectForms(others, kFormSelectCommon, true);
  for (FormRecord& other : others) {
    bool offeredAsFixed = false;
    // The comparison is by form name, not by option name or id: a fixed record is named after its
    // description option, and its form name is what both sources share.
    for (const FormRecord& fixed : m_fixedPapers) offeredAsFixed = offeredAsFixed || fixed.formName == other.formName;
    if (!offeredAsFixed) m_userForms.push_back(std::move(other));
  }
}

// ---------------------------------------------------------------------------
// The option list

// What the form kinds of one listing share, read when one of them first
// needs it: the devmode-emulation state, the custom-size limits and the
// spooler forms that emulation offers besides the user forms.
struct CFeature_PaperSize::FormListing {
  bool emulation = false;
  // Two flags tell "not tried" from "tried and failed", so limits that cannot be read are asked
  // for once per listing and not once per form kind.
  bool limitsRead = false;
  bool limitsValid = false;
  int32_t maxWidth = 0, minWidth = 0, maxLength = 0, minLength = 0;
  bool othersRead = false;
  std::vector<FormRecord> others;
};

HRESULT CFeature_PaperSize::GetOptionList(const char*** options, DWORD* count, DWORD flags) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  // Only a mask of exactly 0 stands for the default. kPaperListKeepUserForms alone is not 0 and
  // selects no form kind, so the list comes out empty.
  if (flags == 0) flags = kPaperListDefault;
  EnsureFixedPaperList();
  // Each listing fetches the user forms again unless the caller asks to keep them, so forms added
  // since the last listing show up.
  RefreshUserFormList((flags & kPaperListKeepUserForms) == 0);
  // The array handed out is this vector's storage, so it holds until the next listing, while the
  // interned names it points to live on.
  m_optionList.clear();

  // The fixed papers must be added first, because their macro filter runs over the whole of
  // m_optionList and would otherwise also judge the user forms.
  AddFixedPaperOptions(flags);
  std::string shown;
  // Any answer other than "On", a failed read included, hides the Common forms and the other
  // spooler forms. Local forms and the custom size do not depend on it.
  const bool userSizeShown =
      Manager() != nullptr && Manager()->GetOptionString("pfsst_DisplayUserSize", shown) == S_OK && shown == "On";
  FormListing listing;
  listing.emulation = Manager() != nullptr && Manager()->IsDevmodeEmulationOn();
  // This pass and the last one split the Common forms by the otherForms argument, so a record is
  // listed in one of them and not in both. The results of these calls are not checked: when the
  // limits cannot be read, the kinds that need them are missing and the listing still succeeds.
  if (userSizeShown && (flags & kPaperListCommon)) AddFormOptions(m_userForms, kFormTypeCommon, true, false, listing);
  if (flags & kPaperListLocal) AddFormOptions(m_userForms, kFormTypeLocal, true, false, listing);
  // The custom record lives in the fixed-paper list. It is added without the limit check because
  // its stored width and height are 0 and would fail a positive minimum.
  if (flags & kPaperListCustom) AddFormOptions(m_fixedPapers, kFormTypeCustom, false, false, listing);
  if (listing.emulation && userSizeShown && (flags & kPaperListOther))
    AddFormOptions(m_userForms, kFormTypeCommon, true, true, listing);

  *options = m_optionList.data();
  *count = static_cast<DWORD>(m_optionList.size());
  return S_OK;
}

void CFeature_PaperSize::AddFixedPaperOptions(DWORD flags) {
  if (!(flags & kPaperListFixed)) return;
  if (IsOversizedPaperHidden()) {
    std::vector<std::string> excluded;
    // Without the list of papers the device cannot output, none is offered.
    if (!EvaluatePaperMacro(Manager(), "@CM_PaperSize_Fixed_CannotOutput", m_name, excluded)) return;
    for (const FormRecord& record : m_fixedPapers) {
      // Custom records share this list but are skipped here; they are added under their own flag
      // in GetOptionList.
      if (record.formType == kFormTypeFixed && !ContainsText(excluded, record.optionName.c_str()))
        m_optionList.push_back(Intern(record.optionName));
    }
  } else {
    for (const FormRecord& record : m_fixedPapers)
      if (record.formType == kFormTypeFixed) m_optionList.push_back(Intern(record.optionName));
  }
  if (!(flags & kPaperListUnfiltered)) FilterOptionsByMacro(m_name, m_optionList);
}

// Adds the records of one form type to m_optionList. With withinLimits, a record must also fit the
// custom-size limits and be on the side of the other spooler forms that otherForms names. The
// listing carries the limits and those forms from one call to the next.
HRESULT CFeature_PaperSize::AddFormOptions(const std::vector<FormRecord>& list, int32_t formType, bool withinLimits,
                                           bool otherForms, FormListing& listing) {
  if (!withinLimits) {
    for (const FormRecord& record : list)
      if (record.formType == formType) m_optionList.push_back(Intern(record.optionName));
    return S_OK;
  }
  if (!listing.limitsRead) {
    listing.limitsRead = true;
    listing.limitsValid =
        m_limits.Get(Manager(), listing.maxWidth, listing.minWidth, listing.maxLength, listing.minLength);
  }
  if (!listing.limitsValid) return E_FAIL;
  // Without emulation the list of other forms stays empty, so no record counts as a member and a
  // call with otherForms false takes every record of the type.
  if (listing.emulation && !listing.othersRead) {
    listing.othersRead = true;
    if (CForm* registry = GetFormRegistry(Manager())) registry->CollectForms(listing.others, kFormSelectCommon, true);
  }
  for (const FormRecord& record : list) {
    bool member = false;
    for (const FormRecord& other : listing.others) member = member || other == record;
    if (member != otherForms || record.formType != formType) continue;
    // Both ends of each range are included: with a maximum width of 297000, a form 297000 wide is
    // offered and one of 297001 is not. Width and height are each held to their own limits; a form
    // that would fit when turned is left out.
    if (record.width < listing.minWidth || record.width > listing.maxWidth || record.height < listing.minLength ||
        record.height > listing.maxLength)
      continue;
    m_optionList.push_back(Intern(record.optionName));
  }
  return S_OK;
}

bool CFeature_PaperSize::IsOversizedPaperHidden() {
  std::string shown;
  // A failed read or any value but "Off" counts as "not hidden", so the exclusion macro is then
  // not evaluated.
  return Manager() != nullptr && Manager()->GetOptionString("DisplayOversizedPaper", shown) == S_OK && shown == "Off";
}

// ---------------------------------------------------------------------------
// Look-ups

const FormRecord* CFeature_PaperSize::FindRecordByOption(const std::string& option) {
  // The fixed papers are searched first, so the user forms need not be fetched when one of them
  // matches. The pointer returned leads into a member list and holds until that list is rebuilt,
  // for instance by the next GetOptionList that refreshes the user forms.
  EnsureFixedPaperList();
  for (const FormRecord& record : m_fixedPapers)
    if (record.optionName == option) return &record;
  RefreshUserFormList(false);
  for (const FormRecord& record : m_userForms)
    if (record.optionName == option) return &record;
  return nullptr;
}

const FormRecord* CFeature_PaperSize::FindRecordByFormName(const WString& name, bool local) {
  EnsureFixedPaperList();
  if (!local) {
    for (const FormRecord& record : m_fixedPapers)
      if (record.formName == name) return &record;
  }
  RefreshUserFormList(false);
  const int32_t userId = GetUserPaperId();
  for (const FormRecord& record : m_userForms) {
    if (record.formName != name) continue;
    // Per-user forms are recognised by their shared paper id. With local set, a record must carry
    // that id; without it, a record must not, so a Common and a Local form of the same name stay
    // apart.
    if (local == (record.id == userId)) return &record;
  }
  return nullptr;
}

const FormRecord* CFeature_PaperSize::FindRecordForDevmode(const DEVMODEW* devmode, DWORD devmodeSize) {
  EnsureFixedPaperList();
  const FormRecord* custom = nullptr;
  for (const FormRecord& record : m_fixedPapers) {
    if (record.formType == kFormTypeCustom) {
      // The custom record is set aside because it matches by paper id alone, whatever the sheet's
      // size. Tried in turn, it could hide a later record with the same id and the exact size, so
      // it is tested after both lists.
      custom = &record;
      continue;
    }
    if (RecordMatchesDevmode(devmode, devmodeSize, record)) return &record;
  }
  RefreshUserFormList(false);
  for (const FormRecord& record : m_userForms) {
    if (record.formType == kFormTypeCustom) {
      custom = &record;
      continue;
    }
    if (RecordMatchesDevmode(devmode, devmodeSize, record)) return &record;
  }
  if (custom != nullptr && RecordMatchesDevmode(devmode, devmodeSize, *custom)) return custom;
  return nullptr;
}

bool CFeature_PaperSize::RecordMatchesDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const FormRecord& record) {
  // Without the paper-size bit the devmode's paper number carries no meaning, so no record
  // matches.
  if (!TestDmFields(devmode, devmodeSize, kDmPaperSizeBit)) return false;
  const int32_t paper = GetDevmodePaperSize(devmode, devmodeSize);
  if (paper != record.id) return false;
  // The custom and the per-user ids do not single out a sheet, so they need the size comparison
  // below; for other ids the number is enough.
  if (paper != GetCustomPaperId() && paper != GetUserPaperId()) return true;
  if (record.formType == kFormTypeCustom) return true;
  int32_t length = 0;
  int32_t width = 0;
  if (GetDevmodePaperLength(devmode, devmodeSize, length) != S_OK ||
      GetDevmodePaperWidth(devmode, devmodeSize, width) != S_OK)
    return true;
  // The record is in thousandths of a millimetre and the devmode in tenths, hence the division,
  // which drops the rest. A record 215900 wide by 279400 high matches 2159 by 2794, and so would
  // one 215950 wide.
  return record.height / 100 == length && record.width / 100 == width;
}

// ---------------------------------------------------------------------------
// Option attributes

FormRecord CFeature_PaperSize::ComputeImageableArea(const FormRecord& record) {
  // The rules work on a copy, first the base area for the kind of form, then the two margin rules.
  // Each sees what the one before left, so their order affects the result, and their answers are
  // not checked.
  FormRecord area = record;
  if (area.formType != kFormTypeFixed)
    ApplyUserFormMargins(area);
  else
    LoadFixedImageableArea(area);
  ApplyNoMargins(area);
  ApplySpecifiedMargins(area);
  return area;
}

HRESULT CFeature_PaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                               const BYTE** data, DWORD* size) {
  if (option == nullptr || attribute == nullptr) return E_FAIL;
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  std::string what = attribute;

  if (what == "DisplayName") {
    // Under emulation, Fixed and Common papers show the spooler's form name. Local forms and the
    // custom size fall through to the base name.
    if (Manager() != nullptr && Manager()->IsDevmodeEmulationOn()) {
      const FormRecord* record = FindRecordByOption(option);
      if (record == nullptr) return E_FAIL;
      if (record->formType == kFormTypeFixed || record->formType == kFormTypeCommon)
        return m_answers.Wide(option, what, record->formName, type, data, size);
    }
    what = "DisplayNameBase";
  }
  if (what == "DisplayNameBase") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    switch (record->formType) {
      case kFormTypeFixed:
      case kFormTypeCustom:
        // The description feature is asked for "DisplayName", since Fixed and Custom options come
        // from the description. User forms carry their display name in the record.
        return CFeature_PlugIn::GetOptionAttribute(option, "DisplayName", type, data, size);
      case kFormTypeCommon:
      case kFormTypeLocal:
        return m_answers.Wide(option, what, record->displayName, type, data, size);
      default:
        return E_FAIL;
    }
  }
  if (what == "PaperDimension") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    if (record->optionName != kSpecifySize) return m_answers.Size(option, what, record->width, record->height, type, data, size);
    // The custom size is loaded anew at each question, since the record's own sizes are 0.
    // LoadCustomSize also computes the imageable area, so a failure there fails this question too.
    if (!LoadCustomSize()) return E_FAIL;
    return m_answers.Size(option, what, m_customWidth, m_customLength, type, data, size);
  }
  if (what == "ImageableArea") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    if (record->optionName != kSpecifySize) {
      const FormRecord area = ComputeImageableArea(*record);
      const int32_t values[4] = {area.imageableLeft, area.imageableBottom, area.imageableRight, area.imageableTop};
      return m_answers.Rect(option, what, values, type, data, size);
    }
    if (!LoadCustomSize()) return E_FAIL;
    return m_answers.Rect(option, what, m_customArea, type, data, size);
  }
  if (what == "FormID") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    const DWORD id = static_cast<DWORD>(record->id);
    return m_answers.Bytes(option, what, kAttributeDword, &id, sizeof(id), type, data, size);
  }
  if (what == "FormType") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    const int32_t formType = record->formType;
    return m_answers.Bytes(option, what, kAttributeInt, &formType, sizeof(formType), type, data, size);
  }
  if (what == "FormName") {
    const FormRecord* record = FindRecordByOption(option);
    if (record == nullptr) return E_FAIL;
    return m_answers.Wide(option, what, record->formName, type, data, size);
  }
  return CFeature_PlugIn::GetOptionAttribute(option, attribute, type, data, size);
}

bool CFeature_PaperSize::ReadOptionText(const std::string& option, const char* attribute, std::string& text) {
  if (Manager() == nullptr) return false;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // A successful call without data counts as absent, so the text is left untouched and
  // AttributeText gets no null pointer.
  if (Manager()->GetOptionAttribute(m_name, option.c_str(), attribute, &type, &data, &size) != S_OK ||
      data == nullptr)
    return false;
  text = AttributeText(type, data, size);
  return true;
}

// ---------------------------------------------------------------------------
// Geometry helpers

void CFeature_PaperSize::SwapTopBottom(int32_t (&rect)[4]) { std::swap(rect[1], rect[3]); }

int32_t CFeature_PaperSize::LengthToPoints(int32_t value, int32_t divisor, bool round) {
  if (divisor == 0) return 0;
  // The value becomes tenths of a millimetre, then tenths of a point (720 to 254), then points.
  // With divisor 1000, 297000 gives 2970, then 8418, which is 842 rounded and 841 cut off. Working
  // on the magnitude makes negative lengths round like positive ones.
  const int64_t t = int64_t{value} * 10 / divisor;
  const int64_t magnitude = ((t < 0 ? -t : t) * 720 / 254 + (round ? 5 : 0)) / 10;
  int32_t points = 0;
  FitsInt32(t < 0 ? -magnitude : magnitude, points);
  return points;
}

int32_t CFeature_PaperSize::PointsToLength(int32_t points, int32_t factor, bool round) {
  const int64_t p = points;
  // The way back from points, again through tenths of a millimetre: 842 points give 29703, rounded
  // to 2970 tenths, and a factor of 1000 makes that 297000.
  const int64_t magnitude = ((p < 0 ? -p : p) * 2540 / 72 + (round ? 5 : 0)) / 10;
  const int64_t tenths = p < 0 ? -magnitude : magnitude;
  int64_t length = tenths * factor / 10;
  // A result beyond 32 bits is held at the nearest limit, so the cast below does not wrap it.
  if (length > INT32_MAX) length = INT32_MAX;
  if (length < INT32_MIN) length = INT32_MIN;
  return static_cast<int32_t>(length);
}

bool CFeature_PaperSize::LoadCustomSize() {
  // The dimension comes first, so that the core-specific area computation finds the current width
  // and length in the members.
  if (!LoadCustomDimension()) return false;
  return ComputeCustomImageableArea();
}

bool CFeature_PaperSize::LoadCustomDimension() {
  int32_t width = 0;
  int32_t length = 0;
  // When the manager is set up for the UI, the size comes from the custom-page options; otherwise,
  // or without a manager, from the devmode fields.
  const bool read = Manager() != nullptr && Manager()->IsInitializedForUI() ? GetCustomPageOptions(width, length)
                                                                            : GetPublicPaperDimension(width, length);
  // A sheet without width or length is no custom size.
  if (!read || width <= 0 || length <= 0) return false;
  // The members change only once both sides are known to be positive, so a failed load keeps the
  // previous size.
  m_customWidth = width;
  m_customLength = length;
  return true;
}

// By default these four rules leave the record alone and report success, so ComputeImageableArea
// returns the base area until a derived class overrides one.
bool CFeature_PaperSize::ApplyUserFormMargins(FormRecord&) { return true; }
bool CFeature_PaperSize::LoadFixedImageableArea(FormRecord&) { return true; }
bool CFeature_PaperSize::ApplyNoMargins(FormRecord&) { return true; }
bool CFeature_PaperSize::ApplySpecifiedMargins(FormRecord&) { return true; }

bool CFeature_PaperSize::GetPublicPaperDimension(int32_t& width, int32_t& length) {
  int32_t tenthsLength = 0;
  int32_t tenthsWidth = 0;
  // The null devmode stands for the bound one. Both fields must be readable, and the outputs are
  // written only after the conversion succeeds.
  if (GetDevmodePaperLength(nullptr, 0, tenthsLength) != S_OK) return false;
  if (GetDevmodePaperWidth(nullptr, 0, tenthsWidth) != S_OK) return false;
  return TenthsToHundredths(tenthsWidth, tenthsLength, width, length);
}

bool CFeature_PaperSize::GetCustomPageOptions(int32_t& width, int32_t& length) {
  if (Manager() == nullptr) return false;
  int32_t tenthsWidth = 0;
  int32_t tenthsLength = 0;
  if (Manager()->GetOptionInt("CustomPageWidth", tenthsWidth) != S_OK) return false;
  if (Manager()->GetOptionInt("CustomPageLength", tenthsLength) != S_OK) return false;
  return TenthsToHundredths(tenthsWidth, tenthsLength, width, length);
}

// RecordMatchesDevmode and FindRecordByFormName go through this virtual method, so an override
// changes which records count as per-user forms in both.
int32_t CFeature_PaperSize::GetUserPaperId() { return kUserPaperId; }

}  // namespace Qvpf
