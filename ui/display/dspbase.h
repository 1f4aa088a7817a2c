// The root of every display object of the user interface (tab pages,
// tree-view pages, dialogs and the plug-in's own property sheets): the sheet
// context, the data manager, the display's layout name, the permission
// flag, the parent window, the page handle and the messages prepared while
// the page is not yet visible. The first page of a sheet to initialise runs
// the first-time set-up of the settings here (InitializeData): the load for
// the caller, automatic device configuration, the reconciliation of an
// application's settings, the open-time checks and the decimal separator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/message/cstmessage.h"
#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

class CSystemUIInfo;
class CWhyCstInfo;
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
  // The first-time set-up of the settings; with `onlyOnce` nothing happens
  // once the settings are loaded.
  virtual void InitializeData(bool onlyOnce, HWND page);
  // True unless "pfsst_UseToolTip" reads "Off".
  virtual bool UseToolTips();
  virtual void DestroyChildren() { m_pendingMessages.clear(); }

  // Keeps "Units" at the first value of its "DefaultOption".
  void FixUnits();

  // The pieces of the set-up, in the order InitializeData runs them.
  void ReconcileApplicationSettings();
  bool GetPrinterDefaultOption(const std::string& feature, std::string& option);
  void RunOpenChecks();
  void CheckJobTypeOnOpen();
  bool IsSingleCopySamplePrint();
  bool IsUserIdMissing();
  void CheckSecurePasscode();
  void CheckMarginEntries();
  void CheckPaperTraySelection();
  void CheckOutputPaperSize();
  bool IsPrinterPropertyCause(const CWhyCstInfo& why);
  void CheckHeaderFooterLimit();

  // The messages the open checks left for the page to show.
  const std::vector<std::unique_ptr<CCstMessage>>& PendingMessages() const { return m_pendingMessages; }

 protected:
  CDspBase(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : m_owner(owner), m_dataMgr(dataMgr), m_name(std::move(name)), m_permission(permission) {}

  // The current option of a feature; false when it cannot be read.
  bool ReadOption(const std::string& feature, std::string& option);
  // The option equals `expected` (a failed read is not equal).
  bool OptionIs(const std::string& feature, const std::string& expected);
  // The first value of the feature's "DefaultOption".
  bool ReadDefaultOption(const std::string& feature, std::string& option);
  // The string module of the description's messages.
  WString DefaultStringModule();
  // The caller kind of the last settings load.
  SettingsOccasion LastLoadOccasion();

  CSystemUIInfo* m_owner = nullptr;
  IDataMgr* m_dataMgr = nullptr;
  std::string m_name;
  bool m_permission = false;
  HWND m_parentWindow = nullptr;
  LONG_PTR m_pageHandle = 0;
  std::vector<std::unique_ptr<CCstMessage>> m_pendingMessages;
};

}  // namespace Qvpf
