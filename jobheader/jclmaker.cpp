#include "jobheader/jclmaker.h"

#include <iterator>
#include <memory>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

enum class JclRowCondition { kAlways, kPclOrKtvn, kPostScript, kNotPostScript, kQdn };
enum class JclEmitForm { kPlain, kWithLineEnd, kWithPageInfo };

struct JclEmissionRow {
  std::unique_ptr<CJclItem> (*create)(IDeviceModelMgr*, CJobInfo*);
  JclRowCondition condition;
  JclEmitForm form;
};

template <typename Item>
std::unique_ptr<CJclItem> CreateJclItem(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo) {
  return std::make_unique<Item>(deviceModel, jobInfo);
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

const JclEmissionRow kJclEmissionTable[] = {
    {CreateJclItem<CJclItem_UEL>, kJclAll, kJclLine},
    {CreateJclItem<CJclItem_STRINGCODESET>, kJclAll, kJclLine},
    {CreateJclItem<CJclItem_DateTimeComment>, JclRowCondition::kPclOrKtvn, kJclLine},
    {CreateJclItem<CJclItem_DocNameComment>, JclRowCondition::kPclOrKtvn, kJclLine},
    // PostScript
    {CreateJclItem<CJclItem_JOBCLIENTID>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_ExtraJobAttr>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_CNAM>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_NLPP>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_JOAU>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_JOEP>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_DAID>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_ACID>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_ACNA>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_Hold>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_USERNAME>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_JOBNAME>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_BANR>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_JCRQ>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_TABS>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_Fax>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_LUNA>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_JOBOFFSET>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_MDOC>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_TRMR>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_SQFD>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_DDPM>, kJclPs, kJclLine},
    {CreateJclItem<CJclItem_MSDA>, kJclPs, kJclPlain},
    {CreateJclItem<CJclItem_FACE>, kJclPs, kJclLine},
    {CreateJclItem<CJclItem_DocNameComment>, kJclPs, kJclLine},
    {CreateJclItem<CJclItem_DateTimeComment>, kJclPs, kJclLine},
    // PCL, QDN, KTVN
    {CreateJclItem<CJclItem_LUNA>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TRCH>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DUPLEX>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_VURMANUALDUP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_VURSIDE2START>, kJclOther, kJclPage},
    {CreateJclItem<CJclItem_SPSE>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_MSIP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_APSP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_Hold>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_USERNAME>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JOBNAME>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_RENDERMODE>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ECONOMODE>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ImageEnhancement>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ColorBalance>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_IREC>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TRAP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_IEXT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JOBCLIENTID>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JOEP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DAID>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ACID>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ACNA>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DSHP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TGRT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_GGRT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_SBKP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BANR>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JCRQ>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BKTP>, kJclOther, kJclPage},
    {CreateJclItem<CJclItem_NLPP>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_ExtraJobAttr>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_Fax>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JOAU>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_CNAM>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_SPRT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_AOTB>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_OUTBIN>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_FINISH>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_STAPLE>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_PUNCH>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_PNHN>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_FOLD>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_COPIES>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BKSG>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BKLT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BKDN>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TRMR>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_SQFD>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_JOBOFFSET>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_INPT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_SLIPSHEET>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_PAPERDIRECTION>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_FCMS>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DRDM>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_PBLK>, kJclQdn, kJclLine},
    {CreateJclItem<CJclItem_EMOD>, kJclQdn, kJclLine},
    {CreateJclItem<CJclItem_SCR>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_CPR>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_GRGU>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TABS>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_MDOC>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_FSCM>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_GREN>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_BSPM>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DDPM>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_DFT>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_VURJAMRECOVERY>, kJclOther, kJclPage},
    {CreateJclItem<CJclItem_PaperColor>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_MSDA>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_FACE>, kJclOther, kJclLine},
    {CreateJclItem<CJclItem_TABD>, kJclOther, kJclLine},
    // The language switch ends every header.
    {CreateJclItem<CJclItem_EnterLanguage>, kJclAll, kJclLine},
};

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
  return false;
}

}  // namespace

bool CJclMakerBase::MakeHeader(std::string&) { return true; }
bool CJclMakerBase::MakeTrailer(std::string&) { return true; }

CJclMaker::CJclMaker(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo, JclDialect dialect)
    : deviceModel_(deviceModel), jobInfo_(jobInfo), dialect_(dialect) {
  ReadPdlKind();
}

void CJclMaker::ReadPdlKind() {
  static const char* const kPdlNames[] = {"PS", "PCL", "QDN", "KTVN"};
  std::string option;
  if (deviceModel_ == nullptr || deviceModel_->GetOptionString("PDLKind", option) != S_OK) return;
  for (size_t i = 0; i < std::size(kPdlNames); ++i)
    if (option == kPdlNames[i]) pdlKind_ = static_cast<PdlKind>(i);
}

bool CJclMaker::MakeHeader(std::string& out) {
  if (dialect_ == kJclDialectNone) return true;
  // The constraint cache is brought up to date before the settings are
  // read; what it answers does not matter here.
  if (auto* manager = dynamic_cast<CDeviceModelMgr*>(deviceModel_)) manager->RefreshConstraints();
  for (const JclEmissionRow& row : kJclEmissionTable) {
    if (!JclRowApplies(row.condition, pdlKind_)) continue;
    std::unique_ptr<CJclItem> item = row.create(deviceModel_, jobInfo_);
    switch (row.form) {
      case JclEmitForm::kPlain:
        out += item->Emit(dialect_);
        break;
      case JclEmitForm::kWithLineEnd:
        out += item->EmitWithLineEnd(dialect_, pdlKind_);
        break;
      case JclEmitForm::kWithPageInfo:
        out += item->EmitWithPageInfo(dialect_, pdlKind_, pageInfo_);
        break;
    }
  }
  return true;
}

bool CJclMaker::MakeTrailer(std::string& out) {
  if (dialect_ == kJclDialectNone) return true;
  out += CJclItem_UEL(deviceModel_, jobInfo_).EmitWithLineEnd(dialect_, pdlKind_);
  out += CJclItem_EOJ(deviceModel_, jobInfo_).EmitWithLineEnd(dialect_, pdlKind_);
  return true;
}

}  // namespace Qvpf
