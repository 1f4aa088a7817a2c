/*
 * Builds the paper items from an adapter chosen at each build, and turns a chosen command back
 * into an option index. After a choice it switches the inserters off, reads the value again and
 * copies a cover's paper to the other side while the covers are alike.
 */
#include "ui/specialpages/paper/menuitems_sppaper.h"

#include <memory>

#include "ui/specialpages/paper/dspinfo_sppaper.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {

void CMenuItems_SPPaper::BuildItems() {
  // The adapter comes first, as the items are made from its options.
  AttachDspInfo();
  CreateItems();
}

void CMenuItems_SPPaper::AttachDspInfo() {
  if (UsesNoChange())
    SetDspInfo(std::make_unique<CDspInfo_NoChange>(m_dataMgr, nullptr));
  else
    SetDspInfo(std::make_unique<CDspInfo_SPPaper>(m_dataMgr, nullptr));
  GetChangeFlags();
  m_adapter->ReadValue();
}

bool CMenuItems_SPPaper::HasNoChangeEntry() {
  return m_adapter != nullptr && m_adapter->GetOptionCount() > 0 && m_adapter->GetOptionName(0) == kNoChangeOption;
}

bool CMenuItems_SPPaper::HasSeparatorAfter(unsigned optionIndex) {
  // Only "NoChange" is followed by a separator, which sets it apart from the real options.
  return m_adapter != nullptr && m_adapter->GetOptionName(optionIndex) == kNoChangeOption;
}

unsigned CMenuItems_SPPaper::IndexOfCommand(WORD commandId) {
  unsigned index = CMenuItems::IndexOfCommand(commandId);
  // With "NoChange" in front, id offset 0 is that entry, 1 the separator and 2 the first real
  // option. So 2 becomes 1, which is that option's index in the adapter, while 0 stays as it is.
  if (HasNoChangeEntry() && index > 0) --index;
  return index;
}

bool CMenuItems_SPPaper::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  CMenuItems::HandleCommand(commandId);
  // This runs for each command the items own, "NoChange" included.
  SwitchInsertersOff(m_dataMgr);
  GetChangeFlags();
  if (m_adapter != nullptr) m_adapter->ReadValue();
  if (CoversAlike(m_dataMgr)) {
    // The item's name tells which cover was changed and so which side is the source. Items with
    // other names are not copied.
    if (m_name == "MI_BackCoverPaperSize" || m_name == "MI_BackCoverPaperColor" || m_name == "MI_BackCoverPaperType")
      CopyCoverSide(m_dataMgr, false, true);
    else if (m_name == "MI_CoverPaperSize" || m_name == "MI_CoverPaperColor" || m_name == "MI_CoverPaperType")
      CopyCoverSide(m_dataMgr, true, true);
  }
  return true;
}

}  // namespace Qvpf
