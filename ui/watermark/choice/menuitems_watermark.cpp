/*
 * Fills a new adapter and then creates the menu items from it; the feature must be set first,
 * since that builds the options ReadValue searches.
 */
#include "ui/watermark/choice/menuitems_watermark.h"

#include <memory>

#include "ui/watermark/choice/dspinfo_watermarklist.h"

namespace Qvpf {

void CMenuItems_Watermark::BuildItems() {
  auto adapter = std::make_unique<CDspInfo_WaterMarkList>(m_dataMgr);
  CDspInfo_WaterMarkList* list = adapter.get();
  // The move empties adapter, so the raw pointer taken above serves the calls below.
  SetDspInfo(std::move(adapter));
  list->SetFeature("Watermark");
  list->UpdateState();
  list->UpdateOptionStates();
  list->ReadValue();
  CreateItems();
}

}  // namespace Qvpf
