// A window's client area as pixels. The windowing layer keeps every window's picture here; the
// presenter only copies it to the screen, and tests read it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace vorn {

class surface {
 public:
  int16_t Width() const { return width_; }
  int16_t Height() const { return height_; }

  // Pixels outside the surface read as white and ignore writes.
  rgb Pixel(int x, int y) const;
  void SetPixel(int x, int y, rgb colour);
  // Fills left..right-1, top..bottom-1, clipped to the surface.
  void Fill(int left, int top, int right, int bottom, rgb colour);

  // New size: what fits of the old picture stays at the top left, the rest is white.
  void Resize(int16_t width, int16_t height);

  // Row-major pixels, Width() * Height() of them.
  const std::vector<rgb>& Pixels() const { return pixels_; }

  // The part changed since the presenter last took it; empty (Right <= Left) when none.
  const rect& Dirty() const { return dirty_; }
  rect TakeDirty();

 private:
  void Touch(int left, int top, int right, int bottom);

  int16_t width_ = 0;
  int16_t height_ = 0;
  std::vector<rgb> pixels_;
  rect dirty_;
};

}  // namespace vorn
