// The factory of the settings manager: which adapters a session has, in
// which order they register (the first to register an identifier serves
// it), and under which conditions. The order is the contract: the generic
// adapter comes first, so that an identifier the description maps is never
// served by a hand-written adapter.
//
// Each row names its class and says how to make it. A class that is not
// part of the build yet has no maker and is passed over, as an adapter that
// cannot be allocated is; its row becomes live when the class is added.
#include "ui/settingsif/ddmadapterfactory.h"

#include <memory>
#include <new>
#include <string>

#include "framework/util/strutil.h"
#include "ui/settingsif/ddmadapter_simplemap.h"
#include "ui/settingsif/ddmadpt_deviceinfo.h"
#include "ui/settingsif/ddmadpt_devmodefields.h"
#include "ui/settingsif/ddmadpt_featuremap.h"
#include "ui/settingsif/ddmadpt_finishing.h"
#include "ui/settingsif/ddmadpt_forms.h"
#include "ui/settingsif/ddmadpt_imagequality.h"
#include "ui/settingsif/ddmadpt_installedoptions.h"
#include "ui/settingsif/ddmadpt_optioncoding.h"
#include "ui/settingsif/ddmadpt_outputpapersize_ps.h"
#include "ui/settingsif/ddmadpt_password.h"
#include "ui/settingsif/ddmadpt_requisitefeatures.h"
#include "ui/settingsif/ddmadpt_tables.h"
#include "ui/settingsif/ddmadpt_trays.h"
#include "ui/settingsif/ddmfeature.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

// When a row registers: by the model code ("*ModelID:" with its low four
// bits cleared) or by the current "PDLKind" option.
enum class AdapterCondition {
  kAlways,
  kTrayModuleModels,  // model codes 0x7B0, 0x7C0, 0x7D0, 0x860
  kOtherModels,       // every other model code
  kNotPostScript,
  kPostScriptPclKtvn,
  kPostScript,
  kQdn,
};

// Makes the adapter over `manager` with the row's data type and byte size
// (a table-driven one also gets its tables); null when it cannot be made,
// or, for an adapter with a registration test of its own, when the test
// refuses it.
using AdapterMaker = std::unique_ptr<CDdmAdapter> (*)(CDeviceModelMgrDdm& manager, DdmDataType dataType,
                                                      int32_t byteSize);

struct AdapterRow {
  const char* className;
  AdapterMaker make;  // null: the class is not built
  DdmDataType dataType;
  int32_t byteSize;
  AdapterCondition condition;
};

std::unique_ptr<CDdmAdapter> MakeSimpleMap(CDeviceModelMgrDdm& manager, DdmDataType dataType, int32_t byteSize) {
  return std::unique_ptr<CDdmAdapter>(
      new (std::nothrow) CDdmAdapter_SimpleMap(&manager, dataType, byteSize, manager.DdmFeature()));
}

// The maker of an adapter that needs nothing beyond the row.
template <class Adapter>
std::unique_ptr<CDdmAdapter> Make(CDeviceModelMgrDdm& manager, DdmDataType dataType, int32_t byteSize) {
  return std::unique_ptr<CDdmAdapter>(new (std::nothrow) Adapter(&manager, dataType, byteSize));
}

// The maker of a table-driven adapter: the class's own table goes with it.
template <class Adapter>
std::unique_ptr<CDdmAdapter> MakeTable(CDeviceModelMgrDdm& manager, DdmDataType dataType, int32_t byteSize) {
  auto adapter = std::unique_ptr<Adapter>(new (std::nothrow) Adapter(&manager, dataType, byteSize));
  if (adapter) adapter->SetTable(Adapter::kTable.record, Adapter::kTable.rows, Adapter::kTable.rowCount);
  return adapter;
}

// Made only while some basic feature is left without an identifier.
std::unique_ptr<CDdmAdapter> MakeRequisiteFeatures(CDeviceModelMgrDdm& manager, DdmDataType dataType,
                                                   int32_t byteSize) {
  std::unique_ptr<CDdmAdpt_RequisiteFeatures> adapter(new (std::nothrow)
                                                          CDdmAdpt_RequisiteFeatures(&manager, dataType, byteSize));
  if (adapter == nullptr || !adapter->HasFeatureIds()) return nullptr;
  return adapter;
}

constexpr DdmDataType kRowPick = kDdmPickOne;
constexpr DdmDataType kRowInt = kDdmInteger;
constexpr DdmDataType kRowText = kDdmText;
constexpr DdmDataType kRowOwn = kDdmAdapterDefined;
constexpr AdapterCondition kRowAlways = AdapterCondition::kAlways;

constexpr AdapterRow kAdapterRows[] = {
    // Registered always, in this order.
    {"CDdmAdapter_SimpleMap", &MakeSimpleMap, kRowOwn, 0, kRowAlways},
    {"CDdmAdpt_OffsetCatch", &MakeTable<CDdmAdpt_OffsetCatch>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_WatermarkOptions", &MakeTable<CDdmAdpt_WatermarkOptions>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_EnableZRN", &MakeTable<CDdmAdpt_EnableZRN>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_NupType", &Make<CDdmAdpt_NupType>, kRowPick, 2, kRowAlways},
    {"CDdmAdpt_DMFields", &Make<CDdmAdpt_DMFields>, kRowInt, 4, kRowAlways},
    {"CDdmAdpt_FormName", &Make<CDdmAdpt_FormName>, kRowText, 64, kRowAlways},
    {"CDdmAdpt_PunchHoleSetting", &Make<CDdmAdpt_PunchHoleSetting>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_FoldingType", &MakeTable<CDdmAdpt_FoldingType>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_ResolutionPQYR", &Make<CDdmAdpt_ResolutionPQYR>, kRowPick, 2, kRowAlways},
    {"CDdmAdpt_PrintQuality", &Make<CDdmAdpt_PrintQuality>, kRowPick, 2, kRowAlways},
    {"CDdmAdpt_PaperWidthLength", &Make<CDdmAdpt_PaperWidthLength>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_DriverVersion", &Make<CDdmAdpt_DriverVersion>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_DMDriverVersion", &Make<CDdmAdpt_DMDriverVersion>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_DMStructVersion", &Make<CDdmAdpt_DMStructVersion>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_ModelName", &Make<CDdmAdpt_ModelName>, kRowText, 64, kRowAlways},
    {"CDdmAdpt_StampNameList", &Make<CDdmAdpt_StampNameList>, kRowText, 64, kRowAlways},
    {"CDdmAdpt_StampColor", &Make<CDdmAdpt_StampColor>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_MixStaple", &Make<CDdmAdpt_MixStaple>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_MixPunch", &Make<CDdmAdpt_MixPunch>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_Password", &Make<CDdmAdpt_Password>, kRowOwn, 0, kRowAlways},
    {"CDdmAdpt_NetworkAddress", &Make<CDdmAdpt_NetworkAddress>, kRowText, 84, kRowAlways},
    {"CDdmAdpt_ModelID", &Make<CDdmAdpt_ModelID>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_DelayedPrintTime", &Make<CDdmAdpt_DelayedPrintTime>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_UseTabCoatPaper", &Make<CDdmAdpt_UseTabCoatPaper>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_DeviceName", &Make<CDdmAdpt_DeviceName>, kRowText, 64, kRowAlways},
    {"CDdmAdpt_SpecVersion", &Make<CDdmAdpt_SpecVersion>, kRowInt, 0, kRowAlways},
    {"CDdmAdpt_PunchEdge", &Make<CDdmAdpt_PunchEdge>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_StapleEdge", &Make<CDdmAdpt_StapleEdge>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_MarginEdge", &Make<CDdmAdpt_MarginEdge>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_CindermoorNo", &Make<CDdmAdpt_CindermoorNo>, kRowText, 10, kRowAlways},
    {"CDdmAdpt_PasswordWithEncrypting", &Make<CDdmAdpt_PasswordWithEncrypting>, kRowOwn, 0, kRowAlways},
    {"CDdmAdpt_ConfigEnableBidi", &Make<CDdmAdpt_ConfigEnableBidi>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_TonerSave", &Make<CDdmAdpt_TonerSave>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_ColorTemperature", &Make<CDdmAdpt_ColorTemperature>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_GammaCorrection", &Make<CDdmAdpt_GammaCorrection>, kRowPick, 0, kRowAlways},
    // One registration: the model group's tray module, or the common one.
    {"CDdmAdpt_TrayModuleSelect_Model", &Make<CDdmAdpt_TrayModuleSelect_Model>, kRowPick, 0, AdapterCondition::kTrayModuleModels},
    {"CDdmAdpt_TrayModuleSelect", &Make<CDdmAdpt_TrayModuleSelect>, kRowPick, 0, AdapterCondition::kOtherModels},
    {"CDdmAdpt_PaperInDevice", &Make<CDdmAdpt_PaperInDevice>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_FixedQuality", &Make<CDdmAdpt_FixedQuality>, kRowInt, 4, kRowAlways},
    {"CDdmAdpt_CustomPaperSize", &Make<CDdmAdpt_CustomPaperSize>, kRowInt, 4, kRowAlways},
    {"CDdmAdpt_CustomPaperName", &Make<CDdmAdpt_CustomPaperName>, kRowText, 64, kRowAlways},
    {"CDdmAdpt_StampScale", &Make<CDdmAdpt_StampScale>, kRowInt, 2, kRowAlways},
    {"CDdmAdpt_PageComposeType", &Make<CDdmAdpt_PageComposeType>, kRowPick, 0, kRowAlways},
    {"CDdmAdpt_MixPageOrientation", &Make<CDdmAdpt_MixPageOrientation>, kRowPick, 0, kRowAlways},

    // Registered next, each when its condition on "PDLKind" holds.
    {"CDdmAdpt_OutputPaperSize", &Make<CDdmAdpt_OutputPaperSize>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_ProfileInputImage", &MakeTable<CDdmAdpt_ProfileInputImage>, kRowPick, 0,
     AdapterCondition::kNotPostScript},
    {"CDdmAdpt_FewColorPrint", &Make<CDdmAdpt_FewColorPrint>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_PrintType", &Make<CDdmAdpt_PrintType>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_AdjustObject", &Make<CDdmAdpt_AdjustObject>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_DefaultFontSize", &Make<CDdmAdpt_DefaultFontSize>, kRowInt, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_HeaderLFHeight", &Make<CDdmAdpt_HeaderLFHeight>, kRowInt, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_MemorySelect", &Make<CDdmAdpt_MemorySelect>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_GradationEnhance", &Make<CDdmAdpt_GradationEnhance>, kRowPick, 0, AdapterCondition::kNotPostScript},
    {"CDdmAdpt_SeparatorOptions", &MakeTable<CDdmAdpt_SeparatorOptions>, kRowPick, 0,
     AdapterCondition::kPostScriptPclKtvn},
    {"CDdmAdpt_CenterMargin", &MakeTable<CDdmAdpt_CenterMargin>, kRowPick, 0, AdapterCondition::kPostScriptPclKtvn},
    {"CDdmAdpt_OutputPaperSize_PS", &Make<CDdmAdpt_OutputPaperSize_PS>, kRowPick, 0, AdapterCondition::kPostScript},
    {"CDdmAdpt_NegativeImage", &Make<CDdmAdpt_NegativeImage>, kRowPick, 0, AdapterCondition::kPostScript},
    {"CDdmAdpt_ICMMode", &Make<CDdmAdpt_ICMMode>, kRowPick, 0, AdapterCondition::kQdn},
    // Its maker runs the class's own registration test and makes nothing
    // when the test refuses.
    {"CDdmAdpt_RequisiteFeatures", &MakeRequisiteFeatures, kRowPick, 2, AdapterCondition::kNotPostScript},
};

bool IsTrayModuleModel(DWORD modelCode) {
  return modelCode == 0x7B0 || modelCode == 0x7C0 || modelCode == 0x7D0 || modelCode == 0x860;
}

bool Holds(AdapterCondition condition, DWORD modelCode, const std::string& pdl) {
  switch (condition) {
    case AdapterCondition::kAlways:
      return true;
    case AdapterCondition::kTrayModuleModels:
      return IsTrayModuleModel(modelCode);
    case AdapterCondition::kOtherModels:
      return !IsTrayModuleModel(modelCode);
    case AdapterCondition::kNotPostScript:
      return pdl != "PS";
    case AdapterCondition::kPostScriptPclKtvn:
      return pdl == "PS" || pdl == "PCL" || pdl == "KTVN";
    case AdapterCondition::kPostScript:
      return pdl == "PS";
    case AdapterCondition::kQdn:
      return pdl == "QDN";
  }
  return false;
}

}  // namespace

DWORD DdmModelCode(IDeviceModelMgr& manager) {
  std::string modelId;
  if (manager.GetGlobalAttributeString("*ModelID:", modelId) != S_OK) return 0;
  return ParseNumberAutoBase(modelId) & 0xFFF0;
}

std::vector<std::string_view> DdmAdapterPlan(DWORD modelCode, const std::string& pdl, bool builtOnly) {
  std::vector<std::string_view> plan;
  for (const AdapterRow& row : kAdapterRows)
    if (Holds(row.condition, modelCode, pdl) && (!builtOnly || row.make != nullptr)) plan.emplace_back(row.className);
  return plan;
}

void CDeviceModelMgrDdm::CreateAdapters() {
  const DWORD modelCode = DdmModelCode(*this);
  std::string pdl;
  if (GetOptionString("PDLKind", pdl) != S_OK) pdl.clear();
  for (const AdapterRow& row : kAdapterRows) {
    if (row.make == nullptr || !Holds(row.condition, modelCode, pdl)) continue;
    RegisterAdapter(row.make(*this, row.dataType, row.byteSize));
  }
}

}  // namespace Qvpf
