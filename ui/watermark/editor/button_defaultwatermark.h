// The editor's Defaults button ("BTN_D026_Defaults"): an edited predefined
// watermark gets its own settings back under the name typed; anything else
// gets the editor's defaults, with the sample text as text and name. The
// preview's paper follows the document's.
#pragma once

#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CWaterMarkList;

class CButton_DefaultWatermark : public CButton, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_list; }
  CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           const std::string& displayName);

  void RunDefaults() override;

 private:
  CWaterMarkList* m_list;
};

}  // namespace Qvpf
