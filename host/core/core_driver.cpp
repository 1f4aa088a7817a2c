// CoreDriver: opening a core over its model file and the host's view of it.
#include "host/core/core_driver.h"

#include "host/core/core_features.h"
#include "host/core/core_state.h"
#include "host/core/gpd_reader.h"
#include "host/core/ppd_reader.h"

namespace prnhost::core {

// Opens a core by reading a model file, completing the model for PostScript and moving it into a
// CoreState that this object alone owns. Nearly everything after that is a thin call into the
// state, which holds the settings, logs and interface objects. The model's kind decides which
// interfaces are handed out. Pointers returned from here lead into the state and end with the
// CoreDriver.
CoreDriver::CoreDriver(std::unique_ptr<CoreState> state) : state_(std::move(state)) {}
// Defaulted here and not in the header, where CoreState is only declared: unique_ptr needs the
// complete type to delete it.
CoreDriver::~CoreDriver() = default;

// Completion has to come before FromModel, which takes the model as finished: without it the "%"
// features and devmode codes would be absent.
std::unique_ptr<CoreDriver> CoreDriver::OpenPostScript(const std::string& ppdPath, std::string& error) {
  CoreModel model;
  if (!ReadPpdModel(ppdPath, model, error)) return nullptr;
  CompletePostScriptModel(model);
  return FromModel(std::move(model));
}

std::unique_ptr<CoreDriver> CoreDriver::OpenUnidrv(const std::string& gpdPath, std::string& error) {
  CoreModel model;
  if (!ReadGpdModel(gpdPath, model, error)) return nullptr;
  return FromModel(std::move(model));
}

// Uses new directly because the constructor is private and std::make_unique could not call it.
std::unique_ptr<CoreDriver> CoreDriver::FromModel(CoreModel model) {
  return std::unique_ptr<CoreDriver>(new CoreDriver(std::make_unique<CoreState>(std::move(model))));
}

CoreKind CoreDriver::Kind() const { return state_->Model().kind; }
const CoreModel& CoreDriver::Model() const { return state_->Model(); }
WORD CoreDriver::CorePrivateSize() const { return state_->PrivateSize(); }
void CoreDriver::SetPluginPrivateSize(DWORD size) { state_->SetPluginSize(size); }
DWORD CoreDriver::PluginPrivateSize() const { return state_->PluginSize(); }

std::vector<BYTE> CoreDriver::DefaultDevmode(std::u16string_view deviceName) const {
  return state_->DefaultDevmode(deviceName);
}

std::vector<BYTE> CoreDriver::ValidateDevmode(const DEVMODEW* devmode, DWORD cbSize) const {
  return state_->Validate(devmode, cbSize);
}

void CoreDriver::SetCurrentDevmode(const DEVMODEW* devmode, DWORD cbSize) { state_->SetCurrent(devmode, cbSize); }
std::vector<BYTE> CoreDriver::CurrentDevmode() const { return state_->Current(); }

// `option` is assigned on success only, so after a failure it still holds the caller's earlier
// text.
HRESULT CoreDriver::GetOption(const DEVMODEW* devmode, DWORD cbSize, const std::string& feature, std::string& option) {
  PCSTR text = nullptr;
  HRESULT hr = state_->GetOption(devmode, cbSize, feature.c_str(), &text);
  if (SUCCEEDED(hr)) option = text;
  return hr;
}

HRESULT CoreDriver::SetOptions(DEVMODEW* devmode, DWORD cbSize, bool resolveConflicts,
                               const std::vector<std::pair<std::string, std::string>>& pairs, DWORD& result) {
  std::vector<PRINT_FEATURE_OPTION> list;
  // The entries borrow the characters of `pairs`, which stays alive for the whole call; they must
  // not be kept beyond it.
  for (const auto& [f, o] : pairs) list.push_back(PRINT_FEATURE_OPTION{f.c_str(), o.c_str()});
  DWORD written = 0;
  return state_->SetOptions(devmode, cbSize, resolveConflicts ? TRUE : FALSE, list.data(),
                            static_cast<DWORD>(list.size()), &written, &result);
}

std::vector<BYTE> CoreDriver::SavePrinterSettings() const { return state_->SavePrinter(); }
bool CoreDriver::LoadPrinterSettings(const std::vector<BYTE>& bytes) { return state_->LoadPrinter(bytes); }
std::map<std::u16string, std::u16string> CoreDriver::FontSubstitutions() const { return state_->Fonts(); }

// Never null, unlike the accessors below, which answer null when the kind does not match.
IPrintCoreHelper* CoreDriver::Helper() {
  if (Kind() == CoreKind::PostScript) return &state_->helperPS;
  return &state_->helperUni;
}
IPrintCoreHelperPS* CoreDriver::HelperPS() { return Kind() == CoreKind::PostScript ? &state_->helperPS : nullptr; }
IPrintCoreHelperUni* CoreDriver::HelperUni() { return Kind() == CoreKind::Unidrv ? &state_->helperUni : nullptr; }
IPrintCoreUI2* CoreDriver::CoreUI() { return Kind() == CoreKind::PostScript ? &state_->coreUI : nullptr; }
IPrintCorePS2* CoreDriver::CorePS2() { return Kind() == CoreKind::PostScript ? &state_->corePS2 : nullptr; }
// The helper serves as the IUnknown because its QueryInterface also leads to the core's other
// objects.
IUnknown* CoreDriver::Published() { return Helper(); }

POEMUIOBJ CoreDriver::BeginUISession(PDEVMODEW devmode, DWORD cbSize) { return state_->BeginSession(devmode, cbSize); }
void CoreDriver::EndUISession() { state_->EndSession(); }
void CoreDriver::SetSpoolWriter(SpoolWriter writer) { state_->SetSpoolWriter(std::move(writer)); }
std::vector<std::string> CoreDriver::CallLog() const { return state_->Log(); }
void CoreDriver::ClearCallLog() { state_->ClearLog(); }
void CoreDriver::RecordCalls(bool on) { state_->SetRecording(on); }
std::vector<std::string> CoreDriver::QueryLog() const { return state_->Queries(); }
void CoreDriver::ClearQueryLog() { state_->ClearQueries(); }

}  // namespace prnhost::core
