#pragma once
// The Unit control window: it designates a unit by its set and index ("OutputSet 37"), shows and
// changes any of its five features, binds a feature to a recording file or to an axis of the plot
// being prepared, and opens the maps of the unit's links to or from a set.
//
// Every operation reads the Set/index field anew, so the user may designate any unit by typing.

#include <cstdint>
#include <string_view>

#include "model/records.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class UnitWindow;

// The controls of the newest open Unit control window, or null when none is open.
extern TEdit* NameEdit;               // Set/index field
extern TStatic* TStaticName;          // name label, "Name:  " and the unit's name
extern TComboBox* ComboFeatureNames;  // feature list: its selection index is the feature code
extern TEdit* EditFeatureValues;      // value field
extern TComboBox* ComboLinksToSet;    // set list beside "Links to set"
extern TComboBox* ComboLinksFromSet;  // set list beside "Links from set"
extern open_windows<UnitWindow> open_unit_controls;

// Adds the five feature names (unit_feature_names) to a feature list, in code order.
void AddFeatureNames(TComboBox& list);

// Binds the selected feature of the unit designated in the newest Unit control to axis achse
// (0 X, 1 Y, 2 Z) of the plot being prepared; owner owns the message boxes. Nothing is bound
// without a Plots window, a plot name, a designated unit and a selected feature.
void BindFeatureToPlot(int achse, window_handle owner);

class UnitWindow : public listed_window<UnitWindow, open_unit_controls> {
 public:
  enum : int16_t {
    id_features = 204,
    id_file = 199,
    id_plot_x = 200,
    id_plot_y = 201,
    id_plot_z = 202,
    id_update = 123,
    id_links_to_set = 132,
    id_links_to_set_list = 130,
    id_links_from_set = 133,
    id_links_from_set_list = 131,
  };

  UnitWindow(TWindow* parent, std::string_view title);
  // Clears unitcontrolwindow_open, whichever way the window goes.
  ~UnitWindow() override;

  TEdit* NameField() const { return name_edit_; }
  TStatic* NameLabel() const { return name_label_; }
  TComboBox* FeatureList() const { return features_; }
  TEdit* ValueField() const { return value_edit_; }

  // The unit the Set/index field designates now, or null.
  unit* Designated() const;

  // Shows the selected feature of the designated unit in the value field ("%10.4f"; 0 without a
  // unit). Only a change of selection acts.
  void ChangeFeatureName(TMessage& msg);
  // "Update": the value field's number becomes the selected feature of the designated unit.
  void DoChangeUnit(TMessage& msg);
  // "File": the selected feature is written every cycle to the file named in the Files window.
  void BindFeatureToFile();
  void BindFeatureToPlotX();
  void BindFeatureToPlotY();
  void BindFeatureToPlotZ();
  // Open the map of the designated unit's links to (or from) the set chosen beside the button.
  void OpenLinksToSetWindow();
  void OpenLinksFromSetWindow();
  // toSet 1: links to the set chosen in the "Links to set" list; 0: from the set chosen in the
  // "Links from set" list. owner owns the message boxes.
  virtual void OpenLinksWindow(int toSet, window_handle owner);

  void SetupWindow() override;

  static void Publish(UnitWindow* newest);

 private:
  // All owned by this window.
  TEdit* name_edit_;
  TStatic* name_label_;
  TComboBox* features_;
  TEdit* value_edit_;
  TComboBox* links_to_set_;
  TComboBox* links_from_set_;
};

// Start values, for tests: no Unit control open.
void ResetUnitControl();

}  // namespace vorn
