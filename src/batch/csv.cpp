#include "batch/csv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vorn {

namespace {

// Rows are written once this much is gathered: large writes, little memory.
constexpr std::size_t write_threshold = 1 << 16;

bool NeedsQuotes(std::string_view name) {
  return name.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

char* PutFloatText(char* out, float value) {
  // to_chars writes "-nan" for a NaN with its sign bit set; a NaN's sign means nothing.
  if (std::isnan(value)) return std::copy_n("nan", 3, out);
  // The shortest text that reads back exactly is to_chars' without a format or precision.
  return std::to_chars(out, out + max_float_text, value).ptr;
}

std::string FloatText(float value) {
  char text[max_float_text];
  return std::string(text, PutFloatText(text, value));
}

std::string CsvField(std::string_view name) {
  if (!NeedsQuotes(name)) return std::string(name);
  std::string field = "\"";
  for (const char ch : name) {
    if (ch == '"') field += '"';
    field += ch;
  }
  field += '"';
  return field;
}

void AppendCsvHeader(std::string& out, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(names[i]);
  }
  out += '\n';
}

void AppendCsvRow(std::string& out, const float* values, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + count * (max_float_text + 1) + 1);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) *p++ = ',';
    p = PutFloatText(p, values[i]);
  }
  *p++ = '\n';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

csv_recorder::~csv_recorder() { Close(); }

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
  file_ = nullptr;
  failure_.clear();
  return failure;
}

}  // namespace vorn
