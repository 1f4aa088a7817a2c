/*
 * Builds the tree of a favorite's settings from the document property layout and puts "*" before
 * values that differ from their defaults. CTreeView_Favorite::Rebuild lends the selected
 * favorite's values to the data manager, creates the nodes, inserts them into the control and then
 * restores the data manager. CFavNodeCreator chooses a class for each layout element, and a node
 * with children runs a creator of its own, which makes the construction recursive. Nodes read
 * values from one shared CFavoriteDataCache and set m_changed while composing their text;
 * InsertIntoTree later uses that flag to open the branches that lead to changes.
 */
#include "ui/favorites/tree/treeview_favorite.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/preconfig.h"
#include "framework/feature/derived/specialpagesummary.h"
#include "framework/util/osversion.h"
#include "framework/util/strutil.h"
#include "ui/dialogs/mixedsizepartner.h"
#include "ui/dialogs/trimmer/maxtrimwidth.h"
#include "ui/display/commands/uicmd_settingsbackup.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoriteinifileinfo.h"
#include "ui/favorites/tree/favnodetext.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {
namespace {

constexpr WCHAR kSeparator[] = WSTR(" : ");
// These are component numbers for the children of a font node; 0 is left for the font node itself,
// which shows only a name.
constexpr int kFaceName = 1;
constexpr int kSize = 2;
constexpr int kStyle = 3;

bool IsGroupType(int32_t type) {
  return type == kLayoutTab || type == kLayoutDialog || type == kLayoutPropSheet || type == kLayoutPropPage ||
         type == kLayoutMenu || type == kLayoutTree || type == kLayoutNode;
}

// For these features CNodeItem_Favorite_PickOne shows nothing in place of the option name
// "unknown".
bool IsPaperFeature(const std::string& feature) {
  return feature == "PaperSize" || feature == "OutputPaperSize" || feature == "BookletOutputPaperSize" ||
         feature == "wmPreviewPaperSize" || feature == "SPPaperSize" || feature == "SPPaperSize2nd";
}

// An empty result covers a missing feature, a failed lookup and an attribute without values, so
// callers cannot tell these apart from an empty first value.
std::string FirstAttribute(IDataMgr* dataMgr, const std::string& feature, const char* keyword) {
  std::vector<std::string> values;
  if (feature.empty() || dataMgr->GetFeatureAttributeList(feature, keyword, values) < 0 || values.empty()) return {};
  return values.front();
}

// The text of string `id` of the description.
WString DescriptionString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (!dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

// The label of a measure: without its "%s" and its "[...]" parts.
WString StripMeasureLabel(WString label) {
  for (size_t at; (at = label.find(WSTR("%s"))) != WString::npos;) label.erase(at, 2);
  for (size_t open; (open = label.find(WCH('['))) != WString::npos;) {
    const size_t close = label.find(WCH(']'), open);
    // An unclosed "[" stays in the label. Going on would feed npos into the length calculation
    // below.
    if (close == WString::npos) break;
    label.erase(open, close - open + 1);
  }
  return label;
}

WString Decimal(int64_t value) { return Utf8ToWide(std::to_string(value)); }

// The special-pages list the favorites tree fills; 0 is the document's.
constexpr int32_t kFavoriteSpecialPagesList = 1;

// The stored special pages as the data manager holds them while the tree is
// built: the size first, then the bytes. Empty when there is no value, it
// cannot be read or its size is beyond any the feature declares.
std::vector<BYTE> ReadSpecialPagesValue(IDataMgr* dataMgr) {
  DWORD size = 0;
  // This call passes no buffer and only asks for the size. The size itself is tested next, before
  // any memory is allocated for it.
  dataMgr->GetValue("SpecialPagesSummary", nullptr, &size);
  if (size == 0 || size > CFeature_SpecialPageSummary::kLargestSize) return {};
  std::vector<BYTE> value(size);
  DWORD read = size;
  if (dataMgr->GetValue("SpecialPagesSummary", value.data(), &read) != S_OK) return {};
  // The second call may report fewer bytes than the first, and the minimum also keeps the result
  // from growing beyond what was read into.
  value.resize(std::min(read, size));
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Group node

CNodeItem_Favorite::CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       HWND tree, CFavoriteDataCache* cache)
    : CNodeItem(owner, dataMgr, dialog, name, 0), m_cache(cache) {
  SetTreeWindow(tree);
}

CNodeItem_Favorite::~CNodeItem_Favorite() = default;

std::string CNodeItem_Favorite::Feature() {
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  return feature;
}

WString CNodeItem_Favorite::Clean(const WString& text) { return StripAccelerator(FormatText(text)); }

WString CNodeItem_Favorite::OptionName(const std::string& feature, const std::string& option) {
  WString name;
  if (!m_dataMgr->GetOptionDisplayNameString(feature, option, name)) name.clear();
  return Clean(name);
}

// Has a side effect besides returning the mark: it sets m_changed, which InsertIntoTree uses to
// open the branch. A value the cache cannot supply counts as unchanged.
WString CNodeItem_Favorite::Marker(const std::string& feature) {
  WString value;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValue(feature, value, isDefault) || isDefault) return {};
  m_changed = true;
  return WSTR("*");
}

// "FavoriteName" is tried first, so the layout can give an element a label for this tree that
// differs from its ordinary "Name". The text stays empty when neither can be loaded.
void CNodeItem_Favorite::GetNodeText(WString& text) {
  text.clear();
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(m_name, "FavoriteName", module, id) && !m_dataMgr->GetResource(m_name, "Name", module, id))
    return;
  WString label;
  if (m_dataMgr->LoadResourceString(module, id, label)) text = Clean(label);
}

// Differs from the group label in its fallback: without a usable "FavoriteName" it takes the
// display name of the feature, not the element's "Name".
WString CNodeItem_Favorite::ValueLabel() {
  WString module;
  UINT id = 0;
  WString label;
  if (m_dataMgr->GetResource(m_name, "FavoriteName", module, id) && m_dataMgr->LoadResourceString(module, id, label))
    return Clean(label);
  if (!m_dataMgr->GetFeatureDisplayNameString(Feature(), label)) label.clear();
  return Clean(label);
}

// Lists the elements below this one that deserve a node. Each name becomes a record with its type,
// feature and target, and then has to pass the filters in turn. Accepted records gather in `kept`
// first, so the test for repeats looks only at siblings from this call, not at what `elements`
// already held.
void CNodeItem_Favorite::CollectChildElements(std::list<LayoutElementRecord>& elements) {
  std::list<std::string> names;
  const bool sheet = m_dataMgr->GetLayoutTypeID(m_name) == kLayoutPropSheet;
  if (sheet) {
    if (!m_dataMgr->EnumHierarchy(m_name, names, false)) names.clear();
  } else if (!m_dataMgr->EnumLayout(m_name, names, true)) {
    names.clear();
  }
  std::list<LayoutElementRecord> kept;
  bool scalingSeen = false;
  for (const std::string& name : names) {
    LayoutElementRecord record;
    record.element = name;
    record.type = m_dataMgr->GetLayoutTypeID(name);
    if (!m_dataMgr->GetFeature(name, record.feature)) record.feature.clear();
    // A page of a property sheet is its own target. Elsewhere the target comes from the action of
    // the feature: the values "OpenDialog" and "DLG_D045_SpecialPages", for example, give the
    // target "DLG_D045_SpecialPages". CreateDefaultNode makes a group of a record with a target,
    // while one with only a feature becomes a value.
    if (sheet) {
      record.target = name;
    } else if (!record.feature.empty()) {
      std::vector<std::string> action;
      if (m_dataMgr->GetFeatureAttributeList(record.feature, "*Action:", action) >= 0 && action.size() >= 2 &&
          (action[0] == "OpenDialog" || action[0] == "OpenMenu"))
        record.target = action[1];
    }
    if (record.type == kLayoutBitmap || record.type == kLayoutClickBitmap) continue;
    // A feature that opens nothing is shown if it is one of three named ones, has a GPD or PPD
    // keyword map, or declares an OEM data type other than "NODATA" and "TEMPORARY". Elements with
    // a target or without a feature skip this test.
    if (!record.feature.empty() && record.target.empty()) {
      const std::string& f = record.feature;
      bool shown = f == "SeparatorLocations" || f == "MixPageSize" || f == "WarningDisplaying" ||
                   !FirstAttribute(m_dataMgr, f, "*GPDKeywordMap:").empty() ||
                   !FirstAttribute(m_dataMgr, f, "*PPDKeywordMap:").empty();
      if (!shown) {
        const std::string kind = FirstAttribute(m_dataMgr, f, "*OEMDataType:");
        shown = !kind.empty() && kind != "NODATA" && kind != "TEMPORARY";
      }
      if (!shown) continue;
    }
    // Drops a control whose feature or target already belongs to a group kept earlier, since that
    // group stands for it. The order of the layout counts: a control listed before the group is
    // kept, and groups themselves are not dropped here.
    if (!IsGroupType(record.type)) {
      const bool repeat = std::any_of(kept.begin(), kept.end(), [&](const LayoutElementRecord& k) {
        return IsGroupType(k.type) && ((!record.feature.empty() && k.feature == record.feature) ||
                                       (!record.target.empty() && k.target == record.target));
      });
      if (repeat) continue;
    }
    if (record.feature == "IndependentScaling" && !scalingSeen) {
      scalingSeen = true;
      if (m_preConfig == nullptr || !m_preConfig->IsDisplayed("IndependentScaling")) continue;
    }
    kept.push_back(std::move(record));
  }
  elements.splice(elements.end(), kept);
}

// Walks up the m_parentNode chain, which Make fills in before a node is initialised. In a chain A,
// B, A the second A finds its own name and gets no children. The depth limit ends chains in which
// no name repeats.
bool CNodeItem_Favorite::RepeatsAnAncestor() const {
  int depth = 0;
  for (const CNodeItem_Favorite* node = m_parentNode; node != nullptr; node = node->m_parentNode)
    if (node->m_name == m_name || ++depth > kMaxLayoutDepth) return true;
  return false;
}

void CNodeItem_Favorite::CreateChildren() {
  // The layout is outside input: a dialog that opens itself, or one of the
  // branches it stands in, would build without end.
  if (RepeatsAnAncestor()) return;
  std::list<LayoutElementRecord> elements;
  CollectChildElements(elements);
  // Passing `this` as the parent links each child to the chain that RepeatsAnAncestor walks. The
  // creator returns null for an element that is not to be shown, and such an element leaves no gap
  // in m_children.
  CFavNodeCreator creator(m_owner, m_dataMgr, m_cache, m_preConfig, this);
  for (const LayoutElementRecord& element : elements) {
    auto child = creator.CreateNode(m_dialog, element, m_treeWindow, nullptr);
    if (child != nullptr) m_children.push_back(std::move(child));
  }
}

// The base call has to come first because the expand message needs this node's m_treeItem. One
// changed child is enough to open the node, and setting m_changed here lets the parent see the
// change in the same way, so the path to a changed value opens level by level.
void CNodeItem_Favorite::InsertIntoTree(HTREEITEM parent) {
  CNodeItem::InsertIntoTree(parent);
  for (auto& child : m_children) {
    auto* node = dynamic_cast<CNodeItem_Favorite*>(child.get());
    if (node == nullptr || !node->IsChanged()) continue;
    SendMessageW(m_treeWindow, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_treeItem));
    m_changed = true;
    break;
  }
}

// ---------------------------------------------------------------------------
// Value nodes

void CNodeItem_Favorite_PickOne::GetNodeText(WString& text) {
  const std::string feature = Feature();
  std::string option;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8(feature, option, isDefault)) option.clear();
  // The stored value is an internal option name, so it is translated to its display name before it
  // is shown.
  WString shown = OptionName(feature, option);
  if (IsPaperFeature(feature) && shown == WSTR("unknown")) shown.clear();
  text = Marker(feature) + ValueLabel() + kSeparator + shown;
}

void CNodeItem_Favorite_Text::GetNodeText(WString& text) {
  const std::string feature = Feature();
  WString value;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValue(feature, value, isDefault)) value.clear();
  // A secured value is never shown in the clear.
  if (FirstAttribute(m_dataMgr, feature, "*Security:") == "Encrypt") value = MaskSecuredValue(value);
  // Marker asks the cache by feature, so a masked value still gets its "*" when it differs from
  // the default.
  text = Marker(feature) + ValueLabel() + kSeparator + value;
}

// Description string 20540 stands for the standard font. It is shown when there is no value, and a
// stored value equal to it is not marked even if the cache reports it as changed. This is why the
// node does not use Marker, which looks at the default flag alone.
void CNodeItem_Favorite_HFFont::GetNodeText(WString& text) {
  const std::string feature = Feature();
  WString value;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValue(feature, value, isDefault)) value.clear();
  const WString standard = DescriptionString(m_dataMgr, 20540);
  const bool marked = !value.empty() && value != standard && !isDefault;
  if (marked) m_changed = true;
  text = (marked ? WSTR("*") : WSTR("")) + ValueLabel() + kSeparator + (value.empty() ? standard : value);
}

void CNodeItem_Favorite_Number::GetNodeText(WString& text) {
  const std::string feature = Feature();
  int32_t value = 0;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueInt(feature, value, isDefault)) value = 0;
  // The trim width is shown as the trimmer converts it.
  if (feature == "TrimWidth") value = GetMaxTrimWidth(value, m_dataMgr);
  // If the units cannot be read the string stays empty, and FormatFavoriteMeasure then returns no
  // text for lengths, except those always shown in millimetres. Plain numbers and hundredths do
  // not depend on it.
  std::string units;
  if (m_dataMgr->GetOptionString("Units", units) < 0) units.clear();
  text = Marker(feature) + StripMeasureLabel(ValueLabel()) + kSeparator +
         FormatFavoriteMeasure(value, MeasureOfFeature(feature), units);
}

// One class serves two levels. Component 0 is the parent, which shows only the feature's name;
// components 1 to 3 are its children, one for each colour channel.
void CNodeItem_Favorite_Color::GetNodeText(WString& text) {
  const std::string feature = Feature();
  WString name;
  if (!m_dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  if (m_component == 0) {
    text = Clean(name);
    return;
  }
  int32_t value = 0;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueInt(feature, value, isDefault)) value = 0;
  // Without a working copy there is no favorite, so nothing differs.
  const int32_t standard =
      m_cache != nullptr ? static_cast<int32_t>(ParseNumberAutoBase(WideToUtf8(m_cache->Store().GetDefaultValue(feature))))
                         : value;
  // Red is in the lowest byte. For 0xFF8040 the shifts 0, 8 and 16 give R 64, G 128 and B 255.
  const int shift = 8 * (m_component - 1);
  const int32_t part = (value >> shift) & 0xFF;
  // Each channel is compared with the same channel of the default, so a colour that differs only
  // in green marks the "G" child and leaves the other two unmarked.
  const bool differs = !isDefault && part != ((standard >> shift) & 0xFF);
  if (differs) m_changed = true;
  static constexpr WCHAR kNames[] = WSTR("RGB");
  text = WString(differs ? WSTR("*") : WSTR("")) + kNames[m_component - 1] + kSeparator + Decimal(part);
}

void CNodeItem_Favorite_Color::CreateChildren() {
  // Channel nodes must stop here. They carry the same name and feature as their parent, and this
  // override does not consult RepeatsAnAncestor, so they would otherwise create channels of their
  // own without end.
  if (m_component != 0) return;
  CFavNodeCreator creator(m_owner, m_dataMgr, m_cache, m_preConfig, this);
  for (int component : {1, 2, 3}) {
    // The record repeats this node's own name and feature, which leads the creator back to this
    // class; only the component in `extra` makes the result a channel.
    LayoutElementRecord element{m_dataMgr->GetLayoutTypeID(m_name), m_name, Feature(), std::string()};
    FavNodeExtra extra;
    extra.component = component;
    if (auto child = creator.CreateNode(m_dialog, element, m_treeWindow, &extra)) m_children.push_back(std::move(child));
  }
}

// Like the colour node, component 0 shows just the name, and the others each show one part of the
// decoded record. The parts are compared with the decoded default separately, so a new face name
// does not mark the size or the style.
void CNodeItem_Favorite_Font::GetNodeText(WString& text) {
  const std::string feature = Feature();
  if (m_component == 0) {
    WString name;
    if (!m_dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
    text = Clean(name);
    return;
  }
  std::string hex;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8(feature, hex, isDefault)) hex.clear();
  // Keeps its zero values and empty face name when the default cannot be decoded, because
  // DecodeFavoriteFont leaves its output alone on failure.
  FavoriteFont standard;
  if (m_cache != nullptr) DecodeFavoriteFont(WideToUtf8(m_cache->Store().GetDefaultValue(feature)), standard);
  FavoriteFont font;
  // A text that does not decode shows as the default.
  if (!DecodeFavoriteFont(hex, font)) {
    font = standard;
    isDefault = true;
  }
  bool differs = false;
  WString value;
  UINT label = 0;
  if (m_component == kFaceName) {
    differs = font.faceName != standard.faceName;
    label = 20629;
    value = font.faceName;
  } else if (m_component == kStyle) {
    differs = font.weight != standard.weight || font.italic != standard.italic;
    label = 20631;
    // Weights 700, 400 and 0 have a description string, with 0 treated like 400; italic picks the
    // other string of the pair. Bold italic is string 20635, while a weight of 600 shows as the
    // number 600, without a word for italic.
    const bool bold = font.weight == 700;
    if (bold || font.weight == 400 || font.weight == 0)
      value = DescriptionString(m_dataMgr, bold ? (font.italic ? 20635 : 20634) : (font.italic ? 20633 : 20632));
    else
      value = Decimal(font.weight);
  } else {
    // What remains is kSize. The height is shown as stored, sign included: -12 shows as "-12".
    differs = font.height != standard.height;
    label = 20630;
    value = Decimal(font.height);
  }
  // isDefault was forced to true above for a record that did not decode, so unreadable text does
  // not produce a mark.
  differs = differs && !isDefault;
  if (differs) m_changed = true;
  text = (differs ? WSTR("*") : WSTR("")) + DescriptionString(m_dataMgr, label) + kSeparator + value;
}

void CNodeItem_Favorite_Font::CreateChildren() {
  // The parts share their parent's name and feature, so this test ends the recursion.
  if (m_component != 0) return;
  CFavNodeCreator creator(m_owner, m_dataMgr, m_cache, m_preConfig, this);
  // This is the order of the children in the tree: face name, style, size. It does not follow the
  // numeric order of the constants.
  for (int component : {kFaceName, kStyle, kSize}) {
    LayoutElementRecord element{m_dataMgr->GetLayoutTypeID(m_name), m_name, Feature(), std::string()};
    FavNodeExtra extra;
    extra.component = component;
    if (auto child = creator.CreateNode(m_dialog, element, m_treeWindow, &extra)) m_children.push_back(std::move(child));
  }
}

void CNodeItem_Favorite_SeparatorLocations::GetNodeText(WString& text) {
  text.clear();
  WString name;
  if (!m_dataMgr->GetFeatureDisplayNameString(Feature(), name) || m_cache == nullptr) return;
  std::vector<std::string> features;
  // Gives "SeparatorLocation01" to "SeparatorLocation20"; the numbers below 10 need the added zero
  // to match the feature names.
  for (int i = 1; i <= 20; ++i) features.push_back(std::string("SeparatorLocation") + (i < 10 ? "0" : "") + std::to_string(i));
  const WString list = CFavoriteINIFileInfo::JoinSeparatorLocations(features, *m_cache);
  // There is no comparison with a default here: a list with any text in it counts as a change.
  if (!list.empty()) m_changed = true;
  text = (list.empty() ? WSTR("") : WSTR("*")) + Clean(name) + kSeparator + list;
}

// Sets the text, then tests availability, and only then creates children, so an unavailable group
// does not fill the special pages list. Returning false makes CreateNode discard the node. A node
// without a feature skips the availability test.
bool CNodeItem_Favorite_SpecialPages::Initialize(CToolTip*) {
  WString text;
  GetNodeText(text);
  SetNodeText(text);
  if (!Feature().empty() && !IsAvailable()) return false;
  CreateChildren();
  return true;
}

// The group shows its layout label. A child shows three parts taken from its list element: type,
// pages and paper, joined by " : ".
void CNodeItem_Favorite_SpecialPages::GetNodeText(WString& text) {
  if (m_isGroup) {
    CNodeItem_Favorite::GetNodeText(text);
    return;
  }
  // A special page is the favorite's own by its nature.
  m_changed = true;
  text = m_element->GetTypeText(m_dataMgr) + kSeparator + m_element->GetPagesText(m_dataMgr) + kSeparator +
         m_element->GetPaperText(m_dataMgr);
}

void CNodeItem_Favorite_SpecialPages::CreateChildren() {
  if (!m_isGroup) return;
  const int32_t id = kFavoriteSpecialPagesList;
  // The list comes from a registry, not from this node, so it may still hold the pages of a
  // favorite shown earlier. It is therefore cleared even when there is no value to read.
  CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
  if (list == nullptr) return;
  // The stored value is outside input: the reader refuses a malformed one
  // as a whole and reads nothing past its size, which leaves the list
  // empty and the group without children.
  std::vector<BYTE> value = ReadSpecialPagesValue(m_dataMgr);
  if (value.empty())
    list->Clear();
  else
    list->Deserialize(m_dataMgr, std::move(value));
  CFavNodeCreator creator(m_owner, m_dataMgr, m_cache, m_preConfig, this);
  // The fourth field, the target, is this node's own name. CreateValueNode recognises special
  // pages by target, so each child comes out as this class again, with its element supplied
  // through `extra`.
  const LayoutElementRecord record{m_dataMgr->GetLayoutTypeID(m_name), m_name, Feature(), m_name};
  for (const auto& element : list->GetElements()) {
    FavNodeExtra extra;
    // The child gets a bare pointer into the list and must not be used after the list is refilled.
    // Rebuild deletes the old nodes before it creates new ones.
    extra.specialPage = element.get();
    if (auto child = creator.CreateNode(m_dialog, record, m_treeWindow, &extra)) m_children.push_back(std::move(child));
  }
}

// Shows the paper that goes with the selected "PaperSize", not a value of its own feature, so the
// mark follows "PaperSize" as well. Without a partner paper the part after the separator is blank.
void CNodeItem_Favorite_MixPageSize::GetNodeText(WString& text) {
  std::string paper;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8("PaperSize", paper, isDefault)) paper.clear();
  std::string partner;
  const WString shown = GetMixedSizePartnerPaper(paper, partner) ? OptionName("PaperSize", partner) : WSTR("");
  text = Marker("PaperSize") + ValueLabel() + kSeparator + shown;
}

// The entry appears only if margins are specified, margins by paper size are on, and this entry
// has a paper assigned. A value that cannot be read counts as a no. The default flag is required
// by the calls but plays no part in the decision.
bool CNodeItem_Favorite_MarginsEntry::Initialize(CToolTip* toolTip) {
  std::string margins, paper, own;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8("SpecifyMargins", margins, isDefault) || margins == "Off")
    return false;
  if (!m_cache->GetValueUtf8("SpecifyMarginsPaperSize", paper, isDefault) || paper == "Off") return false;
  if (!m_cache->GetValueUtf8(Feature(), own, isDefault) || own == "NotDefined") return false;
  return CNodeItem::Initialize(toolTip);
}

// The paper name itself is the label, without a separator or feature name, because the margins of
// that paper are listed beneath it.
void CNodeItem_Favorite_MarginsEntry::GetNodeText(WString& text) {
  const std::string feature = Feature();
  std::string option;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8(feature, option, isDefault)) option.clear();
  WString shown = OptionName(feature, option);
  if (shown == WSTR("unknown")) shown.clear();
  text = Marker(feature) + shown;
}

// Needs only "SpecifyMargins", since this node is also used when margins are not set for each
// paper size.
bool CNodeItem_Favorite_MarginsEntryOtherSize::Initialize(CToolTip* toolTip) {
  std::string margins;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8("SpecifyMargins", margins, isDefault) || margins == "Off")
    return false;
  return CNodeItem::Initialize(toolTip);
}

void CNodeItem_Favorite_MarginsEntryOtherSize::GetNodeText(WString& text) {
  std::string paper;
  bool isDefault = true;
  // With margins by paper size switched on, this node covers the remaining sizes and takes the
  // name of "MarginsEntry_OtherSize". Otherwise it keeps the ordinary group label.
  if (m_cache != nullptr && m_cache->GetValueUtf8("SpecifyMarginsPaperSize", paper, isDefault) && paper == "On") {
    WString name;
    if (!m_dataMgr->GetFeatureDisplayNameString("MarginsEntry_OtherSize", name)) name.clear();
    text = FormatText(name);
    return;
  }
  CNodeItem_Favorite::GetNodeText(text);
}

void CNodeItem_Favorite_DelayedPrintTime::GetNodeText(WString& text) {
  text.clear();
  const std::string feature = Feature();
  WString name;
  // Without a display name the text stays empty and the node is not marked, since Marker has not
  // run yet.
  if (!m_dataMgr->GetFeatureDisplayNameString(feature, name) || name.empty()) return;
  int32_t value = 0;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueInt(feature, value, isDefault)) value = 0;
  text = Marker(feature) + Clean(name) + kSeparator + FormatDelayedPrintTime(value);
}

// With the option "FileName" the useful value is the path, which is stored under a second feature.
// The node then shows that path, and its mark follows the path's feature, not the option. Other
// options are shown as an ordinary choice.
void CNodeItem_Favorite_ProfileName::GetNodeText(WString& text) {
  const std::string feature = Feature();
  std::string option;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8(feature, option, isDefault)) option.clear();
  if (option != "FileName") {
    CNodeItem_Favorite_PickOne::GetNodeText(text);
    return;
  }
  const std::string file = feature == "ProfileInputImage" ? "InputImageICCSetting" : "MonitorICCSetting";
  WString path;
  // m_cache is not null here: without a cache the option was cleared above and the method has
  // already returned.
  if (!m_cache->GetValue(file, path, isDefault)) path.clear();
  text = Marker(file) + ValueLabel() + kSeparator + path;
}

// Two pages per sheet have their own wording for the two horizontal orders, strings 13423 and
// 13424. Any other combination, or a value that cannot be read, falls back to the option's display
// name.
void CNodeItem_Favorite_ImageOrder::GetNodeText(WString& text) {
  std::string multipleUp, option;
  bool isDefault = true;
  if (m_cache == nullptr || !m_cache->GetValueUtf8("MultipleUp", multipleUp, isDefault) || multipleUp != "2Up" ||
      !m_cache->GetValueUtf8(Feature(), option, isDefault) || (option != "Regular_Horz" && option != "Converse_Horz")) {
    CNodeItem_Favorite_PickOne::GetNodeText(text);
    return;
  }
  text = Marker(Feature()) + ValueLabel() + kSeparator +
         Clean(DescriptionString(m_dataMgr, option == "Regular_Horz" ? 13423 : 13424));
}

// ---------------------------------------------------------------------------
// Node creator

template <class Node, class... Extra>
std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::Make(HWND dialog, const std::string& name, HWND tree,
                                                          Extra... extra) {
  // The constructor does not receive the preconfiguration or the parent, so both are set here,
  // before CreateNode calls Initialize. Creating children depends on them: CollectChildElements
  // reads m_preConfig and RepeatsAnAncestor reads m_parentNode.
  auto node = std::make_unique<Node>(m_owner, m_dataMgr, dialog, name, tree, m_cache, extra...);
  node->m_preConfig = m_preConfig;
  node->m_parentNode = m_parent;
  return node;
}

// First drops elements that have no place in the tree, then picks a class, then initialises the
// node. Null means "not shown" and is an ordinary result that callers skip.
std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateNode(HWND dialog, const LayoutElementRecord& element,
                                                                HWND tree, const FavNodeExtra* extra) {
  // These dialogs save, load and edit the favorites themselves, so they hold no setting of a
  // favorite.
  const std::string& target = element.target;
  const std::string& name = element.element;
  if (target == "DLG_D018_SaveSetting" || target == "DLG_D019_LoadSetting" || target == "DLG_D048_EditSetting" ||
      target == "DLG_D058_SaveSetting")
    return nullptr;
  if (name == "CMB_T003_SelectFavoriteName" || name == "TXT_T016_OutputBin") return nullptr;
  if (target == "MN_SelectWatermark" || name == "ND_T014_OpenEditWatermark") {
    WString watermark;
    // This reads the data manager, which holds the favorite's values during Rebuild, so the
    // watermark entries depend on the favorite's "wmName" and not on the document's.
    if (m_dataMgr->GetOptionWide("wmName", watermark) < 0 || watermark.empty()) return nullptr;
  }
  if (name == "ND_T007_UseDocumentMonitor_Favorite" && element.feature == "UseDocumentMonitor") {
    // The client is opened only to learn whether it can be, and the handle is released at once.
    PageguardHandle monitor = InitPageguardClient(0);
    if (monitor == nullptr) return nullptr;
    ReleasePageguardClient(monitor);
  }
  if (name == "ND_T007_CheckBufferSize_Favorite" && element.feature == "CheckBufferSize" && IsVistaOrLater())
    return nullptr;
  std::unique_ptr<CNodeItem_Favorite> node = CreateValueNode(dialog, element, tree, extra);
  // The special cases come first because CreateDefaultNode accepts every element and would
  // otherwise take them.
  if (node == nullptr) node = CreateDefaultNode(dialog, element, tree);
  // A node is kept only when it passes its initialisation.
  if (node == nullptr || !node->Initialize(nullptr)) return nullptr;
  return node;
}

// Returns null when no special class applies. The tests run in order, with some features checked
// before the target, so moving a line can change the class of an element that matches two of them.
std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateValueNode(HWND dialog, const LayoutElementRecord& element,
                                                                     HWND tree, const FavNodeExtra* extra) {
  const std::string& f = element.feature;
  const std::string& name = element.element;
  const int component = extra != nullptr ? extra->component : 0;
  if (f == "wmColor") return Make<CNodeItem_Favorite_Color>(dialog, name, tree, component);
  if (f == "wmLogfont") return Make<CNodeItem_Favorite_Font>(dialog, name, tree, component);
  if (f == "DelayedPrintTime") return Make<CNodeItem_Favorite_DelayedPrintTime>(dialog, name, tree);
  if (f == "SeparatorLocations") return Make<CNodeItem_Favorite_SeparatorLocations>(dialog, name, tree);
  // Fixed as a choice here, whatever "*InputType:" the feature declares.
  if (f == "OutputPaperSize") return Make<CNodeItem_Favorite_PickOne>(dialog, name, tree);
  // The node is named after the target instead of the element, so its label and feature are looked
  // up on the special pages tab or dialog.
  if (element.target == "TAB_T010_SpecialPages" || element.target == "DLG_D045_SpecialPages")
    return Make<CNodeItem_Favorite_SpecialPages>(dialog, element.target, tree,
                                                 extra != nullptr ? extra->specialPage : nullptr);
  if (f == "MixPageSize") return Make<CNodeItem_Favorite_MixPageSize>(dialog, name, tree);
  // Matches "MarginsEntry1_PaperSize" to "MarginsEntry6_PaperSize": 12 characters, one digit and
  // 10 more make 23. The size test comes first and keeps the index 12 in range.
  if (f.size() == 23 && f.compare(0, 12, "MarginsEntry") == 0 && f.compare(13, 10, "_PaperSize") == 0 &&
      f[12] >= '1' && f[12] <= '6')
    return Make<CNodeItem_Favorite_MarginsEntry>(dialog, name, tree);
  if (name == "ND_D071_Margins_PaperSize") return Make<CNodeItem_Favorite_MarginsEntryOtherSize>(dialog, name, tree);
  if (f == "ProfileInputImage" || f == "ProfileMonitor") return Make<CNodeItem_Favorite_ProfileName>(dialog, name, tree);
  if (f == "ImageOrder") return Make<CNodeItem_Favorite_ImageOrder>(dialog, name, tree);
  if (f == "HFFont") return Make<CNodeItem_Favorite_HFFont>(dialog, name, tree);
  return nullptr;
}

std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateDefaultNode(HWND dialog, const LayoutElementRecord& element,
                                                                       HWND tree) {
  // A target makes a group node. "*FavoriteID:" can name another layout element to describe it,
  // and that name then also serves in RepeatsAnAncestor.
  if (!element.target.empty()) {
    std::string id = m_dataMgr->GetLayoutAttrID("*FavoriteID:", element.target);
    if (id.empty()) id = element.target;
    return Make<CNodeItem_Favorite>(dialog, id, tree);
  }
  if (element.feature.empty()) return Make<CNodeItem_Favorite>(dialog, element.element, tree);
  // Everything that is neither "Integer" nor "PickOne", a missing input type included, is shown as
  // text.
  const std::string input = FirstAttribute(m_dataMgr, element.feature, "*InputType:");
  if (input == "Integer") return Make<CNodeItem_Favorite_Number>(dialog, element.element, tree);
  if (input == "PickOne") return Make<CNodeItem_Favorite_PickOne>(dialog, element.element, tree);
  return Make<CNodeItem_Favorite_Text>(dialog, element.element, tree);
}

// ---------------------------------------------------------------------------
// The tree

CTreeView_Favorite::CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       CFavoriteDataCache* cache)
    : CTreeView(owner, dataMgr, dialog, name, kTitleSuffixString), m_cache(cache) {
  // Shared by pointer: the creators hand this one object on to each node they make.
  m_preConfig = std::make_shared<CPreConfigInfo>(dataMgr->GetPrinterHandle(), nullptr);
}

CTreeView_Favorite::~CTreeView_Favorite() = default;

// Asking also records the answer, so a second call for the same favorite returns 0; call it only
// when a rebuild will follow. m_shown makes the first call return 1 even with no favorite
// selected, when both names are empty and would compare equal.
uint32_t CTreeView_Favorite::GetChangeFlags() {
  const FavoriteEntry* selected = m_cache != nullptr ? m_cache->GetSelected() : nullptr;
  const WString name = selected != nullptr ? selected->loadedName : WString();
  if (m_shown && name == m_shownName) return 0;
  m_shown = true;
  m_shownName = name;
  return 1;
}

WString CTreeView_Favorite::GetTitleText() {
  WString module;
  UINT id = 0;
  WString title;
  if (m_dataMgr->GetResource(m_name, "Name", module, id) && m_dataMgr->LoadResourceString(module, id, title))
    title = FormatText(title);
  // The suffix is optional: an id of 0, or a string that cannot be loaded, leaves the title as it
  // is.
  if (m_titleStringId != 0) {
    WString suffix;
    if (m_dataMgr->LoadDescriptionString(static_cast<UINT>(m_titleStringId), suffix)) title += suffix;
  }
  return title;
}

void CTreeView_Favorite::CreateChildren() {
  // Made without the dialog's working copy there is no favorite to show.
  if (m_cache == nullptr) return;
  std::list<std::string> tabs;
  if (!m_dataMgr->EnumTabs("DOCPROP", tabs)) return;
  CFavNodeCreator creator(m_owner, m_dataMgr, m_cache, m_preConfig, nullptr);
  for (const std::string& tab : tabs) {
    // A tab record has only a type and a target, so it normally becomes a group node named after
    // the tab. The creator's null parent makes these nodes the upper end of the ancestor chain.
    LayoutElementRecord element{kLayoutTab, std::string(), std::string(), tab};
    if (auto child = creator.CreateNode(m_dialog, element, GetTreeWindow(), nullptr)) m_children.push_back(std::move(child));
  }
}

// While this runs the data manager holds the favorite's settings in place of the current ones,
// because availability, units and special pages are read from it. The backup must be taken before
// the first SetOptionWide and restored on the way out; a return added in between would leave the
// favorite's values in force.
void CTreeView_Favorite::Rebuild() {
  ++m_rebuilds;
  CUICmd_SettingsBackup backup(m_dataMgr);
  backup.Execute();
  if (m_cache != nullptr && m_cache->GetSelected() != nullptr) {
    // Only features the store has keys for are overwritten; the others keep their current settings
    // during the build.
    for (const std::string& feature : m_cache->Store().GetStoredFeatureKeys()) {
      WString value;
      bool isDefault = true;
      if (m_cache->GetValue(feature, value, isDefault)) m_dataMgr->SetOptionWide(feature, value);
    }
  }
  // Old node objects and old tree items both go before the build, so the control does not keep
  // items whose nodes no longer exist.
  DeleteChildren();
  SendMessageW(GetTreeWindow(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  StartBuild();
  CreateChildren();
  // With no nodes at all the tree is hidden instead of standing empty.
  if (m_children.empty()) ApplyState(kDspHidden, nullptr);
  for (auto& child : m_children) child->InsertIntoTree(TVI_ROOT);
  // Opening changed branches during the insertion can scroll the control, so the first root item
  // is brought back to the top.
  if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(GetTreeWindow(), TVM_GETNEXTITEM, TVGN_ROOT, 0)))
    SendMessageW(GetTreeWindow(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(root));
  backup.Restore();
}

// The title is set on every activation, but the costly rebuild happens only if the selected
// favorite's name has changed since the tree was last built.
LRESULT CTreeView_Favorite::OnPageActivate(CMsgInfo& message) {
  SetTitleText();
  return OnRefresh(message);
}

LRESULT CTreeView_Favorite::OnRefresh(CMsgInfo&) {
  if (GetChangeFlags() != 0) Rebuild();
  return 0;
}

}  // namespace Qvpf
