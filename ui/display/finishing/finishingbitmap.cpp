/*
 * Composes the preview picture of the finishing settings from bitmap layers and blends it over a
 * pattern brush. OnRefresh reads the settings into m_state and asks for a repaint when they
 * changed; BuildMixedLayers then turns m_state into m_layers through the plain, poster or booklet
 * chain, followed by the icons. Each layer is a row of a table, found by an index whose digits
 * come from the helper functions, so digit order and radixes must match the tables' row order.
 * DrawToCache fills the ground with magenta, and Blit treats that colour as transparent.
 */
#include "platform/wstring.h"
#include "ui/display/finishing/finishingbitmap.h"

#include <optional>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/finishing/finishingbitmaptt.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

using Digit = std::optional<int32_t>;
using State = FinishingPreviewState;

// The transparent colour: DrawToCache fills with it and Blit builds its mask from it, so both must
// use the same value.
constexpr COLORREF kFinishingMagenta = RGB(255, 0, 255);
constexpr int32_t kPictureWidth = 203;
constexpr int32_t kPictureHeight = 132;

// A row index built digit by digit: each digit multiplies by its radix
// and adds itself; one failed digit spoils the whole index.
class RowIndex {
 public:
  // The start value acts as the leading digit and picks a block of rows in a table that several
  // cases share.
  explicit RowIndex(int32_t start) : m_value(start) {}
  RowIndex& Add(int32_t radix, Digit digit) {
    // The value stays as it was, but m_ok never returns to true, so later good digits cannot hide
    // a failed one.
    if (!digit) m_ok = false;
    else m_value = m_value * radix + *digit;
    return *this;
  }
  bool Ok() const { return m_ok; }
  int32_t Value() const { return m_value; }

 private:
  int32_t m_value;
  bool m_ok = true;
};

// Maps the codes 1 and 2 to the digits 0 and 1; another code, 0 included, spoils the index it is
// added to.
Digit Binary(uint16_t code) {
  if (code == 1) return 0;
  if (code == 2) return 1;
  return std::nullopt;
}

Digit OrientationDigit(const State& s) { return Binary(s.orientation); }
Digit SheetDigit(const State& s) { return Binary(s.sheetOrientation); }

// 1 when the N-up orientation is set and differs from the page's, as with 1 against 2. An N-up
// orientation of 0 counts as no turn.
Digit TurnDigit(const State& s) {
  if (s.nupOrientation > 2) return std::nullopt;
  return (s.nupOrientation == 1 && s.orientation == 2) || (s.nupOrientation == 2 && s.orientation == 1);
}

// Rotations 0 and 3 map straight to a digit, while 1 and 2 depend on the governing orientation.
// With 4-up, page orientation 1, N-up orientation 2 and rotation 1, the N-up orientation governs
// and the digit is 1; at 1-up the page orientation 1 would give 0.
Digit RotationDigit(const State& s) {
  const uint16_t governing = s.nupCount != 1 && s.nupOrientation != 0 ? s.nupOrientation : s.orientation;
  switch (s.imageRotation) {
    case 0: return 0;
    case 3: return 1;
    case 1: return governing == 2;
    case 2: return governing == 1;
    default: return std::nullopt;
  }
}

// The image order's digit and its radix (2 for 2-up, else 4).
int32_t ArrangementRadix(const State& s) { return s.nupCount == 2 ? 2 : 4; }
// 2-up accepts the image orders 1 and 2, the other counts 3 to 6, both moved down to start at 0.
// The digit must be added with ArrangementRadix, which makes the same distinction.
Digit ArrangementDigit(const State& s) {
  if (s.nupCount == 2) {
    if (s.imageOrder == 1 || s.imageOrder == 2) return s.imageOrder - 1;
    return std::nullopt;
  }
  if (s.imageOrder >= 3 && s.imageOrder <= 6) return s.imageOrder - 3;
  return std::nullopt;
}

// Whether the back side is drawn turned over: the staples or holes lie on
// the edge the sheet turns about.
Digit FlipDigit(const State& s) {
  if (s.duplex != 2 && s.duplex != 3) return std::nullopt;
  const bool longEdge = s.duplex == 2;
  const bool portraitSheet = s.sheetOrientation == 1;
  const uint16_t st = s.staplePosition;
  // The first set of positions holds for duplex 2 on a sheet of orientation 1 and for duplex 3 on
  // the other orientation, the second set for the two crossed cases. Staple position 6 is in both
  // sets, so it turns the back over either way.
  if (longEdge == portraitSheet) return st == 4 || st == 5 || st == 6 || st == 14 || s.punchPosition == 3;
  return st == 6 || st == 7 || st == 8 || st == 15 || s.punchPosition == 4;
}

// The group 4, 9 and 16 gives the opposite digit of the group 2, 8 and 32 for the same
// orientations. Portrait with N-up orientation 0, for example, gives 1 at 2-up and 0 at 4-up.
Digit DirectionDigit(const State& s) {
  const bool portrait = s.orientation == 1;
  switch (s.nupCount) {
    case 1: return !portrait;
    case 2:
    case 8:
    case 32: return portrait ? s.nupOrientation != 2 : s.nupOrientation == 1;
    case 4:
    case 9:
    case 16: return portrait ? s.nupOrientation == 2 : s.nupOrientation != 1;
    default: return std::nullopt;
  }
}

// QDN printers lay 2-up and 8-up booklets the other way round.
Digit QdnDirectionDigit(const State& s, bool qdn) {
  const Digit d = DirectionDigit(s);
  if (d && qdn && (s.nupCount == 2 || s.nupCount == 8)) return 1 - *d;
  return d;
}

Digit BindDigit(const State& s) {
  if (s.bindEdge > 1) return std::nullopt;
  return s.bindEdge;
}

// The N-up place of the back-side and colour indexes.
Digit BackPlace(uint16_t count) {
  switch (count) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    // 9-up shares place 3 with 16-up without a clash, because PlainChain looks up 9-up backs in
    // tables of their own.
    case 9:
    case 16: return 3;
    case 32: return 4;
    default: return std::nullopt;
  }
}

// Unlike BackPlace, 9-up has a place of its own here, since one colour table serves all the N-up
// counts; the radix is therefore 6.
Digit ColourPlace(uint16_t count) {
  switch (count) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    case 32: return 4;
    case 9: return 5;
    default: return std::nullopt;
  }
}

// Positions 10 and 9 share the places of 1 and 2, so the places run from 0 to 12 and the radix is
// 13. Icons marks 9 and 10 with an extra layer. Position 0 has no place; the caller tests for it
// first.
Digit StaplePlace(uint16_t position) {
  switch (position) {
    case 1:
    case 10: return 0;
    case 2:
    case 9: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 8: return 7;
    case 11: return 8;
    case 12: return 9;
    case 13: return 10;
    case 14: return 11;
    case 15: return 12;
    default: return std::nullopt;
  }
}

Digit PunchPlace(uint16_t position) {
  switch (position) {
    case 1:
    case 5: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return std::nullopt;
  }
}

// The limit is checked before the cast, so a large unsigned value cannot turn into a negative
// digit.
Digit Below(uint32_t value, uint32_t limit) {
  if (value >= limit) return std::nullopt;
  return static_cast<int32_t>(value);
}

bool IsStripMode(const State& s) { return s.posterMode == 0x0103 || s.posterMode == 0x0104; }

// Values without a case share number 3, so this digit never spoils an index.
int32_t PosterModeNumber(const State& s) {
  switch (s.posterMode) {
    case 0x0102: return 0;
    case 0x0202: return 1;
    case 0x0303: return 2;
    default: return 3;
  }
}

bool IsNup248(const State& s) { return s.nupCount == 2 || s.nupCount == 4 || s.nupCount == 8; }

}  // namespace

CFinishingBitmap::CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name) {
  // With an empty kind none of the comparisons with "PS" or "QDN" match, and the common tables are
  // used.
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", m_pdlKind))) m_pdlKind.clear();
  // The layers are placed in picture pixels of the 203 x 132 design; an
  // empty item keeps the screen's factors rather than divide by zero.
  RECT client{};
  if (m_controlWindow != nullptr && GetClientRect(m_controlWindow, &client) && client.right > 0 && client.bottom > 0) {
    // The factors lead from client pixels to design pixels: a client width of 406 gives 203 / 406
    // = 0.5.
    m_scaleX = static_cast<double>(kPictureWidth) / client.right;
    m_scaleY = static_cast<double>(kPictureHeight) / client.bottom;
  }
}

CFinishingBitmap::~CFinishingBitmap() {
  // The tool-tip helper was given a pointer to this control, so it goes while the control's
  // members still exist.
  m_toolTips.reset();
  m_state.reset();
  if (m_patternBrush != nullptr) DeleteObject(m_patternBrush);
  if (m_pattern != nullptr) DeleteObject(m_pattern);
}

// Makes the brush on first use and keeps it; the control owns it, and callers must not delete it.
// When only the brush fails, the loaded bitmap is kept and the next call tries the brush again.
// Null is a normal result that Blit handles.
HBRUSH CFinishingBitmap::PatternBrush() {
  if (m_patternBrush != nullptr) return m_patternBrush;
  WString layout;
  if (m_pattern == nullptr && m_dataMgr->QueryResourceOption("Layout", layout)) {
    if (HMODULE module = m_dataMgr->FindResourceModule(layout, kFinishingPatternId, RT_BITMAP))
      m_pattern = LoadImage(module, kFinishingPatternId);
  }
  if (m_pattern != nullptr) m_patternBrush = CreatePatternBrush(m_pattern);
  return m_patternBrush;
}

bool CFinishingBitmap::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  // A failed creation leaves m_adapter null, so the test at the top lets a later call try again.
  if (std::unique_ptr<CDspInfo> adapter = CreateDspInfo(m_dataMgr, feature, nullptr)) m_adapter = std::move(adapter);
  if (toolTip != nullptr) m_toolTips = std::make_unique<CFinishingBitmapTT>(toolTip, m_dataMgr, this, m_scaleX, m_scaleY);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

LRESULT CFinishingBitmap::OnPageActivate(CMsgInfo& message) {
  // The tools are registered before OnRefresh, which ends by updating them.
  if (m_toolTips != nullptr) m_toolTips->RegisterTools();
  OnLoaded(message);
  OnRefresh(message);
  return 0;
}

LRESULT CFinishingBitmap::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  // On the first refresh the stored state is read just before the comparison, so normally no
  // repaint is asked for here.
  if (m_state == nullptr) m_state = std::make_unique<FinishingPreviewState>(ReadPreviewState());
  InstallSubclass();
  UpdateState();
  const FinishingPreviewState fresh = ReadPreviewState();
  // BuildMixedLayers draws from m_state, so the new state must be stored before the redraw is
  // requested. Equal states skip the redraw.
  if (!(fresh == *m_state)) {
    *m_state = fresh;
    RedrawPicture();
  }
  if (m_toolTips != nullptr) m_toolTips->UpdateTools(GetItemId(), m_dialog);
  return 1;
}

void CFinishingBitmap::RedrawPicture() {
  if (m_controlWindow == nullptr) return;
  // Only marks the window as invalid; without RDW_UPDATENOW the painting follows with a later
  // paint message.
  RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
}

bool CFinishingBitmap::UseToolTip() { return true; }

// Ignores the rectangle, so the control is not moved through this call.
void CFinishingBitmap::MoveTo(const RECT&) {}

void CFinishingBitmap::OnLoaded(CMsgInfo&) {
  if (m_controlWindow == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(m_controlWindow, GWL_EXSTYLE);
  SetWindowLongPtrW(m_controlWindow, GWL_EXSTYLE, style | WS_EX_CLIENTEDGE);
  // A changed frame style takes effect only after SWP_FRAMECHANGED; the other flags make the zero
  // position and size ignored. Since the style bit is added with OR, a repeated activation changes
  // nothing more.
  SetWindowPos(m_controlWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  UpdateWindow(m_controlWindow);
}

bool CFinishingBitmap::IsMixedImage() { return true; }

FinishingPreviewState CFinishingBitmap::ReadPreviewState() {
  return ReadFinishingPreviewState(m_dataMgr, m_pdlKind == "PS");
}

// A row with id 0 is a valid combination that draws nothing: it returns true without adding a
// layer. Only an index outside the table returns false. Callers that touch the last layer must
// keep the two results apart.
bool CFinishingBitmap::AddRow(const FinishingLayerTable& table, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return false;
  const FinishingLayerRow& row = table[static_cast<size_t>(index)];
  if (row.id != 0) m_layers.push_back(BitmapLayer{row.id, row.x, row.y, static_cast<uint32_t>(row.level)});
  return true;
}

void CFinishingBitmap::ShiftLastLayer(int32_t dx, int32_t dy) {
  if (m_layers.empty()) return;
  m_layers.back().x += dx;
  m_layers.back().y += dy;
}

// Returns 1 when both the chain and the icons succeed, otherwise 0; layers added before a failure
// are not taken back here. The state is read here when painting comes before the first refresh.
int32_t CFinishingBitmap::BuildMixedLayers() {
  if (m_state == nullptr) m_state = std::make_unique<FinishingPreviewState>(ReadPreviewState());
  const FinishingPreviewState& s = *m_state;
  bool ok = false;
  switch (s.pageLayout) {
    case 0: ok = PlainChain(s); break;
    case 1: ok = PosterChain(s); break;
    case 2: ok = BookletChain(s); break;
    default: return 0;
  }
  if (!ok) return 0;
  return Icons(s) ? 1 : 0;
}

// A spoiled or out-of-range index leaves out just its own layer, because the results of add are
// dropped. The punch layer is the exception: its result is the chain's result, so a punch setting
// without a row makes BuildMixedLayers return 0.
bool CFinishingBitmap::PlainChain(const FinishingPreviewState& s) {
  const FinishingLayerTables& t = GetFinishingLayerTables();
  auto add = [&](const FinishingLayerTable& table, const RowIndex& index) {
    return index.Ok() && AddRow(table, index.Value());
  };
  add(t.sheet, RowIndex(0).Add(2, SheetDigit(s)));

  switch (s.nupCount) {
    case 1: add(t.pages1, RowIndex(0).Add(2, OrientationDigit(s)).Add(2, RotationDigit(s))); break;
    case 2:
    case 4:
    case 8:
    case 16:
    case 9: {
      // 4-up, 8-up and 16-up share one table in blocks of 2 * 4 * 2 * 2 = 32 rows, chosen by the
      // start value. 16-up with orientation 1, image order 5, no turn and rotation digit 1 goes 2,
      // 4, 18, 36, 73, which lies in the third block, 64 to 95.
      const int32_t start = s.nupCount == 8 ? 1 : s.nupCount == 16 ? 2 : 0;
      const FinishingLayerTable& table = s.nupCount == 2 ? t.pages2 : s.nupCount == 9 ? t.pages9 : t.pages4816;
      add(table, RowIndex(start)
                     .Add(2, OrientationDigit(s))
                     .Add(ArrangementRadix(s), ArrangementDigit(s))
                     .Add(2, TurnDigit(s))
                     .Add(2, RotationDigit(s)));
      break;
    }
    // Taken by 32-up and by counts that have no case above. The image order is left out of this
    // index; for 32-up it enters through extra32 below.
    default:
      add(t.pages32, RowIndex(0).Add(2, OrientationDigit(s)).Add(2, TurnDigit(s)).Add(2, RotationDigit(s)));
      break;
  }

  if (!s.monochrome) {
    if (s.nupCount == 1) {
      add(t.colour1, RowIndex(0).Add(2, OrientationDigit(s)).Add(2, RotationDigit(s)));
    } else {
      add(t.colourN, RowIndex(0)
                         .Add(6, ColourPlace(s.nupCount))
                         .Add(2, OrientationDigit(s))
                         .Add(2, TurnDigit(s))
                         .Add(2, RotationDigit(s)));
    }
  }

  if (s.nupCount == 32)
    add(t.extra32, RowIndex(0)
                       .Add(2, OrientationDigit(s))
                       .Add(ArrangementRadix(s), ArrangementDigit(s))
                       .Add(2, TurnDigit(s))
                       .Add(2, RotationDigit(s)));

  const bool duplex = s.duplex == 2 || s.duplex == 3;
  if (duplex) {
    // Duplex 3 selects the second half of the table. For 4-up with the orientation, flip, turn and
    // rotation digits all 0 the index goes 1, 6, 12, 24, 48, 96; each half has 5 * 16 = 80 rows.
    // At 1-up the place and turn digits drop out, which leaves 8 rows per half.
    RowIndex back(s.duplex == 3 ? 1 : 0);
    if (s.nupCount != 1) back.Add(5, BackPlace(s.nupCount));
    back.Add(2, OrientationDigit(s)).Add(2, FlipDigit(s));
    if (s.nupCount != 1) back.Add(2, TurnDigit(s));
    back.Add(2, RotationDigit(s));
    const bool nine = s.nupCount == 9;
    add(s.nupCount == 1 ? t.back1 : nine ? t.back9 : t.backN, back);
    // The same index serves the back and its colour layer, so each pair of tables must keep the
    // same row order.
    if (!s.monochrome) add(s.nupCount == 1 ? t.backColour1 : nine ? t.backColour9 : t.backColourN, back);
    add(t.bindMark, RowIndex(0).Add(2, s.duplex == 3).Add(2, SheetDigit(s)).Add(2, FlipDigit(s)));
  }

  // Two rows per place, one for each sheet orientation: position 14 on a sheet of orientation 2
  // gives 11 * 2 + 1 = 23.
  if (s.staplePosition != 0) add(t.staples, RowIndex(0).Add(13, StaplePlace(s.staplePosition)).Add(2, SheetDigit(s)));

  if (s.punchPosition == 0) return true;
  // Position 3 with hole code 1 on a sheet of orientation 1 gives (2 * 3 + 1) * 2 + 0 = 14. Hole
  // codes from 3 up spoil the index.
  return add(t.punch,
             RowIndex(0).Add(4, PunchPlace(s.punchPosition)).Add(3, Below(s.punchHoles, 3)).Add(2, SheetDigit(s)));
}

// Strip modes draw the plain chain and add strip marks; the other modes draw tiles and, when asked
// for, crop marks. The call stands before "&& ok" in each step so that it runs even after an
// earlier failure; swapping the operands would drop the later layers.
bool CFinishingBitmap::PosterChain(const FinishingPreviewState& s) {
  const FinishingLayerTables& t = GetFinishingLayerTables();
  auto add = [&](const FinishingLayerTable& table, const RowIndex& index) {
    return index.Ok() && AddRow(table, index.Value());
  };
  bool ok = true;
  const bool strip = IsStripMode(s);
  if (strip) {
    ok = PlainChain(s) && ok;
  } else {
    // Colour uses the upper 16 rows: orientation 2, mode 0x0303 and rotation digit 0 go 1, 3, 14,
    // 28.
    ok = add(t.posterTiles, RowIndex(s.monochrome ? 0 : 1)
                                .Add(2, OrientationDigit(s))
                                .Add(4, PosterModeNumber(s))
                                .Add(2, RotationDigit(s))) &&
         ok;
  }
  if (s.cropMarks && !strip)
    ok = add(t.cropMarks, RowIndex(0).Add(2, OrientationDigit(s)).Add(4, PosterModeNumber(s))) && ok;
  if (strip) ok = add(t.stripMarks, RowIndex(0).Add(2, OrientationDigit(s)).Add(2, s.posterMode == 0x0104)) && ok;
  return ok;
}

bool CFinishingBitmap::BookletChain(const FinishingPreviewState& s) {
  const FinishingLayerTables& t = GetFinishingLayerTables();
  const bool qdn = m_pdlKind == "QDN";
  const bool nup248 = IsNup248(s);
  auto add = [&](const FinishingLayerTable& table, const RowIndex& index) {
    return index.Ok() && AddRow(table, index.Value());
  };
  auto sheet = [&] {
    // The sheet uses the plain direction digit, unlike the pages, which use the one that QDN
    // reverses for 2-up and 8-up. QDN with 2-up, 4-up or 8-up reads rows 4 to 7, the rest rows 0
    // to 3.
    return add(t.bookletSheet, RowIndex(qdn && nup248 ? 1 : 0).Add(2, DirectionDigit(s)).Add(2, BindDigit(s)));
  };
  // Each start value selects a block of 8 rows: 2-up on QDN begins at row 8, 4-up at 16 and 8-up
  // at 24. Other counts on QDN share the first block with the other printers.
  const int32_t pagesStart = !qdn ? 0 : s.nupCount == 2 ? 1 : s.nupCount == 4 ? 2 : s.nupCount == 8 ? 3 : 0;
  auto pagesIndex = [&] {
    return RowIndex(pagesStart).Add(2, QdnDirectionDigit(s, qdn)).Add(2, BindDigit(s)).Add(2, RotationDigit(s));
  };
  auto pages = [&] { return add(t.bookletPages, pagesIndex()); };
  auto colour = [&] { return add(t.bookletColour, pagesIndex()); };

  // The subset stack repeats the booklet's sheet, pages and colour behind
  // it, moved towards the binding edge.
  static constexpr struct {
    int32_t dx;
    int32_t dy;
  } kStackShift[] = {{35, 29}, {-35, 29}, {29, 35}, {29, -35}};
  // Gives 0 to 3, one value for each entry of kStackShift: direction 1 with binding edge 0 is
  // entry 2, a move by 29 and 35. A new digit here would need more entries there.
  const RowIndex edge = RowIndex(0).Add(2, DirectionDigit(s)).Add(2, BindDigit(s));
  auto stacked = [&](auto&& layer) {
    if (!edge.Ok()) return false;
    const size_t before = m_layers.size();
    const bool added = layer();
    // A layer function can succeed without adding anything, when its row has id 0. The size test
    // keeps the move from hitting a layer added earlier.
    if (added && m_layers.size() > before) ShiftLastLayer(kStackShift[edge.Value()].dx, kStackShift[edge.Value()].dy);
    return added;
  };

  bool ok = true;
  // The stack is added before the booklet's own sheet, pages and colour. QDN counts other than 2,
  // 4 and 8 get a single ready-made subset row instead of moved copies.
  if (qdn && s.subsets != 0) {
    ok = (nup248 ? stacked(sheet) : add(t.subsetSheet, edge)) && ok;
    if (nup248) {
      ok = stacked(pages) && ok;
      if (!s.monochrome) ok = stacked(colour) && ok;
    }
  }
  if (s.subsets != 0 && s.foldAndStaple) ok = add(t.subsetFoldStaple, edge) && ok;
  ok = sheet() && ok;
  ok = pages() && ok;
  if (!s.monochrome) ok = colour() && ok;
  if (qdn && nup248) {
    // Each count has a table of its own, so no start value is needed. The 2-up table is indexed
    // over 16 rows and the others over 32, because the arrangement radix differs.
    const FinishingLayerTable& table = s.nupCount == 2 ? t.bookletNup2 : s.nupCount == 4 ? t.bookletNup4 : t.bookletNup8;
    ok = add(table, RowIndex(0)
                        .Add(2, QdnDirectionDigit(s, qdn))
                        .Add(2, BindDigit(s))
                        .Add(ArrangementRadix(s), ArrangementDigit(s))
                        .Add(2, RotationDigit(s))) &&
         ok;
  }
  if (s.foldAndStaple) ok = add(t.foldStaple, edge) && ok;
  return ok;
}

// Only the folding step decides the result; the icons before it are simply left out when their
// index fails.
bool CFinishingBitmap::Icons(const FinishingPreviewState& s) {
  const FinishingLayerTables& t = GetFinishingLayerTables();
  auto add = [&](const FinishingLayerTable& table, const RowIndex& index) {
    return index.Ok() && AddRow(table, index.Value());
  };
  add(t.iconRotation, RowIndex(0).Add(2, OrientationDigit(s)).Add(4, Below(s.imageRotation, 4)));
  add(t.iconCollate, RowIndex(s.collate ? 1 : 0));
  const bool printedFront = m_pdlKind == "PS" ? s.frontCoverPrintedPs != 0 : s.frontCoverPrinting != 0;
  // 0 stands for no front cover, 1 for a printed one and 2 for an unprinted one. Which field tells
  // whether it is printed depends on the "PS" kind.
  const int32_t front = s.frontCover == 0 ? 0 : printedFront ? 1 : 2;
  // Each inserts value has 2 * 2 * 3 * 2 = 24 rows. Printed inserts, no separators, a back cover,
  // a printed front cover and no banner sheet go 2, 4, 9, 28, 56.
  add(t.iconCovers, RowIndex(s.insertsEnabled == 0 ? 0 : s.insertsPrinted ? 2 : 1)
                        .Add(2, s.separators != 0)
                        .Add(2, s.backCover != 0)
                        .Add(3, front)
                        .Add(2, s.bannerSheet == 1));
  // The three settings form a number from 0 to 7: header or footer together with a form overlay
  // gives 4 + 1 = 5.
  add(t.iconOverlay, RowIndex(4 * (s.headerFooter != 0) + 2 * (s.watermark != 0) + (s.formOverlay != 0)));
  if (s.mixedSize || s.staplePosition == 9 || s.staplePosition == 10 || s.punchPosition == 5 || s.folding == 6)
    add(t.iconMixed, RowIndex(0).Add(2, OrientationDigit(s)));
  // Folding rows come in pairs, the second row for the other side: 0 and 1 for the kinds 1 and 6,
  // then 2 to 7 for the kinds 2 to 4; kind 5 has row 8 alone. An unknown kind fails, and
  // BuildMixedLayers then returns 0.
  switch (s.folding) {
    case 0: return true;
    case 1:
    case 6: return add(t.iconFolding, RowIndex(s.zFoldSide != 0));
    case 2: return add(t.iconFolding, RowIndex(2 + (s.outsideFold != 0)));
    case 3: return add(t.iconFolding, RowIndex(4 + (s.outsideFold != 0)));
    case 4: return add(t.iconFolding, RowIndex(6 + (s.outsideFold != 0)));
    case 5: return add(t.iconFolding, RowIndex(8));
    default: return false;
  }
}

bool CFinishingBitmap::DrawToCache(HDC target, int32_t width, int32_t height) {
  HBRUSH magenta = CreateSolidBrush(kFinishingMagenta);
  if (magenta == nullptr) return false;
  RECT all{0, 0, width, height};
  FillRect(target, &all, magenta);
  DeleteObject(magenta);
  return true;
}

// Composes pattern and picture in a memory bitmap and copies the result to the target in one step,
// so no half-drawn stage shows. The source is changed on the way: its magenta pixels become black.
// Each object is created only when the one before it succeeded, so a non-null maskOld proves that
// all of them exist.
void CFinishingBitmap::Blit(HDC target, int32_t width, int32_t height, HDC source, int32_t sourceWidth,
                            int32_t sourceHeight) {
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  HDC background = CreateCompatibleDC(target);
  // Made from the target, not from the new memory DC, whose initial bitmap is monochrome and would
  // give a bitmap without colours.
  HBITMAP backgroundBitmap = background != nullptr ? CreateCompatibleBitmap(target, width, height) : nullptr;
  HGDIOBJ backgroundOld = backgroundBitmap != nullptr ? SelectObject(background, backgroundBitmap) : nullptr;
  HDC maskDc = backgroundOld != nullptr ? CreateCompatibleDC(target) : nullptr;
  HBITMAP mask = maskDc != nullptr ? CreateBitmap(sourceWidth, sourceHeight, 1, 1, nullptr) : nullptr;
  HGDIOBJ maskOld = mask != nullptr ? SelectObject(maskDc, mask) : nullptr;
  if (maskOld != nullptr) {
    // The pattern; without it the window's own background stays.
    if (HBRUSH brush = PatternBrush()) {
      RECT all{0, 0, width, height};
      FillRect(background, &all, brush);
    } else {
      BitBlt(background, 0, 0, width, height, target, 0, 0, SRCCOPY);
    }
    // Mask bit 1 where the picture is magenta.
    const COLORREF oldBk = SetBkColor(source, kFinishingMagenta);
    // When GDI copies colour to monochrome, pixels equal to the source's background colour become
    // 1 and the others 0, so the background colour must be set before this copy.
    BitBlt(maskDc, 0, 0, sourceWidth, sourceHeight, source, 0, 0, SRCCOPY);
    // The picture's magenta turns black, so that OR leaves the pattern.
    const COLORREF oldText = SetTextColor(source, RGB(255, 255, 255));
    SetBkColor(source, RGB(0, 0, 0));
    // A monochrome source paints 1 bits in the destination's background colour and 0 bits in its
    // text colour. Magenta pixels are thus ANDed with black and vanish, and the others are ANDed
    // with white and stay.
    BitBlt(source, 0, 0, sourceWidth, sourceHeight, maskDc, 0, 0, SRCAND);
    SetBkColor(source, oldBk);
    SetTextColor(source, oldText);
    // The pattern cleared where the picture has content, then the picture.
    const COLORREF bgBk = SetBkColor(background, RGB(255, 255, 255));
    const COLORREF bgText = SetTextColor(background, RGB(0, 0, 0));
    // The colours are now the other way round: mask 1 is white and keeps the pattern, mask 0 is
    // black and clears it. The OR that follows therefore meets black on one side at each unscaled
    // pixel. Both stretches use the same rectangles, which keeps mask and picture aligned.
    StretchBlt(background, 0, 0, width, height, maskDc, 0, 0, sourceWidth, sourceHeight, SRCAND);
    StretchBlt(background, 0, 0, width, height, source, 0, 0, sourceWidth, sourceHeight, SRCPAINT);
    SetBkColor(background, bgBk);
    SetTextColor(background, bgText);
    BitBlt(target, 0, 0, width, height, background, 0, 0, SRCCOPY);
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
  // first, then the bitmap and the DC are deleted. Each step tests its own handle, which also
  // covers a creation that stopped halfway.
  if (maskOld != nullptr) SelectObject(maskDc, maskOld);
  if (mask != nullptr) DeleteObject(mask);
  if (maskDc != nullptr) DeleteDC(maskDc);
  if (backgroundOld != nullptr) SelectObject(background, backgroundOld);
  if (backgroundBitmap != nullptr) DeleteObject(backgroundBitmap);
  if (background != nullptr) DeleteDC(background);
}

}  // namespace Qvpf
