// The custom paper forms dialog ("DLG_D052_CustomForm"): pick a stored form,
// enter a new one and store it per user or shared, overwrite or delete a
// stored form, and make the chosen form, or the entered size as a custom
// page size, the document's paper. In device property sheets it only
// manages the stored forms: its OK and Cancel buttons (their own classes)
// hide OK and give Cancel string 4008.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CForm;

class CDlgCustomForm : public CDspDlg {
 public:
  CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnOK() override;

  // The keys for the current paper: a stored form, "SpecifySize" or a new
  // form.
  void InitializeKeys();
  // OK's steps after the controls' validation; false keeps the dialog open.
  bool ApplyChoice();
  bool IsDeviceSheet();

 private:
  CForm* m_forms;  // the process's registry
};

}  // namespace Qvpf
