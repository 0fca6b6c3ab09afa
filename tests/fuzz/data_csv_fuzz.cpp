// The CSV reader of data tables on any text, with or without a label column named.
//
// Checked for every input: a refusal is one line that begins with the file's name and a line
// number; a table read has 2 to max_data_rows rows, 1 to max_data_features features, a label
// for every row and a finite value for every cell; and the table written back as CSV (every
// cell quoted) reads back the same, unless its label column shares a feature's name.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "experiment/data_csv.h"
#include "fuzz_support.h"

namespace vorn {
namespace {

std::string QuotedCell(std::string_view text) {
  std::string cell = "\"";
  for (char c : text) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
  return cell + "\"";
}

// The table as CSV again: its features, then its label column when it has one.
std::string Written(const data_table& t) {
  std::string text;
  for (const std::string& name : t.Features) text += (text.empty() ? "" : ",") + QuotedCell(name);
  if (!t.LabelColumn.empty()) text += "," + QuotedCell(t.LabelColumn);
  text += "\r\n";
  char number[32];
  for (int64_t r = 0; r < t.Rows(); ++r) {
    for (int k = 0; k < t.FeatureCount(); ++k) {
      std::snprintf(number, sizeof number, "%.17g", t.Value(r, k));
      text += (k == 0 ? "" : ",") + QuotedCell(number);
    }
    if (!t.LabelColumn.empty()) text += "," + QuotedCell(t.Labels[r]);
    text += "\n";
  }
  return text;
}

void Check(std::string_view text, std::string_view label) {
  data_table t;
  std::string why;
  if (!ParseDataCsv(text, "in.csv", label, t, &why)) {
    FUZZ_CHECK(why.rfind("in.csv:", 0) == 0);
    FUZZ_CHECK(why.size() > 7 && why[7] >= '1' && why[7] <= '9');
    FUZZ_CHECK(why.find('\n') == std::string::npos);
    return;
  }
  FUZZ_CHECK(t.Rows() >= min_data_rows && t.Rows() <= max_data_rows);
  FUZZ_CHECK(t.FeatureCount() >= 1 && t.FeatureCount() <= max_data_features);
  FUZZ_CHECK(t.Values.size() == static_cast<std::size_t>(t.Rows()) * t.Features.size());
  for (double v : t.Values) FUZZ_CHECK(std::isfinite(v));
  // A label column named as a feature would be found first as that feature when read back.
  for (const std::string& name : t.Features)
    if (name == t.LabelColumn) return;
  data_table again;
  FUZZ_CHECK(ParseDataCsv(Written(t), "in.csv", t.LabelColumn, again, &why));
  FUZZ_CHECK(again.Features == t.Features);
  FUZZ_CHECK(again.Labels == t.Labels);
  FUZZ_CHECK(again.Values == t.Values);
}

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorn::Check(text, "");
  // The first line's last cell, named as the label column.
  const std::string_view first = text.substr(0, text.find('\n'));
  vorn::Check(text,
              first.substr(first.rfind(',') == std::string_view::npos ? 0 : first.rfind(',') + 1));
  return 0;
}
