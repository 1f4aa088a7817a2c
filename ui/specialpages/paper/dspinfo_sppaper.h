// The adapters of the special pages' paper choices. CDspInfo_SPPaper is the
// option list of a paper feature whose custom size ("SpecifySize") shows
// the special page's own size. CDspInfo_NoChange puts the choice
// "NoChange" (description string 54210) in front of the options: choosing
// it sets the feature's no-change flag "On" and leaves the feature as it
// is; any other choice sets the flag "Off" and changes the feature under
// the constraints.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

// The display name of `option` of the bound feature; for "SpecifySize" the
// custom-size text with the special page's width and length (the second
// side's for a feature of the second side), in millimetres.
WString SPPaperOptionDisplayName(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                                        const WString& displayName);

class CDspInfo_SPPaper : public CDspInfo_Select {
 public:
  using CDspInfo_Select::CDspInfo_Select;
  WString GetOptionDisplayName(unsigned index) override;

 private:
  WString m_customName;
};

class CDspInfo_NoChange : public CDspInfo_Select {
 public:
  using CDspInfo_Select::CDspInfo_Select;
  bool SetFeature(const std::string& feature) override;
  bool ReadValue() override;
  bool WriteValue() override;
  bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) override;
  WString GetOptionDisplayName(unsigned index) override;
  bool CollectOptions(std::vector<OptionEntry>& options) override;
  virtual const std::string& GetNoChangeFeature() { return m_noChangeFeature; }

 private:
  bool FlagIsOn();
  std::string m_noChangeFeature;
  WString m_customName;
};

}  // namespace Qvpf
