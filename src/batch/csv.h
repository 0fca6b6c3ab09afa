#pragma once
// Recordings as CSV (RFC 4180): a header row naming each column, then one row per record, its
// numbers separated by commas. Each number is the shortest text that reads back as the same float
// ("0.1", "-0", "1e-45", "3.4028235e+38"); an infinity is "inf" or "-inf" and every NaN is "nan",
// which Python's float, strtod and from_chars all read. A name holding a comma, a double quote,
// a CR or an LF is written in double quotes with each double quote doubled. Lines end in LF
// alone, so that shell tools read the last column without a stray CR; readers of RFC 4180 take
// either.

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
std::string CsvField(std::string_view name);
void AppendCsvHeader(std::string& out, const std::vector<std::string>& names);
void AppendCsvRow(std::string& out, const float* values, std::size_t count);

// A recording file. Rows are gathered in memory and written in large pieces; Flush writes what is
// gathered and hands it to the system, so that a checkpoint made after it finds every row before
// it in the file. Every operation that can fail returns "" or a message naming the file and the
// system's reason; a failure to write a gathered piece is told by the next Flush or Close.
// Closing (or destroying) writes what is left.
class csv_recorder {
 public:
  csv_recorder() = default;
  csv_recorder(const csv_recorder&) = delete;
  csv_recorder& operator=(const csv_recorder&) = delete;
  ~csv_recorder();

  // Opening: Create makes the file anew (emptying one that exists) and writes the header. Resume
  // opens one this recorder wrote for a run continued from a checkpoint: its header must name the
  // same columns, it must hold at least `rows` rows, and the rows after the first `rows` (written
  // after the checkpoint was made) are cut off, so the continued run writes them again once.
  std::string Create(const std::string& path, const std::vector<std::string>& names);
  std::string Resume(const std::string& path, const std::vector<std::string>& names, int64_t rows);

  // Recording one row of Columns() values.
  // REQUIRES: the recorder is open; values holds Columns() floats.
  void Record(const float* values);

  std::string Flush();
  std::string Close();

  bool IsOpen() const { return file_ != nullptr; }
  std::size_t Columns() const { return columns_; }
  int64_t Rows() const { return rows_; }  // rows in the file, written or gathered

 private:
  std::string Failure(const char* what) const;
  void Write();  // writes the gathered rows; a failure is kept for Flush and Close to report

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string pending_;  // rows gathered and not yet written
  std::string failure_;  // the first failure to write since opening, "" when none
  std::size_t columns_ = 0;
  int64_t rows_ = 0;
};

}  // namespace vorn
