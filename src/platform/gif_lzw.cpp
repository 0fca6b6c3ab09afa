// GIF's LZW as giflib writes it (EGifCompressLine): codes grow from minimum code size + 1 bits
// to 12, each code going out with the width in force before it, widened once the next free code
// reaches 2^width; at 4095 free codes the table is cleared.
#include "platform/gif_lzw.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr int max_code = 4095;  // giflib's LZ_MAX_CODE

// Codes packed from the least significant bit up, in sub-blocks of 255 bytes.
class code_writer {
 public:
  explicit code_writer(std::vector<uint8_t>* out) : out_(out) {}

  void Put(int code, int width) {
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // The last bits and sub-block, and the empty sub-block that ends the data.
  void Close() {
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_));
    if (filled_ > 0) Block();
    out_->push_back(0);
  }

 private:
  void Byte(uint8_t byte) {
    block_[filled_++] = byte;
    if (filled_ == 255) Block();
  }
  void Block() {
    out_->push_back(static_cast<uint8_t>(filled_));
    out_->insert(out_->end(), block_, block_ + filled_);
    filled_ = 0;
  }

  std::vector<uint8_t>* out_;
  uint32_t bits_ = 0;
  int count_ = 0;
  uint8_t block_[255] = {};
  int filled_ = 0;
};

}  // namespace

void AppendGifImageData(const uint8_t* indices, size_t count, int colour_bits,
                        std::vector<uint8_t>* out) {
  const int min_bits = std::max(colour_bits, 2);
  const int colours = 1 << colour_bits;
  const int clear = 1 << min_bits;
  const int end = clear + 1;
  out->push_back(static_cast<uint8_t>(min_bits));
  code_writer writer(out);

  // next[code * colours + pixel]: the code of code's string followed by pixel; 0 for none (no
  // string's code is 0: codes past the roots start at end + 1). Only a code's own row is cleared
  // when it is given out, and the roots' rows when the table starts anew.
  static thread_local std::vector<uint16_t> next;
  next.resize(static_cast<size_t>(max_code + 1) * colours);
  const auto start_table = [&] {
    std::fill(next.begin(), next.begin() + static_cast<ptrdiff_t>(colours) * colours, 0);
  };
  int width = min_bits + 1;
  int free_code = end + 1;
  // Out with the width in force, then wider once the free code has reached its limit.
  const auto put = [&](int code) {
    writer.Put(code, width);
    if (free_code >= (1 << width) && width < 12) ++width;
  };
  start_table();
  put(clear);
  if (count == 0) {
    put(end);
    writer.Close();
    return;
  }
  int current = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const int pixel = indices[i];
    uint16_t& found = next[static_cast<size_t>(current) * colours + pixel];
    if (found != 0) {
      current = found;
      continue;
    }
    put(current);
    if (free_code >= max_code) {
      put(clear);
      free_code = end + 1;
      width = min_bits + 1;
      start_table();
    } else {
      found = static_cast<uint16_t>(free_code);
      std::fill_n(next.begin() + static_cast<ptrdiff_t>(free_code) * colours, colours, 0);
      ++free_code;
    }
    current = pixel;
  }
  put(current);
  put(end);
  writer.Close();
}

}  // namespace vorn
