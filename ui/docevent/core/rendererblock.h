// The two-step fetch of a byte block from a Unidrv printer's renderer: the
// size with request 0, then the bytes with request 1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/wintypes.h"

namespace Qvpf {

// An escape to the renderer: code, input, output; 1 or more is success.
using RendererEscape = std::function<int(uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out)>;

// The largest block taken from the renderer.
inline constexpr uint32_t kMaxRendererBlockBytes = 1u << 20;

// Asks `code` for its block and puts the bytes at the front of `into`.
// Nothing is added when the renderer has no block, fails, or announces more
// than kMaxRendererBlockBytes; never more than the announced count is taken.
// Answers whether bytes were added.
bool FetchRendererBlock(const RendererEscape& escape, uint32_t code, std::vector<BYTE>& into);

}  // namespace Qvpf
