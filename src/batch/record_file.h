#pragma once
// A file of records (a recording's rows), written whole records at a time, so that whatever
// stops the program (SIGKILL at any moment, a full disk) the file holds whole records only.
//
// Records are gathered and handed to the system in one write() of whole records, a write never
// crossing the boundary of a 4 KiB page of the file unless one record does: a kill between the
// pages of a longer write could leave part of it. A write the disk takes only in part is cut back
// to the records before it, and the loss is kept to be told, naming the cycles of the records
// lost. Files are opened through the one opener of regular files (model/regular_file.h).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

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
  // One whole record's text, made after the cycle `cycle` (0: not known).
  void Add(std::string_view record, int64_t cycle = 0) { Add(record, cycle, 1); }
  // A header: written as a record is, counted as none.
  void AddHeader(std::string_view header) { Add(header, 0, 0); }
  // Writes what is gathered; "" or the first loss since opening, which stays told until Close.
  std::string Flush();
  std::string Close();

  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return !failure_.empty(); }
  const std::string& Path() const { return path_; }
  int64_t Rows() const { return rows_ + pending_rows_; }  // in the file, or gathered for it
  int64_t Bytes() const { return offset_; }               // in the file
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  void Add(std::string_view text, int64_t cycle, int rows);
  void Write();

  int fd_ = -1;
  std::string path_;
  std::string pending_;  // whole records not yet written
  int64_t pending_rows_ = 0;
  int64_t first_cycle_ = 0, last_cycle_ = 0;  // of the records pending
  int64_t rows_ = 0;                          // records in the file
  int64_t offset_ = 0;                        // its length
  std::string failure_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace vorn
