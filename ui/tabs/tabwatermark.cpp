/*
 * Puts the watermark check and the preview set-up ahead of the base class's activation; the
 * Watermark/Form tab inherits this and adds its own factory.
 */
#include "ui/tabs/tabwatermark.h"

#include "ui/watermark/watermarkcheck.h"

namespace Qvpf {

LRESULT CTabLayoutWatermark::OnSetActive() {
  // The check comes first so that the preview is set up after it.
  CheckCurrentWatermark(m_dataMgr, GetWindow());
  InitWatermarkPreviewSettings(m_dataMgr);
  return CDspTab::OnSetActive();
}

CDspBase* CTabLayoutWatermark::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                      const std::string& name) {
  return new CTabLayoutWatermark(owner, dataMgr, name, permission);
}

CDspBase* CTabWatermarkForm::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CTabWatermarkForm(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
