// The paper summary: in words, the paper the job will use (size, mixed
// sizes, colour and type, the tray with the paper the printer reports in
// it, covers, separators, transparency separators), one line each, rebuilt
// from the current options at every refresh. The Paper/Output tab's box
// opens the paper menu while the tab's paper button is enabled; the copies
// in the paper and transparency dialogs open nothing.
#pragma once

#include <memory>
#include <string>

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
  std::u16string BuildSummary();

  // Each clears `line` and answers whether it made one.
  bool BuildFeatureLine(const std::string& feature, std::u16string& line);
  bool BuildMixedSizeLine(std::u16string& line);
  bool BuildTrayLine(std::u16string& line);
  bool BuildSpecialPaperLine(const std::string& switchFeature, const std::string& trayFeature, UINT labelString,
                             std::u16string& line);
  bool BuildTransparencyLine(std::u16string& line);
  // The paper the printer reports in a tray (size, colour, type), shown
  // only while bidirectional communication is on.
  bool BuildTrayPaperText(const std::string& tray, std::u16string& text);
  bool TrayPaperSizeText(const std::string& key, std::u16string& text);
  bool TrayPaperTypeText(const std::string& key, std::u16string& text);
  bool TrayPaperColorText(const std::string& key, std::u16string& text);

 private:
  // The control's variant of a text without (Label) and with (Shown) its
  // accelerator marks.
  std::u16string Label(const std::u16string& text);
  std::u16string Shown(const std::u16string& text);
  // The display name of the current option of `feature`, shown, with the
  // tab number of a tab paper.
  std::u16string ShownPaperType(const std::string& feature);
  // The tray's reported paper between the bracket pseudo-features, or
  // nothing.
  void AppendBracketedTrayPaper(const std::string& tray, std::u16string& line);

  std::unique_ptr<CDspInfo> m_trays;
};

}  // namespace Qvpf
