// The feature adapter: the one object between a control and its feature.
// It keeps the feature's name, display name and display state (from the
// constraints), reads the current value through the data manager, writes
// it back, and changes it under the constraints. This base answers for a
// feature without options or limits; the option, text and number adapters
// derive from it, and the controls of particular features derive from
// those and override single operations.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class CCstMessageCreator;
class ICstHandler;
class IDataMgr;

// The state of a feature (0, 5, 6, 7) and of one option (0 to 4, 6, 7).
using DisplayState = int32_t;
using OptionState = int32_t;
inline constexpr int32_t kDspNormal = 0;
inline constexpr int32_t kDspSilentChange = 1;  // selectable; other settings change without a notice
inline constexpr int32_t kDspChangeNotice = 2;  // selectable; other settings change with a notice
inline constexpr int32_t kDspAsk = 3;           // choosing it asks the user
inline constexpr int32_t kDspNotAllowed = 4;
inline constexpr int32_t kDspChecked = 5;
inline constexpr int32_t kDspDisabled = 6;
inline constexpr int32_t kDspHidden = 7;

class CDspInfo {
 public:
  // Neither is owned. Without an override the facade's constraint handler
  // answers the constraint questions.
  CDspInfo(IDataMgr* dataMgr, ICstHandler* constraintSource) : m_dataMgr(dataMgr), m_override(constraintSource) {}
  CDspInfo(const CDspInfo&) = delete;
  CDspInfo& operator=(const CDspInfo&) = delete;

  // 1
  virtual ~CDspInfo() = default;
  // 2: binds the feature (display name, state 0); false when it is the
  // bound one already.
  virtual bool SetFeature(const std::string& feature);
  // 3: the feature's state from its strongest constraint kind.
  virtual bool UpdateState();
  // 4
  virtual bool UpdateOptionStates() { return false; }
  // 5: 2, 3 and 4, all three every time; true when any changed.
  virtual bool Refresh(const std::string& feature);
  // 6-9: the held value read from the facade, written to it (plainly), or
  // changed under the constraints.
  virtual bool ReadValue() { return false; }
  virtual bool WriteValue() { return false; }
  virtual bool ChangeValue(CCstMessageCreator* creator, int32_t value);
  virtual bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex);
  // 10-12
  virtual std::string GetFeatureName() { return m_feature; }
  virtual WString GetFeatureDisplayName() { return m_displayName; }
  virtual DisplayState GetState() { return m_state; }
  // 13-22: the options. Past the list the getters answer an empty name and
  // state 0.
  virtual unsigned GetOptionCount() { return 0; }
  virtual std::string GetOptionName(unsigned index);
  virtual WString GetOptionDisplayName(unsigned index);
  virtual OptionState GetOptionState(unsigned index);
  virtual unsigned GetCurrentIndex() { return 0; }
  virtual void SetCurrentIndex(unsigned index);
  virtual unsigned CountVisibleOptions(unsigned count);
  virtual unsigned GetOptionIndexOfVisible(unsigned visible);
  virtual unsigned FindOption(const WString& displayName);
  virtual unsigned GetNextSelectableOption() { return 0; }
  // 23-30: the limits and the text or number.
  virtual int32_t GetMaxLength() { return 0; }
  virtual int32_t GetMinLength() { return 0; }
  virtual WString GetText() { return m_text; }
  virtual void SetText(const WString& text);
  virtual int32_t GetMaxValue() { return 0; }
  virtual int32_t GetMinValue() { return 0; }
  virtual int32_t GetValue() { return 0; }
  virtual void SetValue(int32_t value);
  // 31-32
  virtual IDataMgr* GetDataMgr() { return m_dataMgr; }
  virtual ICstHandler* GetConstraintSource();

 protected:
  // The first value of the feature's attribute list of `keyword` as a
  // signed decimal number, and its text; false when there is none.
  bool FirstAttributeValue(const std::string& keyword, int32_t& number, std::string* text = nullptr);
  // The text limits of the bound feature: "*MaxLength:" and "*MinLength:",
  // 0 for one it lacks.
  void ReadTextLimits(int32_t& maxLength, int32_t& minLength);

  IDataMgr* m_dataMgr;
  ICstHandler* m_override;
  std::string m_feature;
  WString m_displayName;
  DisplayState m_state = kDspNormal;
  // What the base's option and text operations answer; a derived adapter
  // may fill them.
  std::string m_optionName;
  WString m_text;
};

}  // namespace Qvpf
