// The batch run: the workbench's cycle with no window, its recordings, feeds and states.
#include "batch/batch_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "batch/counters.h"
#include "batch/cycle.h"
#include "batch/file_table.h"
#include "batch/pattern_labels.h"
#include "batch/record_file.h"
#include "batch/shutdown.h"
#include "batch/value_file.h"
#include "model/features.h"
#include "model/finite_check.h"
#include "model/map_measures.h"
#include "model/random.h"
#include "model/records.h"
#include "model/regular_file.h"

namespace vorn {

std::string run_meta::Key(const char* what, std::size_t i, const char* part) {
  return std::string("run.") + what + "." + std::to_string(i) + "." + part;
}

namespace {

// "FILE=REST" parted at the last '=': a file's name may hold one, a value name never does.
bool SplitAtEquals(std::string_view word, std::string_view* left, std::string_view* right) {
  const std::size_t at = word.rfind('=');
  if (at == std::string_view::npos || at == 0 || at + 1 == word.size()) return false;
  *left = word.substr(0, at);
  *right = word.substr(at + 1);
  return true;
}

// A number as from_chars reads a float, the whole text.
bool ParseFloat(std::string_view text, float* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

// A whole number in the text, every character a digit.
bool ParseCount(const std::string* text, int64_t* value) {
  if (text == nullptr || text->empty()) return false;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, *value);
  return ec == std::errc() && ptr == end && *value >= 0;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The file table holds names in Latin-1; a command line spells them in UTF-8. False when a
// character is beyond Latin-1 or the text is no UTF-8.
bool Latin1Name(std::string_view utf8, std::string* latin1) {
  latin1->clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1->push_back(static_cast<char>(c));
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      latin1->push_back(static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F)));
    } else {
      return false;
    }
  }
  return true;
}

// The files a run reads and writes, each known by where its name leads: "x.csv", "./x.csv" and a
// link to it are one file, which is named for one use only.
class named_files {
 public:
  // "" when path leads to no file named yet (it is then added), else why not.
  std::string Add(const std::string& path) {
    std::string why = Find(path);
    if (why.empty()) names_.push_back({Where(path), path});
    return why;
  }
  std::string Find(const std::string& path) const {
    const std::string where = Where(path);
    for (const auto& [known, given] : names_)
      if (known == where)
        return given == path ? path + " is named twice" : path + " is " + given + ", named already";
    return {};
  }

 private:
  static std::string Where(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path where =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : where.string();
  }
  std::vector<std::pair<std::string, std::string>> names_;  // where each leads, and as given
};

// Text as a JSON string, quoted and escaped.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonArray(const std::vector<std::string>& words) {
  std::string out = "[";
  for (std::size_t i = 0; i < words.size(); ++i) out += (i > 0 ? ", " : "") + JsonString(words[i]);
  return out + "]";
}

std::string SystemReason() {
  return errno == ENODEV ? "it is no regular file" : std::strerror(errno);
}

// A value file opened to append to, cut back to its first `bytes` bytes, which must hold `rows`
// records and end one.
std::string CutValueFile(record_file& file, int64_t rows, int64_t bytes) {
  const std::string& path = file.Path();
  const int fd = OpenRegular(path.c_str(), file_access::reading);
  if (fd < 0) return "cannot open " + path + ": " + SystemReason();
  int64_t found = 0, offset = 0;
  char last = '\n';
  char chunk[1 << 14];
  while (offset < bytes) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, bytes - offset));
    const ssize_t got = ::read(fd, chunk, want);
    if (got <= 0) break;
    const auto n = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < n; ++i) found += chunk[i] == '\n';
    last = chunk[n - 1];
    offset += static_cast<int64_t>(n);
  }
  ::close(fd);
  if (offset < bytes || found != rows || last != '\n')
    return path + " does not hold the " + std::to_string(rows) +
           " records it held at the checkpoint";
  if (!file.CutTo(bytes).empty())
    return "cannot cut " + path + " to its first " + std::to_string(rows) +
           " records: " + std::strerror(errno);
  return {};
}

// A sentence as it reads after a colon: "No such file" becomes "no such file"; a word in
// capitals (VORN) stays as it is.
std::string AfterColon(std::string sentence) {
  if (sentence.size() > 1 && std::isupper(static_cast<unsigned char>(sentence[0])) &&
      std::islower(static_cast<unsigned char>(sentence[1])))
    sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
  return sentence;
}

// What the file table tells while the run goes (a feed that reached text that is no number):
// the first of it, for the cycle to end the run with.
std::string file_table_told;
bool TakeFileTableText(const char* text) {
  if (file_table_told.empty()) file_table_told = text;
  return true;
}

// The map errors a recording may name, in the order of batch_run::map_errors_. A parameter of
// the same name is that parameter.
constexpr std::string_view map_error_names[] = {"QE", "TE"};

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal_number);
  }
}

}  // namespace

// A --record: a CSV file, or a value file in the Files window's format.
struct batch_run::recording {
  std::string Path;
  value_list Values;
  bool Csv = false;
  csv_recorder CsvFile;
  record_file Plain;
  std::string Line;  // the value file's record being formed, kept from record to record

  const record_file& File() const { return Csv ? CsvFile.File() : Plain; }
  int64_t Rows() const { return File().Rows(); }
  // The bytes of a value file in the file.
  int64_t Bytes() const { return Plain.Bytes(); }
};

// A --feed: a reading file of the file table bound to one feature of a set.
struct batch_run::feed {
  std::string Path;  // as given
  std::string Name;  // as the file table holds it
  set* Set = nullptr;
  int16_t Feature = 0;
};

batch_run::batch_run(batch_options options, experiment exp, std::string caption,
                     std::string program)
    : options_(std::move(options)),
      experiment_(exp),
      caption_(std::move(caption)),
      program_(std::move(program)),
      meter_(options_.Quiet ? progress_meter(
                                  false, [] { return 0.0; }, [](std::string_view) {})
                            : progress_meter::ForStderr()) {}

batch_run::~batch_run() = default;

void batch_run::Say(const std::string& text) const {
  std::fprintf(stderr, "%s run: %s\n", program_.c_str(), text.c_str());
}

int batch_run::Usage(const std::string& text) const {
  Say(text);
  return batch_usage;
}

int batch_run::Failure(const std::string& text) const {
  Say(text);
  return batch_failed;
}

int batch_run::ResolveNames() {
  for (const std::string& word : options_.Sets) {
    std::string_view name, number;
    if (!SplitAtEquals(word, &name, &number)) return Usage("--set " + word + " is not NAME=VALUE");
    float value = 0.0f;
    if (!ParseFloat(number, &value))
      return Usage("--set " + word + ": " + std::string(number) + " is not a number");
    if (std::string why = AddValues(set_values_, name); !why.empty())
      return Usage("--set " + word + ": " + why);
    set_numbers_.resize(set_values_.Size(), value);
  }

  named_files files;

  std::size_t widest = 0;
  for (const std::string& word : options_.Records) {
    std::string_view path, names;
    if (!SplitAtEquals(word, &path, &names))
      return Usage("--record " + word + " is not FILE=VALUE[,VALUE...]");
    auto r = std::make_unique<recording>();
    r->Path = std::string(path);
    if (const std::string twice = files.Add(r->Path); !twice.empty()) return Usage(twice);
    r->Csv = EndsWith(path, ".csv");
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = names.find(',', start);
      const std::string_view name = names.substr(start, comma - start);
      std::string why = AddValues(r->Values, name);
      if (!why.empty() && (name == map_error_names[0] || name == map_error_names[1]))
        why = AddMapError(r->Values, name);
      if (!why.empty()) return Usage("--record " + word + ": " + why);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    widest = std::max(widest, r->Values.Size());
    recordings_.push_back(std::move(r));
  }
  scratch_.resize(widest);

  for (const std::string& word : options_.Feeds) {
    std::string_view path, typed;
    if (!SplitAtEquals(word, &path, &typed))
      return Usage("--feed " + word + " is not FILE=SET:FEATURE");
    // "InputSet Output", as the windows write it, is InputSet:Output.
    const std::string spelt = ColonSpelling(typed);
    const std::string_view target = spelt;
    feed f;
    f.Path = std::string(path);
    if (const std::string twice = files.Add(f.Path); !twice.empty()) return Usage(twice);
    const std::size_t colon = target.rfind(':');
    value_list check;
    if (std::string why = AddValues(check, target); !why.empty())
      return Usage("--feed " + word + ": " + why);
    const std::string set_name(target.substr(0, colon == std::string_view::npos ? 0 : colon));
    f.Set = colon == std::string_view::npos ? nullptr : FindSet(set_name.c_str());
    const std::string_view feature = target.substr(colon + 1);
    f.Feature = -1;
    for (int16_t i = 0; i < static_cast<int16_t>(std::size(unit_feature_names)); ++i)
      if (feature == unit_feature_names[i]) f.Feature = i;
    if (f.Set == nullptr || f.Feature < 0 ||
        check.Size() != static_cast<std::size_t>(f.Set->Length))
      return Usage("--feed " + word + ": " + std::string(target) + " is not SET:FEATURE");
    feeds_.push_back(std::move(f));
  }
  // The state is never saved over a recording or a feed.
  for (const std::string* path : {&options_.Save, &options_.Resume})
    if (!path->empty())
      if (const std::string twice = files.Find(*path); !twice.empty())
        return Usage("the state cannot be saved to " + *path + ": " + twice);
  return -1;
}

std::string batch_run::AddMapError(value_list& list, std::string_view name) {
  const patterns_declaration* d = experiment_.Patterns;
  if (d == nullptr || d->Table == nullptr || d->Recall == nullptr)
    return "\"" + std::string(name) + "\" needs an experiment that declares its patterns";
  list.Names.emplace_back(name);
  list.Values.push_back(&map_errors_[name == map_error_names[0] ? 0 : 1]);
  measures_map_ = true;
  return {};
}

int batch_run::OpenFeeds(const state_file_meta* resumed) {
  for (std::size_t i = 0; i < feeds_.size(); ++i) {
    feed& f = feeds_[i];
    if (resumed != nullptr) {
      const std::string* kept = resumed->Find(run_meta::Key("feed", i + 1, "file"));
      if (kept == nullptr || *kept != f.Path)
        return Failure(options_.Resume + " was saved by a run with other --feed files");
    }
    if (!Latin1Name(f.Path, &f.Name))
      return Failure("cannot feed from " + f.Path + ": the file table holds Latin-1 names only");
    const name_refusal refusal = CheckNewFile(f.Name);
    if (refusal == name_refusal::open_already)
      return Failure("cannot feed from " + f.Path + ": a file of that name is open already");
    if (refusal != name_refusal::none)
      return Failure("cannot feed from " + f.Path + ": " + RefusalText(refusal));
    std::FILE* stream = OpenRegularFile(f.Name.c_str(), open_mode::reading);
    if (stream == nullptr) return Failure("cannot open " + f.Path + ": " + SystemReason());
    TakeSlot(FFirstEmptySlotFileName(), stream, 1, f.Name);
    BindSetFeatureToFile(f.Name.c_str(), f.Set, f.Feature);
  }
  if (resumed != nullptr && resumed->Find(run_meta::Key("feed", feeds_.size() + 1, "file")))
    return Failure(options_.Resume + " was saved by a run with other --feed files");
  // A resumed run's feeds stand where they stood at the checkpoint: each was read once a cycle.
  if (!feeds_.empty())
    for (int64_t i = 0; i < since_first_; ++i) {
      // A signal ends a long catching up too, before anything is written.
      if (const int signal_number = ShutdownSignal(); signal_number != 0)
        return 128 + signal_number;
      ReadFiles();
    }
  return -1;
}

std::string batch_run::NamedAlready(const std::string& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  for (const std::unique_ptr<recording>& r : recordings_) {
    const record_file& file = r->File();
    if (file.IsOpen() && file.Device() == st.st_dev && file.Inode() == st.st_ino) return r->Path;
  }
  for (const feed& f : feeds_)
    if (SlotOfOpenFile(f.Name.c_str()) == SlotOfOpenFile(path.c_str()) &&
        SlotOfOpenFile(path.c_str()) < max_files)
      return f.Path;
  return {};
}

int batch_run::OpenRecordings(const state_file_meta* resumed) {
  for (std::size_t i = 0; i < recordings_.size(); ++i) {
    recording& r = *recordings_[i];
    int64_t rows = 0, bytes = 0;
    if (resumed != nullptr) {
      const std::string* kept = resumed->Find(run_meta::Key("recording", i + 1, "file"));
      if (kept == nullptr || *kept != r.Path ||
          !ParseCount(resumed->Find(run_meta::Key("recording", i + 1, "rows")), &rows) ||
          (!r.Csv &&
           !ParseCount(resumed->Find(run_meta::Key("recording", i + 1, "bytes")), &bytes)))
        return Failure(options_.Resume + " was saved by a run with other --record files");
    }
    // One file under two names ("x.csv", "./x.csv", a link) would get two runs' rows mixed.
    if (const std::string other = NamedAlready(r.Path); !other.empty())
      return Failure("cannot open " + r.Path + ": it is " + other + ", named already");
    std::string why;
    if (r.Csv) {
      why = resumed != nullptr ? r.CsvFile.Resume(r.Path, r.Values.Names, rows)
                               : r.CsvFile.Create(r.Path, r.Values.Names);
    } else {
      why = r.Plain.Open(r.Path, resumed != nullptr ? file_access::appending : file_access::writing,
                         rows);
      if (why.empty() && resumed != nullptr) why = CutValueFile(r.Plain, rows, bytes);
    }
    if (!why.empty()) return Failure(why);
  }
  // The state goes to a regular file that no recording or feed is.
  for (const std::string* path : {&options_.Save, &options_.Resume}) {
    if (path->empty()) continue;
    if (SaveTargetOf(*path).empty())
      return Failure("cannot save to " + *path + ": " + SystemReason());
    if (const std::string other = NamedAlready(*path); !other.empty())
      return Failure("cannot save to " + *path + ": it is " + other + ", named already");
  }
  if (resumed != nullptr &&
      resumed->Find(run_meta::Key("recording", recordings_.size() + 1, "file")))
    return Failure(options_.Resume + " was saved by a run with other --record files");
  return -1;
}

int batch_run::Start() {
  file_table_told.clear();
  SetFileMessageSink(&TakeFileTableText);
  if (options_.CheckpointEvery > 0 && options_.Save.empty() && options_.Resume.empty())
    return Usage("--checkpoint-every needs --save FILE or --resume FILE to save to");
  if (options_.Every < 1) return Usage("--every needs a count of 1 or more");
  if (options_.Seed) SetSeed(options_.Seed);
  if (experiment_.Build != nullptr) experiment_.Build();
  AddCycleReading();
  if (const int status = ResolveNames(); status >= 0) return status;

  // The state to start from: the --resume file when it exists, else --load's.
  std::string source = options_.Load;
  if (!options_.Resume.empty() && WhatIs(options_.Resume.c_str()) != on_disk::nothing)
    source = options_.Resume;
  state_file_meta meta;
  if (!source.empty()) {
    std::string why;
    if (!ReadStateFile(source, state_, &meta, &why))
      return Failure("cannot load " + source + ": " + AfterColon(why));
    resumed_ = source == options_.Resume && meta.Find(run_meta::cycles) != nullptr;
    if (resumed_ && !ParseCount(meta.Find(run_meta::cycles), &since_first_))
      return Failure("cannot load " + source + ": its " + run_meta::cycles + " is no count");
    // The run's cycles are some of all the state's cycles: a file that claims more is not ours.
    if (resumed_ && since_first_ > state_.Counters.AllCycles)
      return Failure("cannot load " + source + ": its " + run_meta::cycles +
                     " is more than all its cycles");
  }
  const state_file_meta* resumed = resumed_ ? &meta : nullptr;
  // The feeds go before the state: bringing them to where they stood reads into the network,
  // which the state then overwrites.
  if (const int status = OpenFeeds(resumed); status >= 0) return status;
  if (!source.empty()) {
    std::vector<std::string> notes;
    std::string why;
    if (!RestoreState(state_, &notes, &why))
      return Failure("cannot load " + source + ": " + AfterColon(why));
    if (!options_.Seed && state_.Seed) SetSeed(state_.Seed);
    if (!options_.Quiet)
      for (const std::string& note : notes) Say(source + ": " + note);
    total_ = state_.Counters.AllCycles;
    if (resumed_ && !options_.Quiet)
      Say("going on from " + source + " at cycle " + std::to_string(total_));
    // A run goes on counting its cycles only when it is the same run resumed.
    run_cycles_ = resumed_ ? state_.Counters.Cycles : 0;
  }
  if (!resumed_) {
    for (std::size_t i = 0; i < set_values_.Size(); ++i) *set_values_.Values[i] = set_numbers_[i];
  }
  if (const int status = OpenRecordings(resumed); status >= 0) return status;
  if (std::string why = WriteProvenance(); !why.empty()) return Failure(why);

  target_ = options_.Cycles ? *options_.Cycles : std::max<int64_t>(0, *options_.Until - total_);
  return -1;
}

void batch_run::Record() {
  if (measures_map_) {
    // One presentation of every pattern for both errors; the network is left as it was found.
    const map_measures m = MeasureMap(*experiment_.Patterns);
    for (std::size_t i = 0; i < std::size(map_error_names); ++i)
      MapErrorNamed(m, map_error_names[i], &map_errors_[i]);
  }
  float* values = scratch_.data();
  for (const std::unique_ptr<recording>& r : recordings_) {
    ReadValues(r->Values, values);
    if (r->Csv) {
      r->CsvFile.Record(values, total_);
      continue;
    }
    record_line line(r->Line);
    for (std::size_t i = 0; i < r->Values.Size(); ++i) line.Add(values[i]);
    line.End();
    const std::string_view text = line.Text();
    r->Plain.Add(text, total_);
  }
}

bool batch_run::Cycle() {
  if (!nonfinite_told_) StartFiniteWatch();
  DoBatchCycle(experiment_);
  // A feed that stops giving values would leave the rest of the run fed with stale ones.
  if (!file_table_told.empty()) {
    meter_.Clear();
    Say("cycle " + std::to_string(total_ + 1) + ": " + AfterColon(file_table_told));
    return false;
  }
  ++run_cycles_;
  ++total_;
  ++made_;
  ++since_first_;
  // The counters as a Run window leaves them: one past the cycles done.
  SetCounters({run_cycles_, total_});
  NoteCycleMade(total_);
  if (std::string name, value; !nonfinite_told_ && FoundNonFinite(&name, &value)) {
    nonfinite_told_ = true;
    meter_.Clear();
    Say(NonFiniteSentence(total_, name, value));
    stop_nonfinite_ = options_.StopOnNonFinite;
  }
  if (!recordings_.empty() && total_ % options_.Every == 0) {
    Record();
    // A record lost to the disk ends the run, saying which cycles' records are lost.
    for (const std::unique_ptr<recording>& r : recordings_) {
      if (r->File().Failed()) {
        Say(r->Csv ? r->CsvFile.Flush() : r->Plain.Flush());
        return false;
      }
    }
  }
  if (options_.CheckpointEvery > 0 && total_ % options_.CheckpointEvery == 0) {
    if (std::string why = FlushRecordings(); !why.empty()) {
      Say(why);
      return false;
    }
    if (std::string why = SaveState(false); !why.empty()) {
      Say(why);
      return false;
    }
  }
  return true;
}

std::string batch_run::FlushRecordings() {
  for (const std::unique_ptr<recording>& r : recordings_)
    if (std::string why = r->Csv ? r->CsvFile.Flush() : r->Plain.Flush(); !why.empty()) return why;
  return {};
}

std::string batch_run::CloseRecordings() {
  std::string first;
  for (const std::unique_ptr<recording>& r : recordings_) {
    const std::string why = r->Csv ? r->CsvFile.Close() : r->Plain.Close();
    if (first.empty()) first = why;
  }
  return first;
}

std::vector<meta_entry> batch_run::MetaEntries() const {
  std::vector<meta_entry> entries;
  entries.push_back({run_meta::cycles, std::to_string(since_first_)});
  entries.push_back({run_meta::experiment_id, ExperimentId()});
  entries.push_back({run_meta::sets, JsonArray(options_.Sets)});
  // A state's meta values are at most 1000 bytes; the .json beside a recording keeps it whole.
  entries.push_back({run_meta::command_line, JsonArray(options_.CommandLine).substr(0, 1000)});
  for (std::size_t i = 0; i < recordings_.size(); ++i) {
    const recording& r = *recordings_[i];
    entries.push_back({run_meta::Key("recording", i + 1, "file"), r.Path});
    entries.push_back({run_meta::Key("recording", i + 1, "rows"), std::to_string(r.Rows())});
    if (!r.Csv)
      entries.push_back({run_meta::Key("recording", i + 1, "bytes"), std::to_string(r.Bytes())});
  }
  for (std::size_t i = 0; i < feeds_.size(); ++i)
    entries.push_back({run_meta::Key("feed", i + 1, "file"), feeds_[i].Path});
  return entries;
}

std::string batch_run::SaveState(bool all) {
  std::vector<std::string> targets;
  if (!options_.Resume.empty()) targets.push_back(options_.Resume);
  if (!options_.Save.empty() && (all || options_.Resume.empty())) targets.push_back(options_.Save);
  if (targets.empty()) return {};
  CaptureState({run_cycles_, total_}, state_);
  // The pattern labels too, as the workbench keeps them, when the experiment declares patterns.
  if (experiment_.Patterns != nullptr && experiment_.Patterns->Table != nullptr) {
    TakePatternLabels(experiment_.Patterns->Table());
    state_.PatternLabels = PatternLabels();
  }
  const std::vector<meta_entry> entries = MetaEntries();
  for (const std::string& path : targets) {
    std::string why;
    if (!SaveStateFile(path, state_, caption_, &why, entries)) return why;
  }
  return {};
}

std::string batch_run::ExperimentId() const {
  return experiment_.Id != nullptr ? experiment_.Id : caption_;
}

std::string batch_run::WriteProvenance() const {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char started[32];
  std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::optional<uint32_t> seed = options_.Seed ? options_.Seed : state_.Seed;
  const std::string text =
      "{\n  \"program\": " + JsonString(program_) +
      ",\n  \"version\": " + JsonString(VORN_VERSION) +
      ",\n  \"experiment\": " + JsonString(ExperimentId()) +
      ",\n  \"seed\": " + (seed ? std::to_string(*seed) : std::string("null")) +
      ",\n  \"sets\": " + JsonArray(options_.Sets) +
      ",\n  \"command_line\": " + JsonArray(options_.CommandLine) +
      ",\n  \"host\": " + JsonString(host) + ",\n  \"started\": " + JsonString(started) +
      ",\n  \"from_cycle\": " + std::to_string(total_) + "\n}\n";
  for (const std::unique_ptr<recording>& r : recordings_) {
    if (!r->Csv) continue;
    const std::string path = r->Path + ".json";
    const int fd = OpenRegular(path.c_str(), file_access::writing);
    if (fd < 0) return "cannot write " + path + ": " + SystemReason();
    int number = 0;
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n != static_cast<ssize_t>(text.size())) number = n < 0 ? errno : ENOSPC;
    if (::close(fd) != 0 && number == 0) number = errno;
    if (number != 0) return "cannot write " + path + ": " + std::strerror(number);
  }
  return {};
}

bool batch_run::Loop(int64_t n) {
  const int64_t end = std::min(target_, made_ + n);
  while (made_ < end && ShutdownSignal() == 0 && !stop_nonfinite_) {
    if (!Cycle()) return false;
    meter_.Update(made_, target_);
  }
  return true;
}

int batch_run::Run() {
  meter_.Start();
  try {
    failed_ = !Loop(target_ - made_);
  } catch (...) {
    // An experiment that throws out of its Run (one written in Python) ends the run as a failure
    // does: every record of the cycles done is kept whole and closed, nothing is saved, and the
    // exception goes on to the caller.
    meter_.Clear();
    FlushRecordings();
    CloseRecordings();
    CloseAllFiles();
    throw;
  }
  meter_.Clear();
  const int signal_number = ShutdownSignal();
  // Every record is kept, a failed run's too; the state is saved only after a run that did not
  // fail, so that a checkpoint never names records a file lacks. A failed cycle has said why.
  std::string why = FlushRecordings();
  if (why.empty() && !failed_) why = SaveState(true);
  const std::string closing = CloseRecordings();
  if (why.empty()) why = closing;
  CloseAllFiles();
  if (failed_) return batch_failed;
  if (!why.empty()) return Failure(why);
  if (!options_.Quiet) {
    std::string line = SummaryLine(made_, meter_.Elapsed());
    if (signal_number != 0)
      line += "; stopped by " + SignalName(signal_number) + " at cycle " + std::to_string(total_);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (signal_number != 0) return 128 + signal_number;
  return stop_nonfinite_ ? batch_nonfinite : batch_done;
}

int RunBatch(const batch_options& options, const experiment& exp, std::string_view caption,
             std::string_view program) {
  // A signal ends the run after the cycle in progress; one ignored at start stays ignored.
  InstallShutdownHandlers();
  batch_run run(options, exp, std::string(caption), std::string(program));
  int started = -1;
  try {
    started = run.Start();
  } catch (...) {
    CloseAllFiles();
    throw;
  }
  if (const int status = started; status >= 0) {
    CloseAllFiles();
    return status;
  }
  return run.Run();
}

}  // namespace vorn
