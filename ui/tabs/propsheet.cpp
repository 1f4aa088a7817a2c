#include "ui/tabs/propsheet.h"

#include <exception>
#include <list>
#include <string>

#include "framework/constraint/csthandler_outputbin.h"
#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/rules/publicdevmode.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/strutil.h"
#include "ui/display/dspcreator.h"
#include "ui/system/docpropfile.h"
#include "ui/tabs/settingssnapshot.h"

namespace Qvpf {
namespace {

WCHAR g_sheetTitle[] = WSTR("OEM UI Page");

bool FileExists(const WString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

CPropSheet::CPropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback, int32_t uiKind,
                       IDataMgr* facade)
    : m_info(propertySheet, parameters, callback, uiKind), m_facade(facade) {}

CPropSheet::~CPropSheet() = default;

LONG CPropSheet::Dispatch(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr || info->Version != PROPSHEETUI_INFO_VERSION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG result = 0;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      result = OnInit();
      break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam); header != nullptr)
        header->pTitle = g_sheetTitle;
      result = 0;
      break;
    case PROPSHEETUI_REASON_DESTROY:
      result = OnDestroy();
      break;
    case PROPSHEETUI_REASON_SET_RESULT:
      result = OnSetResult(info, reinterpret_cast<SETRESULT_INFO*>(lParam));
      break;
    default:
      result = 0;
      break;
  }
  info->Result = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(result));
  return result;
}

LONG CPropSheet::OnInit() {
  m_comInitialized = SUCCEEDED(CoInitialize(nullptr));
  return BuildTabs();
}

LONG CPropSheet::BuildTabs() {
  if (m_facade == nullptr) return 0;
  std::list<std::string> names;
  try {
    if (!m_facade->EnumTabs(m_info.GetUiKind() == kUiKindDocument ? "DOCPROP" : "DEVPROP", names)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  for (const std::string& name : names) {
    std::unique_ptr<CDspBase> tab(CDspCreator::CreateTab(&m_info, m_facade, m_info.MayChangeSettings(), name));
    if (tab == nullptr) continue;
    tab->CreatePage();
    m_tabs.push_back(std::move(tab));
  }
  return 0;
}

HRESULT CPropSheet::OnSetResult(PROPSHEETUI_INFO*, SETRESULT_INFO*) {
  m_info.SetSaveFailed(false);
  if (m_facade == nullptr) return E_FAIL;
  // A sheet opened without the permission to change settings changed
  // nothing, and its handle may not write them: there is nothing to save.
  if (!m_info.MayChangeSettings()) return S_OK;
  // The pages would have classified the caller when they were initialised;
  // a sheet without pages does it here, with the window known now.
  const SettingsOccasion occasion = m_info.GetCallerKind(m_info.GetWindow());
  const HANDLE printer = m_info.GetPrinter();
  if (occasion == 3) {
    std::string current;
    m_facade->GetOptionString("DocPropFileName", current);
    const WString path = Utf8ToWide(current);
    CDocPropFile files(printer);
    // Only a document-properties file that this system made is written
    // again; any other path gets a file of its own.
    if (path.empty() || !FileExists(path) || !files.IsOwnTempFile(path)) {
      const WString created = files.CreateTempFile(m_info.GetWindow());
      m_facade->SetOptionString("DocPropFileName", WideToUtf8(created));
    }
  } else if (occasion == 2) {
    m_facade->SetOptionString("PrinterPreference", "True");
  }
  IDeviceModelMgr* manager = m_facade->GetDeviceModelMgr();
  // "Auto" leaves the output bin to the rules that derive it when the job
  // starts; writing the derived bin here would replace the person's "Auto"
  // with a fixed tray on a plain OK, one that no longer follows the
  // finishing options.
  std::string outputBin;
  const bool automaticBin = m_facade->GetOptionString("OutputBin", outputBin) == S_OK && outputBin == "Auto";
  if (ICstHandler* constraints = m_facade->GetCstHandler();
      constraints != nullptr && manager != nullptr && !automaticBin) {
    CCstHandler_OutputBin outputBin(constraints, manager);
    CFinalSolutionsInfo solutions;
    if (outputBin.ResolveChange(nullptr, 0, std::string(), std::string(), solutions)) {
      const auto& pairs = solutions.GetSolutions();
      if (pairs.size() > 1) return E_FAIL;
      if (pairs.size() == 1) m_facade->SetOptionString(pairs.front().feature, pairs.front().option);
    }
  }
  if (manager != nullptr) {
    CModifyDevmode context(manager, nullptr);
    NormalizeCommittedSettings(context);
  }
  // A save that fails (a handle that may not write the printer's data, a
  // full registry) fails the commit, so that the page refuses the OK and
  // tells the person instead of reporting the settings as stored.
  CSettingsSnapshot before(printer);
  if (!m_facade->SaveSettings(printer, occasion)) {
    // The stores wrote what they could before the refusal: what they wrote
    // is taken back, so that a refused OK changes nothing.
    before.Restore();
    m_info.SetSaveFailed(true);
    return E_FAIL;
  }
  if (manager != nullptr) {
    if (CVsbInfo* vsb = manager->GetVsbInfo(); vsb != nullptr) vsb->Save(printer, occasion);
  }
  return S_OK;
}

LONG CPropSheet::OnDestroy() {
  m_tabs.clear();
  if (m_comInitialized) CoUninitialize();
  m_comInitialized = false;
  return 0;
}

CDocumentPropSheet::CDocumentPropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback,
                                       IDataMgr* facade)
    : CPropSheet(propertySheet, parameters, callback, kUiKindDocument, facade) {}

CDocumentPropSheet::~CDocumentPropSheet() {
  if (m_counter) DecrementBidiReferenceCounter(*m_counter);
}

LONG CDocumentPropSheet::OnInit() {
  if (!m_counter) {
    m_counter = PrinterUserSubKey{m_facade != nullptr ? m_facade->GetPrinterHandle() : nullptr, kPrinterBidiKey};
    IncrementBidiReferenceCounter(*m_counter);
  }
  return CPropSheet::OnInit();
}

LONG CDocumentPropSheet::OnDestroy() {
  if (m_counter) {
    DecrementBidiReferenceCounter(*m_counter);
    m_counter.reset();
  }
  return CPropSheet::OnDestroy();
}

CDevicePropSheet::CDevicePropSheet(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback,
                                   IDataMgr* facade)
    : CPropSheet(propertySheet, parameters, callback, kUiKindDevice, facade) {}

}  // namespace Qvpf
