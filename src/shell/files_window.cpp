// The Files window, which opens and closes the files of the file table and binds parameters to
// them, and the helpers with which the control windows reach the file named in it.
#include "shell/files_window.h"

#include <cerrno>

#include "model/readings.h"
#include "model/registry.h"
#include "shell/boxes.h"
#include "shell/message_channel.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

TEdit* EditFiles = nullptr;
TComboBox* ComboParameters = nullptr;
open_windows<FilesWindow> open_files_windows{&FilesWindow::Publish};

namespace {

window_handle OwnerOf(const TWindow* window) { return window != nullptr ? window->HWindow : 0; }
void TellError(const TWindow* window, const char* text) { ErrorBox(OwnerOf(window), text); }

// Why OpenRegularFile refused a name (errno), or otherwise the window's own text.
void TellOpenFailure(TWindow* window, const char* name, const char* otherwise) {
  const int why = errno;
  const int f = SlotOfOpenFile(name);
  if (why == EBUSY && f < max_files)
    FileOpenMessage(window, f);
  else
    TellError(window, why == ENODEV ? not_a_file : otherwise);
}

}  // namespace

void FileOpenMessage(TWindow* window, int f) {
  WarningBox(OwnerOf(window), read_file[f] == 1 ? "File was already open for reading!"
                                                : "File was already open for writing!");
}

bool MayWriteFile(const char* filename, TWindow* window, bool ask) {
  if (*filename == '\0') {
    TellError(window, "No filename specified!");
    return false;
  }
  // A file open already, under this name or another: never the overwrite question.
  if (const int f = OpenSlotOf(filename); f < max_files) {
    FileOpenMessage(window, f);
    return false;
  }
  const on_disk there = WhatIs(filename);
  if (there == on_disk::other) {
    TellError(window, not_a_file);
    return false;
  }
  // The question is asked for any file of that name, readable or not.
  if (ask && there == on_disk::file) {
    const int answer =
        MessageBox(OwnerOf(window), "    File exists already. \nDo you want to overwrite it?",
                   "Warning", mb_yes_no | mb_icon_question);
    if (answer != id_yes) return false;
  }
  return true;
}

std::FILE* FileWrite(const char* filename, TWindow* window, int16_t write) {
  if (!MayWriteFile(filename, window, write == 1)) return nullptr;
  std::FILE* stream =
      OpenRegularFile(filename, write == 1 ? open_mode::writing : open_mode::appending);
  if (stream == nullptr) TellOpenFailure(window, filename, "Path of file is wrong!");
  return stream;
}

std::string FileNameField() { return TextOf(EditFiles); }

namespace {

// The checks before a file is opened: a name that the table can hold, not open already, a free
// slot. Each refusal is told; nothing on disk has been touched by then.
bool MayOpen(TWindow* window, const std::string& name) {
  const name_refusal refusal = CheckNewFile(name);
  if (refusal == name_refusal::open_already)
    FileOpenMessage(window, OpenSlotOf(name.c_str()));
  else if (refusal != name_refusal::none)
    TellError(window, RefusalText(refusal));
  return refusal == name_refusal::none;
}

}  // namespace

void store_parameters_for_file_output() {
  const std::string name = FileNameField();
  const std::string chosen = TextOf(ComboParameters);
  if (chosen.empty()) return;
  float* variable = BindableNamed(chosen);
  if (variable == nullptr) return;
  TWindow* window = FilesWind;
  if (!HoldsFile(FindFile(name.c_str()))) {
    TellError(window, "File is not open!");
    return;
  }
  if (const int f = FindFile(name.c_str()); ColumnsFixed(f)) {
    TellError(window, ColumnsFixedText(f).c_str());
    return;
  }
  if (!BindValueToFile(name.c_str(), variable, chosen))
    TellError(window, "This file records 10 values already!");
}

// The Files window.

FilesWindow::FilesWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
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

void FilesWindow::SetupWindow() {
  listed_window::SetupWindow();
  for (const std::string& name : BindableNames()) combo_parameters_->AddString(name);
}

void FilesWindow::Publish(FilesWindow* newest) {
  FilesWind = newest;
  filewindow_open = newest != nullptr ? 1 : 0;
  PublishControls(newest, published{EditFiles, &FilesWindow::edit_files_},
                  published{ComboParameters, &FilesWindow::combo_parameters_});
}

void FilesWindow::OpenFileForReading(TMessage&) {
  const std::string name = TextOf(edit_files_);
  if (!MayOpen(this, name)) return;
  std::FILE* stream = OpenRegularFile(name.c_str(), open_mode::reading);
  if (stream == nullptr) {
    // Whatever else keeps a file from being read gets the one answer this window gives.
    TellOpenFailure(this, name.c_str(), "File does not exist yet!");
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
  std::string untold;
  EmptySlot(f, &untold);
  if (!untold.empty()) TellError(this, untold.c_str());
}

void FilesWindow::BindFile(TMessage&) { store_parameters_for_file_output(); }

void ResetFilesWindow() { open_files_windows.Clear(); }

}  // namespace vorn
