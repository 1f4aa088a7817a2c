// The limit on sheets per fold-and-staple subset of a booklet, and the test
// whether the current settings break it.
#pragma once

#include <string>

namespace Qvpf {

class IDataMgr;

// The number at the end of the current "MaxBookletNumber" keyword: the text
// after its last "_" (the whole keyword without one) read as a base-10
// integer (leading blanks and a sign accepted, reading stops at the first
// non-digit, saturated to 32 bits). 0 when there is no digit or the option
// cannot be read.
int GetMaxBookletNumber(IDataMgr* dataMgr);

// The number part of such a keyword, as GetMaxBookletNumber reads it.
int ParseMaxBookletKeyword(const std::string& keyword);

// True when "PageLayout" is "Booklet", "Divide" "CustomSubsets",
// "BookletFinishing" "FoldAndStaple" and "SheetsPerSubsets" above the
// limit; false when any of them cannot be read.
bool IsSheetsPerSubsetOverMax(IDataMgr* dataMgr);

}  // namespace Qvpf
