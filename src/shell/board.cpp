// The board's files: finding them, reading them on workers, their columns and their order.
#include "shell/board.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/links.h"
#include "model/map_measures.h"
#include "model/records.h"
#include "model/state_file.h"

namespace vorn {

namespace {

// Tuning: this many workers read files at once (reading is mostly SQLite's parsing, so more
// threads than this only contend with the application's thread for the processor).
constexpr unsigned max_workers = 4;

// Zero Outputs start from this grey too, since the blend in MakeThumbnail begins here, so a zero
// and a NaN look the same.
constexpr rgb grey{192, 192, 192};

// Compares the case as written. A file called just ".vorn" has no extension in std::filesystem's
// sense and does not match.
bool IsStateFileName(const std::filesystem::path& p) { return p.extension() == ".vorn"; }

// A regular file, after links; anything else (a folder, a FIFO, a device) is no state file.
bool IsRegularFile(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// stat follows links, so a link to a folder counts as a folder and its files are listed too.
bool IsFolder(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Appends the state files directly in dir to rows, named with `below` in front, and gathers its
// folders when subfolders is given. A null subfolders is what stops the search one level down. An
// error in opening or advancing the iterator ends the loop without an exception, and the rows
// found before it stay.
void AddFilesOf(const std::filesystem::path& dir, const std::filesystem::path& below,
                std::vector<board_row>& rows, std::vector<std::filesystem::path>* subfolders) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& p = it->path();
    if (IsStateFileName(p) && IsRegularFile(p)) {
      board_row row;
      row.Path = p.string();
      row.Name = (below / p.filename()).string();
      rows.push_back(std::move(row));
    } else if (subfolders != nullptr && IsFolder(p)) {
      subfolders->push_back(p);
    }
  }
}

// Compares the bytes, not the numbers: a NaN equals a NaN of the same bits, and 0 differs from -0.
// With == a parameter that is NaN in all files would count as differing.
bool SameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Names in the order people count: a run of digits by its number, so run-2 comes before run-10.
bool NameBefore(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    // Both names are at a digit: take the two whole runs and compare them as numbers without
    // converting, so a run of any length cannot overflow.
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros aside, the longer run is the larger number.
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      // The runs are equally long here, so comparing them as text gives the order of the numbers.
      // For run-007 and run-10 the stripped runs are "7" and "10", and the lengths have already
      // decided.
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has ended, and the one with less left comes first. When both ended they differ at
  // most in leading zeros, and plain text order decides (run-01 before run-1), so two different
  // names never tie.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

// m runs from 0 (from) to 1 (to). The difference is taken as int, so it may be negative: from 192
// to 0 at 0.5 gives 96, and from 192 to 255 gives 223.5, rounded to 224.
uint8_t Mix(uint8_t from, uint8_t to, double m) {
  return static_cast<uint8_t>(std::lround(from + (to - from) * m));
}

// The number as the board shows it: shortest of %g with enough digits to tell runs apart.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

// The pointer leads into Parameters and holds only until that vector changes or the row goes away.
const float* board_row::Parameter(const std::string& name) const {
  for (const parameter_state& p : Parameters)
    if (p.Name == name) return &p.Value;
  return nullptr;
}

thumbnail MakeThumbnail(const std::vector<float>& outputs, int16_t rows, int16_t columns) {
  thumbnail t;
  if (rows <= 0 || columns <= 0) return t;
  // The longer side decides the block size, so blocks stay square: 10 x 10 members give blocks of
  // 4 pixels and a picture of 40 x 40. The floor of 1 keeps the blocks of a set with more than 40
  // members a way from vanishing.
  const int16_t side =
      static_cast<int16_t>(std::max(1, thumbnail_side / std::max<int>(rows, columns)));
  const int gap = side >= 3 ? 1 : 0;
  t.W = static_cast<int16_t>(columns * side);
  t.H = static_cast<int16_t>(rows * side);
  t.Pixels.assign(static_cast<std::size_t>(t.W) * static_cast<std::size_t>(t.H),
                  rgb{255, 255, 255});
  // Outputs past rows * columns are ignored, and places without an Output stay white.
  for (std::size_t q = 0; q < outputs.size() && q < static_cast<std::size_t>(rows * columns); ++q) {
    const float o = outputs[q];
    rgb colour = grey;
    if (!std::isnan(o)) {
      // Magnitudes above 1, infinity included, get the full colour. An Output of -0.5 mixes grey
      // halfway to blue: 96, 96, 224.
      const double m = std::min(1.0, std::fabs(static_cast<double>(o)));
      const rgb full = o < 0 ? rgb{0, 0, 255} : rgb{255, 0, 0};
      colour = {Mix(grey.Red, full.Red, m), Mix(grey.Green, full.Green, m),
                Mix(grey.Blue, full.Blue, m)};
    }
    const int left = static_cast<int>(q % columns) * side;
    const int top = static_cast<int>(q / columns) * side;
    // The gap is left out at the right and bottom of a block, where the white background shows
    // through.
    for (int y = top; y < top + side - gap; ++y)
      for (int x = left; x < left + side - gap; ++x)
        t.Pixels[static_cast<std::size_t>(y) * t.W + x] = colour;
  }
  return t;
}

bool ListStateFiles(const std::string& dir, std::vector<board_row>& rows, std::string* why) {
  rows.clear();
  const std::filesystem::path top(dir);
  if (!IsFolder(top)) {
    if (why != nullptr) *why = dir + " is not a folder that can be read";
    return false;
  }
  std::vector<std::filesystem::path> subfolders;
  // The top folder is listed first and its subfolders are gathered on the way. They are then
  // listed without a list of their own, so deeper folders are not entered.
  AddFilesOf(top, {}, rows, &subfolders);
  for (const std::filesystem::path& sub : subfolders)
    AddFilesOf(sub, sub.filename(), rows, nullptr);
  std::sort(rows.begin(), rows.end(),
            [](const board_row& a, const board_row& b) { return NameBefore(a.Name, b.Name); });
  return true;
}

// First gathers the distinct names in the order they are met, then compares each name's value
// across the rows. Rows not yet read have no parameters and add no names.
std::vector<std::string> DifferingParameters(const std::vector<board_row>& rows) {
  std::vector<std::string> names;
  for (const board_row& row : rows)
    for (const parameter_state& p : row.Parameters)
      if (std::find(names.begin(), names.end(), p.Name) == names.end()) names.push_back(p.Name);
  std::vector<std::string> differing;
  for (const std::string& name : names) {
    const float* first = nullptr;
    bool seen = false, differs = false;
    for (const board_row& row : rows) {
      // A row without contents would look as if it lacked the parameter and make each one differ.
      if (!row.Readable()) continue;
      const float* v = row.Parameter(name);
      // `seen` is kept apart from `first` because the first readable row may lack the parameter.
      // Null is then the value the others are compared with, and a row that has it makes it
      // differ.
      if (!seen) {
        first = v;
        seen = true;
      } else if ((v == nullptr) != (first == nullptr) || (v != nullptr && !SameBits(*v, *first))) {
        differs = true;
        break;
      }
    }
    if (differs) differing.push_back(name);
  }
  return differing;
}

// The number of columns changes as rows arrive and parameters turn out to differ, so an index into
// an earlier result may mean another column in a later one.
std::vector<board_column> BoardColumns(const std::vector<board_row>& rows, bool map_errors) {
  std::vector<board_column> columns = {{board_column::file, "File", {}},
                                       {board_column::seed, "Seed", {}}};
  for (std::string& name : DifferingParameters(rows))
    columns.push_back({board_column::parameter, name, name});
  columns.push_back({board_column::cycles, "Cycles", {}});
  if (map_errors) {
    columns.push_back({board_column::qe, "QE", {}});
    columns.push_back({board_column::te, "TE", {}});
  }
  return columns;
}

namespace {

// The value a row sorts by in a column; nullopt when it has none (NaN, a map that diverged,
// counts as none, so that the order stays an order).
std::optional<double> Value(const board_row& row, const board_column& column);

std::optional<double> SortValue(const board_row& row, const board_column& column) {
  const std::optional<double> v = Value(row, column);
  if (v && std::isnan(*v)) return std::nullopt;
  return v;
}

// A double holds any 32-bit seed and any float exactly, and cycle counts up to 2^53, so sorting
// and the whole numbers in CellText lose nothing within that range.
std::optional<double> Value(const board_row& row, const board_column& column) {
  if (!row.Readable()) return std::nullopt;
  switch (column.Kind) {
    case board_column::seed:
      if (row.Seed) return static_cast<double>(*row.Seed);
      return std::nullopt;
    case board_column::parameter:
      if (const float* v = row.Parameter(column.Parameter)) return static_cast<double>(*v);
      return std::nullopt;
    case board_column::cycles: return static_cast<double>(row.Cycles);
    case board_column::qe: return row.QE;
    case board_column::te: return row.TE;
    case board_column::file: break;
  }
  return std::nullopt;
}

}  // namespace

// The Seed column doubles as the place for a row's state: "reading" until it is done, then the
// reason if it failed, and "clock" for a readable file without a seed. The order of the tests
// matters, as Value gives nothing for the first two.
std::string CellText(const board_row& row, const board_column& column) {
  if (column.Kind == board_column::file) return row.Name;
  if (!row.Done) return column.Kind == board_column::seed ? "reading" : "";
  if (!row.Why.empty()) return column.Kind == board_column::seed ? row.Why : "";
  if (column.Kind == board_column::seed && !row.Seed) return "clock";
  const std::optional<double> v = Value(row, column);
  if (!v) return "";
  // Whole numbers are written in full; Number would turn a count of 1234567 into 1.23457e+06.
  if (column.Kind == board_column::seed || column.Kind == board_column::cycles)
    return std::to_string(static_cast<long long>(*v));
  return Number(*v);
}

void SortRows(const std::vector<board_row>& rows, const board_column& column, bool descending,
              std::vector<int>& order) {
  // Starts again from the files' order at each call. The stable sort then leaves ties in that
  // order and not in the order of an earlier sort.
  order.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const board_row& x = rows[a];
    const board_row& y = rows[b];
    if (column.Kind == board_column::file)
      return descending ? NameBefore(y.Name, x.Name) : NameBefore(x.Name, y.Name);
    const std::optional<double> u = SortValue(x, column);
    const std::optional<double> v = SortValue(y, column);
    // Decided before the direction is looked at, which keeps rows without a value last both ways.
    // Two such rows count as equal.
    if (!u || !v) return u.has_value() && !v.has_value();
    // Descending swaps the operands instead of negating the result: equal values must give false
    // both ways, or the comparison would not be a valid order for the sort.
    return descending ? *v < *u : *u < *v;
  });
}

// Works on the live network, so it belongs on the application's thread. *into is written only when
// true is returned.
bool MeasureState(const network_snapshot& state, const patterns_declaration& patterns,
                  map_measures* into) {
  if (patterns.Table == nullptr || patterns.Recall == nullptr) return false;
  if (state.Links.size() != LinksInMakingOrder().size()) return false;
  network_snapshot now;
  // The present state is kept before the file's state replaces it, and is put back once the map is
  // measured.
  CaptureState({}, now);
  if (!RestoreState(state, nullptr, nullptr)) return false;
  *into = MeasureMap(patterns);
  RestoreState(now, nullptr, nullptr);
  return true;
}

void MeasureFileState(const network_snapshot& state, const patterns_declaration& patterns,
                      std::optional<double>* qe, std::optional<double>* te) {
  // Measured into a local first, so *qe and *te keep what they had when nothing was measured.
  map_measures m;
  if (!MeasureState(state, patterns, &m)) return;
  *qe = m.QE;
  *te = m.TE;
}

// Units lie set after set from slot 0, so the place is the sum of the lengths before it: with
// lengths 3, 5 and 2, slot 2 starts at 8. A negative length counts as 0.
std::size_t FirstUnitOf(const std::vector<int16_t>& lengths, int16_t slot) {
  std::size_t first = 0;
  for (int16_t s = 0; s < slot && s < static_cast<int16_t>(lengths.size()); ++s)
    first += static_cast<std::size_t>(std::max<int16_t>(lengths[s], 0));
  return first;
}

// Reads the live sets, unlike the workers, which use their copy of the shape; call it on the
// application's thread. A set that reaches past the row's Outputs gives an empty picture.
thumbnail RowThumbnail(const board_row& row, int16_t slot) {
  if (!row.Readable() || slot < 0 || slot >= currentset) return {};
  std::vector<int16_t> lengths;
  for (int16_t s = 0; s < currentset; ++s) lengths.push_back(SetArray[s]->Length);
  const std::size_t first = FirstUnitOf(lengths, slot);
  const set* s = SetArray[slot];
  if (first + static_cast<std::size_t>(s->Length) > row.Outputs.size()) return {};
  const std::vector<float> outputs(
      row.Outputs.begin() + static_cast<std::ptrdiff_t>(first),
      row.Outputs.begin() + static_cast<std::ptrdiff_t>(first + s->Length));
  return MakeThumbnail(outputs, s->Rows, s->Columns);
}

// The shape and the lengths must be complete before the first thread starts, since the workers
// read them without a lock.
board_reader::board_reader(std::vector<board_row> rows, int16_t slot, done_function done)
    : rows_(std::move(rows)), slot_(slot), done_(std::move(done)) {
  CaptureShape(shape_);
  for (const set_shape& s : shape_.Sets) lengths_.push_back(static_cast<int16_t>(s.Members.size()));
  // hardware_concurrency may return 0 when it does not know; the clamp makes that one worker. No
  // more threads are started than there are rows, so an empty board starts none.
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, max_workers);
  for (unsigned i = 0; i < n && i < rows_.size(); ++i) workers_.emplace_back([this] { Work(); });
}

// The flag goes first, so that joining waits for the files in hand and not for the whole board. A
// thread still joinable when destroyed would end the program.
board_reader::~board_reader() {
  stop_ = true;
  Wait();
}

// Joined threads are passed over, so the destructor may call this again after an earlier Wait.
void board_reader::Wait() {
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

void board_reader::Work() {
  network_snapshot scratch;
  // The atomic counter hands an index to one worker alone. An index taken after stop_ was set is
  // dropped unread.
  for (int i = next_++; !stop_ && i < static_cast<int>(rows_.size()); i = next_++) {
    // Works on a copy: rows_ does not change while the workers run and needs no lock.
    board_row row = rows_[static_cast<std::size_t>(i)];
    std::shared_ptr<network_snapshot> state;
    if (ReadStateFile(row.Path, shape_, scratch, nullptr, &row.Why)) {
      row.Seed = scratch.Seed;
      row.Cycles = scratch.Counters.AllCycles;
      row.Parameters = scratch.Parameters;
      row.Outputs.clear();
      for (const unit_state& u : scratch.Units) row.Outputs.push_back(u.Output);
      if (slot_ >= 0 && slot_ < static_cast<int16_t>(lengths_.size())) {
        const std::size_t first = FirstUnitOf(lengths_, slot_);
        const std::size_t n = static_cast<std::size_t>(lengths_[slot_]);
        if (first + n <= row.Outputs.size())
          row.Picture = MakeThumbnail(
              std::vector<float>(row.Outputs.begin() + static_cast<std::ptrdiff_t>(first),
                                 row.Outputs.begin() + static_cast<std::ptrdiff_t>(first + n)),
              shape_.Sets[slot_].Rows, shape_.Sets[slot_].Columns);
      }
      // A copy, because this worker's next file overwrites scratch while the receiver may still
      // hold the state.
      state = std::make_shared<network_snapshot>(scratch);
    } else if (row.Why.empty()) {
      // Readable takes an empty Why for success, so a failure must carry some reason.
      row.Why = "It could not be read";
    }
    row.Done = true;
    // Workers may be in this call at the same time, so done_ has to bear that.
    done_(i, std::move(row), std::move(state));
  }
}

}  // namespace vorn
