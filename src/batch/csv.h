#pragma once
// Recordings as CSV, written by a recorder that gathers rows and cuts a file back to a
// checkpoint's rows on resuming. The text of headers and rows is model/csv_text.h's.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/csv_text.h"

namespace vorn {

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
