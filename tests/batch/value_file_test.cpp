// The value-file format: numbers written exactly as "%7.5f " writes them, and read as strtof
// reads them, without ever passing text that is no number.

#include "batch/value_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

std::string Formatted(float value) {
  char text[max_value_text];
  char* end = FormatValue(text, value);
  return std::string(text, end);
}

std::string Printed(float value) {
  char text[128];
  std::snprintf(text, sizeof text, "%7.5f ", static_cast<double>(value));
  return text;
}

TEST(ValueFormatTest, MatchesPrintfOnEdgeCasesAndRandomFloats) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {
      0.5f,       -0.25f,     12.5f,     1000.0f,     -12.345678f, 0.000005f, -0.000004f, 0.000015f,
      0.0000149f, 1e30f,      FLT_MAX,   -FLT_MAX,    FLT_MIN,     1e-45f,    -1e-45f,    nan,
      -nan,       inf,        -inf,      0.0f,        -0.0f,       0.05f,     1.0f,       9.999995f,
      99.999995f, -9.999995f, 123456.0f, 16777216.0f, 0.125f,      2.5e-6f};
  // Random bit patterns cover every exponent; random small values cover the rounding digit.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_real_distribution<float> small(-100.0f, 100.0f);
  // Halves of the last decimal are ties only when exact: k / 2^n lands on them often.
  for (int k = 0; k < 4000; ++k) {
    values.push_back(static_cast<float>(k) / 65536.0f);
    values.push_back(-static_cast<float>(k) / 1048576.0f);
    values.push_back(static_cast<float>(k) * 0.000005f);
  }
  // Around the switch to the general way at 2^32.
  for (float v = 4294967296.0f; v > 4294967296.0f * 0.999f; v = std::nextafter(v, 0.0f))
    values.push_back(v);
  values.push_back(std::nextafter(4294967296.0f, FLT_MAX));
  for (int i = 0; i < 3000; ++i) {
    const uint32_t b = bits(gen);
    float f;
    std::memcpy(&f, &b, sizeof f);
    values.push_back(f);
    values.push_back(small(gen));
  }
  for (float v : values) ASSERT_EQ(Formatted(v), Printed(v)) << "bits of " << v;
  EXPECT_EQ(Formatted(-0.0f), "-0.00000 ");
  EXPECT_EQ(Formatted(-0.000004f), "-0.00000 ");
  EXPECT_EQ(Formatted(nan), "    nan ");
  EXPECT_EQ(Formatted(-inf), "   -inf ");
  EXPECT_EQ(Formatted(-12.345678f), "-12.34568 ");
  EXPECT_EQ(Formatted(1000.0f), "1000.00000 ");
}

// The digits are formed without printf for every float below 2^32: a dense sweep of bit
// patterns of both signs over that whole range, and the floats around every power of ten where
// the integer part gains a digit.
TEST(ValueFormatTest, MatchesPrintfDenselyBelowTwoToThe32) {
  const uint32_t limit = 0x4F800000u;  // the bits of 2^32
  for (uint32_t b = 0; b < limit; b += 8191u) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const uint32_t with_sign = b | sign;
      float f;
      std::memcpy(&f, &with_sign, sizeof f);
      ASSERT_EQ(Formatted(f), Printed(f)) << "bits " << with_sign;
    }
  }
  for (double power = 1.0; power < 4294967296.0; power *= 10.0) {
    float v = static_cast<float>(power);
    for (int k = 0; k < 8; ++k) v = std::nextafter(v, 0.0f);
    for (int k = 0; k < 16; ++k, v = std::nextafter(v, FLT_MAX)) {
      ASSERT_EQ(Formatted(v), Printed(v)) << "bits of " << v;
      ASSERT_EQ(Formatted(-v), Printed(-v)) << "bits of " << -v;
    }
  }
}

TEST(ValueFormatTest, ARecordIsOneLineAndAnEmptyRecordWritesNothing) {
  std::string buffer;
  {
    record_line empty(buffer);
    empty.End();
    EXPECT_EQ(empty.Text(), "");
  }
  // A long record is still one line, in order; the buffer is kept for the next one.
  std::string expected;
  {
    record_line line(buffer);
    for (int i = 0; i < 2000; ++i) line.Add(static_cast<float>(i));
    line.End();
    for (int i = 0; i < 2000; ++i) expected += Printed(static_cast<float>(i));
    expected += "\n";
    EXPECT_EQ(line.Text(), expected);
  }
  const std::size_t kept = buffer.size();
  record_line next(buffer);
  next.Add(0.5f);
  next.End();
  EXPECT_EQ(next.Text(), "0.50000 \n");
  EXPECT_EQ(buffer.size(), kept);
}

// A stream holding text, read back as the per-cycle reading does.
class ValueReadTest : public ::testing::Test {
 protected:
  void Hold(const std::string& text) {
    stream_ = std::tmpfile();
    ASSERT_NE(stream_, nullptr);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::rewind(stream_);
  }
  void TearDown() override {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
  }
  // Reads n numbers as one record; a number that cannot be read shows as the marker -777.
  std::vector<float> Record(int n) {
    std::vector<float> got;
    for (int i = 0; i < n; ++i) {
      float v = -777.0f;
      if (!ReadValue(stream_, reader_, &v)) v = -777.0f;
      got.push_back(v);
    }
    EndOfRecord(stream_, reader_);
    return got;
  }

  std::FILE* stream_ = nullptr;
  value_reader reader_;
};

using floats = std::vector<float>;

TEST_F(ValueReadTest, NumbersAreAStreamThatStartsOverAtItsEnd) {
  Hold("1 2\r\n 3\n4.5e0\t5 +6\n");
  EXPECT_EQ(Record(3), (floats{1, 2, 3}));
  EXPECT_EQ(Record(3), (floats{4.5f, 5, 6}));
  EXPECT_EQ(Record(3), (floats{1, 2, 3}));
}

TEST_F(ValueReadTest, AFileEndingMidRecordGivesNoMoreAndStartsOver) {
  Hold("1 2");
  EXPECT_EQ(Record(3), (floats{1, 2, -777}));
  EXPECT_EQ(Record(3), (floats{1, 2, -777}));
}

TEST_F(ValueReadTest, BeyondTheFloatRangeIsInfinityAndTooSmallIsZeroOrDenormal) {
  Hold("1e39 -1e400 1e-50 1e-40 0x1p-3 inf -nan\n");
  const floats got = Record(7);
  EXPECT_EQ(got[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(got[1], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(got[2], 0.0f);
  EXPECT_GT(got[3], 0.0f);
  EXPECT_LT(got[3], FLT_MIN);
  EXPECT_EQ(got[4], 0.125f);
  EXPECT_EQ(got[5], std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(got[6]));
}

TEST_F(ValueReadTest, TextThatIsNoNumberIsNeverPassed) {
  // "1,2": 1 is read, then the reader stays in front of ",2" for good; so it does before "abc".
  Hold("1,2 3\n");
  EXPECT_EQ(Record(2), (floats{1, -777}));
  EXPECT_EQ(Record(2), (floats{-777, -777}));
  TearDown();
  reader_.Reset();
  Hold("7 abc 8\n");
  EXPECT_EQ(Record(2), (floats{7, -777}));
  EXPECT_EQ(Record(1), (floats{-777}));
  TearDown();
  reader_.Reset();
  // A sign or point alone, and a run too long to be a number, are no numbers either.
  Hold("- . " + std::string(300, '1') + "\n");
  EXPECT_EQ(Record(1), (floats{-777}));
}

TEST_F(ValueReadTest, ANumberEndsWhereStrtofEndsIt) {
  Hold("1-2 3e5x\n");
  EXPECT_EQ(Record(3), (floats{1, -2, 3e5f}));
  EXPECT_EQ(Record(1), (floats{-777}));  // "x" stays
}

}  // namespace
}  // namespace vorn
