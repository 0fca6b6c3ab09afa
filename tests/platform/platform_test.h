// Helpers shared by the windowing layer's tests: a headless driver that also writes down what the
// backend was told, and a window that writes down its hooks, all into one log so that tests can
// compare the order of events across windows and backend.
#pragma once

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace vorn {

using event_log = std::vector<std::string>;

class recording_driver : public headless_driver {
 public:
  recording_driver(TApplication& app, event_log& log) : headless_driver(app), log_(log) {}

  void WindowMade(TWindow& window) override { log_.push_back("made " + window.Title()); }
  void WindowClosed(TWindow& window) override { log_.push_back("closed " + window.Title()); }
  void WindowChanged(TWindow& window) override { log_.push_back("changed " + window.Title()); }
  void ControlChanged(TControl& control) override {
    log_.push_back("control " + std::to_string(control.Id()));
  }
  void SurfaceChanged(TWindow& window) override { log_.push_back("surface " + window.Title()); }
  void Quit(int status) override {
    log_.push_back("quit " + std::to_string(status));
    headless_driver::Quit(status);
  }

 private:
  event_log& log_;
};

// A window that logs its hooks. WMDestroy also logs whether its own handle still finds it.
class probe_window : public TWindow {
 public:
  probe_window(TWindow* parent, std::string_view title, event_log& log, uint32_t style = 0,
               int16_t w = 40, int16_t h = 30)
      : TWindow(parent, title), log_(log) {
    Attr.Style = style;
    Attr.W = w;
    Attr.H = h;
  }
  ~probe_window() override { log_.push_back("delete " + Title()); }

  void SetupWindow() override { log_.push_back("setup " + Title()); }
  void Paint(dc_handle, paint_struct&) override { log_.push_back("paint " + Title()); }
  void WMDestroy(TMessage&) override {
    const bool found = GetApplication()->FindWindow(HWindow) == this;
    log_.push_back("destroy " + Title() + (found ? " found" : " lost"));
  }

 private:
  event_log& log_;
};

}  // namespace vorn
