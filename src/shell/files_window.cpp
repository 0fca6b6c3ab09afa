#include "shell/files_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "model/features.h"
#include "model/registry.h"
#include "shell/message_channel.h"
#include "shell/texts.h"
#include "shell/value_file.h"
#include "shell/window_registry.h"

namespace vorn {

char file_name_array[max_files][max_file_name + 1] = {};
std::FILE* file_array[max_files] = {};
int16_t read_file[max_files] = {};
int16_t read_file_param[max_files] = {};
set* file_set_array[max_files] = {};
float* file_parameter_pointers_array[max_files][max_files] = {};
int16_t write_file_array[max_files][max_files] = {};
TEdit* EditFiles = nullptr;
TComboBox* ComboParameters = nullptr;

namespace {

// Where each reading stream stands between numbers (see value_reader).
value_reader file_readers[max_files];
// Whether a write error of the file in slot f has been told in the Messages list already.
bool write_error_told[max_files] = {};

// The streams and slots are changed only with this held, so that the end of the program on a
// signal (FlushAllFiles, from another thread) never meets a stream half opened or closed.
std::mutex file_table_mutex;

// A slot that holds a file; only such a slot takes bindings. FindFile("") gives slot 0 even
// when it is free, and a binding made there would belong to whichever file is opened next.
bool HoldsFile(int f) { return f >= 0 && f < max_files && file_name_array[f][0] != '\0'; }

// A stream that this slot writes to.
bool IsWriting(int f) { return file_array[f] != nullptr && read_file[f] == 0; }

void Tell(TWindow* window, const char* text, const char* caption) {
  MessageBox(window != nullptr ? window->HWindow : 0, text, caption, mb_ok);
}
void TellError(TWindow* window, const char* text) { Tell(window, text, "Error"); }

// The name as the file system spells it. The controls hold Latin-1, one byte per character; the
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

enum class open_mode { reading, writing, appending };

constexpr const char* not_a_file = "Not a file: a directory, device or pipe cannot be used!";

// Opens a regular file only: a directory, device or pipe is refused without waiting for it
// (the open does not block, and what was opened is checked before it is used). Null when the
// file cannot be opened or is no regular file; errno then tells why (ENODEV: not a regular file).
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

// What is on disk under a name: nothing, a regular file (or a link, even one leading nowhere),
// or something that is no file.
enum class on_disk { nothing, file, other };
on_disk WhatIs(const char* name) {
  const file_path path(name);
  struct stat st;
  if (::stat(path.text, &st) == 0) return S_ISREG(st.st_mode) ? on_disk::file : on_disk::other;
  return ::lstat(path.text, &st) == 0 ? on_disk::file : on_disk::nothing;
}

// Puts an opened stream into the free slot f.
void TakeSlot(int f, std::FILE* stream, int16_t reading, const std::string& name) {
  const std::lock_guard<std::mutex> lock(file_table_mutex);
  file_array[f] = stream;
  read_file[f] = reading;
  std::memcpy(file_name_array[f], name.c_str(), name.size() + 1);
  file_readers[f].Reset();
  write_error_told[f] = false;
}

// Whether the file in slot f lost records: a write that failed, a flush that fails now, or a
// file that no longer has a name on disk.
enum class file_loss { none, write_failed, removed };
file_loss FlushAndCheck(int f) {
  std::FILE* stream = file_array[f];
  if (stream == nullptr || read_file[f] != 0) return file_loss::none;
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) return file_loss::write_failed;
  struct stat st;
  if (::fstat(::fileno(stream), &st) == 0 && st.st_nlink == 0) return file_loss::removed;
  return file_loss::none;
}

const char* LossText(file_loss loss) {
  switch (loss) {
    case file_loss::write_failed:
      return "Not every value could be written to the file (is the disk full?)!";
    case file_loss::removed: return "The file was removed while it was open: its values are lost!";
    case file_loss::none: break;
  }
  return "";
}

// Closes slot f and empties it; returns what became of the file's records.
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

// Tells once, in the Messages list, that a file stopped taking its records. While no Messages
// window is open there is no list to tell it in: it is told when one is, or at "Close".
void TellWriteError(int f) {
  if (write_error_told[f] || MessageWind == nullptr) return;
  write_error_told[f] = true;
  char text[max_file_name + 64];
  std::snprintf(text, sizeof text, "Cannot write to %.*s: values are lost!", max_file_name,
                file_name_array[f]);
  SetMessage(text);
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

void FileOpenMessage(TWindow* window, int f) {
  Tell(window,
       read_file[f] == 1 ? "File was already open for reading!"
                         : "File was already open for writing!",
       "Warning");
}

std::FILE* FileWrite(const char* filename, TWindow* window, int16_t write) {
  if (*filename == '\0') {
    TellError(window, "No filename specified!");
    return nullptr;
  }
  const on_disk there = WhatIs(filename);
  if (there == on_disk::other) {
    TellError(window, not_a_file);
    return nullptr;
  }
  // The question is asked for any file of that name, readable or not.
  if (write == 1 && there == on_disk::file) {
    const int answer = MessageBox(window != nullptr ? window->HWindow : 0,
                                  "    File exists already. \nDo you want to overwrite it?",
                                  "Warning", mb_yes_no | mb_icon_question);
    if (answer != id_yes) return nullptr;
  }
  std::FILE* stream =
      OpenRegularFile(filename, write == 1 ? open_mode::writing : open_mode::appending);
  if (stream == nullptr) {
    TellError(window, errno == ENODEV ? not_a_file : "Path of file is wrong!");
  }
  return stream;
}

std::string FileNameField() { return TextOf(EditFiles); }

namespace {

// The checks before a file is opened: a name that the table can hold, not open already, a free
// slot. Each refusal is told; nothing on disk has been touched by then.
bool MayOpen(TWindow* window, const std::string& name) {
  if (name.empty()) {
    TellError(window, "No filename specified!");
    return false;
  }
  if (name.size() > static_cast<std::size_t>(max_file_name)) {
    TellError(window, "File name is too long: at most 99 characters!");
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    TellError(window, "Path of file is wrong!");
    return false;
  }
  const int f = FindFile(name.c_str());
  if (f < max_files) {
    FileOpenMessage(window, f);
    return false;
  }
  if (FFirstEmptySlotFileName() >= max_files) {
    TellError(window, "Ten files are open already. Close one first!");
    return false;
  }
  return true;
}

}  // namespace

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

void store_parameters_for_file_output() {
  const std::string name = FileNameField();
  const std::string chosen = TextOf(ComboParameters);
  if (chosen.empty()) return;
  float* variable = nullptr;
  for (int16_t i = 0; i < max_parameters && up_installed[i] == 1; ++i)
    if (up_names[i] != nullptr && chosen == up_names[i]) variable = up[i];
  if (variable == nullptr) return;
  TWindow* window = FilesWind;
  if (!HoldsFile(FindFile(name.c_str()))) {
    TellError(window, "File is not open!");
    return;
  }
  if (!BindValueToFile(name.c_str(), variable))
    TellError(window, "This file records 10 values already!");
}

// The Files window.

FilesWindow::FilesWindow(TWindow* parent, std::string_view title) : TWindow(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 240;
  Attr.H = 176;
  MakeChild<TStatic>(-1, "File name:", 5, 8, 70, 24);
  MakeChild<TStatic>(-1, "Parameter:", 5, 38, 70, 24);
  edit_files_ = MakeChild<TEdit>(id_name, "", 80, 5, 100, 24, 199);
  combo_parameters_ =
      MakeChild<TComboBox>(id_parameter, 80, 38, 100, 24, combo_kind::drop_down_list, 39);
  MakeChild<TButton>(id_open_reading, "Open for reading", 5, 74, 120, 25, true);
  MakeChild<TButton>(id_open_writing, "Open for writing", 5, 100, 120, 25, true);
  MakeChild<TButton>(id_open_appending, "Open for appending", 5, 126, 140, 25, true);
  MakeChild<TButton>(id_bind, "File", 183, 38, 50, 25, true);
  MakeChild<TButton>(id_close, "Close", 127, 74, 60, 25, true);
  OnControl(id_open_reading, &FilesWindow::OpenFileForReading);
  OnControl(id_open_writing, &FilesWindow::OpenFileForWriting);
  OnControl(id_open_appending, &FilesWindow::OpenFileForAppending);
  OnControl(id_bind, &FilesWindow::BindFile);
  OnControl(id_close, &FilesWindow::CloseFile);
}

FilesWindow::~FilesWindow() { Forget(); }

void FilesWindow::Forget() {
  if (EditFiles == edit_files_) {
    EditFiles = nullptr;
    ComboParameters = nullptr;
  }
  if (FilesWind == this) FilesWind = nullptr;
  filewindow_open = 0;
}

void FilesWindow::SetupWindow() {
  TWindow::SetupWindow();
  for (int16_t i = 0; i < max_parameters && up_installed[i] == 1; ++i)
    combo_parameters_->AddString(up_names[i] != nullptr ? up_names[i] : "");
  EditFiles = edit_files_;
  ComboParameters = combo_parameters_;
}

void FilesWindow::WMDestroy(TMessage&) { Forget(); }

void FilesWindow::OpenFileForReading(TMessage&) {
  const std::string name = TextOf(edit_files_);
  if (!MayOpen(this, name)) return;
  std::FILE* stream = OpenRegularFile(name.c_str(), open_mode::reading);
  if (stream == nullptr) {
    // Whatever else keeps a file from being read gets the one answer this window gives.
    TellError(this, errno == ENODEV ? not_a_file : "File does not exist yet!");
    return;
  }
  TakeSlot(FFirstEmptySlotFileName(), stream, 1, name);
}

void FilesWindow::OpenFileForWriting(TMessage&) { OpenForWritingOrAppending(1); }

void FilesWindow::OpenFileForAppending(TMessage&) { OpenForWritingOrAppending(0); }

void FilesWindow::OpenForWritingOrAppending(int16_t write) {
  const std::string name = TextOf(edit_files_);
  if (!MayOpen(this, name)) return;
  std::FILE* stream = FileWrite(name.c_str(), this, write);
  if (stream == nullptr) return;
  TakeSlot(FFirstEmptySlotFileName(), stream, 0, name);
}

void FilesWindow::CloseFile(TMessage&) {
  const std::string name = TextOf(edit_files_);
  const int f = FindFile(name.c_str());
  if (f >= max_files) return;
  // A loss the Messages list has told already is not told again.
  const bool told = write_error_told[f];
  const file_loss loss = EmptySlot(f);
  if (loss != file_loss::none && !told) TellError(this, LossText(loss));
}

void FilesWindow::BindFile(TMessage&) { store_parameters_for_file_output(); }

void ResetFileTable() {
  for (int f = 0; f < max_files; ++f) EmptySlot(f);
  EditFiles = nullptr;
  ComboParameters = nullptr;
}

}  // namespace vorn
