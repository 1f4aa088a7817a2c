// The manager's feature set, built once at the first Initialize: one feature
// object per description feature (its class chosen by name), one wrapper per
// core-driver feature that no description feature maps, one plain object
// per public-devmode feature not declared elsewhere, and the three system
// features; and the list of feature names the manager shows: the
// description features first, then the core's.
//
// A description feature that names a core keyword ("*PPDKeywordMap:" with
// the PostScript core, "*GPDKeywordMap:" with the Unidrv core) stands for
// that core feature, which then gets no object of its own and is not
// listed; a description feature whose keyword the core does not have is
// left out entirely.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "framework/feature/feature.h"
#include "framework/feature/paper/marginspapersize.h"
#include "framework/feature/systemfeatures.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/manager/featurefactory.h"
#include "framework/storage/valuerules.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"

namespace Qvpf {
namespace {

// The keyword-map answer as narrow text, read no further than its size.
std::string KeywordText(DWORD type, const BYTE* data, DWORD size) {
  if (type == kAttributeUnicode) {
    WString wide;
    for (DWORD i = 0; i + 1 < size; i += 2) {
      WCHAR c;
      std::memcpy(&c, data + i, 2);
      if (c == 0) break;
      wide.push_back(c);
    }
    return WideToUtf8(wide);
  }
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size));
}

}  // namespace

bool CDeviceModelMgr::InsertFeature(const char* name, std::unique_ptr<CFeature> feature) {
  if (name == nullptr || feature == nullptr) return false;
  // The first object of a name stays; a later one is deleted on return.
  return m_features.try_emplace(std::string(name), std::move(feature)).second;
}

bool CDeviceModelMgr::CreateFeatures() {
  CDeviceModel* plugIn = m_models.GetModel(kModelPlugIn);
  CDeviceModel* core = m_models.GetModel(kModelCore);
  if (plugIn == nullptr || core == nullptr || m_description == nullptr) return false;

  std::vector<NodeHandle> nodes;
  if (plugIn->GetFeatureNodes(nodes) != S_OK) return false;
  const char** coreNames = nullptr;
  DWORD coreCount = 0;
  if (core->EnumFeatures(&coreNames, &coreCount) != S_OK) return false;
  if (coreNames == nullptr) coreCount = 0;

  std::vector<const char*> mappedCoreNames;
  CollectMappedCoreKeywords(plugIn, nodes, mappedCoreNames, coreNames, coreCount);
  AppendCoreFeatureNames(mappedCoreNames, coreNames, coreCount);
  CreatePlugInFeature(nodes);
  CreateCoreFeatureWrappers();
  AddPublicModelFeatures();

  InsertFeature("OSType", std::make_unique<CFeature_OSType>(&m_models, "OSType", this));
  InsertFeature("CPUType", std::make_unique<CFeature_CPUType>(&m_models, "CPUType", this));
  InsertFeature("PluginType", std::make_unique<CFeature_PluginType>(&m_models, "PluginType", this));
  return true;
}

bool CDeviceModelMgr::CollectMappedCoreKeywords(CDeviceModel* plugInModel, std::vector<NodeHandle>& nodes,
                                                std::vector<const char*>& mappedCoreNames, const char** coreNames,
                                                DWORD coreCount) {
  mappedCoreNames.clear();
  const char* entry = m_models.IsUnidrvCore() ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
  for (size_t i = 0; i < nodes.size();) {
    const char* name = m_description->GetNodeValue(&nodes[i]);
    if (name == nullptr) {
      // A node the description cannot name cannot be asked for by name.
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    plugInModel->GetNodeAttribute(&nodes[i], entry, &type, &data, &size);
    if (data == nullptr) {
      m_featureNames.push_back(name);
      ++i;
      continue;
    }
    const std::string keyword = KeywordText(type, data, size);
    const char* found = nullptr;
    for (DWORD c = 0; c < coreCount; ++c) {
      if (coreNames[c] != nullptr && keyword == coreNames[c]) {
        found = coreNames[c];
        break;
      }
    }
    if (found == nullptr) {
      // The core does not have the feature this one stands for.
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    m_featureNames.push_back(name);
    mappedCoreNames.push_back(found);
    ++i;
  }
  return true;
}

bool CDeviceModelMgr::AppendCoreFeatureNames(const std::vector<const char*>& mappedCoreNames,
                                             const char** coreNames, DWORD coreCount) {
  m_coreStartIndex = static_cast<int32_t>(m_featureNames.size());
  m_coreFeatureNames.clear();
  for (DWORD c = 0; c < coreCount; ++c) {
    const char* name = coreNames[c];
    if (name == nullptr) continue;
    bool mapped = false;
    for (const char* m : mappedCoreNames) mapped = mapped || m == name;
    if (mapped || std::strcmp(name, "RESDLL") == 0 || name[0] == '%') continue;
    m_coreFeatureNames.emplace_back(name);
  }
  // The vector is complete and never changes again: its texts stay put.
  for (const std::string& name : m_coreFeatureNames) m_featureNames.push_back(name.c_str());
  return true;
}

bool CDeviceModelMgr::CreatePlugInFeature(const std::vector<NodeHandle>& nodes) {
  const bool unidrv = m_models.IsUnidrvCore();
  for (const NodeHandle& node : nodes) {
    const char* name = m_description->GetNodeValue(&node);
    if (name == nullptr) continue;
    std::unique_ptr<CFeature> feature;
    try {
      feature = CreateDescriptionFeature(this, &m_models, name, node, unidrv);
    } catch (const std::bad_alloc&) {
      continue;  // this feature is skipped
    }
    InsertFeature(name, std::move(feature));
    if (ClassifyDescriptionFeature(name, unidrv).listed) m_listedFeatures.emplace_back(name);
  }
  return true;
}

bool CDeviceModelMgr::CreateCoreFeatureWrappers() {
  for (size_t i = 0; i < m_coreFeatureNames.size(); ++i) {
    const char* name = m_featureNames[static_cast<size_t>(m_coreStartIndex) + i];
    std::unique_ptr<CFeature> feature;
    try {
      feature = std::make_unique<CFeature_GpdPpd>(&m_models, name, this);
    } catch (const std::bad_alloc&) {
      continue;
    }
    InsertFeature(name, std::move(feature));
  }
  return true;
}

void CDeviceModelMgr::AddPublicModelFeatures() {
  CDeviceModel* model = m_models.GetModel(kModelPublic);
  if (model == nullptr) return;
  const char** names = nullptr;
  DWORD count = 0;
  if (model->EnumFeatures(&names, &count) != S_OK || names == nullptr || count == 0) return;
  for (DWORD i = 0; i < count; ++i) {
    if (names[i] == nullptr || FindFeature(names[i]) != nullptr) continue;
    InsertFeature(names[i], std::make_unique<CFeature>(&m_models, names[i], kModelPublic, this, 0));
  }
}

std::string CDeviceModelMgr::GetOptionRefusal(const std::string& feature, const std::string& option) {
  CFeature* found = FindFeature(std::string_view(feature));
  if (found == nullptr) return std::string();
  if (auto* margins = dynamic_cast<CFeature_MarginsPaperSize*>(found))
    if (std::string why = margins->OptionRefusal(option); !why.empty()) return why;
  return StoredValueRefusal(GetDeviceDescription(), feature.c_str(), option.c_str());
}

}  // namespace Qvpf
