// The zoom text of the paper pages and dialogs: the percentage of the page
// on the paper for the PostScript model, or the input and output paper
// names with the zoom for the other variant ("PDLKind" "QDN"), whose texts
// on the Basic and Tray/Output tabs and the two paper dialogs always carry
// a tool tip with the whole text.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_ZoomInfo_AdvancePaperSelection : public CStaticText {
 public:
  CStaticText_ZoomInfo_AdvancePaperSelection(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& displayName);
  ~CStaticText_ZoomInfo_AdvancePaperSelection() override = default;

  // The text afresh; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnToolTipText(CMsgInfo& message) override;
  bool UseToolTip() override;

  const WString& GetZoomText() const { return m_zoomText; }

 private:
  WString m_zoomText;
};

}  // namespace Qvpf
