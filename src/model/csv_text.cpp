#include "model/csv_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorn {

namespace {

bool NeedsQuotes(std::string_view name) {
  return name.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

char* PutFloatText(char* out, float value) {
  // to_chars writes "-nan" for a NaN with its sign bit set; a NaN's sign means nothing.
  if (std::isnan(value)) return std::copy_n("nan", 3, out);
  // The shortest text that reads back exactly is to_chars' without a format or precision.
  return std::to_chars(out, out + max_float_text, value).ptr;
}

std::string FloatText(float value) {
  char text[max_float_text];
  return std::string(text, PutFloatText(text, value));
}

std::string CsvField(std::string_view name) {
  if (!NeedsQuotes(name)) return std::string(name);
  std::string field = "\"";
  for (const char ch : name) {
    if (ch == '"') field += '"';
    field += ch;
  }
  field += '"';
  return field;
}

void AppendCsvHeader(std::string& out, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(names[i]);
  }
  out += '\n';
}

void AppendCsvRow(std::string& out, const float* values, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + count * (max_float_text + 1) + 1);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) *p++ = ',';
    p = PutFloatText(p, values[i]);
  }
  *p++ = '\n';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace vorn
