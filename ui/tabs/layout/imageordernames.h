// The image-order combo boxes' adapter, made the same way for both: the
// description strings of the two horizontal orders of two pages to a
// sheet.
#pragma once

#include <memory>

#include "ui/display/controls/combos/combobox.h"
#include "ui/tabs/layout/dspinfo_imageorder.h"

namespace Qvpf {

inline constexpr UINT kImageOrderTwoUpLeftToRightString = 13423;
inline constexpr UINT kImageOrderTwoUpRightToLeftString = 13424;

std::unique_ptr<CDspInfo_ImageOrder> MakeImageOrderAdapter(IDataMgr* dataMgr);

// The initialisation of both image-order combo boxes: their own adapter
// (bound at the first refresh, not the generic one), the tool tip, and
// false (the combo updated) when the layout's feature is not available.
bool InitializeImageOrderCombo(CComboBox& combo, CToolTip* toolTip);

}  // namespace Qvpf
