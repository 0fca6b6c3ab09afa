// A window's pixels. Every drawing operation ends in Fill or SetPixel, so both clip here and
// record what they touched; the presenter copies only the dirty part to the screen.
#include "platform/surface.h"

#include <algorithm>
#include <cstddef>

namespace vorn {

namespace {

constexpr rgb white{255, 255, 255};

}  // namespace

rgb surface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return white;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void surface::SetPixel(int x, int y, rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  Touch(x, y, x + 1, y + 1);
}

void surface::Fill(int left, int top, int right, int bottom, rgb colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, static_cast<int>(width_));
  bottom = std::min(bottom, static_cast<int>(height_));
  if (right <= left || bottom <= top) return;
  // One contiguous run per row: a set window's hundred squares per cycle stay cheap.
  for (int y = top; y < bottom; ++y) {
    auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + left, row + right, colour);
  }
  Touch(left, top, right, bottom);
}

void surface::Resize(int16_t width, int16_t height) {
  width = std::max<int16_t>(width, 0);
  height = std::max<int16_t>(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<rgb> resized(static_cast<size_t>(width) * height, white);
  const int keep_width = std::min(width, width_);
  const int keep_height = std::min(height, height_);
  for (int y = 0; y < keep_height; ++y) {
    auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::copy(from, from + keep_width, resized.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  // The presenter's copy has the old size, so all of it must be taken again.
  dirty_ = rect{};
  Touch(0, 0, width_, height_);
}

rect surface::TakeDirty() {
  rect taken = dirty_;
  dirty_ = rect{};
  return taken;
}

void surface::Touch(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  if (dirty_.Right <= dirty_.Left || dirty_.Bottom <= dirty_.Top) {
    dirty_ = rect{static_cast<int16_t>(left), static_cast<int16_t>(top),
                  static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    return;
  }
  dirty_.Left = static_cast<int16_t>(std::min<int>(dirty_.Left, left));
  dirty_.Top = static_cast<int16_t>(std::min<int>(dirty_.Top, top));
  dirty_.Right = static_cast<int16_t>(std::max<int>(dirty_.Right, right));
  dirty_.Bottom = static_cast<int16_t>(std::max<int>(dirty_.Bottom, bottom));
}

}  // namespace vorn
