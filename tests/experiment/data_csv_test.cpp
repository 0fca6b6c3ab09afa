// The CSV reader of data tables: what it reads (quoting, line ends, the byte-order mark, labels)
// and each refusal's one line, with the file, the line and the column.
#include "experiment/data_csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Parses text that must be accepted. The check is EXPECT, not ASSERT, because ASSERT cannot return
// from a function with a value; after a failure the caller still gets the table and its own
// comparisons run too.
data_table Parsed(const std::string& text, const std::string& label = "") {
  data_table t;
  std::string why;
  EXPECT_TRUE(ParseDataCsv(text, "dir/d.csv", label, t, &why)) << why;
  return t;
}

TEST(DataCsvTest, NumericColumnsAreFeaturesAndTheTextColumnLabels) {
  // Values holds the features row by row with the text column left out, so Value(1, 1) is element
  // 1 * 2 + 1 = 3. The last cell also shows that a plus sign and spaces around a number are
  // accepted.
  const data_table t = Parsed("a,kind,b\n1,x,2.5\n-3e2,y, +4 \n");
  EXPECT_EQ(t.Name, "d");
  EXPECT_EQ(t.Features, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.LabelColumn, "kind");
  EXPECT_EQ(t.Labels, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.Values, (std::vector<double>{1, 2.5, -300, 4}));
  EXPECT_DOUBLE_EQ(t.Value(1, 1), 4);
}

TEST(DataCsvTest, WithoutATextColumnRowsAreNumberedFromOne) {
  const data_table t = Parsed("a,b\n1,2\n3,4\n5,6");  // no line end at the end
  EXPECT_EQ(t.LabelColumn, "");
  EXPECT_EQ(t.Labels, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(t.Values.size(), 6u);
}

TEST(DataCsvTest, QuotesLineEndsAndTheByteOrderMarkAsTheConventionSays) {
  // The mark has to go before the quotes are looked at, or the first cell would not begin with
  // one. Inside quotes a doubled quote gives one and a line end is kept as it stands; empty lines,
  // between rows or at the end, give no row.
  const data_table t = Parsed(
      "\xEF\xBB\xBF\"sepal length\",\"name\"\r\n"
      "\"1.5\",\"a, \"\"quoted\"\"\r\nlabel\"\r\n"
      "\r\n"
      "2,plain\r\n\n");
  EXPECT_EQ(t.Features, (std::vector<std::string>{"sepal length"}));
  EXPECT_EQ(t.LabelColumn, "name");
  EXPECT_EQ(t.Labels, (std::vector<std::string>{"a, \"quoted\"\r\nlabel", "plain"}));
  EXPECT_EQ(t.Values, (std::vector<double>{1.5, 2}));
}

TEST(DataCsvTest, ANamedLabelColumnMayBeNumericAndOtherTextColumnsAreLeftOut) {
  // Naming "class" keeps its numbers out of the features and uses them as text labels. The text
  // column "id" then becomes neither a feature nor a label.
  const data_table t = Parsed("id,x,class,y\nA,1,3,2\nB,4,1,5\n", "class");
  EXPECT_EQ(t.Features, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.Labels, (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(t.Values, (std::vector<double>{1, 2, 4, 5}));
}

TEST(DataCsvTest, TheNameIsTheFilesWithoutItsDirectoryAndCsv) {
  EXPECT_EQ(DataName("/data/iris.csv"), "iris");
  EXPECT_EQ(DataName("IRIS.CSV"), "IRIS");
  EXPECT_EQ(DataName("a/table"), "table");
  // A name that is nothing but the extension is kept whole, so the result is not empty.
  EXPECT_EQ(DataName(".csv"), ".csv");
}

// An empty label means that no label column is asked for; why is the whole message, compared
// exactly.
struct refusal_case {
  const char* text;
  const char* label;
  const char* why;
};

// GoogleTest prints a failing case's parameter through this instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const refusal_case& c) { return os << c.why; }

class DataCsvRefusalTest : public ::testing::TestWithParam<refusal_case> {};

TEST_P(DataCsvRefusalTest, OneLineWithTheFileTheLineAndTheColumn) {
  const refusal_case& c = GetParam();
  data_table t;
  std::string why;
  EXPECT_FALSE(ParseDataCsv(c.text, "dir/d.csv", c.label, t, &why));
  EXPECT_EQ(why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Each, DataCsvRefusalTest,
    ::testing::Values(
        refusal_case{"a,b\n1,2\n3,\n", "", "dir/d.csv:3: column \"b\": empty cell"},
        refusal_case{"a,b\n1,2\n\"\",4\n", "", "dir/d.csv:3: column \"a\": empty cell"},
        refusal_case{"a,b\n1,2\n3,four\n", "",
                     "dir/d.csv:3: column \"b\": \"four\" is not a number"},
        refusal_case{"a,b\n1,2\n3,1e999\n", "",
                     "dir/d.csv:3: column \"b\": \"1e999\" is not a finite number"},
        refusal_case{"a,b\n1,2\n3,nan\n", "",
                     "dir/d.csv:3: column \"b\": \"nan\" is not a finite number"},
        refusal_case{"a,b,c\n1,2,3\n4,5\n", "",
                     "dir/d.csv:3: column \"c\": 2 cells where the header has 3"},
        refusal_case{"a,b\n1,2\n4,5,6\n", "",
                     "dir/d.csv:3: 3 cells where the header has 2 (one past column \"b\")"},
        refusal_case{"a,b\n1,2\n\n\n4,\"5\n", "",
                     "dir/d.csv:5: column \"b\": a quoted cell is not closed"},
        refusal_case{"a,b\n1,\"2\"x\n", "",
                     "dir/d.csv:2: column \"b\": text after a closing quote"},
        refusal_case{"a,\"b\n1,2\n", "", "dir/d.csv:1: column 2: a quoted cell is not closed"},
        refusal_case{"a,,c\n1,2,3\n", "", "dir/d.csv:1: column 2 has no name"},
        refusal_case{"", "", "dir/d.csv:1: no header row"},
        refusal_case{"\xEF\xBB\xBF\n\r\n", "", "dir/d.csv:1: no header row"},
        refusal_case{"n,m\nx,y\nz,w\n", "",
                     "dir/d.csv:2: columns \"n\" and \"m\" both hold text; name the label "
                     "column with --label"},
        refusal_case{"n,m\nx,y\nz,w\n", "m", "dir/d.csv:2: no numeric column"},
        refusal_case{"a,b\n1,2\n", "", "dir/d.csv:2: 1 row; a map needs at least 2"},
        refusal_case{"a,b\n", "", "dir/d.csv:1: 0 rows; a map needs at least 2"},
        refusal_case{"a,b\n1,2\n3,4\n", "c",
                     "dir/d.csv:1: no column \"c\" to take the labels from"},
        refusal_case{"a,b\n1,2\n3,\"x\ny\"\n", "",
                     "dir/d.csv:3: column \"b\": \"x?y\" is not a number"}));

TEST(DataCsvTest, TooManyRowsOrFeaturesAreRefusedAtTheirLineAndColumn) {
  std::string header = "c1";
  std::string row = "0";
  // With c1 already there, the loop ends at c10001, one column past the limit.
  for (int k = 2; k <= max_data_features + 1; ++k) {
    header += ",c" + std::to_string(k);
    row += ",0";
  }
  data_table t;
  std::string why;
  EXPECT_FALSE(ParseDataCsv(header + "\n" + row + "\n" + row + "\n", "w.csv", "", t, &why));
  EXPECT_EQ(why, "w.csv:1: column \"c10001\": more than 10000 features");

  std::string rows = "x\n";
  rows.reserve(2 * (max_data_rows + 2));
  for (int64_t r = 0; r <= max_data_rows; ++r) rows += "1\n";
  EXPECT_FALSE(ParseDataCsv(rows, "long.csv", "", t, &why));
  EXPECT_EQ(why, "long.csv:1000002: more than 1000000 rows");
  // Takes off the last "1\n", leaving exactly the largest number of rows, which is still accepted.
  rows.resize(rows.size() - 2);
  EXPECT_TRUE(ParseDataCsv(rows, "long.csv", "", t, &why)) << why;
  EXPECT_EQ(t.Rows(), max_data_rows);
}

TEST(DataCsvTest, AFileIsReadToItsEndAndOneThatCannotBeSaysWhy) {
  // An array, not a pointer to a literal, since mkdtemp writes the chosen name over the X's.
  char folder[] = "/tmp/vorn_data_csv_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/t.csv";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before it is read.
  std::ofstream(path) << "x,y\n1,2\n3,4\n";
  data_table t;
  std::string why;
  EXPECT_TRUE(ReadDataCsv(path, "", t, &why)) << why;
  EXPECT_EQ(t.Name, "t");
  EXPECT_EQ(t.Values, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_FALSE(ReadDataCsv(std::string(folder) + "/none.csv", "", t, &why));
  EXPECT_EQ(why, std::string(folder) + "/none.csv: No such file or directory");
  // On Linux a directory can be opened for reading and fails only when read, so this reaches a
  // different error from the missing file.
  EXPECT_FALSE(ReadDataCsv(folder, "", t, &why));  // a directory
  EXPECT_EQ(why, std::string(folder) + ": Is a directory");
  // The file goes first because rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace vorn
