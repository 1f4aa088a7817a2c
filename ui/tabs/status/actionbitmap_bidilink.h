// The link picture of the Paper/Output tab: shown (and enabled) only while
// the per-user value "BidiLink" that the maker's status program keeps for
// the printer is 1. While bidirectional communication is on at the first
// binding, a window timer on the picture reads the value every five
// seconds and asks the display for a refresh; a click starts the status
// program with its update switch.
#pragma once

#include <memory>

#include "ui/display/controls/pictures/actionbitmap.h"
#include "ui/system/bidiexe.h"

namespace Qvpf {

class CActionBitmap_BidiLink : public CActionBitmap {
 public:
  using CActionBitmap::CActionBitmap;
  // Stops the poll.
  ~CActionBitmap_BidiLink() override;

  bool Initialize(CToolTip* toolTip) override;
  LRESULT WindowProc(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnClicked(CMsgInfo& message) override;

  // The window timer of the poll, and its period.
  static constexpr UINT_PTR kPollTimer = 1;
  static constexpr UINT kPollMilliseconds = 5000;

  bool IsPolling() const { return m_linkKey != nullptr; }
  DWORD GetLinkValue() const { return m_linkValue; }

 protected:
  // "BidiLink" of the link key; false when it cannot be read.
  virtual bool ReadLinkValue(DWORD& value);

 private:
  // The printer's per-user key where the status program reports; made
  // when the poll starts.
  std::unique_ptr<PrinterUserSubKey> m_linkKey;
  DWORD m_linkValue = 0;
};

}  // namespace Qvpf
