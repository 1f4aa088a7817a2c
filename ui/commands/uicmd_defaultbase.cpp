/*
 * Narrows lists of feature names by the attributes their description gives them, and by the header
 * and footer lock. The Remove and Keep methods edit the caller's vector in place and preserve the
 * order of what stays. They judge each name by itself and only read the data manager and the sheet
 * kind, so they can be applied in any order. A missing attribute does not mean the same to all of
 * them: some filters then drop the feature, others keep it.
 */
#include "ui/commands/uicmd_defaultbase.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/devicedescription.h"

namespace Qvpf {

namespace {

constexpr const char* kOemDataType = "*OEMDataType:";

}  // namespace

const std::vector<std::string>& CUICmd_DefaultBase::HeaderFooterFeatures() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const std::vector<std::string> features = {
      "HFUserNameToPrint",    "HFUserIDToPrint",  "HFDocNameToPrint", "HFPageNumberToPrint", "HFDateToPrint",
      "HFTimeToPrint",        "HFUserNamePosition", "HFUserIDPosition", "HFDocNamePosition",
      "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition",   "HFFont",              "HFFontSize",
      "HFFontBold",           "HFFontItalic",     "HFFontColor"};
  return features;
}

bool CUICmd_DefaultBase::FirstFeatureAttribute(const std::string& feature, const std::string& keyword,
                                               std::string& value) {
  if (m_dataMgr == nullptr) return false;
  std::vector<std::string> values;
  // A negative result is a failed call. In that case, and for an empty list, value is left as the
  // caller had it.
  if (m_dataMgr->GetFeatureAttributeList(feature, keyword, values) < 0 || values.empty()) return false;
  value = values.front();
  return true;
}

bool CUICmd_DefaultBase::HasFeatureAttribute(const std::string& feature, const std::string& keyword) {
  if (m_dataMgr == nullptr) return false;
  std::vector<std::string> values;
  // Success of the call is enough: unlike FirstFeatureAttribute, an attribute with an empty list
  // counts as present.
  return m_dataMgr->GetFeatureAttributeList(feature, keyword, values) >= 0;
}

bool CUICmd_DefaultBase::KeepsData(const std::string& feature, const char* noDataKind) {
  // A feature that the core driver holds always has data of its own.
  if (HasFeatureAttribute(feature, "*GPDKeywordMap:") || HasFeatureAttribute(feature, "*PPDKeywordMap:")) return true;
  std::string kind;
  // A feature with neither keyword map nor data type gives false, so RemoveNoDataFeatures and
  // RemoveTemporaryFeatures both drop it. One of type "TEMPORARY" without a keyword map fails
  // IsNotTemporary but passes IsNotNoData.
  return FirstFeatureAttribute(feature, kOemDataType, kind) && kind != noDataKind;
}

bool CUICmd_DefaultBase::IsNotTemporary(const std::string& feature) { return KeepsData(feature, "TEMPORARY"); }

bool CUICmd_DefaultBase::IsNotNoData(const std::string& feature) { return KeepsData(feature, "NODATA"); }

bool CUICmd_DefaultBase::IsInvocationFeature(const std::string& feature) {
  std::string value;
  return FirstFeatureAttribute(feature, "*InvocationFeature:", value) && value == "True";
}

bool CUICmd_DefaultBase::DataTypeStartsWith(const std::string& feature, const char* kind) {
  std::string dataType;
  // This also returns for a null data manager, which is why m_dataMgr can be used below without a
  // test.
  if (!FirstFeatureAttribute(feature, "*DataType:", dataType)) return false;
  std::vector<std::string> items;
  CDeviceDescription_PlugIn* description =
      m_dataMgr->GetDeviceModelMgr() ? m_dataMgr->GetDeviceModelMgr()->GetDeviceDescription() : nullptr;
  if (description == nullptr || !description->SplitValueList(dataType.c_str(), items)) return false;
  // The first item must equal the kind exactly, and a second item must follow: a type of "STR"
  // alone is not accepted.
  return items.size() >= 2 && items.front() == kind;
}

bool CUICmd_DefaultBase::IsStringFeature(const std::string& feature) { return DataTypeStartsWith(feature, "STR"); }

bool CUICmd_DefaultBase::IsByteArrayFeature(const std::string& feature) {
  return DataTypeStartsWith(feature, "BYTE");
}

void CUICmd_DefaultBase::RemoveInvocationFeatures(std::vector<std::string>& features) {
  // A feature without the attribute stays in the list, and so does every feature when there is no
  // data manager.
  std::erase_if(features, [this](const std::string& f) { return IsInvocationFeature(f); });
}

void CUICmd_DefaultBase::RemoveNoDataFeatures(std::vector<std::string>& features) {
  // Drops what KeepsData cannot confirm as well as what is marked "NODATA"; without a data manager
  // the list ends up empty.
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
    // True erases the feature. The document sheet loses the printer properties, and a sheet of
    // another kind keeps nothing else. A feature without a "*Featuretype:" counts as a document
    // feature: it stays on the document sheet and goes from the others.
    return printerProperty == documentSheet;
  });
}

void CUICmd_DefaultBase::RemoveExternalFeatures(std::vector<std::string>& features) {
  std::erase_if(features, [this](const std::string& f) {
    std::string kind;
    // Keyword maps are not consulted here, so a feature held by the core driver goes too if its
    // type is "EXTERNAL". One without a type stays.
    return FirstFeatureAttribute(f, kOemDataType, kind) && kind == "EXTERNAL";
  });
}

bool CUICmd_DefaultBase::IsHeaderFooterLocked() {
  std::string value;
  // Anything but a readable "True" counts as not locked, including a missing data manager.
  return m_dataMgr != nullptr && m_dataMgr->GetOptionString("IsEnableChangeHF", value) >= 0 && value == "True";
}

void CUICmd_DefaultBase::RemoveHeaderFooterFeatures(std::vector<std::string>& features) {
  if (!IsHeaderFooterLocked()) return;
  const std::vector<std::string>& locked = HeaderFooterFeatures();
  // Names are compared whole and with case, so only the exact names of the shared list are
  // removed.
  std::erase_if(features, [&locked](const std::string& f) {
    return std::find(locked.begin(), locked.end(), f) != locked.end();
  });
}

}  // namespace Qvpf
