// The advanced-configuration tab of the device sheets: a tree-view tab of
// the layout's device settings with the printer's outline-font
// substitution table (each outline font with a list of the fonts that may
// replace it), unit texts for the numeric settings and a heading that
// names the printer. It also publishes whether the driver's configuration
// file turns devmode emulation on ("DevmodeEmulationDisplaySwitch"), so
// that layout rules can show or hide the emulation settings.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/dialogs/fontsubstitute.h"
#include "ui/display/dsptreetab.h"

namespace Qvpf {

class CDspAdvancedConfiguration : public CDspTreeTab {
 public:
  // The font items' UserItemID ("f").
  static constexpr BYTE kFontItemId = 102;
  // The longest heading, in characters.
  static constexpr size_t kHeadingCapacity = 256;

  // Builds the items.
  CDspAdvancedConfiguration(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  ~CDspAdvancedConfiguration() override;

  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  void InitializePage() override;
  std::unique_ptr<TreeOptType> CreateRangeOptType(const std::string& feature) override;
  void AddNode(const std::string& name, bool force) override;
  LONG OnSelChanged(PCPSUICBPARAM param) override;
  // The printer memory reads in megabytes; every other item as the base.
  bool ReadItemValue(OPTITEM& item) override;
  LONG OnApplyNow(PCPSUICBPARAM param) override;
  bool ResetToDefaults() override;
  DWORD GetPushButtonFlags(const std::string& feature, int32_t kind, int32_t optionType) override;
  LONG OnItemSetFocus(PCPSUICBPARAM param) override;
  void SubclassPage(HWND page) override;
  virtual void AddFontTableNode();
  virtual void UpdateFontTableNode(TreeItemStore& store);

  // The index of the font's current substitute among the substitute
  // names; 0 when it has none or one that is not among them.
  LONG GetSubstituteIndex(const WString& trueType);

  CFontSubstitute* GetFontSubstitute() const { return m_fonts.get(); }
  const std::vector<WString>& SubstituteNames() const { return m_substituteNames; }
  static bool IsFontItem(const OPTITEM& item) { return item.UserItemID == kFontItemId; }

 private:
  void FillSubstituteNames();

  std::map<std::string, WString> m_unitTexts;
  std::unique_ptr<CFontSubstitute> m_fonts;
  std::vector<WString> m_substituteNames;
  std::vector<WString> m_trueTypeNames;
};

}  // namespace Qvpf
