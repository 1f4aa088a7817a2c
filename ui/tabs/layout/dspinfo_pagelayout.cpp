/*
 * Maps a radio group onto an option that can also hold a value the group does not list. SetFeature
 * builds the entries, ReadValue selects one from the stored option, and WriteValue and
 * ChangeSelection carry a choice back. The stored option is read anew each time, because m_current
 * alone cannot tell entry 0 from a booklet.
 */
#include "platform/wstring.h"
#include "ui/tabs/layout/dspinfo_pagelayout.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

constexpr const char* kBooklet = "Booklet";

std::string CurrentOption(IDataMgr* dataMgr, const std::string& feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

}  // namespace

bool CDspInfo_PageLayout::SetFeature(const std::string& feature) {
  if (!CDspInfo::SetFeature(feature)) return false;
  ClearOptions();
  if (m_dataMgr == nullptr) return true;
  std::vector<std::string> names;
  m_dataMgr->GetOptionNames(m_feature, names, 0);
  // Names A, "Booklet", B become the entries B, A, so an entry's index is not its index in the
  // description.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (*it == kBooklet) continue;
    WString displayName;
    if (!m_dataMgr->GetOptionDisplayNameString(m_feature, *it, displayName)) displayName.clear();
    AddOption(*it, displayName, kDspNormal);
  }
  return true;
}

bool CDspInfo_PageLayout::ReadValue() {
  if (m_dataMgr == nullptr) return false;
  const std::string current = CurrentOption(m_dataMgr, m_feature);
  unsigned index = 0;
  for (unsigned i = 0; i < m_options.size(); ++i) {
    if (m_options[i].keyword == current) {
      index = i;
      break;
    }
  }
  // The result tells whether the selected entry moved, not whether the option did: going from
  // entry 0 to "Booklet" returns false.
  if (index == m_current) return false;
  m_current = index;
  return true;
}

bool CDspInfo_PageLayout::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  const std::string current = CurrentOption(m_dataMgr, m_feature);
  // Tested before m_current, so the booklet setting wins over the selected button.
  if (HasCurrentOption(m_dataMgr, "BookletLayout", "On")) {
    if (current != kBooklet) m_dataMgr->SetOptionString(m_feature, kBooklet);
    return true;
  }
  if (m_current >= m_options.size()) return false;
  const std::string& keyword = m_options[m_current].keyword;
  if (keyword == current) return false;
  m_dataMgr->SetOptionString(m_feature, keyword);
  return true;
}

bool CDspInfo_PageLayout::ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) {
  const unsigned index = GetOptionIndexOfVisible(visibleIndex);
  if (index != m_current || ShowsCurrentOption() || index >= m_options.size() || m_dataMgr == nullptr)
    return CDspInfo_Select::ChangeSelection(creator, visibleIndex);
  // Reached when the option is "Booklet" and entry 0 is chosen: the index equals m_current, yet
  // the option still has to change.
  return m_dataMgr->ChangeOptionByAction(m_feature, m_options[index].keyword, GetConstraintSource(), creator);
}

bool CDspInfo_PageLayout::ShowsCurrentOption() {
  if (m_dataMgr == nullptr || m_current >= m_options.size()) return false;
  return CurrentOption(m_dataMgr, m_feature) == m_options[m_current].keyword;
}

}  // namespace Qvpf
