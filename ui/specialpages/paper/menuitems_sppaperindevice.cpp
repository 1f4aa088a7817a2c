/*
 * Compares a tray's loaded paper with a special page's settings and writes it to them on request.
 * The feature names held in the members choose the side, so the same compare and apply code serves
 * both. Applying to alike covers switches these names for a while, and SetFeatureNames must put
 * them back afterwards.
 */
#include "ui/specialpages/paper/menuitems_sppaperindevice.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {
namespace {

constexpr char kCustomSize[] = "SpecifySize";
constexpr const char* kNoChangeFlags[] = {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"};

}  // namespace

// Points all five names at one side together: true gives "SPPaperSize2nd", "SPCustomPageWidth2nd"
// and so on. Changing only some of them would mix the two sides.
void CMenuItems_SPPaperInDevice::UseSide(bool second) {
  const std::string suffix = second ? "2nd" : "";
  m_sizeFeature = "SPPaperSize" + suffix;
  m_colorFeature = "SPPaperColor" + suffix;
  m_typeFeature = "SPPaperType" + suffix;
  m_widthFeature = "SPCustomPageWidth" + suffix;
  m_lengthFeature = "SPCustomPageLength" + suffix;
}

void CMenuItems_SPPaperInDevice::SetFeatureNames() { UseSide(IsSecondSide()); }

bool CMenuItems_SPPaperInDevice::IsCurrentTray(const TrayPaperRecord& record) {
  // These flag names carry no side, so a flag that is "On" rules out the trays of both sides.
  for (const char* flag : kNoChangeFlags)
    if (HasCurrentOption(m_dataMgr, flag, kOn)) return false;
  if (!HasCurrentOption(m_dataMgr, m_sizeFeature, record.sizeOption) ||
      !HasCurrentOption(m_dataMgr, m_typeFeature, record.typeOption) ||
      !HasCurrentOption(m_dataMgr, m_colorFeature, record.colorOption))
    return false;
  // The named sizes are settled by their option; only a custom size needs its dimensions compared.
  if (record.sizeOption != kCustomSize) return true;
  int32_t width = 0, length = 0;
  // The record's unit is a hundredth of the stored one: 210000 compares as 2100, which is 210 mm.
  // ApplyToCurrentSide divides in the same way, so a tray just applied compares equal even when
  // digits are cut off.
  return SUCCEEDED(m_dataMgr->GetOptionInt(m_widthFeature, width)) &&
         SUCCEEDED(m_dataMgr->GetOptionInt(m_lengthFeature, length)) && width == record.customWidth / 100 &&
         length == record.customLength / 100;
}

// The tray's size (with its custom dimensions in the special page's unit,
// tenths of a millimetre), type and colour, each under the constraints.
bool CMenuItems_SPPaperInDevice::ApplyToCurrentSide(const TrayPaperRecord& record) {
  // The dimensions are written before the size option, so a failed write returns with size, type
  // and colour untouched.
  if (record.sizeOption == kCustomSize) {
    if (FAILED(m_dataMgr->SetOptionInt(m_widthFeature, record.customWidth / 100)) ||
        FAILED(m_dataMgr->SetOptionInt(m_lengthFeature, record.customLength / 100)))
      return false;
  }
  // The order is size, type, colour, and the first change that fails stops the rest.
  return ChangeOption(m_sizeFeature, record.sizeOption) && ChangeOption(m_typeFeature, record.typeOption) &&
         ChangeOption(m_colorFeature, record.colorOption);
}

bool CMenuItems_SPPaperInDevice::ApplyTrayPaper(const TrayPaperRecord& record) {
  // The flags go "Off" first; one left "On" would keep IsCurrentTray false for the tray just
  // chosen.
  for (const char* flag : kNoChangeFlags) m_dataMgr->SetOptionString(flag, kOff);
  m_dataMgr->SetOptionString(IsSecondSide() ? "SPTray8Inserter2nd" : "SPTray8Inserter", kOff);
  std::string covers;
  if (FAILED(m_dataMgr->GetOptionString("CoverOptions", covers))) return false;
  if (covers == "Both") {
    m_dataMgr->SetOptionString("SPTray8Inserter", kOff);
    m_dataMgr->SetOptionString("SPTray8Inserter2nd", kOff);
    // The first side is done here. The names then stay on the second side for the shared call
    // below, so each cover is applied once.
    UseSide(false);
    ApplyToCurrentSide(record);
    UseSide(true);
  }
  const bool applied = ApplyToCurrentSide(record);
  // Back to the side the item's name stands for, since alike covers leave the names on the second
  // side.
  SetFeatureNames();
  return applied;
}

}  // namespace Qvpf
