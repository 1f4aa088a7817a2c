// The Advanced tab of the document sheets: a tree-view tab of the layout's
// document options and, under its "Detail" heading, every document feature
// that no other display of the sheet shows. It adds its own constraint
// rules, the unit text of the copies, the offset-stacking dialogs, the
// paper-tray rule of application callers, the push buttons' captions and
// three buttons of its own below the tree.
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/dsptreetab.h"
#include "ui/tabs/advanced/csthandler_lumenpoint.h"

namespace Qvpf {

class CDspAdvanced : public CDspTreeTab {
 public:
  // The string of the copies' unit.
  static constexpr UINT kCopiesUnitString = 8235;

  // Builds the items.
  CDspAdvanced(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  ~CDspAdvanced() override;

  // The tab factory's entry.
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  void InitializePage() override;
  void AddNode(const std::string& name, bool force) override;
  std::unique_ptr<TreeOptType> CreateRangeOptType(const std::string& feature) override;
  LONG OnSelChanged(PCPSUICBPARAM param) override;
  // The delayed print time reads as a time of day; every other item as
  // the base reads it.
  bool ReadItemValue(OPTITEM& item) override;
  // "H:MM" as the print time's value (hour times 256 plus minute); -1 for
  // a text that is no whole time of day.
  static int32_t ParsePrintTime(const WString& text);
  LONG OnExtPush(PCPSUICBPARAM param) override;
  LONG OnItemSetFocus(PCPSUICBPARAM param) override;
  LONG OnSetActive(PCPSUICBPARAM param) override;
  void SubclassPage(HWND page) override;
  bool IsOwnPageButton(HWND window) override;

  const WString& GetCopiesUnit() const { return m_copiesUnit; }

 private:
  // The offset-stacking dialog of an option; empty for the others.
  static std::string OffsetDialog(const std::string& option);

  WString m_copiesUnit;
  std::unique_ptr<CCstHandler_Lumenpoint> m_ownHandler;
};

}  // namespace Qvpf
