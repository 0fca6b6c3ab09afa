// A window's pixels. Every drawing operation ends in Fill or SetPixel, so both clip here and
// record what they touched; the presenter copies only the dirty part to the screen.
#include "platform/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vorn {

namespace {

constexpr rgb white{255, 255, 255};

static_assert(sizeof(rgb) == 3, "pixels are packed red, green, blue");

// A run of one colour, written sixteen bytes at a time. Pixels are three bytes, so a piece of a
// run starts at one of three phases of the colour: the piece of phase p is the bytes from p of
// the colour repeated. Pieces at 0, 16 and 32 bytes start at phases 0, 1 and 2; the last piece is
// placed to end with the run, at phase (3 x count - 16) mod 3 = 2 (or, for 8 bytes, 1).
class colour_run {
 public:
  explicit colour_run(rgb colour) : colour_(colour) {
    for (int at = 0; at < 24; at += 3) {
      pattern_[at] = colour.Red;
      pattern_[at + 1] = colour.Green;
      pattern_[at + 2] = colour.Blue;
    }
  }

  void Write(rgb* first, int count) const {
    auto* out = reinterpret_cast<uint8_t*>(first);
    const int bytes = count * 3;
    if (bytes < 16) {
      if (bytes < 8) {
        for (int i = 0; i < count; ++i) first[i] = colour_;
        return;
      }
      std::memcpy(out, pattern_, 8);
      std::memcpy(out + bytes - 8, pattern_ + 1, 8);
      return;
    }
    int at = 0;
    for (; at + 48 <= bytes; at += 48) {
      std::memcpy(out + at, pattern_, 16);
      std::memcpy(out + at + 16, pattern_ + 1, 16);
      std::memcpy(out + at + 32, pattern_ + 2, 16);
    }
    if (at + 16 <= bytes) {
      std::memcpy(out + at, pattern_, 16);
      if (at + 32 <= bytes) std::memcpy(out + at + 16, pattern_ + 1, 16);
    }
    std::memcpy(out + bytes - 16, pattern_ + 2, 16);
  }

 private:
  rgb colour_;
  uint8_t pattern_[24];
};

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
  // One contiguous run per row, eight bytes at a time: a set window redraws about a hundred
  // cells of some 600 pixels each per cycle.
  const colour_run run(colour);
  rgb* row = pixels_.data() + static_cast<std::ptrdiff_t>(top) * width_ + left;
  for (int y = top; y < bottom; ++y, row += width_) run.Write(row, right - left);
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
