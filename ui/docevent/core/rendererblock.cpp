/*
 * Fetches a renderer's byte block through the escape function it is given.
 */
#include "ui/docevent/core/rendererblock.h"

namespace Qvpf {

bool FetchRendererBlock(const RendererEscape& escape, uint32_t code, std::vector<BYTE>& into) {
  if (!escape) return false;
  uint16_t request = 0;
  uint32_t count = 0;
  if (escape(code, sizeof(request), &request, sizeof(count), &count) < 1 || count == 0 ||
      count > kMaxRendererBlockBytes) {
    return false;
  }
  std::vector<BYTE> block(count, 0);
  request = 1;
  if (escape(code, sizeof(request), &request, count, block.data()) < 1) return false;
  // Bytes already in the vector move behind the new block. Both escapes have succeeded by now, so
  // a failure leaves it unchanged.
  into.insert(into.begin(), block.begin(), block.end());
  return true;
}

}  // namespace Qvpf
