/*
 * Draws the mixed-size preview as a stack of layers picked from the kept seven-value state. The
 * constructor loads the named layers into a map and works out the scale of the item's client area.
 * A refresh recomputes the state and redraws only when one of the seven values differs.
 * BuildMixedLayers then walks eight steps, each of which tries a composed name where one applies
 * and otherwise takes the table row that the state indexes.
 */
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_qdn.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {
namespace {

constexpr int32_t kMixPictureWidth = 154;
constexpr int32_t kMixPictureHeight = 143;

// A failed read gives an empty string. It equals no keyword, so the tests below treat it as not
// "Portrait", not "Off" and not "None".
std::string OptionOf(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

// The paper's part of a layer name; empty for a paper outside the series.
std::string PaperCode(const std::string& paper) {
  // These codes are spelled as in the names of MixPreviewNamedLayers; changing one side alone
  // makes the lookup miss.
  static constexpr struct {
    const char* paper;
    const char* code;
  } kCodes[] = {{"A3", "A3"},   {"A4", "A4"},         {"B4", "B4"},     {"B5", "B5"},          {"Tabloid", "L11"},
                {"Letter", "LT"}, {"8KAI", "8K"}, {"8KAI_VKR", "8K"}, {"16KAI", "16K"}, {"16KAI_VKR", "16K"}};
  for (const auto& row : kCodes)
    if (paper == row.paper) return row.code;
  return {};
}

const char* Letter(const std::string& orientation) { return orientation == "Portrait" ? "p" : "l"; }

}  // namespace

CBitmapCtrl_MixBitmap_QDN::CBitmapCtrl_MixBitmap_QDN(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name)
    : CFinishingBitmap(owner, dataMgr, dialog, name) {
  for (const MixPreviewNamedLayer& layer : MixPreviewNamedLayers())
    m_named[layer.name] = FinishingLayerRow{layer.id, layer.x, layer.y, layer.level};
  RECT client{};
  // The size test also guards the divisions. A client 308 wide gives m_scaleX 154 / 308 = 0.5;
  // without a usable client m_hasScale stays false and no layers are built.
  if (m_controlWindow != nullptr && GetClientRect(m_controlWindow, &client) && client.right > 0 && client.bottom > 0) {
    m_scaleX = static_cast<double>(kMixPictureWidth) / client.right;
    m_scaleY = static_cast<double>(kMixPictureHeight) / client.bottom;
    m_hasScale = true;
  }
}

CBitmapCtrl_MixBitmap_QDN::~CBitmapCtrl_MixBitmap_QDN() {
  m_kept.reset();
  m_named.clear();
}

LRESULT CBitmapCtrl_MixBitmap_QDN::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  // The first refresh takes its baseline here, before UpdateState, so it redraws only if the
  // settings change before the second reading.
  if (m_kept == nullptr) m_kept = std::make_unique<MixPreviewState>(ComputeMixPreviewState(m_dataMgr));
  InstallSubclass();
  UpdateState();
  const MixPreviewState fresh = ComputeMixPreviewState(m_dataMgr);
  if (!(fresh == *m_kept)) {
    *m_kept = fresh;
    RedrawPicture();
  }
  return 1;
}

bool CBitmapCtrl_MixBitmap_QDN::AddNamed(const std::string& name) {
  auto it = m_named.find(name);
  if (it == m_named.end()) return false;
  const FinishingLayerRow& row = it->second;
  // A known name with id 0 counts as found but adds no layer, so the table row isn't taken either.
  if (row.id != 0) m_layers.push_back(BitmapLayer{row.id, row.x, row.y, static_cast<uint32_t>(row.level)});
  return true;
}

bool CBitmapCtrl_MixBitmap_QDN::AddStep(int step, uint16_t index) {
  // The check must precede the table access: kMixNoIndex stands for "no row". Steps count from 1,
  // the array from 0.
  if (index == kMixNoIndex) return false;
  return AddRow(GetMixPreviewLayerTables().steps[step - 1], index);
}

int32_t CBitmapCtrl_MixBitmap_QDN::BuildMixedLayers() {
  // An item without a client area has nothing to draw into.
  if (!m_hasScale) return 0;
  // Covers a drawing that comes before the first refresh.
  if (m_kept == nullptr) m_kept = std::make_unique<MixPreviewState>(ComputeMixPreviewState(m_dataMgr));
  const uint16_t* s = m_kept->s;
  const std::string orientation = OptionOf(m_dataMgr, "Orientation");
  if (s[5] == 0) {
    AddRow(GetMixPreviewLayerTables().notMixed, orientation == "Portrait" ? 0 : 1);
    return 1;
  }
  const std::string other = OptionOf(m_dataMgr, "MixPageOrientation");
  const std::string rotation = OptionOf(m_dataMgr, "ImageRotation");
  const std::string paper = OptionOf(m_dataMgr, "PaperSize");
  // An unreadable staple or punch option also leads to the table rows.
  const bool named = s[6] != 0 && OptionOf(m_dataMgr, "StapleInMenu") == "Off" &&
                     OptionOf(m_dataMgr, "PunchHoleInMenu") == "None";
  const std::string side = s[6] == 1 ? "l" : "r";
  auto step = [&](int number, uint16_t index, bool useName, const std::string& name) {
    if (useName && AddNamed(name)) return true;
    return AddStep(number, index);
  };
  // Each step stands to the left of "&& ok", so a failed step doesn't keep the later ones from
  // adding their layers.
  bool ok = true;
  // 1: the sheet of the document's paper.
  const bool big = IsCurrentPaperInMacro(m_dataMgr, kBigPaperMacro);
  // A big portrait sheet bound left is "lpl", a small one "lsp".
  ok = step(1, s[0], named, side + (big ? std::string(Letter(orientation)) + "l" : std::string("s") + Letter(orientation))) && ok;
  // 2: the pages of the partner paper.
  std::string partner;
  GetMixedSizePartnerPaper(paper, partner);
  const bool partnerTurned = rotation == other || rotation == "All";
  // With partner A4, a portrait document, landscape other pages and rotation "Off" the name is
  // "lA4pl"; rotation "Landscape" or "All" makes it "lA4plr".
  ok = step(2, s[1], named,
            side + PaperCode(partner) + Letter(orientation) + Letter(other) + (partnerTurned ? "r" : "")) &&
       ok;
  // 3: the Z-fold of the other size's sheet.
  const bool small = IsCurrentPaperInMacro(m_dataMgr, kSmallPaperMacro);
  ok = step(3, s[0], named, side + (small ? std::string(Letter(orientation)) + "u" : std::string("b") + Letter(orientation))) && ok;
  // 4: the big paper's turned sheet; always from the table.
  ok = AddStep(4, s[1]) && ok;
  // 5: the document's pages.
  const bool turned = rotation == orientation || rotation == "All";
  ok = step(5, s[1], named, side + PaperCode(paper) + Letter(orientation) + (turned ? "r" : "")) && ok;
  // 6: the fold of the big paper, whatever the staples and holes.
  ok = step(6, s[2], big && s[6] != 0, side + Letter(orientation)) && ok;
  // 7, 8: staples and holes.
  ok = AddStep(7, s[3]) && ok;
  ok = AddStep(8, s[4]) && ok;
  return ok ? 1 : 0;
}

}  // namespace Qvpf
