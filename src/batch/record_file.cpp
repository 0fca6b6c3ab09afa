#include "batch/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn {

namespace {

constexpr int64_t page = 4096;

std::string Reason(int number) {
  return number == ENODEV ? "it is no regular file" : std::strerror(number);
}

}  // namespace

record_file::~record_file() { Close(); }

std::string record_file::Open(const std::string& path, file_access access, int64_t rows) {
  Close();
  path_ = path;
  failure_.clear();
  fd_ = OpenRegular(path.c_str(), access);
  if (fd_ < 0) return "cannot open " + path + ": " + Reason(errno);
  struct stat st {};
  ::fstat(fd_, &st);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  offset_ = st.st_size;
  rows_ = rows;
  return {};
}

void record_file::Add(std::string_view record, int64_t cycle, int rows) {
  const int64_t end = offset_ + static_cast<int64_t>(pending_.size());
  // What is gathered goes before a record that would carry it across a page's end.
  if (!pending_.empty() && (end + static_cast<int64_t>(record.size())) / page > offset_ / page)
    Write();
  if (pending_.empty()) first_cycle_ = cycle;
  last_cycle_ = cycle;
  pending_.append(record);
  pending_rows_ += rows;
  // A record that reaches the page's end goes out with it.
  if ((offset_ + static_cast<int64_t>(pending_.size())) / page > offset_ / page) Write();
}

void record_file::Write() {
  if (pending_.empty() || fd_ < 0) return;
  std::size_t done = 0;
  int number = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      number = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done == pending_.size()) {
    offset_ += static_cast<int64_t>(done);
    rows_ += pending_rows_;
  } else {
    // The part that went through is cut off again: the file ends with a whole record.
    if (::ftruncate(fd_, offset_) == 0) ::lseek(fd_, offset_, SEEK_SET);
    if (failure_.empty()) {
      failure_ = "cannot write " + path_ + ": " + Reason(number);
      if (first_cycle_ > 0)
        failure_ += first_cycle_ == last_cycle_
                        ? "; the record of cycle " + std::to_string(first_cycle_) + " is lost"
                        : "; the records of cycles " + std::to_string(first_cycle_) + " to " +
                              std::to_string(last_cycle_) + " are lost";
    }
  }
  pending_.clear();
  pending_rows_ = 0;
}

std::string record_file::Flush() {
  Write();
  return failure_;
}

std::string record_file::Close() {
  if (fd_ < 0) return {};
  std::string failure = Flush();
  if (::close(fd_) != 0 && failure.empty())
    failure = "cannot write " + path_ + ": " + Reason(errno);
  fd_ = -1;
  failure_.clear();
  return failure;
}

}  // namespace vorn
