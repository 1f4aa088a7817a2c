/*
 * Keeps two feature names for one edit: the layout's, which gives the title, and the rotated one,
 * which the base class binds for the value. SetFeature must run again after an orientation change
 * to bind the other side.
 */
#include "ui/dialogs/margins/dspinfo_margins.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

// In landscape "MarginsEntry2_Left" is cut at position 14 and becomes "MarginsEntry2_Bottom". An
// empty orientation is not "Portrait", so it rotates as well.
std::string RotateMarginFeature(const std::string& feature, const std::string& orientation) {
  if (orientation == "Portrait") return feature;
  static constexpr struct {
    const char* side;
    const char* rotated;
  } kSides[] = {{"Bottom", "Right"}, {"Left", "Bottom"}, {"Right", "Top"}, {"Top", "Left"}};
  for (const auto& side : kSides) {
    const size_t at = feature.find(side.side);
    if (at != std::string::npos) return feature.substr(0, at) + side.rotated;
  }
  return feature;
}

bool CDspInfo_Margins::SetFeature(const std::string& feature) {
  const bool layoutChanged = feature != m_layoutFeature;
  if (layoutChanged) {
    m_layoutFeature = feature;
    m_displayNameRead = false;
  }
  std::string orientation;
  if (m_dataMgr == nullptr || FAILED(m_dataMgr->GetOptionString("Orientation", orientation))) orientation.clear();
  const bool bound = CDspInfo_Value::SetFeature(RotateMarginFeature(feature, orientation));
  return layoutChanged || bound;
}

WString CDspInfo_Margins::GetFeatureDisplayName() {
  if (!m_displayNameRead) {
    // Set before the read, so a failed read leaves an empty title and is not repeated until the
    // layout's feature changes.
    m_displayNameRead = true;
    if (m_dataMgr == nullptr || !m_dataMgr->GetFeatureDisplayNameString(m_layoutFeature, m_layoutDisplayName))
      m_layoutDisplayName.clear();
  }
  return m_layoutDisplayName;
}

}  // namespace Qvpf
