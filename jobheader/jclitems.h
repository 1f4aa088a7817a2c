// The job-header items, one class per header line, named after the PJL
// variable or job-attribute code they write or after their role. The maker
// creates them one at a time in its emission order.
#pragma once

#include <string>

#include "jobheader/jclitem.h"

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

#undef QV_JCL_ITEM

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
