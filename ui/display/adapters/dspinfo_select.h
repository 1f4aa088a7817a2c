// The adapter of a feature with options: the option list with a state per
// option (from the constraints), the current option, the conversion between
// a list's visible positions and option indexes, and the change of the
// option under the constraints.
#pragma once

#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

class CDspInfo_Select : public CDspInfo {
 public:
  struct OptionEntry {
    std::string keyword;
    WString displayName;
    OptionState state = kDspNormal;
  };

  using CDspInfo::CDspInfo;
  ~CDspInfo_Select() override = default;

  // Rebinds and rebuilds the list; for the bound feature the list is
  // rebuilt too unless its "NeedOptionUpdate" reads 0.
  bool SetFeature(const std::string& feature) override;
  bool UpdateOptionStates() override;
  // The entry of the current option (0 when it is not in the list).
  bool ReadValue() override;
  // The entry's keyword, when it is not the current option already.
  bool WriteValue() override;
  // The option at the visible position, under the constraints; the new
  // index stays even when the change is refused, until the next ReadValue.
  bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) override;
  unsigned GetOptionCount() override { return static_cast<unsigned>(m_options.size()); }
  std::string GetOptionName(unsigned index) override;
  WString GetOptionDisplayName(unsigned index) override;
  OptionState GetOptionState(unsigned index) override;
  unsigned GetCurrentIndex() override { return m_current; }
  void SetCurrentIndex(unsigned index) override { m_current = index; }
  // The entries among the first `count` that are not hidden.
  unsigned CountVisibleOptions(unsigned count) override;
  // The index of the visible entry at position `visible` (from 0); 0 when
  // there is none.
  unsigned GetOptionIndexOfVisible(unsigned visible) override;
  // The first entry with exactly this display name; 0 when none has it.
  unsigned FindOption(const WString& displayName) override;
  // The next entry after the current one (wrapping) in state 0 or 1; the
  // current index when there is none.
  unsigned GetNextSelectableOption() override;

  // 33-36
  virtual void AddOption(const std::string& keyword, const WString& displayName, OptionState state);
  virtual void ClearOptions();
  // Replaces the list when the collected one differs in count, keywords or
  // display names; the current index is kept.
  virtual bool RebuildOptions();
  // The feature's options with their display names, every state 0.
  virtual bool CollectOptions(std::vector<OptionEntry>& options);

 protected:
  std::vector<OptionEntry> m_options;
  unsigned m_current = 0;

 private:
  // Whether the list is the device model's option list as it reads now,
  // found in place; false also when that cannot be told so.
  bool ListedOptionsMatch();
};

}  // namespace Qvpf
