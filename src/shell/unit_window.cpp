// The Unit control window.
//
// A designation that names no unit, or a feature list without a selection, changes nothing and
// binds nothing, and says nothing: the value field then shows 0, which is what the user sees of
// a unit that is not there.
#include "shell/unit_window.h"

#include <string>

#include "batch/designations.h"
#include "model/model.h"
#include "model/value_names.h"
#include "shell/bindings.h"
#include "shell/link_maps.h"
#include "shell/network_changes.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

TEdit* NameEdit = nullptr;
TStatic* TStaticName = nullptr;
TComboBox* ComboFeatureNames = nullptr;
TEdit* EditFeatureValues = nullptr;
TComboBox* ComboLinksToSet = nullptr;
TComboBox* ComboLinksFromSet = nullptr;
open_windows<UnitWindow> open_unit_controls{&UnitWindow::Publish};

namespace {

// The most characters the user may type into the value field.
constexpr int16_t value_field_limit = 14;

// The feature code a feature list has selected: its selection index, -1 for none.
int16_t SelectedCode(const TComboBox* list) {
  return list != nullptr ? static_cast<int16_t>(list->GetSelIndex()) : int16_t{-1};
}

}  // namespace

void AddFeatureNames(TComboBox& list) {
  for (const char* name : unit_feature_names) list.AddString(name);
}

UnitWindow::UnitWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 230;
  Attr.H = 207;
  MakeChild<TStatic>(-1, "Set/index:", 5, 5, 70, 24);
  name_edit_ = MakeChild<TEdit>(-1, "", 80, 5, 145, 24, 34);
  name_edit_->SetBorder(false);
  name_label_ = MakeChild<TStatic>(-1, "Name:", 5, 25, 220, 24);
  MakeChild<TStatic>(-1, "Features:", 5, 45, 70, 24);
  MakeChild<TStatic>(-1, "Value:", 110, 45, 70, 24);
  features_ = MakeChild<TComboBox>(id_features, 5, 65, 90, 115, combo_kind::drop_down_list, 0);
  value_edit_ = MakeChild<TEdit>(-1, "0", 110, 65, 90, 24, value_field_limit);
  MakeChild<TButton>(id_file, "File", 90, 93, 50, 25, true);
  MakeChild<TButton>(id_plot_x, "X", 145, 93, 20, 25, true);
  MakeChild<TButton>(id_plot_y, "Y", 167, 93, 20, 25, true);
  MakeChild<TButton>(id_plot_z, "Z", 189, 93, 20, 25, true);
  MakeChild<TButton>(id_update, "Update", 5, 93, 80, 25, true);
  MakeChild<TButton>(id_links_to_set, "Links to set", 5, 129, 100, 25, true);
  links_to_set_ =
      MakeChild<TComboBox>(id_links_to_set_list, 110, 129, 110, 72, combo_kind::drop_down_list, 0);
  MakeChild<TButton>(id_links_from_set, "Links from set", 5, 155, 100, 25, true);
  links_from_set_ = MakeChild<TComboBox>(id_links_from_set_list, 110, 155, 110, 72,
                                         combo_kind::drop_down_list, 0);
  OnControl(id_update, &UnitWindow::DoChangeUnit);
  OnControl(id_features, &UnitWindow::ChangeFeatureName);
  OnControl(id_file, &UnitWindow::BindFeatureToFile);
  OnControl(id_plot_x, &UnitWindow::BindFeatureToPlotX);
  OnControl(id_plot_y, &UnitWindow::BindFeatureToPlotY);
  OnControl(id_plot_z, &UnitWindow::BindFeatureToPlotZ);
  OnControl(id_links_to_set, &UnitWindow::OpenLinksToSetWindow);
  OnControl(id_links_from_set, &UnitWindow::OpenLinksFromSetWindow);
}

UnitWindow::~UnitWindow() { unitcontrolwindow_open = 0; }

void UnitWindow::SetupWindow() {
  listed_window::SetupWindow();
  AddFeatureNames(*features_);
  for (int i = 0; i < currentset && i < max_sets; ++i) {
    const char* name = NameOf(SetArray[i]);
    links_to_set_->AddString(name);
    links_from_set_->AddString(name);
  }
}

void UnitWindow::Publish(UnitWindow* newest) {
  PublishControls(newest, published{NameEdit, &UnitWindow::name_edit_},
                  published{TStaticName, &UnitWindow::name_label_},
                  published{ComboFeatureNames, &UnitWindow::features_},
                  published{EditFeatureValues, &UnitWindow::value_edit_},
                  published{ComboLinksToSet, &UnitWindow::links_to_set_},
                  published{ComboLinksFromSet, &UnitWindow::links_from_set_});
}

unit* UnitWindow::Designated() const { return DesignatedUnit(name_edit_->Text()); }

void UnitWindow::ChangeFeatureName(TMessage& msg) {
  if (msg.NotifyCode() != notify_sel_change) return;
  value_edit_->SetText(FeatureText(GetUnitParam(Designated(), SelectedCode(features_))));
}

void UnitWindow::DoChangeUnit(TMessage&) {
  // The whole field is read: the program may have shown a value longer than the user may type,
  // and reading less of it would store a different number.
  PutUnitParam(Designated(), SelectedCode(features_), TextToFloat(value_edit_->Text().c_str()));
  NoteChange();
}

void UnitWindow::BindFeatureToFile() {
  // The column of a CSV file is named as a batch run names the value: "OutputSet:37:Output".
  unit* u = Designated();
  BindToNamedFile(HWindow, GetUnitParamPointer(u, SelectedCode(features_)),
                  ColonSpelling(Designation(u) + " " + features_->Text()));
}

void BindFeatureToPlot(int achse, window_handle owner) {
  BindToCurrentPlot(
      achse, owner,
      GetUnitParamPointer(DesignatedUnit(TextOf(NameEdit)), SelectedCode(ComboFeatureNames)),
      TextOf(NameEdit) + " " + TextOf(ComboFeatureNames));
}

void UnitWindow::BindFeatureToPlotX() { BindFeatureToPlot(0, HWindow); }
void UnitWindow::BindFeatureToPlotY() { BindFeatureToPlot(1, HWindow); }
void UnitWindow::BindFeatureToPlotZ() { BindFeatureToPlot(2, HWindow); }

void UnitWindow::OpenLinksToSetWindow() { OpenLinksWindow(1, HWindow); }
void UnitWindow::OpenLinksFromSetWindow() { OpenLinksWindow(0, HWindow); }

void UnitWindow::OpenLinksWindow(int toSet, window_handle owner) {
  const TComboBox* list = toSet != 0 ? links_to_set_ : links_from_set_;
  OpenLinkMap(toSet != 0, list->Text(), name_edit_->Text(), owner);
}

void ResetUnitControl() { open_unit_controls.Clear(); }

}  // namespace vorn
