#include "ui/display/adapters/dspinfo_select.h"

#include <typeinfo>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/feature/customizeinfo.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "ui/display/adapters/createdspinfo.h"

namespace Qvpf {

bool CDspInfo_Select::SetFeature(const std::string& feature) {
  const bool bound = CDspInfo::SetFeature(feature);
  if (!bound && m_dataMgr != nullptr) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (SUCCEEDED(m_dataMgr->GetFeatureAttribute(feature.c_str(), "NeedOptionUpdate", &type, &data, &size)) &&
        data != nullptr && size >= 1 && data[0] == 0)
      return false;
  }
  const bool rebuilt = RebuildOptions();
  return bound || rebuilt;
}

namespace {

// Calls visit(keyword, display name) for each option of the manager's
// array of `feature`, in order, while it answers true; false when the
// manager has no array for it. A name without a display name has an empty
// one.
template <class Visit>
bool VisitListedOptions(CDeviceModelMgr& manager, const std::string& feature, Visit&& visit) {
  const char** names = nullptr;
  DWORD count = 0;
  if (manager.GetOptionArray(feature.c_str(), &names, &count, 0) != S_OK) return false;
  for (DWORD i = 0; names != nullptr && i < count; ++i) {
    if (names[i] == nullptr) continue;
    const WCHAR* display = nullptr;
    if (manager.GetOptionDisplayName(feature.c_str(), names[i], &display) != S_OK || display == nullptr)
      display = WSTR("");
    if (!visit(names[i], display)) break;
  }
  return true;
}

}  // namespace

bool CDspInfo_Select::CollectOptions(std::vector<OptionEntry>& options) {
  if (m_dataMgr == nullptr) return false;
  // The plug-in's own data manager forwards to the manager, whose arrays
  // are read in place: the names were copied into a list first, each name
  // again into its entry.
  if (CDeviceModelMgr* manager = ForwardedModelMgr(m_dataMgr))
    return VisitListedOptions(*manager, m_feature, [&](const char* keyword, const WCHAR* display) {
      OptionEntry& entry = options.emplace_back();
      entry.keyword = keyword;
      entry.displayName = display;
      return true;
    });
  std::vector<std::string> names;
  if (FAILED(m_dataMgr->GetOptionNames(m_feature, names, 0))) return false;
  for (std::string& name : names) {
    OptionEntry entry;
    if (!m_dataMgr->GetOptionDisplayNameString(m_feature, name, entry.displayName)) entry.displayName.clear();
    entry.keyword = std::move(name);
    options.push_back(std::move(entry));
  }
  return true;
}

bool CDspInfo_Select::ListedOptionsMatch() {
  // Only the list this class collects itself is the manager's list as it
  // stands; an adapter that collects its own is compared by collecting.
  if (typeid(*this) != typeid(CDspInfo_Select)) return false;
  CDeviceModelMgr* manager = ForwardedModelMgr(m_dataMgr);
  if (manager == nullptr) return false;
  size_t at = 0;
  bool same = true;
  if (!VisitListedOptions(*manager, m_feature, [&](const char* keyword, const WCHAR* display) {
        same = at < m_options.size() && m_options[at].keyword == keyword && m_options[at].displayName == display;
        ++at;
        return same;
      }))
    return false;
  return same && at == m_options.size();
}

bool CDspInfo_Select::RebuildOptions() {
  // A refresh asks this of every list; most find it as it was, which the
  // manager's own arrays tell without copying a name. An empty list (the
  // first binding) is collected straight away.
  if (!m_options.empty() && ListedOptionsMatch()) return false;
  std::vector<OptionEntry> collected;
  if (!CollectOptions(collected)) return false;
  bool same = collected.size() == m_options.size();
  for (size_t i = 0; same && i < collected.size(); ++i) {
    same = collected[i].keyword == m_options[i].keyword && collected[i].displayName == m_options[i].displayName;
  }
  if (same) return false;
  m_options = std::move(collected);
  return true;
}

bool CDspInfo_Select::UpdateOptionStates() {
  CCstOptionsInfo constrained;
  if (ICstHandler* source = GetConstraintSource()) source->CollectConstrainedOptions(nullptr, 0, m_feature, constrained);
  const std::vector<ConstrainedOption>& items = constrained.GetOptions();
  IDeviceModelMgr* manager = m_dataMgr != nullptr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
  int warnings = -1;  // asked once, when a kind needs it
  auto warningsOn = [&] {
    if (warnings < 0) warnings = manager != nullptr && IsWarningDisplayEnabled(manager) ? 1 : 0;
    return warnings == 1;
  };
  bool changed = false;
  for (OptionEntry& entry : m_options) {
    const OptionState before = entry.state;
    const ConstrainedOption* item = nullptr;
    for (const ConstrainedOption& candidate : items) {
      if (candidate.option == entry.keyword) {
        item = &candidate;
        break;
      }
    }
    if (item == nullptr) {
      entry.state = kDspNormal;
    } else {
      switch (item->kind) {
        case kCstSilentChange: entry.state = kDspSilentChange; break;
        case kCstChange: entry.state = warningsOn() ? kDspChangeNotice : kDspSilentChange; break;
        case kCstSelectionChange: entry.state = warningsOn() ? kDspAsk : kDspSilentChange; break;
        case kCstSelection: entry.state = kDspAsk; break;
        case kCstNotAllow: entry.state = kDspNotAllowed; break;
        case kCstShow: entry.state = kDspNormal; break;
        case kCstDimout: entry.state = kDspDisabled; break;
        case kCstHide:
          // The customized default a locked feature keeps stays shown.
          if (!CCustomizeInfo(manager, nullptr).IsLockedToOption(m_feature, entry.keyword)) entry.state = kDspHidden;
          break;
        default: break;  // 0 and 7 leave the state as it was
      }
    }
    changed = changed || entry.state != before;
  }
  return changed;
}

bool CDspInfo_Select::ReadValue() {
  std::string option;
  if (m_dataMgr != nullptr && FAILED(m_dataMgr->GetOptionString(m_feature, option))) option.clear();
  unsigned index = 0;
  for (size_t i = 0; i < m_options.size(); ++i) {
    if (m_options[i].keyword == option) {
      index = static_cast<unsigned>(i);
      break;
    }
  }
  if (index == m_current) return false;
  m_current = index;
  return true;
}

bool CDspInfo_Select::WriteValue() {
  if (m_dataMgr == nullptr || m_current >= m_options.size()) return false;
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(m_feature, option))) option.clear();
  const std::string& keyword = m_options[m_current].keyword;
  if (option == keyword) return false;
  m_dataMgr->SetOptionString(m_feature, keyword);
  return true;
}

bool CDspInfo_Select::ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) {
  const unsigned index = GetOptionIndexOfVisible(visibleIndex);
  if (index == m_current || index >= m_options.size() || m_dataMgr == nullptr) return false;
  m_current = index;
  return m_dataMgr->ChangeOptionByAction(m_feature, m_options[index].keyword, GetConstraintSource(), creator);
}

std::string CDspInfo_Select::GetOptionName(unsigned index) {
  return index < m_options.size() ? m_options[index].keyword : std::string();
}

WString CDspInfo_Select::GetOptionDisplayName(unsigned index) {
  return index < m_options.size() ? m_options[index].displayName : WString();
}

OptionState CDspInfo_Select::GetOptionState(unsigned index) {
  return index < m_options.size() ? m_options[index].state : kDspNormal;
}

unsigned CDspInfo_Select::CountVisibleOptions(unsigned count) {
  unsigned visible = 0;
  for (size_t i = 0; i < m_options.size() && i < count; ++i) {
    if (m_options[i].state != kDspHidden) ++visible;
  }
  return visible;
}

unsigned CDspInfo_Select::GetOptionIndexOfVisible(unsigned visible) {
  unsigned seen = 0;
  for (size_t i = 0; i < m_options.size(); ++i) {
    if (m_options[i].state == kDspHidden) continue;
    if (seen++ == visible) return static_cast<unsigned>(i);
  }
  return 0;
}

unsigned CDspInfo_Select::FindOption(const WString& displayName) {
  for (size_t i = 0; i < m_options.size(); ++i) {
    if (m_options[i].displayName == displayName) return static_cast<unsigned>(i);
  }
  return 0;
}

unsigned CDspInfo_Select::GetNextSelectableOption() {
  const size_t count = m_options.size();
  // A current index past the list (a text adapter's "no option") visits
  // every entry once instead of waiting to come back to it.
  for (size_t step = 1; step <= count; ++step) {
    const size_t index = (m_current + step) % count;
    if (index == m_current) break;
    const OptionState state = m_options[index].state;
    if (state == kDspNormal || state == kDspSilentChange) return static_cast<unsigned>(index);
  }
  return m_current;
}

void CDspInfo_Select::AddOption(const std::string& keyword, const WString& displayName, OptionState state) {
  m_options.push_back({keyword, displayName, state});
}

void CDspInfo_Select::ClearOptions() {
  if (m_options.empty()) return;
  m_options.clear();
  m_current = 0;
}

}  // namespace Qvpf
