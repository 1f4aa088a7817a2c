// The favorite "Previous": every apply of a main tab keeps the applied
// settings under the built-in favorite "Previous" of the description, so
// that the next job can start from them (not on PostScript printers, whose
// favorites are named settings).
#pragma once

namespace Qvpf {

class IDataMgr;

void SavePreviousFavorite(IDataMgr* dataMgr);

}  // namespace Qvpf
