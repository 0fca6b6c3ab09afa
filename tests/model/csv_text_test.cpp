/*
 * Compares the CSV text made for names, floats and whole lines with literal strings. The first two
 * tests run tables of inputs and expected texts for single fields, and the last builds a header
 * and rows in one string, so it also shows that each append adds to what is already there.
 */
#include "model/csv_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace {

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  // A comma, a quote, a line feed or a carriage return forces quotes, and a quote inside is
  // doubled; outer spaces and the empty name stay bare.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lrate", "lrate"},
      {"OutputSet:37<-InputSet:3:Weight", "OutputSet:37<-InputSet:3:Weight"},
      {" spaced ", " spaced "},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& [name, field] : cases) EXPECT_EQ(CsvField(name), field) << name;
}

TEST(CsvTest, NumbersAreTheShortestTextOfTheirFloat) {
  using limits = std::numeric_limits<float>;
  const std::vector<std::pair<float, std::string>> cases = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.1f, "0.1"},
      {-1.5f, "-1.5"},
      {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "16777216"},
      {limits::denorm_min(), "1e-45"},
      {limits::min(), "1.1754944e-38"},
      {limits::max(), "3.4028235e+38"},
      {limits::infinity(), "inf"},
      {-limits::infinity(), "-inf"},
      {limits::quiet_NaN(), "nan"},
      {-limits::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FloatText(value), text);
    EXPECT_LE(FloatText(value).size(), max_float_text);
  }
  // The longest of all: a negative normal with nine digits and a two-digit negative exponent.
  EXPECT_EQ(FloatText(-1.17549435e-38f).size(), 14u);
}

TEST(CsvTest, RowsAreNumbersSeparatedByCommas) {
  std::string out;
  AppendCsvHeader(out, {"lrate", "a,b"});
  const float row[] = {0.05f, -2.0f};
  AppendCsvRow(out, row, 2);
  // A row of no values still ends its line, which gives the second newline at the end.
  AppendCsvRow(out, row, 0);
  EXPECT_EQ(out, "lrate,\"a,b\"\n0.05,-2\n\n");
}

}  // namespace
}  // namespace vorn
