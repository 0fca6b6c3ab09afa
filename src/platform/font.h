// The one text font of drawing contexts: a fixed cell of 5 x 7 pixels per character, the ink in
// the left 4 columns and the top 6 rows (the 7th row holds descenders), so characters set side by
// side keep one blank column between them. It has the printable ASCII characters, Latin-1 from
// 160 to 255 and the ellipsis U+2026; any other character, and any byte that is not part of
// well-formed UTF-8, is drawn as "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn {

inline constexpr int16_t font_cell_width = 5;   // advance per character, pixels
inline constexpr int16_t font_cell_height = 7;  // height of a line of text, pixels

// One character's picture: row r (0 at the top) has bit 4 for the leftmost pixel.
struct glyph {
  uint32_t CodePoint = 0;
  uint8_t Rows[font_cell_height] = {};
};

// The picture of a code point, or of "?" when the font lacks it.
const glyph& GlyphOf(uint32_t code_point);

// Reads the next character of UTF-8 text from position *at and moves past it. A malformed
// sequence (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a
// value past U+10FFFF) counts as one character U+FFFD per byte it skips. REQUIRES: *at < size.
uint32_t NextCodePoint(std::string_view text, std::size_t* at);

// The characters of text as NextCodePoint counts them, and the width they take in pixels.
int TextLength(std::string_view text);
int TextWidth(std::string_view text);

}  // namespace vorn
