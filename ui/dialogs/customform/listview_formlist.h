// The list of stored custom forms: one row per form (shared forms first,
// as the registry collects them) with an icon for a shared form, the
// form's name and its size. The list is refilled only when the collected
// forms differ from the ones shown, so a refresh with nothing changed
// costs one collection and one comparison.
#pragma once

#include <string>
#include <vector>

#include "framework/paper/formrecord.h"
#include "platform/wingdi.h"
#include "ui/dialogs/customform/keptformregistry.h"
#include "ui/display/controls/lists/listview.h"

namespace Qvpf {

class CForm;

// The size part of a display name: from after its last "(" to before its
// final character; a name without "(" whole.
WString FormSizeText(const WString& displayName);
// Whether a record from the registry can be shown: a name that fits the
// form name field and a positive size.
bool IsShowableForm(const FormRecord& form);

class CListView_FormList : public CListView, public CKeptFormRegistry {
 public:
  CListView_FormList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId);
  ~CListView_FormList() override;

  // No tool tip.
  bool Initialize(CToolTip* toolTip) override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnItemChanged(CMsgInfo& message) override;

  // The registry the list asks (the one kept from its construction unless
  // set).
  void SetRegistry(CForm* forms) { m_formRegistry = forms; }
  const std::vector<FormRecord>& ShownForms() const { return m_forms; }
  // The number of times the rows were rebuilt.
  int32_t FillCount() const { return m_fills; }

 private:
  void Fill();
  // The name and size cells of row `row`, which shows `form`.
  void WriteRowTexts(int row, const FormRecord& form);
  void SelectCurrent();
  void FixTabStop();
  void SizeColumns();

  std::vector<FormRecord> m_forms;
  HIMAGELIST m_images = nullptr;
  int32_t m_fills = 0;
  bool m_filling = false;
};

}  // namespace Qvpf
