#pragma once
// The Set control window: it acts on a whole set at once. It binds one feature of every unit of
// the set to a file open in the Files window (read into the set every cycle, or written every
// cycle), writes the set's Outputs to a file as one pattern line, and reads a pattern back into
// them.
//
// Every operation reads the set-name field anew; a name that no registered set has binds, writes
// and reads nothing.

#include <cstdint>
#include <string_view>

#include "model/records.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class SetControlWindow;

// The controls of the newest open Set control window, or null when none is open.
extern TEdit* SetNameEdit;               // set-name field
extern TComboBox* ComboSetFeatureNames;  // feature list: its selection index is the feature code
extern open_windows<SetControlWindow> open_set_controls;

class SetControlWindow : public listed_window<SetControlWindow, open_set_controls> {
 public:
  enum : int16_t {
    id_features = 211,
    id_file = 207,
    id_pattern_to_file = 212,
    id_pattern_from_file = 213,
  };

  SetControlWindow(TWindow* parent, std::string_view title);
  // Clears setcontrolwindow_open, whichever way the window goes.
  ~SetControlWindow() override;

  TEdit* SetNameField() const { return set_name_edit_; }
  TComboBox* FeatureList() const { return features_; }

  // The registered set the set-name field names exactly, or null.
  set* NamedSet() const;

  // "File": the selected feature of every unit of the set, bound to the file named in the Files
  // window: read from it every cycle when it is open for reading, written to it otherwise.
  void BindFeatureToFile();
  // "Pattern to file": one line of the set's Outputs, at the file's current position.
  void PrintPatternToFile();
  // "Pattern from file": one pattern read into the set's Outputs; an open set window of the set
  // shows them at once.
  void ReadPatternFromFile();

  void SetupWindow() override;

  static void Publish(SetControlWindow* newest);

 private:
  // Both owned by this window.
  TEdit* set_name_edit_;
  TComboBox* features_;
};

// Start values, for tests: no Set control open.
void ResetSetControl();

}  // namespace vorn
