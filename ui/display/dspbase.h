// The root of every display object of the user interface (tab pages,
// tree-view pages, dialogs and the plug-in's own property sheets): the sheet
// context, the data manager, the display's layout name, the permission
// flag, the parent window, the page handle and the messages prepared while
// the page is not yet visible. The display kinds derive from it and give
// CreatePage, InitializeData and UseToolTips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/message/cstmessage.h"
#include "platform/win32.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;

class CDspBase {
 public:
  virtual ~CDspBase() { DestroyChildren(); }
  CDspBase(const CDspBase&) = delete;
  CDspBase& operator=(const CDspBase&) = delete;

  // Adds the display's page: a property-sheet page for the tab pages, an
  // item page for the tree-view pages; dialogs answer 0.
  virtual LONG_PTR CreatePage() = 0;
  virtual void SetParentWindow(HWND window) { m_parentWindow = window; }
  virtual const std::string& GetName() { return m_name; }
  virtual CSystemUIInfo* GetOwner() { return m_owner; }
  virtual IDataMgr* GetDataMgr() { return m_dataMgr; }
  virtual HWND GetParentWindow() { return m_parentWindow; }
  virtual bool HasPermission() { return m_permission; }
  virtual LONG_PTR GetPageHandle() { return m_pageHandle; }
  virtual void SetPageHandle(LONG_PTR handle) { m_pageHandle = handle; }
  // The first-time set-up of the settings when a page is initialised.
  virtual void InitializeData(bool onlyOnce, HWND page) = 0;
  virtual bool UseToolTips() = 0;
  virtual void DestroyChildren() { m_pendingMessages.clear(); }

 protected:
  CDspBase(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : m_owner(owner), m_dataMgr(dataMgr), m_name(std::move(name)), m_permission(permission) {}

  CSystemUIInfo* m_owner = nullptr;
  IDataMgr* m_dataMgr = nullptr;
  std::string m_name;
  bool m_permission = false;
  HWND m_parentWindow = nullptr;
  LONG_PTR m_pageHandle = 0;
  std::vector<std::unique_ptr<CCstMessage>> m_pendingMessages;
};

}  // namespace Qvpf
