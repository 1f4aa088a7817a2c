// The job-header items, one class per header line, named after the PJL
// variable or job-attribute code they write or after their role. The maker
// creates them one at a time in its emission order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "jobheader/jclitem.h"
#include "jobheader/jcltables.h"

namespace Qvpf {

#define QV_JCL_ITEM(name, base)                  \
  class name : public base {                     \
   public:                                       \
    using base::base;                            \
    void Make(std::string& out) override;        \
  }

// Framing: the universal exit and the end of the job.
QV_JCL_ITEM(CJclItem_UEL, CJclItem);
QV_JCL_ITEM(CJclItem_EOJ, CJclItem);

// The user, job and document names and the number in a sequence.
QV_JCL_ITEM(CJclItem_USERNAME, CJclItem);
QV_JCL_ITEM(CJclItem_JOBNAME, CJclItem);
QV_JCL_ITEM(CJclItem_ACNA, CJclItem);
QV_JCL_ITEM(CJclItem_MDOC, CJclItem);

// Language switch, string codes, comments and identity.
QV_JCL_ITEM(CJclItem_EnterLanguage, CJclItem);
QV_JCL_ITEM(CJclItem_STRINGCODESET, CJclItem);
QV_JCL_ITEM(CJclItem_DateTimeComment, CJclItem);
QV_JCL_ITEM(CJclItem_DocNameComment, CJclItem);
QV_JCL_ITEM(CJclItem_ExtraJobAttr, CJclItem);
QV_JCL_ITEM(CJclItem_CNAM, CJclItem);
QV_JCL_ITEM(CJclItem_LUNA, CJclItem);

// Accounting, banner, completion mail and fax.
QV_JCL_ITEM(CJclItem_ACID, CJclItem_Nothing);
QV_JCL_ITEM(CJclItem_BANR, CJclItem);
QV_JCL_ITEM(CJclItem_JCRQ, CJclItem);
QV_JCL_ITEM(CJclItem_Fax, CJclItem);

// Account owner, owner password and account identifier; held and stored
// jobs.
QV_JCL_ITEM(CJclItem_JOAU, CJclItem_Nothing);
QV_JCL_ITEM(CJclItem_JOEP, CJclItem_Nothing);
QV_JCL_ITEM(CJclItem_DAID, CJclItem_Nothing);
QV_JCL_ITEM(CJclItem_Hold, CJclItem);

// Paper type, manual duplex, booklet value and two image attributes.
QV_JCL_ITEM(CJclItem_APSP, CJclItem);
QV_JCL_ITEM(CJclItem_VURSIDE2START, CJclItem);
QV_JCL_ITEM(CJclItem_VURJAMRECOVERY, CJclItem);
QV_JCL_ITEM(CJclItem_BKTP, CJclItem);
QV_JCL_ITEM(CJclItem_PBLK, CJclItem);
QV_JCL_ITEM(CJclItem_TGRT, CJclItem);
QV_JCL_ITEM(CJclItem_MSIP, CJclItem);

// Paper handling and output.
QV_JCL_ITEM(CJclItem_MSDA, CJclItem);
QV_JCL_ITEM(CJclItem_FACE, CJclItem);
QV_JCL_ITEM(CJclItem_JOBOFFSET, CJclItem);
QV_JCL_ITEM(CJclItem_TABD, CJclItem);
QV_JCL_ITEM(CJclItem_PAPERDIRECTION, CJclItem);
QV_JCL_ITEM(CJclItem_SPSE, CJclItem);
QV_JCL_ITEM(CJclItem_SLIPSHEET, CJclItem);
QV_JCL_ITEM(CJclItem_SPRT, CJclItem);
QV_JCL_ITEM(CJclItem_PaperColor, CJclItem);
QV_JCL_ITEM(CJclItem_INPT, CJclItem);
QV_JCL_ITEM(CJclItem_DUPLEX, CJclItem);
QV_JCL_ITEM(CJclItem_TRMR, CJclItem);
QV_JCL_ITEM(CJclItem_SQFD, CJclItem);
QV_JCL_ITEM(CJclItem_FINISH, CJclItem);
QV_JCL_ITEM(CJclItem_SBKP, CJclItem);

// Finishing, output bin, copies and layout.
QV_JCL_ITEM(CJclItem_PNHN, CJclItem);
QV_JCL_ITEM(CJclItem_FOLD, CJclItem);
QV_JCL_ITEM(CJclItem_BKLT, CJclItem);
QV_JCL_ITEM(CJclItem_BKDN, CJclItem);
QV_JCL_ITEM(CJclItem_BKSG, CJclItem);
QV_JCL_ITEM(CJclItem_OUTBIN, CJclItem);
QV_JCL_ITEM(CJclItem_COPIES, CJclItem);
QV_JCL_ITEM(CJclItem_NLPP, CJclItem);
QV_JCL_ITEM(CJclItem_TABS, CJclItem);
QV_JCL_ITEM(CJclItem_IEXT, CJclItem);
QV_JCL_ITEM(CJclItem_TRCH, CJclItem);
QV_JCL_ITEM(CJclItem_VURMANUALDUP, CJclItem);

// Image quality and colour.
QV_JCL_ITEM(CJclItem_GGRT, CJclItem);
QV_JCL_ITEM(CJclItem_TRAP, CJclItem);
QV_JCL_ITEM(CJclItem_DSHP, CJclItem);
QV_JCL_ITEM(CJclItem_AOTB, CJclItem);
QV_JCL_ITEM(CJclItem_IREC, CJclItem);
QV_JCL_ITEM(CJclItem_ImageEnhancement, CJclItem);
QV_JCL_ITEM(CJclItem_GRGU, CJclItem);
QV_JCL_ITEM(CJclItem_ColorBalance, CJclItem);
QV_JCL_ITEM(CJclItem_RENDERMODE, CJclItem);
QV_JCL_ITEM(CJclItem_FSCM, CJclItem);
QV_JCL_ITEM(CJclItem_ECONOMODE, CJclItem);

// The punch position.
QV_JCL_ITEM(CJclItem_PUNCH, CJclItem);

// Rendering mode, gradation, fast monochrome, complementary colours,
// sharpness, letterhead duplex and the eco mode.
QV_JCL_ITEM(CJclItem_DRDM, CJclItem);
QV_JCL_ITEM(CJclItem_GREN, CJclItem);
QV_JCL_ITEM(CJclItem_BSPM, CJclItem);
QV_JCL_ITEM(CJclItem_FCMS, CJclItem);
QV_JCL_ITEM(CJclItem_DFT, CJclItem);
QV_JCL_ITEM(CJclItem_DDPM, CJclItem);
QV_JCL_ITEM(CJclItem_EMOD, CJclItem);

#undef QV_JCL_ITEM

// The staple position: by the sheet's orientation when paper sizes are
// mixed, else by the position features.
class CJclItem_STAPLE : public CJclItem {
 public:
  using CJclItem::CJclItem;
  void Make(std::string& out) override;
  virtual bool IsPortraitSheet();
  virtual bool IsLargeMixedPaper();
  virtual void MakeOneStapleByOrientation(std::string& out);
  virtual void MakeTwoStaplesByOrientation(std::string& out);
  virtual void MakeFourStaplesByOrientation(std::string& out);
  virtual void MakeOneStapleByPosition(std::string& out);
  virtual void MakeTwoStaplesByPosition(std::string& out);
  virtual void MakeFourStaplesByPosition(std::string& out);
  virtual void MakeBindPositionStaple(std::string& out, const std::string& stapleOption);
};

// The gate most items share: a fax or a form job gets none of their lines.
inline bool IsFaxOrFormJob(const CJclItem& item) {
  const JclJobType type = item.GetJobType();
  return type == kJobFax || type == kJobForm;
}

// The feature is enabled under the current constraints (neither dimmed nor
// hidden); a manager without constraints enables every feature.
bool IsJclFeatureEnabled(const CJclItem& item, const std::string& feature);

// The screen selection: TSCR, GSCR and ISCR, and on the "Belmora" platform
// the tone curves TTRC, GTRC and ITRC, from the table of the imager type.
class CJclItem_SCR : public CJclItem {
 public:
  using CJclItem::CJclItem;
  void Make(std::string& out) override;
  void WriteMatchingRow(std::string& out, const ScreenTableRow* table, size_t rowCount,
                        const ScreenSelection& selection) const;
};

// The colour processing (TCPR, GCPR, ICPR) and under-colour removal (TUCR,
// GUCR, IUCR).
class CJclItem_CPR : public CJclItem {
 public:
  using CJclItem::CJclItem;
  void Make(std::string& out) override;
  void WriteMatchingRow(std::string& out, const ColorProcessTableRow* table, size_t rowCount,
                        const ColorProcessSelection& selection) const;
};

// One option of a feature and the word the header writes for it.
struct JclWord {
  const char* option;
  const char* word;
};

// The word of `option` in a table of words; null when it has none.
template <size_t N>
const char* FindJclWord(const JclWord (&table)[N], std::string_view option) {
  for (const JclWord& row : table)
    if (option == row.option) return row.word;
  return nullptr;
}

// The paper-type words of the header: the paper type of a job ("APSP") and
// of the bypass tray ("MSIP"). The bypass tray alone knows the envelope's
// back side.
const char* PaperTypeWord(std::string_view option, bool bypassTray);

// The job client identifier: from the document monitor when it is in use,
// else from "JobID".
class CJclItem_JOBCLIENTID : public CJclItem {
 public:
  using CJclItem::CJclItem;
  void Make(std::string& out) override;
  virtual bool MakeFromPageguard(std::string& out);
  virtual bool MakeFromJobId(std::string& out);
  virtual bool WriteClientId(std::string& out, const std::string& id);
};

// Account tests shared by the account items.
// "AccountingSystem" is read and is not "None".
bool IsAccountingSystemOn(const CJclItem& item);
// "AccountingSystem" is not "UseTool" and "AccountIDSelection" is
// "BillingID" or "UseAll".
bool IsBillingIdSelected(const CJclItem& item);
// Bit 1 of the account record's flags.
bool IsAccountPopupOn(const CJclItem& item);

}  // namespace Qvpf
