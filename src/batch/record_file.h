#pragma once
// A file of records (a recording's rows), so written that whatever stops the program (SIGKILL at
// any moment, a full disk) the file holds whole records only.
//
// A write() to a file is not whole when the program is killed in it: the system copies a long
// write page by page and gives up between pages. So records are handed, in whole records, to a
// small writer process of the file's own (forked at the first record), which writes whole
// records only and, should the program end in the middle of handing one over, drops that one.
// A write the disk takes only in part is cut back to the records before it, and the loss is told,
// naming the cycles of the records lost. The writer holds a lock on the file (flock) until it
// has written all it was given: a run that opens the file again (resuming it) waits for it,
// briefly, and a file written by another run is refused as busy. Files are opened through the
// one opener of regular files (model/regular_file.h).

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "model/regular_file.h"

namespace vorn {

class record_file {
 public:
  record_file() = default;
  record_file(const record_file&) = delete;
  record_file& operator=(const record_file&) = delete;
  ~record_file();

  // Opens path for writing (emptied) or appending, holding `rows` records already; "" or
  // "cannot open PATH: why" ("it is no regular file" for a device, a pipe or a directory).
  std::string Open(const std::string& path, file_access access, int64_t rows = 0);
  // Cuts the file opened for appending to its first `bytes` bytes, before any record is added.
  std::string CutTo(int64_t bytes);
  // One whole record's text (ending in a line end), made after the cycle `cycle` (0: not known).
  void Add(std::string_view record, int64_t cycle = 0) { Add(record, cycle, 1); }
  // A header: written as a record is, counted as none.
  void AddHeader(std::string_view header) { Add(header, 0, 0); }
  // Waits until every record added is in the file; "" or the first loss since opening, which
  // stays told until Close.
  std::string Flush();
  std::string Close();

  bool IsOpen() const { return fd_ != -1; }
  bool Failed() const { return !failure_.empty(); }  // a loss is known
  const std::string& Path() const { return path_; }
  int64_t Rows() const { return rows_ + sent_rows_ + pending_rows_; }  // written or on the way
  int64_t Bytes() const { return written_; }                           // in the file
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  struct handed {     // records handed to the writer and not yet known to be written
    int64_t End = 0;  // the file's length once they are
    int64_t Rows = 0;
    int64_t FirstCycle = 0, LastCycle = 0;
  };

  void Add(std::string_view text, int64_t cycle, int rows);
  bool StartWriter();
  void Hand();  // hands what is gathered to the writer
  // Takes the writer's reports; with wait, until every record handed over is accounted for.
  void TakeReports(bool wait);
  void Lose(int number, const handed& first);

  int fd_ = -1;      // the file until the writer starts, then -2 (the writer holds it); -1: closed
  int data_ = -1;    // to the writer
  int report_ = -1;  // from the writer: the file's length after each write, or -errno
  pid_t writer_ = -1;
  std::string path_;
  std::string pending_;  // whole records not yet handed over
  int64_t pending_rows_ = 0;
  int64_t first_cycle_ = 0, last_cycle_ = 0;  // of the records pending
  std::deque<handed> handed_;
  int64_t sent_ = 0;  // the file's length once every record handed over is written
  int64_t sent_rows_ = 0;
  int64_t rows_ = 0;          // records in the file
  int64_t written_ = 0;       // its length
  std::vector<char> buffer_;  // the writer's, made before it is forked
  std::string failure_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace vorn
