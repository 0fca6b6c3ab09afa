#pragma once
// A table of samples read from a CSV file, for a map of one's own data. The file has a header
// row of column names, then one row per sample. Every numeric column is a feature; one text
// column (or the one named as the label column) gives each row its label; with no text column
// the rows are labelled by their number from 1. With a label column named, other text columns
// are left out.
//
// The CSV convention (RFC 4180): cells are separated by commas and rows end with LF or CRLF; a
// cell in double quotes may hold commas, line ends and doubled quotes ("" for one "); a UTF-8
// byte-order mark at the start is passed over, as are empty lines. A column's kind is that of
// its cell in the first row: a number there makes it numeric. Numbers are read in the C locale
// (an optional sign, digits, a decimal point, an exponent), with spaces around them allowed.
//
// Refused, with one line naming the file, the line of the file and the column by name: an empty
// cell, text in a numeric column, a number that is not finite, a row with more or fewer cells
// than the header, a quoted cell left open or followed by more than a comma, no numeric column,
// two text columns with no label column named, a label column that is not in the header, fewer
// than 2 rows, more than max_data_rows rows or more than max_data_features features.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr int64_t max_data_rows = 1000000;  // a map is trained on up to a million rows
inline constexpr int max_data_features = 10000;    // and up to ten thousand features each
inline constexpr int64_t min_data_rows = 2;        // one row makes no map

struct data_table {
  std::string Name;                   // the file's name without its directory and ".csv"
  std::vector<std::string> Features;  // the numeric columns' names, in the file's order
  std::string LabelColumn;            // the label column's name; "" when rows are numbered
  std::vector<std::string> Labels;    // row r's label
  std::vector<double> Values;         // Rows() x Features values, row after row

  int64_t Rows() const { return static_cast<int64_t>(Labels.size()); }
  int FeatureCount() const { return static_cast<int>(Features.size()); }
  double Value(int64_t row, int k) const {
    return Values[static_cast<std::size_t>(row) * Features.size() + static_cast<std::size_t>(k)];
  }
};

// Reads the CSV text `text` of the file `file` (the name the messages give) into `table`, with
// `label_column` the label column's name or "" to find it. False, with the one line in *why and
// `table` left in an unspecified state, when the text is refused.
bool ParseDataCsv(std::string_view text, std::string_view file, std::string_view label_column,
                  data_table& table, std::string* why);
// The same from the file at `path` (any file that can be read to its end, a FIFO too); a file
// that cannot be read is refused with the system's reason.
bool ReadDataCsv(const std::string& path, std::string_view label_column, data_table& table,
                 std::string* why);
// The table's name for the file at `path`: its last component without ".csv" (any case).
std::string DataName(std::string_view path);

}  // namespace vorn
