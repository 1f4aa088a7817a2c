// The base of the advanced tabs' page subclasses: the sheet context, the
// data manager and the tab's layout name, and the tab's context menu.
#pragma once

#include <string>

#include "ui/display/controls/subclassbase.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;

class CTreeTabSubClass : public CSubClassBase {
 public:
  CTreeTabSubClass(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string layoutName)
      : m_owner(owner), m_dataMgr(dataMgr), m_layoutName(std::move(layoutName)) {}

  CSystemUIInfo* GetOwner() const { return m_owner; }
  IDataMgr* GetDataMgr() const { return m_dataMgr; }
  const std::string& GetLayoutName() const { return m_layoutName; }

 protected:
  // The menu "MN_AdvancedContextMenu" with the help topic of the tab
  // `helpDisplay`, tracked at the message's screen point.
  void TrackContextMenu(HWND page, const std::string& helpDisplay, LPARAM point);

  CSystemUIInfo* m_owner;
  IDataMgr* m_dataMgr;
  std::string m_layoutName;
};

}  // namespace Qvpf
