// Placing the page overlays of a Unidrv printer: frames, placed and repeated
// transforms, mapped points and the watermark offset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/docevent/overlay/overlaygeometry.h"

namespace {

using Qvpf::OverlayDrawContext;
using Qvpf::OverlayPoint;
using Qvpf::OverlaySize;
using Qvpf::OverlayTransform;

OverlayPoint MapOrDie(const OverlayTransform& t, OverlayPoint local, uint32_t index) {
  OverlayPoint out{-1, -1};
  EXPECT_EQ(Qvpf::MapOverlayPoint(t, local, index, out), 0);
  return out;
}

TEST(OverlayGeometryTest, PlacedTextAndRotatedBounds) {
  const OverlayDrawContext headerFooter{nullptr, nullptr, 1};
  OverlayTransform t;
  EXPECT_EQ(Qvpf::BuildOverlayTransform(headerFooter, {4800, 6600}, {1000, 200}, 0, 0, 0x202, t), 1u);
  OverlayPoint p = MapOrDie(t, {0, 0}, 0);
  EXPECT_FLOAT_EQ(p.x, 1900);
  EXPECT_FLOAT_EQ(p.y, 3200);
  OverlayPoint unchanged{5, 6};
  EXPECT_EQ(Qvpf::MapOverlayPoint(t, {0, 0}, 1, unchanged), -1);
  EXPECT_FLOAT_EQ(unchanged.x, 5);

  // Right bottom, top left.
  EXPECT_EQ(Qvpf::BuildOverlayTransform(headerFooter, {4800, 6600}, {1000, 200}, 0, 0, 0x303, t), 1u);
  p = MapOrDie(t, {0, 0}, 0);
  EXPECT_FLOAT_EQ(p.x, 3800);
  EXPECT_FLOAT_EQ(p.y, 6400);
  EXPECT_EQ(Qvpf::BuildOverlayTransform(headerFooter, {4800, 6600}, {1000, 200}, 0, 0, 0x101, t), 1u);
  p = MapOrDie(t, {0, 0}, 0);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 0);

  // 45 degrees: bounding box of about 141.4 and origin (0, 70.7), at the
  // left top so the grid step shows the bounding size.
  EXPECT_EQ(Qvpf::BuildOverlayTransform(headerFooter, {1000, 1000}, {100, 100}, 45, 0, 0, t), 64u);
  EXPECT_NEAR(t.stepX, 141.42, 0.01);
  EXPECT_NEAR(t.stepY, 141.42, 0.01);
  EXPECT_NEAR(t.dx, 0, 1e-4);
  EXPECT_NEAR(t.dy, 70.71, 0.01);

  // Folded angles: 135 starts at (W cos 45, bounding height); 300 at (H sin 60, 0).
  Qvpf::BuildOverlayTransform(headerFooter, {1000, 1000}, {100, 50}, 135, 0, 0x101, t);
  EXPECT_NEAR(t.dx, 70.71, 0.01);
  EXPECT_NEAR(t.dy, 100 * std::sin(M_PI / 4) + 50 * std::cos(M_PI / 4), 0.01);
  Qvpf::BuildOverlayTransform(headerFooter, {1000, 1000}, {100, 50}, 300, 0, 0x101, t);
  EXPECT_NEAR(t.dx, 50 * std::sin(M_PI / 3), 0.01);
  EXPECT_NEAR(t.dy, 0, 1e-4);

  // A circle turns about its centre: at 90 degrees the centre stays put.
  Qvpf::BuildOverlayTransform(headerFooter, {1000, 1000}, {200, 200}, 90, 2, 0x101, t);
  p = MapOrDie(t, {100, 100}, 0);
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 100, 1e-3);
}

TEST(OverlayGeometryTest, RepeatedGridCopies) {
  const OverlayDrawContext context{nullptr, nullptr, 1};
  OverlayTransform t;
  EXPECT_EQ(Qvpf::BuildOverlayTransform(context, {1000, 1000}, {300, 400}, 0, 0, 0, t), 12u);
  EXPECT_EQ(t.columns, 4);
  EXPECT_EQ(t.rows, 3);
  OverlayPoint p = MapOrDie(t, {0, 0}, 5);
  EXPECT_FLOAT_EQ(p.x, 300);
  EXPECT_FLOAT_EQ(p.y, 400);
  OverlayPoint out;
  EXPECT_EQ(Qvpf::MapOverlayPoint(t, {0, 0}, 12, out), -1);

  // An exact fit adds no part column.
  EXPECT_EQ(Qvpf::BuildOverlayTransform(context, {900, 800}, {300, 400}, 0, 0, 0, t), 6u);

  // An empty text or an empty frame gives no copies.
  EXPECT_EQ(Qvpf::BuildOverlayTransform(context, {1000, 1000}, {0, 0}, 0, 0, 0, t), 0u);
  EXPECT_EQ(Qvpf::BuildOverlayTransform(context, {0, 0}, {10, 10}, 0, 0, 0, t), 0u);

  // A huge grid keeps the cap.
  EXPECT_EQ(Qvpf::BuildOverlayTransform(context, {1e9f, 1e9f}, {1, 1}, 0, 0, 0, t), Qvpf::kMaxOverlayCopies);
  EXPECT_EQ(t.columns, 65535);
}

TEST(OverlayGeometryTest, FramesFromTheRendererAreChecked) {
  Qvpf::PageOverlayReply reply;
  reply.rectA[0] = 100;
  reply.rectA[1] = 50;
  reply.rectA[2] = 4900;
  reply.rectA[3] = 7000;
  reply.rectB[2] = 4960;
  reply.rectB[3] = 7016;
  OverlaySize a = Qvpf::GetFrameSize(reply, true);
  EXPECT_FLOAT_EQ(a.width, 4800);
  EXPECT_FLOAT_EQ(a.height, 6950);
  OverlaySize b = Qvpf::GetFrameSize(reply, false);
  EXPECT_FLOAT_EQ(b.width, 4960);
  EXPECT_FLOAT_EQ(b.height, 7016);

  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5000};
  for (float value : bad) {
    Qvpf::PageOverlayReply r = reply;
    r.rectA[2] = value;
    OverlaySize s = Qvpf::GetFrameSize(r, true);
    EXPECT_EQ(s.width, 0) << value;
    EXPECT_EQ(s.height, 0) << value;
  }
}

TEST(OverlayGeometryTest, WatermarkOffsetScalesByTheImageableArea) {
  OverlayPoint out{9, 9};
  // p = C - 2D = 5000 - 2*100 -> 48, q = A - 2B = 7000 - 2*200 -> 66.
  ASSERT_TRUE(Qvpf::ScaleWatermarkOffset(7000, 200, 5000, 100, false, 12, -33, {4800, 6600}, out));
  EXPECT_FLOAT_EQ(out.x, 1200);
  EXPECT_FLOAT_EQ(out.y, -3300);
  ASSERT_TRUE(Qvpf::ScaleWatermarkOffset(7000, 200, 5000, 100, true, 12, -33, {6600, 4800}, out));
  EXPECT_FLOAT_EQ(out.x, 1200);
  EXPECT_FLOAT_EQ(out.y, -3300);

  // No extent to scale by: false and the output stays.
  out = OverlayPoint{9, 9};
  EXPECT_FALSE(Qvpf::ScaleWatermarkOffset(7000, 200, 200, 100, false, 1, 1, {4800, 6600}, out));
  EXPECT_FALSE(Qvpf::ScaleWatermarkOffset(400, 200, 5000, 100, false, 1, 1, {4800, 6600}, out));
  EXPECT_FALSE(Qvpf::ScaleWatermarkOffset(7000, 200, 5050, 2500, false, 1, 1, {4800, 6600}, out));
  EXPECT_FLOAT_EQ(out.x, 9);

  // Without a model there is no offset; a placed watermark then stays put.
  const OverlayDrawContext watermark{nullptr, nullptr, 0};
  EXPECT_FALSE(Qvpf::GetWatermarkOffset(watermark, {4800, 6600}, out));
  OverlayTransform t;
  EXPECT_EQ(Qvpf::BuildOverlayTransform(watermark, {4800, 6600}, {1000, 200}, 0, 0, 0x202, t), 1u);
  EXPECT_FLOAT_EQ(t.dx, 1900);
  EXPECT_FLOAT_EQ(t.dy, 3200);
}

}  // namespace
