// The Parameters and Commands windows, and Parameter(n) for commands.
#include "shell/parameters_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "model/model.h"
#include "shell/network_changes.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

TEdit* parameters[parameter_slots] = {};
TButton* ParameterChangeButton = nullptr;
TEdit* EditCommand = nullptr;
TComboBox* ComboCommands = nullptr;

open_windows<ParametersWindow> open_parameters_windows{&ParametersWindow::Publish};
open_windows<CommandsWindow> open_commands_windows{&CommandsWindow::Publish};

namespace {

// What Parameter(n) reads while a "Do" runs: the "Parameters:" field as far as commands read it,
// taken when "Do" was pressed and split into words once. Each press keeps its own on its stack,
// so its words live until the commands it calls return, even when they close its window or
// press "Do" elsewhere meanwhile.
struct command_arguments {
  static constexpr int read = 48;  // characters of the field a command sees
  char text[read + 1];
  const char* words[read / 2 + 1];  // each word and the space after it take two characters or more
  int16_t count = 0;

  explicit command_arguments(const TEdit& field) {
    field.GetText(text, sizeof text);
    std::string_view rest(text);
    std::string_view found[read / 2 + 1];
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest))
      found[count++] = word;
    // Ended only now that the whole text is split: the end of a word is the space after it.
    for (int16_t i = 0; i < count; ++i) {
      char* start = text + (found[i].data() - text);
      start[found[i].size()] = '\0';
      words[i] = start;
    }
  }
  const char* Word(int16_t n) const {
    const int16_t index = n < 1 ? 0 : static_cast<int16_t>(n - 1);
    return index < count ? words[index] : nullptr;
  }
};

// The arguments of the innermost "Do" running; null between commands.
const command_arguments* running_arguments = nullptr;

}  // namespace

void ShowParameterValues(TEdit* const* fields) {
  for (int i = 0; IsInstalled(i); ++i) {
    if (fields[i] == nullptr || up[i] == nullptr) continue;
    // Wide enough for "%10.3f" of the largest float, 39 digits and more.
    char text[64];
    std::snprintf(text, sizeof text, "%10.3f", static_cast<double>(*up[i]));
    // A value that has not changed is not sent to the display again, which during a long run
    // is nearly every cycle.
    if (fields[i]->Text() != text) fields[i]->SetText(text);
  }
}

const char* Parameter(int16_t n) {
  if (running_arguments != nullptr) return running_arguments->Word(n);
  if (EditCommand == nullptr) return nullptr;
  char text[command_arguments::read + 1];
  EditCommand->GetText(text, sizeof text);
  return getword(text, n);
}

// Parameters window.

ParametersWindow::ParametersWindow(TWindow* parent, std::string_view title)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  update_ = MakeChild<TButton>(id_update, "Update", 5, 5, 80, 25, true);
  OnControl(id_update, &ParametersWindow::DoChange);
}

void ParametersWindow::AddRow(int16_t slot, const char* name, int16_t y) {
  MakeChild<TStatic>(-1, name != nullptr ? name : "", 5, static_cast<int16_t>(y + 3), 75, 24);
  TEdit* field = MakeChild<TEdit>(-1, "0", 82, y, 90, 24, 14);
  field->SetReadOnly(IsReadOnly(slot));
  if (slot >= 0 && slot < parameter_slots) fields_[slot] = field;
}

TEdit* ParametersWindow::Field(int slot) const {
  return slot >= 0 && slot < parameter_slots ? fields_[slot] : nullptr;
}

void ParametersWindow::SetupWindow() {
  listed_window::SetupWindow();
  ShowParameterValues(fields_);
}

void ParametersWindow::Publish(ParametersWindow* newest) {
  ParWind = newest;
  PublishControls(newest, published{ParameterChangeButton, &ParametersWindow::update_},
                  published_array{parameters, &ParametersWindow::fields_});
}

void ParametersWindow::DoChange(TMessage&) {
  // Every row is read back, edited or not, so each parameter takes what its field shows.
  for (int i = 0; IsInstalled(i); ++i) {
    TEdit* field = Field(i);
    if (field == nullptr || up[i] == nullptr || IsReadOnly(i)) continue;
    // The whole text: the user types at most 14 characters, but what the program wrote may be
    // longer, and reading that back must give the value it showed.
    *up[i] = TextToFloat(field->Text().c_str());
  }
  NoteChange();
}

// Commands window.

CommandsWindow::CommandsWindow(TWindow* parent, std::string_view title)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 213;
  Attr.H = 115;
  MakeChild<TStatic>(-1, "Parameters:", 5, 8, 80, 24);
  MakeChild<TStatic>(-1, "Command:", 5, 38, 80, 24);
  edit_command_ = MakeChild<TEdit>(id_parameters_field, "", 85, 5, 120, 24, 99);
  combo_commands_ =
      MakeChild<TComboBox>(id_combo, 85, 38, 120, 24, combo_kind::drop_down, 39, true);
  MakeChild<TButton>(id_do, "Do", 5, 66, 70, 25, true);
  OnControl(id_do, &CommandsWindow::DoCommand);
}

void CommandsWindow::SetupWindow() {
  listed_window::SetupWindow();
  for (int16_t i = 0; i < uc_index && i < max_commands; ++i) {
    if (uc_names[i] != nullptr) combo_commands_->AddString(uc_names[i]);
  }
}

void CommandsWindow::Publish(CommandsWindow* newest) {
  CommandsWind = newest;
  PublishControls(newest, published{EditCommand, &CommandsWindow::edit_command_},
                  published{ComboCommands, &CommandsWindow::combo_commands_});
}

void CommandsWindow::DoCommand() {
  // The whole field is read, as far as the user may type into it: reading fewer characters than a
  // listed name has would make that command impossible to call.
  char name[40];
  combo_commands_->GetText(name, sizeof name);
  // A command may itself call DoCommand of another Commands window; the outer arguments are back
  // in force when that returns. Nothing of this window is touched once a command has run: the
  // command may have closed it.
  const command_arguments arguments(*edit_command_);
  const command_arguments* outer = running_arguments;
  running_arguments = &arguments;
  for (int16_t i = 0; i < uc_index && i < max_commands; ++i) {
    if (uc[i] != nullptr && uc_names[i] != nullptr && std::strcmp(uc_names[i], name) == 0) uc[i]();
  }
  running_arguments = outer;
  NoteChange();
}

void ResetParameterWindows() {
  open_parameters_windows.Clear();
  open_commands_windows.Clear();
}

}  // namespace vorn
