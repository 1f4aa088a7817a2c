/*
 * Answers "DefaultOption" with a folder path computed from the model's strings and passes other
 * attributes to CFeature_PlugIn. The path is kept in m_default, and callers get a pointer into it.
 */
#include "framework/feature/derived/formfolder.h"
#include "platform/wstring.h"

#include <cstring>

#include "framework/description/resourcestrings.h"
#include "framework/feature/descriptionresources.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

CFeature_FormFolder::CFeature_FormFolder(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                         const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_FormFolder::~CFeature_FormFolder() = default;

HRESULT CFeature_FormFolder::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (attribute == nullptr || std::strcmp(attribute, "DefaultOption") != 0)
    return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (data == nullptr || size == nullptr) return E_INVALIDARG;
  // A non-empty text is never replaced, so pointers already handed out stay good for the feature's
  // life. An empty result is answered as a size of 1, the terminator alone, and computed again at
  // the next call.
  if (m_default.empty()) {
    DescriptionResources resources(Manager() != nullptr ? Manager()->GetDeviceDescription() : nullptr,
                                   kIdsFormsFolder);
    WString folder;
    GetDefaultDataFolder(resources, folder);
    m_default = WideToUtf8(folder);
  }
  *data = reinterpret_cast<const BYTE*>(m_default.c_str());
  *size = static_cast<DWORD>(m_default.size() + 1);
  return S_OK;
}

}  // namespace Qvpf
