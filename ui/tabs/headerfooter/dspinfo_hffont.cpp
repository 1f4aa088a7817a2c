/*
 * Fills the option list with font names when the feature changes and later matches the stored name
 * against it. The options have empty option names, so displayName alone identifies a font, both
 * when ReadValue looks it up and when ChangeSelection stores it. CurrentFontName can write the
 * default name, so even a read may change the feature.
 */
#include "ui/tabs/headerfooter/dspinfo_hffont.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/fontsubstitute.h"

namespace Qvpf {

bool CDspInfo_HFFont::SetFeature(const std::string& feature) {
  if (feature == m_feature) return false;
  // The feature is set first because BuildFontOptions ends by reading, and perhaps storing, its
  // font name.
  CDspInfo::SetFeature(feature);
  BuildFontOptions();
  return true;
}

void CDspInfo_HFFont::BuildFontOptions() {
  ClearOptions();
  if (m_dataMgr == nullptr) return;
  std::unique_ptr<CFontSubstitute> table = CFontSubstitute::Create(m_dataMgr, m_dataMgr->GetPrinterHandle());
  if (table == nullptr) return;
  std::vector<WString> names;
  if (FAILED(table->GetDeviceFontChoices(names))) names.clear();
  if (!names.empty()) names.erase(names.begin());
  std::vector<WString> outline;
  if (SUCCEEDED(table->GetTrueTypeFonts(outline))) names.insert(names.end(), outline.begin(), outline.end());
  // Choices D, A, B and outline font T leave A, B, T once the first is dropped, and are added as
  // T, B, A.
  for (auto it = names.rbegin(); it != names.rend(); ++it) AddOption("", *it, kDspNormal);
  CurrentFontName();
}

WString CDspInfo_HFFont::CurrentFontName() {
  WString name;
  if (m_dataMgr == nullptr) return name;
  if (FAILED(m_dataMgr->GetOptionWide(m_feature, name))) name.clear();
  if (name.empty() && m_dataMgr->LoadDescriptionString(kHFDefaultFontString, name))
    m_dataMgr->SetOptionWide(m_feature, name);
  return name;
}

bool CDspInfo_HFFont::ReadValue() {
  const WString name = CurrentFontName();
  // No match, or an empty list, gives index 0.
  unsigned found = 0;
  for (unsigned i = 0; i < m_options.size(); ++i) {
    if (m_options[i].displayName != name) continue;
    found = i;
    break;
  }
  const bool changed = found != m_current;
  m_current = found;
  return changed;
}

bool CDspInfo_HFFont::ChangeSelection(CCstMessageCreator*, unsigned visibleIndex) {
  const unsigned option = GetOptionIndexOfVisible(visibleIndex);
  if (option >= m_options.size() || option == m_current) return false;
  m_current = option;
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionWide(m_feature, m_options[option].displayName);
  return true;
}

}  // namespace Qvpf
