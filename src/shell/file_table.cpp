#include "shell/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "model/features.h"
#include "shell/value_file.h"

namespace vorn {

char file_name_array[max_files][max_file_name + 1] = {};
std::FILE* file_array[max_files] = {};
int16_t read_file[max_files] = {};
int16_t read_file_param[max_files] = {};
set* file_set_array[max_files] = {};
float* file_parameter_pointers_array[max_files][max_files] = {};
int16_t write_file_array[max_files][max_files] = {};

namespace {

// Where each reading stream stands between numbers (see value_reader).
value_reader file_readers[max_files];
// Whether a write error of the file in slot f has been told in the Messages list already.
bool write_error_told[max_files] = {};

// The streams and slots are changed only with this held, so that the end of the program on a
// signal (FlushAllFiles, from another thread) never meets a stream half opened or closed.
std::mutex file_table_mutex;

// A stream that this slot writes to.
bool IsWriting(int f) { return file_array[f] != nullptr && read_file[f] == 0; }

// Where losses are told; see SetFileMessageSink.
file_message_sink message_sink = nullptr;

// The name as the file system spells it. The table holds Latin-1, one byte per character; the
// file system names files in UTF-8, so every byte from 0x80 up becomes two.
struct file_path {
  explicit file_path(const char* name) {
    char* out = text;
    for (const unsigned char* in = reinterpret_cast<const unsigned char*>(name); *in; ++in) {
      if (*in < 0x80) {
        *out++ = static_cast<char>(*in);
      } else {
        *out++ = static_cast<char>(0xC0 | (*in >> 6));
        *out++ = static_cast<char>(0x80 | (*in & 0x3F));
      }
    }
    *out = '\0';
  }
  char text[2 * max_file_name + 1];
};

}  // namespace

bool HoldsFile(int f) { return f >= 0 && f < max_files && file_name_array[f][0] != '\0'; }

// The open does not block, and what was opened is checked before it is used.
std::FILE* OpenRegularFile(const char* name, open_mode mode) {
  const file_path path(name);
  struct stat st;
  if (::stat(path.text, &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = ENODEV;
    return nullptr;
  }
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const char* stdio_mode = "r";
  switch (mode) {
    case open_mode::reading: flags |= O_RDONLY; break;
    case open_mode::writing:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      stdio_mode = "w";
      break;
    case open_mode::appending:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      stdio_mode = "a";
      break;
  }
  const int fd = ::open(path.text, flags, 0666);
  if (fd < 0) return nullptr;
  // Something else may have taken the name since the test above.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENODEV;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = ::fdopen(fd, stdio_mode);
  if (stream == nullptr) ::close(fd);
  return stream;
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
  std::memcpy(file_name_array[f], name.c_str(), name.size() + 1);
  file_readers[f].Reset();
  write_error_told[f] = false;
}

namespace {

// Whether the file in slot f lost records: a write that failed, a flush that fails now, or a
// file that no longer has a name on disk.
file_loss FlushAndCheck(int f) {
  std::FILE* stream = file_array[f];
  if (stream == nullptr || read_file[f] != 0) return file_loss::none;
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) return file_loss::write_failed;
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

file_loss EmptySlot(int f) {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  file_loss loss = FlushAndCheck(f);
  if (file_array[f] != nullptr && std::fclose(file_array[f]) != 0 && read_file[f] == 0 &&
      loss == file_loss::none)
    loss = file_loss::write_failed;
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
  write_error_told[f] = false;
  return loss;
}

bool WriteErrorTold(int f) { return write_error_told[f]; }

void SetFileMessageSink(file_message_sink sink) { message_sink = sink; }

namespace {

// Tells once, through the sink, that a file stopped taking its records. While the sink cannot
// tell it, it is told when it can, or when the file is closed.
void TellWriteError(int f) {
  if (write_error_told[f] || message_sink == nullptr) return;
  char text[max_file_name + 64];
  std::snprintf(text, sizeof text, "Cannot write to %.*s: values are lost!", max_file_name,
                file_name_array[f]);
  write_error_told[f] = message_sink(text);
}

// One feature of every unit of s, in member order.
void AddFeatureOfSet(record_line& line, set* s, int16_t feature) {
  for (int16_t i = 0; i < s->Length; ++i) line.Add(GetUnitParam(SetMember(s, i), feature));
}

// One record of file f's bindings: its set's features when a set is bound, its single values
// otherwise. Returns false when the stream did not take it all.
bool WriteRecord(int f) {
  record_line line(file_array[f]);
  if (set* s = file_set_array[f]) {
    for (int k = 0; k < max_files && write_file_array[k][f] != 0; ++k) {
      AddFeatureOfSet(line, s, static_cast<int16_t>(write_file_array[k][f] - 1));
    }
  } else {
    for (int k = 0; k < max_files && file_parameter_pointers_array[k][f] != nullptr; ++k)
      line.Add(*file_parameter_pointers_array[k][f]);
  }
  return line.End();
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
  if (name.size() > static_cast<std::size_t>(max_file_name)) return name_refusal::too_long;
  if (name.find('\0') != std::string::npos) return name_refusal::bad_path;
  if (FindFile(name.c_str()) < max_files) return name_refusal::open_already;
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

// Binding.

bool BindValueToFile(const char* filename, float* value) {
  const int f = FindFile(filename);
  const int k = FindFirstEmptySlot(filename);
  if (value == nullptr || !HoldsFile(f) || k >= max_files) return false;
  file_parameter_pointers_array[k][f] = value;
  return true;
}

bool BindSetFeatureToFile(const char* filename, set* s, int16_t feature) {
  const int f = FindFile(filename);
  if (s == nullptr || !IsUnitFeature(feature) || !HoldsFile(f)) return false;
  if (read_file[f] == 1) {
    read_file_param[f] = feature;
    file_set_array[f] = s;
    return true;
  }
  const int k = FindFirstEmptySlotWriteFile(filename);
  if (k >= max_files) return false;
  write_file_array[k][f] = static_cast<int16_t>(feature + 1);
  file_set_array[f] = s;
  return true;
}

bool WritePatternToFile(const char* filename, set* s) {
  const int f = FindFile(filename);
  if (s == nullptr || f >= max_files || !IsWriting(f)) return false;
  bool written;
  {
    const std::lock_guard<std::mutex> lock(file_table_mutex);
    record_line line(file_array[f]);
    AddFeatureOfSet(line, s, 0);
    written = line.End();
  }
  if (!written) TellWriteError(f);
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

void ReadFiles() {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  for (int f = 0; f < max_files; ++f) {
    set* s = file_set_array[f];
    if (file_array[f] == nullptr || read_file[f] != 1 || s == nullptr) continue;
    // A unit whose number cannot be read keeps its feature: nothing is made up for it.
    for (int16_t i = 0; i < s->Length; ++i) {
      float value;
      if (ReadValue(file_array[f], file_readers[f], &value))
        PutUnitParam(SetMember(s, i), read_file_param[f], value);
    }
    EndOfRecord(file_array[f], file_readers[f]);
  }
}

void WriteFiles() {
  // Told after the table is let go: telling may let the display catch up.
  bool failed[max_files] = {};
  {
    const std::lock_guard<std::mutex> lock(file_table_mutex);
    for (int f = 0; f < max_files; ++f) failed[f] = IsWriting(f) && !WriteRecord(f);
  }
  for (int f = 0; f < max_files; ++f)
    if (failed[f]) TellWriteError(f);
}

void FlushAllFiles() {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  for (int f = 0; f < max_files; ++f)
    if (IsWriting(f)) std::fflush(file_array[f]);
}

void CloseAllFiles() {
  for (int f = 0; f < max_files; ++f) {
    if (file_array[f] == nullptr) continue;
    char name[max_file_name + 1];
    std::memcpy(name, file_name_array[f], sizeof name);
    const file_loss loss = EmptySlot(f);
    if (loss != file_loss::none) std::fprintf(stderr, "vorn: %s: %s\n", name, LossText(loss));
  }
}

void ResetFileTable() {
  for (int f = 0; f < max_files; ++f) EmptySlot(f);
}

}  // namespace vorn
