// The backend that shows the application's windows on a real display with Qt Widgets. It holds no
// window logic: it copies each window's surface and controls to the screen and turns what the user
// does into the application's input operations. Qt stays behind this header.
#pragma once

#include <memory>
#include <string>

#include "platform/application.h"

namespace vorn {

class qt_presenter : public backend {
 public:
  // Opens the connection to the display (makes the QApplication, or uses the one that exists)
  // and becomes app's backend. REQUIRES: DisplayAvailable() said yes; app outlives the presenter.
  qt_presenter(TApplication& app, int& argc, char** argv);
  ~qt_presenter() override;

  // Whether a display can be opened for a presenter made with argc and argv: decides which of
  // Qt's platforms it will be shown on and, when that one can be opened, makes Qt take exactly it
  // (QT_QPA_PLATFORM names it; a -platform argument is pointed at it). When none can, why gives
  // a one-line explanation with a way out. Call it before any QApplication is made.
  static bool DisplayAvailable(std::string* why, int argc = 0, char** argv = nullptr);

  void WindowMade(TWindow& window) override;
  void WindowClosed(TWindow& window) override;
  void WindowChanged(TWindow& window) override;
  void ControlChanged(TControl& control) override;
  void SurfaceChanged(TWindow& window) override;
  void Poll() override;
  // Has the application's posted tasks run in Qt's loop, from any thread.
  void Wake() override;
  // Puts the window's surface on the system clipboard as an image (QClipboard::setImage), which
  // other programs paste as a picture (image/png among others). The shell's Ctrl+C in drawing
  // windows reaches it through TApplication::CopyPicture.
  bool CopyPicture(TWindow& window) override;
  int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                     uint16_t style) override;
  int Loop() override;
  void Quit(int status) override;
  int16_t ScreenWidth() const override;
  int16_t ScreenHeight() const override;

  // For tests: the Qt widget that shows a window (its top-level QWidget*), a window's client
  // area (the QWidget* that shows its surface and takes its mouse input) or a control; null
  // when the window or control is not on screen.
  void* WidgetOf(const TWindow& window) const;
  void* ClientWidgetOf(const TWindow& window) const;
  void* WidgetOf(const TControl& control) const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace vorn
