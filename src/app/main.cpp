// The workbench: the application with its built-in experiment, shown on the display.
#include <clocale>
#include <cstdio>
#include <string>

#include "platform/qt_presenter.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  std::string why;
  if (!vorn::qt_presenter::DisplayAvailable(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  vorn::VORN app("VORN");
  vorn::qt_presenter presenter(app, argc, argv);
  // Qt takes the user's locale; numbers are read and written with a decimal point whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  return app.Run();
}
