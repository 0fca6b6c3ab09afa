#pragma once
// The network's state as a file: an SQLite database that anyone can read with sqlite3, Python or
// pandas (the tables are listed next to the writer, in state_file.cpp, and in the README).
//
// Saving never harms an earlier file: the whole state is written in one transaction to a new
// file beside the target, flushed to the disk, and only then renamed over the target. A file
// to load comes from anywhere and is trusted in nothing: it is opened read-only and defensively,
// every value is checked, and only a state that fits the running network in every respect is
// handed out; a file that does not gives a sentence saying why and changes nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"

struct sqlite3;

namespace vorn {

// The format's name and the one version this program writes and reads.
inline constexpr const char state_format[] = "vorn-state";
inline constexpr int state_format_version = 1;

// A state may hold this many links beyond the running network's (links an experiment made during
// its run): far more than any run grows, and a bound on the memory a file can make us take.
inline constexpr std::size_t max_grown_links = std::size_t{1} << 22;

// A state keeps at most this many pattern labels (pattern_table's Rows is a 16-bit count), each
// of at most this many bytes: a label longer than that is saved cut to a whole character.
inline constexpr std::size_t max_pattern_labels = 32767;
inline constexpr std::size_t max_pattern_label_bytes = 255;

// A further entry of a state file's meta table: what a program keeps beside the state (a batch
// run keeps how far each of its recordings had got). Keys and values are texts; a key is none
// of the format's own (format, version, experiment, cycles, all_cycles, random_state, seed,
// saved_at, vorn_version). A value that is a whole number in decimal is stored as an INTEGER.
struct meta_entry {
  std::string Key;
  std::string Value;
};
// The key that names the experiment stably (its Id), beside the caption the format keeps as
// "experiment".
inline constexpr const char meta_experiment_id[] = "experiment_id";

// What a state file says about itself beside the state.
struct state_file_meta {
  std::string Experiment;         // the main window's caption of the program that saved it
  std::string SavedAt;            // when, as ISO 8601 UTC ("2025-01-31T09:30:00Z"); may be empty
  std::string VornVersion;        // the version of VORN that saved it; may be empty
  std::vector<meta_entry> Extra;  // the further entries whose values are texts, in key order

  // The value of the further entry `key`, or null when there is none.
  const std::string* Find(std::string_view key) const {
    for (const meta_entry& e : Extra)
      if (e.Key == key) return &e.Value;
    return nullptr;
  }
};

// Writes `state` (as CaptureState takes it, with its pattern labels when it has any) to the file
// at `path`, with `experiment` as the caption and `extra` as further meta entries (one with a key
// of the format's own is refused). False, with a sentence saying why in *why, when it could not
// be written completely; any earlier file at `path` is then as it was.
bool SaveStateFile(const std::string& path, const network_snapshot& state,
                   std::string_view experiment, std::string* why,
                   const std::vector<meta_entry>& extra = {});

// Reads the state file at `path` (ReadStateBytes: a file's whole contents in memory) and checks
// it against the running network. True when it fits: `into` then holds a state that
// RestoreState takes (its PatternLabels the file's, nullopt when it has none), and *meta (when
// not null) what the file says about itself. False with a sentence in *why otherwise. Nothing of
// the network changes either way. `into`'s storage is reused, so reading into the same state
// again allocates little.
bool ReadStateFile(const std::string& path, network_snapshot& into, state_file_meta* meta,
                   std::string* why);
// The same against a shape taken earlier (CaptureShape), reading nothing of the network: for a
// reader on another thread while the network runs. The state's link ends are the shape's units.
bool ReadStateFile(const std::string& path, const network_shape& shape, network_snapshot& into,
                   state_file_meta* meta, std::string* why);
bool ReadStateBytes(const void* data, std::size_t size, network_snapshot& into,
                    state_file_meta* meta, std::string* why);

// The state file at `path` opened for reading alone, with the settings every reading of a state
// file takes (a file from elsewhere: nothing in it may run code or reach beyond it, no value may
// be huge), for readers of its tables of their own; a plain, non-empty file only. Null with a
// sentence in *why otherwise. The caller closes it (sqlite3_close).
sqlite3* OpenStateFileForReading(const std::string& path, std::string* why);
// ReadStateFile, then RestoreState: the network becomes the file's state, or stays as it was.
// On success *counters (when not null) holds the file's counters for the caller to put back and
// *notes gets a line for each of the file's parameters this experiment lacks.
bool LoadStateFile(const std::string& path, session_counters* counters,
                   std::vector<std::string>* notes, std::string* why);

}  // namespace vorn
