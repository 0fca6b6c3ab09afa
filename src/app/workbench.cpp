// The registered workbench and the run of it on the display.
#include "app/workbench.h"

#include <clocale>
#include <cstdio>
#include <utility>

#include "platform/qt_presenter.h"
#include "shell/file_table.h"
#include "shell/shutdown.h"

namespace vorn {

namespace {

// Set during static initialisation, before main; constant-initialised, so any order is safe.
constinit const workbench* registered = nullptr;
constinit int registrations = 0;

}  // namespace

workbench::workbench(std::string_view caption, experiment exp)
    : caption_(caption), experiment_(exp) {
  registered = this;
  ++registrations;
}

workbench::~workbench() {
  if (registered == this) registered = nullptr;
  --registrations;
}

int RunWorkbench(int argc, char** argv) {
  if (registrations == 0 || registered == nullptr) {
    std::fprintf(stderr, "This program registers no experiment: define one vorn::workbench.\n");
    return 1;
  }
  if (registrations > 1) {
    std::fprintf(stderr, "This program registers %d experiments; a workbench runs one.\n",
                 registrations);
    return 1;
  }
  std::string why;
  // One line instead of an abort inside Qt.
  if (!qt_presenter::DisplayAvailable(&why, argc, argv)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // SIGTERM, SIGINT and SIGHUP end the program as closing its main window does, files closed.
  InstallShutdownHandlers();
  StartShutdownWatcher();
  int status = 0;
  {
    VORN app(registered->Caption(), registered->Experiment());
    qt_presenter presenter(app, argc, argv);
    // Qt takes the user's locale; numbers are read and written with a decimal point whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    status = app.Run();
  }
  // The main window's end has closed them already; this covers an end without it.
  CloseAllFiles();
  if (const int signal_number = ShutdownSignal()) return 128 + signal_number;
  return status;
}

}  // namespace vorn
