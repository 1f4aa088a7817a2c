// The binding side of the Z-folded half sheets that the finisher summary
// pictures draw: the left-binding pictures when the second pattern of mixed
// sizes is on (whatever the orientation says) or the orientation is
// "LeftBind", the right-binding ones for "RightBind", none otherwise.
#pragma once

#include <cstdint>

namespace Qvpf {

class IDataMgr;

enum class ZFoldBinding { None, Left, Right };

ZFoldBinding GetZFoldBinding(IDataMgr* dataMgr, bool secondPattern);

// `left` or `right` by the side; 0 for none.
inline uint32_t BySide(ZFoldBinding side, uint32_t left, uint32_t right) {
  return side == ZFoldBinding::Left ? left : side == ZFoldBinding::Right ? right : 0;
}

}  // namespace Qvpf
