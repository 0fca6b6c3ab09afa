// Writing and reading the lines of a value file.
#include "batch/value_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vorn {

namespace {

constexpr int value_width = 7;  // "%7.5f": at least 7 characters, padded with blanks on the left
constexpr int value_decimals = 5;

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Characters that strtof may take as part of one number: digits and letters (exponents,
// hexadecimal digits, inf, nan and its n-char-sequence), point, signs, the parentheses of nan(...).
bool MayBelongToNumber(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

// Takes the white space after a number, as the blank at the end of "%f " does.
void SkipBlanks(std::FILE* stream) {
  int c;
  do {
    c = std::getc(stream);
  } while (IsBlank(c));
  if (c != EOF) std::ungetc(c, stream);
}

}  // namespace

namespace {

// The number's text right-aligned in the field, then its space.
char* PutField(char* out, const char* digits, const char* end) {
  const int length = static_cast<int>(end - digits);
  for (int i = length; i < value_width; ++i) *out++ = ' ';
  std::memcpy(out, digits, static_cast<std::size_t>(length));
  out += length;
  *out++ = ' ';
  return out;
}

// Any float through to_chars of its double, which rounds exactly as printf does.
char* FormatValueSlowly(char* out, float value) {
  char digits[max_value_text];
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                    std::chars_format::fixed, value_decimals);
  return PutField(out, digits, r.ptr);
}

}  // namespace

// "00" to "99", for two decimals at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* FormatValue(char* out, float value) {
  // A float is m x 2^e with m below 2^24. Below 2^32 its value times 10^5 is formed exactly in 64
  // bits and rounded to a whole number as printf rounds (to nearest, a tie to even); the digits
  // of that number are the text. Larger values, infinities and NaN take the general way.
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFFu;
  if (biased >= 127 + 32) return FormatValueSlowly(out, value);
  const uint64_t m = biased == 0 ? (bits & 0x7FFFFFu) : ((bits & 0x7FFFFFu) | 0x800000u);
  const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  const uint64_t n = m * 100000u;  // below 2^41
  uint64_t q = 0;
  if (e >= 0) {
    q = n << e;  // e < 9 here
  } else if (-e < 64) {
    const int shift = -e;
    q = n >> shift;
    const uint64_t rest = n & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1u) != 0)) ++q;
  }  // else n is below half of 2^-e: the value rounds to 0
  // Sign, at least one integer digit, point and five decimals are at least 7 characters: the
  // field is never padded. The value is below 2^32, so its integer part has at most 10 digits.
  if (negative) *out++ = '-';
  const auto whole = static_cast<uint32_t>(q / 100000u);
  if (whole < 10) {
    *out++ = static_cast<char>('0' + whole);
  } else {
    out = std::to_chars(out, out + 10, whole).ptr;
  }
  const auto decimals = static_cast<uint32_t>(q % 100000u);
  const uint32_t last4 = decimals % 10000u;
  out[0] = '.';
  out[1] = static_cast<char>('0' + decimals / 10000u);
  std::memcpy(out + 2, digit_pairs + 2 * (last4 / 100u), 2);
  std::memcpy(out + 4, digit_pairs + 2 * (last4 % 100u), 2);
  out[6] = ' ';
  return out + 7;
}

void record_line::Add(float value) {
  if (buffer_.size() < used_ + max_value_text + 1)
    buffer_.resize(std::max<std::size_t>(2 * buffer_.size(), used_ + max_value_text + 1));
  used_ = static_cast<std::size_t>(FormatValue(buffer_.data() + used_, value) - buffer_.data());
  ++count_;
}

void record_line::End() {
  if (count_ == 0) return;
  buffer_[used_++] = '\n';  // Add left room for it
}

bool ReadValue(std::FILE* stream, value_reader& reader, float* value) {
  if (reader.PendingLength == 0) {
    SkipBlanks(stream);
    // The run of characters that may form a number, ended by the first other character (left
    // in the stream) or the end of the stream.
    std::size_t n = 0;
    int c;
    while ((c = std::getc(stream)) != EOF) {
      if (!MayBelongToNumber(c)) {
        std::ungetc(c, stream);
        break;
      }
      reader.Pending[n++] = static_cast<char>(c);
      if (n == value_reader::max_token) break;  // too long for a number: never read as one
    }
    if (n == 0) return false;
    reader.PendingLength = n;
  }
  if (reader.PendingLength >= value_reader::max_token) return false;
  reader.Pending[reader.PendingLength] = '\0';
  char* end = nullptr;
  const float read = std::strtof(reader.Pending, &end);
  const std::size_t taken = static_cast<std::size_t>(end - reader.Pending);
  if (taken == 0) return false;
  *value = read;
  // What strtof left of the run is read first next time; the stream stands right behind the run.
  reader.PendingLength -= taken;
  std::memmove(reader.Pending, reader.Pending + taken, reader.PendingLength);
  if (reader.PendingLength == 0) SkipBlanks(stream);
  return true;
}

void EndOfRecord(std::FILE* stream, value_reader& reader) {
  // Text kept from the last run comes first: it is another character, left for the next record.
  if (reader.PendingLength > 0) return;
  const int c = std::getc(stream);
  if (c == EOF) {
    std::clearerr(stream);
    std::rewind(stream);
    reader.Reset();
  } else if (c != '\n') {
    std::ungetc(c, stream);
  }
}

}  // namespace vorn
