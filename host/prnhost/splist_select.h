// The selection of special-page list elements by their numbers, as
// `prnhost specialpages select=I,J,...` and `prnhost ui dialog --edit` take
// it: "I,J,..." counted from 1; false (nothing changed) for a malformed
// list or a number outside the list.
#pragma once

#include <string>

#include "ui/spmodel/splistview.h"

namespace prnhost {

bool SelectSpecialPages(Qvpf::CSP_ListViewDisplayInfo& list, const std::string& indices);

}  // namespace prnhost
