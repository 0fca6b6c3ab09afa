#pragma once
// The Link control, which designates a link by its two units and reads, changes and binds its
// features, and the link hover window that a link map shows under the pointer.
//
// Link features as the feature list holds them: entry i is link feature number i + 1 (1 Weight,
// 2 Free1, 3 Free2, 4 Free3); no selection gives 0, which reads as 0, has no address and changes
// nothing.

#include <cstdint>
#include <string_view>

#include "model/records.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class LinkWindow;
class LinkWindow2;

// The controls of the newest open Link control, null when none is open.
extern TEdit* FromEdit;                   // From field: a unit designation
extern TEdit* ToEdit;                     // To field
extern TComboBox* ComboLinkFeatureNames;  // feature list (control 206)
extern TEdit* EditLinkFeatureValues;      // value field

// The value fields of the newest open link hover window, null when none is open.
extern TStatic* WeightTStatic;
extern TStatic* LinkFree1TStatic;
extern TStatic* LinkFree2TStatic;
extern TStatic* LinkFree3TStatic;
extern TStatic* FromTStatic;
extern TStatic* ToTStatic;

extern open_windows<LinkWindow> open_link_windows;
extern open_windows<LinkWindow2> open_link_hover_windows;

// The link that the newest Link control's From and To fields designate, or null.
link* GetLinkFromLinkWindow();

// Binds the feature selected in the newest Link control, of the link it designates, to
// axis achse (0 X, 1 Y, 2 Z) of the plot being prepared; window owns the message boxes.
void BindLinkFeatureToPlot(int achse, window_handle window);

// The Link control.
class LinkWindow : public listed_window<LinkWindow, open_link_windows> {
 public:
  enum : int16_t {
    id_features = 206,
    id_file = 134,
    id_x = 135,
    id_y = 136,
    id_z = 137,
    id_update = 144,
  };

  LinkWindow(TWindow* parent, std::string_view title);

  TEdit* From() const { return from_edit_; }
  TEdit* To() const { return to_edit_; }
  TComboBox* Features() const { return features_; }
  TEdit* Value() const { return value_edit_; }

  // The link this window's From and To fields designate, or null.
  link* DesignatedLink() const;
  // The link feature number of the selected entry: 1 to 4, or 0 when nothing is selected.
  int16_t SelectedFeature() const;

  // A new selection in the feature list shows that feature of the designated link.
  void ChangeFeatureName(TMessage& msg);
  // "Update": the value field's number becomes the selected feature of the designated link.
  void DoChangeLink(TMessage& msg);
  // "File": binds the selected feature to the file named in the Files window.
  void BindFeatureToFile();
  // "X", "Y", "Z": bind the selected feature to that axis of the plot being prepared.
  void BindFeatureToPlotX();
  void BindFeatureToPlotY();
  void BindFeatureToPlotZ();

  void SetupWindow() override;
  static void Publish(LinkWindow* newest);

 private:
  // All four are owned by this window.
  TEdit* from_edit_;
  TEdit* to_edit_;
  TComboBox* features_;
  TEdit* value_edit_;
};

// The link hover window: a link's four features and its two units, as they were when it opened.
// It is 145 x 110 pixels unless a text needs more room: then it is as wide as its widest text
// takes, so that a unit is never shown by a cut designation ("OutputSet 4" for "OutputSet 44").
class LinkWindow2 : public listed_window<LinkWindow2, open_link_hover_windows> {
 public:
  // Its least whole width, and its whole height, which places it above the pointer.
  static constexpr int16_t width = 145;
  static constexpr int16_t height = 110;
  // Where the value fields start, and their least width.
  static constexpr int16_t value_x = 70;
  static constexpr int16_t value_w = 100;

  LinkWindow2(TWindow* parent, std::string_view title);

  // Fills the value fields from the link and widens the window and its fields as far as the
  // texts need (a window already made is resized). Filled before it is made, the window knows
  // its width, which places it.
  void ShowLink(const link* l);

  void WMDestroy(TMessage& msg) override;
  static void Publish(LinkWindow2* newest);

 private:
  // Owned by this window: Weight, Free1, Free2, Free3, From, To.
  TStatic* values_[6];
};

// Start values of the Link control and the link hover window, for tests.
void ResetLinkViews();

}  // namespace vorn
