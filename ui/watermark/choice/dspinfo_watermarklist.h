// The adapter of the watermark choice: its options are "no watermark" (the
// display name of the bound feature's default option) followed by the names
// of the predefined and user watermarks, in the watermark list's order.
// It never writes its feature: choosing an option loads that watermark into
// the "wm" settings and applies the feature's "None" through the
// constraints, and the current option is found from "wmName".
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CWaterMarkList;

class CDspInfo_WaterMarkList : public CDspInfo_Select {
 public:
  explicit CDspInfo_WaterMarkList(IDataMgr* dataMgr);
  ~CDspInfo_WaterMarkList() override = default;

  // A new feature clears the options and builds them again (true).
  bool SetFeature(const std::string& feature) override;
  // Rebuilt when the names no longer match the options 1, 2, ...
  bool UpdateOptionStates() override;
  // The option that bears "wmName"; none loads no watermark (index 0).
  bool ReadValue() override;
  bool WriteValue() override { return false; }
  bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) override;

  virtual void BuildOptions();

 private:
  // The display name of the bound feature's default option.
  WString DefaultDisplayName();

  CWaterMarkList* m_list;
  std::string m_nameFeature = "wmName";
};

}  // namespace Qvpf
