/*
 * Finds a paper's partner in a fixed table and tells whether a paper is among those a macro lists.
 * The check for the current paper reads "PaperSize" and passes it to the general check. A missing
 * data manager, a failed read and a failed macro evaluation all come out as false.
 */
#include "ui/dialogs/mixedsizepartner.h"

#include <algorithm>
#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

// One direction of a pairing. The search looks at `paper` alone, so a pair needs a second row for
// the way back.
struct PartnerPair {
  const char* paper;
  const char* partner;
};

// Searched in this order; the first match wins.
constexpr PartnerPair kMixedSizePartnerTable[] = {
    {"A3", "A4"},           {"A4", "A3"},     {"B4", "B5"},       {"B5", "B4"},           {"Tabloid", "Letter"},
    {"Letter", "Tabloid"},  {"8KAI", "16KAI"}, {"16KAI", "8KAI"}, {"8KAI_VKR", "16KAI_VKR"}, {"16KAI_VKR", "8KAI_VKR"},
};

}  // namespace

bool GetMixedSizePartnerPaper(const std::string& paper, std::string& partner) {
  for (const PartnerPair& pair : kMixedSizePartnerTable) {
    if (paper == pair.paper) {
      // When `partner` is the same string as `paper`, this changes the search key. Returning at
      // once matters: going on, "A3" would become "A4" and then match the next row back to "A3".
      partner = pair.partner;
      return true;
    }
  }
  partner.clear();
  return false;
}

bool IsPaperInMacro(IDataMgr* dataMgr, const std::string& macro, const std::string& paper) {
  if (dataMgr == nullptr || paper.empty()) return false;
  std::vector<std::string> options;
  if (!dataMgr->EvaluateMacroTarget(macro, "PaperSize", options)) return false;
  return std::find(options.begin(), options.end(), paper) != options.end();
}

bool IsCurrentPaperInMacro(IDataMgr* dataMgr, const std::string& macro) {
  if (dataMgr == nullptr) return false;
  std::string paper;
  if (FAILED(dataMgr->GetOptionString("PaperSize", paper))) return false;
  return IsPaperInMacro(dataMgr, macro, paper);
}

}  // namespace Qvpf
