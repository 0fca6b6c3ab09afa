#pragma once
// The Files window that opens and closes the files of the file table (file_table.h) and binds
// parameters to them, and the helpers of the control windows that bind to the file named in it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "batch/file_table.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class FilesWindow;

// The Files window's controls while it is open, null otherwise (it exists at most once).
extern TEdit* EditFiles;            // file name
extern TComboBox* ComboParameters;  // parameter to bind
// The open Files window (at most one): FilesWind names it and filewindow_open is 1 while it is
// open.
extern open_windows<FilesWindow> open_files_windows;

// Tells that the file in slot f is open already, and in which direction ("Warning").
void FileOpenMessage(TWindow* window, int f);
// Opens a file for writing (write 1: after asking whether to overwrite a file of that name,
// readable or not) or appending (write 0). Only regular files are opened; a file open in the table
// already, under this name or any other, gets FileOpenMessage and no question; every other
// failure is told in an "Error" box owned by window. Null is returned after each.
std::FILE* FileWrite(const char* filename, TWindow* window, int16_t write);
// FileWrite's checks before it opens: a name, not a directory, device or pipe, and, when ask is
// true and a file of that name exists, the overwrite question answered "Yes". Each refusal is told
// as FileWrite tells it; true when the file may be written.
bool MayWriteFile(const char* filename, TWindow* window, bool ask);
// The Files window's "File": binds the parameter chosen in ComboParameters to the file named in
// EditFiles. A file not open, or one that records 10 values already, is told in an "Error" box.
void store_parameters_for_file_output();

// The whole text of the Files window's file-name field, or "" when no Files window is open.
std::string FileNameField();

// The Files window.
class FilesWindow : public listed_window<FilesWindow, open_files_windows> {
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

  TComboBox* ParameterCombo() const { return combo_parameters_; }

  void OpenFileForReading(TMessage& msg);
  void OpenFileForWriting(TMessage& msg);
  void OpenFileForAppending(TMessage& msg);
  void CloseFile(TMessage& msg);
  void BindFile(TMessage& msg);

  void SetupWindow() override;
  static void Publish(FilesWindow* newest);

 private:
  void OpenForWritingOrAppending(int16_t write);

  TEdit* edit_files_;            // owned by this window
  TComboBox* combo_parameters_;  // owned by this window
};

// Start values, for tests: no Files window is open and none of its controls is named.
void ResetFilesWindow();

}  // namespace vorn
