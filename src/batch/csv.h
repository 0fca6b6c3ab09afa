#pragma once
// Recordings as CSV, written whole rows at a time (record_file.h) by a recorder that cuts a file
// back to a checkpoint's rows on resuming. The text of headers and rows is model/csv_text.h's.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/record_file.h"
#include "model/csv_text.h"

namespace vorn {

// A recording file. Rows are gathered in memory and written whole; Flush writes what is gathered,
// so that a checkpoint made after it finds every row before it in the file. Every operation that
// can fail returns "" or a message naming the file and the system's reason; a failure to write
// is kept (Failed) and told by the next Flush or Close, with the cycles of the rows lost.
// Closing (or destroying) writes what is left. Only a regular file is written.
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

  // Recording one row of Columns() values, made after the cycle `cycle` (0: not known).
  // REQUIRES: the recorder is open; values holds Columns() floats.
  void Record(const float* values, int64_t cycle = 0);

  std::string Flush();
  std::string Close();

  bool IsOpen() const { return file_.IsOpen(); }
  bool Failed() const { return file_.Failed(); }
  std::size_t Columns() const { return columns_; }
  int64_t Rows() const { return file_.Rows(); }  // rows in the file, written or gathered
  const record_file& File() const { return file_; }

 private:
  record_file file_;
  std::string row_;  // the row being formed, kept from row to row
  std::size_t columns_ = 0;
};

}  // namespace vorn
