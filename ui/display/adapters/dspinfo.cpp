/*
 * Holds what the feature adapters share: the bound feature, its display name and its display state
 * under the constraints. Refresh binds the feature and then brings the states up to date, and
 * derived classes replace the neutral value and option methods near the end.
 */
#include "ui/display/adapters/dspinfo.h"

#include <charconv>
#include <limits>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

// A signed decimal number at the start of the text, held to 32 bits; 0
// when it begins with none.
int32_t SignedNumber(const std::string& text) {
  // Read in 64 bits and then clamped: "12mm" gives 12, "3000000000" gives 2147483647. A leading
  // blank or plus sign is not accepted and gives 0.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // On overflow from_chars leaves the value untouched, so the sign has to be taken from the
    // first character.
    return text.rfind('-', 0) == 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  if (error != std::errc()) return 0;
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

bool CDspInfo::SetFeature(const std::string& feature) {
  if (feature == m_feature) return false;
  m_feature = feature;
  m_displayName.clear();
  if (m_dataMgr == nullptr || !m_dataMgr->GetFeatureDisplayNameString(feature, m_displayName)) m_displayName.clear();
  // The state of the feature bound before does not carry over; without a constraint source it
  // stays normal.
  m_state = kDspNormal;
  return true;
}

bool CDspInfo::UpdateState() {
  ICstHandler* source = GetConstraintSource();
  // With nobody to ask, the state is kept and reported as unchanged.
  if (source == nullptr) return false;
  const DisplayState before = m_state;
  switch (source->GetFeatureConstraintKind(m_feature)) {
    case kCstNormal:
    case kCstShow: m_state = kDspNormal; break;
    case kCstChecked: m_state = kDspChecked; break;
    case kCstDimout: m_state = kDspDisabled; break;
    case kCstHide: m_state = kDspHidden; break;
    default: break;  // the change kinds say nothing about the feature itself
  }
  return m_state != before;
}

bool CDspInfo::Refresh(const std::string& feature) {
  // Binding comes first because the state is asked for by the bound feature's name. The results
  // are kept in variables so that all three steps run; joined directly by ||, the first true would
  // skip the rest.
  const bool bound = SetFeature(feature);
  const bool state = UpdateState();
  const bool options = UpdateOptionStates();
  return bound || state || options;
}

// Neutral answers for a feature without value or options: changes are refused, counts and indexes
// are 0, and setters do nothing.
bool CDspInfo::ChangeValue(CCstMessageCreator*, int32_t) { return false; }
bool CDspInfo::ChangeSelection(CCstMessageCreator*, unsigned) { return false; }
std::string CDspInfo::GetOptionName(unsigned) { return m_optionName; }
WString CDspInfo::GetOptionDisplayName(unsigned) { return m_text; }
OptionState CDspInfo::GetOptionState(unsigned) { return kDspNormal; }
void CDspInfo::SetCurrentIndex(unsigned) {}
unsigned CDspInfo::CountVisibleOptions(unsigned) { return 0; }
unsigned CDspInfo::GetOptionIndexOfVisible(unsigned) { return 0; }
unsigned CDspInfo::FindOption(const WString&) { return 0; }
void CDspInfo::SetText(const WString&) {}
void CDspInfo::SetValue(int32_t) {}

ICstHandler* CDspInfo::GetConstraintSource() {
  // The override wins even when the data manager has a handler of its own.
  if (m_override != nullptr) return m_override;
  return m_dataMgr != nullptr ? m_dataMgr->GetCstHandler() : nullptr;
}

bool CDspInfo::FirstAttributeValue(const std::string& keyword, int32_t& number, std::string* text) {
  if (m_dataMgr == nullptr) return false;
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(m_feature, keyword, values)) || values.empty()) return false;
  // Only the first value of the attribute counts. On failure neither output is touched, so callers
  // must set their own default.
  number = SignedNumber(values.front());
  if (text != nullptr) *text = values.front();
  return true;
}

void CDspInfo::ReadTextLimits(int32_t& maxLength, int32_t& minLength) {
  // A limit that is not given becomes 0, as does one whose text begins with no number.
  if (!FirstAttributeValue("*MaxLength:", maxLength)) maxLength = 0;
  if (!FirstAttributeValue("*MinLength:", minLength)) minLength = 0;
}

}  // namespace Qvpf
