/*
 * Decides from the description's attributes which features a command may touch, and puts the
 * chosen ones back to their defaults. The filters shrink the caller's list in place, so a command
 * chains the ones it needs and passes the rest to ResetFeatures. That method sends each feature
 * down one of three paths: the special pages list, a text, or an option. Attributes are read
 * through two small helpers that also answer for a missing data manager. Name lists that are
 * costly to gather can be kept per description identity for the whole process.
 */
#include "platform/wstring.h"
#include "ui/display/commands/uicmd_defaultbase.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/devicedescription.h"
#include "framework/util/strutil.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {

namespace {

constexpr const char* kOemDataType = "*OEMDataType:";
constexpr const char* kDefaultOption = "DefaultOption";
constexpr const char* kSpecialPagesSummary = "SpecialPagesSummary";

}  // namespace

// The fill runs with the lock held, so a second thread asking for the same identity waits and then
// finds the finished list. A fill that yields nothing is tried again at the next request, since an
// empty list counts as not filled. A fill may use another CDescriptionLists, as the display walks
// do with the hierarchy tabs; the two locks must then be taken in that same order everywhere.
std::vector<std::string>& CDescriptionLists::Get(const std::string& identity, const Fill& fill) {
  CCriticalSection2Guard guard(m_lock);
  std::vector<std::string>& list = m_lists[identity];
  if (list.empty()) fill(list);
  return list;
}

const std::vector<std::string>& CUICmd_DefaultBase::HeaderFooterFeatures() {
  static const std::vector<std::string> features = {
      "HFUserNameToPrint",    "HFUserIDToPrint",  "HFDocNameToPrint", "HFPageNumberToPrint", "HFDateToPrint",
      "HFTimeToPrint",        "HFUserNamePosition", "HFUserIDPosition", "HFDocNamePosition",
      "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition",   "HFFont",              "HFFontSize",
      "HFFontBold",           "HFFontItalic",     "HFFontColor"};
  return features;
}

// An attribute that is present but has no values counts as a failure too, and `value` then keeps
// what the caller put there.
bool CUICmd_DefaultBase::FirstFeatureAttribute(const std::string& feature, const std::string& keyword,
                                               std::string& value) {
  if (m_dataMgr == nullptr) return false;
  std::vector<std::string> values;
  if (m_dataMgr->GetFeatureAttributeList(feature, keyword, values) < 0 || values.empty()) return false;
  value = values.front();
  return true;
}

// Unlike FirstFeatureAttribute, accepts an attribute with an empty value list: presence alone is
// enough for the keyword map test.
bool CUICmd_DefaultBase::HasFeatureAttribute(const std::string& feature, const std::string& keyword) {
  if (m_dataMgr == nullptr) return false;
  std::vector<std::string> values;
  return m_dataMgr->GetFeatureAttributeList(feature, keyword, values) >= 0;
}

// With `noDataKind` "NODATA", a feature without a keyword map passes if its kind is "TEMPORARY" or
// "EXTERNAL", but fails if it is "NODATA" or if no kind can be read.
bool CUICmd_DefaultBase::KeepsData(const std::string& feature, const char* noDataKind) {
  // A feature that the core driver holds always has data of its own.
  if (HasFeatureAttribute(feature, "*GPDKeywordMap:") || HasFeatureAttribute(feature, "*PPDKeywordMap:")) return true;
  std::string kind;
  return FirstFeatureAttribute(feature, kOemDataType, kind) && kind != noDataKind;
}

bool CUICmd_DefaultBase::IsNotTemporary(const std::string& feature) { return KeepsData(feature, "TEMPORARY"); }

bool CUICmd_DefaultBase::IsNotNoData(const std::string& feature) { return KeepsData(feature, "NODATA"); }

bool CUICmd_DefaultBase::IsInvocationFeature(const std::string& feature) {
  std::string value;
  return FirstFeatureAttribute(feature, "*InvocationFeature:", value) && value == "True";
}

bool CUICmd_DefaultBase::DataTypeStartsWith(const std::string& feature, const char* kind) {
  if (m_dataMgr == nullptr) return false;
  CDeviceDescription_PlugIn* description =
      m_dataMgr->GetDeviceModelMgr() ? m_dataMgr->GetDeviceModelMgr()->GetDeviceDescription() : nullptr;
  if (description == nullptr) return false;
  // The cached kinds hold for one description only, so they are dropped as soon as the data
  // manager hands out a different one.
  if (m_dataTypesOf != description) {
    m_dataTypes.clear();
    m_dataTypesOf = description;
  }
  auto known = m_dataTypes.find(feature);
  if (known == m_dataTypes.end()) {
    // Only the kinds asked for are kept: another first item is as good as none.
    std::string dataType;
    std::vector<std::string> items;
    std::string found;
    // The split must give two items or more: a value that is "STR" alone is cached as empty, and
    // ResetFeatures then treats the feature as an option.
    if (FirstFeatureAttribute(feature, "*DataType:", dataType) && description->SplitValueList(dataType.c_str(), items) &&
        items.size() >= 2 && (items.front() == "STR" || items.front() == "BYTE"))
      found = items.front();
    known = m_dataTypes.emplace(feature, std::move(found)).first;
  }
  return !known->second.empty() && known->second == kind;
}

bool CUICmd_DefaultBase::IsStringFeature(const std::string& feature) { return DataTypeStartsWith(feature, "STR"); }

bool CUICmd_DefaultBase::IsByteArrayFeature(const std::string& feature) {
  return DataTypeStartsWith(feature, "BYTE");
}

void CUICmd_DefaultBase::RemoveInvocationFeatures(std::vector<std::string>& features) {
  std::erase_if(features, [this](const std::string& f) { return IsInvocationFeature(f); });
}

void CUICmd_DefaultBase::RemoveNoDataFeatures(std::vector<std::string>& features) {
  std::erase_if(features, [this](const std::string& f) { return !IsNotNoData(f); });
}

void CUICmd_DefaultBase::RemoveTemporaryFeatures(std::vector<std::string>& features) {
  std::erase_if(features, [this](const std::string& f) { return !IsNotTemporary(f); });
}

void CUICmd_DefaultBase::KeepSheetModeFeatures(std::vector<std::string>& features) {
  const bool documentSheet = m_sheetKind == kSheetDocumentProperties;
  std::erase_if(features, [this, documentSheet](const std::string& f) {
    std::string type;
    const bool printerProperty = FirstFeatureAttribute(f, "*Featuretype:", type) && type == "PRINTER_PROPERTY";
    // True means erase. On a document sheet a "PRINTER_PROPERTY" feature gives true == true and
    // goes; on a device sheet any other feature gives false == false and goes.
    return printerProperty == documentSheet;
  });
}

void CUICmd_DefaultBase::RemoveExternalFeatures(std::vector<std::string>& features) {
  std::erase_if(features, [this](const std::string& f) {
    std::string kind;
    // A feature whose kind cannot be read stays in the list, the opposite of KeepsData, where an
    // unreadable kind drops it.
    return FirstFeatureAttribute(f, kOemDataType, kind) && kind == "EXTERNAL";
  });
}

bool CUICmd_DefaultBase::IsHeaderFooterLocked() {
  std::string value;
  // A setting that cannot be read counts as unlocked, so the header and footer features are then
  // reset like the others.
  return m_dataMgr != nullptr && m_dataMgr->GetOptionString("IsEnableChangeHF", value) >= 0 && value == "True";
}

void CUICmd_DefaultBase::RemoveHeaderFooterFeatures(std::vector<std::string>& features) {
  if (!IsHeaderFooterLocked()) return;
  const std::vector<std::string>& locked = HeaderFooterFeatures();
  std::erase_if(features, [&locked](const std::string& f) {
    return std::find(locked.begin(), locked.end(), f) != locked.end();
  });
}

std::string CUICmd_DefaultBase::DescriptionIdentity() const { return DescriptionIdentityOf(m_dataMgr); }

std::string DescriptionIdentityOf(IDataMgr* dataMgr) {
  IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  if (description == nullptr) return std::string();
  const WString folder = description->GetBaseDirectory();
  const DWORD hash = description->GetIdentityHash();
  // Either part is enough to identify a description: no folder with hash 7 gives "#7". The empty
  // result tells callers not to cache.
  if (folder.empty() && hash == 0) return std::string();
  return WideToUtf8(folder) + "#" + std::to_string(hash);
}

void CUICmd_DefaultBase::ResetFeatures(const std::vector<std::string>& features, bool withConstraints) {
  if (m_dataMgr == nullptr) return;
  for (const std::string& feature : features) {
    // Tested ahead of the data type because the pages live in a list of their own, which neither
    // the text nor the option path would empty.
    if (feature == kSpecialPagesSummary) {
      const int32_t documentList = 0;
      CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &documentList);
      if (list == nullptr || !list->DeleteAllAndSync(m_dataMgr)) continue;
      // Only a list that had pages records the deletion (for undo) and is
      // stored again.
      const int32_t allDeleted = kSPModeAllDeleted;
      list->SetMode(&allDeleted);
      list->Store(m_dataMgr);
    } else if (IsStringFeature(feature)) {
      ResetTextToDefault(feature);
    } else {
      ResetOptionToDefault(feature, withConstraints);
    }
  }
}

void CUICmd_DefaultBase::ResetTextToDefault(const std::string& feature) {
  std::string text;
  // The result can be ignored: without a default `text` stays empty, and the feature is cleared.
  FirstFeatureAttribute(feature, kDefaultOption, text);
  // The wide form refuses an empty text, which only the narrow one sets.
  if (text.empty())
    m_dataMgr->SetOptionString(feature, text);
  else
    m_dataMgr->SetOptionWide(feature, Utf8ToWide(text));
}

void CUICmd_DefaultBase::ResetOptionToDefault(const std::string& feature, bool withConstraints) {
  std::string defaultOption;
  // Without a default the option stays as it is, whereas ResetTextToDefault empties the text in
  // that case.
  if (!FirstFeatureAttribute(feature, kDefaultOption, defaultOption)) return;
  // An option that cannot be read is no default either.
  std::string current;
  // The current option is read here, not ahead of the loop, because resolving an earlier feature
  // of the same list may already have changed this one.
  if (SUCCEEDED(m_dataMgr->GetOptionString(feature, current)) && current == defaultOption) return;
  if (withConstraints)
    m_dataMgr->ResolveOptionChange(feature, defaultOption, m_dataMgr->GetCstHandler());
  else
    m_dataMgr->SetOptionString(feature, defaultOption);
}

}  // namespace Qvpf
