/*
 * Answers for paper forms by identifier: the identifier's offset within its range is the index
 * into a freshly collected form list. Both getters reject identifiers outside their range before
 * they fetch the list through CurrentForms, and an index past its end still succeeds. The setters
 * ignore their arguments and never reach the list.
 */
#include "ui/settingsif/ddmadpt_forms.h"

#include <utility>

#include "framework/paper/form.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kFirstWidthId = 5889;
constexpr WORD kFirstLengthId = 5909;
constexpr WORD kFirstNameId = 5929;
constexpr WORD kSlotCount = 20;

// The printer's forms as they are now, common forms first; what the
// registry could not give is simply not in the list.
std::vector<FormRecord> CurrentForms(CDeviceModelMgrDdm* manager) {
  std::vector<FormRecord> forms;
  // Without a registry the list stays empty, so slots in range read 0 or empty text with S_OK.
  if (CForm* registry = GetFormRegistry(manager)) registry->CollectForms(forms, kFormSelectAll, false);
  return forms;
}

}  // namespace

HRESULT CDdmAdpt_CustomPaperSize::GetInt(DEVMODEW*, DWORD, WORD id, int32_t* value) {
  if (value == nullptr || id < kFirstWidthId || id >= kFirstWidthId + 2 * kSlotCount) return E_FAIL;
  const bool width = id < kFirstLengthId;
  // Identifier 5912 is a length with index 3; a height of 297000 there reads 2970.
  const size_t index = width ? id - kFirstWidthId : id - kFirstLengthId;
  const std::vector<FormRecord> forms = CurrentForms(Manager());
  // Thousandths of a millimetre to tenths, the fraction dropped.
  *value = index < forms.size() ? (width ? forms[index].width : forms[index].height) / 100 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_CustomPaperSize::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_CustomPaperSize::GetFeatureIds(std::vector<uint16_t>& ids) {
  // The lengths start where the widths end (5889 + 20 = 5909), so one run of 40 covers both.
  for (WORD id = kFirstWidthId; id < kFirstWidthId + 2 * kSlotCount; ++id) ids.push_back(id);
}

void CDdmAdpt_CustomPaperName::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (WORD id = kFirstNameId; id < kFirstNameId + kSlotCount; ++id) ids.push_back(id);
}

HRESULT CDdmAdpt_CustomPaperName::GetTextW(DEVMODEW*, DWORD, WORD id, WString& text) {
  if (id < kFirstNameId || id >= kFirstNameId + kSlotCount) return E_FAIL;
  const size_t index = id - kFirstNameId;
  std::vector<FormRecord> forms = CurrentForms(Manager());
  if (index < forms.size())
    text = std::move(forms[index].formName);
  else
    text.clear();
  return S_OK;
}

HRESULT CDdmAdpt_CustomPaperName::SetTextW(DEVMODEW*, DWORD, WORD, const WString&) { return S_OK; }

}  // namespace Qvpf
