// One favorite of the favorites working copy: a stored favorite, or one
// read from a favorites file and held only in memory.
#pragma once

#include <map>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

struct FavoriteEntry {
  // The name under which the entry was loaded from the store, or the name
  // read from a file.
  WString loadedName;
  // The name the user gave it; the loaded name until then.
  WString currentName;
  // Lines joined by CR LF.
  WString comment;
  // A file entry's values by feature (ordered by feature name); empty for
  // an entry of the store.
  std::map<std::string, WString> values;
  // Read from a file: the store does not hold it, whatever its name, until
  // the dialog's commit stores it.
  bool fromFile = false;
};

}  // namespace Qvpf
