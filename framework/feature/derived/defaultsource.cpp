/*
 * Answers the paper source question from the public DEVMODE before the plug-in's own store is
 * asked. Both read methods pick a devmode, test it with SelectsFormSource and return m_formSource
 * on a hit; on a miss they hand the caller's arguments unchanged to CFeature_PlugIn. The returned
 * text lives in the feature object, so it is good only as long as the feature is.
 */
#include "framework/feature/derived/defaultsource.h"

#include <cstddef>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

namespace {
// First byte past dmDefaultSource: the field is at offset 88 and takes 2 bytes, so a size of 90 is
// enough and 88 is not.
constexpr DWORD kDefaultSourceEnd = offsetof(DEVMODEW, dmDefaultSource) + sizeof(SHORT);
}  // namespace

CFeature_DefaultSource::CFeature_DefaultSource(CDeviceModelContainer* models, const char* name,
                                               IDeviceModelMgr* manager, const NodeHandle& node,
                                               BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_DefaultSource::~CFeature_DefaultSource() = default;

bool CFeature_DefaultSource::SelectsFormSource(const DEVMODEW* devmode, DWORD size) {
  if (devmode == nullptr) return false;
  // dmSize lies before dmDefaultSource; a devmode too short for the one or
  // the other says nothing about the form source.
  if (size != 0 && size < kDefaultSourceEnd) return false;
  if (devmode->dmSize < kDefaultSourceEnd) return false;
  return devmode->dmDefaultSource == DMBIN_FORMSOURCE;
}

HRESULT CFeature_DefaultSource::GetOptionImpl(const char** option) {
  DEVMODEW* publicDevmode = Manager() != nullptr ? Manager()->GetPublicDevmode() : nullptr;
  if (option != nullptr && SelectsFormSource(publicDevmode, 0)) {
    *option = m_formSource;
    return S_OK;
  }
  return CFeature_PlugIn::GetOptionImpl(option);
}

HRESULT CFeature_DefaultSource::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize,
                                                         const char** option) {
  const DEVMODEW* tested = devmode;
  DWORD testedSize = devmodeSize;
  if (tested == nullptr) {
    tested = Manager() != nullptr ? Manager()->GetPublicDevmode() : nullptr;
    // The caller's size does not describe the manager's devmode; 0 leaves dmSize as the only
    // length test.
    testedSize = 0;
  }
  if (option != nullptr && SelectsFormSource(tested, testedSize)) {
    *option = m_formSource;
    return S_OK;
  }
  return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
}

}  // namespace Qvpf
