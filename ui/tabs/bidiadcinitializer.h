// The part of a main tab that brings the installed options up to date from
// the printer when the tab opens: it writes the values the status program
// reads and starts that program for the printer, which then reports the
// device's configuration.
#pragma once

namespace Qvpf {

class IDataMgr;

class CBidiADCInitializer {
 public:
  explicit CBidiADCInitializer(IDataMgr* dataMgr) : m_adcDataMgr(dataMgr) {}
  virtual ~CBidiADCInitializer() = default;

  // The status program's per-user values, then the program started with
  // the printer's name only (no update switch). Neither failure is
  // reported: the tab opens as it would without a printer to ask.
  void RefreshInstalledOptions();

 private:
  // Named apart from the display's data manager, which the tabs reach
  // unqualified.
  IDataMgr* m_adcDataMgr;
};

}  // namespace Qvpf
