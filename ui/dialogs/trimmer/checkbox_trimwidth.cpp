/*
 * Handles a click on the trim box and then, if the box was checked, adjusts the booklet output
 * paper for PostScript.
 */
#include "ui/dialogs/trimmer/checkbox_trimwidth.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/descriptionutil.h"
#include "platform/winwindow.h"

namespace Qvpf {
namespace {

// Compared as whole names with case, so a name that differs in any character counts as not
// trimmable.
constexpr const char* kTrimmablePapers[] = {"A3", "A4", "A5", "B4", "B5", "Statement", "Letter", "Tabloid"};

}  // namespace

LRESULT CCheckBox_TrimWidth::OnCommand(CMsgInfo& message) {
  if (m_adapter == nullptr) return 0;
  // Read before the base class handles the click, so the steps below go by the user's choice even
  // if the refresh alters the box.
  const bool on = IsDlgButtonChecked(m_dialog, m_itemId) == BST_CHECKED;
  // The change under the constraints, and the refresh.
  CCheckBox::OnCommand(message);
  if (!on) return 1;
  std::string pdl;
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", pdl))) return 0;
  if (pdl != "PS") return 1;
  std::string paper;
  if (FAILED(m_dataMgr->GetOptionString("PaperSize", paper))) return 0;
  if (std::find(std::begin(kTrimmablePapers), std::end(kTrimmablePapers), paper) != std::end(kTrimmablePapers))
    return 1;
  m_dataMgr->SetOptionString("BookletOutputPaperSize", IsLetterPaperCountry() ? "Tabloid" : "A3");
  return 1;
}

}  // namespace Qvpf
