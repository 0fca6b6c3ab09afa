#pragma once
// What the parts of the Python module share: the network's generation, which vorn.reset() ends,
// the Python objects for sets, units and links that know the generation they were made in, and
// the feature names the functions take.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "model/records.h"

namespace vorn::python {

namespace py = pybind11;

// The network's generation: 1 at start, one more after every vorn.reset(). An object made in an
// earlier generation raises ResetError when used; its record stays in memory (records are never
// freed), so nothing the object read can crash the interpreter.
uint64_t Generation();
void EndGeneration();
// Raises ResetError when `generation` is not the current one.
void CheckGeneration(uint64_t generation, const char* what);

// A record of the live network as Python holds it.
template <typename record>
struct handle {
  record* Record;
  uint64_t Made;
  explicit handle(record* r) : Record(r), Made(Generation()) {}
  record* Get(const char* what) const {
    CheckGeneration(Made, what);
    return Record;
  }
};
struct py_set : handle<set> {
  using handle::handle;
};
struct py_unit : handle<unit> {
  using handle::handle;
};
struct py_link : handle<link> {
  using handle::handle;
};

// A unit feature given as its name ("Output", "Netinput", "Free1"…) or its code (0 to 4); a link
// feature as its name ("Weight", "Free1"…) or its number (1 to 4). Anything else raises ValueError.
int16_t UnitFeature(const py::object& feature);
int16_t LinkFeature(const py::object& feature);

// A text kept for the whole run, as the model keeps the names it is given.
const char* KeptText(const std::string& text);

// The parts of the module, each adding its own functions and classes.
void AddNetwork(py::module_& m);
void AddCalls(py::module_& m);
void AddExperiments(py::module_& m);
void AddFiles(py::module_& m);
void AddPictures(py::module_& m);

// The picture of one set as its set window shows it, and of the weights into `to` from `from` as
// a link map shows them, as PNG bytes (used by _repr_png_).
py::bytes SetPicturePng(set* s);
py::bytes WeightsPicturePng(set* to, set* from);
// A set that need not be registered drawn as a set window draws it, on a plain window.
py::bytes GridPicturePng(set* s);

// Shows a Python exception of an experiment's function as the workbench shows failures: its
// traceback on stderr, its last line in the Messages list and an "Error" box; a run going on
// stops after the cycle.
void ReportPythonError(py::error_already_set& e);

// Forgets what the module keeps of a network (vorn.reset() calls it after the model's reset).
void ForgetNetwork();

}  // namespace vorn::python
