#pragma once
// What the fuzz targets share: the input put into the file table as a file open for reading, and
// the features of a set's units taken and compared whole.
//
// The input is read from memory (fmemopen) rather than from a file on disk: the readers see it
// through the same stdio calls (getc, ungetc, rewind), and no file is written per input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "batch/file_table.h"
#include "model/features.h"
#include "model/records.h"

namespace vorn {

// Stops the run with a line that says which invariant broke; libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

// Empties the file table, then puts data into slots 0, 1, ... as files open for reading under
// the given names, as "Open for reading" does: each slot a stream of its own over the same text.
// False when no stream could be made of an empty input (nothing is read then). The text stays in
// buffer, which must outlive the streams: the next call closes them first.
inline bool PutInputInFileTable(const uint8_t* data, std::size_t size,
                                std::initializer_list<const char*> names,
                                std::vector<char>& buffer) {
  ResetFileTable();
  buffer.assign(data, data + size);
  buffer.push_back('\0');  // fmemopen wants room for at least one character
  int f = 0;
  for (const char* name : names) {
    std::FILE* stream = ::fmemopen(buffer.data(), size, "r");
    if (stream == nullptr && size == 0) return false;
    FUZZ_CHECK(stream != nullptr);
    file_array[f] = stream;
    read_file[f] = 1;
    std::snprintf(file_name_array[f], sizeof file_name_array[f], "%s", name);
    ++f;
  }
  return true;
}

// The numbers of a value file worked out on its whole text at once, as its format reads them,
// to compare with what the reader gets through the stream. Within the text: blanks are skipped,
// then the run of characters that may belong to a number is read by strtof, as much of it as
// strtof takes each time; a run of 256 characters or more, or text that strtof does not take, is
// never passed. After a record, the end of the text starts it over and a line feed is taken.
struct value_text {
  const char* Text;  // REQUIRES: a NUL behind the last character
  std::size_t Size;
  std::size_t At = 0;

  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  static bool MayBelongToNumber(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
  }
  bool WithinRun() const { return At > 0 && MayBelongToNumber(Text[At - 1]); }
  void SkipBlanks() {
    while (At < Size && IsBlank(Text[At])) ++At;
  }

  // The next number; false (staying where it is) when there is none.
  bool Next(float* value) {
    if (!WithinRun()) {
      SkipBlanks();
      std::size_t n = 0;
      while (At + n < Size && MayBelongToNumber(Text[At + n])) ++n;
      if (n == 0 || n >= 256) return false;
    }
    char* end = nullptr;
    const float read = std::strtof(Text + At, &end);
    if (end == Text + At) return false;
    At = static_cast<std::size_t>(end - Text);
    *value = read;
    if (At == Size || !MayBelongToNumber(Text[At])) SkipBlanks();
    return true;
  }
  void EndOfRecord() {
    if (At == Size) {
      At = 0;
    } else if (Text[At] == '\n') {
      ++At;
    }
  }
};

// Every feature of every unit of s, bit for bit (a NaN equals itself), into features.
inline void TakeFeatures(set* s, std::vector<uint32_t>& features) {
  features.clear();
  for (int16_t i = 0; i < s->Length; ++i)
    for (int16_t field = 0; field <= 4; ++field) {
      const float value = GetUnitParam(SetMember(s, i), field);
      uint32_t b;
      std::memcpy(&b, &value, sizeof b);
      features.push_back(b);
    }
}

inline uint32_t BitsOf(float value) {
  uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

inline float FloatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace vorn
