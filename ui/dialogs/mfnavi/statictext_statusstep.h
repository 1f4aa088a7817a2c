// The wizard's step captions ("TXT_D091_MFNaviStatus_Step1" to "_Step3"):
// strings 31117 to 31119, centred vertically, black on the step picture
// beneath (transparent background).
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_StatusStep : public CStaticText {
 public:
  CStaticText_StatusStep(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& displayName, int32_t titleStringId);

  // The caption on the item, centred; 1.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Centred again and repainted; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnCtlColorStatic(CMsgInfo& message) override;

  // 31117, 31118, 31119 by name; 0 for another name.
  static UINT CaptionStringOf(const std::string& name);
  const WString& Caption() const { return m_caption; }

 private:
  WString m_caption;
};

}  // namespace Qvpf
