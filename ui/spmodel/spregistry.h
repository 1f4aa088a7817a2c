// The process's special-pages lists by id: 0 the document's, which every
// page and dialog of every sheet shares; 1 the one the favorites tree fills
// from a stored favorite. A list is made on the first request for its id
// and lives until the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ui/spmodel/splistview.h"

namespace Qvpf {

struct SpecialPagesRegistry {
  std::map<int32_t, std::unique_ptr<CSP_ListViewDisplayInfo>> lists;
};

SpecialPagesRegistry* GetSpecialPagesRegistry();
// The list of the id, made empty when the id is new.
CSP_ListViewDisplayInfo* GetSpecialPagesDisplayInfo(SpecialPagesRegistry* registry, const int32_t* id);

}  // namespace Qvpf
