// What the presenter tests share: a presenter for an application, on the QApplication that the
// test program's main has made.
#pragma once

#include <memory>

#include "platform/qt_presenter.h"

namespace vorn {

inline std::unique_ptr<qt_presenter> PresenterFor(TApplication& app) {
  static int argc = 1;
  static char name[] = "vorn_presenter_tests";
  static char* argv[] = {name, nullptr};
  return std::make_unique<qt_presenter>(app, argc, argv);
}

}  // namespace vorn
