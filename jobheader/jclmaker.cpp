/*
 * Builds the job header and trailer by running a fixed table of item types in order, each
 * appending its own lines to one string. The PDL kind is read when the maker is constructed and
 * selects the rows that apply; the row's form then decides which PDL kind and page information the
 * item is given. The items of one header share a scratch object and a flag for the pending
 * constraint refresh, both owned by MakeHeader. The order of the table is the order of the output,
 * so moving a row changes the header.
 */
#include "jobheader/jclmaker.h"

#include <iterator>
#include <memory>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// Which PDL kinds a row is for. JclRowApplies turns each value into a test, so a new value needs a
// case there.
enum class JclRowCondition { kAlways, kPclOrKtvn, kPostScript, kNotPostScript, kQdn };
// Which PDL kind and page information MakeHeader hands to the item: PostScript and none, the job's
// kind and none, or the job's kind and the page information.
enum class JclEmitForm { kPlain, kWithLineEnd, kWithPageInfo };

struct JclEmissionRow {
  // An instance of AppendJclItem, so the table holds plain function pointers and no item objects
  // exist until a row runs.
  void (*append)(IDeviceModelMgr*, CJobInfo*, bool*, JclScratch*, std::string&, JclDialect, PdlKind,
                 const JclPageInfo*);
  JclRowCondition condition;
  JclEmitForm form;
};

// The row's item lives for its own lines only: it is made on the stack,
// not on the heap, and appends straight to the header, with the strings
// of the header's items.
template <typename Item>
void AppendJclItem(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo, bool* constraintsPending, JclScratch* scratch,
                   std::string& out, JclDialect dialect, PdlKind pdlKind, const JclPageInfo* pageInfo) {
  // The flag and the scratch are handed over before AppendTo, which does the item's work. Both
  // pointers belong to the caller and must outlive this call; the item itself is gone when it
  // returns.
  Item item(deviceModel, jobInfo);
  item.SetConstraintsPending(constraintsPending);
  item.SetScratch(scratch);
  item.AppendTo(out, dialect, pdlKind, pageInfo);
}

constexpr JclRowCondition kJclAll = JclRowCondition::kAlways;
constexpr JclRowCondition kJclPs = JclRowCondition::kPostScript;
constexpr JclRowCondition kJclOther = JclRowCondition::kNotPostScript;
constexpr JclEmitForm kJclPlain = JclEmitForm::kPlain;
constexpr JclEmitForm kJclLine = JclEmitForm::kWithLineEnd;

// The emission order: the head for every PDL kind, the PostScript list, the
// list of the other PDL kinds, and the language switch.
constexpr JclEmitForm kJclPage = JclEmitForm::kWithPageInfo;
constexpr JclRowCondition kJclQdn = JclRowCondition::kQdn;

// An item may stand in the table more than once under conditions that exclude each other.
// CJclItem_LUNA, for example, has one row for PostScript and one for the other kinds, and a header
// gets only one of them. The two comment items come near the start for PCL and KTVN and near the
// end for PostScript; QDN has no row for them.
const JclEmissionRow kJclEmissionTable[] = {
    {AppendJclItem<CJclItem_UEL>, kJclAll, kJclLine},
    {AppendJclItem<CJclItem_STRINGCODESET>, kJclAll, kJclLine},
    {AppendJclItem<CJclItem_DateTimeComment>, JclRowCondition::kPclOrKtvn, kJclLine},
    {AppendJclItem<CJclItem_DocNameComment>, JclRowCondition::kPclOrKtvn, kJclLine},
    // PostScript
    {AppendJclItem<CJclItem_JOBCLIENTID>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_ExtraJobAttr>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_CNAM>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_NLPP>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_JOAU>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_JOEP>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_DAID>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_ACID>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_ACNA>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_Hold>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_USERNAME>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_JOBNAME>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_BANR>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_JCRQ>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_TABS>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_Fax>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_LUNA>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_JOBOFFSET>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_MDOC>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_TRMR>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_SQFD>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_DDPM>, kJclPs, kJclLine},
    {AppendJclItem<CJclItem_MSDA>, kJclPs, kJclPlain},
    {AppendJclItem<CJclItem_FACE>, kJclPs, kJclLine},
    {AppendJclItem<CJclItem_DocNameComment>, kJclPs, kJclLine},
    {AppendJclItem<CJclItem_DateTimeComment>, kJclPs, kJclLine},
    // PCL, QDN, KTVN
    {AppendJclItem<CJclItem_LUNA>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TRCH>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DUPLEX>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_VURMANUALDUP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_VURSIDE2START>, kJclOther, kJclPage},
    {AppendJclItem<CJclItem_SPSE>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_MSIP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_APSP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_Hold>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_USERNAME>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JOBNAME>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_RENDERMODE>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ECONOMODE>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ImageEnhancement>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ColorBalance>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_IREC>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TRAP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_IEXT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JOBCLIENTID>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JOEP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DAID>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ACID>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ACNA>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DSHP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TGRT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_GGRT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_SBKP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BANR>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JCRQ>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BKTP>, kJclOther, kJclPage},
    {AppendJclItem<CJclItem_NLPP>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_ExtraJobAttr>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_Fax>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JOAU>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_CNAM>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_SPRT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_AOTB>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_OUTBIN>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_FINISH>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_STAPLE>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_PUNCH>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_PNHN>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_FOLD>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_COPIES>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BKSG>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BKLT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BKDN>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TRMR>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_SQFD>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_JOBOFFSET>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_INPT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_SLIPSHEET>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_PAPERDIRECTION>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_FCMS>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DRDM>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_PBLK>, kJclQdn, kJclLine},
    {AppendJclItem<CJclItem_EMOD>, kJclQdn, kJclLine},
    {AppendJclItem<CJclItem_SCR>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_CPR>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_GRGU>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TABS>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_MDOC>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_FSCM>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_GREN>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_BSPM>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DDPM>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_DFT>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_VURJAMRECOVERY>, kJclOther, kJclPage},
    {AppendJclItem<CJclItem_PaperColor>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_MSDA>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_FACE>, kJclOther, kJclLine},
    {AppendJclItem<CJclItem_TABD>, kJclOther, kJclLine},
    // The language switch ends every header.
    {AppendJclItem<CJclItem_EnterLanguage>, kJclAll, kJclLine},
};

// Counted on top of what the string already holds. It is only a reservation, and a longer header
// still grows the string.
constexpr size_t kJclHeaderRoom = 4096;

// The PostScript and not-PostScript conditions are exact opposites, so for any job one of the two
// long lists runs and the other is skipped whole.
bool JclRowApplies(JclRowCondition condition, PdlKind pdl) {
  switch (condition) {
    case JclRowCondition::kAlways:
      return true;
    case JclRowCondition::kPclOrKtvn:
      return pdl == kPdlPcl || pdl == kPdlKtvn;
    case JclRowCondition::kPostScript:
      return pdl == kPdlPostScript;
    case JclRowCondition::kNotPostScript:
      return pdl != kPdlPostScript;
    case JclRowCondition::kQdn:
      return pdl == kPdlQdn;
  }
  // Reached only by a value outside the enumeration; such a row is left out.
  return false;
}

}  // namespace

// The base maker leaves the string as it is and reports success, so a maker with no header or
// trailer need not override these.
bool CJclMakerBase::MakeHeader(std::string&) { return true; }
bool CJclMakerBase::MakeTrailer(std::string&) { return true; }

CJclMaker::CJclMaker(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo, JclDialect dialect)
    : deviceModel_(deviceModel), jobInfo_(jobInfo), dialect_(dialect) {
  // The kind is read once, here. A later change of the "PDLKind" option has no effect on this
  // maker unless ReadPdlKind runs again.
  ReadPdlKind();
}

void CJclMaker::ReadPdlKind() {
  // The index of a name is cast to PdlKind, so this order must match the enumeration: "PS" is 0
  // and "QDN" is 2.
  static const char* const kPdlNames[] = {"PS", "PCL", "QDN", "KTVN"};
  std::string option;
  // With no device model, a failed read or a name not in the list, pdlKind_ keeps the value it
  // had.
  if (deviceModel_ == nullptr || deviceModel_->GetOptionString("PDLKind", option) != S_OK) return;
  for (size_t i = 0; i < std::size(kPdlNames); ++i)
    if (option == kPdlNames[i]) pdlKind_ = static_cast<PdlKind>(i);
}

bool CJclMaker::MakeHeader(std::string& out) {
  // No dialect means no header. That counts as success, and the string is left untouched.
  if (dialect_ == kJclDialectNone) return true;
  // The constraint cache is brought up to date once in each header, by the
  // first item that asks whether a feature is enabled (none but a few of
  // the other PDL kinds' items do): the settings it reads do not change
  // while the header is made, so the answer is the one a refresh before
  // the first item would give, and a header that never asks is spared it.
  bool constraintsPending = dynamic_cast<CDeviceModelMgr*>(deviceModel_) != nullptr;
  // Room for a header of the usual size, grown at most once or twice
  // rather than line by line.
  out.reserve(out.size() + kJclHeaderRoom);
  // Made once and lent to every item, so its strings are reused from row to row. An item must not
  // expect to find there what it left in an earlier header.
  JclScratch scratch;
  for (const JclEmissionRow& row : kJclEmissionTable) {
    // Skipped rows cost only this test, since their items are never constructed.
    if (!JclRowApplies(row.condition, pdlKind_)) continue;
    // A plain row keeps a fresh item's PostScript line end (and its page
    // information none), as Emit does.
    switch (row.form) {
      case JclEmitForm::kPlain:
        // The plain rows are all in the PostScript list, where pdlKind_ is already kPdlPostScript,
        // so the fixed value changes nothing for them. A plain row under another condition would
        // hand its item PostScript in place of the job's own kind.
        row.append(deviceModel_, jobInfo_, &constraintsPending, &scratch, out, dialect_, kPdlPostScript, nullptr);
        break;
      case JclEmitForm::kWithLineEnd:
        row.append(deviceModel_, jobInfo_, &constraintsPending, &scratch, out, dialect_, pdlKind_, nullptr);
        break;
      case JclEmitForm::kWithPageInfo:
        // Only the rows marked kJclPage get the page information, and none of them is in the
        // PostScript list.
        row.append(deviceModel_, jobInfo_, &constraintsPending, &scratch, out, dialect_, pdlKind_, pageInfo_);
        break;
    }
  }
  // Items report nothing back, so an item that wrote no line does not make the header fail.
  return true;
}

bool CJclMaker::MakeTrailer(std::string& out) {
  if (dialect_ == kJclDialectNone) return true;
  // The trailer has two items in a fixed order, the UEL item before the EOJ item. They are
  // temporaries used outside the table, and they are given neither the shared scratch nor the
  // constraint flag, which exist only while MakeHeader runs.
  CJclItem_UEL(deviceModel_, jobInfo_).AppendTo(out, dialect_, pdlKind_, nullptr);
  CJclItem_EOJ(deviceModel_, jobInfo_).AppendTo(out, dialect_, pdlKind_, nullptr);
  return true;
}

}  // namespace Qvpf
