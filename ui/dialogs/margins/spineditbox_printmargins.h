// The four margin edits of the print margins dialog: decimal spin edits
// (tenths of a millimetre, shown in the unit of "Units") bound to a side of
// the selected entry, rotated with the orientation (CDspInfo_Margins).
//
// While "SpecifyMargins" is "Off" an edit shows, read-only, the paper's
// unprintable margin of the side it shows (0 when "Margins" is "None"); the
// stored margins are kept. Otherwise an entry bound to a paper refuses
// margins whose sum across one axis reaches the paper's extent on that axis
// (message 50): on leaving the edit the typing is undone, on OK the dialog
// stays open, with the spin arrows the value is kept and the message
// follows. The general entry and a free entry are never checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/paper/paperinfo.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"

namespace Qvpf {

enum class MarginSide { kLeft, kRight, kTop, kBottom };

class CSpinEditBox_PrintMargins : public CSpinEditBox_Decimal {
 public:
  CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            MarginSide side);

  bool Initialize(CToolTip* toolTip) override;
  DisplayState GetState() override;
  bool Validate() override;
  LRESULT OnDeltaPos(CMsgInfo& message) override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // The value shown: the given one, or while "SpecifyMargins" is "Off" the
  // unspecified one; the caret goes to the end.
  void SetValue(int32_t display) override;

  // The paper of the entry "MarginsEntryList" selects; null for the general
  // entry and for an entry without a paper.
  virtual std::unique_ptr<CPaperInfo> GetEntryPaperInfo();
  // The display value shown while "SpecifyMargins" is "Off".
  virtual int32_t GetUnspecifiedValue();
  // `value` (tenths of a millimetre) plus the stored margin across from the
  // side this edit shows: both margins of one axis of the paper.
  virtual int32_t GetAxisMarginSum(int32_t value);
  // The stored margin of the side this edit shows.
  virtual int32_t GetStoredValue();
  // The paper's extent along the axis of the side this edit shows, in
  // tenths of a millimetre rounded half up.
  virtual int32_t GetAxisPaperExtent(const CPaperInfo& paper);
  // Whether `value` with its opposite margin reaches the entry's paper.
  virtual bool ExceedsPaper(int32_t value);

  MarginSide GetSide() const { return m_side; }
  // The orientation in which the edit shows its own side.
  const char* KeptOrientation() const;

 private:
  // The feature this edit shows now (rotated), and the one across from it.
  std::string ShownFeature();
  std::string OppositeFeature();
  bool SpecifyMargins();
  void ShowPaperMessage();
  void ShowCommitted();

  MarginSide m_side;
  bool m_messageShown = false;  // re-entry guard of this edit's kill focus
};

// The sides differ only in the side they are made for.
class CSpinEditBox_MarginLeft : public CSpinEditBox_PrintMargins {
 public:
  CSpinEditBox_MarginLeft(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CSpinEditBox_PrintMargins(owner, dataMgr, dialog, name, MarginSide::kLeft) {}
};
class CSpinEditBox_MarginRight : public CSpinEditBox_PrintMargins {
 public:
  CSpinEditBox_MarginRight(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CSpinEditBox_PrintMargins(owner, dataMgr, dialog, name, MarginSide::kRight) {}
};
class CSpinEditBox_MarginTop : public CSpinEditBox_PrintMargins {
 public:
  CSpinEditBox_MarginTop(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CSpinEditBox_PrintMargins(owner, dataMgr, dialog, name, MarginSide::kTop) {}
};
class CSpinEditBox_MarginBottom : public CSpinEditBox_PrintMargins {
 public:
  CSpinEditBox_MarginBottom(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CSpinEditBox_PrintMargins(owner, dataMgr, dialog, name, MarginSide::kBottom) {}
};

}  // namespace Qvpf
