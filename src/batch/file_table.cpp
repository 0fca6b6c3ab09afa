// The file table: opening and emptying its slots, the bindings, and the reading and writing
// of each cycle.
#include "batch/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include "batch/value_file.h"
#include "model/csv_text.h"
#include "model/features.h"
#include "model/regular_file.h"
#include "model/utf8.h"

namespace vorn {

char file_name_array[max_files][max_file_name_bytes + 1] = {};
std::FILE* file_array[max_files] = {};
int16_t read_file[max_files] = {};
int16_t read_file_param[max_files] = {};
set* file_set_array[max_files] = {};
float* file_parameter_pointers_array[max_files][max_files] = {};
int16_t write_file_array[max_files][max_files] = {};

namespace {

// Where each reading stream stands between numbers (see value_reader).
value_reader file_readers[max_files];
// How the records of a writing file have fared. Records are written whole, one write each: a
// record the disk does not take is lost as a whole (a part that went through is cut off again),
// and the next one is tried as if nothing happened. A run of lost records is a gap.
struct record_state {
  std::string Line;       // the buffer records are formed in, kept from record to record
  int32_t Tried = 0;      // records tried since the file was opened
  int32_t Lost = 0;       // records lost
  int32_t FirstLost = 0;  // the cycles of the first and the last of them
  int32_t LastLost = 0;
  int32_t GapFirst = 0;  // the first cycle of the gap the file is in, if it is in one
  int Error = 0;         // why the last record was lost (errno)
  bool InGap = false;
  bool GapStartTold = false;  // the sink has told that the current gap began
  bool AllTold = true;        // every gap has been told, its beginning and its end

  void Reset() {
    Tried = Lost = FirstLost = LastLost = GapFirst = 0;
    Error = 0;
    InGap = GapStartTold = false;
    AllTold = true;
  }
};
record_state records[max_files];
// What a CSV file records: a column for each bound value, in binding order, each with its header
// name. The buffers are kept from record to record, so that recording allocates nothing once the
// first record has been formed.
struct csv_state {
  bool Active = false;         // the slot writes CSV
  bool Fixed = false;          // its first record was formed: it takes no more columns
  bool HeaderWritten = false;  // the header is in the file (or the file held something already)
  std::vector<std::string> Names;
  std::vector<const float*> Columns;
  std::vector<float> Values;  // one record's values
  std::string Header;         // the header row, formed with the first record
  std::string Text;           // the record being written

  void Reset() {
    Active = Fixed = HeaderWritten = false;
    Names.clear();
    Columns.clear();
    Header.clear();
  }
};
csv_state csv[max_files];
// The identity of the file in each slot (device and inode), so that one file is open only once
// whatever it is called: "data.txt", "./data.txt", a link.
struct file_identity {
  bool Known = false;
  dev_t Device = 0;
  ino_t Inode = 0;
};
file_identity identities[max_files];

file_identity IdentityOf(const struct stat& st) { return {true, st.st_dev, st.st_ino}; }

// The slot that holds the file of this identity; max_files when none does.
int SlotOfIdentity(const file_identity& id) {
  for (int f = 0; f < max_files; ++f) {
    const file_identity& held = identities[f];
    if (file_array[f] != nullptr && held.Known && held.Device == id.Device &&
        held.Inode == id.Inode)
      return f;
  }
  return max_files;
}
// Whether the sink has told that the reading file in slot f stopped at text that is no number,
// and the text it is told with (formed under the table's lock, told after it).
bool read_stop_told[max_files] = {};
// Room for the name, what was found (up to 16 bytes, each shown as at most 4) and the sentence.
char read_stop_text[max_files][max_file_name_bytes + 4 * 16 + 160] = {};
// The cycle a record belongs to, when the application points at its counter.
const int32_t* cycle_counter = nullptr;

// The streams and slots are changed only with this held, so that the end of the program on a
// signal (FlushAllFiles, from another thread) never meets a stream half opened or closed.
std::mutex file_table_mutex;

// A stream that this slot writes to.
bool IsWriting(int f) { return file_array[f] != nullptr && read_file[f] == 0; }

// Where losses are told; see SetFileMessageSink.
file_message_sink message_sink = nullptr;

// The name as the file system spells it: the name itself, UTF-8 as the table holds it, of any
// length.
struct file_path {
  explicit file_path(const char* name) : text(name) {}
  const char* text;
};

}  // namespace

bool HoldsFile(int f) { return f >= 0 && f < max_files && file_name_array[f][0] != '\0'; }

// The one opener of regular files, with the table's own check on top: not a file it holds.
std::FILE* OpenRegularFile(const char* name, open_mode mode) {
  static constexpr file_access access[] = {file_access::reading, file_access::writing,
                                           file_access::appending};
  static constexpr const char* stdio_mode[] = {"r", "w", "a"};
  const auto index = static_cast<std::size_t>(mode);
  const int fd = OpenRegular(name, access[index], [](const struct stat& st, const void*) {
    return SlotOfIdentity(IdentityOf(st)) == max_files;
  });
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, stdio_mode[index]);
  if (stream == nullptr) ::close(fd);
  return stream;
}

int SlotOfOpenFile(const char* name) {
  const file_path path(name);
  struct stat st;
  if (::stat(path.text, &st) != 0) return max_files;
  return SlotOfIdentity(IdentityOf(st));
}

int OpenSlotOf(const char* name) {
  const int f = FindFile(name);
  return f < max_files ? f : SlotOfOpenFile(name);
}

on_disk WhatIs(const char* name) {
  const file_path path(name);
  struct stat st;
  if (::stat(path.text, &st) == 0) return S_ISREG(st.st_mode) ? on_disk::file : on_disk::other;
  return ::lstat(path.text, &st) == 0 ? on_disk::file : on_disk::nothing;
}

void TakeSlot(int f, std::FILE* stream, int16_t reading, const std::string& name) {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  file_array[f] = stream;
  read_file[f] = reading;
  // CheckNewFile refuses longer names; the table never holds more than it has room for.
  const std::size_t n = FirstBytes(name, static_cast<std::size_t>(max_file_name_bytes)).size();
  std::memcpy(file_name_array[f], name.data(), n);
  file_name_array[f][n] = '\0';
  file_readers[f].Reset();
  records[f].Reset();
  read_stop_told[f] = false;
  struct stat st;
  const bool known = stream != nullptr && ::fstat(::fileno(stream), &st) == 0;
  identities[f] = known ? IdentityOf(st) : file_identity{};
  csv[f].Reset();
  csv[f].Active = stream != nullptr && reading == 0 && IsCsvName(name);
  // A file appended to that holds something already has its header, or is no CSV of ours.
  csv[f].HeaderWritten = known && st.st_size > 0;
}

namespace {

// Whether the file in slot f lost records: a write that failed, a flush that fails now, or a
// file that no longer has a name on disk.
file_loss FlushAndCheck(int f) {
  std::FILE* stream = file_array[f];
  if (stream == nullptr || read_file[f] != 0) return file_loss::none;
  if (records[f].Lost > 0 || std::fflush(stream) != 0 || std::ferror(stream) != 0)
    return file_loss::write_failed;
  struct stat st;
  if (::fstat(::fileno(stream), &st) == 0 && st.st_nlink == 0) return file_loss::removed;
  return file_loss::none;
}

}  // namespace

const char* LossText(file_loss loss) {
  switch (loss) {
    case file_loss::write_failed:
      return "Not every value could be written to the file (is the disk full?)!";
    case file_loss::removed: return "The file was removed while it was open: its values are lost!";
    case file_loss::none: break;
  }
  return "";
}

namespace {

// Whether the sink has told every gap of these records, the one the file is in too.
bool EverythingTold(const record_state& r) { return r.AllTold && !(r.InGap && !r.GapStartTold); }

// What the user has not been told of the losses of slot f: every lost cycle and why.
std::string UntoldLoss(int f, file_loss loss) {
  const record_state& r = records[f];
  if (loss == file_loss::removed) return LossText(loss);
  if (loss != file_loss::write_failed || EverythingTold(r)) return "";
  if (r.Lost == 0) return LossText(loss);
  char text[max_file_name_bytes + 200];
  std::snprintf(text, sizeof text,
                "%.*s: cycles %ld to %ld could not be written (%s): %ld %s lost!",
                max_file_name_bytes, file_name_array[f], static_cast<long>(r.FirstLost),
                static_cast<long>(r.LastLost), std::strerror(r.Error), static_cast<long>(r.Lost),
                r.Lost == 1 ? "record is" : "records are");
  return text;
}

}  // namespace

file_loss EmptySlot(int f, std::string* untold) {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  file_loss loss = FlushAndCheck(f);
  if (file_array[f] != nullptr && std::fclose(file_array[f]) != 0 && read_file[f] == 0 &&
      loss == file_loss::none)
    loss = file_loss::write_failed;
  if (untold != nullptr) *untold = UntoldLoss(f, loss);
  file_array[f] = nullptr;
  file_name_array[f][0] = '\0';
  read_file[f] = 0;
  read_file_param[f] = 0;
  file_set_array[f] = nullptr;
  for (int k = 0; k < max_files; ++k) {
    file_parameter_pointers_array[k][f] = nullptr;
    write_file_array[k][f] = 0;
  }
  file_readers[f].Reset();
  records[f].Reset();
  read_stop_told[f] = false;
  identities[f] = {};
  csv[f].Reset();
  return loss;
}

bool WriteErrorTold(int f) { return records[f].Lost > 0 && EverythingTold(records[f]); }

void SetFileMessageSink(file_message_sink sink) { message_sink = sink; }
void SetFileCycleCounter(const int32_t* counter) { cycle_counter = counter; }

namespace {

// Tells, through the sink, what changed in the losses of slot f since the last record: a gap
// that began (once, as soon as the sink can tell it) or one that ended.
void TellLosses(int f, bool gap_ended, int32_t gap_first, int32_t gap_last) {
  record_state& r = records[f];
  if (message_sink == nullptr) {
    if (gap_ended) r.AllTold = false;
    return;
  }
  char text[max_file_name_bytes + 200];
  if (gap_ended) {
    std::snprintf(text, sizeof text,
                  "%.*s takes its records again from cycle %ld: cycles %ld to %ld are lost.",
                  max_file_name_bytes, file_name_array[f], static_cast<long>(gap_last) + 1,
                  static_cast<long>(gap_first), static_cast<long>(gap_last));
    if (!message_sink(text)) r.AllTold = false;
  } else if (r.InGap && !r.GapStartTold) {
    std::snprintf(text, sizeof text,
                  "Cannot write to %.*s from cycle %ld on (%s): values are lost!",
                  max_file_name_bytes, file_name_array[f], static_cast<long>(r.GapFirst),
                  std::strerror(r.Error));
    r.GapStartTold = message_sink(text);
  }
}

// Writes one whole record to the stream of slot f, beside its stdio buffer (which stays empty):
// a record is in the file whole or not at all. What a failed write let through is cut off again,
// so the file ends with the last whole record. Returns 0 or why the record was lost (errno).
int WriteWhole(int f, std::string_view record) {
  const int fd = ::fileno(file_array[f]);
  std::size_t done = 0;
  int error = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  if (error != 0 && done > 0) {
    // The write moved the offset past what it wrote, in both modes (appending too).
    const off_t start = ::lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(done);
    if (start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
  }
  return error;
}

// Keeps the account of slot f's record of this cycle: written (error 0) or lost.
struct loss_change {
  bool GapEnded = false;
  int32_t GapFirst = 0;
  int32_t GapLast = 0;
};
loss_change Account(int f, int error) {
  record_state& r = records[f];
  ++r.Tried;
  const int32_t now = cycle_counter != nullptr ? *cycle_counter : r.Tried;
  loss_change change;
  if (error == 0) {
    if (r.InGap) {
      change = {true, r.GapFirst, r.LastLost};
      r.InGap = false;
      if (!r.GapStartTold) r.AllTold = false;
    }
    return change;
  }
  if (r.Lost++ == 0) r.FirstLost = now;
  r.LastLost = now;
  r.Error = error;
  if (!r.InGap) {
    r.InGap = true;
    r.GapFirst = now;
    r.GapStartTold = false;
  }
  return change;
}

// One feature of every unit of s, in member order.
void AddFeatureOfSet(record_line& line, set* s, int16_t feature) {
  for (int16_t i = 0; i < s->Length; ++i) line.Add(GetUnitParam(SetMember(s, i), feature));
}

// One CSV record of file f's columns, the header first while it is not in the file yet. A
// record without values is not written.
loss_change WriteCsvRecord(int f) {
  csv_state& c = csv[f];
  if (c.Columns.empty()) return {};
  if (!c.Fixed) {
    c.Fixed = true;
    AppendCsvHeader(c.Header, c.Names);
    c.Values.resize(c.Columns.size());
  }
  for (std::size_t i = 0; i < c.Columns.size(); ++i) c.Values[i] = *c.Columns[i];
  c.Text.clear();
  if (!c.HeaderWritten) c.Text += c.Header;
  AppendCsvRow(c.Text, c.Values.data(), c.Values.size());
  const int error = WriteWhole(f, c.Text);
  if (error == 0) c.HeaderWritten = true;
  return Account(f, error);
}

// One record of file f's bindings, written whole: its set's features when a set is bound, its
// single values otherwise. A record without values is not written.
loss_change WriteRecord(int f) {
  if (csv[f].Active) return WriteCsvRecord(f);
  record_line line(records[f].Line);
  if (set* s = file_set_array[f]) {
    for (int k = 0; k < max_files && write_file_array[k][f] != 0; ++k) {
      AddFeatureOfSet(line, s, static_cast<int16_t>(write_file_array[k][f] - 1));
    }
  } else {
    for (int k = 0; k < max_files && file_parameter_pointers_array[k][f] != nullptr; ++k)
      line.Add(*file_parameter_pointers_array[k][f]);
  }
  line.End();
  if (line.Count() == 0) return {};
  return Account(f, WriteWhole(f, line.Text()));
}

// A unit feature number that the model knows.
bool IsUnitFeature(int16_t feature) { return feature >= 0 && feature <= 4; }

}  // namespace

int FindFile(const char* filename) {
  const std::size_t n = std::strlen(filename);
  for (int f = 0; f < max_files; ++f)
    if (std::strncmp(file_name_array[f], filename, n) == 0) return f;
  return max_files;
}

int FFirstEmptySlotFileName() {
  for (int f = 0; f < max_files; ++f)
    if (file_name_array[f][0] == '\0') return f;
  return max_files;
}

int FindFirstEmptySlot(const char* filename) {
  const int f = FindFile(filename);
  if (f >= max_files) return max_files;
  for (int k = 0; k < max_files; ++k)
    if (file_parameter_pointers_array[k][f] == nullptr) return k;
  return max_files;
}

int FindFirstEmptySlotWriteFile(const char* filename) {
  const int f = FindFile(filename);
  if (f >= max_files) return max_files;
  for (int k = 0; k < max_files; ++k)
    if (write_file_array[k][f] == 0) return k;
  return max_files;
}

name_refusal CheckNewFile(const std::string& name) {
  if (name.empty()) return name_refusal::no_name;
  if (CharacterCount(name) > static_cast<std::size_t>(max_file_name)) return name_refusal::too_long;
  if (name.find('\0') != std::string::npos) return name_refusal::bad_path;
  if (OpenSlotOf(name.c_str()) < max_files) return name_refusal::open_already;
  if (FFirstEmptySlotFileName() >= max_files) return name_refusal::table_full;
  return name_refusal::none;
}

const char* RefusalText(name_refusal refusal) {
  switch (refusal) {
    case name_refusal::no_name: return "No filename specified!";
    case name_refusal::too_long: return "File name is too long: at most 99 characters!";
    case name_refusal::bad_path: return "Path of file is wrong!";
    case name_refusal::table_full: return "Ten files are open already. Close one first!";
    case name_refusal::none:
    case name_refusal::open_already: break;
  }
  return "";
}

// CSV files.

bool IsCsvName(std::string_view name) { return name.ends_with(".csv"); }

bool WritesCsv(int f) { return HoldsFile(f) && csv[f].Active; }

bool ColumnsFixed(int f) { return WritesCsv(f) && csv[f].Fixed; }

std::string ColumnsFixedText(int f) {
  const std::string name = HoldsFile(f) ? file_name_array[f] : "";
  return "The columns of " + name +
         " were fixed by its first record; close and open it again to bind more.";
}

const std::vector<std::string>& CsvColumnNames(int f) {
  static const std::vector<std::string> none;
  return f >= 0 && f < max_files ? csv[f].Names : none;
}

// Binding.

bool BindValueToFile(const char* filename, float* value, std::string_view column) {
  const int f = FindFile(filename);
  const int k = FindFirstEmptySlot(filename);
  if (value == nullptr || !HoldsFile(f) || k >= max_files || ColumnsFixed(f)) return false;
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  file_parameter_pointers_array[k][f] = value;
  if (csv[f].Active) {
    csv[f].Names.emplace_back(column);
    csv[f].Columns.push_back(value);
  }
  return true;
}

bool BindSetFeatureToFile(const char* filename, set* s, int16_t feature) {
  const int f = FindFile(filename);
  if (s == nullptr || !IsUnitFeature(feature) || !HoldsFile(f) || ColumnsFixed(f)) return false;
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  if (read_file[f] == 1) {
    read_file_param[f] = feature;
    file_set_array[f] = s;
    return true;
  }
  const int k = FindFirstEmptySlotWriteFile(filename);
  if (k >= max_files) return false;
  write_file_array[k][f] = static_cast<int16_t>(feature + 1);
  file_set_array[f] = s;
  if (csv[f].Active) {
    // As a batch run names each unit's feature: "InputSet:0:Output".
    const std::string set_name = s->Name != nullptr ? s->Name : "";
    for (int16_t i = 0; i < s->Length; ++i) {
      csv[f].Names.push_back(set_name + ":" + std::to_string(i) + ":" +
                             unit_feature_names[feature]);
      csv[f].Columns.push_back(GetUnitParamPointer(SetMember(s, i), feature));
    }
  }
  return true;
}

bool WritePatternToFile(const char* filename, set* s) {
  const int f = FindFile(filename);
  if (s == nullptr || f >= max_files || !IsWriting(f) || csv[f].Active) return false;
  loss_change change;
  {
    const std::lock_guard<std::mutex> lock(file_table_mutex);
    record_line line(records[f].Line);
    AddFeatureOfSet(line, s, 0);
    line.End();
    if (line.Count() > 0) change = Account(f, WriteWhole(f, line.Text()));
  }
  TellLosses(f, change.GapEnded, change.GapFirst, change.GapLast);
  return true;
}

bool ReadPatternFromFile(const char* filename, set* s) {
  const int f = FindFile(filename);
  if (s == nullptr || f >= max_files || file_array[f] == nullptr || read_file[f] != 1) return false;
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  // A unit whose number cannot be read takes the number read last in this pattern; before the
  // first number, units keep their Output.
  bool any = false;
  float last = 0.0f;
  for (int16_t i = 0; i < s->Length; ++i) {
    float value;
    if (ReadValue(file_array[f], file_readers[f], &value)) {
      last = value;
      any = true;
    }
    if (any) PutUnitParam(SetMember(s, i), 0, last);
  }
  EndOfRecord(file_array[f], file_readers[f]);
  return true;
}

// The per-cycle passes.

namespace {

// After a number could not be read from the reading file in slot f: whether the stream stands at
// text that is no number (rather than at its end), and if so the text that tells where and what.
bool DescribeStop(int f) {
  std::FILE* stream = file_array[f];
  const value_reader& reader = file_readers[f];
  const long here = std::ftell(stream);
  char found[16];
  std::size_t n = 0;
  if (reader.PendingLength > 0) {
    n = std::min(reader.PendingLength, sizeof found);
    std::memcpy(found, reader.Pending, n);
  } else {
    for (int c; n < sizeof found && (c = std::getc(stream)) != EOF && !std::isspace(c);)
      found[n++] = static_cast<char>(c);
    std::clearerr(stream);
    if (here >= 0) std::fseek(stream, here, SEEK_SET);
    if (n == 0) return false;  // the end of the file: it starts over
  }
  // What was found, as it can be shown: printable characters as they are, others in hexadecimal.
  char shown[4 * sizeof found + 1];
  char* out = shown;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(found[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      *out++ = static_cast<char>(c);
    } else {
      out += std::snprintf(out, 5, "\\x%02x", c);
    }
  }
  *out = '\0';
  const long at = here < 0 ? -1 : here - static_cast<long>(reader.PendingLength);
  std::snprintf(read_stop_text[f], sizeof read_stop_text[f],
                "No number in %.*s at byte %ld (found \"%s\"): it gives no more values, and what "
                "it fed keeps its values.",
                max_file_name_bytes, file_name_array[f], at, shown);
  return true;
}

// Tells, once, what a reading file stopped at; false when it is still to be told.
void TellReadStop(int f) {
  if (message_sink != nullptr && message_sink(read_stop_text[f])) read_stop_told[f] = true;
}

}  // namespace

void ReadFiles() {
  bool stopped[max_files] = {};
  {
    const std::lock_guard<std::mutex> lock(file_table_mutex);
    for (int f = 0; f < max_files; ++f) {
      set* s = file_set_array[f];
      if (file_array[f] == nullptr || read_file[f] != 1 || s == nullptr) continue;
      // A unit whose number cannot be read keeps its feature: nothing is made up for it.
      bool all_read = true;
      for (int16_t i = 0; i < s->Length; ++i) {
        float value;
        if (ReadValue(file_array[f], file_readers[f], &value))
          PutUnitParam(SetMember(s, i), read_file_param[f], value);
        else
          all_read = false;
      }
      if (!all_read && !read_stop_told[f]) stopped[f] = DescribeStop(f);
      EndOfRecord(file_array[f], file_readers[f]);
    }
  }
  for (int f = 0; f < max_files; ++f)
    if (stopped[f]) TellReadStop(f);
}

void WriteFiles() {
  // Told after the table is let go: telling may let the display catch up.
  loss_change changes[max_files];
  {
    const std::lock_guard<std::mutex> lock(file_table_mutex);
    for (int f = 0; f < max_files; ++f)
      if (IsWriting(f)) changes[f] = WriteRecord(f);
  }
  for (int f = 0; f < max_files; ++f) {
    if (IsWriting(f) && (records[f].InGap || changes[f].GapEnded))
      TellLosses(f, changes[f].GapEnded, changes[f].GapFirst, changes[f].GapLast);
  }
}

void FlushAllFiles() {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  for (int f = 0; f < max_files; ++f)
    if (IsWriting(f)) std::fflush(file_array[f]);
}

std::vector<std::string> CloseFilesTellingLosses() {
  std::vector<std::string> untold;
  for (int f = 0; f < max_files; ++f) {
    if (file_array[f] == nullptr) continue;
    char name[max_file_name_bytes + 1];
    std::memcpy(name, file_name_array[f], sizeof name);
    std::string text;
    const file_loss loss = EmptySlot(f, &text);
    if (loss == file_loss::removed) text = std::string(name) + ": " + text;
    if (!text.empty()) untold.push_back(std::move(text));
  }
  return untold;
}

void CloseAllFiles() {
  for (const std::string& text : CloseFilesTellingLosses())
    std::fprintf(stderr, "vorn: %s\n", text.c_str());
}

void ResetFileTable() {
  for (int f = 0; f < max_files; ++f) EmptySlot(f);
}

}  // namespace vorn
