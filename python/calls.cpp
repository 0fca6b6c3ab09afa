// The model's calls from Python: making sets and links, weights matrices, the whole-set calls,
// parameters and commands, the generator, the network's reset and its state files.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bindings.h"
#include "model/features.h"
#include "model/link_walks.h"
#include "model/links.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/statistics.h"
#include "model/testing.h"
#include "platform/application.h"
#include "shell/message_channel.h"
#include "shell/session.h"
#include "shell/testing.h"

namespace vorn::python {

namespace {

// Goes through Get, so the generation check runs whenever Python passes a set: one made before the
// last reset raises ResetError here, before its record is touched. The pointer is fetched afresh
// in each call; keeping it between calls would bypass that check.
set* S(const py_set& s) { return s.Get("set"); }
unit* U(const py_unit& u) { return u.Get("unit"); }

// Takes a long so that an oversized count reaches this check and gets a ValueError naming the
// argument. With an int16_t parameter pybind11 would refuse 40000 with its own TypeError, and a
// bare cast would turn it into -25536. Zero passes.
int16_t Count(long n, const char* what) {
  if (n < 0 || n > std::numeric_limits<int16_t>::max())
    throw py::value_error(std::string(what) + " must lie between 0 and 32767");
  return static_cast<int16_t>(n);
}

// Turns the model's null result into a ValueError and otherwise wraps the set with the current
// generation. Count has checked rows and columns one at a time, never their product: 200 x 200
// passes there although its 40000 units exceed the limit named in the message.
py_set Made(set* s, const std::string& name, long rows, long columns) {
  if (s == nullptr)
    throw py::value_error("cannot make set " + name + " of " + std::to_string(rows) + " x " +
                          std::to_string(columns) + " units (at most 32767 units)");
  return py_set(s);
}

py_set MakeSetFromPython(const std::string& name, long rows, long columns) {
  return Made(MakeSet(KeptText(name), Count(rows, "rows"), Count(columns, "columns")), name, rows,
              columns);
}

py_set MakeNamedSetFromPython(const std::string& name, const py::object& names, long rows,
                              long columns) {
  std::string words;
  // A string has to be caught first, because it is iterable too and the loop below would split it
  // into single characters.
  if (py::isinstance<py::str>(names)) {
    words = names.cast<std::string>();
  } else {
    // Items are joined with single spaces, so ["a", "b"] becomes "a b" and [1, 2] becomes "1 2".
    // An item that itself holds a space can no longer be told from two words. An argument that
    // cannot be iterated raises Python's TypeError.
    for (const py::handle word : names)
      words += (words.empty() ? "" : " ") + py::str(word).cast<std::string>();
  }
  return Made(
      MakeNamedSet(KeptText(name), KeptText(words), Count(rows, "rows"), Count(columns, "columns")),
      name, rows, columns);
}

// The weights into `to` from `from`, row i for member i of `to`, column j for member j of `from`;
// NaN where no link is. Of two links between the same units the newest counts, as GetLink finds.
py::array_t<float> Weights(const py_set& to_set, const py_set& from_set) {
  set* to = S(to_set);
  set* from = S(from_set);
  py::array_t<float> m(
      {static_cast<py::ssize_t>(to->Length), static_cast<py::ssize_t>(from->Length)});
  float* out = m.mutable_data();
  // A new numpy array holds arbitrary memory, so it is filled with NaN before the links are
  // walked. NaN then does double duty: it tells the caller that no link is there, and it tells the
  // loop below that the entry is still open.
  std::fill(out, out + m.size(), std::numeric_limits<float>::quiet_NaN());
  for (int16_t i = 0; i < to->Length; ++i) {
    // Rows lie one after the other: with 3 units in `from`, row 2 starts at entry 6, and the link
    // from member 1 fills entry 7. The isnan test keeps the first link met on the newest-first
    // list, so an older link between the same units does not overwrite it. Links from other sets
    // are passed over.
    float* row = out + static_cast<py::ssize_t>(i) * from->Length;
    for (link* l = to->Members[i]->Links; l != nullptr; l = l->Next)
      if (l->From->Set == from && std::isnan(row[l->From->Index])) row[l->From->Index] = l->Weight;
  }
  return m;
}

// Writes every weight whose entry is not NaN; an entry where no link is must be NaN. Nothing is
// written when the matrix does not fit.
void SetWeights(const py_set& to_set, const py_set& from_set,
                const py::array_t<float, py::array::c_style | py::array::forcecast>& matrix) {
  // Works in three passes: mark the entries that have a link, refuse any value without one, and
  // only then write. Merging the last two would leave the network half changed when a late entry
  // is refused. The c_style and forcecast flags in the signature convert other dtypes and layouts
  // to row-major floats, which the flat indexing relies on.
  set* to = S(to_set);
  set* from = S(from_set);
  if (matrix.ndim() != 2 || matrix.shape(0) != to->Length || matrix.shape(1) != from->Length)
    throw py::value_error("the weights into " + std::string(to->Name) + " from " + from->Name +
                          " are a matrix of shape (" + std::to_string(to->Length) + ", " +
                          std::to_string(from->Length) + ")");
  // Entry k stands for member k / from->Length of `to` and member k % from->Length of `from`: with
  // 4 units in `from`, k = 6 is the link into unit 1 from unit 2. An empty `from` gives a matrix
  // of size 0, so the loop with these divisions never runs.
  const float* in = matrix.data();
  std::vector<uint8_t> linked(matrix.size(), 0);
  for (int16_t i = 0; i < to->Length; ++i)
    for (link* l = to->Members[i]->Links; l != nullptr; l = l->Next)
      if (l->From->Set == from) linked[i * from->Length + l->From->Index] = 1;
  for (py::ssize_t k = 0; k < matrix.size(); ++k)
    if (!linked[k] && !std::isnan(in[k]))
      throw py::value_error("no link into " + std::string(to->Name) + ":" +
                            std::to_string(k / from->Length) + " from " + from->Name + ":" +
                            std::to_string(k % from->Length) + " for the value given");
  for (int16_t i = 0; i < to->Length; ++i)
    for (link* l = to->Members[i]->Links; l != nullptr; l = l->Next)
      if (l->From->Set == from) {
        // Every link of a pair gets the value, not just the newest. Where two links join the same
        // units, reading with Weights and writing the matrix back therefore gives the older one
        // the newer one's weight.
        const float w = in[i * from->Length + l->From->Index];
        if (!std::isnan(w)) l->Weight = w;
      }
}

void MoveWeights(const py_set& s,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& factor,
                 double rate, double scale) {
  // Only the number of factors is compared, not the shape, and c_style lays them out row by row. A
  // set of 10 x 10 units thus takes 100 factors in a line or a (10, 10) matrix, whose entry (2, 3)
  // goes to unit 23.
  set* r = S(s);
  if (factor.size() != r->Length)
    throw py::value_error("move_incoming_weights takes one factor per unit of " +
                          std::string(r->Name));
  MoveIncomingWeights(r, factor.data(), rate, scale);
}

void AddMaking(py::module_& m) {
  m.def("make_set", &MakeSetFromPython, py::arg("name"), py::arg("rows"), py::arg("columns"),
        "Makes a set of rows x columns units and registers it.");
  m.def("make_named_set", &MakeNamedSetFromPython, py::arg("name"), py::arg("names"),
        py::arg("rows"), py::arg("columns"),
        "Makes a set whose units are named, one word (or list item) per unit in index order.");
  m.def(
      "find_set",
      [](const std::string& name) -> py::object {
        set* s = FindSet(name.c_str());
        // Each call wraps the record anew, so two lookups of one set give different Python objects
        // that hold the same Record.
        return s == nullptr ? py::none() : py::cast(py_set(s));
      },
      py::arg("name"), "The first registered set of that name, or None.");
  m.def(
      "sets",
      [] {
        std::vector<py_set> sets;
        // The list is a snapshot: sets made later do not appear in it, and its objects go stale at
        // the next reset like any others.
        for (int16_t i = 0; i < currentset; ++i) sets.emplace_back(SetArray[i]);
        return sets;
      },
      "The registered sets, in making order.");
  m.def(
      "get_link",
      [](const py_unit& f, const py_unit& t) -> py::object {
        link* l = GetLink(U(f), U(t));
        return l == nullptr ? py::none() : py::cast(py_link(l));
      },
      py::arg("from_"), py::arg("to"), "The newest link from from_ to to, or None.");
  m.def("weights", &Weights, py::arg("to"), py::arg("from_"),
        "The weights into `to` from `from_`: a float32 matrix (len(to), len(from_)), NaN where "
        "no link is.");
  m.def("set_weights", &SetWeights, py::arg("to"), py::arg("from_"), py::arg("matrix"),
        "Writes the weights into `to` from `from_`; NaN entries are left as they are, and an "
        "entry where no link is must be NaN.");
}

// The connection patterns, sources before targets and the higher limit before the lower.
void AddConnectionPatterns(py::module_& m) {
  // The only pattern here that takes the target before the source. Both are units, so swapping
  // them raises no error and simply makes the link in the opposite direction. The trailing
  // underscore in from_ is needed because `from` is a Python keyword and could not be used as an
  // argument name.
  m.def(
      "create_link",
      [](float h, float l, const py_unit& to, const py_unit& from, float r) {
        CreateLink(h, l, U(to), U(from), r);
      },
      py::arg("higher"), py::arg("lower"), py::arg("to"), py::arg("from_"), py::arg("r"),
      "Makes one link from from_ to to (the target comes first): weight r when higher > lower, "
      "else higher.");
  m.def(
      "connect_sets",
      [](const py_set& f, const py_set& t, float h, float l) { ConnectSets(S(f), S(t), h, l); },
      py::arg("from_"), py::arg("to"), py::arg("higher"), py::arg("lower"),
      "Links every unit of from_ to every unit of to, weights drawn between the limits.");
  m.def(
      "double_connect_sets",
      [](const py_set& f, const py_set& t, float h1, float l1, float h2, float l2) {
        DoubleConnectSets(S(f), S(t), h1, l1, h2, l2);
      },
      py::arg("from_"), py::arg("to"), py::arg("higher1"), py::arg("lower1"), py::arg("higher2"),
      py::arg("lower2"), "Links both ways between every pair of units of the two sets.");
  m.def(
      "connect_sets_randomly",
      [](const py_set& f, const py_set& t, float p, float h, float l) {
        ConnectSetsRandomly(S(f), S(t), p, h, l);
      },
      py::arg("from_"), py::arg("to"), py::arg("probability"), py::arg("higher"), py::arg("lower"),
      "Links each unit of from_ to each unit of to with the given probability.");
  m.def(
      "connect_percentage_of_set_to_set",
      [](const py_set& f, const py_set& t, float p, float h, float l) {
        ConnectPercentageOfSetToSet(S(f), S(t), p, h, l);
      },
      py::arg("from_"), py::arg("to"), py::arg("percentage"), py::arg("higher"), py::arg("lower"),
      "Links each unit of to to that percentage of the units of from_, drawn at random.");
  m.def(
      "connect_unit_to_set",
      [](const py_unit& u, const py_set& t, float h, float l) {
        ConnectUnitToSet(U(u), S(t), h, l);
      },
      py::arg("unit"), py::arg("to"), py::arg("higher"), py::arg("lower"),
      "Links the unit to every unit of to.");
  m.def(
      "connect_set_to_unit",
      [](const py_set& f, const py_unit& u, float h, float l) {
        ConnectSetToUnit(S(f), U(u), h, l);
      },
      py::arg("from_"), py::arg("unit"), py::arg("higher"), py::arg("lower"),
      "Links every unit of from_ to the unit.");
  m.def(
      "connect_units",
      [](const py_unit& f, const py_unit& t, float h, float l) { ConnectUnits(U(f), U(t), h, l); },
      py::arg("from_"), py::arg("to"), py::arg("higher"), py::arg("lower"),
      "Links one unit to another (reseeding the generator first).");
  m.def(
      "connect_units_to_units",
      [](const py_set& f, int16_t lo1, int16_t hi1, const py_set& t, int16_t lo2, int16_t hi2,
         float h, float l) { ConnectUnitsToUnits(S(f), lo1, hi1, S(t), lo2, hi2, h, l); },
      py::arg("from_"), py::arg("lower_index1"), py::arg("higher_index1"), py::arg("to"),
      py::arg("lower_index2"), py::arg("higher_index2"), py::arg("higher"), py::arg("lower"),
      "Links the units lower_index1 to higher_index1 of from_ to the units lower_index2 to "
      "higher_index2 of to.");
  m.def(
      "double_connect_units",
      [](const py_unit& a, const py_unit& b, float h1, float l1, float h2, float l2) {
        DoubleConnectUnits(U(a), U(b), h1, l1, h2, l2);
      },
      py::arg("first"), py::arg("second"), py::arg("higher1"), py::arg("lower1"),
      py::arg("higher2"), py::arg("lower2"),
      "Links two units both ways, each way with its own limits.");
  m.def(
      "connect_sets_one_by_one",
      [](const py_set& f, const py_set& t, float h, float l) {
        ConnectSetsOneByOne(S(f), S(t), h, l);
      },
      py::arg("from_"), py::arg("to"), py::arg("higher"), py::arg("lower"),
      "Links unit i of from_ to unit i of to.");
}

// Features arrive as Python objects and are resolved on each call, so a name and its code work
// alike. Unit calls must use UnitFeature and link calls LinkFeature: both accept the numbers 1 to
// 4, so the wrong one would pick another feature without an error.
void AddWholeSetCalls(py::module_& m) {
  m.def(
      "put_weighted_sums",
      [](const py_set& s, const py::object& f) { PutWeightedSums(S(s), UnitFeature(f)); },
      py::arg("set"), py::arg("feature") = "Netinput",
      "Puts every unit's weighted input sum into its feature.");
  m.def(
      "weighted_sum", [](const py_unit& u) { return WeightedSum(U(u)); }, py::arg("unit"),
      "The sum over the unit's incoming links, newest first, of from_.output x weight.");
  // This and the three calls after it return an index into the set, not a unit or a value.
  m.def(
      "max_output", [](const py_set& s) { return MaxOutput(S(s)); }, py::arg("set"),
      "The index of the first unit with the largest Output.");
  m.def(
      "min_output", [](const py_set& s) { return MinOutput(S(s)); }, py::arg("set"),
      "The index of the first unit with the smallest Output.");
  m.def(
      "max_value",
      [](const py_set& s, const py::object& f) { return MaxValue(S(s), UnitFeature(f)); },
      py::arg("set"), py::arg("feature"),
      "The index of the first unit with the largest value of the feature.");
  m.def(
      "min_value",
      [](const py_set& s, const py::object& f) { return MinValue(S(s), UnitFeature(f)); },
      py::arg("set"), py::arg("feature"),
      "The index of the first unit with the smallest value of the feature.");
  m.def(
      "select_n_units_with_max_value",
      [](const py_set& s, const py::object& f, int16_t n) {
        SelectNUnitsWithMaxValue(S(s), UnitFeature(f), n);
      },
      py::arg("set"), py::arg("feature"), py::arg("n"),
      "Keeps the feature of the n largest units and zeroes it on all others.");
  m.def("move_incoming_weights", &MoveWeights, py::arg("set"), py::arg("factor"), py::arg("rate"),
        py::arg("scale") = 1.0,
        "The weight update: every link into unit i moves by from.Output x rate x scale x "
        "factor[i].");
  m.def(
      "set_units_param",
      [](const py_set& s, const py::object& f, float hi, float lo) {
        SetUnitsParam(S(s), UnitFeature(f), hi, lo);
      },
      py::arg("set"), py::arg("feature"), py::arg("upper"), py::arg("lower"),
      "Gives the feature of every unit of the set a value drawn between the limits.");
  m.def(
      "set_links_param",
      [](const py_set& s, const py::object& f, float hi, float lo) {
        SetLinksParam(S(s), LinkFeature(f), hi, lo);
      },
      py::arg("to"), py::arg("feature"), py::arg("upper"), py::arg("lower"),
      "Gives the feature of every link into the set a value drawn between the limits.");
  m.def(
      "put_links_param",
      [](const py_set& s, const py::object& f, float v) { PutLinksParam(S(s), LinkFeature(f), v); },
      py::arg("to"), py::arg("feature"), py::arg("value"),
      "Puts the value into the feature of every link into the set.");
  // Columns come before rows here, the reverse of make_set.
  m.def(
      "output_squares", [](const py_set& s, int16_t c, int16_t r) { OutputSquares(S(s), c, r); },
      py::arg("set"), py::arg("columns"), py::arg("rows"),
      "The shape in which set windows draw the set.");
}

// A parameter's variable, kept for the whole run as the registry keeps its address.
struct py_parameter {
  // Points at the variable itself, so a write from Python is what the next reader of that variable
  // sees. Unlike sets and units, a parameter carries no generation and is not refused after a
  // reset.
  float* Value;
  std::string Name;
};

// The installed commands' Python functions by slot, each called through a function of its own.
std::array<py::object*, max_commands> commands{};

// A command_proc takes no arguments and so cannot be told which Python function to call; the slot
// is built into the type instead, one instantiation per slot. The GIL is taken before the slot is
// read, since the shell may call from code that does not hold it. A Python exception is reported
// here and does not travel into the shell's C++ code.
template <int slot>
void CallCommand() {
  py::gil_scoped_acquire gil;
  if (commands[slot] == nullptr) return;
  try {
    (*commands[slot])();
  } catch (py::error_already_set& e) {
    ReportPythonError(e);
  }
}

// Expands to {&CallCommand<0>, &CallCommand<1>, ...}, so entry i of the table calls the function
// stored in commands[i].
template <std::size_t... slot>
constexpr std::array<command_proc, sizeof...(slot)> CommandProcs(std::index_sequence<slot...>) {
  return {&CallCommand<slot>...};
}
constexpr auto command_procs = CommandProcs(std::make_index_sequence<max_commands>());

void InstallCommandFromPython(const std::string& name, py::function fn) {
  // Checked before anything is stored, as uc_index is about to index both arrays.
  if (uc_index >= max_commands)
    throw py::value_error("no room for command " + name + ": at most 30 are installed");
  // The function is stored under the same uc_index that picks its procedure, and both are settled
  // before InstallCommand is entered. Deleting first releases a function the slot may still hold;
  // on a null slot it does nothing. The raw pointers also mean that no Python reference is dropped
  // when static objects are destroyed at exit, when the interpreter may be gone.
  delete commands[uc_index];
  commands[uc_index] = new py::object(std::move(fn));
  InstallCommand(KeptText(name), command_procs[uc_index]);
}

py_parameter InstallParameterFromPython(const std::string& name, float value) {
  static std::deque<float> variables;  // never emptied: the registry keeps their addresses
  if (up_index >= max_parameters)
    throw py::value_error("no room for parameter " + name + ": at most 15 are installed");
  // A deque leaves its existing elements in place when it grows at the end; a vector could move
  // them and leave the registry and earlier Parameter objects with dangling addresses.
  float* variable = &variables.emplace_back(value);
  InstallParameter(KeptText(name), variable);
  return {variable, name};
}

void AddRegistry(py::module_& m) {
  // Registered ahead of install_parameter, so that pybind11 can write Parameter as the return type
  // in that function's signature.
  py::class_<py_parameter>(m, "Parameter", "An installed parameter; its value is the variable.")
      .def_property_readonly("name", [](const py_parameter& p) { return p.Name; })
      .def_property(
          "value", [](const py_parameter& p) { return *p.Value; },
          [](const py_parameter& p, float v) { *p.Value = v; })
      .def("__float__", [](const py_parameter& p) { return *p.Value; });
  m.def("install_parameter", &InstallParameterFromPython, py::arg("name"), py::arg("value") = 0.0f,
        "Installs a parameter the Parameters window shows and --set and run_batch(set=) set.");
  m.def(
      "parameter",
      [](const std::string& name) -> py::object {
        float* v = ParameterNamed(name);
        return v == nullptr ? py::none() : py::cast(py_parameter{v, name});
      },
      py::arg("name"), "The installed parameter of that name, or None.");
  m.def(
      "parameters",
      [] {
        py::dict all;
        // Values are copied, so changing the dict changes no parameter. If two parameters share a
        // name, the later one's value stays.
        for (int i = 0; IsInstalled(i); ++i) all[py::str(up_names[i])] = *up[i];
        return all;
      },
      "Every installed parameter's value, by name.");
  m.def("install_command", &InstallCommandFromPython, py::arg("name"), py::arg("function"),
        "Installs a command the Commands window lists; an exception in it is shown, not raised.");
}

// The check for a running workbench comes first, so a refused reset changes nothing. EndGeneration
// comes last: from then on sets, units and links made earlier raise ResetError, while those made
// next carry the new generation.
void Reset() {
  if (TApplication::Current() != nullptr)
    throw py::value_error("vorn.reset() cannot end the network of a running workbench");
  ResetShell();
  ResetModel();
  for (py::object*& c : commands) {
    delete c;
    // Without this, CallCommand would call a deleted object and the next install into the slot
    // would delete it a second time.
    c = nullptr;
  }
  ForgetNetwork();
  EndGeneration();
}

void AddGeneratorAndState(py::module_& m) {
  m.def(
      "random", [](int32_t n) { return vorn::random(n); }, py::arg("n"),
      "A whole number from 0 to n - 1 drawn from the program's one generator.");
  m.def("myrandom", &myrandom, py::arg("hi"), py::arg("lo"), "A float between lo and hi.");
  m.def("randomize", &randomize, "Seeds the generator from the clock, or with the seed set.");
  m.def(
      "seed",
      [](std::optional<uint32_t> seed) {
        SetSeed(seed);
        // Tests whether a seed was given, not its value, so seed(0) reseeds as well. With None the
        // generator keeps its present sequence until something next calls randomize.
        if (seed) randomize();
      },
      py::arg("seed"),
      "Every reseeding uses this seed instead of the clock (None: the clock again); with a seed "
      "the generator is reseeded now, so the draws from here on repeat.");
  m.def(
      "set_message", [](const std::string& text) { SetMessage(text.c_str()); }, py::arg("text"),
      "Appends the text to the workbench's Messages list (nothing when no Messages window is "
      "open).");
  m.def("reset", &Reset, "Starts a new empty network; objects of the old one raise ResetError.");
  m.def(
      "save_state",
      [](const std::string& path, const std::string& caption) {
        std::string why;
        // Failure comes back as false with the reason in `why`, which becomes the ValueError's
        // text; load_state does the same.
        if (!SaveSession(path, caption, &why)) throw py::value_error(why);
      },
      py::arg("path"), py::arg("caption") = "VORN", "Saves the live network as a state file.");
  m.def(
      "load_state",
      [](const std::string& path) {
        std::vector<std::string> notes;
        std::string why;
        if (!LoadSession(path, true, &notes, &why)) throw py::value_error(why);
        return notes;
      },
      py::arg("path"),
      "Loads a state file into the live network, which it must fit; gives the notes on it.");
}

}  // namespace

void AddCalls(py::module_& m) {
  AddMaking(m);
  AddConnectionPatterns(m);
  AddWholeSetCalls(m);
  AddRegistry(m);
  AddGeneratorAndState(m);
}

}  // namespace vorn::python
