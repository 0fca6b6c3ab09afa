#pragma once
// The Parameters window, which shows and changes the experiment's parameters, and the Commands
// window, which invokes its commands with a line of arguments that Parameter(n) splits.

#include <cstdint>
#include <string_view>

#include "model/limits.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class ParametersWindow;
class CommandsWindow;

// The controls of the newest Parameters and Commands windows, or null when none is open. They
// change with ParWind and CommandsWind and never name a control of a closed window.
extern TEdit* parameters[parameter_slots];  // slot i: the value field of parameter i
extern TButton* ParameterChangeButton;      // "Update"
extern TEdit* EditCommand;                  // "Parameters:" field
extern TComboBox* ComboCommands;            // command list

// Every open window of each kind, oldest first.
extern open_windows<ParametersWindow> open_parameters_windows;
extern open_windows<CommandsWindow> open_commands_windows;

// Writes every installed parameter's current value, "%10.3f", into fields[i] for parameter i;
// null fields are skipped. REQUIRES: fields has parameter_slots entries.
void ShowParameterValues(TEdit* const* fields);

// Word n of the first 48 characters of the "Parameters:" field (n of 1 or less gives the first
// word), or null when they hold fewer words. While a "Do" runs, the field is that of the window
// whose "Do" it is, as it was when "Do" was pressed, even if that window has closed since; the
// word then stays readable until that "Do" has called its commands. Outside a "Do" the field is
// that of the newest Commands window (null when none is open) and the word is one of getword's,
// readable while getword hands out getword_buffers - 1 more words.
const char* Parameter(int16_t n);

// One row per installed parameter, added by HandleParametersButton before the window is made.
class ParametersWindow : public listed_window<ParametersWindow, open_parameters_windows> {
 public:
  enum : int16_t { id_update = 113 };

  // Makes the "Update" button; the rows come later, from AddRow.
  ParametersWindow(TWindow* parent, std::string_view title);

  // Adds the row of parameter `slot` at y: its name and a value field, read-only for a parameter
  // installed so. REQUIRES: the window is not yet made; rows are added in slot order from 0.
  void AddRow(int16_t slot, const char* name, int16_t y);
  TButton* UpdateButton() const { return update_; }
  // The value field of parameter slot in this window, or null when it has no such row.
  TEdit* Field(int slot) const;

  // Reads every row's field back into its parameter, except the read-only ones.
  void DoChange(TMessage& msg);

  void SetupWindow() override;

  static void Publish(ParametersWindow* newest);

 private:
  // All owned by this window; fields_[i] is the field of parameter i, null past the last row.
  TButton* update_;
  TEdit* fields_[parameter_slots] = {};
};

// Invokes the experiment's commands by name, with a line of arguments.
class CommandsWindow : public listed_window<CommandsWindow, open_commands_windows> {
 public:
  enum : int16_t { id_parameters_field = 196, id_do = 197, id_combo = 198 };

  CommandsWindow(TWindow* parent, std::string_view title);

  TComboBox* CommandCombo() const { return combo_commands_; }
  TEdit* ParametersField() const { return edit_command_; }

  // Calls every installed command whose name equals the combo box's text, in installation order.
  void DoCommand();

  void SetupWindow() override;
  static void Publish(CommandsWindow* newest);

 private:
  // Both owned by this window.
  TEdit* edit_command_;
  TComboBox* combo_commands_;
};

// The lists of open windows forget their windows, and their controls are named no more. For
// tests.
void ResetParameterWindows();

}  // namespace vorn
