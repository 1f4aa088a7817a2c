/*
 * Compares the sheets per subset with a limit parsed from the end of an option keyword. The
 * settings test stops at the first setting that does not match, so the limit is read last.
 */
#include "ui/dialogs/booklet/maxbookletnumber.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

namespace {

bool IsOption(IDataMgr* dataMgr, const char* feature, const char* option) {
  std::string value;
  return SUCCEEDED(dataMgr->GetOptionString(feature, value)) && value == option;
}

}  // namespace

int ParseMaxBookletKeyword(const std::string& keyword) {
  const size_t underscore = keyword.rfind('_');
  // For "Sheets_15x" reading starts after the underscore and stops at the "x", which gives 15.
  size_t i = underscore == std::string::npos ? 0 : underscore + 1;
  while (i < keyword.size() && std::isspace(static_cast<unsigned char>(keyword[i])) != 0) ++i;
  bool negative = false;
  if (i < keyword.size() && (keyword[i] == '+' || keyword[i] == '-')) negative = keyword[i++] == '-';
  int64_t value = 0;
  // One above the largest int32, so a minus sign can still reach the lowest one. Clamping at each
  // digit also keeps the 64-bit product from overflowing on a long run of digits.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < keyword.size() && keyword[i] >= '0' && keyword[i] <= '9'; ++i)
    value = std::min(kLimit, value * 10 + (keyword[i] - '0'));
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int>(value);
}

int GetMaxBookletNumber(IDataMgr* dataMgr) {
  std::string keyword;
  // With a limit of 0, a single sheet is already too many.
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString("MaxBookletNumber", keyword))) return 0;
  return ParseMaxBookletKeyword(keyword);
}

bool IsSheetsPerSubsetOverMax(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return false;
  if (!IsOption(dataMgr, "PageLayout", "Booklet")) return false;
  if (!IsOption(dataMgr, "Divide", "CustomSubsets")) return false;
  if (!IsOption(dataMgr, "BookletFinishing", "FoldAndStaple")) return false;
  int32_t sheets = 0;
  if (FAILED(dataMgr->GetOptionInt("SheetsPerSubsets", sheets))) return false;
  return GetMaxBookletNumber(dataMgr) < sheets;
}

}  // namespace Qvpf
