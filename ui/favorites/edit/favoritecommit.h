// What the favorites edit dialog writes when it closes with OK, and the
// file names of its export.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class CFavoriteDataCache;

// Writes the working copy's names, comments, imported favorites and order
// to its store. Entries are paired with stored favorites by the identity
// they were loaded with: a stored entry claims the favorite it was loaded
// as (once), an imported one never claims any and is appended. Renames go
// through temporary names that no favorite bears, so names can be swapped;
// comments are written under the final names, and only for the entries
// whose favorite the store now holds under that name. An entry whose
// rename the store refuses is appended under its new name with the stored
// favorite's values, so nothing it held is lost. The store's other
// refusals are silent.
void CommitFavorites(CFavoriteDataCache& cache);

// The proposed export file name: trailing, then leading spaces cut, and the
// characters \ / : , ; * ? " < > | removed. A name of spaces only stays.
WString MakeFavoriteFileName(const WString& name);

// The chosen name with ".kvt" appended unless it holds ".kvt" already.
WString WithFavoriteFileExtension(const WString& fileName);

}  // namespace Qvpf
