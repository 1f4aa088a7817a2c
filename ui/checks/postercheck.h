// The poster check of QDN printers: with a poster layout and the
// application zoom on, the zoomed document page must fit the poster's grid
// of output sheets without leaving a whole row or column of sheets empty.
// It only warns: the change it is told of stays applied.
//
// Callers construct it, call Check with the changed setting and, only when
// that answers true, ShowMessage with the same, then destroy it.
// "DocProp" = "OPEN" is the check made when the document properties open:
// it informs (messages 34, 35) instead of warning (25, 26).
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

class CCstPosterChecker {
 public:
  enum Result : int32_t {
    kPosterFits = 1,
    kPosterUnknown = 2,  // paper geometry, zoom or poster mode unreadable
    kPosterTooLarge = 3,
    kPosterTooSmall = 4,
  };

  CCstPosterChecker(IDataMgr* dataMgr, HWND owner) : m_dataMgr(dataMgr), m_owner(owner) {}
  virtual ~CCstPosterChecker() = default;
  CCstPosterChecker(const CCstPosterChecker&) = delete;
  CCstPosterChecker& operator=(const CCstPosterChecker&) = delete;

  // Reads the watched settings, `feature` taken as `option`. True on a
  // printer other than QDN (nothing to check); false when a watched
  // setting cannot be read (no message then).
  bool Check(const std::string& feature, const std::string& option);
  // The message of the result, if any; it lists the watched settings but
  // "PageLayout" and the changed one.
  void ShowMessage(const std::string& feature, const std::string& option);
  // The result over the watched settings.
  Result Evaluate();

  // How a poster mode's "*DdmMap:" value spreads the page: columns in bits
  // 8 to 15, rows in bits 0 to 7; 0x0102 lays its sheets turned.
  static constexpr uint32_t kTurnedMode = 0x0102;

 private:
  // The printable width and length of a "PaperSize" option; false when it
  // has no geometry.
  bool GetPrintableSize(const std::string& paper, int64_t& width, int64_t& length);
  const std::string& Watched(const char* feature) const;

  IDataMgr* m_dataMgr;  // not owned
  bool m_documentOpen = false;
  FeatureOptionPair m_pairs[6];
  std::list<FeatureOptionPair*> m_watchList;
  HWND m_owner;
};

}  // namespace Qvpf
