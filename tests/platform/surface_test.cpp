// A surface's fills against plain pixel-by-pixel writes: every run length and position, clipped
// at every edge, with colours whose three parts differ so that a part out of place shows.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

TEST(SurfaceTest, FillsEqualPixelByPixelWrites) {
  constexpr int width = 75;
  constexpr int height = 7;
  const rgb colours[] = {RGB(1, 2, 3), RGB(255, 0, 128), RGB(192, 192, 192)};
  surface filled;
  filled.Resize(width, height);
  rgb expected[height][width];
  for (auto& row : expected) {
    for (rgb& pixel : row) pixel = RGB(255, 255, 255);
  }
  int fills = 0;
  // The runs go from three pixels left of the surface to three past its right edge, and take in
  // empty ones (left == right) and ones wholly outside.
  for (int left = -3; left <= width; ++left) {
    for (int right = left; right <= width + 3; ++right) {
      const rgb colour = colours[fills % 3];
      // The top row runs from -1 to 5 and the fill is one to three rows high. Fill number 20 has
      // top 20 % 7 - 1 = 5 and bottom 5 + 1 + 2 = 8, one row past the last.
      const int top = fills % height - 1;
      const int bottom = top + 1 + fills % 3;
      filled.Fill(left, top, right, bottom, colour);
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          if (x >= 0 && x < width && y >= 0 && y < height) expected[y][x] = colour;
        }
      }
      ++fills;
      // Comparing the whole surface after each fill catches a stray write anywhere, at the fill
      // that made it.
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(filled.Pixel(x, y), expected[y][x])
              << "after Fill(" << left << ", " << top << ", " << right << ", " << bottom << ") at ("
              << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST(SurfaceTest, AFillRecordsWhatItTouchedClipped) {
  surface pixels;
  pixels.Resize(20, 10);
  // Discards what Resize may have recorded, so that the rectangle read below comes from the two
  // fills alone.
  pixels.TakeDirty();
  pixels.Fill(-5, 3, 4, 30, RGB(1, 2, 3));
  pixels.Fill(8, 2, 9, 4, RGB(1, 2, 3));
  // Clipped to 20 x 10, the first fill covers (0, 3) to (4, 10); joined with (8, 2) to (9, 4) that
  // gives (0, 2) to (9, 10).
  const rect dirty = pixels.TakeDirty();
  EXPECT_EQ(dirty.Left, 0);
  EXPECT_EQ(dirty.Top, 2);
  EXPECT_EQ(dirty.Right, 9);
  EXPECT_EQ(dirty.Bottom, 10);
  // This fill starts right of the 20 columns, so the record stays empty, which shows as Right not
  // exceeding Left.
  pixels.Fill(25, 0, 30, 10, RGB(1, 2, 3));
  EXPECT_LE(pixels.Dirty().Right, pixels.Dirty().Left);
}

}  // namespace
}  // namespace vorn
