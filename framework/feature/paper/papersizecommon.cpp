/*
 * Answers the "DefaultOption" question with the paper of the user's country and leaves other
 * attributes to CFeature_PlugIn. The answer is a pointer into m_localeDefault, so it holds only
 * until the next such question to the same object or until that object is destroyed.
 */
#include "framework/feature/paper/papersizecommon.h"

#include <cstring>

#include "framework/description/descriptionutil.h"

namespace Qvpf {

CFeature_PaperSize_Common::CFeature_PaperSize_Common(CDeviceModelContainer* models, const char* name,
                                                     IDeviceModelMgr* manager, const NodeHandle& node,
                                                     BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_PaperSize_Common::~CFeature_PaperSize_Common() = default;

// Virtual: a subclass that overrides it also changes what AnswerLocaleDefault hands out.
std::string CFeature_PaperSize_Common::GetLocaleDefaultPaper() { return IsLetterPaperCountry() ? "Letter" : "A4"; }

HRESULT CFeature_PaperSize_Common::AnswerLocaleDefault(DWORD* type, const BYTE** data, DWORD* size) {
  // Checked before anything is written, so a refused call leaves m_localeDefault and earlier
  // answers intact.
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  // Asked afresh each time: the user's locale can change while the
  // feature lives. The kept text holds the last answer.
  m_localeDefault = GetLocaleDefaultPaper();
  *type = kAttributeAscii;
  *data = reinterpret_cast<const BYTE*>(m_localeDefault.c_str());
  *size = static_cast<DWORD>(m_localeDefault.size() + 1);
  return S_OK;
}

HRESULT CFeature_PaperSize_Common::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
  // The null test keeps strcmp from reading a null name; such a call goes on to the base class.
  if (attribute != nullptr && std::strcmp(attribute, "DefaultOption") == 0) return AnswerLocaleDefault(type, data, size);
  return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
}

}  // namespace Qvpf
