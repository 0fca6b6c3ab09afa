// The six child controls: state and the setters the program calls.
//
// Supported: captions and texts of every control; an edit's and a combo field's limit on what the
// user types (enforced by TApplication::Type, not by SetText); list boxes and the lists of combo
// boxes, sorted or unsorted, with one selected entry; a combo's field following its selection;
// check boxes with two states. Not supported: multiple selection, three-state check boxes, item
// data, deleting single entries.
//
// Every setter ends in Changed(), which tells the backend only once the parent window is on
// screen; before that the backend learns the whole control when the window is made.
#include "platform/controls.h"

#include <algorithm>
#include <cstring>

#include "platform/application.h"
#include "platform/window.h"

namespace vorn {

namespace {

// Copies at most max_chars - 1 characters and a terminator, as every GetText of the platform does.
int CopyText(const std::string& text, char* buffer, int max_chars) {
  if (!buffer || max_chars < 1) return 0;
  const int count = std::min(static_cast<int>(text.size()), max_chars - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(count));
  buffer[count] = '\0';
  return count;
}

}  // namespace

TControl::TControl(TWindow* parent, control_kind kind, int16_t id, std::string_view text, int16_t x,
                   int16_t y, int16_t w, int16_t h)
    : Attr{x, y, w, h}, text_(text), parent_(parent), kind_(kind), id_(id) {}

void TControl::SetGeometry(int16_t x, int16_t y, int16_t w, int16_t h) {
  Attr = {x, y, w, h};
  Changed();
}

void TControl::SetText(std::string_view text) {
  text_ = text;
  Changed();
}

int TControl::GetText(char* buffer, int max_chars) const {
  return CopyText(text_, buffer, max_chars);
}

void TControl::Changed() {
  if (!parent_ || !parent_->IsMade()) return;
  TApplication* app = TApplication::Current();
  if (app && app->Backend() && app->FindWindow(parent_->HWindow) == parent_) {
    app->Backend()->ControlChanged(*this);
  }
}

TButton::TButton(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y,
                 int16_t w, int16_t h, bool is_default)
    : TControl(parent, control_kind::button, id, text, x, y, w, h), is_default_(is_default) {}

TStatic::TStatic(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y,
                 int16_t w, int16_t h, int16_t /*text_limit*/)
    : TControl(parent, control_kind::static_text, id, text, x, y, w, h) {}

TEdit::TEdit(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y, int16_t w,
             int16_t h, int16_t text_limit, bool multiline)
    : TControl(parent, control_kind::edit, id, text, x, y, w, h),
      text_limit_(text_limit),
      multiline_(multiline) {}

void TEdit::SetBorder(bool shown) {
  if (border_ == shown) return;
  border_ = shown;
  Changed();
}

void TEdit::SetReadOnly(bool read_only) {
  if (read_only_ == read_only) return;
  read_only_ = read_only;
  Changed();
}

TListControl::TListControl(TWindow* parent, control_kind kind, int16_t id, int16_t x, int16_t y,
                           int16_t w, int16_t h, bool sorted)
    : TControl(parent, kind, id, "", x, y, w, h), sorted_(sorted) {}

int TListControl::AddString(std::string_view text) {
  auto place = entries_.end();
  if (sorted_) {
    // Byte-wise order, as strcmp compares; an entry equal to others goes after them.
    place = std::upper_bound(entries_.begin(), entries_.end(), text,
                             [](std::string_view a, const std::string& b) { return a < b; });
  }
  const int index = static_cast<int>(place - entries_.begin());
  entries_.insert(place, std::string(text));
  // The selected entry stays selected when an entry is inserted before it.
  if (selected_ >= index) ++selected_;
  Changed();
  return index;
}

void TListControl::ClearList() {
  entries_.clear();
  selected_ = -1;
  // Emptying a combo box empties its field too.
  if (Kind() == control_kind::combo_box) text_.clear();
  Changed();
}

const std::string& TListControl::GetString(int index) const {
  static const std::string none;
  if (index < 0 || index >= GetCount()) return none;
  return entries_[static_cast<size_t>(index)];
}

int TListControl::SetSelIndex(int index) {
  selected_ = index >= 0 && index < GetCount() ? index : -1;
  Changed();
  return selected_;
}

int TListControl::FindExact(std::string_view text) const {
  auto found = std::find(entries_.begin(), entries_.end(), text);
  return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

TListBox::TListBox(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h,
                   bool sorted)
    : TListControl(parent, control_kind::list_box, id, x, y, w, h, sorted) {}

int TListBox::GetSelString(char* buffer, int max_chars) const {
  if (selected_ < 0) return -1;
  return CopyText(entries_[static_cast<size_t>(selected_)], buffer, max_chars);
}

TComboBox::TComboBox(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h,
                     combo_kind kind, int16_t text_limit, bool sorted)
    : TListControl(parent, control_kind::combo_box, id, x, y, w, h, sorted),
      combo_kind_(kind),
      text_limit_(text_limit) {}

int TComboBox::SetSelIndex(int index) {
  // Selecting nothing empties the field, as choosing an entry fills it.
  text_ = std::string(GetString(index));
  return TListControl::SetSelIndex(index);
}

TCheckBox::TCheckBox(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y,
                     int16_t w, int16_t h)
    : TControl(parent, control_kind::check_box, id, text, x, y, w, h) {}

void TCheckBox::SetCheck(bool checked) {
  checked_ = checked;
  Changed();
}

TSlider::TSlider(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h)
    : TControl(parent, control_kind::slider, id, "", x, y, w, h) {}

void TSlider::SetRange(int32_t low, int32_t high) {
  if (high < low) high = low;
  if (low == low_ && high == high_) return;
  low_ = low;
  high_ = high;
  position_ = std::clamp(position_, low_, high_);
  Changed();
}

void TSlider::SetPosition(int32_t position) {
  position = std::clamp(position, low_, high_);
  if (position == position_) return;
  position_ = position;
  Changed();
}

}  // namespace vorn
