// A window's pixels. Every drawing operation ends in Fill or SetPixel, so both clip here and
// record what they touched; the presenter copies only the dirty part to the screen.
#include "platform/surface.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorn {

namespace {

constexpr rgb white{255, 255, 255};

static_assert(sizeof(rgb) == 3, "pixels are packed red, green, blue");

// A run of one colour, written sixteen bytes at a time. Pixels are three bytes, so an eight-byte
// word of a run starts at one of three phases of the colour; a word at byte 8k has phase 8k mod 3.
// The words are formed in registers: bytes written one by one and read back as a word would wait
// for the stores to finish, on every fill.
class colour_run {
 public:
  explicit colour_run(rgb colour) : colour_(colour) {
    const uint64_t r = colour.Red, g = colour.Green, b = colour.Blue;
    if constexpr (std::endian::native == std::endian::little) {
      // The three bytes repeated at 0, 24 and 48 bits (the last copy cut to red and green); each
      // next phase is the word moved on by a byte with the colour's next byte on top.
      phase_[0] = (r | g << 8 | b << 16) * 0x0001000001000001u;
      phase_[1] = phase_[0] >> 8 | b << 56;
      phase_[2] = phase_[1] >> 8 | r << 56;
    } else {
      const uint8_t parts[3] = {colour.Red, colour.Green, colour.Blue};
      for (int phase = 0; phase < 3; ++phase) {
        uint8_t bytes[8];
        for (int k = 0; k < 8; ++k) bytes[k] = parts[(phase + k) % 3];
        std::memcpy(&phase_[phase], bytes, 8);
      }
    }
  }

  // Every row of a fill has the same count, so the kind of run is chosen once per fill.
  void WriteRows(rgb* row, int count, int rows, int stride) const {
    if (count < 3) {
      for (; rows > 0; --rows, row += stride) {
        for (int i = 0; i < count; ++i) row[i] = colour_;
      }
      return;
    }
    const int bytes = count * 3;
    const uint64_t p0 = phase_[0], p1 = phase_[1], p2 = phase_[2];
    if (bytes < 16) {
      // The last word ends with the run: it starts at 3 x count - 8, phase 1.
      for (; rows > 0; --rows, row += stride) {
        auto* out = reinterpret_cast<uint8_t*>(row);
        std::memcpy(out, &p0, 8);
        std::memcpy(out + bytes - 8, &p1, 8);
      }
      return;
    }
    // Sixteen bytes at 0, 16 and 32 of every 48: words of phase 0 2, 1 0 and 2 1. The last
    // sixteen end with the run: they start at 3 x count - 16, phase 2.
    // Every row takes the same stores, so what they are is worked out once.
    const pair w0{p0, p2}, w1{p1, p0}, w2{p2, p1};
    const int whole = bytes / 48 * 48;
    const int tail = bytes - whole;
    for (; rows > 0; --rows, row += stride) {
      auto* const start = reinterpret_cast<uint8_t*>(row);
      uint8_t* out = start;
      for (uint8_t* const end = start + whole; out != end; out += 48) {
        std::memcpy(out, &w0, 16);
        std::memcpy(out + 16, &w1, 16);
        std::memcpy(out + 32, &w2, 16);
      }
      if (tail >= 16) std::memcpy(out, &w0, 16);
      if (tail >= 32) std::memcpy(out + 16, &w1, 16);
      std::memcpy(start + bytes - 16, &w2, 16);
    }
  }

 private:
  using pair = uint64_t __attribute__((vector_size(16)));
  rgb colour_;
  uint64_t phase_[3];
};

}  // namespace

// Drawn into on every fill, so kept where the fills inline it.
inline void surface::Touch(int left, int top, int right, int bottom) {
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
  // One contiguous run per row, sixteen bytes at a time: a set window redraws some hundred
  // cells a cycle.
  const colour_run run(colour);
  run.WriteRows(pixels_.data() + static_cast<std::ptrdiff_t>(top) * width_ + left, right - left,
                bottom - top, width_);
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

}  // namespace vorn
