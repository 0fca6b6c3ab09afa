#pragma once
// A board of state files, apart from its window (board_window.h): the runs of a sweep side by
// side. The files are found in a folder and in its subfolders one level down (a sweep's
// DIR/run-i/state.vorn, or --save outputs side by side), read on worker threads, each into one
// row: the seed, the parameters, the count of all cycles, every unit's Output for the thumbnail
// of a chosen set, and the thumbnail itself. A file is opened read-only and trusted in nothing
// (model/state_file.h); one that cannot be read is a row with the reason.
//
// The workers touch only what they own: the file's contents, read through the defensive reader,
// and a plain copy of the network's shape (its sets and link ends, network_shape) taken on the
// application's thread before they start. They never read the live network, which a run may
// change meanwhile (an experiment may make links during its Run). The map errors (QE, TE) need
// the experiment's recall, so the application's thread measures them (MeasureFileState) when a
// row arrives, checking the state against the network as it is then.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/map_measures.h"
#include "model/patterns.h"
#include "model/state.h"
#include "platform/types.h"

namespace vorn {

// A small picture of one set of a state: each member a block of Side pixels (a pixel between
// blocks when Side is 3 or more), red for zero and positive Outputs and blue for negative ones,
// the stronger the larger the magnitude (up to 1); light grey for NaN.
struct thumbnail {
  int16_t W = 0;
  int16_t H = 0;
  std::vector<rgb> Pixels;  // W x H, row by row
};

// Thumbnails fit in a square of this side.
inline constexpr int16_t thumbnail_side = 40;

// The thumbnail of `outputs` (a set's members' Outputs by index) shaped rows x columns.
thumbnail MakeThumbnail(const std::vector<float>& outputs, int16_t rows, int16_t columns);

// One file of a board.
struct board_row {
  std::string Path;              // the file as found
  std::string Name;              // its path below the board's folder ("run-3/state.vorn")
  bool Done = false;             // read (or found unreadable); false while a worker has it
  std::string Why;               // why it could not be read; empty when it was
  std::optional<uint32_t> Seed;  // the seed it was saved with; nullopt: the clock
  int64_t Cycles = 0;            // its count of all cycles ("# All Cycles")
  std::vector<parameter_state> Parameters;  // its parameters as saved
  std::vector<float> Outputs;               // every unit's Output, in the state's order
  std::optional<double> QE;                 // the map errors, when measured
  std::optional<double> TE;
  thumbnail Picture;  // of the chosen set

  bool Readable() const { return Done && Why.empty(); }
  // The value of parameter `name`, or null when the file has none.
  const float* Parameter(const std::string& name) const;
};

// The state files of a board: *.vorn in dir and in each of its subfolders one level down,
// sorted by their path below dir, a run of digits by its number (run-2 before run-10). Entries that
// are not regular files (after links) are passed by. False with a sentence in *why when dir cannot
// be listed.
bool ListStateFiles(const std::string& dir, std::vector<board_row>& rows, std::string* why);

// The names of the parameters whose values differ, bit for bit, between the readable rows (or
// which some of them lack), in the order the first readable row lists its parameters.
std::vector<std::string> DifferingParameters(const std::vector<board_row>& rows);

// A column of the board and how rows sort by it.
struct board_column {
  enum kind_type : uint8_t { file, seed, parameter, cycles, qe, te } Kind = file;
  std::string Title;      // the header text
  std::string Parameter;  // the parameter shown, for Kind parameter
};

// The columns: "File", "Seed", each differing parameter, "Cycles", and "QE" and "TE" with
// declared patterns.
std::vector<board_column> BoardColumns(const std::vector<board_row>& rows, bool map_errors);
// A cell's text ("" where the row has no value).
std::string CellText(const board_row& row, const board_column& column);
// Orders `order` (indices into rows) by a column, ascending or descending; rows without a value
// there (or NaN) go last either way, and equal values keep the files' order.
void SortRows(const std::vector<board_row>& rows, const board_column& column, bool descending,
              std::vector<int>& order);

// The map errors of a state read from a file, measured on the running network: it becomes the
// state, the patterns are presented, and it becomes again what it was. Nothing when the state
// has links the network lacks (making them could not be undone) or the declaration is
// incomplete.
void MeasureFileState(const network_snapshot& state, const patterns_declaration& patterns,
                      std::optional<double>* qe, std::optional<double>* te);
// The same, everything MeasureMap gives; false when nothing was measured.
bool MeasureState(const network_snapshot& state, const patterns_declaration& patterns,
                  map_measures* into);

// Reads rows on worker threads. Each row read is handed to `done` on the worker's thread with
// the state read (null when unreadable), for the caller to move to its own thread. Made on the
// application's thread: it takes the network's shape there, and the files are checked against
// that shape. Deleting the reader stops the workers after the file each has in hand and waits
// for them.
class board_reader {
 public:
  using done_function =
      std::function<void(int index, board_row row, std::shared_ptr<network_snapshot> state)>;
  // Reads every row of `rows` (their Path), making thumbnails of the set at slot `slot`.
  board_reader(std::vector<board_row> rows, int16_t slot, done_function done);
  ~board_reader();
  board_reader(const board_reader&) = delete;
  board_reader& operator=(const board_reader&) = delete;

  // Waits until every row is read; for tests and benchmarks.
  void Wait();

 private:
  void Work();

  std::vector<board_row> rows_;
  int16_t slot_;
  network_shape shape_;           // the network's, taken when made; the workers only read it
  std::vector<int16_t> lengths_;  // each set's Length, slot 0 upward, from shape_
  done_function done_;
  std::atomic<int> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

// The first member's place of the set at `slot` in a state's Units, from the sets' lengths.
std::size_t FirstUnitOf(const std::vector<int16_t>& lengths, int16_t slot);

// The thumbnail of the set at `slot` from a row's Outputs.
thumbnail RowThumbnail(const board_row& row, int16_t slot);

}  // namespace vorn
