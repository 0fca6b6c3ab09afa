// Basic values of the windowing layer: handles, colours, styles, messages and the frame metrics
// that turn a whole-window size into a client size. Every backend (the Qt presenter and the
// headless driver) uses these same values, so a window has the same client area everywhere.
#pragma once

#include <cstdint>

namespace vorn {

// Handles are small numbers that are looked up, never trusted: a handle whose window, drawing
// context or drawing object is gone finds nothing. 0 is never a valid handle.
using window_handle = uint16_t;
using dc_handle = uint16_t;
using gdi_handle = uint16_t;

// A colour as red, green and blue intensities from 0 to 255.
struct rgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend constexpr bool operator==(rgb, rgb) = default;
};

constexpr rgb RGB(uint8_t red, uint8_t green, uint8_t blue) { return rgb{red, green, blue}; }

// A coordinate as 16 bits hold it: one beyond their range becomes the nearest end of it.
constexpr int16_t Clamp16(int64_t value) {
  return static_cast<int16_t>(value < INT16_MIN   ? INT16_MIN
                              : value > INT16_MAX ? INT16_MAX
                                                  : value);
}

// Window style bits (a window's Attr.Style).
enum : uint32_t {
  style_popup = 1u << 0,          // a top-level window that may be owned by another
  style_caption = 1u << 1,        // title bar
  style_sysmenu = 1u << 2,        // system menu, and with it the close button
  style_sizing_border = 1u << 3,  // thick frame that the user can drag
  style_minimize_box = 1u << 4,
  style_maximize_box = 1u << 5,
  style_visible = 1u << 6,  // shown as soon as it is made
  style_border = 1u << 7,   // thin frame without caption (the hover windows)
  // Scroll bars: the client area is a viewport onto a surface that may be larger (the content
  // size, TWindow::SetContentSize); a bar is shown while the content does not fit across it.
  style_hscroll = 1u << 8,
  style_vscroll = 1u << 9,
  style_overlapped_window =
      style_caption | style_sysmenu | style_sizing_border | style_minimize_box | style_maximize_box,
  style_popup_window = style_popup | style_visible | style_caption | style_sysmenu,
};

// The frame every backend assumes. A window's client size is its whole size less these.
struct frame_metrics {
  static constexpr int16_t caption = 18;       // height of the title bar
  static constexpr int16_t border = 1;         // thin frame, each side
  static constexpr int16_t sizing_border = 3;  // thick frame, each side
  static constexpr int16_t scroll_bar = 16;    // a shown scroll bar, inside the frame
};

// Window positions left to the platform. Popups without a position are laid side by side in rows
// below the main window, so that they cover neither its buttons nor each other.
constexpr int16_t default_position = INT16_MIN;
// The screen assumed when the backend has none to tell.
constexpr int16_t default_screen_width = 1024;
constexpr int16_t default_screen_height = 768;

// Notification codes that a control sends to its parent window.
enum notification : uint16_t {
  notify_clicked = 0,      // a button was pressed or a check box toggled
  notify_sel_change = 1,   // a list box or combo box selection changed
  notify_dbl_click = 2,    // a list box entry was double-clicked
  notify_edit_change = 3,  // the user changed the text of an edit or a combo box field
  notify_scroll = 4,       // the user moved a slider
};

// Window messages delivered to TWindow's handlers.
enum message_kind : uint16_t {
  msg_command = 1,        // a control notification: WParam = control id, LParam high word = code
  msg_mouse_move = 2,     // client-area move: WParam = key state, LParam = client x | y << 16
  msg_nc_mouse_move = 3,  // move over frame or caption: LParam = screen x | y << 16
  msg_left_button_down = 4,
  msg_right_button_down = 5,
  msg_left_button_up = 6,
  msg_right_button_up = 7,
  msg_destroy = 8,
  msg_key_down =
      9,          // a key pressed: WParam = the key (key_code), LParam = key state (shift, control)
  msg_zoom = 10,  // Ctrl with the wheel, Ctrl + or Ctrl -: WParam = steps (signed, in + out -),
                  // LParam = the surface position to keep in place
};

// Key-state bits of mouse messages.
enum : uint16_t {
  key_left_button = 1,
  key_right_button = 2,
  key_shift = 4,
  key_control = 8,
  key_middle_button = 16,
};

// Keys of key messages: a letter is its upper-case ASCII code, whatever the shift.
enum key_code : uint16_t {
  key_letter_c = 'C',
  key_letter_s = 'S',
  key_letter_z = 'Z',
};

// Message box styles and answers.
enum : uint16_t {
  mb_ok = 0x00,      // one OK button
  mb_yes_no = 0x04,  // Yes and No buttons
  mb_icon_question = 0x20,
};
enum : int16_t {
  id_ok = 1,
  id_yes = 6,
  id_no = 7,
};

// Stock drawing objects: shared and never deleted.
enum stock_object : uint16_t {
  stock_white_brush = 0,
  stock_light_gray_brush = 1,  // red, green and blue 192
  stock_null_brush = 5,        // fills nothing
  stock_black_pen = 7,
  stock_null_pen = 8,  // draws nothing
};

// Pen styles.
enum : uint16_t {
  pen_solid = 0,
};

// One message as the handlers receive it.
struct TMessage {
  uint16_t Message = 0;  // a message_kind
  uint16_t WParam = 0;   // mouse messages: key state; notifications: control id
  int32_t LParam =
      0;  // mouse messages: x in the low, y in the high 16 bits; notifications: code << 16

  int16_t X() const { return static_cast<int16_t>(LParam & 0xFFFF); }
  int16_t Y() const { return static_cast<int16_t>((LParam >> 16) & 0xFFFF); }
  uint16_t NotifyCode() const { return static_cast<uint16_t>((LParam >> 16) & 0xFFFF); }
};

constexpr int32_t MakePosition(int16_t x, int16_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// Drawing rectangle, right and bottom edges excluded.
struct rect {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
};

}  // namespace vorn
