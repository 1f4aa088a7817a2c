// The paper loaded in each input tray as menu items: one item per tray
// that the printer reported paper for (per-tray data keys), showing size,
// colour and type; choosing one sets the three paper features to that
// tray's paper. Nothing is shown while bidirectional communication is off.
// The tray data keys come from the device and are checked before use: a
// malformed or over-long value makes no item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuitems.h"

namespace Qvpf {

// The paper of one tray as the menu shows it.
struct TrayPaperRecord {
  std::string sizeOption;
  std::string colorOption;
  std::string typeOption;
  WString displayText;
  // Thousandths of a millimetre; used only for "SpecifySize".
  int32_t customWidth = 0;
  int32_t customLength = 0;
};

class CMenuItems_PaperInDevice : public CMenuItems {
 public:
  using CMenuItems::CMenuItems;

  void BuildItems() override;
  bool HandleCommand(WORD commandId) override;
  void CreateItems() override;

  // 78: the three paper features.
  virtual void SetFeatureNames();
  // 79
  virtual void CollectTrays();
  // 80: the options of `feature` the constraints give exactly `kind`.
  virtual void CollectOptionsOfKind(const std::string& feature, std::vector<std::string>& options, int32_t kind);
  // 81
  virtual bool IsTrayConstrained(const TrayPaperRecord& record, const std::vector<std::string>& sizes,
                                 const std::vector<std::string>& types, const std::vector<std::string>& colors);
  // 82
  virtual bool ListContains(const std::string& text, const std::vector<std::string>& list);
  // 83: the paper features are now the tray's paper.
  virtual bool IsCurrentTray(const TrayPaperRecord& record);
  // 84: size (with its custom dimensions), type and colour, in this
  // order; false at the first change that fails.
  virtual bool ApplyTrayPaper(const TrayPaperRecord& record);
  // 85
  virtual bool ChangeOption(const std::string& feature, const std::string& option);
  // 86: the tray's record from its data keys; false when a key is missing,
  // empty, malformed or over-long, or the paper is undefined.
  virtual bool ReadTray(DWORD trayNumber, TrayPaperRecord& record);
  // 87
  virtual std::string MakeTrayKey(const std::string& prefix, DWORD number);
  // 88-90
  virtual bool GetSizeText(const TrayPaperRecord& record, WString& text);
  virtual bool GetTypeText(const std::string& typeOption, WString& text);
  virtual bool GetColorText(const std::string& colorOption, WString& text);
  // 91
  virtual bool IsTrayDefined(const TrayPaperRecord& record);

  const std::vector<TrayPaperRecord>& GetTrays() const { return m_trays; }

 protected:
  std::string m_sizeFeature;
  std::string m_colorFeature;
  std::string m_typeFeature;
  std::vector<TrayPaperRecord> m_trays;
};

// The custom name of a paper option (the data key OPTION "_CustomName");
// false when it cannot be read or is empty.
bool GetCustomName(IDataMgr* dataMgr, const std::string& option, WString& name);
// `text` without its last bracketed part (and one blank before it), the
// brackets being the first two characters of description string `stringId`.
WString StripBracketPart(IDataMgr* dataMgr, const WString& text, UINT stringId);

}  // namespace Qvpf
