// The CSV reader of data tables: one pass over the text, cell by cell.
#include "experiment/data_csv.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vorn {

namespace {

// The cells of one row as they are read: views of the text, or of `unquoted` for a quoted cell
// whose doubled quotes had to be undone.
struct csv_row {
  // Views into the text or into Unquoted; the next row read into the same csv_row makes them
  // stale, so whatever must last is copied out first.
  std::vector<std::string_view> Cells;
  std::vector<std::unique_ptr<std::string>> Unquoted;  // stable addresses for the views
  // How many strings of Unquoted this row uses; those beyond are kept from earlier rows for reuse.
  std::size_t UnquotedUsed = 0;
  int64_t Line = 0;  // the line of the file the row starts on, from 1
};

// Why a row could not be read: the cell (from 0) and what was wrong.
struct csv_fault {
  std::size_t Cell = 0;
  // Stays null when the text simply ended, which is how a caller tells the end from a fault after
  // Next returns false.
  const char* What = nullptr;
};

// Walks the text once, holding no copy of it. Between rows at_ stands at the start of a line;
// after a successful Cell it stands on a comma, on a row end or at the end of the text, and Next
// relies on this to choose its step.
class csv_cursor {
 public:
  explicit csv_cursor(std::string_view text) : text_(text) {
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first column's name.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }

  // Reads the next row that is not empty into `row`; false at the end of the text, or with
  // *fault set when the row cannot be read.
  bool Next(csv_row& row, csv_fault* fault) {
    // Empty lines are passed but still counted, so messages keep the file's own line numbers. A
    // line holding only blanks is not empty and is read as a row.
    while (at_ < text_.size() && (text_[at_] == '\n' || text_.substr(at_, 2) == "\r\n")) {
      at_ += text_[at_] == '\n' ? 1 : 2;
      ++line_;
    }
    if (at_ >= text_.size()) return false;
    row.Cells.clear();
    row.UnquotedUsed = 0;
    row.Line = line_;
    // A comma always calls for another cell, even at the end of the text: "a," gives two cells,
    // the second one empty.
    for (;;) {
      if (!Cell(row, fault)) return false;
      if (at_ >= text_.size()) return true;
      const char c = text_[at_];
      if (c == ',') {
        ++at_;
        continue;
      }
      at_ += c == '\n' ? 1 : 2;  // "\r\n": a lone \r never ends a cell (Cell takes it in)
      ++line_;
      return true;
    }
  }

 private:
  // The end of the text counts as a row end, so the last row needs no line feed.
  bool AtRowEnd(std::size_t at) const {
    return at >= text_.size() || text_[at] == '\n' || text_.substr(at, 2) == "\r\n";
  }

  bool Cell(csv_row& row, csv_fault* fault) {
    if (at_ < text_.size() && text_[at_] == '"') return QuotedCell(row, fault);
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && !AtRowEnd(at_)) ++at_;
    row.Cells.push_back(text_.substr(start, at_ - start));
    return true;
  }

  bool QuotedCell(csv_row& row, csv_fault* fault) {
    const std::size_t cell = row.Cells.size();
    ++at_;
    const std::size_t start = at_;
    std::string* copy = nullptr;  // made at the first doubled quote
    for (;;) {
      // Commas and line ends before the next quote belong to the cell, so only quotes are searched
      // for.
      const std::size_t quote = text_.find('"', at_);
      if (quote == std::string_view::npos) {
        *fault = {cell, "a quoted cell is not closed"};
        return false;
      }
      // Line feeds inside the cell move the line count on, while row.Line keeps the line the row
      // started on.
      for (std::size_t k = at_; k < quote; ++k) line_ += text_[k] == '\n' ? 1 : 0;
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        if (copy == nullptr) copy = Scratch(row);
        // Takes the text up to and including the first of the two quotes, then steps over both.
        // For "a""b" the copy gets a" here and b at the closing quote, giving a"b.
        copy->append(text_.substr(at_, quote + 1 - at_));
        at_ = quote + 2;
        continue;
      }
      if (copy != nullptr) copy->append(text_.substr(at_, quote - at_));
      at_ = quote + 1;
      if (at_ < text_.size() && text_[at_] != ',' && !AtRowEnd(at_)) {
        *fault = {cell, "text after a closing quote"};
        return false;
      }
      // The view of the copy is made only after its last append, since an append may move the
      // string's characters.
      row.Cells.push_back(copy != nullptr ? std::string_view(*copy)
                                          : text_.substr(start, quote - start));
      return true;
    }
  }

  // Hands out a cleared string, reusing those of earlier rows. Each is held by pointer, so when
  // the vector grows the strings stay put and views already in Cells remain valid.
  static std::string* Scratch(csv_row& row) {
    if (row.UnquotedUsed == row.Unquoted.size())
      row.Unquoted.push_back(std::make_unique<std::string>());
    std::string* s = row.Unquoted[row.UnquotedUsed++].get();
    s->clear();
    return s;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int64_t line_ = 1;
};

// A cell as a number: spaces and tabs around it, an optional sign, C-locale digits.
bool ReadNumber(std::string_view cell, double* value) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so the plus is taken off first. A cell of
  // "+" alone is then empty and refused.
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  if (cell.empty() || cell.front() == '+') return false;
  const char* end = cell.data() + cell.size();
  const auto [ptr, ec] = std::from_chars(cell.data(), end, *value);
  // The number must fill the cell: "1.5x" stops at the x and is refused. Text that is no number at
  // all stops at its start and is refused here too.
  if (ptr != end) return false;
  // Out of range, from_chars leaves the value alone: strtod tells an overflow (an infinity,
  // refused later) from an underflow (a tiny number or 0).
  if (ec == std::errc::result_out_of_range)
    *value = std::strtod(std::string(cell).c_str(), nullptr);
  return ec == std::errc() || ec == std::errc::result_out_of_range;
}

// "inf" and "nan" count as numeric here, so a column starting with one becomes a feature and
// TakeRow then refuses the cell as not finite.
bool LooksNumeric(std::string_view cell) {
  double value;
  return ReadNumber(cell, &value);
}

// A name or a cell as a message quotes it: on one line, and a long cell cut short.
std::string Quoted(std::string_view text) {
  constexpr std::size_t longest = 40;
  std::string quoted = "\"";
  // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from comparing as negative and
  // turning into '?' where char is signed.
  for (std::size_t k = 0; k < text.size() && k < longest; ++k)
    quoted += static_cast<unsigned char>(text[k]) < ' ' ? '?' : text[k];
  return quoted + (text.size() > longest ? "...\"" : "\"");
}

// The reading of one table, its refusals in one place.
class table_reader {
 public:
  // The reader keeps views and references only, so the arguments must outlive it; why may be null.
  table_reader(std::string_view file, std::string_view label_column, data_table& table,
               std::string* why)
      : file_(file), label_column_(label_column), table_(table), why_(why) {}

  bool Read(std::string_view text) {
    csv_cursor cursor(text);
    csv_row row;
    csv_fault fault;
    if (!cursor.Next(row, &fault))
      return fault.What != nullptr ? Fault(row, fault, true) : Refuse(1, "no header row");
    if (!TakeHeader(row)) return false;
    while (cursor.Next(row, &fault)) {
      // Checked before the row is taken, so a table of exactly max_data_rows rows is accepted and
      // the row after it is refused.
      if (table_.Rows() == max_data_rows)
        return Refuse(row.Line, "more than " + std::to_string(max_data_rows) + " rows");
      if (!TakeRow(row)) return false;
    }
    if (fault.What != nullptr) return Fault(row, fault, false);
    if (table_.Rows() < min_data_rows) {
      // Next leaves row untouched at the end of the text, so row.Line is still that of the last
      // row read, or of the header if no row followed.
      return Refuse(row.Line, std::to_string(table_.Rows()) +
                                  (table_.Rows() == 1 ? " row" : " rows") +
                                  "; a map needs at least " + std::to_string(min_data_rows));
    }
    if (table_.LabelColumn.empty()) {
      // TakeRow added one empty label per row; without a label column they become "1", "2" and so
      // on.
      for (int64_t r = 0; r < table_.Rows(); ++r) table_.Labels[r] = std::to_string(r + 1);
    }
    return true;
  }

 private:
  enum class kind : uint8_t { feature, label, left_out };

  // Returns false so that callers can pass the refusal straight on. The message has the form
  // file:line: what.
  bool Refuse(int64_t line, const std::string& what) {
    if (why_ != nullptr) *why_ = std::string(file_) + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  bool RefuseCell(int64_t line, std::size_t cell, const std::string& what) {
    return Refuse(line, "column " + ColumnName(cell) + ": " + what);
  }
  std::string ColumnName(std::size_t cell) const {
    // A cell past the header has no name and is told by its number, counted from 1.
    return cell < header_.size() ? Quoted(header_[cell]) : std::to_string(cell + 1);
  }
  bool Fault(const csv_row& row, const csv_fault& fault, bool in_header) {
    if (in_header) header_.clear();
    return RefuseCell(row.Line, fault.Cell, fault.What);
  }

  bool TakeHeader(const csv_row& row) {
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
      if (row.Cells[c].empty())
        return Refuse(row.Line, "column " + std::to_string(c + 1) + " has no name");
      // Copied, because the row's views do not survive the reading of the next row.
      header_.emplace_back(row.Cells[c]);
    }
    if (label_column_.empty()) return true;
    for (const std::string& name : header_) {
      if (name == label_column_) return true;
    }
    return Refuse(row.Line, "no column " + Quoted(label_column_) + " to take the labels from");
  }

  // The columns' kinds from the first row.
  bool TakeKinds(const csv_row& row) {
    // An index equal to the header's size means that no label column has been found yet.
    std::size_t label = header_.size();
    for (std::size_t c = 0; c < header_.size(); ++c) {
      const bool named = !label_column_.empty() && header_[c] == label_column_;
      const bool text = !LooksNumeric(row.Cells[c]);
      if (named || (label_column_.empty() && text)) {
        // Without a named label column a single text column becomes the label, and a second one is
        // refused because the choice would be a guess. First cells a, 1, 2 give one label and two
        // features.
        if (label < header_.size() && !named) {
          return Refuse(row.Line, "columns " + Quoted(header_[label]) + " and " +
                                      Quoted(header_[c]) +
                                      " both hold text; name the label column with --label");
        }
        if (label == header_.size() || named) label = c;
      }
      kinds_.push_back(named || (label_column_.empty() && text) ? kind::label
                       : text                                   ? kind::left_out
                                                                : kind::feature);
    }
    for (std::size_t c = 0; c < header_.size(); ++c) {
      // Only repeated names reach this: when several columns bear the label column's name, the
      // last one gives the labels and the others are left out.
      if (kinds_[c] == kind::label && c != label) kinds_[c] = kind::left_out;
      if (kinds_[c] != kind::feature) continue;
      if (table_.FeatureCount() == max_data_features) {
        return RefuseCell(1, c, "more than " + std::to_string(max_data_features) + " features");
      }
      table_.Features.push_back(header_[c]);
    }
    if (table_.Features.empty()) return Refuse(row.Line, "no numeric column");
    if (label < header_.size()) table_.LabelColumn = header_[label];
    return true;
  }

  bool TakeRow(const csv_row& row) {
    const std::size_t cells = row.Cells.size();
    // This check comes first because everything below indexes header_ and kinds_ by the row's
    // cells.
    if (cells != header_.size()) {
      const std::string counts =
          std::to_string(cells) + " cells where the header has " + std::to_string(header_.size());
      // The index equals the count of cells present, so the message names the first missing
      // column: with 2 cells of 4, the third.
      if (cells < header_.size()) return RefuseCell(row.Line, cells, counts);
      return Refuse(row.Line, counts + " (one past column " + ColumnName(header_.size() - 1) + ")");
    }
    for (std::size_t c = 0; c < cells; ++c) {
      if (row.Cells[c].empty()) return RefuseCell(row.Line, c, "empty cell");
    }
    // The first row settles the kinds for the whole table. A feature column that holds text
    // further down is refused there, not reclassified.
    if (kinds_.empty() && !TakeKinds(row)) return false;
    table_.Labels.emplace_back();
    for (std::size_t c = 0; c < cells; ++c) {
      if (kinds_[c] == kind::label) table_.Labels.back() = row.Cells[c];
      if (kinds_[c] != kind::feature) continue;
      double value;
      if (!ReadNumber(row.Cells[c], &value))
        return RefuseCell(row.Line, c, Quoted(row.Cells[c]) + " is not a number");
      // Catches "inf", "nan" and overflows such as 1e999; a number too small for a double passes
      // as a tiny value or 0.
      if (!std::isfinite(value))
        return RefuseCell(row.Line, c, Quoted(row.Cells[c]) + " is not a finite number");
      // Values lie row after row in the order of Features: with 3 features, feature 1 of row 2
      // (both from 0) is at 2 * 3 + 1 = 7.
      table_.Values.push_back(value);
    }
    return true;
  }

  std::string_view file_;
  std::string_view label_column_;
  data_table& table_;
  std::string* why_;
  std::vector<std::string> header_;
  std::vector<kind> kinds_;  // per column, from the first row
};

}  // namespace

std::string DataName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // A name must be longer than the ending to lose it: "runs/Iris.CSV" gives "Iris", while ".csv"
  // stays as it is.
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".csv") name.resize(name.size() - 4);
  }
  return name;
}

bool ParseDataCsv(std::string_view text, std::string_view file, std::string_view label_column,
                  data_table& table, std::string* why) {
  // Starts from an empty table, so nothing of an earlier one remains. After a refusal the table
  // may hold the rows read so far and is to be used only when true is returned.
  table = data_table{};
  table.Name = DataName(file);
  return table_reader(file, label_column, table, why).Read(text);
}

bool ReadDataCsv(const std::string& path, std::string_view label_column, data_table& table,
                 std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (why != nullptr) *why = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  // fread returns 0 both at the end and on an error; ferror tells them apart.
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  std::fclose(f);
  if (failed) {
    if (why != nullptr) *why = path + ": " + std::strerror(error);
    return false;
  }
  return ParseDataCsv(text, path, label_column, table, why);
}

}  // namespace vorn
