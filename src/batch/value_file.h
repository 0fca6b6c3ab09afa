#pragma once
// The text format of value files, written and read without allocating.
//
// Writing: every number is "%7.5f " (minus sign, integer digits, point, five decimals, right-
// aligned in at least 7 characters, then one space), a record is a line of them ending in "\n".
// The numbers are formed digit by digit from the float's exact value (std::to_chars, which rounds
// exactly as printf does, beyond 2^32, for infinities and NaN), into a line
// buffer that holds the whole record.
//
// Reading: numbers as strtof reads them (sign, digits, point, exponent, hexadecimal, inf, nan),
// each followed by any white space. A number beyond the float range reads as an infinity of its
// sign, one too small as 0 or a denormal. Text that is no number is never passed: the reader
// stays in front of it, so a file that holds it yields no more numbers until it starts over.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn {

// The longest text "%7.5f " gives for a float: sign, 39 digits of FLT_MAX, point, 5 decimals,
// space.
inline constexpr std::size_t max_value_text = 48;

// Writes value as "%7.5f " (with its space) at out; returns the end of what was written.
// REQUIRES: at least max_value_text characters of room at out.
char* FormatValue(char* out, float value);

// A line of numbers being formed for one record, in a buffer that the caller keeps from record to
// record: it grows only when a record is longer than any before, so recording allocates nothing
// once the first record has been formed. The record is handed over whole (Text), so that whoever
// writes it can write it in one piece and never leave a part of it behind.
class record_line {
 public:
  explicit record_line(std::string& buffer) : buffer_(buffer) {}
  void Add(float value);
  // Ends the record with "\n". A record without numbers stays empty: nothing is to be written.
  void End();
  // The record so far: after End, the whole line with its line end.
  std::string_view Text() const { return std::string_view(buffer_.data(), used_); }
  std::size_t Count() const { return count_; }

 private:
  std::string& buffer_;
  std::size_t used_ = 0;
  std::size_t count_ = 0;
};

// Where a reading stream stands between numbers. A number is read as the longest run of
// characters that may belong to one; when strtof takes only its beginning ("1,2" gives 1) the
// rest is kept here and read first next time. Reset it whenever the stream is moved or closed.
struct value_reader {
  // The longest run taken for one number; a longer run is not read as a number.
  static constexpr std::size_t max_token = 256;
  char Pending[max_token + 1] = {};
  std::size_t PendingLength = 0;

  void Reset() { PendingLength = 0; }
};

// Reads one number and the white space after it (what "%f " reads). Returns false, consuming
// nothing that could start a number, when the stream is at its end or the next text is no number.
bool ReadValue(std::FILE* stream, value_reader& reader, float* value);

// The step after a record: at the end of the stream it starts over from the beginning, a line
// feed is taken, any other character is left for the next record.
void EndOfRecord(std::FILE* stream, value_reader& reader);

}  // namespace vorn
