/*
 * Puts a map of pending option values in front of the device-model manager, so that trial changes
 * show up in later reads without reaching the device. Option reads try the map first; feature,
 * list and attribute reads go straight to the manager and give E_FAIL without one. While a read
 * log is installed, manager answers are recorded in it, and steps that a later replay could not
 * reproduce mark it unusable. StillAnswers replays such a log through the same read methods and
 * compares results and texts, which lets a handler keep a remembered collection.
 */
#include "framework/constraint/cstdmm.h"

#include "framework/manager/devicemodelmgr.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

// The two early returns are not logged: for a given view their answer cannot change, so a replay
// would have nothing to check.
bool CCstDMM::IsFeatureKnown(const std::string& feature) {
  // The page order is answered by the core driver but never listed.
  if (feature == "PageOrder") return true;
  if (m_manager == nullptr) return false;
  const char** names = nullptr;
  DWORD count = 0;
  bool known = false;
  if (m_manager->GetFeatureArray(&names, &count) == S_OK && names != nullptr) {
    // The manager's own array answers through its set of the names (a
    // search read up to all of some 400 names a question); an array of
    // anyone else is searched.
    auto* models = dynamic_cast<CDeviceModelMgr*>(m_manager);
    // The qualified call bypasses virtual dispatch. If a derived manager overrides GetFeatureArray
    // and returns another array, pointer or count differ here and the search below is used, so the
    // name set answers only for the array it belongs to.
    const char** own = nullptr;
    DWORD ownCount = 0;
    if (models != nullptr && models->CDeviceModelMgr::GetFeatureArray(&own, &ownCount) == S_OK && own == names &&
        ownCount == count) {
      known = models->ListsFeatureName(feature);
    } else {
      // Null entries in the array are skipped, as comparing a std::string with a null pointer is
      // undefined.
      for (DWORD i = 0; i < count && !known; ++i) known = names[i] != nullptr && feature == names[i];
    }
  }
  // The yes or no travels as S_OK or S_FALSE, the same coding Ask uses on replay. An array that
  // could not be read is logged as "not known".
  if (m_log != nullptr) Record(kFeatureKnown, feature, {}, {}, 0, known ? S_OK : S_FALSE, {});
  return known;
}

HRESULT CCstDMM::GetFeatureNames(std::vector<std::string>& names) {
  // A missing manager is logged as an E_FAIL answer like any other result, so failures are
  // compared on replay too.
  const HRESULT hr = m_manager ? m_manager->GetFeatureNames(names) : E_FAIL;
  if (m_log != nullptr) Record(kFeatureNames, {}, {}, {}, 0, hr, names);
  return hr;
}

HRESULT CCstDMM::GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) {
  const HRESULT hr = m_manager ? m_manager->GetOptionNameList(feature, names, filter) : E_FAIL;
  if (m_log != nullptr) Record(kOptionNameList, feature, {}, {}, filter, hr, {names.begin(), names.end()});
  return hr;
}

HRESULT CCstDMM::GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) {
  const HRESULT hr = m_manager ? m_manager->GetOptionNames(feature, names, filter) : E_FAIL;
  if (m_log != nullptr) Record(kOptionNames, feature, {}, {}, filter, hr, names);
  return hr;
}

HRESULT CCstDMM::GetGlobalAttribute(const std::string& keyword, std::string& text) {
  const HRESULT hr = m_manager ? m_manager->GetGlobalAttributeString(keyword, text) : E_FAIL;
  if (m_log != nullptr) Record(kGlobalAttribute, keyword, {}, {}, 0, hr, {text});
  return hr;
}

HRESULT CCstDMM::GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                         std::vector<std::string>& values) {
  const HRESULT hr = m_manager ? m_manager->GetFeatureAttributeList(feature, keyword, values) : E_FAIL;
  if (m_log != nullptr) Record(kFeatureAttributeList, feature, keyword, {}, 0, hr, values);
  return hr;
}

HRESULT CCstDMM::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                        const std::string& keyword, std::vector<std::string>& values) {
  const HRESULT hr = m_manager ? m_manager->GetOptionAttributeList(feature, option, keyword, values) : E_FAIL;
  if (m_log != nullptr) Record(kOptionAttributeList, feature, option, keyword, 0, hr, values);
  return hr;
}

HRESULT CCstDMM::GetOptionW(const std::string& feature, WString& text) {
  auto it = m_pending.find(feature);
  if (it != m_pending.end()) {
    text = Utf8ToWide(it->second);
    // This answer came from the pending map, not the manager, and the log has no record of pending
    // values to check it against.
    if (m_log != nullptr) m_log->MarkUnusable();
    return S_OK;
  }
  const HRESULT hr = m_manager ? m_manager->GetOptionWide(feature, text) : E_FAIL;
  // Logged as UTF-8 because the log holds narrow strings; Ask converts the same way, so both sides
  // compare alike.
  if (m_log != nullptr) Record(kOptionWide, feature, {}, {}, 0, hr, {WideToUtf8(text)});
  return hr;
}

HRESULT CCstDMM::GetOption(const std::string& feature, std::string& text) {
  auto it = m_pending.find(feature);
  if (it != m_pending.end()) {
    text = it->second;
    if (m_log != nullptr) m_log->MarkUnusable();
    return S_OK;
  }
  const HRESULT hr = m_manager ? m_manager->GetOptionString(feature, text) : E_FAIL;
  if (m_log != nullptr) Record(kOption, feature, {}, {}, 0, hr, {text});
  return hr;
}

// Skips the pending map, so it leaves the log usable even while the feature has an override. It
// has its own query number because GetOption may answer differently for the same feature.
HRESULT CCstDMM::GetCurrentOption(const std::string& feature, std::string& text) {
  const HRESULT hr = m_manager ? m_manager->GetOptionString(feature, text) : E_FAIL;
  if (m_log != nullptr) Record(kCurrentOption, feature, {}, {}, 0, hr, {text});
  return hr;
}

HRESULT CCstDMM::SetOptionW(const std::string& feature, const WString& text) {
  // A surrogate without its partner has no multibyte form.
  for (size_t i = 0; i < text.size(); ++i) {
    const WCHAR c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The pair D83D DE00 passes and the index steps over its second half; D83D at the end of the
      // text, or followed by a letter, fails before anything is set.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return E_FAIL;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return E_FAIL;
    }
  }
  const std::string narrow = WideToUtf8(text);
  // An empty result from non-empty text means the conversion failed. Empty text itself is accepted
  // and becomes an empty pending value.
  if (narrow.empty() && !text.empty()) return E_FAIL;
  return SetOption(feature, narrow);
}

HRESULT CCstDMM::SetOptionInt(const std::string& feature, int32_t value) {
  return SetOption(feature, std::to_string(value));
}

// An empty text is still an override: GetOption then finds the entry and returns "" with S_OK
// instead of asking the manager. Only RemoveOverride or ClearOverrides uncovers the manager's
// value again.
HRESULT CCstDMM::SetOption(const std::string& feature, const std::string& text) {
  if (m_log != nullptr) m_log->MarkUnusable();
  m_pending[feature] = text;
  return S_OK;
}

void CCstDMM::RemoveOverride(const std::string& feature) {
  if (m_log != nullptr) m_log->MarkUnusable();
  m_pending.erase(feature);
}

void CCstDMM::ClearOverrides() {
  // Clearing an empty map changes no answer, so the log stays usable in that case.
  if (m_log != nullptr && !m_pending.empty()) m_log->MarkUnusable();
  m_pending.clear();
}

// This is the live map, not a copy: erasing entries while iterating over it can invalidate the
// iterator.
const PendingValues& CCstDMM::GetOverrides() const { return m_pending; }

// A caller that reads the manager itself reads what the log cannot check.
IDeviceModelMgr* CCstDMM::GetDeviceModelMgr() {
  if (m_log != nullptr) m_log->MarkUnusable();
  return m_manager;
}

// Only the pointer is kept, so a recorder with a shorter life than the view must be removed before
// it ends, as EvaluateOptionWithSwitches does with its local one.
void CCstDMM::SetMacroSwitchMap(CMacroSwitchMap* recorder) { m_recorder = recorder; }

CMacroSwitchMap* CCstDMM::GetMacroSwitchMap() { return m_recorder; }

// ---------------------------------------------------------------------------
// The read log

bool CCstReadLog::Ask(int query, const std::string& first, const std::string& second, const std::string& third,
                      DWORD filter) {
  // The zero bytes keep the parts apart: without them "ab" + "c" and "a" + "bc" would form one
  // key, and the second question would be dropped as already asked.
  std::string key = std::to_string(query);
  for (const std::string* part : {&first, &second, &third}) {
    key.push_back('\0');
    key += *part;
  }
  key.push_back('\0');
  key += std::to_string(filter);
  return m_asked.insert(std::move(key)).second;
}

// Needs an installed log; callers test m_log first. Only the first answer to a question is stored.
void CCstDMM::Record(int query, const std::string& first, const std::string& second, const std::string& third,
                     DWORD filter, HRESULT result, std::vector<std::string> answer) {
  if (!m_log->Ask(query, first, second, third, filter)) return;
  m_log->Add(CCstRead{query, first, second, third, filter, result, std::move(answer)});
}

// Each case must rebuild the answer in the shape Record was given: single-text queries push
// exactly one element even on failure, and kFeatureKnown leaves the list empty. A new query needs
// a matching case here, or it falls through to E_FAIL with an empty answer.
HRESULT CCstDMM::Ask(const CCstRead& question, std::vector<std::string>& answer) {
  const std::string& first = question.first;
  answer.clear();
  HRESULT result = E_FAIL;
  std::string text;
  switch (question.query) {
    case kFeatureKnown: result = IsFeatureKnown(first) ? S_OK : S_FALSE; break;
    case kFeatureNames: result = GetFeatureNames(answer); break;
    case kOptionNameList: {
      std::list<std::string> names;
      result = GetOptionNameList(first, names, question.filter);
      answer.assign(names.begin(), names.end());
      break;
    }
    case kOptionNames: result = GetOptionNames(first, answer, question.filter); break;
    case kGlobalAttribute:
      result = GetGlobalAttribute(first, text);
      answer.push_back(std::move(text));
      break;
    case kFeatureAttributeList: result = GetFeatureAttributeList(first, question.second, answer); break;
    case kOptionAttributeList:
      result = GetOptionAttributeList(first, question.second, question.third, answer);
      break;
    case kOptionWide: {
      WString wide;
      result = GetOptionW(first, wide);
      answer.push_back(WideToUtf8(wide));
      break;
    }
    case kOption:
      result = GetOption(first, text);
      answer.push_back(std::move(text));
      break;
    case kCurrentOption:
      result = GetCurrentOption(first, text);
      answer.push_back(std::move(text));
      break;
    default: break;
  }
  return result;
}

bool CCstDMM::StillAnswers(const CCstReadLog& log) {
  if (!log.IsUsable()) return false;
  // The installed log is set aside because the replayed reads would otherwise be recorded in it or
  // mark it unusable. Every path after this must reach the line that puts it back.
  CCstReadLog* const installed = m_log;
  m_log = nullptr;
  bool same = true;
  std::vector<std::string> answer;
  for (const CCstRead& read : log.Reads()) {
    // Ask has to run first, since it fills the answer compared on the right. A changed result code
    // counts as a difference even when the texts agree, and the first difference ends the replay.
    if (Ask(read, answer) != read.result || answer != read.answer) {
      same = false;
      break;
    }
  }
  m_log = installed;
  return same;
}

}  // namespace Qvpf
