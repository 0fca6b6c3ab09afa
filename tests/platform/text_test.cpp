// Text in drawing contexts: the font's pictures land where TextOut puts them, ExtTextOut touches
// no pixel outside its clip, and UTF-8 is read character by character with "?" for what the font
// lacks or the text garbles.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/platform.h"

namespace vorn {
namespace {

constexpr int canvas_width = 14;
constexpr int canvas_height = 9;
constexpr rgb white = RGB(255, 255, 255);
constexpr rgb black = RGB(0, 0, 0);
constexpr rgb grey = RGB(192, 192, 192);

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto main = std::make_unique<TWindow>(nullptr, "canvas");
    main->Attr.W = canvas_width;
    main->Attr.H = canvas_height;
    window_ = app_.MakeWindow(std::move(main));
    ASSERT_NE(window_, nullptr);
    dc_ = GetDC(window_->HWindow);
    ASSERT_NE(dc_, 0);
  }
  void TearDown() override { ReleaseDC(window_->HWindow, dc_); }

  // '.' white, '#' black, 'g' grey, '?' anything else; one string per row.
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas_height; ++y) {
      std::string row;
      for (int x = 0; x < canvas_width; ++x) {
        const rgb p = window_->Surface().Pixel(x, y);
        row += p == white ? '.' : p == black ? '#' : p == grey ? 'g' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  TApplication app_{"test"};
  TWindow* window_ = nullptr;
  dc_handle dc_ = 0;
};

TEST_F(TextTest, CharactersSitSideBySideFromTheTopLeftOfTheirCells) {
  ASSERT_TRUE(TextOut(dc_, 1, 1, "Ag"));
  const std::vector<std::string> expected = {
      "..............",  //
      "..##..........",  //
      ".#..#.........",  //
      ".#..#..###....",  //
      ".####.#..#....",  //
      ".#..#..##.....",  //
      ".#..#.#.......",  //
      ".......###....",  //
      "..............",
  };
  EXPECT_EQ(Picture(), expected);
}

TEST_F(TextTest, TheTextColourDrawsOnlyTheInk) {
  window_->Surface().Fill(0, 0, canvas_width, canvas_height, grey);
  EXPECT_EQ(SetTextColor(dc_, white), black);
  ASSERT_TRUE(TextOut(dc_, 0, 0, "\xE2\x80\xA6"));  // the ellipsis: three dots on row 5
  const std::vector<std::string> picture = Picture();
  EXPECT_EQ(picture[5].substr(0, 6), ".g.g.g");
  for (int y = 0; y < canvas_height; ++y) {
    if (y != 5) {
      EXPECT_EQ(picture[y], std::string(canvas_width, 'g')) << "row " << y;
    }
  }
}

// Every clip, including ones partly or wholly off the surface and empty ones, leaves every pixel
// outside it as it was and draws inside it exactly what the unclipped text draws there.
TEST_F(TextTest, ExtTextOutTouchesNothingOutsideItsClip) {
  const std::string text = "W\xE2\x80\xA6x";
  ASSERT_TRUE(TextOut(dc_, -2, 1, text));
  const std::vector<std::string> whole = Picture();
  const rect clips[] = {{2, 2, 7, 6},      {0, 0, canvas_width, canvas_height},
                        {-5, -5, 3, 3},    {9, 4, 40, 40},
                        {4, 4, 4, 9},      {6, 3, 5, 2},
                        {-40, -40, -1, -1}};
  for (const rect& clip : clips) {
    SCOPED_TRACE(std::to_string(clip.Left) + " " + std::to_string(clip.Top) + " " +
                 std::to_string(clip.Right) + " " + std::to_string(clip.Bottom));
    window_->Surface().Fill(0, 0, canvas_width, canvas_height, grey);
    ASSERT_TRUE(ExtTextOut(dc_, -2, 1, clip, text));
    const std::vector<std::string> clipped = Picture();
    for (int y = 0; y < canvas_height; ++y) {
      for (int x = 0; x < canvas_width; ++x) {
        const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
        const char expected = inside && whole[y][x] == '#' ? '#' : 'g';
        EXPECT_EQ(clipped[y][x], expected) << "x " << x << " y " << y;
      }
    }
  }
}

TEST_F(TextTest, AContextThatFindsNothingDrawsNothing) {
  EXPECT_FALSE(TextOut(0, 0, 0, "A"));
  EXPECT_FALSE(ExtTextOut(999, 0, 0, rect{0, 0, 5, 5}, "A"));
  EXPECT_EQ(SetTextColor(999, white), black);
}

TEST(Font, Utf8IsReadCharacterByCharacter) {
  struct reading {
    const char* Text;
    std::vector<uint32_t> Points;
  };
  const reading cases[] = {
      {"a1 ", {'a', '1', ' '}},
      {"\xC3\xA9\xE2\x80\xA6", {0xE9, 0x2026}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\x80z", {0xFFFD, 'z'}},                                // a stray continuation byte
      {"\xE2\x80", {0xFFFD, 0xFFFD}},                          // cut short: each byte alone
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // an overlong "/"
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
      {"\xFF", {0xFFFD}},
  };
  for (const reading& r : cases) {
    SCOPED_TRACE(r.Text);
    const std::string_view text = r.Text;
    std::vector<uint32_t> read;
    for (std::size_t at = 0; at < text.size();) read.push_back(NextCodePoint(text, &at));
    EXPECT_EQ(read, r.Points);
    EXPECT_EQ(TextLength(text), static_cast<int>(r.Points.size()));
    EXPECT_EQ(TextWidth(text), 5 * static_cast<int>(r.Points.size()));
  }
}

TEST(Font, WhatTheFontLacksIsAQuestionMark) {
  const glyph& question = GlyphOf('?');
  EXPECT_EQ(question.CodePoint, uint32_t{'?'});
  for (uint32_t point : {0x0u, 0x7Fu, 0x9Fu, 0x2027u, 0xFFFDu, 0x1F600u})
    EXPECT_EQ(&GlyphOf(point), &question) << point;
  for (uint32_t point : {0x20u, 0x7Eu, 0xA0u, 0xFFu, 0x2026u})
    EXPECT_EQ(GlyphOf(point).CodePoint, point);
}

}  // namespace
}  // namespace vorn
