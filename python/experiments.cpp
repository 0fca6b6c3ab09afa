// Experiments from Python: an experiment's build, run and patterns as Python functions, the
// built-in experiment, the batch run of `vorn run` and the workbench on the display.
#include <pybind11/stl.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/builtin_experiment.h"
#include "app/data_map_experiment.h"
#include "app/workbench.h"
#include "batch/batch_run.h"
#include "bindings.h"
#include "model/features.h"
#include "platform/application.h"
#include "shell/boxes.h"
#include "shell/message_channel.h"

namespace vorn::python {

namespace {

// An experiment's declared patterns given in Python: the sets by name or as Set objects (they are
// found when the table is asked for, after build), the values one row per pattern.
struct py_patterns {
  py::object Input;
  py::object Map;
  std::vector<float> Values;
  int16_t Rows = 0;
  int16_t Columns = 0;
  std::vector<std::string> Labels;
  std::vector<const char*> LabelTexts;
  py::object Recall;
};

// An experiment as Python holds it: C++ entry points (the built-in one's) or Python functions.
struct py_experiment {
  experiment Exp{nullptr, nullptr, nullptr};
  py::object Build;
  py::object Run;
  std::shared_ptr<py_patterns> Patterns;
};

// The Python experiment the shell or a batch run drives now, and whether a failure in it is to be
// shown (the workbench) rather than raised (a batch run).
const py_experiment* driven = nullptr;
bool showing_failures = false;

set* SetOf(const py::object& given) {
  if (py::isinstance<py_set>(given)) return given.cast<py_set&>().Get("set");
  set* s = FindSet(given.cast<std::string>().c_str());
  if (s == nullptr) throw py::value_error("the patterns name no set " + given.cast<std::string>());
  return s;
}

// A Python function called by the shell or a batch run.
void CallPython(const py::object& fn, const py::object& argument = py::none()) {
  if (fn.is_none()) return;
  try {
    if (argument.is_none())
      fn();
    else
      fn(argument);
  } catch (py::error_already_set& e) {
    if (!showing_failures) throw;
    ReportPythonError(e);
  }
}

void PythonBuild() {
  if (driven != nullptr) CallPython(driven->Build);
}
void PythonRun() {
  if (driven != nullptr) CallPython(driven->Run);
}

pattern_table PythonPatternTable() {
  pattern_table table;
  if (driven == nullptr || !driven->Patterns) return table;
  const py_patterns& p = *driven->Patterns;
  try {
    table.Input = SetOf(p.Input);
    table.Map = SetOf(p.Map);
  } catch (py::error_already_set& e) {
    if (!showing_failures) throw;
    ReportPythonError(e);
    return pattern_table{};
  }
  table.Rows = p.Rows;
  table.Columns = p.Columns;
  table.Values = p.Values.data();
  table.Labels = p.LabelTexts.empty() ? nullptr : p.LabelTexts.data();
  return table;
}

void PythonRecall(int16_t pattern) {
  if (driven != nullptr && driven->Patterns)
    CallPython(driven->Patterns->Recall, py::int_(pattern));
}

constexpr patterns_declaration python_patterns{&PythonPatternTable, &PythonRecall};

std::shared_ptr<py_experiment> MakeExperiment(py::object build, py::object run,
                                              std::shared_ptr<py_patterns> patterns) {
  auto e = std::make_shared<py_experiment>();
  e->Build = std::move(build);
  e->Run = std::move(run);
  e->Patterns = std::move(patterns);
  e->Exp = experiment{&PythonBuild, &PythonRun, e->Patterns ? &python_patterns : nullptr};
  return e;
}

std::shared_ptr<py_patterns> MakePatterns(
    py::object input, py::object map,
    const py::array_t<float, py::array::c_style | py::array::forcecast>& values,
    std::optional<std::vector<std::string>> labels, py::object recall) {
  if (values.ndim() != 2 || values.shape(0) < 1 || values.shape(0) > 32767 || values.shape(1) < 1 ||
      values.shape(1) > 32767)
    throw py::value_error("the patterns are a matrix, one row per pattern");
  auto p = std::make_shared<py_patterns>();
  p->Input = std::move(input);
  p->Map = std::move(map);
  p->Rows = static_cast<int16_t>(values.shape(0));
  p->Columns = static_cast<int16_t>(values.shape(1));
  p->Values.assign(values.data(), values.data() + values.size());
  if (labels) {
    if (labels->size() != static_cast<std::size_t>(p->Rows))
      throw py::value_error("the patterns take one label per row");
    p->Labels = std::move(*labels);
    for (const std::string& label : p->Labels) p->LabelTexts.push_back(label.c_str());
  }
  p->Recall = std::move(recall);
  return p;
}

// While it lives, `e` is the experiment driven, Python's handlers of SIGINT, SIGTERM and SIGHUP
// are put aside (the run takes the signals to end after the cycle in progress) and are put back.
class driving {
 public:
  // A C++ experiment (the built-in one) needs no driving: a Python one may call it.
  driving(const py_experiment& e, bool show) : python_(e.Exp.Build == &PythonBuild) {
    if (python_ && driven != nullptr)
      throw py::value_error("a Python experiment is being run already");
    if (python_) {
      driven = &e;
      showing_failures = show;
    }
    for (std::size_t i = 0; i < std::size(signals_); ++i)
      sigaction(signals_[i], nullptr, &saved_[i]);
  }
  ~driving() {
    if (python_) {
      driven = nullptr;
      showing_failures = false;
    }
    for (std::size_t i = 0; i < std::size(signals_); ++i)
      sigaction(signals_[i], &saved_[i], nullptr);
  }
  driving(const driving&) = delete;
  driving& operator=(const driving&) = delete;

 private:
  bool python_;
  static constexpr int signals_[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved_[3] = {};
};

// NAME=VALUE words of the command line from a dict; a value's text is Python's shortest.
std::vector<std::string> Words(const std::optional<py::dict>& given, bool joined) {
  std::vector<std::string> words;
  if (!given) return words;
  for (const auto& [key, value] : *given) {
    std::string text;
    if (joined && !py::isinstance<py::str>(value)) {
      for (const py::handle item : value)
        text += (text.empty() ? "" : ",") + py::str(item).cast<std::string>();
    } else {
      text = py::isinstance<py::str>(value) ? value.cast<std::string>()
                                            : py::repr(value).cast<std::string>();
    }
    words.push_back(py::str(key).cast<std::string>() + "=" + text);
  }
  return words;
}

}  // namespace

void ReportPythonError(py::error_already_set& e) {
  // The traceback's last line is the exception's type and text.
  std::string line = py::str(e.type().attr("__name__")).cast<std::string>();
  const std::string text = py::str(e.value()).cast<std::string>();
  if (!text.empty()) line += ": " + text;
  e.restore();
  PyErr_Print();               // the whole traceback where a user who started Python sees it
  static std::string message;  // the Messages list reads the text after the cycle
  message = line;
  SetMessage(message.c_str());
  TApplication* app = TApplication::Current();
  ErrorBox(app != nullptr && app->MainWindow() != nullptr ? app->MainWindow()->HWindow : 0, line);
  // After the box, whose own handling ends with it: the run stops after the cycle in progress.
  if (app != nullptr) app->Interrupt();
}

int RunBatchFromPython(const py_experiment& e, const batch_options& options,
                       const std::string& caption) {
  // A batch run starts from a fresh network, as `vorn run` does in a program of its own.
  py::module_::import("vorn").attr("reset")();
  const driving scope(e, false);
  return RunBatch(options, e.Exp, caption, "vorn");
}

namespace {

batch_options BatchOptions(std::optional<int64_t> cycles, std::optional<int64_t> until,
                           std::optional<uint32_t> seed, const std::optional<py::dict>& record,
                           int64_t every, const std::string& save, const std::string& load,
                           const std::string& resume, int64_t checkpoint_every,
                           const std::optional<py::dict>& set_values,
                           const std::optional<py::dict>& feed, bool quiet) {
  if (cycles.has_value() == until.has_value())
    throw py::value_error("run_batch takes either cycles or until");
  batch_options o;
  o.Cycles = cycles;
  o.Until = until;
  o.Seed = seed;
  o.Load = load;
  o.Save = save;
  o.Resume = resume;
  o.CheckpointEvery = checkpoint_every;
  o.Sets = Words(set_values, false);
  o.Records = Words(record, true);
  o.Every = every;
  o.Feeds = Words(feed, false);
  o.Quiet = quiet;
  return o;
}

int RunBatchCall(const py_experiment& e, std::optional<int64_t> cycles,
                 std::optional<int64_t> until, std::optional<uint32_t> seed,
                 const std::optional<py::dict>& record, int64_t every, const std::string& save,
                 const std::string& load, const std::string& resume, int64_t checkpoint_every,
                 const std::optional<py::dict>& set_values, const std::optional<py::dict>& feed,
                 bool quiet, const std::string& caption) {
  const batch_options o = BatchOptions(cycles, until, seed, record, every, save, load, resume,
                                       checkpoint_every, set_values, feed, quiet);
  const int status = RunBatchFromPython(e, o, caption);
  if (status == batch_failed || status == batch_usage)
    throw py::value_error("the batch run failed (status " + std::to_string(status) +
                          "); its reason is on stderr");
  return status;
}

int Workbench(const py_experiment& e, const std::string& caption, std::optional<uint32_t> seed,
              const std::string& load) {
  if (TApplication::Current() != nullptr) throw py::value_error("a workbench is open already");
  py::module_::import("vorn").attr("reset")();
  std::vector<std::string> words{"vorn"};
  if (seed) words.insert(words.end(), {"--seed", std::to_string(*seed)});
  if (!load.empty()) words.insert(words.end(), {"--load", load});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const driving scope(e, true);
  const workbench program(caption, e.Exp);
  return RunWorkbench(static_cast<int>(words.size()), argv.data());
}

// The map options in their command-line spelling: a pair (START, END) as START:END, a number as
// Python writes it, True and False as on and off are not options, so every value is one word.
std::string OptionWord(const py::handle& value) {
  if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
    std::string word;
    for (const py::handle part : value) word += (word.empty() ? "" : ":") + OptionWord(part);
    return word;
  }
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  return py::repr(value).cast<std::string>();
}

std::shared_ptr<py_experiment> DataMap(const std::string& path, const py::kwargs& options) {
  std::vector<std::pair<std::string, std::string>> words;
  for (const auto& [name, value] : options)
    words.emplace_back(py::str(name).cast<std::string>(), OptionWord(value));
  data_map_options resolved;
  std::string why;
  if (ReadMapOptions(words, resolved, &why) != 0) throw py::value_error(why);
  auto e = std::make_shared<py_experiment>();
  if (MakeDataMap(path, resolved, &e->Exp, &why) != 0) throw py::value_error(why);
  return e;
}

}  // namespace

void AddExperiments(py::module_& m) {
  m.def("data_map", &DataMap, py::arg("path"),
        R"(The data map of a CSV file as an experiment: what `vorn --map PATH` makes.

The options are those of --map in Python's spelling: rows=10, cols=12, grid="hex",
topology="torus", neighbourhood="bubble", rate=(0.5, 0.01), radius=(5, 1), decay="exponential",
steps=1000, init="sample", normalise="range", training="batch", label="name". One data map exists
at a time: a later call replaces the map an earlier experiment drives. A refused file or option
raises ValueError with the reason.)");
  m.def("run_batch", &RunBatchCall, py::arg("experiment"), py::kw_only(),
        py::arg("cycles") = py::none(), py::arg("until") = py::none(), py::arg("seed") = py::none(),
        py::arg("record") = py::none(), py::arg("every") = 1, py::arg("save") = "",
        py::arg("load") = "", py::arg("resume") = "", py::arg("checkpoint_every") = 0,
        py::arg("set") = py::none(), py::arg("feed") = py::none(), py::arg("quiet") = false,
        py::arg("caption") = "VORN",
        R"(The batch run of `vorn run` for the experiment, from a fresh network.

record={"q.csv": ["QE", "TE"]} is --record q.csv=QE,TE; set={"lrate": 0.1} is --set lrate=0.1;
feed={"in.txt": "InputSet:Output"} is --feed; the other names are the command line's. Returns
the exit status (0, or 128 + a signal that stopped it); a failure raises ValueError, its reason on
stderr. An exception in the experiment's run goes on out of run_batch after every recording is
closed with the whole rows of the cycles done; nothing is saved then.)");
  m.def("workbench", &Workbench, py::arg("experiment"), py::arg("caption") = "VORN",
        py::arg("seed") = py::none(), py::arg("load") = "",
        "Opens the workbench on the experiment until its main window closes; gives the exit "
        "status. An exception in run stops the run and is shown in the Messages list and an "
        "\"Error\" box.");
  py::class_<py_patterns, std::shared_ptr<py_patterns>>(
      m, "Patterns", "An experiment's patterns: the Patterns window, the map views, QE and TE.")
      .def(py::init(&MakePatterns), py::arg("input"), py::arg("map"), py::arg("values"),
           py::arg("labels") = py::none(), py::arg("recall") = py::none(),
           "input and map are sets or their names; values one row per pattern; recall(p) "
           "presents pattern p and computes the outputs without learning.");
  py::class_<py_experiment, std::shared_ptr<py_experiment>>(
      m, "Experiment", "An experiment: build makes the network, run performs one cycle.")
      .def("build",
           [](const py_experiment& e) {
             const driving scope(e, false);
             if (e.Exp.Build != nullptr) e.Exp.Build();
           })
      .def(
          "run",
          [](const py_experiment& e, int64_t cycles) {
            const driving scope(e, false);
            if (e.Exp.Run == nullptr) return;
            for (int64_t i = 0; i < cycles; ++i) e.Exp.Run();
          },
          py::arg("cycles") = 1,
          "Runs the experiment's run this many times, one after the other, with nothing else "
          "of a workbench's cycle (no files, no counters).")
      .def_property_readonly(
          "patterns",
          [](const py_experiment& e) -> py::object {
            if (e.Exp.Patterns == nullptr || e.Exp.Patterns->Table == nullptr) return py::none();
            const driving scope(e, false);
            const pattern_table t = e.Exp.Patterns->Table();
            if (t.Values == nullptr) return py::none();
            return py::array_t<float>({t.Rows, t.Columns}, t.Values);
          },
          "The declared patterns' values, one row per pattern (after build), or None.");
  m.def("experiment", &MakeExperiment, py::arg("build"), py::arg("run"),
        py::arg("patterns") = py::none(),
        "An experiment of two Python functions (and its patterns, a vorn.Patterns).");
  auto builtin = std::make_shared<py_experiment>();
  builtin->Exp = builtin_experiment;
  m.attr("builtin") = builtin;
}

}  // namespace vorn::python
