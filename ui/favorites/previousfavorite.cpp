#include "platform/wstring.h"
#include "ui/favorites/previousfavorite.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

void SavePreviousFavorite(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  // The PostScript driver keeps its favorites as named settings, without
  // a "Previous" favorite.
  std::string pdl;
  if (dataMgr->GetOptionString("PDLKind", pdl) >= 0 && pdl == "PS") return;
  CUICmd_Favorite store(dataMgr);
  const WString previous = store.GetPreviousName();
  if (previous.empty() || !store.ClearValues(previous)) return;
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    WString value;
    if (dataMgr->GetOptionWide(key, value) < 0) continue;
    store.WriteValue(previous, key, value);
  }
}

}  // namespace Qvpf
