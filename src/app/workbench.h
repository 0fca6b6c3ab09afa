#pragma once
// A workbench program with an experiment of its own. The experiment's file defines its Build and
// Run and registers them with one workbench object at namespace scope:
//
//   static vorn::workbench recall_workbench("VORN", {recall::Build, recall::Run});
//
// and links the vorn::workbench library (vorn_add_workbench in CMake), whose main puts that
// workbench on the display. A program that writes its own main uses VORN and qt_presenter instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_run.h"
#include "experiment/data_map_options.h"
#include "shell/main_window.h"

namespace vorn {

class workbench {
 public:
  // Registers the program's experiment with the caption of its main window. REQUIRES: made
  // before main starts (an object at namespace scope), once in the program; it must stay live
  // while the program runs.
  workbench(std::string_view caption, experiment exp);
  ~workbench();
  workbench(const workbench&) = delete;
  workbench& operator=(const workbench&) = delete;

  const std::string& Caption() const { return caption_; }
  const experiment& Experiment() const { return experiment_; }

 private:
  std::string caption_;
  experiment experiment_;
};

// What the command line asks of a workbench program.
struct command_line {
  std::optional<uint32_t> Seed;  // --seed N: every reseeding uses N instead of the clock
  std::string Load;              // --load FILE: the session starts from that state; "" for none
  std::string Board;             // --board DIR: a Board of DIR's state files opens; "" for none
  bool Batch = false;            // the subcommand run: a batch run without a display
  batch_options Run;             // its options
  std::string Map;               // --map DATA.csv: a map of that table instead of the experiment
  data_map_options MapOptions;   // the map options (--rows, --grid, ...), read and checked
};

// Reads the command line into `into`: the workbench's options, or the subcommand `run` with its
// own (batch_options); either may name a data map with --map and its options, which need --map.
// Returns -1 when the program is to go on, otherwise the status to exit with at once: 0 after
// --help or --version (printed on stdout; `run --help` gives the run's options), 2 after a word it
// does not know or a bad value (one line on stderr naming it, with the usage).
int ParseCommandLine(int argc, const char* const* argv, command_line& into);

// Runs the program's one registered workbench on the display until its main window closes, or
// SIGTERM or SIGINT ends it (status 128 + the signal), and closes the recording files. Returns
// the exit status. The command line is read first (ParseCommandLine); with `run` it makes a batch
// run instead (RunBatch), which starts no Qt and needs no display. Without a display, without
// exactly one workbench registered, or with a --load file that cannot be loaded, it says why in
// one line on stderr and returns 1. With --map it runs the data map of that file instead of the
// registered experiment (data_map_experiment.h), a table it refuses said in one line with status
// 1 before anything is opened.
int RunWorkbench(int argc, char** argv);

}  // namespace vorn
