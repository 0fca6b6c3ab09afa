#pragma once
// Texts are UTF-8 everywhere, as the user types them and the file system spells file names. These
// measure and cut them by characters, so that a cut never leaves half a character behind.

#include <cstddef>
#include <string_view>

namespace vorn {

// Whether byte b continues a character (10xxxxxx) rather than beginning one.
constexpr bool ContinuesCharacter(char b) {
  return (static_cast<unsigned char>(b) & 0xC0u) == 0x80u;
}

// The number of characters in text (bytes that begin one).
constexpr std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (const char b : text) n += ContinuesCharacter(b) ? 0 : 1;
  return n;
}

// The first at most max_characters characters of text.
constexpr std::string_view FirstCharacters(std::string_view text, std::size_t max_characters) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!ContinuesCharacter(text[at]) && n++ == max_characters) return text.substr(0, at);
  }
  return text;
}

// The longest beginning of text that fits in max_bytes and ends with a whole character.
constexpr std::string_view FirstBytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && ContinuesCharacter(text[end])) --end;
  return text.substr(0, end);
}

}  // namespace vorn
