// The registered workbench and the run of it on the display.
#include "app/workbench.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <utility>
#include <vector>

#include "model/random.h"
#include "platform/qt_presenter.h"
#include "shell/file_table.h"
#include "shell/pictures.h"
#include "shell/session.h"
#include "shell/shutdown.h"

#ifndef VORN_VERSION
#define VORN_VERSION ""
#endif

namespace vorn {

namespace {

// Set during static initialisation, before main; constant-initialised, so any order is safe.
constinit const workbench* registered = nullptr;
constinit int registrations = 0;

// The program's name as the user typed it, without its directory.
std::string ProgramName(const char* argv0) {
  const std::string_view path = argv0 != nullptr && *argv0 != '\0' ? argv0 : "vorn";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The options of every workbench program. A subcommand (a batch run, say) is added here as
// app.add_subcommand, with its own options, and ParseCommandLine tells which one was given.
void DescribeOptions(CLI::App& app, command_line& into) {
  app.add_option("--seed", into.Seed,
                 "Seed the generator with N (0 to 4294967295) instead of the clock")
      ->type_name("N");
  app.add_option("--load", into.Load, "Start from the state saved in FILE")->type_name("FILE");
  app.set_version_flag("--version", std::string(app.get_name()) + " " + VORN_VERSION,
                       "Print the version and exit");
}

// A sentence as it reads after a colon: "The state's set 1 ..." becomes "the state's set 1 ...";
// a word in capitals (VORN) stays as it is.
std::string AfterColon(std::string sentence) {
  if (sentence.size() > 1 && std::isupper(static_cast<unsigned char>(sentence[0])) &&
      std::islower(static_cast<unsigned char>(sentence[1])))
    sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
  return sentence;
}

// A failed loading that has been reported; the program then ends with status 1.
bool load_failed = false;

// VORN with what the command line asks for after Build: the loaded state, before any window is
// on screen. A file that cannot be loaded ends the program before it shows anything.
class loading_vorn : public VORN {
 public:
  loading_vorn(std::string_view name, experiment exp, const command_line& options,
               std::string program)
      : VORN(name, exp), options_(options), program_(std::move(program)) {}

  void InitMainWindow() override {
    VORN::InitMainWindow();
    if (options_.Load.empty()) return;
    std::vector<std::string> notes;
    std::string why;
    if (!LoadSession(options_.Load, !options_.Seed.has_value(), &notes, &why)) {
      std::fprintf(stderr, "%s: cannot load %s: %s\n", program_.c_str(), options_.Load.c_str(),
                   AfterColon(why).c_str());
      load_failed = true;
      // Without a main window the application does not start.
      SetMainWindow(nullptr);
      return;
    }
    // No Messages window is open yet: the notes go where a user starting from a shell sees them.
    for (const std::string& note : notes)
      std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), options_.Load.c_str(), note.c_str());
  }

 private:
  command_line options_;
  std::string program_;
};

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, command_line& into) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  CLI::App app("A workbench for simulating small neural networks.", program);
  app.get_formatter()->column_width(20);
  DescribeOptions(app, into);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("%s %s\n", program.c_str(), VORN_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s; usage: %s [--seed N] [--load FILE] [--help] [--version]\n",
                 program.c_str(), e.what(), program.c_str());
    return 2;
  }
  return -1;
}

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
  command_line options;
  if (const int status = ParseCommandLine(argc, argv, options); status >= 0) return status;
  if (options.Seed) SetSeed(options.Seed);
  // Every word has been taken as one of ours; Qt gets the program's name alone.
  int qt_argc = argc > 0 ? 1 : 0;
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
  if (!qt_presenter::DisplayAvailable(&why, qt_argc, argv)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // SIGTERM, SIGINT and SIGHUP end the program as closing its main window does, files closed.
  InstallShutdownHandlers();
  StartShutdownWatcher();
  int status = 0;
  {
    loading_vorn app(registered->Caption(), registered->Experiment(), options,
                     ProgramName(argc > 0 ? argv[0] : nullptr));
    qt_presenter presenter(app, qt_argc, argv);
    // Qt takes the user's locale; numbers are read and written with a decimal point whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    status = app.Run();
  }
  // The main window's end has closed them already; this covers an end without it.
  CloseAllFiles();
  StopMovie();
  if (load_failed) return 1;
  if (const int signal_number = ShutdownSignal()) return 128 + signal_number;
  return status;
}

}  // namespace vorn
