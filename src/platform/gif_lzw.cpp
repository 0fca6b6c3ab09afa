// GIF's LZW as giflib writes it (EGifCompressLine): codes grow from minimum code size + 1 bits
// to 12, each code going out with the width in force before it, widened once the next free code
// reaches 2^width; at 4095 free codes the table is cleared.
#include "platform/gif_lzw.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr int max_code = 4095;  // giflib's LZ_MAX_CODE

// Codes packed from the least significant bit up into one stream of bytes, cut into sub-blocks
// of 255 bytes at the end. The stream has room for the most codes a count of pixels can give.
class code_writer {
 public:
  code_writer(size_t pixels, std::vector<uint8_t>* out) : out_(out) {
    // A code of at most 12 bits per pixel, a clear code every few thousand, and the first clear
    // code, the last and the end code.
    stream_.resize(pixels * 3 / 2 + pixels / 256 + 16);
    at_ = stream_.data();
  }

  void Put(int code, int width) {
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    if (count_ >= 32) {
      for (int b = 0; b < 4; ++b) at_[b] = static_cast<uint8_t>(bits_ >> (8 * b));
      at_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  // The last bits, the sub-blocks, and the empty sub-block that ends the data.
  void Close() {
    for (; count_ > 0; count_ -= 8, bits_ >>= 8) *at_++ = static_cast<uint8_t>(bits_);
    const uint8_t* data = stream_.data();
    const size_t size = static_cast<size_t>(at_ - data);
    out_->reserve(out_->size() + size + size / 255 + 2);
    for (size_t start = 0; start < size; start += 255) {
      const size_t block = std::min<size_t>(255, size - start);
      out_->push_back(static_cast<uint8_t>(block));
      out_->insert(out_->end(), data + start, data + start + block);
    }
    out_->push_back(0);
  }

 private:
  static inline thread_local std::vector<uint8_t> stream_;  // kept to save allocations
  std::vector<uint8_t>* out_;
  uint8_t* at_ = nullptr;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The codes of giflib's encoder. The table holds, for each code's string followed by each pixel,
// the row of the code that stands for it (code << colour_bits); 0 for none (no string's code is
// 0: codes past the roots start at end + 1). Keeping rows rather than codes leaves one addition
// and one load between a pixel and the next. Entry is the narrowest type that holds every row.
template <class Entry>
void Compress(const uint8_t* indices, size_t count, int colour_bits, int min_bits,
              code_writer& writer) {
  const size_t colours = size_t{1} << colour_bits;
  const int clear = 1 << min_bits;
  const int end = clear + 1;
  // Only a code's own row is cleared when it is given out, and the roots' rows when the table
  // starts anew.
  static thread_local std::vector<Entry> next;
  next.resize((max_code + 1) * colours);
  Entry* const table = next.data();
  const auto start_table = [&] { std::fill_n(table, colours * colours, Entry{0}); };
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
    return;
  }
  size_t row = size_t{indices[0]} << colour_bits;  // of the longest string found so far
  for (size_t i = 1; i < count; ++i) {
    const size_t pixel = indices[i];
    Entry& found = table[row + pixel];
    if (found != 0) {
      row = found;
      continue;
    }
    put(static_cast<int>(row >> colour_bits));
    if (free_code >= max_code) {
      put(clear);
      free_code = end + 1;
      width = min_bits + 1;
      start_table();
    } else {
      const size_t free_row = static_cast<size_t>(free_code) << colour_bits;
      found = static_cast<Entry>(free_row);
      std::fill_n(table + free_row, colours, Entry{0});
      ++free_code;
    }
    row = pixel << colour_bits;
  }
  put(static_cast<int>(row >> colour_bits));
  put(end);
}

}  // namespace

void AppendGifImageData(const uint8_t* indices, size_t count, int colour_bits,
                        std::vector<uint8_t>* out) {
  const int min_bits = std::max(colour_bits, 2);
  out->push_back(static_cast<uint8_t>(min_bits));
  code_writer writer(count, out);
  // Rows up to 4095 << 4 fit 16 bits.
  if (colour_bits <= 4) {
    Compress<uint16_t>(indices, count, colour_bits, min_bits, writer);
  } else {
    Compress<uint32_t>(indices, count, colour_bits, min_bits, writer);
  }
  writer.Close();
}

}  // namespace vorn
