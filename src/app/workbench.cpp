// The registered workbench and the run of it on the display.
#include "app/workbench.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/data_map_experiment.h"
#include "batch/file_table.h"
#include "batch/shutdown.h"
#include "model/random.h"
#include "platform/qt_presenter.h"
#include "shell/board_window.h"
#include "shell/pictures.h"
#include "shell/session.h"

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

// The batch run's usage, for its messages and the workbench's help.
constexpr const char run_usage[] =
    "run --cycles N | --until TOTAL [--map DATA.csv [map options]] [--seed S] [--load FILE] "
    "[--save FILE] [--resume FILE] "
    "[--checkpoint-every K] [--set NAME=VALUE]... [--record FILE=VALUE[,VALUE...]]... "
    "[--every K] [--feed FILE=SET:FEATURE]... [--quiet] [--stop-on-nonfinite]";

// A count as typed: decimal digits only, from 0 to `most`. A leading 0 is no octal and a leading
// 0x no hexadecimal; the word is handed on without its leading zeros, so that the option's own
// reading takes it as decimal too.
CLI::Validator DecimalUpTo(uint64_t most) {
  return CLI::Validator(
      [most](std::string& word) -> std::string {
        uint64_t value = 0;
        const char* end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, value);
        if (word.empty() || word[0] < '0' || word[0] > '9' || ptr != end || ec != std::errc() ||
            value > most)
          return word + " is not a whole number from 0 to " + std::to_string(most);
        word = std::to_string(value);
        return {};
      },
      "", "decimal");
}

const CLI::Validator seed_word = DecimalUpTo(std::numeric_limits<uint32_t>::max());
const CLI::Validator count_word = DecimalUpTo(std::numeric_limits<int64_t>::max());

// A file option given must name a file: an empty name is refused, not taken as none.
CLI::Validator FileName() {
  return CLI::Validator(
      [](std::string& word) -> std::string { return word.empty() ? "FILE is empty" : ""; }, "",
      "file name");
}

// The batch run's options, on the subcommand `run`.
void DescribeRunOptions(CLI::App& run, batch_options& into) {
  run.add_option("--cycles", into.Cycles, "Run N cycles")->type_name("N")->transform(count_word);
  run.add_option("--until", into.Until,
                 "Run until the total count of cycles (# All Cycles, kept in a state) is TOTAL")
      ->type_name("TOTAL")
      ->transform(count_word);
  run.add_option("--seed", into.Seed,
                 "Seed the generator with S (0 to 4294967295) instead of the clock")
      ->type_name("S")
      ->transform(seed_word);
  run.add_option("--load", into.Load, "Start from the state saved in FILE")
      ->type_name("FILE")
      ->check(FileName());
  run.add_option("--save", into.Save, "Save the state to FILE at the end (and on a signal)")
      ->type_name("FILE")
      ->check(FileName());
  run.add_option("--resume", into.Resume,
                 "Go on from FILE when it exists; save to it at the end, at every checkpoint "
                 "and on a signal")
      ->type_name("FILE")
      ->check(FileName());
  run.add_option("--checkpoint-every", into.CheckpointEvery,
                 "Also save the state after every K-th cycle of the total count")
      ->type_name("K")
      ->transform(count_word);
  run.add_option("--set", into.Sets, "Set a value (a parameter: lrate=0.02) before the first cycle")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  run.add_option("--record", into.Records,
                 "Write the values to FILE, one record per cycle: CSV when FILE ends in .csv, "
                 "else as the Files window writes. QE and TE are the map's quantisation and "
                 "topographic errors over the experiment's patterns (a parameter so named wins)")
      ->type_name("FILE=VALUE[,VALUE...]")
      ->allow_extra_args(false);
  run.add_option("--every", into.Every, "Record after every K-th cycle of the total count only")
      ->type_name("K")
      ->transform(count_word);
  run.add_option("--feed", into.Feeds,
                 "Read a set's feature from FILE every cycle, starting over at its end")
      ->type_name("FILE=SET:FEATURE")
      ->allow_extra_args(false);
  run.add_flag("--quiet", into.Quiet, "No progress line and no summary on stderr");
  run.add_flag("--stop-on-nonfinite", into.StopOnNonFinite,
               "End the run (status 3, records and --save kept) after the first cycle that leaves "
               "a unit feature or link weight not finite (which is told in any case)");
}

// What the batch run's options must be beyond their types, each refusal naming the word.
void CheckRunOptions(const CLI::App& run, const batch_options& options) {
  auto refuse = [](const std::string& option, const std::string& text) {
    throw CLI::ValidationError(option, text);
  };
  auto word = [&](const char* option) { return run.get_option(option)->as<std::string>(); };
  if (options.Cycles && options.Until)
    refuse("--cycles", "give --cycles N or --until TOTAL, not both");
  if (!options.Cycles && !options.Until) refuse("run", "give --cycles N or --until TOTAL");
  if (options.Cycles && *options.Cycles < 0) refuse("--cycles", word("--cycles") + " is below 0");
  if (options.Until && *options.Until < 0) refuse("--until", word("--until") + " is below 0");
  if (run.count("--checkpoint-every") > 0 && options.CheckpointEvery < 1)
    refuse("--checkpoint-every", word("--checkpoint-every") + " is below 1");
  if (run.count("--every") > 0 && options.Every < 1)
    refuse("--every", word("--every") + " is below 1");
}

// The words of the map options as given, one per option of MapOptionsHelp, for the workbench and
// for `run`.
struct map_words {
  std::string Map;
  std::vector<std::string> Values = std::vector<std::string>(MapOptionsHelp().size());
};

// --map and the map options, in a group of their own.
void DescribeMapOptions(CLI::App& app, map_words& into) {
  const std::string group = "Map of your own data (with --map)";
  app.add_option("--map", into.Map,
                 "Train a self-organising map of the CSV file DATA (a header row, then a row per "
                 "sample; numeric columns are features, a text column labels the rows) instead "
                 "of the experiment")
      ->type_name("DATA.csv")
      ->group(group);
  for (std::size_t k = 0; k < MapOptionsHelp().size(); ++k) {
    const map_option_help& h = MapOptionsHelp()[k];
    app.add_option(std::string("--") + h.Name, into.Values[k], h.Help)
        ->type_name(h.Value)
        ->group(group);
  }
}

// The map options given, into `into`: a map option without --map, or a bad word, refused.
void TakeMapOptions(const CLI::App& app, const map_words& words, command_line& into) {
  std::vector<std::pair<std::string, std::string>> given;
  for (std::size_t k = 0; k < MapOptionsHelp().size(); ++k) {
    const std::string name = std::string("--") + MapOptionsHelp()[k].Name;
    if (app.count(name) == 0) continue;
    if (into.Map.empty() && words.Map.empty())
      throw CLI::ValidationError(name, "a map option needs --map DATA.csv");
    given.emplace_back(name, words.Values[k]);
  }
  if (!words.Map.empty()) into.Map = words.Map;
  std::string why;
  if (ReadMapOptions(given, into.MapOptions, &why) != 0) throw CLI::ValidationError(why);
}

// The options of every workbench program, and the subcommand `run` with the batch run's.
CLI::App* DescribeOptions(CLI::App& app, command_line& into) {
  app.add_option("--seed", into.Seed,
                 "Seed the generator with N (0 to 4294967295) instead of the clock")
      ->type_name("N")
      ->transform(seed_word);
  app.add_option("--load", into.Load, "Start from the state saved in FILE")
      ->type_name("FILE")
      ->check(FileName());
  app.add_option("--board", into.Board,
                 "Open a Board of the state files (*.vorn) in DIR and its subfolders")
      ->type_name("DIR");
  app.set_version_flag("--version", std::string(app.get_name()) + " " + VORN_VERSION,
                       "Print the version and exit");
  CLI::App* run = app.add_subcommand(
      "run", "Run cycles without a display, recording values to files (run --help lists how)");
  run->get_formatter()->column_width(30);
  DescribeRunOptions(*run, into.Run);
  app.footer(std::string("Batch runs, which need no display:\n  ") + app.get_name() + " " +
             run_usage);
  return run;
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
    LoadState();
    if (!load_failed) OpenBoard();
  }

 private:
  void LoadState() {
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

  // The board opens once the main window is on screen; a folder that cannot be listed ends the
  // program before anything is shown, as a state that cannot be loaded does.
  void OpenBoard() {
    if (options_.Board.empty()) return;
    std::vector<board_row> rows;
    std::string why;
    if (!ListStateFiles(options_.Board, rows, &why)) {
      std::fprintf(stderr, "%s: cannot open a board of %s: %s\n", program_.c_str(),
                   options_.Board.c_str(), AfterColon(why).c_str());
      load_failed = true;
      SetMainWindow(nullptr);
      return;
    }
    Post([this] {
      if (MainWindow() != nullptr && MainWindow()->IsMade())
        OpenBoardWindow(MainWindow(), options_.Board);
    });
  }

  command_line options_;
  std::string program_;
};

// The data map that --map asks for, its schedule as long as the first run unless told: a batch
// run's --cycles or --until (a workbench's is left to the map: 100 epochs). 0, or the status to
// exit with after saying why.
int MakeMapExperiment(const command_line& options, const std::string& program, experiment* exp) {
  data_map_options map = options.MapOptions;
  if (map.Steps == 0 && options.Batch)
    map.Steps = options.Run.Cycles ? *options.Run.Cycles : options.Run.Until.value_or(0);
  std::string why;
  const int status = MakeDataMap(options.Map, map, exp, &why);
  if (status != 0) std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
  return status;
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, command_line& into) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  CLI::App app("A workbench for simulating small neural networks.", program);
  app.get_formatter()->column_width(20);
  CLI::App* run = DescribeOptions(app, into);
  into.Run.CommandLine.assign(argv, argv + std::max(argc, 0));
  // The usage a message ends with: the batch run's when the line asks for one.
  const bool batch = argc > 1 && std::string_view(argv[1]) == "run";
  const std::string usage =
      batch ? program + " " + run_usage
            : program +
                  " [--seed N] [--load FILE] [--board DIR] [--map DATA.csv [map options]] "
                  "[--help] [--version]";
  map_words workbench_words;
  map_words run_words;
  DescribeMapOptions(app, workbench_words);
  DescribeMapOptions(*run, run_words);
  try {
    app.parse(argc, argv);
    into.Batch = run->parsed();
    TakeMapOptions(app, workbench_words, into);
    if (into.Batch) {
      CheckRunOptions(*run, into.Run);
      TakeMapOptions(*run, run_words, into);
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("%s %s\n", program.c_str(), VORN_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s; usage: %s\n", program.c_str(), e.what(), usage.c_str());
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
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  experiment exp = registered->Experiment();
  if (!options.Map.empty()) {
    if (const int status = MakeMapExperiment(options, program, &exp); status != 0) return status;
  }
  // A batch run starts no Qt at all. The workbench's own --seed and --load before `run` count
  // for it as its own.
  if (options.Batch) {
    if (!options.Run.Seed) options.Run.Seed = options.Seed;
    if (options.Run.Load.empty()) options.Run.Load = options.Load;
    return RunBatch(options.Run, exp, registered->Caption(), program);
  }
  std::string why;
  // One line instead of an abort inside Qt, with the way to run without a display.
  if (!qt_presenter::DisplayAvailable(&why, qt_argc, argv)) {
    std::fprintf(stderr, "%s `%s run` runs without one.\n", why.c_str(), program.c_str());
    return 1;
  }
  // SIGTERM, SIGINT and SIGHUP end the program as closing its main window does, files closed.
  InstallShutdownHandlers();
  StartShutdownWatcher();
  int status = 0;
  {
    loading_vorn app(registered->Caption(), exp, options,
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
