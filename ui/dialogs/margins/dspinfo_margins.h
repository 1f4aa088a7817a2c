// The adapter of a margin edit. The layout binds the edit to a side of the
// selected entry ("MarginsEntry2_Left"); the sides are those of the sheet in
// portrait, so in any other orientation the edit shows the side that lies
// where its own side is on the screen: left -> bottom, right -> top,
// top -> left, bottom -> right. The title stays that of the layout's side.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_value.h"

namespace Qvpf {

// The feature that an edit bound to `feature` shows in `orientation`: the
// name itself in "Portrait"; otherwise the name cut before the first of
// "Bottom", "Left", "Right", "Top" (in this order) that it holds, with the
// rotated side appended. A name with none of them stays as it is.
std::string RotateMarginFeature(const std::string& feature, const std::string& orientation);

class CDspInfo_Margins : public CDspInfo_Value {
 public:
  using CDspInfo_Value::CDspInfo_Value;

  // Binds the rotated feature of the current "Orientation"; true when the
  // layout's feature or the bound one changed.
  bool SetFeature(const std::string& feature) override;
  // The display name of the layout's feature, read once.
  WString GetFeatureDisplayName() override;

  const std::string& GetLayoutFeature() const { return m_layoutFeature; }

 private:
  std::string m_layoutFeature;
  WString m_layoutDisplayName;
  bool m_displayNameRead = false;
};

}  // namespace Qvpf
