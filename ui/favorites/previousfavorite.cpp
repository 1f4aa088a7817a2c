#include "ui/favorites/previousfavorite.h"

namespace Qvpf {

void SavePreviousFavorite(IDataMgr*) {}

}  // namespace Qvpf
