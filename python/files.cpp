// Files without a live network: a state file's tables and a recording, as pandas DataFrames when
// pandas imports, else as NumPy arrays.
#include <sqlite3.h>

#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bindings.h"
#include "model/sqlite_handles.h"
#include "model/state_file.h"

namespace vorn::python {

namespace {

// One column of a table as it is read: whole numbers, features (float32) or texts.
enum class kind { whole, feature, text };
// Kind decides which one of the three vectors is filled; the other two stay empty. ReadValue
// appends one entry per row, so index i means the same row in all columns of a table, and lookups
// such as SlotNamed rely on that.
struct column {
  std::string Name;
  kind Kind;
  std::vector<int64_t> Whole;
  std::vector<float> Features;
  std::vector<std::string> Texts;
};
// Rows equals the length of the filled vector in each column; Frame needs it to size the NumPy
// array.
struct table {
  std::string Name;
  std::vector<column> Columns;
  std::size_t Rows = 0;
};

// What ReadTable asks SQLite for. Order goes into the statement as it stands, so it may name
// several columns, as in "set_slot, idx". These texts come from the program and not from the file
// being read, which is why they can be joined into SQL.
struct table_shape {
  const char* Name;
  const char* Order;
  std::vector<std::pair<const char*, kind>> Columns;
};

// The orders carry meaning: links by seq let Weights overwrite an earlier link with a later one,
// and sets by slot let MapPicture take the last row as the highest slot. The meta table has no
// entry because its values differ in type from row to row; ReadMeta handles it.
const std::vector<table_shape>& Shapes() {
  static const std::vector<table_shape> shapes{
      {"sets",
       "slot",
       {{"slot", kind::whole},
        {"name", kind::text},
        {"rows", kind::whole},
        {"columns", kind::whole},
        {"square_size", kind::whole}}},
      {"units",
       "set_slot, idx",
       {{"set_slot", kind::whole},
        {"idx", kind::whole},
        {"name", kind::text},
        {"output", kind::feature},
        {"netinput", kind::feature},
        {"free1", kind::feature},
        {"free2", kind::feature},
        {"free3", kind::feature}}},
      {"links",
       "seq",
       {{"seq", kind::whole},
        {"from_slot", kind::whole},
        {"from_idx", kind::whole},
        {"to_slot", kind::whole},
        {"to_idx", kind::whole},
        {"weight", kind::feature},
        {"free1", kind::feature},
        {"free2", kind::feature},
        {"free3", kind::feature}}},
      {"parameters", "name", {{"name", kind::text}, {"value", kind::feature}}},
      {"pattern_labels", "idx", {{"idx", kind::whole}, {"label", kind::text}}},
  };
  return shapes;
}

// Python sees this as a ValueError. Callers put no return after it and rely on control not coming
// back, as ReadTable does after a failed prepare.
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw py::value_error("cannot read " + path + ": " + why);
}

// A view of the same name does not count as a table. An absent name gives false, while an error
// from SQLite throws, so a file that cannot be read is not mistaken for one that lacks the table.
bool HasTable(sqlite3* db, const char* name, const std::string& path) {
  statement find;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1,
                         &find.Stmt, nullptr) != SQLITE_OK)
    Refuse(path, sqlite3_errmsg(db));
  // SQLITE_STATIC tells SQLite not to copy the name, so the text must outlive the step below; the
  // caller's string does.
  sqlite3_bind_text(find.Stmt, 1, name, -1, SQLITE_STATIC);
  const int code = sqlite3_step(find.Stmt);
  if (code != SQLITE_ROW && code != SQLITE_DONE) Refuse(path, sqlite3_errmsg(db));
  return code == SQLITE_ROW;
}

// Appends exactly one entry whatever the cell holds, which keeps the columns of a table equally
// long. SQLite converts a cell to the type asked for, so a NULL in a whole column is read as 0.
void ReadValue(sqlite3_stmt* stmt, int c, column& into) {
  switch (into.Kind) {
    case kind::whole: into.Whole.push_back(sqlite3_column_int64(stmt, c)); break;
    case kind::feature:
      // sqlite3_column_double gives 0.0 for NULL, so without the type test a missing feature would
      // look like a true zero.
      into.Features.push_back(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(stmt, c)));
      break;
    case kind::text: {
      // The pointer is null for a NULL cell and must not reach std::string. The text belongs to
      // SQLite and lasts only until the next step, hence the copy into Texts.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      into.Texts.emplace_back(text != nullptr ? text : "");
      break;
    }
  }
}

// Builds one SELECT from the shape and runs it. For "parameters" the text becomes SELECT "name",
// "value" FROM "parameters" ORDER BY name.
table ReadTable(sqlite3* db, const table_shape& shape, const std::string& path) {
  table t;
  t.Name = shape.Name;
  std::string sql = "SELECT ";
  for (const auto& [name, k] : shape.Columns) {
    // t.Columns is still empty at the first name, so that one gets no comma; the push must stay
    // after this test.
    sql += std::string(t.Columns.empty() ? "" : ", ") + "\"" + name + "\"";
    t.Columns.push_back({name, k, {}, {}, {}});
  }
  sql += std::string(" FROM \"") + shape.Name + "\" ORDER BY " + shape.Order;
  statement read;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &read.Stmt, nullptr) != SQLITE_OK)
    Refuse(path, sqlite3_errmsg(db));
  int code = SQLITE_OK;
  while ((code = sqlite3_step(read.Stmt)) == SQLITE_ROW) {
    // Result column c and t.Columns[c] come from the same pass over shape.Columns, so they match
    // by position.
    for (int c = 0; c < static_cast<int>(t.Columns.size()); ++c)
      ReadValue(read.Stmt, c, t.Columns[c]);
    ++t.Rows;
  }
  // The loop also ends on an error; refusing here keeps a half-read table from passing as a whole
  // one.
  if (code != SQLITE_DONE) Refuse(path, sqlite3_errmsg(db));
  return t;
}

// Numbers are copied into a new NumPy array, as no base object is given, so the result does not
// depend on the life of the column. Texts need an object array, filled one Python string at a
// time.
py::object ColumnArray(const column& c) {
  switch (c.Kind) {
    case kind::whole: return py::array_t<int64_t>(c.Whole.size(), c.Whole.data());
    case kind::feature: return py::array_t<float>(c.Features.size(), c.Features.data());
    case kind::text: break;
  }
  py::array texts(py::dtype("O"),
                  std::vector<py::ssize_t>{static_cast<py::ssize_t>(c.Texts.size())});
  auto* items = static_cast<PyObject**>(texts.mutable_data());
  for (std::size_t i = 0; i < c.Texts.size(); ++i) {
    // "replace" puts U+FFFD where bytes are not valid UTF-8, so one bad name does not stop the
    // whole table. The call returns a new reference, which reinterpret_steal takes over without
    // raising the count.
    py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
        c.Texts[i].data(), static_cast<Py_ssize_t>(c.Texts[i].size()), "replace"));
    // Slots of an object array own their references. The old content, possibly null, is dropped
    // first; release() then hands the new string's reference to the array.
    Py_XDECREF(items[i]);
    items[i] = text.release().ptr();
  }
  return texts;
}

// Named columns as a DataFrame when pandas imports, else as a NumPy structured array.
py::object Frame(const std::vector<std::string>& names, const std::vector<py::object>& arrays,
                 std::size_t rows) {
  py::module_ numpy = py::module_::import("numpy");
  // ImportError, which includes ModuleNotFoundError, leads on to the NumPy path below; other
  // Python errors go to the caller.
  try {
    py::module_ pandas = py::module_::import("pandas");
    py::dict columns;
    for (std::size_t i = 0; i < names.size(); ++i) columns[py::str(names[i])] = arrays[i];
    return pandas.attr("DataFrame")(columns, py::arg("columns") = names);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ImportError)) throw;
  }
  // A structured dtype is given as a list of name and type pairs, such as ("slot", int64) and
  // ("name", object). The array starts without set values, and the last loop then assigns one
  // whole column to each field.
  py::list fields;
  for (std::size_t i = 0; i < names.size(); ++i)
    fields.append(py::make_tuple(names[i], arrays[i].attr("dtype")));
  py::object frame = numpy.attr("empty")(rows, py::arg("dtype") = fields);
  for (std::size_t i = 0; i < names.size(); ++i) frame[py::str(names[i])] = arrays[i];
  return frame;
}

py::object TableFrame(const table& t) {
  std::vector<std::string> names;
  std::vector<py::object> arrays;
  for (const column& c : t.Columns) {
    names.push_back(c.Name);
    arrays.push_back(ColumnArray(c));
  }
  return Frame(names, arrays, t.Rows);
}

// A state file's tables, read once.
struct py_state {
  std::string Path;
  // Filled by ReadState. Weights, Outputs and MapPicture read from here and not from Frames, so
  // editing a DataFrame in Python does not change their results.
  std::map<std::string, table> Tables;
  py::dict Meta;
  py::dict Frames;  // the tables as given to Python, made at the first ask

  // After ReadState, None can come back just for pattern_labels, the one optional table. Later
  // asks return the same Python object, so a change made to it is still there at the next ask.
  py::object Get(const std::string& name) {
    if (!Tables.count(name)) return py::none();
    if (!Frames.contains(name)) Frames[py::str(name)] = TableFrame(Tables.at(name));
    return Frames[py::str(name)];
  }
  // The table must be in Tables, or at() throws std::out_of_range; the callers here name tables
  // that ReadState insists on. The reference points into Tables and is no copy.
  const column& Column(const std::string& t, const char* name) const {
    for (const column& c : Tables.at(t).Columns)
      if (c.Name == name) return c;
    throw py::value_error(std::string("no column ") + name);
  }
  int64_t SlotNamed(const std::string& name, int64_t* length) const;
  py::array_t<float> Weights(const std::string& to, const std::string& from) const;
  py::array_t<float> Outputs(const std::string& name) const;
  py::bytes MapPicture() const;
};

// Rows are searched in slot order, so of two sets with one name the lower slot is found. length is
// written on success: 4 rows by 5 columns give 20.
int64_t py_state::SlotNamed(const std::string& name, int64_t* length) const {
  const column& names = Column("sets", "name");
  for (std::size_t i = 0; i < names.Texts.size(); ++i)
    if (names.Texts[i] == name) {
      *length = Column("sets", "rows").Whole[i] * Column("sets", "columns").Whole[i];
      return Column("sets", "slot").Whole[i];
    }
  throw py::value_error(Path + " has no set " + name);
}

// As vorn.weights gives them from the live network: of two links between the same units the one
// made last counts.
py::array_t<float> py_state::Weights(const std::string& to, const std::string& from) const {
  int64_t to_length = 0, from_length = 0;
  const int64_t to_slot = SlotNamed(to, &to_length);
  const int64_t from_slot = SlotNamed(from, &from_length);
  if (to_length < 0 || from_length < 0 || to_length > 32767 || from_length > 32767)
    throw py::value_error(Path + " gives a set a length outside 0 to 32767");
  // Rows are the receiving units and columns the sending ones. Filling with NaN first keeps "no
  // link" apart from a link of weight 0.
  py::array_t<float> m({to_length, from_length});
  float* out = m.mutable_data();
  std::fill(out, out + m.size(), std::numeric_limits<float>::quiet_NaN());
  const column& fs = Column("links", "from_slot");
  const column& fi = Column("links", "from_idx");
  const column& ts = Column("links", "to_slot");
  const column& ti = Column("links", "to_idx");
  const column& w = Column("links", "weight");
  for (std::size_t k = 0; k < w.Features.size(); ++k) {
    if (fs.Whole[k] != from_slot || ts.Whole[k] != to_slot) continue;
    // These indices come from the file and out is a bare pointer, so a link that points outside
    // either set is left out before it can become an offset.
    if (fi.Whole[k] < 0 || fi.Whole[k] >= from_length || ti.Whole[k] < 0 ||
        ti.Whole[k] >= to_length)
      continue;
    // With from_length 5, a link from unit 3 to unit 2 lands at 2 * 5 + 3 = 13. Links arrive by
    // rising seq, so a later one overwrites an earlier one here.
    out[ti.Whole[k] * from_length + fi.Whole[k]] = w.Features[k];
  }
  return m;
}

py::array_t<float> py_state::Outputs(const std::string& name) const {
  int64_t length = 0;
  const int64_t slot = SlotNamed(name, &length);
  // SlotNamed has already thrown if the name is missing, so the search below must end, and at the
  // same first match that SlotNamed used.
  std::size_t row = 0;
  const column& names = Column("sets", "name");
  while (names.Texts[row] != name) ++row;
  const int64_t rows = Column("sets", "rows").Whole[row];
  const int64_t columns = Column("sets", "columns").Whole[row];
  if (rows < 0 || columns < 0 || rows * columns > 32767)
    throw py::value_error(Path + " gives set " + name + " a shape outside 32767 units");
  py::array_t<float> out({rows, columns});
  float* o = out.mutable_data();
  // Units the file does not list keep NaN.
  std::fill(o, o + out.size(), std::numeric_limits<float>::quiet_NaN());
  const column& ss = Column("units", "set_slot");
  const column& idx = Column("units", "idx");
  const column& output = Column("units", "output");
  // Units are numbered row by row, so idx serves as the offset: in a set of 4 columns idx 6 is row
  // 1, column 2. Rows for other sets or outside the shape are passed over.
  for (std::size_t k = 0; k < ss.Whole.size(); ++k)
    if (ss.Whole[k] == slot && idx.Whole[k] >= 0 && idx.Whole[k] < rows * columns)
      o[idx.Whole[k]] = output.Features[k];
  return out;
}

// The map is the set made last (the built-in experiment's OutputSet): its Outputs drawn as its
// set window draws them, on a set record of its own that joins no network.
py::bytes py_state::MapPicture() const {
  const column& names = Column("sets", "name");
  if (names.Texts.empty()) throw py::value_error(Path + " holds no set");
  const std::string& name = names.Texts.back();
  const py::array_t<float> outputs = Outputs(name);
  // The pointers set below lead to locals of this call and to a name in Tables, so GridPicturePng
  // must be done with them when it returns.
  set map{};
  map.Rows = static_cast<int16_t>(outputs.shape(0));
  map.Columns = static_cast<int16_t>(outputs.shape(1));
  map.Length = static_cast<int16_t>(map.Rows * map.Columns);
  map.ScreenMtrx[0] = map.Columns;
  map.ScreenMtrx[1] = map.Rows;
  // The range test comes before the narrowing to int16_t, which would turn 65546 into 10; a side
  // outside 1 to 100 becomes 15.
  const int64_t side = Column("sets", "square_size").Whole.back();
  map.SquareSize = static_cast<int16_t>(side >= 1 && side <= 100 ? side : 15);
  map.Name = name.c_str();
  // Sized once up front, because members holds addresses into units and a later growth would leave
  // them dangling.
  std::vector<unit> units(map.Length);
  std::vector<unit*> members(map.Length);
  for (int16_t i = 0; i < map.Length; ++i) {
    units[i].Output = outputs.data()[i];
    units[i].Name = "";
    units[i].Set = &map;
    units[i].Index = i;
    units[i].Row = static_cast<int16_t>(i / std::max<int16_t>(1, map.Columns));
    units[i].Column = static_cast<int16_t>(i % std::max<int16_t>(1, map.Columns));
    members[i] = &units[i];
  }
  map.Members = members.data();
  return GridPicturePng(&map);
}

// Values keep the type SQLite stored them with: whole numbers become int, floats float, NULL None,
// and the rest is read as text.
py::dict ReadMeta(sqlite3* db, const std::string& path) {
  py::dict meta;
  statement read;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM meta ORDER BY key", -1, &read.Stmt, nullptr) !=
      SQLITE_OK)
    Refuse(path, sqlite3_errmsg(db));
  while (sqlite3_step(read.Stmt) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(read.Stmt, 0));
    py::object value;
    // The type is asked before the value is fetched, since SQLite leaves the answer undefined once
    // a conversion has taken place.
    switch (sqlite3_column_type(read.Stmt, 1)) {
      case SQLITE_INTEGER: value = py::int_(sqlite3_column_int64(read.Stmt, 1)); break;
      case SQLITE_FLOAT: value = py::float_(sqlite3_column_double(read.Stmt, 1)); break;
      case SQLITE_NULL: value = py::none(); break;
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.Stmt, 1));
        value = py::str(text != nullptr ? text : "");
      }
    }
    meta[py::str(key != nullptr ? key : "")] = value;
  }
  return meta;
}

std::shared_ptr<py_state> ReadState(const std::string& path) {
  std::string why;
  database db;
  db.Db = OpenStateFileForReading(path, &why);
  if (db.Db == nullptr) Refuse(path, why);
  // One read transaction: the tables are read as one consistent whole.
  sqlite3_exec(db.Db, "BEGIN", nullptr, nullptr, nullptr);
  auto state = std::make_shared<py_state>();
  state->Path = path;
  // All needed tables are checked before the first is read, so a database of another kind is
  // refused with the name of the missing table.
  for (const char* needed : {"meta", "sets", "units", "links", "parameters"})
    if (!HasTable(db.Db, needed, path))
      Refuse(path, std::string("it is not a VORN state file: it has no table ") + needed);
  state->Meta = ReadMeta(db.Db, path);
  // Asking again matters for pattern_labels: when it is absent, Tables gets no such key and Get
  // answers None.
  for (const table_shape& shape : Shapes())
    if (HasTable(db.Db, shape.Name, path))
      state->Tables[shape.Name] = ReadTable(db.Db, shape, path);
  // Nothing was written, so the rollback just ends the read transaction.
  sqlite3_exec(db.Db, "ROLLBACK", nullptr, nullptr, nullptr);
  return state;
}

// One line of a recording as its fields: CSV fields (double quotes around a field that holds a
// comma or a quote, a quote doubled inside) or the plain format's numbers parted by white space.
std::vector<std::string> Fields(const std::string& line, bool csv) {
  std::vector<std::string> fields;
  if (!csv) {
    std::istringstream words(line);
    for (std::string word; words >> word;) fields.push_back(word);
    return fields;
  }
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // This test must precede the plain quote test, or a doubled quote would close and reopen the
    // field and be lost. The text "b ""c""" comes out as b "c".
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is emptied before the next field.
      field.clear();
    } else if (c != '\r' || quoted) {
      // A carriage return outside quotes is dropped, so lines ending in CR LF read like lines
      // ending in LF.
      field += c;
    }
  }
  // No comma follows the last field, so it is added here. Thus "1,2," gives three fields, the last
  // one empty, and an empty line gives one empty field.
  fields.push_back(std::move(field));
  return fields;
}

// The whole text must be one number within float's range: "1.5" and "+2" pass, while "1.5x", " 1"
// and an empty text fail. std::from_chars takes no leading plus, hence the step over it, and
// ignores the locale, so the decimal sign is a point everywhere.
bool Number(const std::string& text, float* value) {
  const char* start = text.data();
  const char* end = start + text.size();
  if (start != end && *start == '+') ++start;
  const auto [ptr, ec] = std::from_chars(start, end, *value);
  return ec == std::errc() && ptr == end && start != end;
}

py::object ReadRecording(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw py::value_error("cannot open " + path);
  std::string line;
  std::vector<std::string> names;
  std::vector<std::vector<float>> columns;
  bool csv = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
  std::size_t row = 0;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && !csv && line.find(',') != std::string::npos) csv = true;
    const std::vector<std::string> fields = Fields(line, csv);
    // A blank line yields no field in the plain format and one empty field in CSV; both are
    // skipped and not counted as records.
    if (fields.empty() || (fields.size() == 1 && fields[0].empty())) continue;
    std::vector<float> values(fields.size());
    bool numbers = true;
    for (std::size_t i = 0; i < fields.size(); ++i)
      numbers = numbers && Number(fields[i], &values[i]);
    // One field that is no number makes the first CSV line the header, and its length fixes the
    // column count. A first line of numbers is data. In the plain format a first line of words is
    // refused as record 1.
    if (first && !numbers && csv) {
      names = fields;
      columns.resize(names.size());
      continue;
    }
    ++row;
    if (!numbers)
      throw py::value_error(path + ": record " + std::to_string(row) +
                            " holds a field that is no number");
    if (columns.empty()) columns.resize(values.size());
    // Checked before a value is stored, so the columns stay equally long, as Frame needs.
    if (values.size() != columns.size())
      throw py::value_error(path + ": record " + std::to_string(row) + " has " +
                            std::to_string(values.size()) + " values, not " +
                            std::to_string(columns.size()));
    for (std::size_t i = 0; i < values.size(); ++i) columns[i].push_back(values[i]);
  }
  // Without a header, three columns are named v0, v1 and v2.
  if (names.empty())
    for (std::size_t i = 0; i < columns.size(); ++i) names.push_back("v" + std::to_string(i));
  std::vector<py::object> arrays;
  for (const std::vector<float>& c : columns)
    arrays.push_back(py::array_t<float>(c.size(), c.data()));
  return Frame(names, arrays, row);
}

}  // namespace

// The holder is a shared_ptr because ReadState returns one. The table properties take a non-const
// State since Get fills Frames. The argument is called from_ because "from" is a Python keyword.
void AddFiles(py::module_& m) {
  py::class_<py_state, std::shared_ptr<py_state>>(
      m, "State", "A state file's tables, read without a live network.")
      .def_property_readonly("sets", [](py_state& s) { return s.Get("sets"); })
      .def_property_readonly("units", [](py_state& s) { return s.Get("units"); })
      .def_property_readonly("links", [](py_state& s) { return s.Get("links"); })
      .def_property_readonly("parameters", [](py_state& s) { return s.Get("parameters"); })
      .def_property_readonly(
          "pattern_labels", [](py_state& s) { return s.Get("pattern_labels"); },
          "The pattern labels; None when the file has none.")
      .def_readonly("meta", &py_state::Meta)
      .def_readonly("path", &py_state::Path)
      .def("weights", &py_state::Weights, py::arg("to"), py::arg("from_"),
           "The weights into set `to` from set `from_` (names): a float32 matrix, NaN where no "
           "link is.")
      .def("outputs", &py_state::Outputs, py::arg("set"),
           "The Outputs of the named set, float32, of its shape.")
      .def("_repr_png_", &py_state::MapPicture,
           "The map (the last set) as its set window shows it.")
      .def("__repr__", [](const py_state& s) { return "<vorn.State " + s.Path + ">"; });
  m.def("read_state", &ReadState, py::arg("path"),
        "Reads a state file's tables (opened read-only, trusted in nothing): sets, units, links, "
        "parameters and pattern_labels as DataFrames (NumPy structured arrays without pandas), "
        "meta as a dict, weights(to, from_) as a matrix.");
  m.def("read_recording", &ReadRecording, py::arg("path"),
        "Reads a recording: CSV with its header, or the Files window's plain format (columns v0, "
        "v1, ...), one float32 column per value.");
}

}  // namespace vorn::python
