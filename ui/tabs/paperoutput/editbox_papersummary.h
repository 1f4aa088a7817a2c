// The paper summary: in words, the paper the job will use (size, mixed
// sizes, colour and type, the tray with the paper the printer reports in
// it, covers, separators, transparency separators), one line each, rebuilt
// from the current options at every refresh. The Paper/Output tab's box
// opens the paper menu while the tab's paper button is enabled; the copies
// in the paper and transparency dialogs open nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_summary.h"

namespace Qvpf {

class CEditBox_PaperSummary : public CEditBox_Summary {
 public:
  // Makes the adapter of "InputBin" that counts the shown trays.
  CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CEditBox_PaperSummary() override = default;

  // The text afresh; answers 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  std::string GetMenuName() override;

  // The whole text, lines joined with CR LF.
  WString BuildSummary();

  // Each clears `line` and answers whether it made one.
  bool BuildFeatureLine(const std::string& feature, WString& line);
  bool BuildMixedSizeLine(WString& line);
  bool BuildTrayLine(WString& line);
  bool BuildSpecialPaperLine(const std::string& switchFeature, const std::string& trayFeature, UINT labelString,
                             WString& line);
  bool BuildTransparencyLine(WString& line);
  // The paper the printer reports in a tray (size, colour, type), shown
  // only while bidirectional communication is on.
  bool BuildTrayPaperText(const std::string& tray, WString& text);
  bool TrayPaperSizeText(const std::string& key, WString& text);
  bool TrayPaperTypeText(const std::string& key, WString& text);
  bool TrayPaperColorText(const std::string& key, WString& text);

 private:
  // The control's variant of a text without (Label) and with (Shown) its
  // accelerator marks.
  WString Label(const WString& text);
  WString Shown(const WString& text);
  // The display name of the current option of `feature`, shown, with the
  // tab number of a tab paper.
  WString ShownPaperType(const std::string& feature);
  // The tray's reported paper between the bracket pseudo-features, or
  // nothing.
  void AppendBracketedTrayPaper(const std::string& tray, WString& line);

  std::unique_ptr<CDspInfo> m_trays;
};

}  // namespace Qvpf
