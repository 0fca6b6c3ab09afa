#pragma once
// Values as CSV text (RFC 4180): a header row naming each column, then one row per record, its
// numbers separated by commas. Each number is the shortest text that reads back as the same float
// ("0.1", "-0", "1e-45", "3.4028235e+38"); an infinity is "inf" or "-inf" and every NaN is "nan",
// which Python's float, strtod and from_chars all read. A name holding a comma, a double quote,
// a CR or an LF is written in double quotes with each double quote doubled. Lines end in LF
// alone, so that shell tools read the last column without a stray CR; readers of RFC 4180 take
// either. Used by every recording that writes CSV: the batch recorder and the file table.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The longest text PutFloatText writes: "-1.17549435e-38" and its kin.
inline constexpr std::size_t max_float_text = 16;

// Writing one number. PutFloatText writes at most max_float_text characters from `out` and returns
// the end of what it wrote.
char* PutFloatText(char* out, float value);
std::string FloatText(float value);

// Writing rows into a text: a header field as it is or quoted, the header row, one row of values.
// Appending to a text whose capacity suffices allocates nothing.
std::string CsvField(std::string_view name);
void AppendCsvHeader(std::string& out, const std::vector<std::string>& names);
void AppendCsvRow(std::string& out, const float* values, std::size_t count);

}  // namespace vorn
