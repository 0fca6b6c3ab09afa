/*
 * Gathers rows as text in `pending_` and hands them to a stdio file in large pieces. Create and
 * Resume first close whatever was open and, on success, set the column count by which Record reads
 * the caller's array. A write error does not interrupt recording: Write keeps it in `failure_`,
 * and Flush or Close returns it. A null `file_` means closed, and Flush and Close then do nothing.
 */
#include "batch/csv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vorn {

namespace {

// Rows are written once this much is gathered: large writes, little memory.
constexpr std::size_t write_threshold = 1 << 16;

}  // namespace

csv_recorder::~csv_recorder() { Close(); }

// Reads errno, so it has to be called before another library call can change it.
std::string csv_recorder::Failure(const char* what) const {
  return "cannot " + std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

std::string csv_recorder::Create(const std::string& path, const std::vector<std::string>& names) {
  Close();
  path_ = path;
  failure_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return Failure("create");
  columns_ = names.size();
  rows_ = 0;
  AppendCsvHeader(pending_, names);
  return Flush();
}

std::string csv_recorder::Resume(const std::string& path, const std::vector<std::string>& names,
                                 int64_t rows) {
  Close();
  path_ = path;
  failure_.clear();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return Failure("open");
  std::string header;
  AppendCsvHeader(header, names);
  // The header is compared byte for byte with the one this recorder writes for `names`; rows hold
  // no quotes, so after it every LF ends a row.
  std::string start(header.size(), '\0');
  const std::size_t got = std::fread(start.data(), 1, start.size(), in);
  if (got != header.size() || start != header) {
    std::fclose(in);
    return path + " does not begin with the header of these columns";
  }
  // The kept length ends at the LF of row `rows`.
  int64_t found = 0;
  // Starting at the header's end makes `rows` 0 keep the header alone. With a 10-byte header and
  // the rows "1,2", "3,4" and "5,6", asking for 2 moves this to 14, then 18, and the third row is
  // cut.
  uintmax_t keep = header.size();
  uintmax_t offset = header.size();
  char chunk[1 << 14];
  while (found < rows) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
    if (n == 0) break;
    for (std::size_t i = 0; i < n && found < rows; ++i) {
      if (chunk[i] == '\n') {
        ++found;
        keep = offset + i + 1;
      }
    }
    offset += n;
  }
  std::fclose(in);
  if (found < rows) {
    return path + " holds " + std::to_string(found) + " rows; the checkpoint was made after " +
           std::to_string(rows);
  }
  std::error_code ec;
  std::filesystem::resize_file(path, keep, ec);
  if (ec)
    return "cannot cut " + path + " to its first " + std::to_string(rows) +
           " rows: " + ec.message();
  // Append mode keeps the rows left by the cut and puts new ones behind them.
  file_ = std::fopen(path.c_str(), "ab");
  if (file_ == nullptr) return Failure("open");
  columns_ = names.size();
  rows_ = rows;
  return {};
}

void csv_recorder::Record(const float* values) {
  AppendCsvRow(pending_, values, columns_);
  ++rows_;
  if (pending_.size() >= write_threshold) Write();
}

void csv_recorder::Write() {
  if (pending_.empty()) return;
  const std::size_t written = std::fwrite(pending_.data(), 1, pending_.size(), file_);
  // Only the first failure is kept. The text is dropped either way, so a failed piece is not
  // retried and memory stays bounded.
  if (written != pending_.size() && failure_.empty()) failure_ = Failure("write");
  pending_.clear();
}

std::string csv_recorder::Flush() {
  if (file_ == nullptr) return {};
  Write();
  if (std::fflush(file_) != 0 && failure_.empty()) failure_ = Failure("write");
  return failure_;
}

std::string csv_recorder::Close() {
  if (file_ == nullptr) return {};
  std::string failure = Flush();
  if (std::fclose(file_) != 0 && failure.empty()) failure = Failure("close");
  // Makes a second Close, such as the destructor's, do nothing.
  file_ = nullptr;
  failure_.clear();
  return failure;
}

}  // namespace vorn
