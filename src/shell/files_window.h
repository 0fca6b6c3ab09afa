#pragma once
// The file table, the Files window that opens and closes files and binds parameters to them, and
// the per-cycle reading and writing of value files.
//
// Value files are plain text: one record per line, each number written "%7.5f " (the last one
// too), then a line end; they are read as a stream of numbers in any layout. A file is addressed
// by the name it was opened under, or any beginning of it (FindFile).
//
// Names are opened as typed: a relative name is taken from the working directory; the same file
// under two names ("data.txt", "./data.txt") gets two streams. The fields hold Latin-1 and the
// file system spells names in UTF-8, so a name is converted when it is opened. Only regular
// files are opened, without ever waiting on a pipe or device. The line end written is "\n".

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/limits.h"
#include "model/records.h"
#include "platform/platform.h"

namespace vorn {

class FilesWindow;

// The longest name the table holds; a longer one is refused, never cut to a different path.
inline constexpr int max_file_name = 99;

// The file table: slot f of each array belongs to the file in slot f. An empty name marks a free
// slot. Value slots and feature slots fill from 0 and are emptied all together by "Close".
extern char file_name_array[max_files][max_file_name + 1];
extern std::FILE* file_array[max_files];
extern int16_t read_file[max_files];        // 1: open for reading; 0: for writing or appending
extern int16_t read_file_param[max_files];  // reading files: the unit feature that receives values
extern set* file_set_array[max_files];      // the set bound to the file, or null
// [k][f]: value slot k of file f, the address of a float written every cycle, or null.
extern float* file_parameter_pointers_array[max_files][max_files];
// [k][f]: feature slot k of file f, unit feature number + 1 written every cycle; 0 = free.
extern int16_t write_file_array[max_files][max_files];

// The Files window's controls while it is open, null otherwise (it exists at most once).
extern TEdit* EditFiles;            // file name
extern TComboBox* ComboParameters;  // parameter to bind

// Lookups; 10 means no slot qualifies.
int FindFile(const char* filename);  // first slot whose name begins with filename; "" gives 0
int FFirstEmptySlotFileName();
int FindFirstEmptySlot(const char* filename);           // first free value slot of that file
int FindFirstEmptySlotWriteFile(const char* filename);  // first free feature slot of that file

// Tells that the file in slot f is open already, and in which direction ("Warning").
void FileOpenMessage(TWindow* window, int f);
// Opens a file for writing (write 1: after asking whether to overwrite a file of that name,
// readable or not) or appending (write 0). Only regular files are opened; every failure is told in
// an "Error" box owned by window, and null is returned.
std::FILE* FileWrite(const char* filename, TWindow* window, int16_t write);
// The Files window's "File": binds the parameter chosen in ComboParameters to the file named in
// EditFiles. A file not open, or one that records 10 values already, is told in an "Error" box.
void store_parameters_for_file_output();

// The whole text of the Files window's file-name field, or "" when no Files window is open.
std::string FileNameField();

// Binding operations for the control windows. Each binds nothing and returns false when the
// file is not in the table, the slot it needs is full, or what is bound is null.
// A single value, written every cycle by a file open for writing.
bool BindValueToFile(const char* filename, float* value);
// A feature (0..4) of every unit of s: read every cycle from a reading file into that feature
// (replacing its previous binding), or written every cycle to a writing file. The file then
// holds s for all its set features.
bool BindSetFeatureToFile(const char* filename, set* s, int16_t feature);
// One pattern line of s's Outputs, written at the stream's position ("Pattern to file"). A file
// open for reading is not written.
bool WritePatternToFile(const char* filename, set* s);
// One pattern read into s's Outputs, then the end-of-record step ("Pattern from file"). A unit
// whose number cannot be read takes the number read last in this pattern; units before the
// first number read keep their Output. A file not open for reading is neither read nor moved.
bool ReadPatternFromFile(const char* filename, set* s);

// The per-cycle passes: every file bound for reading feeds its set's units (before the cycle);
// a unit whose number cannot be read (the file ended, or the text is no number) keeps its
// feature. Every file bound for writing gets one record (after the cycle); a record without
// values is not written. A file's lost records are told once: in the Messages list when a
// Messages window is open at a failing write, otherwise by an "Error" box at "Close". Neither
// allocates.
void ReadFiles();
void WriteFiles();

// Flushes and closes every open file, telling of lost records on the standard error. Run when
// the program ends, by any path it can survive.
void CloseAllFiles();
// Hands everything written so far to the system. Safe to call from another thread (the end of
// the program on a signal): the table is changed only under a lock.
void FlushAllFiles();

// The Files window.
class FilesWindow : public TWindow {
 public:
  enum : int16_t {
    id_name = 126,
    id_parameter = 127,
    id_open_reading = 124,
    id_open_writing = 125,
    id_open_appending = 215,
    id_bind = 129,
    id_close = 128,
  };

  FilesWindow(TWindow* parent, std::string_view title);
  ~FilesWindow() override;

  TComboBox* ParameterCombo() const { return combo_parameters_; }

  void OpenFileForReading(TMessage& msg);
  void OpenFileForWriting(TMessage& msg);
  void OpenFileForAppending(TMessage& msg);
  void CloseFile(TMessage& msg);
  void BindFile(TMessage& msg);

  void SetupWindow() override;
  void WMDestroy(TMessage& msg) override;

 private:
  void OpenForWritingOrAppending(int16_t write);
  // Lets go of the globals that name this window and its controls.
  void Forget();

  TEdit* edit_files_;            // owned by this window
  TComboBox* combo_parameters_;  // owned by this window
};

// Start values, for tests: every file closed and every slot empty.
void ResetFileTable();

}  // namespace vorn
