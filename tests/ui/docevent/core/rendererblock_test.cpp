// The two-step fetch of a renderer's byte block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/docevent/core/rendererblock.h"

namespace {

// A renderer that announces `announced` bytes and writes `bytes` (at most
// the output size it is given); `failAt` makes request 0 or 1 fail.
struct BlockRenderer {
  uint32_t announced = 0;
  std::vector<BYTE> bytes;
  int failAt = -1;
  std::vector<std::pair<uint32_t, uint16_t>> calls;

  Qvpf::RendererEscape Escape() {
    return [this](uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) -> int {
      uint16_t request = 0xFFFF;
      if (inSize >= 2) std::memcpy(&request, in, 2);
      calls.emplace_back(code, request);
      if (request == failAt) return 0;
      if (request == 0) {
        if (outSize < 4) return -1;
        std::memcpy(out, &announced, 4);
        return 4;
      }
      std::memcpy(out, bytes.data(), std::min<size_t>(outSize, bytes.size()));
      return static_cast<int>(outSize);
    };
  }
};

TEST(RendererBlockTest, BytesGoToTheFrontOnlyWhenBothStepsSucceed) {
  BlockRenderer renderer;
  renderer.announced = 3;
  renderer.bytes = {1, 2, 3, 4, 5};  // more than announced: only 3 taken
  std::vector<BYTE> into = {9};
  EXPECT_TRUE(Qvpf::FetchRendererBlock(renderer.Escape(), 0x5034, into));
  EXPECT_EQ(into, (std::vector<BYTE>{1, 2, 3, 9}));
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(renderer.calls[0], (std::pair<uint32_t, uint16_t>{0x5034, 0}));
  EXPECT_EQ(renderer.calls[1], (std::pair<uint32_t, uint16_t>{0x5034, 1}));

  struct Case {
    uint32_t announced;
    int failAt;
    size_t calls;
  };
  const Case cases[] = {
      {0, -1, 1},                                // no block
      {3, 0, 1},                                 // size query fails
      {3, 1, 2},                                 // data query fails
      {Qvpf::kMaxRendererBlockBytes + 1, -1, 1},  // beyond the bound
  };
  for (const Case& c : cases) {
    BlockRenderer r;
    r.announced = c.announced;
    r.bytes = {7, 7, 7};
    r.failAt = c.failAt;
    std::vector<BYTE> kept = {9};
    EXPECT_FALSE(Qvpf::FetchRendererBlock(r.Escape(), 0x502E, kept));
    EXPECT_EQ(kept, std::vector<BYTE>{9});
    EXPECT_EQ(r.calls.size(), c.calls);
  }
  std::vector<BYTE> none;
  EXPECT_FALSE(Qvpf::FetchRendererBlock(Qvpf::RendererEscape(), 0x502E, none));
}

}  // namespace
