// The paper type of the job and of the bypass tray, manual duplex, the
// booklet value of multi-sheet folding, print as gray and text smoothing.
#include <cstdio>
#include <string>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// Paper types and their words; the last row is known to the bypass tray
// only.
constexpr JclWord kPaperTypeWords[] = {
    {"None", "OFF"},
    {"Bond", "HIGHQUALITY"},
    {"BondBackside", "HIGHQUALITYREV"},
    {"FineThick2", "FINETHICK2"},
    {"Plain", "NORMAL"},
    {"PlainS1", "NORMALS1"},
    {"PlainBackside", "USED"},
    {"PlainBacksideS1", "USEDS1"},
    {"Recycled", "RECYCLE"},
    {"RecycledS1", "RECYCLES1"},
    {"RecycledBackside", "RECYCLEREV"},
    {"Thin", "THIN"},
    {"Thick1", "THICK"},
    {"Thick1Backside", "THICKSIDE2"},
    {"Thick1S1", "THICKS1"},
    {"Thick1A", "THICK1A"},
    {"Thick1ABackside", "THICK1AREV"},
    {"Thick1B", "THICK1B"},
    {"Thick1BBackside", "THICK1BREV"},
    {"Thick1C", "THICK1C"},
    {"Thick1CBackside", "THICK1CREV"},
    {"Thick1S", "THICK1S"},
    {"Thick1SBackside", "THICK1SREV"},
    {"Thick2", "SUPERTHICK"},
    {"Thick2Backside", "SUPERTHICKSIDE2"},
    {"Thick2S1", "SUPERTHICKS1"},
    {"Thick2A", "THICK2A"},
    {"Thick2ABackside", "THICK2AREV"},
    {"Thick2B", "THICK2B"},
    {"Thick2BBackside", "THICK2BREV"},
    {"Thick2C", "THICK2C"},
    {"Thick2CBackside", "THICK2CREV"},
    {"Thick2D", "THICK2D"},
    {"Thick2DBackside", "THICK2DREV"},
    {"Thick2S", "THICK2S"},
    {"Thick2SBackside", "THICK2SREV"},
    {"Thick3", "THICK3"},
    {"Thick3Backside", "THICK3REV"},
    {"Thick4", "THICK4"},
    {"Thick4Backside", "THICK4REV"},
    {"Thick_F", "THICK1FINISHER"},
    {"Thick_FA", "THICK1FINISHERA"},
    {"Thick_FB", "THICK1FINISHERB"},
    {"Thick_FC", "THICK1FINISHERC"},
    {"Thick_FS", "THICK1FINISHERS"},
    {"OHP", "TRANSPARENCY"},
    {"Punched", "PREPUNCHED"},
    {"PunchedThick1", "PREPUNCHEDTHICK1"},
    {"PunchedThick2", "PREPUNCHEDTHICK2"},
    {"PunchedThick3", "PREPUNCHEDTHICK3"},
    {"PunchedThick4", "PREPUNCHEDTHICK4"},
    {"LetterHead", "LETTERHEAD"},
    {"PrePrinted", "PREPRINTED"},
    {"Label", "LABELPAPER"},
    {"Label1", "LABELPAPER1"},
    {"Label2", "LABELPAPER2"},
    {"Label3", "LABELPAPER3"},
    {"Tab1", "TABTHICK1"},
    {"Tab2", "TABTHICK2"},
    {"Tab3", "TABTHICK3"},
    {"Tab4", "TABTHICK4"},
    {"Coated", "COATEDPAPER"},
    {"CoatedBackside", "COATEDPAPERREV"},
    {"Coated1", "COATEDPAPER"},
    {"Coated1Backside", "COATEDPAPERREV"},
    {"Coated1A", "COATEDPAPERA"},
    {"Coated1B", "COATEDPAPERB"},
    {"Coated2", "COATEDPAPER2"},
    {"Coated2Backside", "COATEDPAPER2REV"},
    {"Coated3", "COATEDPAPER3"},
    {"Coated3Backside", "COATEDPAPER3REV"},
    {"Coated_F", "COATING1FINISHER"},
    {"TackFilm", "TACKFILM"},
    {"Envelope", "ENVELOPE"},
    {"Hagaki", "POSTCARD"},
    {"HagakiBackside", "POSTCARDREV"},
    {"Glossy", "EXLUSTERPAPER"},
    {"GlossyBackside", "EXLUSTERPAPERREV"},
    {"Custom_PaperType01", "USER1"},
    {"Custom_PaperType02", "USER2"},
    {"Custom_PaperType03", "USER3"},
    {"Custom_PaperType04", "USER4"},
    {"Custom_PaperType05", "USER5"},
    {"Thin_PrePrinted", "PREPRINTEDTHIN"},
    {"Thick1_PrePrinted", "PREPRINTEDTHICK1"},
    {"Thick2_PrePrinted", "PREPRINTEDTHICK2"},
    {"PlainS1_PrePrinted", "PREPRINTEDS1"},
    {"Thick1S1_PrePrinted", "PREPRINTEDTHICK1S1"},
    {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1"},
    {"Other", "OTHER"},
    {"EnvelopeBackside", "ENVELOPEREV"},
};

// An option that cannot be read counts as no manual duplex. Any readable value other than "False"
// counts as support.
bool IsManualDuplexDevice(const CJclItem& item) {
  std::string option;
  return item.ReadOption("pfsst_ManualDuplex", option) && option != "False";
}

// The PDL kinds and job types of the manual-duplex items.
bool ManualDuplexGate(const CJclItem& item) {
  return item.Pdl() != kPdlPostScript && item.Pdl() != kPdlQdn && !IsFaxOrFormJob(item);
}

}  // namespace

// Answers whether the current settings leave a feature enabled. The cast is needed because the
// item holds only the interface, while the constraint calls are made on CDeviceModelMgr. With a
// different implementation, or none, the feature counts as enabled.
bool IsJclFeatureEnabled(const CJclItem& item, const std::string& feature) {
  auto* manager = dynamic_cast<CDeviceModelMgr*>(item.DeviceModel());
  if (manager == nullptr) return true;
  // Pending constraints must be refreshed before the query below, or the answer would rest on the
  // earlier state of the settings.
  if (item.TakeConstraintsPending()) manager->RefreshConstraints();
  return manager->IsFeatureEnabled(feature);
}

// Searches from the top, takes the first exact match and gives null for a type that has no row.
// Callers test for null and then write no attribute.
const char* PaperTypeWord(std::string_view option, bool bypassTray) {
  // Without the bypass tray the search stops one row early. "EnvelopeBackside" therefore gives
  // "ENVELOPEREV" for the bypass tray and null for the job's paper type. New rows must go above
  // that last one, or they would take its place as the bypass-only row.
  const size_t rows = sizeof(kPaperTypeWords) / sizeof(kPaperTypeWords[0]) - (bypassTray ? 0 : 1);
  for (size_t i = 0; i < rows; ++i)
    if (option == kPaperTypeWords[i].option) return kPaperTypeWords[i].word;
  return nullptr;
}

void CJclItem_APSP::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || IsFaxOrFormJob(*this)) return;
  // A job saved to a mailbox gets OFF whatever paper type is set, so this test comes before the
  // setting is read.
  if (GetJobType() == kJobSaveToMailBox) {
    WriteJobAttr(out, "APSP", "OFF");
    return;
  }
  std::string option;
  if (!ReadOption("PaperType", option)) return;
  // A type without a word writes nothing, which differs from "None", whose word is "OFF".
  if (const char* word = PaperTypeWord(option, false)) WriteJobAttr(out, "APSP", word);
}

void CJclItem_MSIP::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("BypassPaperType", option)) return;
  // Passing true includes the last row of the table, the one difference in lookup from the job's
  // own paper type.
  if (const char* word = PaperTypeWord(option, true)) WriteJobAttr(out, "MSIP", word);
}

void CJclItem_VURSIDE2START::Make(std::string& out) {
  if (!ManualDuplexGate(*this)) return;
  std::string manual;
  // Two options are involved. The first says whether the device offers manual duplex, the second
  // whether the job uses it. Any readable job value except "False" goes on.
  if (!IsManualDuplexDevice(*this) || !ReadOption("ManualDuplex", manual) || manual == "False") return;
  // Without a page-information record there is no second-side start.
  if (PageInfo() == nullptr) return;
  WritePjlSet(out, "VURSIDE2START", std::to_string(PageInfo()->second), false);
}

void CJclItem_VURJAMRECOVERY::Make(std::string& out) {
  if (!ManualDuplexGate(*this)) return;
  std::string jam;
  // This test is narrower than the one for the second-side start, because ManualDuplex must be
  // exactly "True" here. JamRecovery must also be readable, as there is no default.
  if (!IsManualDuplexDevice(*this) || !OptionIs("ManualDuplex", "True") || !ReadOption("JamRecovery", jam)) return;
  // Only "False" gives AUTO, and every other readable value gives ON.
  WritePjlSet(out, "VURJAMRECOVERY", jam == "False" ? "AUTO" : "ON", false);
}

void CJclItem_BKTP::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || IsFaxOrFormJob(*this)) return;
  std::string option;
  // Layout and division can only rule the item out. If either cannot be read, its test is passed
  // over, while a readable value must match.
  if (ReadOption("PageLayout", option) && option != "Booklet") return;
  if (ReadOption("Divide", option) && option != "AutoSubsets") return;
  // The folding type, in contrast, must be readable and be one of these two multi-sheet folds,
  // since it is what calls for a booklet value.
  if (!ReadOption("FoldingType", option) || (option != "BiFoldMutiple" && option != "BiFoldAndStapleMultiple")) return;
  // Without a page-information record there is no booklet value.
  if (PageInfo() == nullptr) return;
  // The booklet value is the first number of the page-information record. VURSIDE2START uses the
  // second number of the same record.
  WriteJobAttr(out, "BKTP", std::to_string(PageInfo()->first));
}

void CJclItem_PBLK::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("PrintAsGray", option)) return;
  if (option == "Off") {
    WriteJobAttr(out, "PBLK", "OFF");
  } else if (option == "On") {
    // "On" is honoured only while the constraints leave the feature enabled, otherwise OFF is
    // written. "Off" needs no such query, and other values write nothing.
    WriteJobAttr(out, "PBLK", IsJclFeatureEnabled(*this, "PrintAsGray") ? "ON" : "OFF");
  }
}

void CJclItem_TGRT::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("TextSmoothing", option)) return;
  // The two tests exclude each other, so at most one attribute is written, and a value other than
  // On or Off writes none.
  if (option == "On") WriteJobAttr(out, "TGRT", "ON");
  if (option == "Off") WriteJobAttr(out, "TGRT", "OFF");
}

}  // namespace Qvpf
