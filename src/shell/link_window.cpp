// The Link control and the link hover window.
#include "shell/link_window.h"

#include <algorithm>
#include <string>

#include "batch/designations.h"
#include "model/model.h"
#include "model/utf8.h"
#include "model/value_names.h"
#include "shell/bindings.h"
#include "shell/mouse.h"
#include "shell/network_changes.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

TEdit* FromEdit = nullptr;
TEdit* ToEdit = nullptr;
TComboBox* ComboLinkFeatureNames = nullptr;
TEdit* EditLinkFeatureValues = nullptr;

TStatic* WeightTStatic = nullptr;
TStatic* LinkFree1TStatic = nullptr;
TStatic* LinkFree2TStatic = nullptr;
TStatic* LinkFree3TStatic = nullptr;
TStatic* FromTStatic = nullptr;
TStatic* ToTStatic = nullptr;

open_windows<LinkWindow> open_link_windows{&LinkWindow::Publish};
open_windows<LinkWindow2> open_link_hover_windows{&LinkWindow2::Publish};

namespace {

// The feature number of a list entry: entry i is link feature i + 1; no entry is feature 0.
int16_t FeatureOfEntry(int entry) {
  constexpr int entries = static_cast<int>(std::size(link_feature_names));
  return entry >= 0 && entry < entries ? static_cast<int16_t>(entry + 1) : int16_t{0};
}

// The most pixels a text can take in the presenter's 9-point sans-serif font (12 pixels to the
// em): each character's advance in DejaVu Sans, the font it resolves to, rounded up by class.
// Wide enough for any font of that size: no character is counted narrower than it is there, and
// whatever is not a letter, a digit or narrow punctuation counts as a whole em.
int TextWidthBound(std::string_view text) {
  int pixels = 0;
  for (const char c : text) {
    if (ContinuesCharacter(c)) continue;  // UTF-8: a character counts once
    if (std::string_view(" .,:;'!|()[]ijlrtfIJ").find(c) != std::string_view::npos) {
      pixels += 5;
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z' && c != 'm' && c != 'w') ||
               c == '-' || c == '_') {
      pixels += 8;
    } else if (c >= 'A' && c <= 'Z' && c != 'M' && c != 'W') {
      pixels += 10;
    } else {
      pixels += 12;
    }
  }
  return pixels;
}

// Room right of a value text, so that it never touches the frame.
constexpr int value_margin = 5;

}  // namespace

link* GetLinkFromLinkWindow() {
  if (FromEdit == nullptr || ToEdit == nullptr) return nullptr;
  return LinkBetween(FromEdit->Text(), ToEdit->Text());
}

void BindLinkFeatureToPlot(int achse, window_handle window) {
  const int16_t feature =
      FeatureOfEntry(ComboLinkFeatureNames != nullptr ? ComboLinkFeatureNames->GetSelIndex() : -1);
  BindToCurrentPlot(
      achse, window, GetLinkParamPointer(GetLinkFromLinkWindow(), feature),
      TextOf(FromEdit) + " > " + TextOf(ToEdit) + " " + TextOf(ComboLinkFeatureNames));
}

// Link control.

LinkWindow::LinkWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 220;
  Attr.H = 145;
  MakeChild<TStatic>(-1, "From:", 5, 5, 60, 24);
  from_edit_ = MakeChild<TEdit>(-1, "", 70, 5, 145, 24, 34);
  MakeChild<TStatic>(-1, "To:", 5, 25, 60, 24);
  to_edit_ = MakeChild<TEdit>(-1, "", 70, 25, 145, 24, 34);
  MakeChild<TStatic>(-1, "Features:", 5, 45, 70, 24);
  MakeChild<TStatic>(-1, "Value:", 110, 45, 70, 24);
  features_ = MakeChild<TComboBox>(id_features, 5, 65, 90, 90, combo_kind::drop_down_list, 0);
  value_edit_ = MakeChild<TEdit>(-1, "0", 110, 65, 90, 24, 14);
  MakeChild<TButton>(id_file, "File", 90, 93, 50, 25, true);
  MakeChild<TButton>(id_x, "X", 145, 93, 20, 25, true);
  MakeChild<TButton>(id_y, "Y", 167, 93, 20, 25, true);
  MakeChild<TButton>(id_z, "Z", 189, 93, 20, 25, true);
  MakeChild<TButton>(id_update, "Update", 5, 93, 80, 25, true);
  OnControl(id_update, &LinkWindow::DoChangeLink);
  OnControl(id_features, &LinkWindow::ChangeFeatureName);
  OnControl(id_file, &LinkWindow::BindFeatureToFile);
  OnControl(id_x, &LinkWindow::BindFeatureToPlotX);
  OnControl(id_y, &LinkWindow::BindFeatureToPlotY);
  OnControl(id_z, &LinkWindow::BindFeatureToPlotZ);
}

void LinkWindow::SetupWindow() {
  listed_window::SetupWindow();
  for (const char* name : link_feature_names) features_->AddString(name);
}

void LinkWindow::Publish(LinkWindow* newest) {
  linkcontrolwindow_open = newest != nullptr ? 1 : 0;
  PublishControls(newest, published{FromEdit, &LinkWindow::from_edit_},
                  published{ToEdit, &LinkWindow::to_edit_},
                  published{ComboLinkFeatureNames, &LinkWindow::features_},
                  published{EditLinkFeatureValues, &LinkWindow::value_edit_});
}

link* LinkWindow::DesignatedLink() const {
  return LinkBetween(from_edit_->Text(), to_edit_->Text());
}

int16_t LinkWindow::SelectedFeature() const { return FeatureOfEntry(features_->GetSelIndex()); }

void LinkWindow::ChangeFeatureName(TMessage& msg) {
  if (msg.NotifyCode() != notify_sel_change) return;
  value_edit_->SetText(FeatureText(GetLinkParam(DesignatedLink(), SelectedFeature())));
}

void LinkWindow::DoChangeLink(TMessage&) {
  // The whole field is read: the user types at most 14 characters, but a value shown by the
  // list may be longer, and reading only its beginning would store another number.
  PutLinkParam(DesignatedLink(), SelectedFeature(), TextToFloat(value_edit_->Text().c_str()));
  NoteChange();
}

void LinkWindow::BindFeatureToFile() {
  // The column of a CSV file names the link as a batch run names the value, the receiving unit
  // first: "OutputSet:37<-InputSet:3:Weight".
  BindToNamedFile(
      HWindow, GetLinkParamPointer(DesignatedLink(), SelectedFeature()),
      ColonSpelling(Designation(DesignatedUnit(to_edit_->Text())) + " <- " +
                    Designation(DesignatedUnit(from_edit_->Text())) + " " + features_->Text()));
}

void LinkWindow::BindFeatureToPlotX() { BindLinkFeatureToPlot(0, HWindow); }
void LinkWindow::BindFeatureToPlotY() { BindLinkFeatureToPlot(1, HWindow); }
void LinkWindow::BindFeatureToPlotZ() { BindLinkFeatureToPlot(2, HWindow); }

// Link hover window.

LinkWindow2::LinkWindow2(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup | style_visible | style_border;
  Attr.W = width;
  Attr.H = height;
  MakeChild<TStatic>(-1, "Weight:", 5, 5, 100, 30);
  MakeChild<TStatic>(-1, "Free1:", 5, 20, 100, 30);
  MakeChild<TStatic>(-1, "Free2:", 5, 35, 100, 30);
  MakeChild<TStatic>(-1, "Free3:", 5, 50, 100, 30);
  MakeChild<TStatic>(-1, "From:", 5, 65, 100, 24);
  MakeChild<TStatic>(-1, "To:", 5, 80, 100, 30);
  for (int i = 0; i < 6; ++i) {
    values_[i] = MakeChild<TStatic>(-1, "", value_x, static_cast<int16_t>(5 + 15 * i), value_w, 30);
  }
}

void LinkWindow2::WMDestroy(TMessage& msg) {
  listed_window::WMDestroy(msg);
  // Closed with its map rather than hidden or replaced: no hover window is open any more.
  HoverClosing(HWindow);
}

void LinkWindow2::Publish(LinkWindow2* newest) {
  PublishControls(newest, published_each{&LinkWindow2::values_,
                                         {&WeightTStatic, &LinkFree1TStatic, &LinkFree2TStatic,
                                          &LinkFree3TStatic, &FromTStatic, &ToTStatic}});
}

void LinkWindow2::ShowLink(const link* l) {
  if (l == nullptr) return;
  values_[0]->SetText(FeatureText(l->Weight));
  values_[1]->SetText(FeatureText(l->Free1));
  values_[2]->SetText(FeatureText(l->Free2));
  values_[3]->SetText(FeatureText(l->Free3));
  values_[4]->SetText(Designation(l->From));
  values_[5]->SetText(Designation(l->To));

  int widest = 0;
  for (const TStatic* value : values_) widest = std::max(widest, TextWidthBound(value->Text()));
  // The client area is the window less its thin frame. The 100-pixel fields of a 145-pixel
  // window reach past its right edge, which cuts nothing as long as every text ends inside it.
  const int client_needed = value_x + widest + value_margin;
  const auto w = static_cast<int16_t>(
      std::clamp(client_needed + 2 * frame_metrics::border, int{width}, int{INT16_MAX}));
  const auto field_w =
      static_cast<int16_t>(std::clamp(widest + value_margin, int{value_w}, INT16_MAX - value_x));
  if (w == Attr.W && field_w == values_[0]->Attr.W) return;
  for (TStatic* value : values_) {
    if (HWindow == 0) {
      value->Attr.W = field_w;
    } else {
      value->SetGeometry(value->Attr.X, value->Attr.Y, field_w, value->Attr.H);
    }
  }
  if (HWindow == 0) {
    Attr.W = w;
  } else {
    MoveWindow(Attr.X, Attr.Y, w, Attr.H);
  }
}

void ResetLinkViews() {
  open_link_windows.Clear();
  open_link_hover_windows.Clear();
}

}  // namespace vorn
