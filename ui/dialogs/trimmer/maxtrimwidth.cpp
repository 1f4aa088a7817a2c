/*
 * Finds the long edge that applies to the current trim setting and subtracts a width from half of
 * it.
 */
#include "ui/dialogs/trimmer/maxtrimwidth.h"

#include <algorithm>
#include <limits>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/paper/paperinfo.h"

namespace Qvpf {

// Takes two reads, since the first option only names the feature that holds the paper. The data
// manager must not be null here; GetTrimLongEdge checks that before it calls.
bool GetStandardPaperLongEdge(IDataMgr* dataMgr, int32_t& longEdge) {
  longEdge = 0;
  std::string paperFeature;
  std::string paper;
  if (FAILED(dataMgr->GetOptionString("StandardPaperSize", paperFeature)) || paperFeature.empty()) return false;
  if (FAILED(dataMgr->GetOptionString(paperFeature, paper)) || paper.empty()) return false;
  auto info = CreatePaperInfo(dataMgr->GetDeviceModelMgr(), paper);
  if (info == nullptr || !info->m_hasDimension) return false;
  const int64_t longer = std::max(info->m_width, info->m_length);
  if (longer <= 0) return false;
  // Rounds to the nearest hundred: 297000 gives 2970 and 215950 gives 2160.
  longEdge = static_cast<int32_t>((longer + 50) / 100);
  return true;
}

bool GetTrimLongEdge(IDataMgr* dataMgr, int32_t& longEdge) {
  longEdge = 0;
  std::string trim;
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString("BookletTrim", trim))) return false;
  if (trim != "Off") return GetStandardPaperLongEdge(dataMgr, longEdge);
  return SUCCEEDED(dataMgr->GetOptionInt("TrimWidthLongEdgeSize", longEdge));
}

int32_t GetMaxTrimWidth(int32_t value, IDataMgr* dataMgr) {
  int32_t longEdge = 0;
  if (!GetTrimLongEdge(dataMgr, longEdge)) return 0;
  // A long edge of 2970 turns 30 into 1455 and 1455 back into 30. The subtraction is done in 64
  // bits because a large negative value would overflow 32.
  const int64_t shown = int64_t{longEdge / 2} - value;
  return static_cast<int32_t>(std::clamp<int64_t>(shown, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace Qvpf
