#include "ui/settingsif/ddmadpt_trays.h"

#include <array>
#include <cstring>

#include "framework/paper/form.h"
#include "framework/paper/formrecord.h"
#include "framework/util/strutil.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr int kPositions = 20;
constexpr int kKinds = 6;

// The first identifier of each kind (1 to 6) for positions 1 to 15, and
// for positions 16 to 20.
constexpr uint16_t kLowBase[kKinds + 1] = {0, 6145, 6160, 6175, 6190, 6205, 6295};
constexpr uint16_t kHighBase[kKinds + 1] = {0, 6220, 6235, 6250, 6265, 6280, 6310};

// The order in which a position lists its kinds.
constexpr uint8_t kListedKinds[kKinds] = {kTrayPaperWidth,    kTrayPaperLength, kTrayPaperSize,
                                          kTrayFeedDirection, kTrayPaperType,   kTrayPaperColor};

constexpr const char* kFeaturePrefix[kKinds + 1] = {
    nullptr,          "PaperSize_Tray",   "PaperDirection_Tray", "PaperType_Tray",
    "PaperWidth_Tray", "PaperLength_Tray", "PaperColor_Tray"};

constexpr uint16_t IdOf(int kind, int position) {
  return static_cast<uint16_t>(position <= 15 ? kLowBase[kind] + position - 1 : kHighBase[kind] + position - 16);
}

constexpr TrayPaperTable MakeTrayTable() {
  TrayPaperTable table{};
  size_t row = 0;
  for (int position = 1; position <= kPositions; ++position)
    for (uint8_t kind : kListedKinds)
      table[row++] = {IdOf(kind, position), kind, static_cast<uint8_t>(position)};
  table[row] = {0, 0, 0};
  return table;
}

// The tray whose features a position carries: positions 1 to 7 carry
// trays 1 to 7, position 11 tray 8, every other position none (0).
int TrayOfPosition(int position) {
  if (position >= 1 && position <= 7) return position;
  return position == 11 ? 8 : 0;
}

std::string FeatureOf(int kind, int position) {
  const int tray = TrayOfPosition(position);
  if (tray == 0 || kind < 1 || kind > kKinds) return std::string();
  return kFeaturePrefix[kind] + std::to_string(tray);
}

const TrayPaperFeature* FindRow(uint16_t id) {
  if (id == 0) return nullptr;
  for (const TrayPaperFeature& row : TrayPaperFeatureTable) {
    if (row.id == 0) break;
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The positions a high-capacity feeder exchanges: every pair in both
// directions, ended by {0, 0}.
struct HcfTrayExchange {
  const char* option;
  uint8_t pairs[5][2];
};

constexpr HcfTrayExchange HcfTrayExchangeTable[] = {
    {"HCF2", {{7, 17}, {17, 7}, {0, 0}}},
    {"HCF1A3", {{7, 16}, {16, 7}, {0, 0}}},
    {"HCF2A3", {{7, 18}, {18, 7}, {11, 19}, {19, 11}, {0, 0}}},
};

constexpr int32_t kCodeUndefinedPaper = 273;
constexpr int32_t kCodeCustomSize = 275;
constexpr int32_t kCodeNoTray = 0;
constexpr int32_t kTypeUndefined = 28;
constexpr char kUndefinedOption[] = "*Undefined";
constexpr char kSizePrefix[] = "*Size:";
constexpr char kOutputPaperSize[] = "OutputPaperSize";
constexpr char kPaperType[] = "PaperType";
constexpr char kPaperColor[] = "PaperColor";
constexpr char kSameAsPaperSizeOption[] = "SameAsPaperSize";

// The form code of index k of the form list: 262 to 266 for the first
// five, 287 to 301 for the next fifteen; 275 beyond them.
int32_t FormCode(size_t index) {
  if (index < 5) return 262 + static_cast<int32_t>(index);
  if (index < 20) return 282 + static_cast<int32_t>(index);
  return kCodeCustomSize;
}

// The form index of a form code; -1 for any other code.
int32_t FormIndexOfCode(int32_t code) {
  if (code >= 262 && code <= 266) return code - 262;
  if (code >= 287 && code <= 301) return code - 282;
  return -1;
}

// The leading decimal number of a size text (an optional sign, then
// digits; 0 when there are none). The text comes from the printer's
// report: a number that does not fit in 32 bits is refused rather than
// wrapped.
bool ParseDimension(const char* text, int32_t* value) {
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  int64_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + (*text - '0');
    if (number > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) number = -number;
  if (number > INT32_MAX) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

bool Within(int64_t a, int64_t b, int64_t bound) { return (a > b ? a - b : b - a) <= bound; }

}  // namespace

constexpr TrayPaperTable TrayPaperFeatureTable = MakeTrayTable();

uint16_t TrayPaperId(int kind, int position) {
  if (kind < 1 || kind > kKinds || position < 1 || position > kPositions) return 0;
  return IdOf(kind, position);
}

// What one call reads once and its steps share: the devmode, the
// composition and feeder state, and the form list, asked for at most once
// per call so that a form another program added shows on the next one.
struct CDdmAdpt_PaperInDevice::Call {
  Call(DEVMODEW* devmode_, DWORD devmodeSize_) : devmode(devmode_), devmodeSize(devmodeSize_) {}
  DEVMODEW* devmode;
  DWORD devmodeSize;
  // Read when a rule first needs them (a read has no other effect, so the
  // answers are those of reading everything first, at a fraction of the
  // cost for positions no rule concerns).
  bool readsComposition = false;     // false in writes: they do not look at it
  int fourTrayComposition = -1;      // "TrayComposition" is "4TrayHC"; -1 not read yet
  int feederState = -1;              // 0 no feeder, 1 one tray, 2 two trays; -1 not read yet
  bool formsRead = false;
  std::vector<FormRecord> forms;
};

// ---------------------------------------------------------------------------
// Small services

bool CDdmAdpt_PaperInDevice::ReadOption(Call& call, const char* feature, std::string& option) {
  const char* text = nullptr;
  if (FAILED(Manager()->GetOptionFromDevmode(call.devmode, call.devmodeSize, feature, &text))) return false;
  option = text != nullptr ? text : "";
  return true;
}

HRESULT CDdmAdpt_PaperInDevice::ReadTrayOption(Call& call, const std::string& feature, std::string& option) {
  const char* text = nullptr;
  const HRESULT hr = Manager()->GetOptionFromDevmode(call.devmode, call.devmodeSize, feature.c_str(), &text);
  if (SUCCEEDED(hr)) option = text != nullptr ? text : "";
  return hr;
}

HRESULT CDdmAdpt_PaperInDevice::WriteTrayOption(Call& call, const std::string& feature, const std::string& option) {
  return Manager()->SetOptionInDevmode(call.devmode, call.devmodeSize, feature.c_str(), option.c_str());
}

const std::vector<FormRecord>& CDdmAdpt_PaperInDevice::Forms(Call& call) {
  if (!call.formsRead) {
    call.formsRead = true;
    // The registry serialises its readers under its own lock.
    if (CForm* registry = GetFormRegistry(Manager())) registry->CollectForms(call.forms, kFormSelectAll, false);
  }
  return call.forms;
}

bool CDdmAdpt_PaperInDevice::FirstCode(const char* feature, const std::string& option, int32_t* code) {
  std::vector<std::string> values;
  if (Manager()->GetOptionAttributeList(feature, option, "*DdmMap:", values) != S_OK || values.empty()) return false;
  *code = static_cast<int32_t>(ParseNumberAutoBase(values.front()));
  return true;
}

int CDdmAdpt_PaperInDevice::FeederState(Call& call) {
  if (call.feederState < 0) ReadFeederState(call);
  return call.feederState;
}

bool CDdmAdpt_PaperInDevice::IsLeftOut(Call& call, int position) {
  // The composition leaves two positions out: 3 and 4 under "4TrayHC",
  // 5 and 6 under every other.
  if (position < 3 || position > 6) return false;
  if (call.fourTrayComposition < 0) {
    std::string composition;
    call.fourTrayComposition =
        call.readsComposition && ReadOption(call, "TrayComposition", composition) && composition == "4TrayHC";
  }
  return call.fourTrayComposition ? position == 3 || position == 4 : position == 5 || position == 6;
}

void CDdmAdpt_PaperInDevice::ReadFeederState(Call& call) {
  std::vector<std::string> options;
  if (Manager()->GetOptionNames("HCFTray", options, 0) != S_OK || options.empty()) {
    call.feederState = 0;
    return;
  }
  call.feederState = Contains(options, "HCF2") || Contains(options, "HCF2A3") ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Identifiers

void CDdmAdpt_PaperInDevice::GetFeatureIds(std::vector<uint16_t>& ids) {
  for (const TrayPaperFeature& row : TrayPaperFeatureTable) {
    if (row.id == 0) break;
    ids.push_back(row.id);
  }
}

bool CDdmAdpt_PaperInDevice::EnumValues(WORD, std::vector<int32_t>&) { return true; }

uint16_t CDdmAdpt_PaperInDevice::ExchangeHcfTrayId(uint16_t id, const char* hcfTray) {
  const TrayPaperFeature* row = FindRow(id);
  if (row == nullptr || hcfTray == nullptr) return id;
  for (const HcfTrayExchange& exchange : HcfTrayExchangeTable) {
    if (std::strcmp(exchange.option, hcfTray) != 0) continue;
    for (const auto& pair : exchange.pairs) {
      if (pair[0] == 0) break;
      if (pair[0] == row->position) return IdOf(row->kind, pair[1]);
    }
    break;
  }
  return id;
}

bool CDdmAdpt_PaperInDevice::LookUpTrayFeature(uint16_t id, int* kind, std::string* feature) {
  const TrayPaperFeature* row = FindRow(id);
  if (row == nullptr) return false;
  if (kind != nullptr) *kind = row->kind;
  if (feature != nullptr) *feature = FeatureOf(row->kind, row->position);
  return true;
}

// The identifier after the feeder's exchange.
uint16_t CDdmAdpt_PaperInDevice::Exchanged(Call& call, uint16_t id) {
  // Positions that no feeder moves need no feeder state, and a feeder
  // option that moves nothing needs no option list: the exchange is the
  // identifier itself either way.
  if (ExchangeHcfTrayId(id, "HCF2") == id && ExchangeHcfTrayId(id, "HCF1A3") == id &&
      ExchangeHcfTrayId(id, "HCF2A3") == id)
    return id;
  std::string hcfTray;
  if (!ReadOption(call, "HCFTray", hcfTray)) return id;
  const uint16_t exchanged = ExchangeHcfTrayId(id, hcfTray.c_str());
  if (exchanged == id || FeederState(call) == 0) return id;
  return exchanged;
}

HRESULT CDdmAdpt_PaperInDevice::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  Call call{devmode, devmodeSize};
  call.readsComposition = true;
  const uint16_t target = Exchanged(call, id);
  const TrayPaperFeature* row = FindRow(target);
  if (row == nullptr) return E_FAIL;
  const std::string feature = FeatureOf(row->kind, row->position);
  if (feature.empty()) {
    *value = kCodeNoTray;
    return S_OK;
  }
  switch (row->kind) {
    case kTrayPaperSize:
      return GetTrayPaperSize(call, row->position, feature, value);
    case kTrayFeedDirection: {
      const bool reversed = IsFeedReversed(call);
      std::string option;
      const HRESULT hr = ReadTrayOption(call, feature, option);
      if (FAILED(hr)) return hr;
      if (option == "SEF")
        *value = reversed ? 1 : 2;
      else if (option == "LEF")
        *value = reversed ? 2 : 1;
      else
        *value = 0;
      return hr;
    }
    case kTrayPaperType:
      return GetTrayPaperType(call, feature, value);
    case kTrayPaperWidth:
    case kTrayPaperLength:
      return GetTrayPaperDimension(call, row->position, feature, value);
    case kTrayPaperColor:
      return GetTrayPaperColor(call, feature, value);
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_PaperInDevice::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  Call call{devmode, devmodeSize};
  const uint16_t target = Exchanged(call, id);
  const TrayPaperFeature* row = FindRow(target);
  if (row == nullptr) return E_FAIL;
  const std::string feature = FeatureOf(row->kind, row->position);
  if (feature.empty()) return S_OK;
  switch (row->kind) {
    case kTrayPaperSize:
      return SetTrayPaperSize(call, row->position, feature, value);
    case kTrayFeedDirection:
      return SetTrayFeedDirection(call, feature, value);
    case kTrayPaperType:
      return SetTrayPaperType(call, feature, value);
    case kTrayPaperWidth:
    case kTrayPaperLength:
      return SetTrayPaperDimension(call, row->position, feature, value);
    case kTrayPaperColor:
      return SetTrayPaperColor(call, feature, value);
  }
  return E_FAIL;
}

// ---------------------------------------------------------------------------
// Paper size

HRESULT CDdmAdpt_PaperInDevice::GetTrayPaperSize(Call& call, int position, const std::string& feature,
                                                 int32_t* value) {
  if (IsLeftOut(call, position)) {
    *value = kCodeUndefinedPaper;
    return S_OK;
  }
  std::string option;
  if (FAILED(ReadTrayOption(call, feature, option))) return S_OK;
  // The feature's own array, searched in place: the list is made afresh
  // for every call (the forms may have changed), and copying it would
  // double the cost of the read.
  const char** sizes = nullptr;
  DWORD count = 0;
  if (Manager()->GetOptionArray(kOutputPaperSize, &sizes, &count, 0) != S_OK) return S_OK;
  bool named = false;
  for (DWORD i = 0; sizes != nullptr && i < count && !named; ++i) named = SameText(sizes[i], option.c_str());
  if (named) {
    if (FirstCode(kOutputPaperSize, option, value)) return S_OK;
    // A size without a code of its own is a form: its place among the
    // common forms, which are listed first.
    const std::vector<FormRecord>& forms = Forms(call);
    *value = kCodeCustomSize;
    for (size_t k = 0; k < forms.size(); ++k) {
      if (forms[k].optionName == option && forms[k].formType == kFormTypeCommon) {
        *value = FormCode(k);
        break;
      }
    }
    return S_OK;
  }
  if (option.compare(0, sizeof(kSizePrefix) - 1, kSizePrefix) == 0) {
    *value = kCodeCustomSize;
    return S_OK;
  }
  // Paper the sizes do not name: an undefined paper in a tray the feeder
  // configuration has, no tray beyond them.
  bool inTrays = false;
  switch (FeederState(call)) {
    case 2:
      inTrays = (position >= 1 && position <= 7) || position == 11;
      break;
    case 1:
      inTrays = position >= 1 && position <= 7;
      break;
    default:
      inTrays = position >= 1 && position <= 6;
      break;
  }
  *value = inTrays ? kCodeUndefinedPaper : kCodeNoTray;
  return S_OK;
}

HRESULT CDdmAdpt_PaperInDevice::SetTrayPaperSize(Call& call, int position, const std::string& feature,
                                                 int32_t value) {
  if (value == kCodeCustomSize) {
    int32_t width = 0, length = 0;
    if (!ReadDimension(call, FeatureOf(kTrayPaperWidth, position), &width)) width = 0;
    if (!ReadDimension(call, FeatureOf(kTrayPaperLength, position), &length)) length = 0;
    // The first form within 10 mm of the size either way round; the sizes
    // are in tenths, the forms in thousandths of a millimetre.
    for (const FormRecord& form : Forms(call)) {
      const int64_t formWidth = form.width / 100, formLength = form.height / 100;
      if ((Within(formWidth, width, 100) && Within(formLength, length, 100)) ||
          (Within(formWidth, length, 100) && Within(formLength, width, 100)))
        return WriteTrayOption(call, feature, form.optionName);
    }
    // "*Size:%ld,%ld" in thousandths. Each size came from a 32-bit number
    // cut to tenths, so each product fits in 11 characters and the text in
    // 29, within the 31 the option allows.
    const std::string size = std::string(kSizePrefix) + std::to_string(int64_t{width} * 100) + "," +
                             std::to_string(int64_t{length} * 100);
    return WriteTrayOption(call, feature, size);
  }
  const int32_t index = FormIndexOfCode(value);
  if (index >= 0) {
    // A code beyond the list changes nothing; the session reports no
    // result per setting, so that is what the application sees either way.
    const std::vector<FormRecord>& forms = Forms(call);
    if (static_cast<size_t>(index) >= forms.size()) return S_OK;
    return WriteTrayOption(call, feature, forms[static_cast<size_t>(index)].optionName);
  }
  if (value == kCodeUndefinedPaper) return WriteTrayOption(call, feature, kUndefinedOption);
  if (value == kCodeNoTray) return S_OK;
  return WriteOptionOfCode(call, feature, kOutputPaperSize, value);
}

// ---------------------------------------------------------------------------
// Feed direction

bool CDdmAdpt_PaperInDevice::IsFeedReversed(Call& call) {
  std::string direction;
  return ReadOption(call, "pfsst_FeedDirection", direction) && direction == "FB";
}

HRESULT CDdmAdpt_PaperInDevice::SetTrayFeedDirection(Call& call, const std::string& feature, int32_t value) {
  const bool reversed = IsFeedReversed(call);
  const char* option = kUndefinedOption;
  if (value == 1) option = reversed ? "SEF" : "LEF";
  if (value == 2) option = reversed ? "LEF" : "SEF";
  return WriteTrayOption(call, feature, option);
}

// ---------------------------------------------------------------------------
// Paper type and colour

HRESULT CDdmAdpt_PaperInDevice::ReadCodedOption(Call& call, const std::string& feature, const char* optionsOf,
                                                int32_t none, int32_t* value) {
  std::string option;
  const HRESULT hr = ReadTrayOption(call, feature, option);
  if (SUCCEEDED(hr) && !option.empty()) {
    std::vector<std::string> options;
    if (Manager()->GetOptionNames(optionsOf, options, 0) == S_OK && Contains(options, option)) {
      std::vector<std::string> codes;
      const HRESULT read = Manager()->GetOptionAttributeList(optionsOf, option, "*DdmMap:", codes);
      if (read == S_OK && !codes.empty()) *value = static_cast<int32_t>(ParseNumberAutoBase(codes.front()));
      // An option that carries no code has no value to give.
      return read == S_OK && codes.empty() ? E_FAIL : read;
    }
  }
  *value = none;
  return hr;
}

HRESULT CDdmAdpt_PaperInDevice::GetTrayPaperType(Call& call, const std::string& feature, int32_t* value) {
  return ReadCodedOption(call, feature, kPaperType, kTypeUndefined, value);
}

HRESULT CDdmAdpt_PaperInDevice::GetTrayPaperColor(Call& call, const std::string& feature, int32_t* value) {
  return ReadCodedOption(call, feature, kPaperColor, 0, value);
}

HRESULT CDdmAdpt_PaperInDevice::WriteOptionOfCode(Call& call, const std::string& feature, const char* optionsOf,
                                                  int32_t code) {
  std::vector<std::string> options;
  if (Manager()->GetOptionNames(optionsOf, options, 0) != S_OK) return E_FAIL;
  for (const std::string& option : options) {
    int32_t optionCode = 0;
    if (option == kSameAsPaperSizeOption || !FirstCode(optionsOf, option, &optionCode) || optionCode != code) continue;
    return WriteTrayOption(call, feature, option);
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_PaperInDevice::SetTrayPaperType(Call& call, const std::string& feature, int32_t value) {
  if (value == kTypeUndefined) return WriteTrayOption(call, feature, kUndefinedOption);
  return WriteOptionOfCode(call, feature, kPaperType, value);
}

HRESULT CDdmAdpt_PaperInDevice::SetTrayPaperColor(Call& call, const std::string& feature, int32_t value) {
  return WriteOptionOfCode(call, feature, kPaperColor, value);
}

// ---------------------------------------------------------------------------
// Width and length

bool CDdmAdpt_PaperInDevice::ReadDimension(Call& call, const std::string& feature, int32_t* tenths) {
  std::string option;
  int32_t thousandths = 0;
  if (feature.empty() || FAILED(ReadTrayOption(call, feature, option)) || !ParseDimension(option.c_str(), &thousandths))
    return false;
  *tenths = thousandths / 100;
  return true;
}

HRESULT CDdmAdpt_PaperInDevice::GetTrayPaperDimension(Call& call, int position, const std::string& feature,
                                                      int32_t* value) {
  std::string option;
  HRESULT hr = ReadTrayOption(call, feature, option);
  int32_t thousandths = 0;
  if (SUCCEEDED(hr)) {
    if (ParseDimension(option.c_str(), &thousandths))
      *value = thousandths / 100;
    else
      hr = E_FAIL;
  }
  if (IsLeftOut(call, position)) *value = 0;
  return hr;
}

HRESULT CDdmAdpt_PaperInDevice::SetTrayPaperDimension(Call& call, int position, const std::string& feature,
                                                      int32_t value) {
  const HRESULT hr = WriteTrayOption(call, feature, std::to_string(int64_t{value} * 100));
  // A custom size follows its new width or length.
  int32_t size = 0;
  if (SUCCEEDED(GetTrayPaperSize(call, position, FeatureOf(kTrayPaperSize, position), &size)) &&
      size == kCodeCustomSize)
    SetTrayPaperSize(call, position, FeatureOf(kTrayPaperSize, position), kCodeCustomSize);
  return hr;
}

}  // namespace Qvpf
