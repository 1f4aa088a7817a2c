#include "ui/tabs/paperoutput/menuitems_papersize.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/textformat.h"

namespace Qvpf {
namespace {

constexpr char kCustomSize[] = "SpecifySize";
// The custom size's item text is made in a buffer of this many characters.
constexpr size_t kItemTextCapacity = 256;

}  // namespace

WString CMenuItems_PaperSize::GetOptionText(unsigned optionIndex) {
  if (m_adapter == nullptr) return {};
  if (m_adapter->GetOptionName(optionIndex) != kCustomSize) return m_adapter->GetOptionDisplayName(optionIndex);
  int32_t width = 0, length = 0;
  if (FAILED(m_dataMgr->GetOptionInt("CustomPageWidth", width))) width = 0;
  if (FAILED(m_dataMgr->GetOptionInt("CustomPageLength", length))) length = 0;
  // The display name is the description's text: it is filled as a format
  // of exactly two strings, any other conversion in it shown as it stands.
  return FormatStringArgs(m_adapter->GetOptionDisplayName(optionIndex),
                          {Utf8ToWide(std::to_string(width / 10)), Utf8ToWide(std::to_string(length / 10))},
                          kItemTextCapacity);
}

bool CMenuItems_PaperSize::ReadFormType(unsigned optionIndex, int32_t& formType) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  const std::string option = m_adapter->GetOptionName(optionIndex);
  return SUCCEEDED(m_dataMgr->GetOptionAttribute("PaperSize", option.c_str(), "FormType", &type, &data, &size)) &&
         data != nullptr && AttributeNumbers(type, data, size, &formType, 1);
}

bool CMenuItems_PaperSize::HasSeparatorAfter(unsigned optionIndex) {
  if (m_separatorCommandId != 0 || m_adapter == nullptr) return false;
  int32_t formType = 0;
  if (!ReadFormType(optionIndex, formType) || formType != 0) return false;
  // Hidden sizes are skipped: the separator follows the last shown
  // standard size.
  const unsigned count = m_adapter->GetOptionCount();
  unsigned next = optionIndex + 1;
  while (next < count && m_adapter->GetOptionState(next) == kDspHidden) ++next;
  if (next >= count || !ReadFormType(next, formType)) return false;
  if (formType < 1 || formType > 3) return false;
  m_separatorCommandId = m_nextCommandId;
  return true;
}

unsigned CMenuItems_PaperSize::IndexOfCommand(WORD commandId) {
  unsigned position = static_cast<unsigned>(commandId - m_firstCommandId);
  if (m_separatorCommandId != 0 && commandId >= m_separatorCommandId) --position;
  return position;
}

bool CMenuItems_PaperSize::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (m_adapter == nullptr) return true;
  // The separator's own id chooses nothing.
  if (commandId == m_separatorCommandId) return true;
  const unsigned visible = IndexOfCommand(commandId);
  if (visible >= m_adapter->CountVisibleOptions(m_adapter->GetOptionCount())) return true;
  const unsigned option = m_adapter->GetOptionIndexOfVisible(visible);
  if (m_adapter->GetOptionName(option) == kCustomSize) {
    DoAction(option);
    return true;
  }
  CChoiceMessageCreator creator(m_dataMgr, m_dialog);
  m_adapter->ChangeSelection(creator.Get(), visible);
  return true;
}

}  // namespace Qvpf
