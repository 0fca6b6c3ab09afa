// The compressed pixels of one GIF image: its palette indices in GIF's variable-length LZW, as
// the image's data follows its descriptor and colour table in the file (the minimum code size,
// then sub-blocks of at most 255 bytes, then an empty one). The codes are those of giflib's own
// encoder, byte for byte: the longest string in the table at each step, a clear code first and
// whenever the table is full, then the end code. It finds strings in a table indexed by code and
// pixel instead of giflib's hash, which is what makes a movie's frame quick to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

// Appends the data of an image of count pixels whose colour table has 2^colour_bits entries
// (1 .. 8); every index must be below that.
void AppendGifImageData(const uint8_t* indices, size_t count, int colour_bits,
                        std::vector<uint8_t>* out);

}  // namespace vorn
