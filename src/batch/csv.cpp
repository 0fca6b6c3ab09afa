#include "batch/csv.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vorn {

csv_recorder::~csv_recorder() { Close(); }

std::string csv_recorder::Create(const std::string& path, const std::vector<std::string>& names) {
  if (std::string why = file_.Open(path, file_access::writing); !why.empty()) return why;
  columns_ = names.size();
  row_.clear();
  AppendCsvHeader(row_, names);
  file_.AddHeader(row_);
  return file_.Flush();
}

std::string csv_recorder::Resume(const std::string& path, const std::vector<std::string>& names,
                                 int64_t rows) {
  // Opened (and locked) first: what an earlier writer still writes is in the file when it is read.
  if (std::string why = file_.Open(path, file_access::appending, rows); !why.empty()) return why;
  const int fd = OpenRegular(path.c_str(), file_access::reading);
  if (fd < 0) {
    file_.Close();
    return "cannot open " + path + ": " + std::strerror(errno);
  }
  std::string header;
  AppendCsvHeader(header, names);
  // The header is compared byte for byte with the one this recorder writes for `names`; rows hold
  // no quotes, so after it every LF ends a row. The kept length ends at the LF of row `rows`.
  std::string start;
  int64_t found = 0, keep = 0, offset = 0;
  char chunk[1 << 14];
  while (found < rows || start.size() < header.size()) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    std::size_t i = std::min(header.size() - start.size(), static_cast<std::size_t>(n));
    start.append(chunk, i);
    if (keep == 0) keep = static_cast<int64_t>(start.size());
    for (; i < static_cast<std::size_t>(n) && found < rows; ++i) {
      if (chunk[i] == '\n') {
        ++found;
        keep = offset + static_cast<int64_t>(i) + 1;
      }
    }
    offset += n;
  }
  ::close(fd);
  std::string why;
  if (start != header) {
    why = path + " does not begin with the header of these columns";
  } else if (found < rows) {
    why = path + " holds " + std::to_string(found) + " rows; the checkpoint was made after " +
          std::to_string(rows);
  } else if (!file_.CutTo(keep).empty()) {
    why = "cannot cut " + path + " to its first " + std::to_string(rows) +
          " rows: " + std::strerror(errno);
  }
  if (!why.empty()) {
    file_.Close();
    return why;
  }
  columns_ = names.size();
  return {};
}

void csv_recorder::Record(const float* values, int64_t cycle) {
  row_.clear();
  AppendCsvRow(row_, values, columns_);
  file_.Add(row_, cycle);
}

std::string csv_recorder::Flush() { return file_.Flush(); }

std::string csv_recorder::Close() { return file_.Close(); }

}  // namespace vorn
