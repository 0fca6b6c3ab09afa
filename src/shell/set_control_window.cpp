// The Set control window.
//
// The file table does the binding, writing and reading (files_window.h); this window finds the
// set and the file and tells the user when the Files window, a feature or the file is missing.
// A set-name field that names no set binds, writes and reads nothing, and says nothing.
#include "shell/set_control_window.h"

#include <string>

#include "model/model.h"
#include "shell/boxes.h"
#include "shell/files_window.h"
#include "shell/network_changes.h"
#include "shell/set_windows.h"
#include "shell/unit_window.h"
#include "shell/window_registry.h"

namespace vorn {

TEdit* SetNameEdit = nullptr;
TComboBox* ComboSetFeatureNames = nullptr;
open_windows<SetControlWindow> open_set_controls{&SetControlWindow::Publish};

namespace {

// The message for a closed Files window; "Pattern to file" words it a little differently.
constexpr const char* push_files = "No filename specified. Push button 'Files'!";
constexpr const char* push_the_files = "No filename specified. Push the button 'Files'!";

// Whether the Files window is open, telling the user when it is not.
bool FilesWindowOpen(window_handle owner, const char* message) {
  if (filewindow_open != 0) return true;
  ErrorBox(owner, message);
  return false;
}

// Whether name names an open file, telling the user when it is empty or names none.
bool NamesOpenFile(window_handle owner, const std::string& name) {
  if (name.empty()) {
    ErrorBox(owner, "No filename specified!");
    return false;
  }
  if (FindFile(name.c_str()) >= max_files) {
    ErrorBox(owner, "File is not open!");
    return false;
  }
  return true;
}

}  // namespace

SetControlWindow::SetControlWindow(TWindow* parent, std::string_view title)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 235;
  Attr.H = 155;
  MakeChild<TStatic>(-1, "Set:", 5, 5, 30, 24);
  set_name_edit_ = MakeChild<TEdit>(-1, "", 40, 5, 80, 24, max_set_name);
  set_name_edit_->SetBorder(false);
  MakeChild<TStatic>(-1, "Features:", 5, 25, 70, 24);
  features_ = MakeChild<TComboBox>(id_features, 5, 45, 90, 115, combo_kind::drop_down_list, 0);
  MakeChild<TButton>(id_file, "File", 100, 45, 50, 25, true);
  MakeChild<TButton>(id_pattern_to_file, "Pattern to file", 5, 73, 100, 25, true);
  MakeChild<TButton>(id_pattern_from_file, "Pattern from file", 5, 101, 120, 25, true);
  OnControl(id_file, &SetControlWindow::BindFeatureToFile);
  OnControl(id_pattern_to_file, &SetControlWindow::PrintPatternToFile);
  OnControl(id_pattern_from_file, &SetControlWindow::ReadPatternFromFile);
}

SetControlWindow::~SetControlWindow() { setcontrolwindow_open = 0; }

void SetControlWindow::SetupWindow() {
  listed_window::SetupWindow();
  AddFeatureNames(*features_);
}

void SetControlWindow::Publish(SetControlWindow* newest) {
  PublishControls(newest, published{SetNameEdit, &SetControlWindow::set_name_edit_},
                  published{ComboSetFeatureNames, &SetControlWindow::features_});
}

set* SetControlWindow::NamedSet() const {
  // The whole field: the program fills in names longer than the user may type, and a cut name
  // could find another set.
  return FindSet(set_name_edit_->Text().c_str());
}

void SetControlWindow::BindFeatureToFile() {
  if (!FilesWindowOpen(HWindow, push_files)) return;
  const std::string name = FileNameField();
  set* s = NamedSet();
  const int16_t code = static_cast<int16_t>(features_->GetSelIndex());
  if (features_->Text().empty()) {
    ErrorBox(HWindow, "Select a feature!");
    return;
  }
  if (!NamesOpenFile(HWindow, name)) return;
  if (const int f = FindFile(name.c_str()); ColumnsFixed(f)) {
    ErrorBox(HWindow, ColumnsFixedText(f));
    return;
  }
  // A set that is not there, or a writing file whose feature slots are all used, binds nothing.
  if (s != nullptr) BindSetFeatureToFile(name.c_str(), s, code);
}

void SetControlWindow::PrintPatternToFile() {
  if (!FilesWindowOpen(HWindow, push_the_files)) return;
  set* s = NamedSet();
  const std::string name = FileNameField();
  if (!NamesOpenFile(HWindow, name)) return;
  if (s == nullptr) return;
  if (const int f = FindFile(name.c_str()); WritesCsv(f)) {
    ErrorBox(HWindow, std::string(file_name_array[f]) +
                          " is written as CSV: it records the values bound to it, no patterns.");
    return;
  }
  // The line goes to the system at once, so the file can be looked at while the program runs.
  if (WritePatternToFile(name.c_str(), s)) FlushAllFiles();
}

void SetControlWindow::ReadPatternFromFile() {
  if (!FilesWindowOpen(HWindow, push_files)) return;
  set* s = NamedSet();
  const std::string name = FileNameField();
  if (!NamesOpenFile(HWindow, name)) return;
  if (s == nullptr) return;
  // A file open for writing is neither read nor moved. An open set window shows the set at once.
  vorn::ReadPatternFromFile(name.c_str(), s);
  ShowUnitsOutputSq(s);
  NoteChange();
}

void ResetSetControl() { open_set_controls.Clear(); }

}  // namespace vorn
