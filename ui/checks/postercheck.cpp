/*
 * Judges whether a zoomed page fits a poster's grid of output sheets and picks the message for a
 * misfit. Check loads six settings into m_pairs and fills m_watchList with pointers into that
 * array. Evaluate reads the array through Watched, while ShowMessage trims the list and copies
 * what is left into the message's arguments. Check therefore has to run first: without it the
 * pairs hold no names and each lookup gives an empty text.
 */
#include "ui/checks/postercheck.h"

#include <iterator>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/paper/paperinfo.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// Check indexes this table by the size of m_pairs, so the two counts must stay equal. The order
// here is also the order in which a message lists the settings.
constexpr const char* kWatchedFeatures[] = {"PaperSize",        "OutputPaperSize", "ApplicationZoom",
                                            "SpecifyZoomValue", "PageLayout",      "PosterMode"};

bool IsQdnPrinter(IDataMgr* dataMgr) {
  std::string pdl;
  return SUCCEEDED(dataMgr->GetOptionString("PDLKind", pdl)) && pdl == "QDN";
}

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// A number as ParseNumberAutoBase reads it, but only when the text holds
// one: a value without a digit would read as 0 and pass for a mode or a
// zoom that was never given.
bool ReadNumber(const std::string& text, uint32_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // A bare "0x" is taken as hexadecimal with no digit after it: first then equals the text's size
  // and the next test refuses it.
  const bool hex = text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  const size_t first = hex ? i + 2 : i;
  if (first >= text.size() || !IsDigit(text[first], hex)) return false;
  value = ParseNumberAutoBase(text.substr(i));
  return true;
}

}  // namespace

// The reference points into m_pairs, so its text changes with the next Check. A name that is not
// watched gives the shared empty text.
const std::string& CCstPosterChecker::Watched(const char* feature) const {
  static const std::string kNone;
  for (const FeatureOptionPair& pair : m_pairs)
    if (pair.feature == feature) return pair.option;
  return kNone;
}

bool CCstPosterChecker::Check(const std::string& feature, const std::string& option) {
  if (m_dataMgr == nullptr) return false;
  // Leaves before the pairs are loaded; Evaluate repeats the printer test so that ShowMessage
  // stays silent in this case.
  if (!IsQdnPrinter(m_dataMgr)) return true;
  m_watchList.clear();
  for (size_t i = 0; i < std::size(m_pairs); ++i) {
    m_pairs[i] = {kWatchedFeatures[i], ""};
    m_watchList.push_back(&m_pairs[i]);
  }
  m_documentOpen = feature == "DocProp" && option == "OPEN";
  // The changed feature takes the caller's option and is not read from the data manager, so the
  // new value is what gets judged. "DocProp" matches no pair, so at document open all six are
  // read.
  for (FeatureOptionPair* pair : m_watchList) {
    if (pair->feature == feature) {
      pair->option = option;
    } else if (FAILED(m_dataMgr->GetOptionString(pair->feature, pair->option))) {
      return false;
    }
  }
  return true;
}

bool CCstPosterChecker::GetPrintableSize(const std::string& paper, int64_t& width, int64_t& length) {
  auto info = CreatePaperInfo(m_dataMgr->GetDeviceModelMgr(), paper);
  if (info == nullptr || !info->m_hasDimension || !info->m_hasImageableArea) return false;
  width = info->m_printableWidth;
  length = info->m_printableLength;
  return true;
}

CCstPosterChecker::Result CCstPosterChecker::Evaluate() {
  if (m_dataMgr == nullptr || !IsQdnPrinter(m_dataMgr)) return kPosterFits;
  std::vector<std::string> map;
  uint32_t mode = 0;
  if (FAILED(m_dataMgr->GetOptionAttributeList("PosterMode", Watched("PosterMode"), "*DdmMap:", map)) ||
      map.empty() || !ReadNumber(map.front(), mode))
    return kPosterUnknown;
  // A mode of 0x0203 gives 2 sheets across and 3 down.
  const int64_t across = (mode >> 8) & 0xFF;
  const int64_t down = mode & 0xFF;
  if (Watched("PageLayout") != "Poster" || Watched("ApplicationZoom") != "On") return kPosterFits;

  const std::string& paper = Watched("PaperSize");
  // A copy, unlike paper, because "SameAsPaperSize" is replaced by the real size before the
  // comparison below.
  std::string output = Watched("OutputPaperSize");
  if (output == "SameAsPaperSize") output = paper;
  uint32_t zoomValue = 0;
  if (!ReadNumber(Watched("SpecifyZoomValue"), zoomValue)) return kPosterUnknown;
  const int64_t zoom = zoomValue;

  int64_t pw = 0;
  int64_t pl = 0;
  if (!GetPrintableSize(paper, pw, pl) || pw <= 0 || pl <= 0) return kPosterUnknown;
  // The sheet starts with the page's own size, which saves a second lookup when both papers are
  // the same.
  int64_t ow = pw;
  int64_t ol = pl;
  if (output != paper && !GetPrintableSize(output, ow, ol)) return kPosterUnknown;

  // In 64 bits: printable sizes in thousandths of a millimetre times the
  // grid and 100 pass 32 bits for large sheets.
  const bool turned = mode == kTurnedMode;
  // Room left across the grid, scaled by 100 because the zoom is a percentage. With page and sheet
  // both 200000 wide and 2 across, zoom 200 leaves 40000000 - 40000000 = 0 and fits; zoom 201
  // gives -200000, too large; zoom 100 leaves 20000000, exactly one sheet's width times 100.
  const int64_t x = (turned ? ol : ow) * across * 100 - zoom * pw;
  const int64_t y = (turned ? ow : ol) * down * 100 - zoom * pl;
  if (x < 0 || y < 0) return kPosterTooLarge;
  // A page that leaves a whole row or column of sheets empty; only judged
  // for a page that is not too large in either direction.
  if (turned) return y > ow * 100 ? kPosterTooSmall : kPosterFits;
  return x >= ow * 100 && y >= ol * 100 ? kPosterTooSmall : kPosterFits;
}

void CCstPosterChecker::ShowMessage(const std::string& feature, const std::string& option) {
  const Result result = Evaluate();
  if (result != kPosterTooLarge && result != kPosterTooSmall) return;
  // The data manager is not null here: Evaluate answers kPosterFits for a null one, and that has
  // already returned.
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  // Drops pointers only. The pairs themselves stay, so Watched and Evaluate still work afterwards.
  m_watchList.remove_if([&](const FeatureOptionPair* pair) {
    return pair->feature == "PageLayout" || pair->feature == feature;
  });
  std::vector<FeatureOptionPair> list;
  for (const FeatureOptionPair* pair : m_watchList) list.push_back(*pair);
  if (result == kPosterTooLarge) {
    if (m_documentOpen)
      CCstMessage_34(m_dataMgr, module, m_owner).ShowWithArgs(list);
    else
      CCstMessage_25(m_dataMgr, module, m_owner).ShowDefault(feature, option, list);
  } else {
    if (m_documentOpen)
      CCstMessage_35(m_dataMgr, module, m_owner).ShowWithArgs(list);
    else
      CCstMessage_26(m_dataMgr, module, m_owner).ShowWithArgs(feature, option, list);
  }
}

}  // namespace Qvpf
