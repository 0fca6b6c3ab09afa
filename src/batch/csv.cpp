#include "batch/csv.h"

#include <fcntl.h>
#include <unistd.h>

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
  Close();
  const int fd = OpenRegular(path.c_str(), file_access::reading);
  if (fd < 0)
    return "cannot open " + path + ": " +
           (errno == ENODEV ? std::string("it is no regular file") : std::strerror(errno));
  std::string header;
  AppendCsvHeader(header, names);
  // The header is compared byte for byte with the one this recorder writes for `names`; rows hold
  // no quotes, so after it every LF ends a row. The kept length ends at the LF of row `rows`.
  std::string start;
  int64_t found = 0, keep = 0, offset = 0;
  char chunk[1 << 14];
  bool header_read = false;
  while (found < rows || !header_read) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    std::size_t i = 0;
    if (!header_read) {
      i = std::min<std::size_t>(header.size() - start.size(), static_cast<std::size_t>(n));
      start.append(chunk, i);
      header_read = start.size() == header.size();
      keep = static_cast<int64_t>(start.size());
    }
    for (; i < static_cast<std::size_t>(n) && found < rows; ++i) {
      if (chunk[i] == '\n') {
        ++found;
        keep = offset + static_cast<int64_t>(i) + 1;
      }
    }
    offset += n;
  }
  ::close(fd);
  if (start != header) return path + " does not begin with the header of these columns";
  if (found < rows) {
    return path + " holds " + std::to_string(found) + " rows; the checkpoint was made after " +
           std::to_string(rows);
  }
  if (::truncate(path.c_str(), keep) != 0)
    return "cannot cut " + path + " to its first " + std::to_string(rows) +
           " rows: " + std::strerror(errno);
  if (std::string why = file_.Open(path, file_access::appending, rows); !why.empty()) return why;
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
