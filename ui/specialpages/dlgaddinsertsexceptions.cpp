// The add-inserts and add-exceptions dialogs, which open and confirm alike
// and load the selected entries of list 0 by the same comparison of their
// papers.
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/specialpages/dlgaddexceptions.h"
#include "ui/specialpages/dlgaddinserts.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/sppagelist.h"

namespace Qvpf {
namespace {

constexpr UINT kEditInsertsTitle = 54122;
constexpr UINT kEditExceptionsTitle = 54144;

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// The selected elements of list 0, in list order.
std::vector<const CSPElement*> SelectedElements() {
  // The pointers belong to list 0 and hold only as long as its elements do; the two loads use them
  // and drop them before returning.
  std::vector<const CSPElement*> selected;
  for (const auto& e : CDlgAddSpecialPage::List().GetElements())
    if (e->IsSelected()) selected.push_back(e.get());
  return selected;
}

// GetSelectedKind fills count while it runs, so its comparison has to stay to the left of the test
// for 1. Two selected entries of the right kind give count 2 and therefore false.
bool SingleSelection(int32_t kind) {
  int32_t count = 0;
  return CDlgAddSpecialPage::List().GetSelectedKind(&count) == kind && count == 1;
}

// The first selected element's paper and where later ones differ from it:
// a field that differs is left as each entry has it (its no-change flag).
struct PaperOfSelection {
  std::string size, color, type;
  bool sizeDiffers = false, colorDiffers = false, typeDiffers = false, unitsMixed = false;
  // A reference to the element, not a copy, so the element must outlive this object. The size,
  // color and type above are copies because UseDefaults may overwrite them, while comparisons keep
  // using the untouched first element.
  const CSPElement& first;

  explicit PaperOfSelection(const CSPElement& e)
      : size(e.GetPaperSize()), color(e.GetPaperColor()), type(e.GetPaperType()), first(e) {}

  // Takes one later element at a time. A differs flag once set is not cleared, and its field is
  // not compared again.
  void Compare(const CSPElement& e) {
    if (!sizeDiffers) {
      if (e.GetPaperSize() != first.GetPaperSize()) {
        sizeDiffers = true;
      } else if (e.GetPaperSize() == "SpecifySize") {
        // Two entries may both say "SpecifySize" and still differ, so the measures decide. Lengths
        // of 300 and 420 set sizeDiffers; equal lengths and widths in other units keep the size as
        // shared and set only unitsMixed.
        if (e.GetCustomLength() != first.GetCustomLength() || e.GetCustomWidth() != first.GetCustomWidth())
          sizeDiffers = true;
        else if (e.GetUnits() != first.GetUnits())
          unitsMixed = true;
      }
    }
    if (!colorDiffers && e.GetPaperColor() != first.GetPaperColor()) colorDiffers = true;
    if (!typeDiffers && e.GetPaperType() != first.GetPaperType()) typeDiffers = true;
  }

  // A field left unchanged shows the feature's default.
  void UseDefaults(IDataMgr* dataMgr) {
    // Has to follow the last Compare, because the flags decide which of the three values are
    // replaced.
    ReplaceByDefault(dataMgr, sizeDiffers, "SPPaperSize", size);
    ReplaceByDefault(dataMgr, colorDiffers, "SPPaperColor", color);
    ReplaceByDefault(dataMgr, typeDiffers, "SPPaperType", type);
  }

  static void ReplaceByDefault(IDataMgr* dataMgr, bool differs, const char* feature, std::string& value) {
    std::vector<std::string> defaults;
    // The value stays the first element's when the entries agree, when the attribute cannot be
    // read or when it lists nothing. The flag itself is not touched, so the caller can still write
    // it as the no-change option.
    if (differs && SUCCEEDED(dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults)) &&
        !defaults.empty())
      value = defaults.front();
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Inserts

CDlgAddInserts::CDlgAddInserts(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDlgAddSpecialPage(owner, dataMgr, std::move(name), permission, "IsOpenAddInsertsDialog") {}

CDspBase* CDlgAddInserts::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  // The new dialog is handed over as a plain pointer, so the caller becomes responsible for it.
  return new CDlgAddInserts(owner, dataMgr, name, permission);
}

// A requested edit counts whatever the number of selected entries, which is how several inserts
// come to be loaded together. Without that request only a single selected insert is used as the
// starting point.
bool CDlgAddInserts::IsEditingExisting() { return IsEditRequested() || SingleSelection(kSPInsert); }

void CDlgAddInserts::LoadFromList() {
  const std::vector<const CSPElement*> selected = SelectedElements();
  // LoadFromList returns before its first write here, so the dialog features keep the values they
  // had. The kind of the first selected element decides for the whole selection.
  if (selected.empty() || selected.front()->GetKind() != kSPInsert) return;
  const CSPElement& first = *selected.front();
  PaperOfSelection paper(first);
  // An insert page below 1 stands for no page and leaves the text empty, which further down
  // becomes "Before".
  std::string pages = first.GetInsertPage() >= 1 ? std::to_string(first.GetInsertPage()) : std::string();
  int32_t inserter = first.GetTray8Inserter() == "On" ? 1 : 0;
  const int32_t quantity = first.GetInsertQuantity();
  bool quantityMixed = false;
  // The first element has already given its page, inserter and quantity above, so the loop starts
  // at the second one.
  for (size_t i = 1; i < selected.size(); ++i) {
    const CSPElement& e = *selected[i];
    if (e.GetKind() != kSPInsert) continue;
    // The separator is added only after some page is present. Pages 3, 0 and 7 give "3, 7", with
    // no empty entry for the 0.
    if (e.GetInsertPage() >= 1) pages += (pages.empty() ? "" : ", ") + std::to_string(e.GetInsertPage());
    paper.Compare(e);
    if (e.GetTray8Inserter() == "On") ++inserter;
    if (quantity > 0 && e.GetInsertQuantity() != quantity) quantityMixed = true;
  }
  paper.UseDefaults(m_dataMgr);
  ApplyChange("SPPaperSize", paper.size);
  ApplyChange("SPPaperColor", paper.color);
  ApplyChange("SPPaperType", paper.type);
  ApplyChange("SPPaperSizeNoChange", OnOff(paper.sizeDiffers));
  ApplyChange("SPPaperColorNoChange", OnOff(paper.colorDiffers));
  ApplyChange("SPPaperTypeNoChange", OnOff(paper.typeDiffers));
  int32_t count = 0;
  List().GetSelectedKind(&count);
  // The inserter option is "On" only if the inserts counted with it match the number of selected
  // entries: 2 with the inserter out of 3 selected gives "Off".
  ApplyChange("SPTray8Inserter", OnOff(inserter == count));
  // A shared quantity is shown as it is. For a mixed one, say 2 and 5, the feature's default is
  // shown instead, and without a default the feature is left alone.
  if (!quantityMixed) {
    ApplyIntChange("InsertQuantity", quantity);
  } else if (std::vector<std::string> defaults;
             SUCCEEDED(m_dataMgr->GetFeatureAttributeList("InsertQuantity", "DefaultOption", defaults)) &&
             !defaults.empty()) {
    ApplyIntChange("InsertQuantity", ReadDecimal(defaults.front()));
  }
  ApplyChange("InsertOptions", pages.empty() ? "Before" : "After");
  // Entries with the same custom measures but different units have no common unit to show, so
  // "Inches" is taken; otherwise the first insert's units are used.
  ApplyChange("Units", paper.unitsMixed ? "Inches" : first.GetUnits());
  ApplyPageList("InsertPages", pages);
  // The measures come from the first insert even when the sizes differ; in that case
  // "SPPaperSizeNoChange" has been set to "On" above.
  ApplyIntChange("SPCustomPageWidth", first.GetCustomWidth());
  ApplyIntChange("SPCustomPageLength", first.GetCustomLength());
}

LRESULT CDlgAddInserts::OnInitDialog(CMsgInfo& message) {
  // PrepareFeatures writes through the data manager without testing it in each step, so it is
  // skipped when there is none; the base opening still runs.
  if (m_dataMgr != nullptr)
    PrepareFeatures(kEditInsertsTitle, {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"});
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgAddInserts::OnOK() {
  // Passing kSPRefused as the result that calls for a message means that a plain refusal of
  // inserts is reported over "InsertPages".
  return PlaceEntries(&CSP_ListViewDisplayInfo::AddInsert, &CSP_ListViewDisplayInfo::UpdateInserts, kSPRefused,
                      "InsertPages");
}

// ---------------------------------------------------------------------------
// Exceptions

CDlgAddExceptions::CDlgAddExceptions(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDlgAddSpecialPage(owner, dataMgr, std::move(name), permission, "IsOpenAddExceptionsDialog") {}

CDspBase* CDlgAddExceptions::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return new CDlgAddExceptions(owner, dataMgr, name, permission);
}

bool CDlgAddExceptions::IsEditingExisting() { return IsEditRequested() || SingleSelection(kSPException); }

void CDlgAddExceptions::LoadFromList() {
  const std::vector<const CSPElement*> selected = SelectedElements();
  if (selected.empty() || selected.front()->GetKind() != kSPException) return;
  const CSPElement& first = *selected.front();
  PaperOfSelection paper(first);
  std::string duplex = first.GetExceptionDuplex();
  bool duplexDiffers = false;
  // The page texts are joined with ", " in list order, so entries with the texts "5" and "9" load
  // as "5, 9".
  std::string pages = List().GetExceptionPagesText(&first);
  for (size_t i = 1; i < selected.size(); ++i) {
    const CSPElement& e = *selected[i];
    if (e.GetKind() != kSPException) continue;
    pages += ", " + List().GetExceptionPagesText(&e);
    paper.Compare(e);
    if (e.GetExceptionDuplex() != first.GetExceptionDuplex()) duplexDiffers = true;
  }
  paper.UseDefaults(m_dataMgr);
  // Duplex is not part of the paper comparison, so it has its own flag and borrows the same
  // replacement by the feature's default.
  PaperOfSelection::ReplaceByDefault(m_dataMgr, duplexDiffers, "ExceptionDuplex", duplex);
  ApplyChange("SPPaperSize", paper.size);
  ApplyChange("SPPaperColor", paper.color);
  ApplyChange("SPPaperType", paper.type);
  ApplyChange("ExceptionDuplex", duplex);
  ApplyChange("SPPaperSizeNoChange", OnOff(paper.sizeDiffers));
  ApplyChange("SPPaperColorNoChange", OnOff(paper.colorDiffers));
  ApplyChange("SPPaperTypeNoChange", OnOff(paper.typeDiffers));
  ApplyChange("ExceptionDuplexNoChange", OnOff(duplexDiffers));
  ApplyChange("Units", paper.unitsMixed ? "Inches" : first.GetUnits());
  // The operation decides which pages are shown: the joined pages gathered above are used unless
  // new exceptions are being added, while paper and duplex are taken from the selection in both
  // cases.
  if (List().GetOperation() == kSPOpAddExceptions) {
    // A new exception starts from the selected one's paper, not its pages.
    std::vector<std::string> defaults;
    std::string current;
    // The default is written only if the current value cannot be read or differs from it, which
    // spares a needless change. With no default listed, the pages stay as they are.
    if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList("ExceptionPages", "DefaultOption", defaults)) &&
        !defaults.empty() && (FAILED(m_dataMgr->GetOptionString("ExceptionPages", current)) || current != defaults.front()))
      ApplyPageList("ExceptionPages", defaults.front());
  } else {
    ApplyPageList("ExceptionPages", pages);
  }
  ApplyIntChange("SPCustomPageWidth", first.GetCustomWidth());
  ApplyIntChange("SPCustomPageLength", first.GetCustomLength());
}

LRESULT CDlgAddExceptions::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr != nullptr)
    PrepareFeatures(kEditExceptionsTitle, {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
                                           "ExceptionDuplexNoChange"});
  return CDspDlg::OnInitDialog(message);
}

LRESULT CDlgAddExceptions::OnOK() {
  // Only kSPTooManyExceptions brings up the message here; another refusal leaves the dialog open
  // without one from PlaceEntries.
  return PlaceEntries(&CSP_ListViewDisplayInfo::AddException, &CSP_ListViewDisplayInfo::UpdateExceptions,
                      kSPTooManyExceptions, "ExceptionPages");
}

}  // namespace Qvpf
