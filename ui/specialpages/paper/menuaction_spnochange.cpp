/*
 * Adds one menu item that stands for three flags together. Its check mark and its command both go
 * through AreAllNoChange, so choosing a checked item writes nothing. The item can only turn the
 * flags "On"; nothing here turns them "Off" again.
 */
#include "ui/specialpages/paper/menuaction_spnochange.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/specialpages/paper/sppaperrules.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr const char* kFlags[] = {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"};

}  // namespace

void CMenuAction_SPNoChange::CreateItems() {
  if (!UsesNoChange() || BindsMissingFeature()) return;
  // The member keeps the text's buffer alive for the pointer handed to AddItem.
  m_text = GetText();
  AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_STRING, GetMenuState(), m_text.data());
}

WString CMenuAction_SPNoChange::GetText() { return FormatText(GetFeatureDisplayName()); }

UINT CMenuAction_SPNoChange::GetMenuState() {
  // Permission is tested first, so without it the flags are not read.
  if (m_owner != nullptr && !m_owner->MayChangeSettings()) return StateToMenuState(kDspDisabled);
  return AreAllNoChange() ? StateToMenuState(kDspChecked) : 0;
}

bool CMenuAction_SPNoChange::AreAllNoChange() {
  for (const char* flag : kFlags) {
    std::string value;
    // Only a readable "Off" counts against the item: two flags "On" and one that cannot be read
    // still give true.
    if (SUCCEEDED(m_dataMgr->GetOptionString(flag, value)) && value == kOff) return false;
  }
  return true;
}

void CMenuAction_SPNoChange::SetAllNoChange() {
  for (const char* flag : kFlags) SetWhenReads(m_dataMgr, flag, kOff, kOn);
}

bool CMenuAction_SPNoChange::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (!AreAllNoChange()) SetAllNoChange();
  // The command is reported as handled even when nothing had to change, because the id belongs to
  // this item.
  return true;
}

}  // namespace Qvpf
