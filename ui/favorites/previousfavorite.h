// The favorite "Previous": every apply of a main tab keeps the applied
// settings under the default favorite, so that the next job can start from
// them. The store of stored feature keys that it writes is not built yet:
// until it is, nothing is saved.
#pragma once

namespace Qvpf {

class IDataMgr;

void SavePreviousFavorite(IDataMgr* dataMgr);

}  // namespace Qvpf
