#include "jobheader/jclmaker.h"

#include <iterator>
#include <memory>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

enum class JclRowCondition { kAlways, kPclOrKtvn, kPostScript, kNotPostScript };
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

constexpr JclRowCondition kAll = JclRowCondition::kAlways;
constexpr JclRowCondition kPs = JclRowCondition::kPostScript;
constexpr JclRowCondition kOther = JclRowCondition::kNotPostScript;
constexpr JclEmitForm kPlain = JclEmitForm::kPlain;
constexpr JclEmitForm kLine = JclEmitForm::kWithLineEnd;

// The emission order: the head for every PDL kind, the PostScript list, the
// list of the other PDL kinds, and the language switch. Items of the
// remaining header Parts join at their places.
const JclEmissionRow kJclEmissionTable[] = {
    {CreateJclItem<CJclItem_UEL>, kAll, kLine},
    {CreateJclItem<CJclItem_STRINGCODESET>, kAll, kLine},
    {CreateJclItem<CJclItem_DateTimeComment>, JclRowCondition::kPclOrKtvn, kLine},
    {CreateJclItem<CJclItem_DocNameComment>, JclRowCondition::kPclOrKtvn, kLine},
    // PostScript
    {CreateJclItem<CJclItem_JOBCLIENTID>, kPs, kPlain},
    {CreateJclItem<CJclItem_ExtraJobAttr>, kPs, kPlain},
    {CreateJclItem<CJclItem_CNAM>, kPs, kPlain},
    {CreateJclItem<CJclItem_ACID>, kPs, kPlain},
    {CreateJclItem<CJclItem_ACNA>, kPs, kPlain},
    {CreateJclItem<CJclItem_USERNAME>, kPs, kPlain},
    {CreateJclItem<CJclItem_JOBNAME>, kPs, kPlain},
    {CreateJclItem<CJclItem_BANR>, kPs, kPlain},
    {CreateJclItem<CJclItem_JCRQ>, kPs, kPlain},
    {CreateJclItem<CJclItem_Fax>, kPs, kPlain},
    {CreateJclItem<CJclItem_LUNA>, kPs, kPlain},
    {CreateJclItem<CJclItem_MDOC>, kPs, kPlain},
    {CreateJclItem<CJclItem_DocNameComment>, kPs, kLine},
    {CreateJclItem<CJclItem_DateTimeComment>, kPs, kLine},
    // PCL, QDN, KTVN
    {CreateJclItem<CJclItem_LUNA>, kOther, kLine},
    {CreateJclItem<CJclItem_USERNAME>, kOther, kLine},
    {CreateJclItem<CJclItem_JOBNAME>, kOther, kLine},
    {CreateJclItem<CJclItem_JOBCLIENTID>, kOther, kLine},
    {CreateJclItem<CJclItem_ACID>, kOther, kLine},
    {CreateJclItem<CJclItem_ACNA>, kOther, kLine},
    {CreateJclItem<CJclItem_BANR>, kOther, kLine},
    {CreateJclItem<CJclItem_JCRQ>, kOther, kLine},
    {CreateJclItem<CJclItem_ExtraJobAttr>, kOther, kLine},
    {CreateJclItem<CJclItem_Fax>, kOther, kLine},
    {CreateJclItem<CJclItem_CNAM>, kOther, kLine},
    {CreateJclItem<CJclItem_MDOC>, kOther, kLine},
    // The language switch ends every header.
    {CreateJclItem<CJclItem_EnterLanguage>, kAll, kLine},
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
        // No creator keeps a page-information record.
        out += item->EmitWithPageInfo(dialect_, pdlKind_, nullptr);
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
