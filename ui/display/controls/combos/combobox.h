// The owner-drawn drop-down list of a feature with options: list item n is
// the n-th visible option of the adapter (options in state 7 have no
// item). Each item carries an icon of its option's state (information for
// a choice that changes other settings or asks, warning for one that is
// not allowed) and is drawn grey when the option is disabled. The device
// switches "pfsst_UseComboBoxExtension" (the drop-down list as wide as its
// widest text) and "pfsst_UseToolTip" give the control its tool tip. A
// choice goes to the constraint engine through the adapter; picking the
// option that is already current runs its "*Action:" again.
#pragma once

#include <string>

#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CComboBox : public CCtrlBase {
 public:
  CComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  // Destroys the state icons it loaded.
  ~CComboBox() override;

  // Binds the feature (without tool tip), then attaches the tool tip.
  bool Initialize(CToolTip* toolTip) override;
  // The control window and its drop-down list window.
  bool IsMyWindow(HWND window) override;
  // Item heights, then a refresh.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // CBN_DROPDOWN, CBN_CLOSEUP and CBN_SELENDOK of WM_COMMAND.
  LRESULT OnCommand(CMsgInfo& message) override;
  LRESULT OnDrawItem(CMsgInfo& message) override;
  // True when either device switch reads exactly "On".
  bool UseToolTip() override;
  // The items again after a rebinding or a change of option states, then
  // the selection, the state and the tip.
  void Update(uint32_t flags, bool valueChanged) override;

  // 67-88
  virtual LRESULT OnSelEndOk(CMsgInfo& message);
  virtual void GetItemTextColor(DRAWITEMSTRUCT& item, COLORREF& previous);
  virtual void FillItemBackground(DRAWITEMSTRUCT& item, COLORREF& previous);
  virtual void DrawItemDecoration(DRAWITEMSTRUCT& item);
  virtual void DrawItemIcon(DRAWITEMSTRUCT& item);
  virtual void DrawItemExtra(DRAWITEMSTRUCT& item);
  virtual void DrawItemText(DRAWITEMSTRUCT& item);
  virtual void SetItemHeights();
  virtual void PrepareDraw(DRAWITEMSTRUCT& item);
  virtual void OffsetItemImage(DRAWITEMSTRUCT& item);
  virtual int GetIconColumnWidth(DRAWITEMSTRUCT& item);
  virtual int GetItemHeight(HDC dc);
  // MulDiv(tmHeight - 2, LOGPIXELSY, 96); 0 for a null context.
  virtual int ItemHeightFromFont(HDC dc);
  virtual void AttachToolTip(CToolTip* toolTip);
  virtual CToolTip* GetToolTip();
  virtual void UpdateToolTipText();
  // The display name of the feature's current option.
  virtual void GetFeatureText(WString& text);
  virtual HICON LoadIcon(LPCWSTR iconId, int cx, int cy);
  virtual void ClampIconSize(int& cx, int& cy);
  virtual LRESULT OnDropDown();
  virtual void LayoutExtension(int widest);
  // The text's width in the dialog's font.
  virtual int MeasureText(const WString& text);
  // Empties the list and adds the display text of every option that is not
  // hidden, as the adapter orders them.
  void FillVisibleOptions();

  int GetDroppedWidth() const { return m_droppedWidth; }
  bool IsTextCutOff() const { return m_textDoesNotFit; }

 protected:
  // Widths of texts in the dialog's font, selected into the control's
  // device context at the first text the process has not measured in that
  // font yet, for as long as the object lives.
  class TextMeter {
   public:
    TextMeter(HWND control, HWND dialog);
    ~TextMeter();
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;
    int Width(const WString& text);

   private:
    int Measure(const WString& text);

    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
    bool m_triedDc = false;
    // The font's description, the start of each kept width's key; empty
    // for a control without a font, whose widths are not kept.
    WString m_fontKey;
  };

  // The device switch reads exactly "On".
  bool IsSwitchOn(const char* feature);
  // LayoutExtension's work once the extension's switch was found on: the
  // dropped width from the widest text, and whether the item cuts it off.
  void FitExtension(int widest);
  // The device context's logical pixels per inch scaled from 96.
  static int Scale(HDC dc, int index, double pixelsAt96);

  int m_droppedWidth = 0;
  bool m_textDoesNotFit = false;
  HICON m_warningIcon = nullptr;
  HICON m_informationIcon = nullptr;
  CToolTip* m_toolTip = nullptr;
  // The left edge of the item being drawn, where the text column counts
  // from.
  int m_drawOrigin = 0;
  // The tip's last text.
  WString m_tipText;
};

}  // namespace Qvpf
