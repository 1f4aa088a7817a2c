/*
 * Builds the tree page of device settings and keeps two things in step with it: a memory size
 * stored in kilobytes but shown in megabytes, and a table of font substitutions. InitializePage
 * loads the unit texts and the font data first, because the base class then creates the items
 * through overrides that read them. Ordinary settings pass through m_dataMgr as they are changed.
 * Font rows instead hold their choice as an index in the item and reach m_fonts only in
 * OnApplyNow, so both sides must use the same order of names.
 */
#include "ui/tabs/advanced/dspadvancedconfiguration.h"

#include <algorithm>
#include <list>

#include "framework/datamgr/idatamgr.h"
#include "framework/devmode/devmodeemulation.h"
#include "framework/util/driverinfo.h"
#include "ui/display/textformat.h"
#include "ui/system/systemuiinfo.h"
#include "ui/tabs/advanced/advancedconfigurationtabsubclass.h"

namespace Qvpf {
namespace {

struct UnitRow {
  UINT string;
  const char* feature;
};

// The printer memory the PostScript interpreter may use is kept in
// kilobytes, as the core's "%PSMemory" takes it; the tab shows it in
// megabytes, the unit of the printer's installed memory on the
// Configuration tab (string 35230 names it), so that the two device tabs
// show memory in one unit.
constexpr char kPSMemory[] = "UsedPSMemory";
constexpr int32_t kKilobytesPerMegabyte = 1024;

// Rounds to the nearest megabyte, halves upward: 2560 KB gives 3 and 2559 KB gives 2. The clamp
// keeps the result within the signed 16-bit range of an up-down control.
LONG MegabytesOf(int64_t kilobytes) {
  return static_cast<LONG>(std::clamp<int64_t>((kilobytes + kKilobytesPerMegabyte / 2) / kKilobytesPerMegabyte,
                                               -32768, 32767));
}

constexpr UnitRow kUnitRows[] = {
    {35230, "UsedPSMemory"},
    {35231, "JobTimeOut"},
    {35231, "WaitTimeOut"},
    {35232, "MinFontSizeAsOutline"},
    {35232, "MaxFontSizeAsBitmap"},
};

}  // namespace

// The overrides used while building need this class's maps and lists, which exist only by the time
// this body runs.
CDspAdvancedConfiguration::CDspAdvancedConfiguration(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name,
                                                     bool permission)
    : CDspTreeTab(owner, dataMgr, std::move(name), permission) {
  InitializePage();
}

CDspAdvancedConfiguration::~CDspAdvancedConfiguration() {
  m_pageSubClass.reset();
  m_fonts.reset();
}

CDspBase* CDspAdvancedConfiguration::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                            const std::string& name) {
  return new CDspAdvancedConfiguration(owner, dataMgr, name, permission);
}

// The lists are emptied first, so that a repeated call starts afresh. The emulation switch, unit
// texts and fonts must all be in place before the base call below, which builds the tree from
// them.
void CDspAdvancedConfiguration::InitializePage() {
  if (m_dataMgr == nullptr) return;
  m_unitTexts.clear();
  m_substituteNames.clear();
  m_trueTypeNames.clear();
  HANDLE printer = m_owner != nullptr ? m_owner->GetPrinter() : nullptr;
  // Devmode emulation is on when the configuration file's rules say so.
  const WString config = FindDependentFile(printer, WSTR(".cfg"));
  // Without a configuration file, or if loading yields no rules, the switch is written as "False"
  // rather than left at its former value.
  DevmodeEmulationRules* rules = config.empty() ? nullptr : LoadDevmodeEmulation(config.c_str(), 1);
  m_dataMgr->SetOptionString("DevmodeEmulationDisplaySwitch",
                             rules != nullptr && rules->active == 1 ? "True" : "False");
  FreeDevmodeEmulation(rules);
  for (const UnitRow& row : kUnitRows) {
    WString text;
    if (m_dataMgr->LoadDescriptionString(row.string, text)) m_unitTexts[row.feature] = text;
  }
  m_fonts = CFontSubstitute::Create(m_dataMgr, printer);
  if (m_fonts != nullptr) m_fonts->Load();
  CDspTreeTab::InitializePage();
  // The heading's format comes from the resource DLL: only its one "%s"
  // takes the printer's name.
  const WString format = LayoutString(m_treeName, "Name");
  const WString printerName = m_owner != nullptr ? m_owner->GetPrinterName() : WString();
  SetItemListName(FormatStringArgs(format, {printerName}, kHeadingCapacity));
}

std::unique_ptr<TreeOptType> CDspAdvancedConfiguration::CreateRangeOptType(const std::string& feature) {
  std::unique_ptr<TreeOptType> type = CDspTreeTab::CreateRangeOptType(feature);
  auto unit = m_unitTexts.find(feature);
  if (type != nullptr && unit != m_unitTexts.end()) type->SetText(0, unit->second);
  if (type != nullptr && feature == kPSMemory) {
    // The range in whole megabytes within the kilobytes the description
    // allows (at least one megabyte).
    const int64_t low = static_cast<LONG>(type->params[1].IconID);
    const int64_t high = type->params[1].lParam;
    // The low end rounds up and the high end down, so that any choice converts back to an allowed
    // value: 1500 to 10000 KB becomes 2 to 9 MB. If no whole megabyte fits, both ends become the
    // lowest.
    const LONG lowest = std::max<LONG>(1, static_cast<LONG>((low + kKilobytesPerMegabyte - 1) / kKilobytesPerMegabyte));
    type->params[1].IconID = static_cast<ULONG_PTR>(lowest);
    type->params[1].lParam = std::max<LONG>(lowest, static_cast<LONG>(high / kKilobytesPerMegabyte));
  }
  return type;
}

// Returns true only if the shown number changed. 20000 KB and 20480 KB both show as 20, so going
// from one to the other reports nothing.
bool CDspAdvancedConfiguration::ReadItemValue(OPTITEM& item) {
  const TreeItemData* data = DataOf(item);
  if (data == nullptr || data->feature != kPSMemory || item.pOptType == nullptr ||
      item.pOptType->Type != TVOT_UDARROW)
    return CDspTreeTab::ReadItemValue(item);
  int32_t kilobytes = 0;
  if (FAILED(m_dataMgr->GetOptionInt(kPSMemory, kilobytes))) return false;
  const LONG megabytes = MegabytesOf(kilobytes);
  if (megabytes == item.Sel) return false;
  item.Sel = megabytes;
  item.Flags |= OPTIF_CHANGED;
  return true;
}

void CDspAdvancedConfiguration::AddNode(const std::string& name, bool force) {
  // The base may decide not to add the node. A grown list proves that it did, and the old size is
  // then the heading's index.
  const size_t before = m_items.size();
  CDspTreeTab::AddNode(name, force);
  if (name != "ND_T008_TrueTypeFontTable" || m_items.size() == before) return;
  m_items[before].Flags |= OPTIF_COLLAPSE;
  AddFontTableNode();
}

// An empty list means not yet loaded, so a failed attempt is repeated at the next call.
void CDspAdvancedConfiguration::FillSubstituteNames() {
  if (!m_substituteNames.empty() || m_fonts == nullptr) return;
  if (FAILED(m_fonts->GetDeviceFontChoices(m_substituteNames))) m_substituteNames.clear();
}

// Adds one row per outline font beneath the heading just created. The first row that AddItem
// refuses ends the filling, and the rows before it stay.
void CDspAdvancedConfiguration::AddFontTableNode() {
  if (m_fonts == nullptr) return;
  if (m_trueTypeNames.empty() && FAILED(m_fonts->GetTrueTypeFonts(m_trueTypeNames))) m_trueTypeNames.clear();
  const int level = m_dataMgr->GetLayoutLevel("ND_T008_TrueTypeFontTable") - 1;
  for (const WString& font : m_trueTypeNames) {
    OPTITEM item{};
    item.Level = static_cast<BYTE>(std::clamp(level, 0, 255));
    item.Flags = OPTIF_CALLBACK;
    item.UserItemID = kFontItemId;
    // Indexes the list of device font choices, which must have the same order as
    // m_substituteNames, from which the row's combo box is filled.
    item.Sel = GetSubstituteIndex(font);
    TreeItemStore store;
    store.name = font;
    UpdateFontTableNode(store);
    if (!AddItem(item, std::move(store))) return;
  }
}

void CDspAdvancedConfiguration::UpdateFontTableNode(TreeItemStore& store) {
  FillSubstituteNames();
  // The option type counts its entries in a WORD, hence the cap at 65535.
  const size_t count = std::min<size_t>(m_substituteNames.size(), 0xFFFF);
  store.type = std::make_unique<TreeOptType>(static_cast<BYTE>(TVOT_COMBOBOX), count);
  for (size_t i = 0; i < count; ++i) store.type->SetText(i, m_substituteNames[i]);
}

// Looks the name up in a freshly fetched list, not in m_substituteNames. The fallback 0 is also
// the index of the first entry, so a caller can't tell the two apart.
LONG CDspAdvancedConfiguration::GetSubstituteIndex(const WString& trueType) {
  if (m_fonts == nullptr) return 0;
  WString device;
  if (FAILED(m_fonts->GetSubstitution(trueType, device)) || device.empty()) return 0;
  std::vector<WString> names;
  if (FAILED(m_fonts->GetDeviceFontChoices(names))) return 0;
  const auto at = std::find(names.begin(), names.end(), device);
  return at == names.end() ? 0 : static_cast<LONG>(at - names.begin());
}

// The up-down value 20 is written as "20480"; the widening to 64 bits keeps the product from
// overflowing. All other features, and a memory item of another type, take the base path.
LONG CDspAdvancedConfiguration::OnSelChanged(PCPSUICBPARAM param) {
  OPTITEM* item = param->pCurItem;
  const TreeItemData* data = item != nullptr ? DataOf(*item) : nullptr;
  if (data == nullptr) return CPSUICB_ACTION_NONE;
  if (data->feature != kPSMemory || item->pOptType == nullptr || item->pOptType->Type != TVOT_UDARROW)
    return CDspTreeTab::OnSelChanged(param);
  // The chosen megabytes are written in kilobytes (the base handling would
  // write the number shown).
  const std::string kilobytes = std::to_string(static_cast<int64_t>(item->Sel) * kKilobytesPerMegabyte);
  m_dataMgr->SetOptionString(kPSMemory, kilobytes);
  bool changed = false;
  if (m_dataMgr->ChangeOptionWithMessages(kPSMemory, kilobytes, GetConstraintHandler(), param->hDlg)) {
    RefreshItems();
    changed = true;
  }
  // Reads the stored value back, so that the item shows what was really kept if it differs from
  // the choice.
  if (ReadItemValue(*item)) changed = true;
  return changed ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

// Only rows the user changed are passed on, each checked against the list its index refers to.
// Save runs even if no row changed, and the base then applies the rest.
LONG CDspAdvancedConfiguration::OnApplyNow(PCPSUICBPARAM param) {
  if (m_fonts != nullptr) {
    for (OPTITEM& item : m_items) {
      if (!IsFontItem(item) || !(item.Flags & OPTIF_CHANGEONCE) || item.pName == nullptr) continue;
      if (item.Sel >= 0 && static_cast<size_t>(item.Sel) < m_substituteNames.size())
        m_fonts->SetSubstitution(item.pName, m_substituteNames[static_cast<size_t>(item.Sel)]);
      // Written: a later apply writes only what changed since.
      item.Flags &= ~static_cast<DWORD>(OPTIF_CHANGEONCE);
    }
    m_fonts->Save();
  }
  return CDspTreeTab::OnApplyNow(param);
}

// Once the font data is reloaded, each font row looks up its index again and is marked for
// redrawing, even if the index stays the same.
bool CDspAdvancedConfiguration::ResetToDefaults() {
  bool changed = false;
  if (m_fonts != nullptr) {
    m_fonts->LoadDefaults();
    m_fonts->Load();
    for (OPTITEM& item : m_items) {
      if (!IsFontItem(item) || item.pName == nullptr) continue;
      item.Sel = GetSubstituteIndex(item.pName);
      item.Flags |= OPTIF_CHANGED;
      changed = true;
    }
  }
  // The base call stands on the left of the || so that it runs even when font rows have already
  // set changed.
  return CDspTreeTab::ResetToDefaults() || changed;
}

// With a kind below 6, a feature whose data type is "EXTERNAL" gets no flags at all; the base
// decides for the others.
DWORD CDspAdvancedConfiguration::GetPushButtonFlags(const std::string& feature, int32_t kind, int32_t optionType) {
  if (kind < 6 && FirstFeatureValue(feature, "*OEMDataType:") == "EXTERNAL") return 0;
  return CDspTreeTab::GetPushButtonFlags(feature, kind, optionType);
}

LONG CDspAdvancedConfiguration::OnItemSetFocus(PCPSUICBPARAM param) {
  // The result is not needed: unlike on the Advanced tab, no button ends the handling here.
  PrepareButtonCaption(param, {"OpenCustomPaperSize"});
  return CDspTreeTab::OnItemSetFocus(param);
}

void CDspAdvancedConfiguration::SubclassPage(HWND page) {
  auto subclass = std::make_unique<CAdvancedConfigurationTabSubClass>(m_owner, m_dataMgr, m_name);
  subclass->Install(page);
  SetPageSubClass(std::move(subclass));
}

}  // namespace Qvpf
