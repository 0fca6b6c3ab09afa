// The Qt presenter: one top-level QWidget per window, a client widget that shows the window's
// surface, and one real Qt widget per control at the control's client position.
//
// Supported: captioned windows (plain or sizable by the user), borderless popups with a drawn
// one-pixel frame (the hover windows), owned windows above their owner, push buttons, statics,
// single- and multi-line edits, combo boxes (a simple combo is shown as an editable drop-down),
// list boxes, check boxes, message boxes with OK or Yes and No, scroll bars (the client widget
// shows the surface from the window's scroll offset; the wheel scrolls, Ctrl with the wheel and
// Ctrl + and Ctrl - zoom). Not drawn: the list part of a simple combo.
//
// The core is the truth. What the user does goes to TApplication's input operations, never into
// the windows directly; what the core changes comes back through the backend calls and is copied
// onto the widgets with their signals blocked, so a change made by the program never looks like
// user input. Whatever else changes a widget is input through the same path, be it the user's keys
// and mouse or assistive technology (a screen reader or a UI-automation tool setting a field's text
// or turning a check box over the accessibility bus). Every field is named for assistive technology
// by its label. Texts are UTF-8 in the core; a text limit counts characters.
//
// While a handler runs (TApplication::Busy) no input may reach the core. Input that arrives then,
// from a nested event loop or from events that are not user input (closing, moving), waits in a
// queue that a timer drains once the handler has returned. A long run never returns to the event
// loop, so the refresh path itself lets Qt paint, at most every 16 ms and without serving input.
//
// A changed surface is only marked; the part that changed is taken (asked to be repainted) when
// Qt is let paint (at most every 16 ms during a handler), when control returns to the event loop,
// or when the widget paints, and the widget converts the surface's pixels when it paints them,
// only the part it shows. A set window drawn a thousand times a second is thus shown some sixty
// times, and the screen still shows every pixel as the core has it.
#include "platform/qt_presenter.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/controls.h"
#include "platform/qt_display.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace vorn {

namespace {

// Tuning.
constexpr int flush_interval_ms =
    16;                            // a running handler shows its results about 60 times a second
constexpr int busy_retry_ms = 10;  // how often waiting input looks whether the handler returned
constexpr int closed_combo_height = 24;  // a combo's field; the rest of its height is the list
constexpr int combo_entry_height = 17;   // the list height of one entry, as the windows reckon it
constexpr int font_points = 9;           // small enough for texts in 24-pixel controls

static_assert(sizeof(rgb) == 3 && offsetof(rgb, Red) == 0 && offsetof(rgb, Blue) == 2,
              "surface pixels are packed red, green, blue, as QImage::Format_RGB888");

// The time since the last flush, asked several times a cycle during a run (every change of a
// window asks it). The kernel's coarse monotonic clock costs a fraction of the precise one (on
// some machines the precise one is a system call) and moves in steps of a few milliseconds; a
// step is added to the interval so that flushes still lie at least that far apart.
class flush_clock {
 public:
  void Restart() { start_ = Now(); }
  bool Passed(int interval_ms) const {
    return Now() - start_ >= int64_t{interval_ms} * 1000000 + step_;
  }

 private:
#ifdef CLOCK_MONOTONIC_COARSE
  static constexpr clockid_t clock_id = CLOCK_MONOTONIC_COARSE;
#else
  static constexpr clockid_t clock_id = CLOCK_MONOTONIC;
#endif
  static int64_t Now() {
    timespec now{};
    clock_gettime(clock_id, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }
  static int64_t Step() {
    timespec step{};
    return clock_getres(clock_id, &step) == 0 ? int64_t{step.tv_sec} * 1000000000 + step.tv_nsec
                                              : 0;
  }

  int64_t step_ = Step();
  int64_t start_ = Now();
};

// Texts are UTF-8 in the core, whatever the user types.
QString ToQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString View(const std::string& text) { return ToQt(text); }

std::string FromQt(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The key-state bits of a mouse message.
uint16_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint16_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= key_left_button;
  if (buttons & Qt::RightButton) keys |= key_right_button;
  if (buttons & Qt::MiddleButton) keys |= key_middle_button;
  if (modifiers & Qt::ShiftModifier) keys |= key_shift;
  if (modifiers & Qt::ControlModifier) keys |= key_control;
  return keys;
}

// Surface pixels (red, green, blue bytes) as Format_RGB32 words, 0xffRRGGBB; SSSE3 takes four
// pixels a step where the processor has it.
void ToRgb32Plain(const rgb* from, uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    to[i] = 0xff000000u | uint32_t{from[i].Red} << 16 | uint32_t{from[i].Green} << 8 | from[i].Blue;
  }
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("ssse3")]] void ToRgb32Ssse3(const rgb* from, uint32_t* to, int count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(from);
  // Each word's bytes are blue, green, red and 0xff, from a pixel's three.
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int i = 0;
  // A load takes sixteen bytes, five pixels and a third: it stays within the row.
  for (; i + 6 <= count; i += 4) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
  }
  ToRgb32Plain(from + i, to + i, count - i);
}
#endif

void ToRgb32(const rgb* from, uint32_t* to, int count) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    ToRgb32Ssse3(from, to, count);
    return;
  }
#endif
  ToRgb32Plain(from, to, count);
}

// Qt's event times are milliseconds in an unsigned long; the message time is their low 32 bits.
int32_t MessageTimeOf(const QInputEvent& event) {
  return static_cast<int32_t>(static_cast<uint32_t>(event.timestamp()));
}

// Fields: the controls whose name for assistive technology comes from a label.
bool IsField(const TControl& control) {
  switch (control.Kind()) {
    case control_kind::edit:
    case control_kind::combo_box:
    case control_kind::list_box: return true;
    default: return false;
  }
}

// The static that labels a field: of the statics made before it, the nearest one to its left on
// its row ("Parameters:" beside its edit, though "Command:" was made in between); else the
// control made just before it, when that is a static; else none.
const TControl* LabelOf(const TControl& field) {
  int height = field.Attr.H;
  if (field.Kind() == control_kind::combo_box) height = std::min(height, closed_combo_height);
  const int top = field.Attr.Y;
  const int bottom = top + height;
  const TControl* beside = nullptr;
  const TControl* previous = nullptr;
  for (const auto& control : field.Parent()->Controls()) {
    if (control.get() == &field) break;
    previous = control.get();
    if (control->Kind() != control_kind::static_text) continue;
    const bool same_row = control->Attr.Y < bottom && top < control->Attr.Y + control->Attr.H;
    if (!same_row || control->Attr.X >= field.Attr.X) continue;
    if (!beside || control->Attr.X >= beside->Attr.X) beside = control.get();
  }
  if (beside) return beside;
  return previous && previous->Kind() == control_kind::static_text ? previous : nullptr;
}

class qt_screen;

// The top-level widget of one window. A captioned window gets Qt's (the window manager's) frame
// and is as big as its client area; a borderless popup draws its own frame around the client.
class frame_widget : public QWidget {
 public:
  frame_widget(qt_screen& screen, window_handle handle, QWidget* owner, Qt::WindowFlags flags,
               int drawn_border)
      : QWidget(owner, flags), screen_(screen), handle_(handle), drawn_border_(drawn_border) {}

  // The window has closed: from now on the widget only waits to be deleted.
  void Retire() { live_ = false; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  qt_screen& screen_;
  window_handle handle_;
  int drawn_border_;
  bool live_ = true;
};

// The client area: it shows the window's surface and turns mouse events into mouse messages.
class client_widget : public QWidget {
 public:
  client_widget(qt_screen& screen, window_handle handle, QWidget* frame)
      : QWidget(frame), screen_(screen), handle_(handle) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void Retire() { live_ = false; }
  // Takes the part of the surface that changed since the last take and asks for its repaint.
  void TakeSurface(surface& pixels);
  // The surface position shown at the widget's top-left pixel.
  void ScrollTo(QPoint offset) {
    if (offset == offset_) return;
    offset_ = offset;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override { Press(*event); }
  // A second press soon after the first is still a press; the windows time double clicks.
  void mouseDoubleClickEvent(QMouseEvent* event) override { Press(*event); }
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Press(QMouseEvent& event);
  void Send(message_kind kind, const QMouseEvent& event);

  qt_screen& screen_;
  window_handle handle_;
  bool live_ = true;
  // The surface as shown, in the screen's pixel format: only what has been painted since it last
  // changed is up to date, the rest (pending_) is converted from the surface when it is painted.
  // Reallocated only when the surface's size changes.
  QImage image_;
  QRegion pending_;  // surface coordinates
  QPoint offset_;
};

// What the presenter keeps of one window on screen.
struct window_view {
  window_handle Handle = 0;
  QPointer<frame_widget> Frame;
  client_widget* Client = nullptr;  // a child of Frame
  bool Framed = true;               // Qt draws the frame and caption
  bool SurfaceStale = false;        // the surface changed since the client took it
  bool Sizable = false;             // the user may resize it
  QPoint Inset;                     // client origin inside Frame (borderless popups only)
  QScrollBar* HBar = nullptr;       // children of Frame, for windows that scroll
  QScrollBar* VBar = nullptr;
  // The whole-window position and the client size that Qt and the core agree on; none at first,
  // so that the first placement is always made.
  QPoint KnownPosition{INT_MIN, INT_MIN};
  QSize KnownClient{-1, -1};
};

// What the presenter keeps of one control.
struct control_view {
  window_handle Handle = 0;          // of its window
  QWidget* Widget = nullptr;         // a child of the window's client widget
  std::vector<std::string> Entries;  // what a list or combo shows, to compare cheaply
  int Chosen = -1;                   // a combo's entry as its widget last showed it chosen
  QPointer<QWidget> Names;           // a static's: the field it names for assistive technology
};

// Remembers the time of the newest input event, for notifications that Qt gives without one.
class input_clock : public QObject {
 public:
  int32_t Last() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease: last_ = MessageTimeOf(*static_cast<QInputEvent*>(event)); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int32_t last_ = 0;
};

// While a handler runs, lets through only the input that asks it to stop (see
// qt_screen::DropWhileBusy).
class busy_filter : public QObject {
 public:
  explicit busy_filter(qt_screen& screen) : screen_(screen) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qt_screen& screen_;
};

// On X, the main window may be destroyed rather than closed (xkill, a window manager that
// crashes): Qt then goes on with a widget that has no window. This watches the X events for the
// end of the main window's X window and closes the main window as its close button does.
class destroy_watch : public QAbstractNativeEventFilter {
 public:
  explicit destroy_watch(qt_screen& screen) : screen_(screen) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  qt_screen& screen_;
};

class qt_screen {
 public:
  qt_screen(TApplication& app, int& argc, char** argv);
  ~qt_screen();

  // backend
  void WindowMade(TWindow& window);
  void WindowClosed(TWindow& window);
  void WindowChanged(TWindow& window);
  void ControlChanged(TControl& control);
  void SurfaceChanged(TWindow& window);
  int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                     uint16_t style);
  int Loop();
  void Quit(int status);
  void Poll() { MaybeFlush(); }

  // While a handler runs and Qt is let to work (MaybeFlush), whether input that reaches a window
  // is dropped (true) or let through to its widget. What the application takes then is its own
  // decision: Esc is handed to it, and a press goes through only onto a control it would take a
  // click from (TApplication::TakesClick), so that nothing but a stop request is served until the
  // handler returns.
  bool DropWhileBusy(QObject* watched, QEvent* event);

  QWidget* FrameOf(const TWindow& window) const;
  QWidget* ClientOf(const TWindow& window) const;
  QWidget* WidgetOf(const TControl& control) const;

  // Input from the widgets, by window handle.
  void Mouse(window_handle handle, message_kind kind, uint16_t keys, QPoint at, int32_t time);
  void Key(window_handle handle, uint16_t key, uint16_t keys);
  void CloseRequested(window_handle handle);
  // The X window of id was destroyed by someone else: when it was the main window's, closes it.
  void XWindowDestroyed(WId id);
  // Ctrl with the wheel or Ctrl + and Ctrl -; at is a client position.
  void Zoom(window_handle handle, int steps, QPoint at, int32_t time);
  void ZoomAtCentre(window_handle handle, int steps, int32_t time);
  // The wheel without Ctrl: the viewport moves by whole pixels.
  void Wheel(window_handle handle, QPoint pixels);
  // A scroll bar moved: the core takes the new offset.
  void BarMoved(window_handle handle);
  void FrameMoved(window_handle handle, const frame_widget& frame);
  void FrameResized(window_handle handle, const frame_widget& frame);
  int32_t LastInputTime() const { return clock_.Last(); }
  // Copies every changed surface into its client widget, or the one of this window.
  void TakeStaleSurfaces();
  void TakeStaleSurface(window_handle handle);
  // The surface a client widget paints from, taken first when stale; null when the window has
  // closed.
  const surface* SurfaceToShow(window_handle handle);
  TApplication& App() const { return app_; }

 private:
  // Runs an input operation now, or once no handler runs any more; order is kept.
  void Deliver(std::function<void()> input);
  void Drain();
  // Delivers input of a control whose widget is widget; op gets the window handle and the time.
  void ControlInput(const TControl* control, const QWidget* widget,
                    std::function<void(window_handle, int32_t)> op);
  // The view of a control, if its window is still open and the widget is still the one shown.
  control_view* LiveControl(const TControl* control, const QWidget* widget);
  window_view* ViewOf(window_handle handle);

  // Makes the widget of a control and shows the core's state on it; copies that state again.
  void MakeControl(const TControl& control, window_view& view);
  void SyncControl(const TControl& control, control_view& view);
  // Each kind of control has a pair: Make builds the widget, a child of parent, and connects its
  // input to the application; Sync copies the core's state onto it with its signals blocked
  // (SyncControl places it first).
  struct control_pair {
    QWidget* (qt_screen::*Make)(const TControl& control, QWidget* parent);
    void (*Sync)(const TControl& control, control_view& view);
  };
  static const control_pair& PairOf(control_kind kind);
  QWidget* MakeButton(const TControl& control, QWidget* parent);
  static void SyncButton(const TControl& control, control_view& view);
  QWidget* MakeStatic(const TControl& control, QWidget* parent);
  static void SyncStatic(const TControl& control, control_view& view);
  QWidget* MakeEdit(const TControl& control, QWidget* parent);
  static void SyncEdit(const TControl& control, control_view& view);
  QWidget* MakeComboBox(const TControl& control, QWidget* parent);
  static void SyncComboBox(const TControl& control, control_view& view);
  QWidget* MakeListBox(const TControl& control, QWidget* parent);
  static void SyncListBox(const TControl& control, control_view& view);
  QWidget* MakeCheckBox(const TControl& control, QWidget* parent);
  static void SyncCheckBox(const TControl& control, control_view& view);
  QWidget* MakeSlider(const TControl& control, QWidget* parent);
  // Ctrl+Z and Ctrl+Shift+Z pressed in a window, handed to the application; false: not taken.
  static void SyncSlider(const TControl& control, control_view& view);
  void SyncGeometry(const TWindow& window, window_view& view);
  // The scroll bars: shown or not, where, their range and value, and the client's offset.
  void SyncBars(const TWindow& window, window_view& view);
  // Lets Qt paint while a handler runs, at most every flush_interval_ms.
  void MaybeFlush();

  // Marks a call from the core: Qt may deliver input synchronously while the presenter changes
  // widgets (hiding a window moves the pointer into another), and that input must wait too.
  struct reporting {
    explicit reporting(qt_screen& screen) : Screen(screen) { ++Screen.reporting_; }
    ~reporting() { --Screen.reporting_; }
    reporting(const reporting&) = delete;
    reporting& operator=(const reporting&) = delete;
    qt_screen& Screen;
  };

  // The window whose frame is shown by this Qt window, or null.
  window_view* ViewOfQtWindow(const QObject* window);
  // The control shown by this widget, or null.
  const TControl* ControlOfWidget(const QWidget* widget) const;

  TApplication& app_;
  // Destroyed last, after every widget and timer below.
  std::unique_ptr<QApplication> owned_qt_;
  input_clock clock_;
  busy_filter busy_filter_{*this};
  destroy_watch destroy_watch_{*this};
  QPointer<QWidget> pressed_stop_;  // a stop button pressed while the handler runs
  QTimer drain_timer_;
  flush_clock since_flush_;
  bool flushing_ = false;
  QTimer surface_timer_;                       // fires when control is back in the event loop
  std::vector<window_handle> stale_surfaces_;  // windows whose surface changed, each once
  int syncing_ = 0;    // > 0 while the presenter itself moves or resizes widgets
  int reporting_ = 0;  // > 0 while the core is telling the presenter something
  std::deque<std::function<void()>> waiting_input_;
  std::unordered_map<const TWindow*, window_view> windows_;
  // The same views by handle, for the reports that come after every cycle of a run (a map's
  // nodes stay where they are until erased).
  struct flat_view {
    const TWindow* Window = nullptr;
    window_view* View = nullptr;
  };
  std::vector<flat_view> by_handle_;
  std::unordered_map<const TControl*, control_view> controls_;
  std::vector<QPointer<QWidget>> retired_;  // closed windows' frames awaiting deletion
  int quit_status_ = 0;
  bool quit_requested_ = false;
};

// ---- frame_widget and client_widget ----

void frame_widget::closeEvent(QCloseEvent* event) {
  // The core decides: it closes the owned windows first and then tells the presenter to delete.
  event->ignore();
  if (live_) screen_.CloseRequested(handle_);
}

void frame_widget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Ctrl + and Ctrl - zoom a window that answers zoom requests.
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (live_ && control && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
    screen_.ZoomAtCentre(handle_, key == Qt::Key_Minus ? -1 : 1, MessageTimeOf(*event));
    return;
  }
  // Letters only, as their upper-case codes; a key that a control has the focus for never gets
  // here, since the control takes it first (a text field keeps Ctrl+Z and Ctrl+Shift+Z for its
  // own undo).
  if (!live_ || key < Qt::Key_A || key > Qt::Key_Z) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  screen_.Key(handle_, static_cast<uint16_t>('A' + (key - Qt::Key_A)),
              KeyState(Qt::NoButton, event->modifiers()));
}

void frame_widget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (live_) screen_.FrameMoved(handle_, *this);
}

void frame_widget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (live_) screen_.FrameResized(handle_, *this);
}

void frame_widget::paintEvent(QPaintEvent*) {
  if (drawn_border_ <= 0) return;
  QPainter painter(this);
  const QRect whole = rect();
  for (int i = 0; i < drawn_border_; ++i) {
    painter.setPen(Qt::black);
    painter.drawRect(whole.adjusted(i, i, -1 - i, -1 - i));
  }
}

void client_widget::TakeSurface(surface& pixels) {
  const QSize size(pixels.Width(), pixels.Height());
  vorn::rect dirty = pixels.TakeDirty();
  if (image_.size() != size) {
    image_ = QImage(size, QImage::Format_RGB32);
    pending_ = QRegion();
    dirty = vorn::rect{0, 0, pixels.Width(), pixels.Height()};
  }
  const int left = std::max<int>(dirty.Left, 0);
  const int top = std::max<int>(dirty.Top, 0);
  const int right = std::min<int>(dirty.Right, size.width());
  const int bottom = std::min<int>(dirty.Bottom, size.height());
  if (right <= left || bottom <= top) return;
  pending_ += QRect(left, top, right - left, bottom - top);
  update(left - offset_.x(), top - offset_.y(), right - left, bottom - top);
}

void client_widget::paintEvent(QPaintEvent* event) {
  const surface* pixels = live_ ? screen_.SurfaceToShow(handle_) : nullptr;
  QPainter painter(this);
  const QRect area = event->rect();
  // While the user drags the frame wider, the surface follows only after the core has resized it.
  const QRect shown = area.translated(offset_);
  if (!image_.rect().contains(shown)) painter.fillRect(area, Qt::white);
  if (pixels && pixels->Width() == image_.width() && pixels->Height() == image_.height()) {
    // Only the part shown is converted: a plot scrolls over a surface several times the size of
    // what it shows, and a cleared plot changes all of it.
    const QRegion converted = pending_ & shown;
    for (const QRect& part : converted) {
      for (int y = part.top(); y <= part.bottom(); ++y) {
        const rgb* from = pixels->Pixels().data() + static_cast<std::ptrdiff_t>(y) * image_.width();
        ToRgb32(from + part.left(), reinterpret_cast<uint32_t*>(image_.scanLine(y)) + part.left(),
                part.width());
      }
    }
    pending_ -= converted;
  }
  painter.drawImage(area.topLeft(), image_, shown);
}

void client_widget::wheelEvent(QWheelEvent* event) {
  if (!live_) return;
  const QPoint turned = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    const int notches = turned.y() / 120;
    const int steps = notches != 0 ? notches : (turned.y() > 0) - (turned.y() < 0);
    if (steps != 0) {
      screen_.Zoom(handle_, steps, event->position().toPoint(), MessageTimeOf(*event));
    }
    return;
  }
  // Three lines of 16 pixels a notch, as scroll bars commonly go.
  const QPoint moved = event->pixelDelta().isNull() ? turned * 48 / 120 : event->pixelDelta();
  screen_.Wheel(handle_, -moved);
}

void client_widget::Press(QMouseEvent& event) {
  if (event.button() == Qt::LeftButton) Send(msg_left_button_down, event);
  if (event.button() == Qt::RightButton) Send(msg_right_button_down, event);
}

void client_widget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Send(msg_left_button_up, *event);
  if (event->button() == Qt::RightButton) Send(msg_right_button_up, *event);
}

void client_widget::mouseMoveEvent(QMouseEvent* event) { Send(msg_mouse_move, *event); }

void client_widget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!live_) return;
  // The pointer went onto the frame or out of the window: a move over the non-client area, in
  // screen coordinates.
  screen_.Mouse(handle_, msg_nc_mouse_move,
                KeyState(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                QCursor::pos(), screen_.LastInputTime());
}

void client_widget::Send(message_kind kind, const QMouseEvent& event) {
  if (!live_) return;
  screen_.Mouse(handle_, kind, KeyState(event.buttons(), event.modifiers()),
                event.position().toPoint(), MessageTimeOf(event));
}

// ---- qt_screen ----

qt_screen::qt_screen(TApplication& app, int& argc, char** argv) : app_(app) {
  // Tests make their QApplication themselves; the program leaves it to the presenter.
  if (!QApplication::instance()) owned_qt_ = std::make_unique<QApplication>(argc, argv);
  // Only the core knows when the program ends: when its main window has closed.
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font(QStringLiteral("Sans Serif"), font_points);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  qApp->installEventFilter(&clock_);
  qApp->installEventFilter(&busy_filter_);
  qApp->installNativeEventFilter(&destroy_watch_);
  drain_timer_.setSingleShot(true);
  QObject::connect(&drain_timer_, &QTimer::timeout, [this] { Drain(); });
  surface_timer_.setSingleShot(true);
  QObject::connect(&surface_timer_, &QTimer::timeout, [this] { TakeStaleSurfaces(); });
  since_flush_.Restart();
}

qt_screen::~qt_screen() {
  drain_timer_.stop();
  surface_timer_.stop();
  waiting_input_.clear();
  controls_.clear();
  for (auto& [window, view] : windows_) {
    if (view.Frame) {
      view.Frame->Retire();
      view.Client->Retire();
      delete view.Frame.data();
    }
  }
  windows_.clear();
  for (QPointer<QWidget>& frame : retired_) delete frame.data();
  retired_.clear();
}

QWidget* qt_screen::FrameOf(const TWindow& window) const {
  auto found = windows_.find(&window);
  return found == windows_.end() ? nullptr : found->second.Frame.data();
}

QWidget* qt_screen::ClientOf(const TWindow& window) const {
  auto found = windows_.find(&window);
  return found == windows_.end() || !found->second.Frame ? nullptr : found->second.Client;
}

QWidget* qt_screen::WidgetOf(const TControl& control) const {
  auto found = controls_.find(&control);
  return found == controls_.end() ? nullptr : found->second.Widget;
}

window_view* qt_screen::ViewOf(window_handle handle) {
  TWindow* window = app_.FindWindow(handle);
  if (!window) return nullptr;
  auto found = windows_.find(window);
  if (found == windows_.end() || found->second.Handle != handle || !found->second.Frame) {
    return nullptr;
  }
  return &found->second;
}

void qt_screen::WindowMade(TWindow& window) {
  const reporting call(*this);
  const uint32_t style = window.Attr.Style;
  window_view& view = windows_[&window];
  view = window_view{};
  view.Handle = window.HWindow;
  if (by_handle_.size() <= view.Handle) by_handle_.resize(std::size_t{view.Handle} + 1);
  by_handle_[view.Handle] = flat_view{&window, &view};
  view.Framed = (style & style_caption) != 0;
  view.Sizable = view.Framed && (style & style_sizing_border) != 0;

  QWidget* owner = nullptr;
  if (window.Parent()) owner = FrameOf(*window.Parent());
  // The frame offers the buttons the window's style asks for, and no others.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style & style_sysmenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & style_minimize_box) flags |= Qt::WindowMinimizeButtonHint;
  if (style & style_maximize_box) flags |= Qt::WindowMaximizeButtonHint;
  int drawn_border = 0;
  if (!view.Framed) {
    // A popup without caption: the core's frame is drawn here, as wide as the core reckons it.
    flags = Qt::Tool | Qt::FramelessWindowHint;
    const int frame_width = window.Attr.W - window.ClientWidth();
    const int frame_height = window.Attr.H - window.ClientHeight();
    view.Inset = QPoint(frame_width / 2, frame_height / 2);
    drawn_border = view.Inset.x();
  }
  auto* frame = new frame_widget(*this, view.Handle, owner, flags, drawn_border);
  view.Frame = frame;
  if (!view.Framed) frame->setAttribute(Qt::WA_ShowWithoutActivating);
  view.Client = new client_widget(*this, view.Handle, frame);
  if (window.Attr.Style & style_hscroll) view.HBar = new QScrollBar(Qt::Horizontal, frame);
  if (window.Attr.Style & style_vscroll) view.VBar = new QScrollBar(Qt::Vertical, frame);
  for (QScrollBar* bar : {view.HBar, view.VBar}) {
    if (!bar) continue;
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
    const window_handle handle = view.Handle;
    QObject::connect(bar, &QScrollBar::valueChanged, [this, handle] { BarMoved(handle); });
  }
  view.Client->TakeSurface(window.Surface());
  view.SurfaceStale = false;

  for (const auto& control : window.Controls()) MakeControl(*control, view);

  ++syncing_;
  frame->setWindowTitle(ToQt(window.Title()));
  SyncGeometry(window, view);
  if ((style & style_visible) || !window.Parent()) frame->show();
  --syncing_;
}

void qt_screen::WindowClosed(TWindow& window) {
  const reporting call(*this);
  auto found = windows_.find(&window);
  if (found == windows_.end()) return;
  for (const auto& control : window.Controls()) controls_.erase(control.get());
  window_view& view = found->second;
  if (view.Frame) {
    view.Frame->Retire();
    view.Client->Retire();
    // A handler of one of its widgets may be on the stack, so it goes once Qt is back in its loop.
    view.Frame->hide();
    view.Frame->deleteLater();
    retired_.push_back(view.Frame.data());
  }
  if (view.Handle < by_handle_.size() && by_handle_[view.Handle].View == &view)
    by_handle_[view.Handle] = flat_view{};
  windows_.erase(found);
  std::erase_if(retired_, [](const QPointer<QWidget>& frame) { return frame.isNull(); });
}

void qt_screen::WindowChanged(TWindow& window) {
  const reporting call(*this);
  auto found = windows_.find(&window);
  if (found == windows_.end() || !found->second.Frame) return;
  window_view& view = found->second;
  ++syncing_;
  const QString title = ToQt(window.Title());
  if (view.Frame->windowTitle() != title) view.Frame->setWindowTitle(title);
  SyncGeometry(window, view);
  --syncing_;
  MaybeFlush();
}

void qt_screen::SyncGeometry(const TWindow& window, window_view& view) {
  const QSize client(window.ClientWidth(), window.ClientHeight());
  const bool h_bar = view.HBar && window.HScrollBarShown();
  const bool v_bar = view.VBar && window.VScrollBarShown();
  const int bar = frame_metrics::scroll_bar;
  // The frame holds the client area and the bars shown beside it.
  const QSize inner = client + QSize(v_bar ? bar : 0, h_bar ? bar : 0);
  const QSize whole = inner + QSize(2 * view.Inset.x(), 2 * view.Inset.y());
  frame_widget& frame = *view.Frame;
  if (inner != view.KnownClient || frame.size() != whole) {
    if (view.Sizable) {
      frame.setMinimumSize(1, 1);
      frame.resize(whole);
    } else {
      frame.setFixedSize(whole);
    }
    view.KnownClient = inner;
  }
  const QRect client_area(view.Inset, client);
  if (view.Client->geometry() != client_area) view.Client->setGeometry(client_area);
  SyncBars(window, view);
  // Where the window manager put the window may differ from what was asked; the core then learns
  // the real place, and the same request is not made again.
  const QPoint position(window.Attr.X, window.Attr.Y);
  if (position != view.KnownPosition) {
    view.KnownPosition = position;
    frame.move(position);
  }
}

void qt_screen::SyncBars(const TWindow& window, window_view& view) {
  const QPoint origin = view.Inset;
  const int bar = frame_metrics::scroll_bar;
  const int client_w = window.ClientWidth(), client_h = window.ClientHeight();
  struct one_bar {
    QScrollBar* Bar;
    bool Shown;
    int Range, Page, Value;
    QRect Area;
  };
  const one_bar bars[] = {
      {view.HBar, view.HBar && window.HScrollBarShown(), window.SurfaceWidth() - client_w, client_w,
       window.ScrollX(), QRect(origin.x(), origin.y() + client_h, client_w, bar)},
      {view.VBar, view.VBar && window.VScrollBarShown(), window.SurfaceHeight() - client_h,
       client_h, window.ScrollY(), QRect(origin.x() + client_w, origin.y(), bar, client_h)},
  };
  for (const one_bar& b : bars) {
    if (!b.Bar) continue;
    const QSignalBlocker block(b.Bar);
    if (b.Bar->isVisible() != b.Shown) b.Bar->setVisible(b.Shown);
    if (!b.Shown) continue;
    if (b.Bar->geometry() != b.Area) b.Bar->setGeometry(b.Area);
    b.Bar->setRange(0, std::max(0, b.Range));
    b.Bar->setPageStep(std::max(1, b.Page));
    b.Bar->setSingleStep(16);
    if (b.Bar->value() != b.Value) b.Bar->setValue(b.Value);
  }
  view.Client->ScrollTo(QPoint(window.ScrollX(), window.ScrollY()));
}

void qt_screen::BarMoved(window_handle handle) {
  window_view* view = ViewOf(handle);
  if (!view) return;
  app_.Scrolled(handle, Clamp16(view->HBar ? view->HBar->value() : 0),
                Clamp16(view->VBar ? view->VBar->value() : 0));
  if (TWindow* window = app_.FindWindow(handle)) SyncBars(*window, *view);
}

void qt_screen::Wheel(window_handle handle, QPoint pixels) {
  TWindow* window = app_.FindWindow(handle);
  window_view* view = ViewOf(handle);
  if (!window || !view || !window->Scrolls()) return;
  app_.Scrolled(handle, Clamp16(window->ScrollX() + pixels.x()),
                Clamp16(window->ScrollY() + pixels.y()));
  SyncBars(*window, *view);
}

void qt_screen::Zoom(window_handle handle, int steps, QPoint at, int32_t time) {
  const int16_t x = Clamp16(at.x()), y = Clamp16(at.y());
  const auto n = static_cast<int16_t>(std::clamp(steps, -8, 8));
  Deliver([this, handle, n, x, y, time] { app_.Zoom(handle, n, x, y, time); });
}

void qt_screen::ZoomAtCentre(window_handle handle, int steps, int32_t time) {
  const TWindow* window = app_.FindWindow(handle);
  if (!window) return;
  Zoom(handle, steps, QPoint(window->ClientWidth() / 2, window->ClientHeight() / 2), time);
}

void qt_screen::ControlChanged(TControl& control) {
  const reporting call(*this);
  auto found = controls_.find(&control);
  if (found == controls_.end()) {
    // A control added to a window already on screen.
    auto window = windows_.find(control.Parent());
    if (window == windows_.end() || !window->second.Frame) return;
    MakeControl(control, window->second);
    return;
  }
  SyncControl(control, found->second);
  MaybeFlush();
}

void qt_screen::SurfaceChanged(TWindow& window) {
  const reporting call(*this);
  const window_handle handle = window.HWindow;
  if (handle >= by_handle_.size() || by_handle_[handle].Window != &window) return;
  window_view& view = *by_handle_[handle].View;
  // Already waiting to be taken: the next flush (every report and poll asks for one) takes it.
  if (view.SurfaceStale) {
    MaybeFlush();
    return;
  }
  if (!view.Frame) return;
  view.SurfaceStale = true;
  stale_surfaces_.push_back(view.Handle);
  if (!surface_timer_.isActive()) surface_timer_.start(0);
  MaybeFlush();
}

void qt_screen::TakeStaleSurface(window_handle handle) {
  window_view* view = ViewOf(handle);
  if (!view || !view->SurfaceStale) return;
  // A stale picture is drawn as it is read, which reports the surface changed again: while the
  // view is still marked, that report adds nothing.
  surface& pixels = app_.FindWindow(handle)->Surface();
  view = ViewOf(handle);
  if (!view) return;
  view->SurfaceStale = false;
  view->Client->TakeSurface(pixels);
}

const surface* qt_screen::SurfaceToShow(window_handle handle) {
  TakeStaleSurface(handle);
  TWindow* window = ViewOf(handle) ? app_.FindWindow(handle) : nullptr;
  return window ? &window->Surface() : nullptr;
}

void qt_screen::TakeStaleSurfaces() {
  // A window closed meanwhile finds no view; one that took its surface already is not stale.
  // Taken out first: a picture drawn on the way may report another window.
  std::vector<window_handle> stale = std::move(stale_surfaces_);
  stale_surfaces_.clear();
  for (window_handle handle : stale) TakeStaleSurface(handle);
}

void qt_screen::MaybeFlush() {
  if (!app_.Busy() || flushing_ || !since_flush_.Passed(flush_interval_ms)) return;
  flushing_ = true;
  TakeStaleSurfaces();
  // User input is processed too, through DropWhileBusy, so that a request to stop gets through.
  QCoreApplication::processEvents();
  flushing_ = false;
  since_flush_.Restart();
}

bool busy_filter::eventFilter(QObject* watched, QEvent* event) {
  return screen_.DropWhileBusy(watched, event);
}

bool qt_screen::DropWhileBusy(QObject* watched, QEvent* event) {
  // Input reaches a top-level Qt window first and is then handed to the widget under it; the
  // decision is made there, once. A message box's own loop is not a flush and is left alone.
  if (!flushing_ || !event->isInputEvent() || !watched->isWindowType()) return false;
  window_view* view = ViewOfQtWindow(watched);
  if (!view) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) app_.Escape(view->Handle);
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      QWidget* hit = view->Frame->childAt(at);
      const TControl* control = ControlOfWidget(hit);
      // A scroll bar changes only the view, so it works during a run as a stop button does.
      const bool taken = (control && app_.TakesClick(view->Handle, control)) ||
                         qobject_cast<QScrollBar*>(hit) != nullptr;
      if (taken) pressed_stop_ = hit;
      return !taken;
    }
    case QEvent::MouseMove: return pressed_stop_.isNull();
    case QEvent::Wheel:
      // The wheel scrolls during a run; with Ctrl it would zoom, which waits.
      return (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
    case QEvent::MouseButtonRelease: {
      // The release that ends a stop button's press goes to the button, wherever it is.
      const bool ends_press = !pressed_stop_.isNull();
      pressed_stop_ = nullptr;
      return !ends_press;
    }
    default: return true;
  }
}

window_view* qt_screen::ViewOfQtWindow(const QObject* window) {
  for (auto& [core, view] : windows_) {
    if (view.Frame && view.Frame->windowHandle() == window) return &view;
  }
  return nullptr;
}

const TControl* qt_screen::ControlOfWidget(const QWidget* widget) const {
  if (!widget) return nullptr;
  for (const auto& [control, view] : controls_) {
    if (view.Widget == widget) return control;
  }
  return nullptr;
}

int qt_screen::ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                              uint16_t style) {
  const reporting call(*this);
  QWidget* parent = owner ? FrameOf(*owner) : nullptr;
  QMessageBox box(parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(ToQt(std::string(caption)));
  box.setText(ToQt(std::string(text)));
  if (style & mb_icon_question) box.setIcon(QMessageBox::Question);
  if (style & mb_yes_no) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? id_yes : id_no;
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return id_ok;
}

int qt_screen::Loop() {
  if (quit_requested_) return quit_status_;
  return QApplication::exec();
}

void qt_screen::Quit(int status) {
  quit_requested_ = true;
  quit_status_ = status;
  QCoreApplication::exit(status);
}

// ---- input ----

void qt_screen::Deliver(std::function<void()> input) {
  if (!app_.Busy() && reporting_ == 0 && waiting_input_.empty()) {
    input();
    return;
  }
  waiting_input_.push_back(std::move(input));
  if (!drain_timer_.isActive()) drain_timer_.start(0);
}

void qt_screen::Drain() {
  while (!waiting_input_.empty()) {
    if (app_.Busy() || reporting_ > 0) {
      drain_timer_.start(busy_retry_ms);
      return;
    }
    std::function<void()> input = std::move(waiting_input_.front());
    waiting_input_.pop_front();
    input();
  }
}

void qt_screen::Mouse(window_handle handle, message_kind kind, uint16_t keys, QPoint at,
                      int32_t time) {
  const int16_t x = Clamp16(at.x());
  const int16_t y = Clamp16(at.y());
  Deliver([this, handle, kind, keys, x, y, time] { app_.Mouse(handle, kind, keys, x, y, time); });
}

void qt_screen::Key(window_handle handle, uint16_t key, uint16_t keys) {
  const int32_t time = LastInputTime();
  Deliver([this, handle, key, keys, time] { app_.Key(handle, key, keys, time); });
}

void qt_screen::CloseRequested(window_handle handle) {
  // While a handler runs the close is offered at once: the application takes the main window's as
  // a request to stop and closes it after. Any other waits until the handler returns.
  if (app_.Busy() && app_.Close(handle)) return;
  Deliver([this, handle] { app_.Close(handle); });
}

bool destroy_watch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    screen_.XWindowDestroyed(static_cast<WId>(destroyed->window));
  }
  return false;  // Qt sees it too
}

void qt_screen::XWindowDestroyed(WId id) {
  const TWindow* main = app_.MainWindow();
  if (main == nullptr || !main->IsMade()) return;
  const window_view* view = ViewOf(main->HWindow);
  // internalWinId makes no window; a window Qt itself replaced has another id by now.
  if (view == nullptr || view->Frame->internalWinId() != id) return;
  CloseRequested(main->HWindow);
}

void qt_screen::FrameMoved(window_handle handle, const frame_widget& frame) {
  if (syncing_ > 0 || frame.isMinimized() || frame.isMaximized()) return;
  window_view* view = ViewOf(handle);
  if (!view || view->Frame != &frame) return;
  const QPoint position = frame.pos();
  if (position == view->KnownPosition) return;
  view->KnownPosition = position;
  const int16_t x = Clamp16(position.x());
  const int16_t y = Clamp16(position.y());
  Deliver([this, handle, x, y] { app_.Moved(handle, x, y); });
}

void qt_screen::FrameResized(window_handle handle, const frame_widget& frame) {
  if (syncing_ > 0) return;
  window_view* view = ViewOf(handle);
  if (!view || view->Frame != &frame || !view->Sizable) return;
  const QSize inner = frame.size() - QSize(2 * view->Inset.x(), 2 * view->Inset.y());
  if (inner == view->KnownClient) return;
  view->KnownClient = inner;
  Deliver([this, handle, inner] {
    TWindow* window = app_.FindWindow(handle);
    if (!window) return;
    // The whole size is the area inside the frame with the core's frame around it.
    const int bar = frame_metrics::scroll_bar;
    const int frame_width =
        window->Attr.W - window->ClientWidth() - (window->VScrollBarShown() ? bar : 0);
    const int frame_height =
        window->Attr.H - window->ClientHeight() - (window->HScrollBarShown() ? bar : 0);
    app_.Resized(handle, Clamp16(inner.width() + frame_width),
                 Clamp16(inner.height() + frame_height));
    // The bars may come or go with the new size, and the client area with them.
    window_view* now = ViewOf(handle);
    if (!now || app_.FindWindow(handle) != window) return;
    ++syncing_;
    const QRect client_area(now->Inset, QSize(window->ClientWidth(), window->ClientHeight()));
    if (now->Client->geometry() != client_area) now->Client->setGeometry(client_area);
    SyncBars(*window, *now);
    --syncing_;
  });
}

control_view* qt_screen::LiveControl(const TControl* control, const QWidget* widget) {
  auto found = controls_.find(control);
  if (found == controls_.end() || found->second.Widget != widget) return nullptr;
  return &found->second;
}

void qt_screen::ControlInput(const TControl* control, const QWidget* widget,
                             std::function<void(window_handle, int32_t)> op) {
  const int32_t time = LastInputTime();
  Deliver([this, control, widget, op = std::move(op), time] {
    const control_view* view = LiveControl(control, widget);
    if (!view) return;
    op(view->Handle, time);
    // The core may have taken less than the widget shows (a cut text, a refused click), or its
    // handler may have changed the control again: the widget shows the core's state.
    if (control_view* after = LiveControl(control, widget)) SyncControl(*control, *after);
  });
}

// Makes a list widget (QListWidget or QComboBox) show entries, touching only what differs:
// the Messages list grows by one entry a cycle and must not be rebuilt each time.
template <class Widget>
void SyncEntries(Widget& widget, std::vector<std::string>& shown,
                 const std::vector<std::string>& entries) {
  size_t same = 0;
  while (same < shown.size() && same < entries.size() && shown[same] == entries[same]) ++same;
  if (same == shown.size() && same == entries.size()) return;
  for (size_t i = shown.size(); i > same; --i) {
    if constexpr (std::is_same_v<Widget, QListWidget>) {
      delete widget.takeItem(static_cast<int>(i - 1));
    } else {
      widget.removeItem(static_cast<int>(i - 1));
    }
  }
  for (size_t i = same; i < entries.size(); ++i) widget.addItem(ToQt(entries[i]));
  shown = entries;
}

// One row per kind of control: the pair that makes its widget and keeps it in step with the core.
const qt_screen::control_pair& qt_screen::PairOf(control_kind kind) {
  static constexpr control_pair button{&qt_screen::MakeButton, &SyncButton};
  static constexpr control_pair static_text{&qt_screen::MakeStatic, &SyncStatic};
  static constexpr control_pair edit{&qt_screen::MakeEdit, &SyncEdit};
  static constexpr control_pair combo_box{&qt_screen::MakeComboBox, &SyncComboBox};
  static constexpr control_pair list_box{&qt_screen::MakeListBox, &SyncListBox};
  static constexpr control_pair check_box{&qt_screen::MakeCheckBox, &SyncCheckBox};
  static constexpr control_pair slider{&qt_screen::MakeSlider, &SyncSlider};
  switch (kind) {
    case control_kind::button: return button;
    case control_kind::static_text: return static_text;
    case control_kind::edit: return edit;
    case control_kind::combo_box: return combo_box;
    case control_kind::list_box: return list_box;
    case control_kind::check_box: return check_box;
    case control_kind::slider: return slider;
  }
  return static_text;
}

void qt_screen::MakeControl(const TControl& control, window_view& view) {
  QWidget* widget = (this->*PairOf(control.Kind()).Make)(control, view.Client);
  control_view& made = controls_[&control];
  made = control_view{};
  made.Handle = view.Handle;
  made.Widget = widget;
  // What a screen reader says for the control. Buttons, check boxes and statics say their own
  // text; a field says its label's, and keeps following it.
  if (IsField(control)) {
    const TControl* label = LabelOf(control);
    widget->setAccessibleName(ToQt(label ? label->Text() : control.Parent()->Title()));
    if (label) {
      if (auto shown = controls_.find(label); shown != controls_.end())
        shown->second.Names = widget;
    }
  }
  SyncControl(control, made);
  widget->show();
}

void qt_screen::SyncControl(const TControl& control, control_view& view) {
  QWidget& widget = *view.Widget;
  const QSignalBlocker block_widget(widget);
  int height = control.Attr.H;
  if (control.Kind() == control_kind::combo_box) height = std::min(height, closed_combo_height);
  const QRect area(control.Attr.X, control.Attr.Y, control.Attr.W, height);
  if (widget.geometry() != area) widget.setGeometry(area);
  PairOf(control.Kind()).Sync(control, view);
}

// ---- one make and sync pair per kind of control ----

QWidget* qt_screen::MakeButton(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  auto* button = new QPushButton(parent);
  const bool is_default = static_cast<const TButton&>(control).IsDefault();
  button->setDefault(is_default);
  button->setAutoDefault(is_default);
  QObject::connect(button, &QPushButton::clicked, [this, key, button] {
    // While a handler runs the click is offered at once, which the application takes only from a
    // stop button; any other waits until the handler returns.
    if (app_.Busy()) {
      const control_view* shown = LiveControl(key, button);
      if (shown && app_.Click(shown->Handle, key, LastInputTime())) return;
    }
    ControlInput(key, button, [this, key](window_handle h, int32_t t) { app_.Click(h, key, t); });
  });
  return button;
}

void qt_screen::SyncButton(const TControl& control, control_view& view) {
  auto& button = static_cast<QPushButton&>(*view.Widget);
  if (button.text() != View(control.Text())) button.setText(ToQt(control.Text()));
}

QWidget* qt_screen::MakeStatic(const TControl&, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  // A static takes no mouse input: it falls through to the client area below it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

void qt_screen::SyncStatic(const TControl& control, control_view& view) {
  auto& label = static_cast<QLabel&>(*view.Widget);
  if (label.text() != View(control.Text())) label.setText(ToQt(control.Text()));
  if (view.Names && view.Names->accessibleName() != label.text()) {
    view.Names->setAccessibleName(label.text());
  }
}

QWidget* qt_screen::MakeEdit(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  const auto& edit = static_cast<const TEdit&>(control);
  if (edit.IsMultiline()) {
    auto* area = new QPlainTextEdit(parent);
    QObject::connect(area, &QPlainTextEdit::textChanged, [this, key, area] {
      std::string text = FromQt(area->toPlainText());
      ControlInput(key, area,
                   [this, key, text](window_handle h, int32_t t) { app_.Type(h, key, text, t); });
    });
    return area;
  }
  auto* line = new QLineEdit(parent);
  const int limit = edit.TextLimit();
  // Any change the program did not make is input: keys, paste, undo, and what assistive
  // technology puts in through the accessibility interface, which Qt reports as a change of text
  // but not as an edit. The program's own changes arrive with the signals blocked.
  QObject::connect(line, &QLineEdit::textChanged, [this, key, line, limit](const QString& now) {
    // A longer text set by the program may be shortened but not lengthened by the user.
    if (limit > 0 && line->maxLength() > std::max<int>(limit, now.size())) {
      line->setMaxLength(std::max<int>(limit, now.size()));
    }
    std::string text = FromQt(now);
    ControlInput(key, line,
                 [this, key, text](window_handle h, int32_t t) { app_.Type(h, key, text, t); });
  });
  return line;
}

void qt_screen::SyncEdit(const TControl& control, control_view& view) {
  const auto& edit = static_cast<const TEdit&>(control);
  const std::string& text = control.Text();
  if (edit.IsMultiline()) {
    auto& lines = static_cast<QPlainTextEdit&>(*view.Widget);
    if (lines.isReadOnly() != edit.IsReadOnly()) lines.setReadOnly(edit.IsReadOnly());
    if (lines.toPlainText() != View(text)) lines.setPlainText(ToQt(text));
    return;
  }
  auto& line = static_cast<QLineEdit&>(*view.Widget);
  if (line.hasFrame() != edit.HasBorder()) line.setFrame(edit.HasBorder());
  if (line.isReadOnly() != edit.IsReadOnly()) line.setReadOnly(edit.IsReadOnly());
  if (line.text() == View(text)) return;  // the cursor stays where the user left it
  const int limit = edit.TextLimit();
  // The program may set a text longer than the user may type; it is shown whole.
  line.setMaxLength(limit > 0 ? std::max<int>(limit, static_cast<int>(text.size())) : 32767);
  line.setText(ToQt(text));
  if (!line.hasFocus()) line.setCursorPosition(0);
}

QWidget* qt_screen::MakeComboBox(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  const auto& combo = static_cast<const TComboBox&>(control);
  auto* box = new QComboBox(parent);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(std::max(1, (control.Attr.H - closed_combo_height) / combo_entry_height));
  // A choice made with the mouse, the keys, the wheel or the accessibility interface.
  QObject::connect(box, &QComboBox::currentIndexChanged, [this, key, box](int index) {
    control_view* shown = LiveControl(key, box);
    if (!shown || index < 0) return;
    shown->Chosen = index;
    ControlInput(key, box,
                 [this, key, index](window_handle h, int32_t t) { app_.Select(h, key, index, t); });
  });
  if (combo.ComboKind() != combo_kind::drop_down_list) {
    box->setEditable(true);
    box->setCompleter(nullptr);  // the field shows what was typed, nothing guessed
    if (combo.TextLimit() > 0) box->lineEdit()->setMaxLength(combo.TextLimit());
    QObject::connect(box->lineEdit(), &QLineEdit::textChanged,
                     [this, key, box](const QString& now) {
                       // A newly chosen entry is put into the field before the choice is
                       // reported; the choice alone is the input then.
                       const control_view* shown = LiveControl(key, box);
                       if (shown && box->currentIndex() != shown->Chosen) return;
                       std::string text = FromQt(now);
                       ControlInput(key, box, [this, key, text](window_handle h, int32_t t) {
                         app_.Type(h, key, text, t);
                       });
                     });
  }
  return box;
}

void qt_screen::SyncComboBox(const TControl& control, control_view& view) {
  auto& box = static_cast<QComboBox&>(*view.Widget);
  const auto& combo = static_cast<const TComboBox&>(control);
  const std::string& text = control.Text();
  QLineEdit* field = box.lineEdit();
  const QSignalBlocker block_field(field);
  const int cursor = field ? field->cursorPosition() : 0;
  const QString before = box.currentText();
  SyncEntries(box, view.Entries, combo.Entries());
  const int selected = combo.GetSelIndex();
  if (box.currentIndex() != selected) box.setCurrentIndex(selected);
  if (field && box.currentText() != View(text)) box.setEditText(ToQt(text));
  // Typing into the field must not move the cursor when the core took the text as typed.
  if (field && field->hasFocus() && box.currentText() == before) field->setCursorPosition(cursor);
  view.Chosen = box.currentIndex();
}

QWidget* qt_screen::MakeListBox(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  QObject::connect(list, &QListWidget::currentRowChanged, [this, key, list](int row) {
    if (row < 0) return;
    ControlInput(key, list,
                 [this, key, row](window_handle h, int32_t t) { app_.Select(h, key, row, t); });
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, [this, key, list](QListWidgetItem* item) {
    const int row = list->row(item);
    ControlInput(key, list, [this, key, row](window_handle h, int32_t t) {
      app_.DoubleClick(h, key, row, t);
    });
  });
  return list;
}

void qt_screen::SyncListBox(const TControl& control, control_view& view) {
  auto& list = static_cast<QListWidget&>(*view.Widget);
  const auto& entries = static_cast<const TListControl&>(control);
  SyncEntries(list, view.Entries, entries.Entries());
  const int selected = entries.GetSelIndex();
  if (list.currentRow() != selected) {
    list.setCurrentRow(selected);
    if (selected < 0) list.clearSelection();
  }
}

QWidget* qt_screen::MakeCheckBox(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  auto* check = new QCheckBox(parent);
  // Every turn the program did not make, by click, key or the accessibility interface's toggle.
  // A click turns the core's box over, so it is given only while the core's box still differs
  // from the widget: turns that wait for a handler cannot leave them apart.
  QObject::connect(check, &QCheckBox::toggled, [this, key, check](bool checked) {
    ControlInput(key, check, [this, key, checked](window_handle h, int32_t t) {
      if (static_cast<const TCheckBox*>(key)->GetCheck() != checked) app_.Click(h, key, t);
    });
  });
  return check;
}

void qt_screen::SyncCheckBox(const TControl& control, control_view& view) {
  auto& check = static_cast<QCheckBox&>(*view.Widget);
  if (check.text() != View(control.Text())) check.setText(ToQt(control.Text()));
  const bool checked = static_cast<const TCheckBox&>(control).GetCheck();
  if (check.isChecked() != checked) check.setChecked(checked);
}

QWidget* qt_screen::MakeSlider(const TControl& control, QWidget* parent) {
  const TControl* key = &control;
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // Every move the program did not make: a drag (reported as it goes), a click on the groove,
  // the keys, the wheel.
  QObject::connect(slider, &QSlider::valueChanged, [this, key, slider](int value) {
    ControlInput(key, slider, [this, key, value](window_handle h, int32_t t) {
      if (static_cast<const TSlider*>(key)->Position() != value) app_.Slide(h, key, value, t);
    });
  });
  return slider;
}

void qt_screen::SyncSlider(const TControl& control, control_view& view) {
  auto& slider = static_cast<QSlider&>(*view.Widget);
  const auto& core = static_cast<const TSlider&>(control);
  if (slider.minimum() != core.Low() || slider.maximum() != core.High())
    slider.setRange(core.Low(), core.High());
  if (slider.value() != core.Position()) slider.setValue(core.Position());
}

}  // namespace

// ---- qt_presenter ----

struct qt_presenter::impl : qt_screen {
  using qt_screen::qt_screen;
};

qt_presenter::qt_presenter(TApplication& app, int& argc, char** argv)
    : impl_(std::make_unique<impl>(app, argc, argv)) {
  app.SetBackend(this);
}

qt_presenter::~qt_presenter() {
  // The application may outlive the presenter; it must not call a backend that is gone.
  if (impl_->App().Backend() == this) impl_->App().SetBackend(nullptr);
}

bool qt_presenter::DisplayAvailable(std::string* why, int argc, char** argv) {
  return PrepareDisplay(why, argc, argv);
}

void qt_presenter::WindowMade(TWindow& window) { impl_->WindowMade(window); }
void qt_presenter::WindowClosed(TWindow& window) { impl_->WindowClosed(window); }
void qt_presenter::WindowChanged(TWindow& window) { impl_->WindowChanged(window); }
void qt_presenter::ControlChanged(TControl& control) { impl_->ControlChanged(control); }
void qt_presenter::SurfaceChanged(TWindow& window) { impl_->SurfaceChanged(window); }
void qt_presenter::Poll() { impl_->Poll(); }

void qt_presenter::Wake() {
  // A queued call is safe from any thread; it runs in Qt's loop on the application's thread.
  TApplication* app = &impl_->App();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [app] { app->RunPosted(); }, Qt::QueuedConnection);
}

bool qt_presenter::CopyPicture(TWindow& window) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const surface& pixels = window.Surface();
  if (!clipboard || pixels.Width() <= 0 || pixels.Height() <= 0) return false;
  // The surface's rows are packed red, green, blue, as Format_RGB888 reads them; the image is
  // copied, so the clipboard keeps the picture of this moment.
  const QImage image(reinterpret_cast<const uchar*>(pixels.Pixels().data()), pixels.Width(),
                     pixels.Height(), static_cast<qsizetype>(pixels.Width()) * 3,
                     QImage::Format_RGB888);
  clipboard->setImage(image.copy());
  return true;
}

int qt_presenter::ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                                 uint16_t style) {
  return impl_->ShowMessageBox(owner, text, caption, style);
}

int qt_presenter::Loop() { return impl_->Loop(); }
void qt_presenter::Quit(int status) { impl_->Quit(status); }

int16_t qt_presenter::ScreenWidth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int16_t>(std::min(screen->availableGeometry().width(), 32767))
                : default_screen_width;
}

int16_t qt_presenter::ScreenHeight() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int16_t>(std::min(screen->availableGeometry().height(), 32767))
                : default_screen_height;
}

void* qt_presenter::WidgetOf(const TWindow& window) const { return impl_->FrameOf(window); }
void* qt_presenter::ClientWidgetOf(const TWindow& window) const { return impl_->ClientOf(window); }
void* qt_presenter::WidgetOf(const TControl& control) const { return impl_->WidgetOf(control); }

}  // namespace vorn
