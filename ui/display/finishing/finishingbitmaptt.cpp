/*
 * Builds the tool-tip texts of the preview's icons from the current settings and lays their tools
 * over the icon squares in the dialog. RegisterTools gives each record a tool with an empty
 * rectangle; UpdateTools later refills the records through BuildText and Store, then moves the
 * tools and hands them the texts, so registration has to come before an update that is to place
 * them. Both work on one record array, made by whichever runs first. Texts grow piece by piece
 * through AppendPiece, which alone applies the length limit.
 */
#include "ui/display/finishing/finishingbitmaptt.h"

#include <algorithm>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/finishing/finishingbitmap.h"

namespace Qvpf {
namespace {

constexpr UINT kPrintedString = 20510;     // the header and footer, as one item
constexpr UINT kNameValueString = 26300;   // between a setting's name and its value
constexpr UINT kSeparatorString = 26301;   // between two settings
constexpr UINT kOnString = 26302;          // the value of an item that is on

// A feature that cannot be read gives an empty option name, which AppendSetting then looks up like
// any other.
std::string CurrentOf(IDataMgr* dataMgr, const std::string& feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

}  // namespace

CFinishingBitmapTT::CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* dataMgr, CFinishingBitmap* owner, double scaleX,
                                       double scaleY)
    : m_toolTip(toolTip), m_dataMgr(dataMgr), m_owner(owner), m_scaleX(scaleX), m_scaleY(scaleY) {}

CFinishingBitmapTT::~CFinishingBitmapTT() = default;

void CFinishingBitmapTT::EnsureRecords() {
  if (m_records == nullptr) m_records = std::make_unique<ToolRecord[]>(kToolCount);
}

void CFinishingBitmapTT::RegisterTools() {
  EnsureRecords();
  // The records exist even without a tool tip, so GetRecords is not null after this call.
  if (m_toolTip == nullptr) return;
  const RECT empty{};
  for (int i = 0; i < kToolCount; ++i)
    m_toolTip->AddRectTool(kFirstToolId + i, empty, m_records[i].text);
}

// A string that fails to load becomes an empty piece: the text goes without it, but the record
// does not fail.
WString CFinishingBitmapTT::StringOf(UINT id) {
  WString text;
  if (!m_dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

// Each piece as the owner formats it, without its accelerator; the text
// stops at the record's capacity on a whole character.
bool CFinishingBitmapTT::AppendPiece(WString& text, const WString& piece) {
  WString formatted = StripAccelerator(m_owner != nullptr ? m_owner->FormatText(piece) : piece);
  text += formatted;
  constexpr size_t kLimit = kTextCapacity - 1;
  if (text.size() > kLimit) {
    // The cut starts at 255, one short of the 256 the record holds. A high surrogate at index 254
    // would lose its second half there, so the cut then drops to 254.
    size_t cut = kLimit;
    // A surrogate pair is kept whole or left out whole.
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    text.resize(cut);
  }
  // The result is always true, which lets callers return their last append as their own result.
  return true;
}

bool CFinishingBitmapTT::AppendNamed(WString& text, const WString& name, UINT valueString) {
  if (!text.empty()) AppendPiece(text, StringOf(kSeparatorString));
  AppendPiece(text, name);
  AppendPiece(text, StringOf(kNameValueString));
  return AppendPiece(text, StringOf(valueString));
}

bool CFinishingBitmapTT::AppendSetting(WString& text, const std::string& feature, const std::string& option) {
  WString featureName, optionName;
  // Both names are fetched before the text is touched, so a failure leaves it as it was, without a
  // dangling separator.
  if (!m_dataMgr->GetFeatureDisplayNameString(feature, featureName) ||
      !m_dataMgr->GetOptionDisplayNameString(feature, option, optionName))
    return false;
  if (!text.empty()) AppendPiece(text, StringOf(kSeparatorString));
  AppendPiece(text, featureName);
  AppendPiece(text, StringOf(kNameValueString));
  return AppendPiece(text, optionName);
}

bool CFinishingBitmapTT::BuildText(int i, WString& text, bool& active) {
  text.clear();
  auto setting = [&](const char* feature) { return AppendSetting(text, feature, CurrentOf(m_dataMgr, feature)); };
  switch (i) {
    case 0:
      if (!setting("Orientation")) return false;
      if (!HasCurrentOption(m_dataMgr, "ImageRotation", "Off") && !setting("ImageRotation")) return false;
      break;
    case 1:
      if (!setting("Collate")) return false;
      break;
    case 2: {
      static constexpr struct {
        const char* feature;
        const char* option;
      } kCovers[] = {{"OHPInsertEnabled", "On"}, {"AddFrontCover", "On"},     {"AddBackCover", "On"},
                     {"InsertSeparators", "On"}, {"BannerSheet", "StartPage"}};
      // Only the features whose current option matches their row are named, in table order; one
      // missing display name fails the whole record.
      for (const auto& row : kCovers)
        if (HasCurrentOption(m_dataMgr, row.feature, row.option) && !setting(row.feature)) return false;
      break;
    }
    case 3: {
      WString watermark;
      // The watermark's value is the user's own name for it, not an option with a display name, so
      // it is appended directly. No separator is needed because the text is still empty here.
      if (SUCCEEDED(m_dataMgr->GetOptionWide("wmName", watermark)) && !watermark.empty()) {
        WString name;
        if (!m_dataMgr->GetFeatureDisplayNameString("Watermark", name)) return false;
        AppendPiece(text, name);
        AppendPiece(text, StringOf(kNameValueString));
        AppendPiece(text, watermark);
      }
      std::vector<std::string> items;
      if (SUCCEEDED(m_dataMgr->GetOptionNames("HFPrintedItems", items, 0))) {
        // The first printed item found on adds the one entry for header and footer, and the loop
        // stops there; further items would only repeat it.
        for (const std::string& item : items) {
          if (!HasCurrentOption(m_dataMgr, "HF" + item + "ToPrint", "On")) continue;
          AppendNamed(text, StringOf(kPrintedString), kOnString);
          break;
        }
      }
      if (HasCurrentOption(m_dataMgr, "FormOverlay", "On") && !setting("FormOverlay")) return false;
      break;
    }
    case 4: {
      if (!HasCurrentOption(m_dataMgr, "StapleInMenu", "Off") && !setting("StapleInMenu")) return false;
      if (!HasCurrentOption(m_dataMgr, "PunchHoleInMenu", "None") && !setting("PunchHoleInMenu")) return false;
      // Staples and holes are told here only for mixed sizes.
      if (!HasCurrentOption(m_dataMgr, "EnableMixSizePrint", "True")) {
        // With the text emptied, `active` comes out false below and the tool gets no area.
        text.clear();
        break;
      }
      WString name;
      if (!m_dataMgr->GetFeatureDisplayNameString("EnableMixSizePrint", name)) return false;
      AppendNamed(text, name, kOnString);
      break;
    }
    case 5:
      // A folding type other than Off takes precedence; the half-sheet Z-fold is looked at only
      // when the type is Off.
      if (!HasCurrentOption(m_dataMgr, "FoldingType", "Off")) {
        if (!setting("FoldingType")) return false;
      } else if (HasCurrentOption(m_dataMgr, "ZFoldHalfSheet", "On") && !setting("ZFoldHalfSheet")) {
        return false;
      }
      break;
    default:
      break;
  }
  active = !text.empty();
  return true;
}

// The whole buffer is zeroed before at most 255 characters are copied, so the text is always
// terminated and nothing of a longer earlier text remains. An inactive record ends up with an
// empty text. The record array must already exist.
void CFinishingBitmapTT::Store(int i, const WString& text, bool active) {
  ToolRecord& record = m_records[i];
  record.active = active ? 1 : 0;
  std::fill(std::begin(record.text), std::end(record.text), WCH('\0'));
  if (active) std::copy_n(text.begin(), std::min(text.size(), kTextCapacity - 1), record.text);
}

void CFinishingBitmapTT::UpdateTools(int32_t itemId, HWND dialog) {
  EnsureRecords();
  for (int i = 0; i < kToolCount; ++i) {
    WString text;
    bool active = false;
    if (!BuildText(i, text, active)) {
      // A missing display name: this record is cleared; the ones after it
      // keep what they had until the next refresh.
      Store(i, WSTR(""), false);
      break;
    }
    Store(i, text, active);
  }
  // The records are current by now, even when there is no tool tip to show them.
  if (m_toolTip == nullptr) return;
  RECT picture{};
  HWND item = dialog != nullptr ? GetDlgItem(dialog, itemId) : nullptr;
  if (item != nullptr) {
    // The picture's client area: the icons lie inside its edge.
    GetClientRect(item, &picture);
    MapWindowPoints(item, dialog, reinterpret_cast<POINT*>(&picture), 2);
  }
  for (int i = 0; i < kToolCount; ++i) {
    // An inactive record, or a picture window that is not found, leaves the rectangle empty, so
    // the tool covers no point and a former area is withdrawn.
    RECT square{};
    if (m_records[i].active != 0 && item != nullptr) {
      // Icons fill columns of four, top to bottom, at the places the layer tables give them. Icon
      // 5 gets x = 34 * 1 + 2 = 36 and y = 32 * 1 = 32; with both scales at 2 that is an offset of
      // 18, 16 and a square of 16 pixels.
      const int32_t x = 34 * (i / 4) + 2;
      const int32_t y = 32 * (i % 4);
      // Picture pixels to the item's pixels.
      const double sx = m_scaleX > 0 ? m_scaleX : 1.0;
      const double sy = m_scaleY > 0 ? m_scaleY : 1.0;
      square.left = picture.left + static_cast<LONG>(x / sx);
      square.top = picture.top + static_cast<LONG>(y / sy);
      square.right = square.left + static_cast<LONG>(32 / sx);
      square.bottom = square.top + static_cast<LONG>(32 / sy);
    }
    m_toolTip->MoveRectTool(kFirstToolId + i, square);
    m_toolTip->UpdateRectToolText(kFirstToolId + i, m_records[i].text);
  }
}

}  // namespace Qvpf
