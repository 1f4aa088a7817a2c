// The feature objects of the device-model manager. Every feature the manager
// answers for has one object of this family: it knows one feature by name
// and answers every question about it (option list, current option, option
// in a given devmode, value, attributes, option attributes) and carries out
// every change, either by its own logic or by asking the device models of
// the manager's container (0 the description, 1 the core driver, 2 the
// public DEVMODE).
//
// - CFeature: the base. Asks the models in index order where a feature has
//   no rule of its own (past those that say they never answer it), applies the locks of a customized driver and answers
//   the customization attributes; keeps the option list filtered by the
//   description macro "@CM_" + feature name.
// - CFeature_PlugIn: a feature declared by a "*Feature:" entry of the
//   description, with the mapping of the feature and its options onto a
//   core-driver keyword ("*PPDKeywordMap:" / "*GPDKeywordMap:").
// - CFeature_GpdPpd: a core-driver feature that no description feature maps.
//
// The virtual operations keep their order: the feature classes derived
// elsewhere (paper sizes, computed defaults, derived options) append theirs
// after those of CFeature_PlugIn.
//
// Results are COM codes; success is exactly S_OK. A locked feature refuses
// another option with S_FALSE and a value change with E_FAIL. Texts handed
// out by pointer stay owned by the feature or the model that answered and
// stay valid while the feature lives. No locks: a feature is used by the
// thread that calls its manager.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/model/customizestate.h"
#include "framework/model/devicemodel.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModelContainer;
class CDDAttribute;
class IDeviceModelMgr;

// Answers of GetPropertyKind.
inline constexpr int32_t kFeaturePropertyNone = 0;      // not a description feature
inline constexpr int32_t kFeaturePropertyDocument = 1;
inline constexpr int32_t kFeaturePropertyPrinter = 2;
// Answers of GetInputType.
inline constexpr int32_t kFeatureInputInteger = 2;
inline constexpr int32_t kFeatureInputPickOne = 6;
inline constexpr int32_t kFeatureInputText = 7;
inline constexpr int32_t kFeatureInputAction = 8;
inline constexpr int32_t kFeatureInputNone = 11;

class CFeature {
 public:
  // Reads the feature's customization as its last step (see
  // ReadCustomization). `name` is not copied: it points into the
  // description or to a constant and outlives the feature. `models` and
  // `manager` may be null (a feature without them answers from nothing).
  CFeature(CDeviceModelContainer* models, const char* name, ModelIndex modelIndex, IDeviceModelMgr* manager,
           BYTE needOptionUpdate);
  CFeature(const CFeature&) = delete;
  CFeature& operator=(const CFeature&) = delete;
  virtual ~CFeature();

  // The option list filtered by "@CM_" + name, built on first use and kept
  // while it holds an entry (an empty list is built again on each call).
  // The filter flag is not used by these classes.
  virtual HRESULT GetOptionList(const char*** options, DWORD* count, DWORD filter);
  virtual HRESULT GetValue(BYTE* buffer, DWORD* size);
  // Lock rule, then the implementation: a locked feature answers its
  // customized default when the implementation succeeds.
  virtual HRESULT GetOption(const char** option);
  virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option);
  // A locked feature refuses a first pair whose option is not its
  // customized default with S_FALSE.
  virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result);
  // E_FAIL on a locked feature.
  virtual HRESULT SetValue(const BYTE* data, DWORD size);
  // S_FALSE on a locked feature for any option but its customized default.
  virtual HRESULT SetOption(const char* option, DWORD* result);
  // The customization attributes ("DefaultOption", "*CustomizeFlag:",
  // "*FactoryDefault:", "*CustomizedDefault:"), then GetAttributeImpl.
  virtual HRESULT GetAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetAttributeList(const char* attribute, CDDAttribute* list);
  virtual HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                                     DWORD* size);
  virtual HRESULT GetOptionAttributeList(const char* option, const char* attribute, CDDAttribute* list);
  virtual int32_t GetPropertyKind();
  virtual int32_t GetInputType();
  virtual const char* GetName();
  virtual HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetValueImpl(BYTE* buffer, DWORD* size);
  virtual HRESULT GetOptionImpl(const char** option);
  virtual HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option);
  virtual HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                          const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                          DWORD* result);
  virtual HRESULT SetValueImpl(const BYTE* data, DWORD size);
  virtual HRESULT SetOptionImpl(const char* option, DWORD* result);
  // Boolean answer of the NeedOptionUpdate byte.
  virtual HRESULT GetNeedOptionUpdate(DWORD* type, const BYTE** data, DWORD* size);
  // GetAttributeImpl keeping only the data pointer.
  virtual HRESULT GetAttributeText(const char* attribute, const BYTE** data);
  // The raw (unfiltered) option list.
  virtual HRESULT EnumOptions(const char*** options, DWORD* count);
  // Removes in place, keeping the order, every option that the macro
  // "@CM_" + `name` does not list, when that macro evaluates; S_OK.
  virtual HRESULT FilterOptionsByMacro(const std::string& name, std::vector<const char*>& options);
  // Copies into `out` the options that the feature's own "@CM_" macro
  // lists, in the order of `options` (all of them when the macro does not
  // evaluate); S_OK.
  virtual HRESULT FilterOptionList(const char* const* options, DWORD count, std::vector<const char*>& out);
  // True when the public model's "DMFields" of the devmode shares a bit
  // with `mask`.
  virtual bool TestDmFields(const DEVMODEW* devmode, DWORD devmodeSize, DWORD mask);

  // Read-only views of the state (not virtual).
  ModelIndex GetModelIndex() const { return m_modelIndex; }
  const CCustomizeState& GetCustomizeState() const { return m_customize.state; }
  const std::string& GetCustomizedDefault() const { return m_customize.customizedDefault; }
  BYTE NeedOptionUpdate() const { return m_needOptionUpdate; }

 protected:
  // The model of that index in the container, null when there is none.
  CDeviceModel* Model(ModelIndex index) const;
  CDeviceModelContainer* Models() const { return m_models; }
  IDeviceModelMgr* Manager() const { return m_manager; }
  bool IsLocked() const { return m_customize.state.IsLocked(); }
  // Models 0, 1, 2 in turn, each given `ask`, but those of `leftOut` (a bit
  // per index); stops at the first S_OK and answers the last result (E_FAIL
  // when no model exists).
  template <typename Ask>
  HRESULT AskModelsInTurn(Ask ask, uint32_t leftOut = 0) const;
  // The models that fail every read and single set of this feature
  // (CDeviceModel::MayAnswerFeature), never the last model held, whose
  // result is the answer when all fail. Worked out once for the models the
  // container holds (its Generation) and the stores' feature sets
  // (FeatureSetEpoch): nearly every read of a public-devmode feature would
  // otherwise fail through the description model and the core first.
  uint32_t ModelsLeftOut() const;
  // The same for the reads and single sets of the bound settings
  // (CDeviceModel::MayAnswerBoundFeature), worked out with it.
  uint32_t BoundModelsLeftOut() const;
  // The plain CFeature forms of the model fallback, for subclasses.
  HRESULT FallbackGetOption(const char** option);
  HRESULT FallbackGetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option);
  HRESULT FallbackSetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result);
  HRESULT FallbackSetOption(const char* option, DWORD* result);

  CDeviceModelContainer* m_models;
  const char* m_name;
  ModelIndex m_modelIndex;
  IDeviceModelMgr* m_manager;
  std::vector<const char*> m_optionList;
  BYTE m_needOptionUpdate;
  CFeatureCustomizeInfo m_customize;
  DWORD m_customizedDefaultType = 0;
  DWORD m_customizedDefaultSize = 0;
  std::string m_noneText = "None";
  // ModelsLeftOut's and BoundModelsLeftOut's answers and the container
  // generation and feature-set epoch they hold for.
  mutable uint64_t m_routeGeneration = 0;
  mutable uint64_t m_routeEpoch = 0;
  mutable uint32_t m_modelsLeftOut = 0;
  mutable uint32_t m_boundModelsLeftOut = 0;

 private:
  // Works ModelsLeftOut and BoundModelsLeftOut out again when the models
  // or the stores' feature sets changed since.
  void RouteModels() const;
  // The last step of construction, while the object is still a plain
  // CFeature: every call reaches the CFeature operations and the model of
  // the feature's own index.
  void ReadCustomization();
};

template <typename Ask>
HRESULT CFeature::AskModelsInTurn(Ask ask, uint32_t leftOut) const {
  HRESULT hr = E_FAIL;
  for (ModelIndex index : {kModelPlugIn, kModelCore, kModelPublic}) {
    if ((leftOut >> index) & 1u) continue;
    CDeviceModel* model = Model(index);
    if (model == nullptr) continue;
    hr = ask(model);
    if (hr == S_OK) break;
  }
  return hr;
}

class CFeature_PlugIn : public CFeature {
 public:
  // The feature of the "*Feature:" node `node`; model index 0. Reads the
  // core keyword ("*GPDKeywordMap:" with the Unidrv core's model 1, else
  // "*PPDKeywordMap:") and, for a core-mapped feature, the option map.
  CFeature_PlugIn(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                  const NodeHandle& node, BYTE needOptionUpdate);
  ~CFeature_PlugIn() override;

  HRESULT GetAttributeList(const char* attribute, CDDAttribute* list) override;
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
  HRESULT GetOptionAttributeList(const char* option, const char* attribute, CDDAttribute* list) override;
  int32_t GetPropertyKind() override;
  int32_t GetInputType() override;
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetValueImpl(BYTE* buffer, DWORD* size) override;
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetValueImpl(const BYTE* data, DWORD size) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;
  HRESULT EnumOptions(const char*** options, DWORD* count) override;

  // `core` = `option`; false when no map entry names the option, else
  // `core` = the mapped core option and true.
  virtual bool MapToCoreOption(const std::string& option, std::string& core);
  // The core-driver feature this feature stands for; empty when unmapped.
  virtual const std::string& GetCoreKeyword();
  // Fills the option map from model 0 (an option keeps its first entry);
  // the result of the last model call.
  virtual HRESULT InitKeywordMap(CDeviceModelContainer* models);
  virtual HRESULT EnumMappedCoreOptions(const char*** options, DWORD* count);
  virtual HRESULT EnumOwnOptions(const char*** options, DWORD* count);

  // The plug-in option of a core option: the first map entry, in byte order
  // of the plug-in names, that maps to it. False (name unchanged) when none.
  bool MapFromCoreOption(std::string& option) const;
  bool IsCoreMapped() const { return !m_coreKeyword.empty(); }
  const NodeHandle& GetNode() const { return m_node; }
  // "*GPDKeywordMap:" with the Unidrv core's model 1, else "*PPDKeywordMap:".
  const char* KeywordMapName() const;

 protected:
  // The plug-in option name (kept in the map, stable while the feature
  // lives) of a core option, or null.
  const char* FindPlugInOption(const char* core) const;

  std::map<std::string, std::string> m_keywordMap;
  std::string m_coreKeyword;
  std::vector<const char*> m_ownOptions;
  NodeHandle m_node;
};

class CFeature_GpdPpd : public CFeature {
 public:
  // A core-driver feature; model index 1, NeedOptionUpdate 0.
  CFeature_GpdPpd(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager);
  ~CFeature_GpdPpd() override;

  // 2 when the core's "OpenGroupType" is "InstallableOptions", else 1.
  int32_t GetPropertyKind() override;
  // Always a pick-one list.
  int32_t GetInputType() override;
};

}  // namespace Qvpf
