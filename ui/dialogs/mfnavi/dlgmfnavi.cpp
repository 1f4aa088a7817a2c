/*
 * Copies the document's paper, tray and feed direction into the wizard's own features when the
 * dialog opens, and copies paper and tray back on OK. In between, the state lives in the data
 * manager and not in the dialog object, so the static step methods need only that pointer.
 * MFNaviStatus carries the sequence: page1 on opening, page2 and page3 by stepping, page0 on
 * cancelling or on OK from page3.
 */
#include "ui/dialogs/mfnavi/dlgmfnavi.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

// A feature that cannot be read counts as empty, so comparisons with it
// fail (an unreadable "InputBin" is not the bypass tray).
std::string Read(IDataMgr* dataMgr, const char* feature) {
  std::string value;
  if (FAILED(dataMgr->GetOptionString(feature, value))) value.clear();
  return value;
}

// A macro that cannot be evaluated counts as no match, so ObjectTypeOf goes on to its next test.
bool AmongMacro(IDataMgr* dataMgr, const char* macro, const char* feature, const std::string& value) {
  std::vector<std::string> options;
  if (!dataMgr->EvaluateMacroTarget(macro, feature, options)) return false;
  for (const std::string& option : options)
    if (option == value) return true;
  return false;
}

// The first match wins, and size outranks paper type: a size listed for envelopes gives Envelope
// whatever the paper type. A size in the fixed list ends the search as Other, so the paper type
// decides only for sizes in none of the three lists.
std::string ObjectTypeOf(IDataMgr* dataMgr, const std::string& size, const std::string& paperType) {
  if (AmongMacro(dataMgr, "@CM_PaperSize_CanSelectWhen_MFNavi_ObjectEnvelope", "MFNaviPaperSize", size))
    return "Envelope";
  if (AmongMacro(dataMgr, "@CM_PaperSize_CanSelectWhen_MFNavi_ObjectPostcard", "MFNaviPaperSize", size))
    return "Postcard";
  if (AmongMacro(dataMgr, "@CM_PaperSize_Fixed_CanOutput", "MFNaviPaperSize", size)) return "Other";
  if (AmongMacro(dataMgr, "@CM_PaperType_CanSelectWhen_MFNavi_ObjectEnvelope", "MFNaviPaperType", paperType))
    return "Envelope";
  if (AmongMacro(dataMgr, "@CM_PaperType_CanSelectWhen_MFNavi_ObjectPostcard", "MFNaviPaperType", paperType))
    return "Postcard";
  return "Other";
}

}  // namespace

CDspBase* CDlgMFNavi::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgMFNavi(owner, dataMgr, name, permission);
}

void CDlgMFNavi::LoadFromDocument(IDataMgr* dataMgr) {
  std::string size = Read(dataMgr, "OutputPaperSize");
  const std::string tray = Read(dataMgr, "InputBin");
  const std::string feed = Read(dataMgr, "pfsst_FeedDirection");
  // SameAsPaperSize refers to another feature, so it is resolved to a real size before
  // ObjectTypeOf compares it with macro options.
  if (size == "SameAsPaperSize") size = Read(dataMgr, "PaperSize");
  dataMgr->SetOptionString("MFNaviPaperSize", size);
  const bool bypass = tray == "Bypass";
  const std::string paperType = Read(dataMgr, bypass ? "BypassPaperType" : "PaperType");
  dataMgr->SetOptionString("MFNaviPaperType", paperType);
  dataMgr->SetOptionString("MFNaviSourceTray", bypass ? "Bypass" : "Tray1");
  // Only LR gives Landscape; an unreadable feed direction gives Portrait. Both orientation
  // features get the same value, whichever tray is chosen.
  const char* orientation = feed == "LR" ? "Landscape" : "Portrait";
  dataMgr->SetOptionString("BypassFeedOrienation", orientation);
  dataMgr->SetOptionString("TrayFeedOrienation", orientation);
  dataMgr->SetOptionString("MFNaviObjectType", ObjectTypeOf(dataMgr, size, paperType));
  dataMgr->SetOptionString("MFNaviStatus", "page1");
}

void CDlgMFNavi::WriteToDocument(IDataMgr* dataMgr) {
  const std::string size = Read(dataMgr, "MFNaviPaperSize");
  const std::string paperType = Read(dataMgr, "MFNaviPaperType");
  const std::string tray = Read(dataMgr, "MFNaviSourceTray");
  dataMgr->SetOptionString("InputBin", tray);
  // The tray picks the feature, as in LoadFromDocument; the other paper type feature is not
  // written here.
  dataMgr->SetOptionString(tray == "Bypass" ? "BypassPaperType" : "PaperType", paperType);
  dataMgr->SetOptionString("PaperSize", size);
  // An output size the description does not offer for the paper would
  // leave the previous output size, printing the new paper scaled to the
  // old one: the output then follows the paper size.
  if (size == "SpecifySize" || FAILED(dataMgr->SetOptionString("OutputPaperSize", size)))
    dataMgr->SetOptionString("OutputPaperSize", "SameAsPaperSize");
  if (Read(dataMgr, "MFNaviStatus") == "page3") dataMgr->SetOptionString("MFNaviStatus", "page0");
}

void CDlgMFNavi::StepForward(IDataMgr* dataMgr) {
  const std::string status = Read(dataMgr, "MFNaviStatus");
  if (status == "page1") {
    dataMgr->SetOptionString("MFNaviStatus", "page2");
  } else if (status == "page2") {
    // Only a single answer names the guidance; none or several keep it.
    std::vector<std::string> guidance;
    // The guidance is chosen while the status is still page2, so it is in place once the status
    // reads page3.
    if (dataMgr->EvaluateMacroTarget("@CM_MFNaviGuidance_SelectWhen_StatusPage3", "MFNaviPaperSize", guidance) &&
        guidance.size() == 1)
      dataMgr->SetOptionString("MFNaviGuidance", guidance.front());
    dataMgr->SetOptionString("MFNaviStatus", "page3");
  }
}

void CDlgMFNavi::StepBack(IDataMgr* dataMgr) {
  const std::string status = Read(dataMgr, "MFNaviStatus");
  // Going back leaves MFNaviGuidance as it was; the next step onto page3 evaluates it again.
  if (status == "page2") dataMgr->SetOptionString("MFNaviStatus", "page1");
  else if (status == "page3") dataMgr->SetOptionString("MFNaviStatus", "page2");
}

LRESULT CDlgMFNavi::OnInitDialog(CMsgInfo& message) {
  // The wizard's features are filled first, so the base initialisation already finds the
  // document's values in them.
  LoadFromDocument(GetDataMgr());
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgMFNavi::OnOK() {
  WriteToDocument(GetDataMgr());
  return CDspDlg::OnOK();
}

LRESULT CDlgMFNavi::OnCancel() {
  GetDataMgr()->SetOptionString("MFNaviStatus", "page0");
  return CDspDlg::OnCancel();
}

}  // namespace Qvpf
