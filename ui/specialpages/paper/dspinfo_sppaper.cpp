/*
 * Supplies the option lists of the special-page paper choices. One adapter only rewrites the name
 * of the custom size; the other also keeps an extra entry at index 0 that stands for a separate
 * flag. Reading looks at the flag before the feature, and writing sets the flag before the base
 * class touches the feature, so the two stay in step.
 */
#include "ui/specialpages/paper/dspinfo_sppaper.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {

WString SPPaperOptionDisplayName(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                                        const WString& displayName) {
  if (option != "SpecifySize" || dataMgr == nullptr) return displayName;
  // The length test keeps the unsigned subtraction from wrapping on a short name. "SPPaperSize2nd"
  // passes and selects the second side's width and length.
  const bool second = feature.size() > 3 && feature.compare(feature.size() - 3, 3, "2nd") == 0;
  int32_t width = 0, length = 0;
  // A dimension that cannot be read counts as 0, so a name is still composed.
  if (FAILED(dataMgr->GetOptionInt(second ? "SPCustomPageWidth2nd" : "SPCustomPageWidth", width))) width = 0;
  if (FAILED(dataMgr->GetOptionInt(second ? "SPCustomPageLength2nd" : "SPCustomPageLength", length))) length = 0;
  // The stored tenths of a millimetre are cut to whole millimetres: 2159 shows as 215.
  return ComposeCustomSizeName(displayName, width / 10, length / 10);
}

WString CDspInfo_SPPaper::GetOptionDisplayName(unsigned index) {
  if (index >= m_options.size()) return {};
  m_customName = SPPaperOptionDisplayName(m_dataMgr, m_feature, m_options[index].keyword, m_options[index].displayName);
  return m_customName;
}

bool CDspInfo_NoChange::SetFeature(const std::string& feature) {
  const bool changed = CDspInfo_Select::SetFeature(feature);
  // The flag's name follows the feature, so "SPPaperSize" gives "SPPaperSizeNoChange". It must be
  // renewed whenever the bound feature changes.
  if (changed) m_noChangeFeature = m_feature + kNoChangeOption;
  return changed;
}

// The entry stands in front of the options in the collected list itself,
// so that a rebuild compares like with like.
bool CDspInfo_NoChange::CollectOptions(std::vector<OptionEntry>& options) {
  if (!CDspInfo_Select::CollectOptions(options)) return false;
  WString text;
  if (m_dataMgr == nullptr || !m_dataMgr->LoadDescriptionString(kNoChangeString, text)) text.clear();
  // This moves each real option up by one. ReadValue, WriteValue and ChangeSelection rely on index
  // 0 being this entry, also when its text could not be loaded.
  options.insert(options.begin(), OptionEntry{kNoChangeOption, text, kDspNormal});
  return true;
}

bool CDspInfo_NoChange::FlagIsOn() { return HasCurrentOption(m_dataMgr, m_noChangeFeature, kOn); }

bool CDspInfo_NoChange::ReadValue() {
  if (FlagIsOn()) {
    // The result tells whether the selection moved, not whether the flag is on.
    const bool moved = m_current != 0;
    m_current = 0;
    return moved;
  }
  return CDspInfo_Select::ReadValue();
}

bool CDspInfo_NoChange::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  if (m_current == 0) {
    if (FlagIsOn()) return false;
    m_dataMgr->SetOptionString(m_noChangeFeature, kOn);
    return true;
  }
  // A real option ends "no change" before the base class writes the feature; a flag left "On"
  // would make the next ReadValue go back to index 0.
  m_dataMgr->SetOptionString(m_noChangeFeature, kOff);
  return CDspInfo_Select::WriteValue();
}

bool CDspInfo_NoChange::ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) {
  // The position in the visible list can differ from the index in the full list, so it is
  // translated before comparing. The base class below gets the visible position, as it was passed
  // in.
  const unsigned index = GetOptionIndexOfVisible(visibleIndex);
  if (index == m_current || m_dataMgr == nullptr) return false;
  if (index == 0) {
    m_current = 0;
    m_dataMgr->SetOptionString(m_noChangeFeature, kOn);
    return true;
  }
  m_dataMgr->SetOptionString(m_noChangeFeature, kOff);
  return CDspInfo_Select::ChangeSelection(creator, visibleIndex);
}

WString CDspInfo_NoChange::GetOptionDisplayName(unsigned index) {
  if (index >= m_options.size()) return {};
  m_customName = SPPaperOptionDisplayName(m_dataMgr, m_feature, m_options[index].keyword, m_options[index].displayName);
  return m_customName;
}

}  // namespace Qvpf
