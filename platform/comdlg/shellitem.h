// The layer's own shell items, for the file dialogs.
#pragma once

#include <optional>
#include <string>

#include "platform/winshell.h"

namespace qvplat::comdlg {

// A new shell item of the path with one reference.
IShellItem* MakeShellItem(const std::u16string& path);
// The path of one of the layer's shell items; nothing for another object.
std::optional<std::u16string> ShellItemPath(IShellItem* item);

}  // namespace qvplat::comdlg
