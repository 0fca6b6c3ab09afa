#include "batch/record_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vorn {

namespace {

// Records are handed to the writer in pieces of about this size.
constexpr std::size_t hand_size = 1 << 14;
// The writer's buffer: a record longer than this is written as it comes.
constexpr std::size_t writer_buffer = 1 << 20;
// How long an open waits for an earlier writer of the file to finish.
constexpr auto lock_wait = std::chrono::seconds(3);

std::string Reason(int number) {
  return number == ENODEV ? "it is no regular file" : std::strerror(number);
}

// Writes all of it, again after an interruption; the count written.
std::size_t WriteAll(int fd, const char* data, std::size_t size, int* number) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *number = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// The writer process: reads records from `in`, writes the whole ones to `out` (cutting back a
// write the disk took in part) and reports the file's length after each write, or -errno once a
// write failed (then it writes no more). At the end of `in` a record not whole is dropped. Only
// calls that are safe after a fork in a program with threads.
[[noreturn]] void RunWriter(int in, int out, int report, char* buffer, int64_t length) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // A ^C reaches the whole group: the writer ends when the program does, with everything written.
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(s, &ignore, nullptr);
  std::size_t have = 0;
  bool failed = false;
  for (;;) {
    const ssize_t n = ::read(in, buffer + have, writer_buffer - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
    std::size_t whole = have;
    while (whole > 0 && buffer[whole - 1] != '\n') --whole;
    if (whole == 0 && have == writer_buffer) whole = have;
    if (whole == 0) continue;
    if (!failed) {
      int number = 0;
      int64_t value = 0;
      if (WriteAll(out, buffer, whole, &number) == whole) {
        length += static_cast<int64_t>(whole);
        value = length;
      } else {
        const int cut = ::ftruncate(out, length);
        (void)cut;  // nothing more can be done about it
        failed = true;
        value = -number;
      }
      int ignored = 0;
      WriteAll(report, reinterpret_cast<const char*>(&value), sizeof value, &ignored);
    }
    std::memmove(buffer, buffer + whole, have - whole);
    have -= whole;
  }
  ::_exit(0);
}

}  // namespace

record_file::~record_file() { Close(); }

std::string record_file::Open(const std::string& path, file_access access, int64_t rows) {
  Close();
  path_ = path;
  failure_.clear();
  // Opened to append and emptied only under the lock: an earlier writer may still be writing.
  fd_ = OpenRegular(path.c_str(), file_access::appending);
  if (fd_ < 0) return "cannot open " + path + ": " + Reason(errno);
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline) {
      const int number = errno;
      ::close(fd_);
      fd_ = -1;
      return "cannot open " + path + ": " +
             (number == EWOULDBLOCK ? "it is busy: another run writes it" : Reason(number));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (access == file_access::writing && ::ftruncate(fd_, 0) != 0) {
    const int number = errno;
    Close();
    return "cannot open " + path + ": " + Reason(number);
  }
  struct stat st {};
  ::fstat(fd_, &st);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  written_ = sent_ = st.st_size;
  rows_ = rows;
  return {};
}

std::string record_file::CutTo(int64_t bytes) {
  if (writer_ >= 0 || fd_ < 0 || ::ftruncate(fd_, bytes) != 0)
    return "cannot cut " + path_ + ": " + Reason(fd_ < 0 ? EBADF : errno);
  written_ = sent_ = bytes;
  return {};
}

void record_file::Add(std::string_view text, int64_t cycle, int rows) {
  if (pending_.empty()) first_cycle_ = cycle;
  last_cycle_ = cycle;
  pending_.append(text);
  pending_rows_ += rows;
  handed_.push_back({sent_ + static_cast<int64_t>(pending_.size()), rows, cycle, cycle});
  if (pending_.size() >= hand_size) Hand();
}

bool record_file::StartWriter() {
  int data[2], report[2];
  if (::pipe2(data, O_CLOEXEC) != 0) return false;
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return false;
  }
  // A writer that ended tells it by the failed write to it, not by SIGPIPE.
  struct sigaction before {};
  if (::sigaction(SIGPIPE, nullptr, &before) == 0 && before.sa_handler == SIG_DFL)
    ::signal(SIGPIPE, SIG_IGN);
  buffer_.resize(writer_buffer);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only its own three descriptors: another recording's writer must see its end.
    const int in = ::fcntl(data[0], F_DUPFD, 1000);
    const int out = ::fcntl(fd_, F_DUPFD, 1000);
    const int to = ::fcntl(report[1], F_DUPFD, 1000);
    ::close_range(3, 999, 0);
    ::close_range(static_cast<unsigned>(std::max({in, out, to})) + 1, ~0U, 0);
    RunWriter(in, out, to, buffer_.data(), written_);
  }
  ::close(data[0]);
  ::close(report[1]);
  if (pid < 0) {
    ::close(data[1]);
    ::close(report[0]);
    return false;
  }
  ::fcntl(report[0], F_SETFL, ::fcntl(report[0], F_GETFL) | O_NONBLOCK);
  data_ = data[1];
  report_ = report[0];
  writer_ = pid;
  // The writer holds the file, and its lock, from here on.
  ::close(fd_);
  fd_ = -2;
  return true;
}

void record_file::Lose(int number, const handed& first) {
  if (!failure_.empty()) return;
  failure_ = "cannot write " + path_ + ": " + Reason(number);
  const int64_t from = first.FirstCycle, to = last_cycle_;
  if (from > 0)
    failure_ += from == to ? "; the record of cycle " + std::to_string(from) + " is lost"
                           : "; the records of cycles " + std::to_string(from) + " to " +
                                 std::to_string(to) + " are lost";
}

void record_file::Hand() {
  if (pending_.empty() || fd_ == -1) return;
  if (writer_ < 0 && !StartWriter()) {
    Lose(errno, handed_.empty() ? handed{} : handed_.front());
  } else if (failure_.empty()) {
    int number = 0;
    if (WriteAll(data_, pending_.data(), pending_.size(), &number) != pending_.size())
      Lose(number, handed_.front());
  }
  sent_ += static_cast<int64_t>(pending_.size());
  sent_rows_ += pending_rows_;
  pending_.clear();
  pending_rows_ = 0;
  TakeReports(false);
}

void record_file::TakeReports(bool wait) {
  while (report_ >= 0 && failure_.empty() && !(wait && written_ == sent_)) {
    int64_t value = 0;
    const ssize_t n = ::read(report_, &value, sizeof value);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!wait) return;
      struct pollfd ready {
        report_, POLLIN, 0
      };
      ::poll(&ready, 1, -1);
      continue;
    }
    if (n != sizeof value) {
      Lose(EPIPE, handed_.empty() ? handed{} : handed_.front());
      return;
    }
    if (value < 0) {
      Lose(static_cast<int>(-value), handed_.empty() ? handed{} : handed_.front());
      return;
    }
    written_ = value;
    while (!handed_.empty() && handed_.front().End <= written_) {
      rows_ += handed_.front().Rows;
      sent_rows_ -= handed_.front().Rows;
      handed_.pop_front();
    }
  }
}

std::string record_file::Flush() {
  Hand();
  TakeReports(true);
  return failure_;
}

std::string record_file::Close() {
  if (fd_ == -1) return {};
  std::string failure = Flush();
  if (writer_ >= 0) {
    ::close(data_);
    int status = 0;
    while (::waitpid(writer_, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(report_);
    data_ = report_ = -1;
    writer_ = -1;
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
  handed_.clear();
  sent_rows_ = 0;
  failure_.clear();
  return failure;
}

}  // namespace vorn
