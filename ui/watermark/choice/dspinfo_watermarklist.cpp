/*
 * Keeps the options of a select adapter in step with the watermark list. SetFeature builds them,
 * UpdateOptionStates rebuilds them when the names differ, ReadValue finds the current one by name
 * and ChangeSelection loads the chosen one. The index arithmetic rests on option 0 being the
 * default entry and option i + 1 holding name i, so the options must be built before a value is
 * read.
 */
#include "ui/watermark/choice/dspinfo_watermarklist.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"

namespace Qvpf {

CDspInfo_WaterMarkList::CDspInfo_WaterMarkList(IDataMgr* dataMgr)
    : CDspInfo_Select(dataMgr, nullptr), m_list(CWaterMarkList::GetInstance(dataMgr)) {}

bool CDspInfo_WaterMarkList::SetFeature(const std::string& feature) {
  // Calls CDspInfo directly, past CDspInfo_Select, so the options come from BuildOptions alone.
  if (!CDspInfo::SetFeature(feature)) return false;
  ClearOptions();
  BuildOptions();
  return true;
}

WString CDspInfo_WaterMarkList::DefaultDisplayName() {
  std::vector<std::string> values;
  WString name;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(m_feature, "DefaultOption", values)) || values.empty() ||
      !m_dataMgr->GetOptionDisplayNameString(m_feature, values.front(), name))
    name.clear();
  return name;
}

void CDspInfo_WaterMarkList::BuildOptions() {
  std::vector<WString> names;
  if (m_list == nullptr || FAILED(m_list->GetNames(names))) names.clear();
  AddOption(std::string(), DefaultDisplayName(), kDspNormal);
  for (const WString& name : names) AddOption(std::string(), name, kDspNormal);
}

bool CDspInfo_WaterMarkList::UpdateOptionStates() {
  std::vector<WString> names;
  if (m_list == nullptr || FAILED(m_list->GetNames(names))) names.clear();
  // The extra one is option 0, which is not in the list: three names need four options. Comparing
  // the sizes first also keeps m_options[i + 1] in range below.
  bool same = names.size() + 1 == m_options.size();
  for (size_t i = 0; same && i < names.size(); ++i) same = names[i] == m_options[i + 1].displayName;
  if (same) return false;
  ClearOptions();
  BuildOptions();
  return true;
}

bool CDspInfo_WaterMarkList::ReadValue() {
  WString name;
  if (FAILED(m_dataMgr->GetOptionWide(m_nameFeature, name))) name.clear();
  unsigned index = 0;
  // The search starts at 1, so a watermark is never matched with the default entry's display name.
  // Of two equal names the first wins.
  for (unsigned i = 1; i < m_options.size() && !name.empty(); ++i) {
    if (m_options[i].displayName == name) {
      index = i;
      break;
    }
  }
  if (index == 0) {
    // A name that no option bears (an empty one too) leaves no watermark.
    if (m_list != nullptr) m_list->LoadWatermark(m_dataMgr, WSTR(""));
    InitWatermarkPreviewSettings(m_dataMgr);
  }
  // The answer only tells whether the index moved; the empty load above runs even when index 0 was
  // current already.
  if (index == m_current) return false;
  m_current = index;
  return true;
}

bool CDspInfo_WaterMarkList::ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) {
  const unsigned index = GetOptionIndexOfVisible(visibleIndex);
  if (index == m_current) return false;
  m_current = index;
  // Index 0 and an index past the end both give the empty name, which ReadValue also loads for no
  // watermark.
  const WString name = index == 0 || index >= m_options.size() ? WString() : m_options[index].displayName;
  if (m_list != nullptr) m_list->LoadWatermark(m_dataMgr, name);
  m_dataMgr->ChangeOptionByAction(m_feature, "None", GetConstraintSource(), creator);
  return true;
}

}  // namespace Qvpf
