/*
 * Allocates a zero-filled block when the feature is constructed and returns it as the
 * "DefaultOption" attribute. The size is taken from the model's description or falls back to a
 * standard one, and the block keeps that size for the object's life.
 */
#include "framework/feature/derived/specialpagesummary.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

CFeature_SpecialPageSummary::CFeature_SpecialPageSummary(CDeviceModelContainer* models, const char* name,
                                                         IDeviceModelMgr* manager, const NodeHandle& node,
                                                         BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {
  // The size must be settled before the allocation, since GetAttributeImpl reports m_blockSize as
  // the length of m_block.
  m_blockSize = ReadDeclaredSize();
  m_block = std::make_unique<BYTE[]>(m_blockSize);  // value-initialised: all 0
}

CFeature_SpecialPageSummary::~CFeature_SpecialPageSummary() = default;

DWORD CFeature_SpecialPageSummary::ReadDeclaredSize() {
  CDeviceModel* model = Model(kModelPlugIn);
  CDeviceDescription_PlugIn* description = Manager() != nullptr ? Manager()->GetDeviceDescription() : nullptr;
  if (model == nullptr || description == nullptr) return kStandardSize;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (model->GetNodeAttribute(&m_node, "*DataType:", &type, &data, &size) != S_OK || data == nullptr || size == 0)
    return kStandardSize;
  // The answer's text, never read past its size.
  const char* text = reinterpret_cast<const char*>(data);
  // strnlen stops at a terminator or at the reported size, whichever comes first, so data without
  // a terminator is handled.
  const std::string value(text, strnlen(text, size));
  std::vector<std::string> items;
  if (!description->SplitValueList(value.c_str(), items) || items.size() < 2) return kStandardSize;
  DWORD declared = 0;
  // For "BYTE(8283)" the second item "8283" is accepted. A declared 1048576 is still allowed,
  // while 1048577 or 0 gives 8283.
  if (!ParseUnsigned(items[1].c_str(), declared) || declared == 0 || declared > kLargestSize) return kStandardSize;
  return declared;
}

HRESULT CFeature_SpecialPageSummary::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                      DWORD* size) {
  if (attribute == nullptr || std::strcmp(attribute, "DefaultOption") != 0)
    return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  // The caller gets a pointer to the feature's own block and must not free it.
  if (data == nullptr || size == nullptr) return E_INVALIDARG;
  *data = m_block.get();
  *size = m_blockSize;
  return S_OK;
}

}  // namespace Qvpf
