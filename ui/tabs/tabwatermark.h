// The two tabs that show the watermark list (Layout/Watermark and
// Watermark/Form): each activation first checks the current watermark
// against the stored lists and settles the preview's settings, so that the
// controls then refresh from a watermark the lists know.
#pragma once

#include <string>

#include "ui/display/dsptab.h"

namespace Qvpf {

class CTabLayoutWatermark : public CDspTab {
 public:
  using CDspTab::CDspTab;
  ~CTabLayoutWatermark() override = default;

  LRESULT OnSetActive() override;

  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

// The same activation as the Layout/Watermark tab.
class CTabWatermarkForm : public CTabLayoutWatermark {
 public:
  using CTabLayoutWatermark::CTabLayoutWatermark;
  ~CTabWatermarkForm() override = default;

  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
