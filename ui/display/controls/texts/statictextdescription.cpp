/*
 * Looks up the current option's description whenever the change flags are asked for, and adds a
 * flag when it differs from the stored one, which makes CStaticText::OnRefresh write the title
 * again.
 */
#include "ui/display/controls/texts/statictextdescription.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

uint32_t CStaticTextDescription::GetChangeFlags() {
  uint32_t flags = CCtrlBase::GetChangeFlags();
  const std::string feature = GetFeatureName();
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(feature, option))) return flags;
  std::vector<std::string> values;
  // Stays empty when the option has no description, so the previous option's text is removed.
  WString description;
  if (SUCCEEDED(m_dataMgr->GetOptionAttributeList(feature, option, "*Description:", values)) && !values.empty())
    description = Utf8ToWide(values.front());
  if (description != GetDisplayText()) {
    SetDisplayText(description);
    flags |= kChangeBinding;
  }
  return flags;
}

WString CStaticTextDescription::GetTitleText() { return GetDisplayText(); }

}  // namespace Qvpf
