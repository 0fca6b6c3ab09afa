// The live network from Python: sets, units and links as objects, features as NumPy arrays,
// weights as matrices, and the making of sets and links.
#include <pybind11/stl.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "bindings.h"
#include "model/features.h"
#include "model/links.h"
#include "model/records.h"

namespace vorn::python {

namespace {

// Number of the network now in use. EndGeneration raises it, and CheckGeneration then refuses what
// was made under an earlier number.
uint64_t generation = 1;

// Whether each set's members lie one record after the other, so that a feature of the whole set
// is one strided array in memory (sets made by MakeSet are); found once per set.
std::unordered_map<const set*, bool> laid_in_order;

// try_emplace looks up and inserts in one step: a known set returns its stored answer, while a new
// one starts as true and turns false at the first member out of place. The member addresses are
// walked once and not at each feature access.
bool LaidInOrder(const set* s) {
  auto [at, fresh] = laid_in_order.try_emplace(s, true);
  if (fresh) {
    for (int16_t i = 0; i < s->Length; ++i)
      if (s->Members[i] != s->Members[0] + i) at->second = false;
  }
  return at->second;
}

// The module's ResetError, made once with the module.
py::handle& ResetErrorSlot() {
  // A bare handle has no destructor that touches a reference count, so nothing happens to the
  // Python type when statics are destroyed, which may be after the interpreter has ended.
  static py::handle type;
  return type;
}

// A set's unit feature as a float32 array of the set's shape: a view onto the records when they
// lie in order (writes go to the units), else a copy.
py::array FeatureArray(py::object self, int16_t field) {
  set* s = self.cast<py_set&>().Get("set");
  const std::vector<py::ssize_t> shape{s->Rows, s->Columns};
  // Length is tested first because Members[0] is used below and an empty set has no member.
  if (s->Length > 0 && LaidInOrder(s)) {
    const auto step = static_cast<py::ssize_t>(sizeof(unit));
    // Strides are in bytes and step over whole unit records, starting at the chosen feature of
    // member 0. With 3 columns, row 1, column 1 lies 3 + 1 = 4 records on, which is unit 4. Giving
    // self as the base makes this a view instead of a copy and keeps the Python set object alive
    // with the array.
    return py::array(py::dtype::of<float>(), shape, {step * s->Columns, step},
                     GetUnitParamPointer(s->Members[0], field), self);
  }
  // Writing into this copy does not reach the units; assigning to the property does, through
  // PutFeatureArray.
  py::array_t<float> copy(shape);
  float* out = copy.mutable_data();
  float unit::*member = UnitField(field);
  for (int16_t i = 0; i < s->Length; ++i) out[i] = s->Members[i]->*member;
  return copy;
}

// c_style and forcecast have pybind11 convert the input to contiguous float32 first, so the loop
// can read it as one flat buffer even when Python passes integers or a transposed array.
void PutFeatureArray(py_set& handle, int16_t field,
                     const py::array_t<float, py::array::c_style | py::array::forcecast>& values) {
  set* s = handle.Get("set");
  // A set of 2 rows and 3 columns takes 6 values in a row or shape (2, 3), but not (3, 2). The
  // test comes before the first write, so a refused array leaves the units as they were.
  const bool flat = values.ndim() == 1 && values.shape(0) == s->Length;
  const bool shaped =
      values.ndim() == 2 && values.shape(0) == s->Rows && values.shape(1) == s->Columns;
  if (!flat && !shaped)
    throw py::value_error(std::string("set ") + s->Name + " takes an array of shape (" +
                          std::to_string(s->Rows) + ", " + std::to_string(s->Columns) + ")");
  const float* in = values.data();
  float unit::*member = UnitField(field);
  for (int16_t i = 0; i < s->Length; ++i) s->Members[i]->*member = in[i];
}

// The member at a flat index, or at (row, column); negative indices count from the end.
unit* MemberAt(set* s, py::object at) {
  py::ssize_t i = 0;
  if (py::isinstance<py::tuple>(at)) {
    const auto rc = at.cast<std::pair<py::ssize_t, py::ssize_t>>();
    // Row and column are checked apart because a column too large would slip into the next row:
    // with 4 columns, (0, 4) would become index 4, which is (1, 0).
    if (rc.first < 0 || rc.first >= s->Rows || rc.second < 0 || rc.second >= s->Columns)
      throw py::index_error("no unit at that row and column");
    i = rc.first * s->Columns + rc.second;
  } else {
    i = at.cast<py::ssize_t>();
    // In a set of 20 units, -1 becomes 19; -21 becomes -1 and is refused below.
    if (i < 0) i += s->Length;
  }
  // Clamping comes before the narrowing to int16_t, which would turn 65536 into 0 and give the
  // first unit. Clamped, it becomes Length, which is still out of range; the check below relies on
  // SetMember answering null for that.
  unit* u = SetMember(s, static_cast<int16_t>(std::clamp<py::ssize_t>(i, -1, s->Length)));
  if (u == nullptr) throw py::index_error("no unit at that index");
  return u;
}

float UnitValue(const py_unit& u, int16_t field) { return GetUnitParam(u.Get("unit"), field); }
float LinkValue(const py_link& l, int16_t field) { return GetLinkParam(l.Get("link"), field); }

// field is a template argument, so the lambdas need no capture. The codes run from 0 to 4, the
// same range that UnitFeature accepts.
template <int16_t field>
void AddUnitFeature(py::class_<py_unit>& c, const char* name) {
  c.def_property(
      name, [](const py_unit& u) { return UnitValue(u, field); },
      [](const py_unit& u, float v) { PutUnitParam(u.Get("unit"), field, v); });
}
// Link codes start at 1 for the weight, unlike unit codes, which start at 0; the two must not be
// mixed.
template <int16_t field>
void AddLinkFeature(py::class_<py_link>& c, const char* name) {
  c.def_property(
      name, [](const py_link& l) { return LinkValue(l, field); },
      [](const py_link& l, float v) { PutLinkParam(l.Get("link"), field, v); });
}
// The getter takes the Python object and not a py_set&, because FeatureArray needs it as the owner
// of the view. The setter writes to the units whether or not they lie in order.
template <int16_t field>
void AddSetFeature(py::class_<py_set>& c, const char* name, const char* doc) {
  c.def_property(
      name, [](py::object self) { return FeatureArray(std::move(self), field); },
      [](py_set& s, const py::array_t<float, py::array::c_style | py::array::forcecast>& v) {
        PutFeatureArray(s, field, v);
      },
      doc);
}

void AddUnitClass(py::module_& m) {
  py::class_<py_unit> c(m, "Unit", "One unit of a set; its features read and write the record.");
  AddUnitFeature<0>(c, "output");
  AddUnitFeature<1>(c, "netinput");
  AddUnitFeature<2>(c, "free1");
  AddUnitFeature<3>(c, "free2");
  AddUnitFeature<4>(c, "free3");
  c.def(
      "__getitem__",
      [](const py_unit& u, const py::object& f) { return UnitValue(u, UnitFeature(f)); },
      "A feature by name: u['Output'].");
  // The key goes through UnitFeature, so a name or a code from 0 to 4 works and anything else
  // raises ValueError before the record is touched.
  c.def("__setitem__", [](const py_unit& u, const py::object& f, float v) {
    PutUnitParam(u.Get("unit"), UnitFeature(f), v);
  });
  c.def_property(
      "name", [](const py_unit& u) { return std::string(u.Get("unit")->Name); },
      [](const py_unit& u, const std::string& name) { SetUnitName(u.Get("unit"), name.c_str()); });
  c.def_property_readonly("index", [](const py_unit& u) { return u.Get("unit")->Index; });
  c.def_property_readonly("row", [](const py_unit& u) { return u.Get("unit")->Row; });
  c.def_property_readonly("column", [](const py_unit& u) { return u.Get("unit")->Column; });
  c.def_property_readonly("set", [](const py_unit& u) { return py_set(u.Get("unit")->Set); });
  c.def_property_readonly(
      "links",
      [](const py_unit& u) {
        // The list is a snapshot made by following Next from the unit's first link; links made
        // later do not show up in it.
        std::vector<py_link> links;
        for (link* l = u.Get("unit")->Links; l != nullptr; l = l->Next) links.emplace_back(l);
        return links;
      },
      "The unit's incoming links, newest first.");
  // Each access may wrap the same record in a new handle, so equality goes by the record's address
  // and not by the Python object. __hash__ must use the same address, since Python needs equal
  // objects to hash alike.
  c.def("__eq__", [](const py_unit& a, const py_unit& b) { return a.Record == b.Record; });
  c.def("__hash__", [](const py_unit& u) { return std::hash<const void*>()(u.Record); });
  c.def("__repr__", [](const py_unit& u) {
    const unit* r = u.Get("unit");
    return "<vorn.Unit " + std::string(r->Set->Name) + ":" + std::to_string(r->Index) + ">";
  });
}

void AddLinkClass(py::module_& m) {
  py::class_<py_link> c(m, "Link", "One weighted link; it belongs to its `to` unit.");
  AddLinkFeature<1>(c, "weight");
  AddLinkFeature<2>(c, "free1");
  AddLinkFeature<3>(c, "free2");
  AddLinkFeature<4>(c, "free3");
  c.def(
      "__getitem__",
      [](const py_link& l, const py::object& f) { return LinkValue(l, LinkFeature(f)); },
      "A feature by name: l['Weight'].");
  c.def("__setitem__", [](const py_link& l, const py::object& f, float v) {
    PutLinkParam(l.Get("link"), LinkFeature(f), v);
  });
  c.def_property_readonly("from_", [](const py_link& l) { return py_unit(l.Get("link")->From); });
  c.def_property_readonly("to", [](const py_link& l) { return py_unit(l.Get("link")->To); });
  c.def("__eq__", [](const py_link& a, const py_link& b) { return a.Record == b.Record; });
  c.def("__hash__", [](const py_link& l) { return std::hash<const void*>()(l.Record); });
}

void AddSetClass(py::module_& m) {
  py::class_<py_set> c(m, "Set", "A named matrix of units, numbered row by row.");
  c.def_property_readonly("name", [](const py_set& s) { return std::string(s.Get("set")->Name); });
  c.def_property_readonly("rows", [](const py_set& s) { return s.Get("set")->Rows; });
  c.def_property_readonly("columns", [](const py_set& s) { return s.Get("set")->Columns; });
  c.def_property_readonly("shape", [](const py_set& s) {
    return py::make_tuple(s.Get("set")->Rows, s.Get("set")->Columns);
  });
  c.def_property_readonly(
      "slot", [](const py_set& s) { return s.Get("set")->Index; },
      "The set's slot in the registry.");
  c.def("__len__", [](const py_set& s) { return s.Get("set")->Length; });
  c.def(
      "__getitem__",
      [](const py_set& s, py::object at) { return py_unit(MemberAt(s.Get("set"), at)); },
      "The unit at an index, or at (row, column).");
  // The return type is spelled out because the two branches differ: a missing name gives None
  // instead of an error, unlike indexing with a bad number.
  c.def(
      "unit",
      [](const py_set& s, const std::string& name) -> py::object {
        unit* u = SetMemberByName(s.Get("set"), name.c_str());
        return u == nullptr ? py::none() : py::cast(py_unit(u));
      },
      "The first unit of that name, or None.");
  // Builds new handles at each ask; they refer to the live records, so changing a feature through
  // one changes the set.
  c.def_property_readonly("units", [](const py_set& s) {
    std::vector<py_unit> units;
    set* r = s.Get("set");
    for (int16_t i = 0; i < r->Length; ++i) units.emplace_back(r->Members[i]);
    return units;
  });
  AddSetFeature<0>(c, "outputs", "Every unit's Output, float32, of the set's shape.");
  AddSetFeature<1>(c, "netinputs", "Every unit's Netinput, float32, of the set's shape.");
  AddSetFeature<2>(c, "free1", "Every unit's Free1, float32, of the set's shape.");
  AddSetFeature<3>(c, "free2", "Every unit's Free2, float32, of the set's shape.");
  AddSetFeature<4>(c, "free3", "Every unit's Free3, float32, of the set's shape.");
  c.def("__eq__", [](const py_set& a, const py_set& b) { return a.Record == b.Record; });
  c.def("__hash__", [](const py_set& s) { return std::hash<const void*>()(s.Record); });
  c.def("__repr__", [](const py_set& s) {
    const set* r = s.Get("set");
    return "<vorn.Set " + std::string(r->Name) + " " + std::to_string(r->Rows) + "x" +
           std::to_string(r->Columns) + ">";
  });
  c.def(
      "_repr_png_", [](const py_set& s) { return SetPicturePng(s.Get("set")); },
      "The set window's picture, as PNG bytes.");
}

}  // namespace

uint64_t Generation() { return generation; }
void EndGeneration() { ++generation; }

// A handle made in generation 1 passes until EndGeneration moves the count to 2, and raises
// ResetError from then on. what names the kind of object in the message.
void CheckGeneration(uint64_t made, const char* what) {
  if (made == generation) return;
  PyErr_SetString(
      ResetErrorSlot().ptr(),
      (std::string("this ") + what + " belongs to a network that vorn.reset() ended").c_str());
  // error_already_set picks up the Python error that is pending, so PyErr_SetString must run
  // first.
  throw py::error_already_set();
}

// Turns a name or a whole number into a code from 0 to 4. Other types leave code at -1 and end in
// the same ValueError as an unknown name.
int16_t UnitFeature(const py::object& feature) {
  int16_t code = -1;
  if (py::isinstance<py::str>(feature))
    code = UnitFeatureNamed(feature.cast<std::string>());
  else if (py::isinstance<py::int_>(feature))
    code = static_cast<int16_t>(std::clamp(feature.cast<long>(), -1L, 5L));
  if (code < 0 || code > 4)
    throw py::value_error("no unit feature " + py::repr(feature).cast<std::string>() +
                          " (Output, Netinput, Free1, Free2, Free3)");
  return code;
}

// Works like UnitFeature, but valid numbers run from 1 to 4, so 0 serves as the refused default.
// The clamp to 0 to 5 comes before the narrowing, which would turn 65537 into 1, the weight.
int16_t LinkFeature(const py::object& feature) {
  int16_t number = 0;
  if (py::isinstance<py::str>(feature))
    number = LinkFeatureNamed(feature.cast<std::string>());
  else if (py::isinstance<py::int_>(feature))
    number = static_cast<int16_t>(std::clamp(feature.cast<long>(), 0L, 5L));
  if (number < 1 || number > 4)
    throw py::value_error("no link feature " + py::repr(feature).cast<std::string>() +
                          " (Weight, Free1, Free2, Free3)");
  return number;
}

// Returns a pointer that stays valid for the rest of the process. A deque does not move its
// elements when it grows at the end; a vector would, and short strings kept inside their objects
// would move too. Each call stores another copy, even of a text already kept.
const char* KeptText(const std::string& text) {
  static std::deque<std::string> kept;  // never emptied: the model keeps the pointers
  return kept.emplace_back(text).c_str();
}

// The answers are keyed by address, so they must go when the sets do: a new set at an old address
// would otherwise inherit the old answer, and FeatureArray could lay a view over records that are
// not in order.
void ForgetNetwork() { laid_in_order.clear(); }

void AddNetwork(py::module_& m) {
  // The slot must be filled before CheckGeneration can raise anything. release() gives up
  // ownership without lowering the count, so the type lives on for the bare handle.
  ResetErrorSlot() =
      py::exception<std::runtime_error>(m, "ResetError", PyExc_RuntimeError).release();
  m.attr("ResetError").doc() =
      "Raised when a set, unit or link of a network that vorn.reset() ended is used.";
  AddSetClass(m);
  AddUnitClass(m);
  AddLinkClass(m);
}

}  // namespace vorn::python
