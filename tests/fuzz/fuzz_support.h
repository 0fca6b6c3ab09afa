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
#include <vector>

#include "model/features.h"
#include "model/records.h"
#include "shell/files_window.h"

namespace vorn {

// Empties the file table, then puts data into slot 0 as a file open for reading under name, as
// "Open for reading" does. False when no stream could be made (nothing was read then).
// The text stays in buffer, which must outlive the stream: the next call closes it first.
inline bool PutInputInFileTable(const uint8_t* data, std::size_t size, const char* name,
                                std::vector<char>& buffer) {
  ResetFileTable();
  // fmemopen wants room for at least one character.
  buffer.assign(data, data + size);
  buffer.push_back('\0');
  std::FILE* stream = ::fmemopen(buffer.data(), size, "r");
  if (stream == nullptr) return size == 0 ? false : (std::abort(), false);
  file_array[0] = stream;
  read_file[0] = 1;
  std::snprintf(file_name_array[0], sizeof file_name_array[0], "%s", name);
  return true;
}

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

// Stops the run with a line that says which invariant broke; libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

}  // namespace vorn
