// The font's glyph table and the UTF-8 reading that finds a character's glyph.
#include "platform/font.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace vorn {

namespace {

// Sorted by code point.
constexpr glyph glyphs[] = {
#include "platform/font_5x7.inc"
};

static_assert(std::is_sorted(std::begin(glyphs), std::end(glyphs),
                             [](const glyph& a, const glyph& b) {
                               return a.CodePoint < b.CodePoint;
                             }));

const glyph& Question() {
  static const glyph& found = GlyphOf('?');
  return found;
}

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

const glyph& GlyphOf(uint32_t code_point) {
  const auto* found =
      std::lower_bound(std::begin(glyphs), std::end(glyphs), code_point,
                       [](const glyph& g, uint32_t point) { return g.CodePoint < point; });
  if (found != std::end(glyphs) && found->CodePoint == code_point) return *found;
  return Question();
}

uint32_t NextCodePoint(std::string_view text, std::size_t* at) {
  constexpr uint32_t replacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[*at]);
  ++*at;
  if (lead < 0x80) return lead;
  int more = 0;
  uint32_t point = 0;
  uint32_t least = 0;  // the smallest value a sequence of this length may carry
  if ((lead & 0xE0) == 0xC0) {
    more = 1, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return replacement;  // a continuation byte or 0xF8 and above where a character starts
  }
  const std::size_t start = *at;
  for (int k = 0; k < more; ++k) {
    if (start + k >= text.size() || !Continuation(static_cast<unsigned char>(text[start + k])))
      return replacement;  // cut short: only the lead byte is skipped
    point = (point << 6) | (static_cast<unsigned char>(text[start + k]) & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return replacement;
  *at = start + more;
  return point;
}

int TextLength(std::string_view text) {
  int length = 0;
  for (std::size_t at = 0; at < text.size(); ++length) NextCodePoint(text, &at);
  return length;
}

int TextWidth(std::string_view text) { return TextLength(text) * font_cell_width; }

}  // namespace vorn
