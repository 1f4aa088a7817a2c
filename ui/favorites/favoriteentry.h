// One favorite of the favorites working copy: a stored favorite, or one
// read from a favorites file and held only in memory.
#pragma once

#include <map>
#include <string>

namespace Qvpf {

struct FavoriteEntry {
  // The name under which the entry was loaded from the store, or the name
  // read from a file.
  std::u16string loadedName;
  // The name the user gave it; the loaded name until then.
  std::u16string currentName;
  // Lines joined by CR LF.
  std::u16string comment;
  // A file entry's values by feature (ordered by feature name); empty for
  // an entry of the store.
  std::map<std::string, std::u16string> values;
  // Read from a file: the store does not hold it, whatever its name, until
  // the dialog's commit stores it.
  bool fromFile = false;
};

}  // namespace Qvpf
