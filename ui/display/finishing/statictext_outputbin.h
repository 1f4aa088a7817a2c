// The output bin text of the Tray/Output tab. The bin follows from the
// other settings (job type, paper, finishing): at every refresh the
// output-bin rules are asked which bin the settings call for, and when
// they name exactly one, it becomes the "OutputBin" setting before the
// text shows the current bin.
#pragma once

#include <memory>

#include "ui/display/controls/texts/statictextdescription.h"

namespace Qvpf {

class CCstHandler_OutputBin;

class CStaticText_OutputBin : public CStaticTextDescription {
 public:
  CStaticText_OutputBin(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        const std::string& displayName, int32_t titleStringId);
  ~CStaticText_OutputBin() override;

  bool Initialize(CToolTip* toolTip) override;
  LRESULT OnRefresh(CMsgInfo& message) override;

 private:
  std::unique_ptr<CCstHandler_OutputBin> m_rules;
};

}  // namespace Qvpf
