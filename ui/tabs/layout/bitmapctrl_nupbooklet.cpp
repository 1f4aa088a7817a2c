/*
 * Picks the preview's bitmap id from the current settings. GetImageId branches on the page layout;
 * each branch reads a fresh LayoutSettings and either composes a code for one of two shared lookup
 * tables or, for booklets with several pages a side, indexes an array directly. Nothing is kept
 * between calls, so the id follows the settings as they are at that moment.
 */
#include "ui/tabs/layout/bitmapctrl_nupbooklet.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

namespace {

// The code tables never change: made once for every control of the
// process (each Layout tab's opening made its own copy of some 200 codes).
template <size_t N>
std::map<std::string, uint32_t> NupBookletCodeTable(const LayoutCodeEntry (&entries)[N]) {
  std::map<std::string, uint32_t> table;
  for (const LayoutCodeEntry& entry : entries) table.emplace(entry.code, entry.id);  // the first of a code holds
  return table;
}

const std::map<std::string, uint32_t>& NupBookletLayoutTable() {
  // Built at the first call and kept until the process ends, which lets each control hold a plain
  // reference to it.
  static const std::map<std::string, uint32_t> table = NupBookletCodeTable(kLayoutCodes);
  return table;
}

const std::map<std::string, uint32_t>& NupBookletPosterTable() {
  static const std::map<std::string, uint32_t> table = NupBookletCodeTable(kPosterCodes);
  return table;
}

}  // namespace

CBitmapCtrl_NupBooklet::CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name),
      m_layoutTable(NupBookletLayoutTable()),
      m_posterTable(NupBookletPosterTable()) {}

// A failed read gives an empty text, which equals none of the option names compared here.
std::string CBitmapCtrl_NupBooklet::Current(const char* feature) {
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

uint32_t CBitmapCtrl_NupBooklet::Find(const std::map<std::string, uint32_t>& table, const std::string& code) const {
  auto it = table.find(code);
  // Id 0 stands for no picture.
  return it != table.end() ? it->second : 0;
}

LayoutSettings CBitmapCtrl_NupBooklet::ReadSettings() {
  LayoutSettings s;
  s.outputColor = Current("OutputColor");
  s.multipleUp = Current("MultipleUp");
  s.orientation = Current("Orientation");
  s.imageOrder = Current("ImageOrder");
  s.imageRotation = Current("ImageRotation");
  s.drawOutlines = Current("DrawOutlines");
  s.bookletFinishing = Current("BookletFinishing");
  s.bindEdge = Current("BindEdge");
  s.divide = Current("Divide");
  s.posterMode = Current("PosterMode");
  s.posterCropMarks = Current("PosterCropMarks");
  return s;
}

uint32_t CBitmapCtrl_NupBooklet::GetImageId() {
  const std::string layout = Current("PageLayout");
  if (layout == "None") return GetNupPictureId();
  // Any value other than "None" and "Booklet" is taken as a poster, an empty one from a failed
  // read included.
  if (layout != "Booklet") return GetPosterPictureId();
  const std::string up = Current("MultipleUp");
  // These four counts must match the list in BookletNupId: a count missing there would get index 0
  // and show the "2Up" picture.
  if (up == "2Up" || up == "4Up" || up == "6Up" || up == "8Up") return GetBookletNupPictureId();
  return GetBookletPictureId();
}

uint32_t CBitmapCtrl_NupBooklet::GetNupPictureId() {
  // The booklet dialogs mark themselves open; without a booklet layout
  // they show the folding alone.
  if (Current("IsOpenBookletCreationDialog") == "True" && Current("BookletLayout") == "Off") {
    const std::string finishing = Current("BookletFinishing");
    if (finishing == "Fold") return kBookletCreationFoldId;
    if (finishing == "FoldAndStaple") return kBookletCreationFoldAndStapleId;
  }
  return Find(m_layoutTable, NupCode(ReadSettings()));
}

uint32_t CBitmapCtrl_NupBooklet::GetBookletPictureId() { return Find(m_layoutTable, BookletCode(ReadSettings())); }

uint32_t CBitmapCtrl_NupBooklet::GetPosterPictureId() { return Find(m_posterTable, PosterCode(ReadSettings())); }

// Needs no Find: the settings are turned into array indexes, not into a code.
uint32_t CBitmapCtrl_NupBooklet::GetBookletNupPictureId() { return BookletNupId(ReadSettings()); }

}  // namespace Qvpf
