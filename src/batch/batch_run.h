#pragma once
// The batch run, `vorn run`: the cycle with no window (batch/cycle.h: the reading files, the
// experiment's Run, the writing files) made with no display, as often as asked or up to a total
// count.
// Values are recorded to files (beside value_names.h's, "QE" and "TE": the map's errors, measured
// once per record from the experiment's declared patterns, changing nothing of the run), sets are
// fed from files, the state is loaded, saved and checkpointed, and SIGTERM, SIGINT or SIGHUP end
// the run after the cycle in progress with every record and the state kept.
//
// A run with --resume FILE can be started any number of times with the same command line: it
// goes on from FILE's state, and each recording is cut back to the records it held when FILE
// was saved (FILE's meta table keeps how far each had got, see run_meta below), so a run
// stopped by a signal, or killed, ends as one made without a stop, recordings included.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv.h"
#include "batch/cycle.h"
#include "batch/progress.h"
#include "model/state_file.h"
#include "model/value_names.h"

namespace vorn {

// What the command line asks of a batch run.
struct batch_options {
  std::optional<int64_t> Cycles;     // --cycles N: this many cycles
  std::optional<int64_t> Until;      // --until TOTAL: until the total count is TOTAL
  std::optional<uint32_t> Seed;      // --seed S
  std::string Load;                  // --load FILE: the state to start from; "" for none
  std::string Save;                  // --save FILE: where the state goes at the end; "" for none
  std::string Resume;                // --resume FILE: loaded when it exists, saved to always
  int64_t CheckpointEvery = 0;       // --checkpoint-every K: the state saved every K; 0: never
  std::vector<std::string> Sets;     // --set NAME=VALUE, in the order given
  std::vector<std::string> Records;  // --record FILE=VALUE[,VALUE...]
  int64_t Every = 1;                 // --every K: a record after every K-th cycle
  std::vector<std::string> Feeds;    // --feed FILE=SET:FEATURE
  bool Quiet = false;                // --quiet: no progress line and no summary
  bool StopOnNonFinite = false;      // --stop-on-nonfinite: end when the network diverges
  std::vector<std::string> CommandLine;  // every word typed, the program first (provenance)
};

// The exit statuses; a run ended by a signal exits with 128 + the signal.
inline constexpr int batch_done = 0;
inline constexpr int batch_failed = 1;     // a failure while running: a file, a state
inline constexpr int batch_usage = 2;      // a bad command line: a name, a number
inline constexpr int batch_nonfinite = 3;  // --stop-on-nonfinite ended it: the network diverged

// The keys a batch run adds to the meta table of the states it saves: how far the run got, and
// where the state comes from (command_line and sets as JSON arrays of the words given,
// experiment_id the experiment's stable name).
namespace run_meta {
inline constexpr const char command_line[] = "command_line";
inline constexpr const char* experiment_id = meta_experiment_id;
inline constexpr const char sets[] = "sets";
inline constexpr const char cycles[] = "run.cycles";  // cycles made since the run's first start
// run.recording.<i>.file, .rows and (value files) .bytes; run.feed.<i>.file: i from 1.
std::string Key(const char* what, std::size_t i, const char* part);
}  // namespace run_meta

// One batch run. Start builds, resolves and opens everything; Run makes the cycles and ends the
// run; each says its failure in one line on stderr, "<program> run: ...".
class batch_run {
 public:
  batch_run(batch_options options, experiment exp, std::string caption, std::string program);
  ~batch_run();
  batch_run(const batch_run&) = delete;
  batch_run& operator=(const batch_run&) = delete;

  // Builds the network (with the seed), resolves every name, loads the state and opens every
  // file. -1 when the cycles can begin, otherwise the exit status.
  int Start();
  // Makes the cycles asked for, or fewer when a signal or a failure ends the run, then closes
  // the recordings and saves the state. Returns the exit status.
  int Run();

  // Run's loop: up to n more cycles, each with its record and checkpoint and the progress line,
  // fewer when the target is reached or a signal was noted. False after a failure (said). Also
  // for the benchmark.
  bool Loop(int64_t n);
  // One cycle with its record and checkpoint; false after a failure (said).
  bool Cycle();
  // The cycles this start is to make, and the total count now.
  int64_t Target() const { return target_; }
  int64_t Total() const { return total_; }

 private:
  struct recording;
  struct feed;

  int Usage(const std::string& text) const;
  int Failure(const std::string& text) const;
  void Say(const std::string& text) const;
  int ResolveNames();
  // Adds the map error `name` ("QE" or "TE") to a recording's values; "" or why not.
  std::string AddMapError(value_list& list, std::string_view name);
  int OpenFeeds(const state_file_meta* resumed);
  int OpenRecordings(const state_file_meta* resumed);
  // The recording or feed (as named) that is the file path names, else "".
  std::string NamedAlready(const std::string& path) const;
  void Record();
  // Hands every record to the system (a checkpoint finds them all in the files); "" or why not.
  std::string FlushRecordings();
  std::string CloseRecordings();
  std::vector<meta_entry> MetaEntries() const;
  // Saves the state to every file it goes to (--resume, and --save when `all`); "" or why not.
  std::string SaveState(bool all);
  // Where the run's CSV files come from, beside each: x.csv.json; "" or why not.
  std::string WriteProvenance() const;
  std::string ExperimentId() const;

  batch_options options_;
  experiment experiment_;
  std::string caption_;
  std::string program_;

  std::vector<std::unique_ptr<recording>> recordings_;
  std::vector<feed> feeds_;
  value_list set_values_;           // what --set sets, one float each
  std::vector<float> set_numbers_;  // the value for each of set_values_
  std::vector<float> scratch_;      // one record's values
  bool measures_map_ = false;       // a recording holds QE or TE: the map is measured per record
  float map_errors_[2] = {};        // QE and TE as of the record being made

  bool resumed_ = false;     // going on from a --resume state of this run
  int64_t run_cycles_ = 0;   // the shell's "# Cycles": cycles of the current run
  int64_t total_ = 0;        // "# All Cycles"
  int64_t made_ = 0;         // cycles made by this start
  int64_t since_first_ = 0;  // cycles made since the run's first start (the feeds' reads)
  int64_t target_ = 0;       // cycles this start is to make
  bool failed_ = false;
  bool nonfinite_told_ = false;  // the first cycle after which the network is not finite is told
  bool stop_nonfinite_ = false;  // and --stop-on-nonfinite ends the run there
  progress_meter meter_;
  network_snapshot state_;
};

// The run that `vorn run` makes: Start, then Run. Returns the exit status. An exception out of the
// experiment's Build or Run goes on to the caller, after every file is closed (a recording with
// the whole records of the cycles done) and with no state saved.
int RunBatch(const batch_options& options, const experiment& exp, std::string_view caption,
             std::string_view program);

}  // namespace vorn
