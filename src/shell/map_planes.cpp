// The Components window and the Weight space window.
#include "shell/map_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "batch/designations.h"
#include "batch/pattern_labels.h"
#include "model/map_grid.h"
#include "model/map_measures.h"
#include "model/model.h"
#include "shell/cells.h"
#include "shell/drawing_objects.h"

namespace vorn {

// Both windows work from a pattern_table: the constructor fixes what stays the same while the
// window is open, and Draw reads the map's weights afresh each time. The Components window lays
// out its tiles once, then turns each weight into a grey. The Weight space window fixes its plane,
// the rows' places, the colours and the joined pairs, then places the weights in that plane.
// UpdateMapPlanes only marks windows stale; the drawing itself goes through Paint or
// UpdatePicture, which share Draw.
open_windows<ComponentsWindow> open_components_windows{&ComponentsWindow::Publish};
open_windows<WeightSpaceWindow> open_weight_spaces{&WeightSpaceWindow::Publish};

namespace {

// Planes: about this many pixels along the map's longer side, tiles no wider than this all told,
// and no taller than the 16-bit surface allows.
constexpr int plane_reach = 120;
constexpr int widest_tiles = 1200;
// This stays 767 below the largest int16_t, 32767, which leaves room for the borders and caption
// that SizeForContent adds.
constexpr int tallest_tiles = 32000;
// A tile is at least this wide, for its title and values.
constexpr int16_t narrowest_tile = 90;

// The colours of the labelled dots, red being the units', and the grey of dots without one.
constexpr std::array<rgb, 8> label_colours = {RGB(0, 0, 255),   RGB(0, 150, 0),   RGB(230, 120, 0),
                                              RGB(200, 0, 200), RGB(0, 170, 170), RGB(140, 80, 20),
                                              RGB(120, 120, 0), RGB(100, 0, 160)};
constexpr rgb unlabelled = RGB(110, 110, 110);

// One brush for each colour asked for, made on first use and deleted with the set.
class brushes {
 public:
  brushes() = default;
  // The set owns its handles, so a copy would delete the same brushes twice.
  brushes(const brushes&) = delete;
  brushes& operator=(const brushes&) = delete;
  ~brushes() {
    for (const auto& [colour, brush] : made_) DeleteObject(brush);
  }
  // The handle returned stays the set's own and is good only while the set lives. The search is
  // linear, and a colour asked for again gets the brush already made.
  gdi_handle Of(rgb colour) {
    for (const auto& [c, brush] : made_)
      if (c == colour) return brush;
    made_.emplace_back(colour, CreateSolidBrush(colour));
    return made_.back().second;
  }

 private:
  std::vector<std::pair<rgb, gdi_handle>> made_;
};

// The grey of a value between low (white) and high (black); white when high <= low.
rgb GreyOf(double low, double high, double value) {
  // Written as a negated comparison so that a NaN bound also gives white, and so that the division
  // below never meets a zero range.
  if (!(high > low)) return RGB(255, 255, 255);
  const double share = std::clamp((value - low) / (high - low), 0.0, 1.0);
  // From low 0 to high 2, a value of 0.5 has share 0.25 and level 191.25, rounded to 191. Values
  // outside the range are held at white or black.
  const auto level = static_cast<uint8_t>(std::lround(255.0 * (1.0 - share)));
  return RGB(level, level, level);
}

// The whole client area light grey, as a set window's background.
void DrawBackground(dc_handle dc, TWindow& window) {
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, 0, 0, Clamp16(window.SurfaceWidth() + 2), Clamp16(window.SurfaceHeight() + 2));
  // The black pen and hBrush1 stay selected on return. The Components window relies on that pen
  // for the outlines of its cells.
  SelectObject(dc, GetStockObject(stock_black_pen));
}

// text cut to at most width pixels of the font.
std::string CutToWidth(const std::string& text, int width) {
  // The width becomes a count of whole characters on one line; a negative width counts as none.
  const std::vector<std::string> lines =
      CellTextLines(text, {std::max(0, width / font_cell_width), 1});
  return lines.empty() ? std::string() : lines.front();
}

std::string Number(double value) {
  char text[32];
  // Four significant digits keep the text short: 0.123456 gives 0.1235 and 12345.6 gives
  // 1.235e+04.
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// A window made owned by the application's main window, sized for a content of w x h.
template <class W>
W* MakePlanesWindow(const pattern_table& t, std::string_view title) {
  TApplication* app = TApplication::Current();
  // This must come before the window is constructed, because the Weight space constructor reads
  // through t.Map without a check of its own.
  if (app == nullptr || app->MainWindow() == nullptr || t.Map == nullptr || t.Input == nullptr)
    return nullptr;
  // Ownership passes to the application, so callers hold a plain pointer that they must not
  // delete.
  return app->MakeWindow(std::make_unique<W>(app->MainWindow(), title, t));
}

void SizeForContent(TWindow& window, int w, int h) {
  window.Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
  window.Attr.W = Clamp16(w + 2 * frame_metrics::sizing_border);
  window.Attr.H = Clamp16(h + 2 * frame_metrics::sizing_border + frame_metrics::caption);
}

// Calls each for every window of class W in the application's list, chosen by its dynamic type.
// Windows that are not made yet are passed over.
template <class W, class F>
void EachMade(F each) {
  TApplication* app = TApplication::Current();
  if (app == nullptr) return;
  for (TWindow* window : app->Windows()) {
    if (auto* kind = dynamic_cast<W*>(window); kind != nullptr && kind->IsMade()) each(*kind);
  }
}

}  // namespace

// Components.

int plane_layout::ContentWidth() const {
  // With fewer planes than Across only the tiles present count, so a single row is no wider than
  // it needs to be.
  return margin + std::min<int>(Across, Planes) * (Width + margin);
}
int plane_layout::ContentHeight() const {
  // Rounds up to whole rows: 5 planes at 3 a row give (5 + 2) / 3 = 2 rows.
  const int rows = Planes > 0 ? (Planes + Across - 1) / Across : 0;
  return margin + rows * (Height + margin);
}

plane_layout LayOutPlanes(const set* map, int16_t features) {
  plane_layout layout;
  // The default layout has no planes, so the content shrinks to the margin and Draw has no tile to
  // go through.
  if (map == nullptr || features <= 0) return layout;
  // The 1 keeps the division below from meeting a zero when the map has no rows or columns.
  const int longer = std::max<int>({1, map->ScreenMtrx[0], map->ScreenMtrx[1]});
  // At least 4, because std::clamp needs its upper bound to be no lower than its lower one.
  const int largest = std::max<int>(4, map->SquareSize);
  // A longer side of 10 gives 120 / 10 + 1 = 13, or 8 if SquareSize is 8. A longer side of 60
  // gives 3, which is raised to 4.
  layout.Side = static_cast<int16_t>(std::clamp(plane_reach / longer + 1, 4, largest));
  const cell_grid grid = GridOf(map, layout.Side);
  // Neighbouring cells share an outline, so each adds Side - 1 pixels and the last outline adds
  // one more: 10 columns of side 13 without a shift take 10 * 12 + 1 = 121.
  layout.GridWidth = static_cast<int16_t>(grid.Columns * (grid.Side - 1) + 1 + grid.Shift);
  layout.GridHeight = static_cast<int16_t>(grid.Rows * (grid.Side - 1) + 1);
  layout.Width = std::max(layout.GridWidth, narrowest_tile);
  layout.Height =
      static_cast<int16_t>(plane_layout::title_room + layout.GridHeight + plane_layout::value_room);
  // Five features give the root 2.24, hence 3 tiles a row. Tiles 121 wide allow 1192 / 129 = 9 a
  // row, so here the square decides. At least one tile is laid in a row even if it is wider than
  // the limit.
  const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(features))));
  const int fit = (widest_tiles - plane_layout::margin) / (layout.Width + plane_layout::margin);
  layout.Across = static_cast<int16_t>(std::max(1, std::min(square, fit)));
  const int rows =
      std::max(1, (tallest_tiles - plane_layout::margin) / (layout.Height + plane_layout::margin));
  // Features beyond the rows that fit get no plane. Tiles 143 high allow 31992 / 151 = 211 rows.
  layout.Planes = static_cast<int16_t>(std::min<int>(features, rows * layout.Across));
  return layout;
}

ComponentsWindow::ComponentsWindow(TWindow* parent, std::string_view title, const pattern_table& t)
    : listed_window(parent, title), map_(t.Map), input_(t.Input) {
  // The smaller count keeps each plane number both a column of the patterns and a member of the
  // input.
  const int16_t features = input_ != nullptr ? std::min(t.Columns, input_->Length) : 0;
  layout_ = LayOutPlanes(map_, features);
  SizeForContent(*this, layout_.ContentWidth(), layout_.ContentHeight());
  // Sized here so that Smallest and Largest can be asked before the first drawing; until then they
  // give 0.
  smallest_.assign(static_cast<std::size_t>(layout_.Planes), 0.0);
  largest_.assign(static_cast<std::size_t>(layout_.Planes), 0.0);
}

void ComponentsWindow::Paint(dc_handle paint_dc, paint_struct&) { Draw(paint_dc); }

void ComponentsWindow::UpdatePicture() {
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc); });
}

std::string ComponentsWindow::PlaneTitle(int k) const {
  return NameOf(SetMember(input_, static_cast<int16_t>(k)));
}

void ComponentsWindow::Draw(dc_handle dc) {
  DrawBackground(dc, *this);
  const weight_vectors weights = WeightVectors(map_, input_);
  const cell_grid grid = GridOf(map_, layout_.Side);
  // The smaller count keeps q valid both as a cell of the grid and as a row of the weights.
  const int cells = std::min<int>(grid.Cells, weights.Units);
  std::vector<double> shown(static_cast<std::size_t>(cells));
  brushes greys;
  SetTextColor(dc, RGB(0, 0, 0));
  for (int k = 0; k < layout_.Planes; ++k) {
    const auto at = static_cast<std::size_t>(k);
    smallest_[at] = largest_[at] = 0.0;
    for (int q = 0; q < cells; ++q) {
      // Weights lie unit by unit, Width to a unit: with a Width of 5, unit 2's weight from feature
      // 3 is at 2 * 5 + 3 = 13.
      const double w = weights.Values[static_cast<std::size_t>(q) * weights.Width + at];
      shown[static_cast<std::size_t>(q)] = OriginalValue(input_, static_cast<int16_t>(k), w);
    }
    // Without cells there is no element for the minimum and maximum to point at, so both stay 0.
    // The range is each plane's own, so equal greys in two planes need not mean equal weights.
    if (cells > 0) {
      const auto [low, high] = std::minmax_element(shown.begin(), shown.end());
      smallest_[at] = *low;
      largest_[at] = *high;
    }
    const int left = layout_.Left(k), top = layout_.Top(k);
    TextOut(dc, Clamp16(left), Clamp16(top), CutToWidth(PlaneTitle(k), layout_.Width));
    const int dx = left - 5, dy = top + plane_layout::title_room - 5;
    for (int q = 0; q < cells; ++q) {
      SelectObject(dc, greys.Of(GreyOf(smallest_[at], largest_[at], shown[q])));
      const int h = grid.Left(q) + dx, v = grid.Top(q) + dy;
      Rectangle(dc, Clamp16(h), Clamp16(v), Clamp16(h + grid.Side), Clamp16(v + grid.Side));
    }
    const std::string range = Number(smallest_[at]) + " .. " + Number(largest_[at]);
    // dy + 5 is the top of the first cell, so the values start 3 pixels below the grid, inside
    // value_room.
    TextOut(dc, Clamp16(left), Clamp16(dy + 5 + layout_.GridHeight + 3),
            CutToWidth(range, layout_.Width));
  }
  // Takes the last grey out of the dc before greys deletes its brushes at the end of this method.
  SelectObject(dc, hBrush1);
}

// Weight space.

void weight_plane::Place(const double* values, double* x, double* y) const {
  // Reads two values here, so the caller's array must hold at least two.
  if (ByFeatures) {
    *x = OriginalValue(Input, 0, values[0]);
    *y = OriginalValue(Input, 1, values[1]);
    return;
  }
  *x = Principal.Along(Principal.First, values);
  *y = Principal.Along(Principal.Second, values);
}

weight_plane WeightPlaneOf(const pattern_table& t) {
  weight_plane plane;
  plane.Input = t.Input;
  // Only exactly two columns are drawn as features; a single column also goes to the principal
  // components. Principal stays empty in the feature case.
  if (t.Columns == 2) {
    plane.ByFeatures = true;
    plane.XName = NameOf(SetMember(t.Input, 0));
    plane.YName = NameOf(SetMember(t.Input, 1));
    return plane;
  }
  plane.XName = "PC 1";
  plane.YName = "PC 2";
  if (t.Rows > 0 && t.Columns > 0) plane.Principal = PrincipalPlane(t.Values, t.Rows, t.Columns);
  return plane;
}

// The steps build on each other: the plane comes first because the rows are placed in it, and the
// range comes last because it needs both the rows' and the weights' places.
WeightSpaceWindow::WeightSpaceWindow(TWindow* parent, std::string_view title,
                                     const pattern_table& t)
    : listed_window(parent, title), table_(t), plane_(WeightPlaneOf(t)) {
  std::vector<double> row(static_cast<std::size_t>(std::max<int16_t>(t.Columns, 2)), 0.0);
  for (int16_t p = 0; p < t.Rows; ++p) {
    for (int16_t i = 0; i < t.Columns; ++i) row[static_cast<std::size_t>(i)] = t.Value(p, i);
    double x = 0, y = 0;
    // Principal.Mean is empty for a plane by features, so ByFeatures has to be asked as well.
    if (!plane_.Principal.Mean.empty() || plane_.ByFeatures) plane_.Place(row.data(), &x, &y);
    row_x_.push_back(x);
    row_y_.push_back(y);
  }
  // The labels, in order of first appearance, while there are few enough to colour.
  for (int16_t p = 0; p < t.Rows && legend_.size() <= label_colours.size(); ++p) {
    const std::string label(PatternLabel(p));
    if (std::find(legend_.begin(), legend_.end(), label) == legend_.end()) legend_.push_back(label);
  }
  // The loop above stops once a ninth label is in the list. The legend is then emptied, so the
  // search below finds nothing and every row gets -1, the grey.
  if (legend_.size() > label_colours.size()) legend_.clear();
  for (int16_t p = 0; p < t.Rows; ++p) {
    const auto found = std::find(legend_.begin(), legend_.end(), std::string(PatternLabel(p)));
    row_colour_.push_back(found != legend_.end() ? static_cast<int>(found - legend_.begin()) : -1);
  }
  for (int16_t i = 0; i < t.Map->Length; ++i) {
    for (int16_t j : GridNeighboursOf(t.Map, i)) {
      // Taking only j > i keeps a pair from being entered from both of its ends. The distance is a
      // computed double, hence the tolerance; a neighbour at 1.414 is left out.
      if (j > i && std::fabs(GridDistance(t.Map, i, j) - 1.0) < 1e-9) joined_.emplace_back(i, j);
    }
  }
  // The range starts at the first row's point. Starting from the default 0 to 1 would keep that
  // stretch in it, and rows from 5 to 6 would be squeezed into a plot from 0 to 6.
  if (!row_x_.empty()) {
    low_x_ = high_x_ = row_x_[0];
    low_y_ = high_y_ = row_y_[0];
  }
  Fit(row_x_, row_y_);
  std::vector<double> xs, ys;
  PlaceWeights(&xs, &ys);
  Fit(xs, ys);
  SizeForContent(*this, plot_left + plot_side + 15, plot_top + plot_side + 36);
}

void WeightSpaceWindow::Fit(const std::vector<double>& xs, const std::vector<double>& ys) {
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // An infinite coordinate would stretch the range for good, since it never shrinks. A point
    // with one such coordinate is left out on both axes.
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
    low_x_ = std::min(low_x_, xs[i]);
    high_x_ = std::max(high_x_, xs[i]);
    low_y_ = std::min(low_y_, ys[i]);
    high_y_ = std::max(high_y_, ys[i]);
  }
}

namespace {

// Where value lies from low to high, with a twentieth of the range to spare each side, on a
// scale of pixels 0 to pixels - 1.
int Scaled(double value, double low, double high, int pixels) {
  double spare = (high - low) / 20;
  // A range of no width gets a spare of 1, which puts its only value in the middle instead of
  // dividing by zero.
  if (!(spare > 0)) spare = 1;
  // From 0 to 10 the spare is 0.5, so on 400 pixels 0 lands at 0.5 / 11 * 399, rounded to 18, and
  // 10 at 381.
  const double share = (value - (low - spare)) / (high - low + 2 * spare);
  return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (pixels - 1)));
}

}  // namespace

int WeightSpaceWindow::PixelX(double x) const {
  return plot_left + Scaled(x, low_x_, high_x_, plot_side);
}
int WeightSpaceWindow::PixelY(double y) const {
  // Pixels count downward, so the scaled value is taken from the plot's last row, 409: in a range
  // of 0 to 10, y = 0 is drawn at 391 and y = 10 at 28.
  return plot_top + plot_side - 1 - Scaled(y, low_y_, high_y_, plot_side);
}

void WeightSpaceWindow::PlaceWeights(std::vector<double>* xs, std::vector<double>* ys) const {
  const weight_vectors v = WeightVectors(table_.Map, table_.Input);
  xs->assign(static_cast<std::size_t>(v.Units), 0.0);
  ys->assign(xs->size(), 0.0);
  // At least two long, as Place reads two values in the feature case. The buffer is reused, each
  // unit overwriting the one before.
  std::vector<double> w(static_cast<std::size_t>(std::max<int16_t>(v.Width, 2)), 0.0);
  for (int16_t i = 0; i < v.Units; ++i) {
    std::copy_n(v.Values.begin() + static_cast<std::ptrdiff_t>(i) * v.Width, v.Width, w.begin());
    plane_.Place(w.data(), &(*xs)[i], &(*ys)[i]);
  }
}

// Places every member to answer for one, so a caller that wants many pays for all of them each
// time. A member out of range gives 0, 0.
void WeightSpaceWindow::WeightAt(int16_t i, double* x, double* y) const {
  std::vector<double> xs, ys;
  PlaceWeights(&xs, &ys);
  *x = i >= 0 && static_cast<std::size_t>(i) < xs.size() ? xs[i] : 0.0;
  *y = i >= 0 && static_cast<std::size_t>(i) < ys.size() ? ys[i] : 0.0;
}

void WeightSpaceWindow::Paint(dc_handle paint_dc, paint_struct&) { Draw(paint_dc); }

void WeightSpaceWindow::UpdatePicture() {
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc); });
}

void WeightSpaceWindow::Draw(dc_handle dc) {
  std::vector<double> xs, ys;
  PlaceWeights(&xs, &ys);
  // Must come before any PixelX or PixelY, which scale by the range. If a weight widens it, the
  // rows' dots move too, because their pixels are worked out anew below.
  Fit(xs, ys);
  DrawBackground(dc, *this);
  SelectObject(dc, GetStockObject(stock_white_brush));
  Rectangle(dc, plot_left - 1, plot_top - 1, plot_left + plot_side + 1, plot_top + plot_side + 1);
  brushes colours;
  SelectObject(dc, GetStockObject(stock_null_pen));
  for (std::size_t p = 0; p < row_x_.size(); ++p) {
    const int c = row_colour_[p];
    // The -1 of a row without a colour must not reach label_colours as an index.
    SelectObject(dc, colours.Of(c >= 0 ? label_colours[c] : unlabelled));
    const int x = PixelX(row_x_[p]), y = PixelY(row_y_[p]);
    Rectangle(dc, Clamp16(x - 1), Clamp16(y - 1), Clamp16(x + 3), Clamp16(y + 3));
  }
  SelectObject(dc, GetStockObject(stock_black_pen));
  // Lines are drawn over the rows' dots and before the red points, so the points stay visible on
  // top.
  for (const auto& [a, b] : joined_) {
    // The pairs were found from the map's Length when the window opened, while xs has one entry
    // for each unit WeightVectors gives now; a pair beyond that is skipped.
    if (static_cast<std::size_t>(std::max(a, b)) >= xs.size()) continue;
    MoveTo(dc, Clamp16(PixelX(xs[a])), Clamp16(PixelY(ys[a])));
    LineTo(dc, Clamp16(PixelX(xs[b])), Clamp16(PixelY(ys[b])));
  }
  SelectObject(dc, GetStockObject(stock_null_pen));
  SelectObject(dc, hBrush3);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const int x = PixelX(xs[i]), y = PixelY(ys[i]);
    Rectangle(dc, Clamp16(x - 1), Clamp16(y - 1), Clamp16(x + 3), Clamp16(y + 3));
  }
  // The axes: the y range beside the plot, the x range and both names under it.
  SelectObject(dc, GetStockObject(stock_black_pen));
  SetTextColor(dc, RGB(0, 0, 0));
  const int below = plot_top + plot_side + 4;
  // Starting at 3 and cut to 40 pixels, the text ends before the plot's frame at 44.
  TextOut(dc, 3, plot_top, CutToWidth(Number(high_y_), plot_left - 5));
  TextOut(dc, 3, Clamp16(plot_top + plot_side - font_cell_height), CutToWidth(Number(low_y_), 40));
  TextOut(dc, plot_left, Clamp16(below), Number(low_x_));
  const std::string high = Number(high_x_);
  // The text's width is subtracted so that it ends at the plot's right edge.
  TextOut(dc, Clamp16(plot_left + plot_side - TextWidth(high)), Clamp16(below), high);
  const std::string names = "x: " + plane_.XName + "   y: " + plane_.YName;
  TextOut(dc, Clamp16(plot_left + (plot_side - TextWidth(names)) / 2), Clamp16(below), names);
  // The legend: a square of each label's colour, then the label.
  int x = plot_left;
  for (std::size_t c = 0; c < legend_.size(); ++c) {
    SelectObject(dc, GetStockObject(stock_null_pen));
    // The index is the one kept in row_colour_, so each square matches its rows' dots.
    SelectObject(dc, colours.Of(label_colours[c]));
    Rectangle(dc, Clamp16(x), Clamp16(below + 13), Clamp16(x + 8), Clamp16(below + 21));
    const std::string label = CutToWidth(legend_[c], 80);
    TextOut(dc, Clamp16(x + 9), Clamp16(below + 13), label);
    // Each entry moves x by the square and its gap, the label as cut, and 10 pixels more: a label
    // 30 pixels wide moves it by 49.
    x += 9 + TextWidth(label) + 10;
  }
  SelectObject(dc, GetStockObject(stock_black_pen));
  // As in the Components window, no brush of the local set may still be selected when colours
  // deletes them.
  SelectObject(dc, hBrush1);
}

// Opening and following the run.

ComponentsWindow* OpenComponentsWindow(const pattern_table& t) {
  return MakePlanesWindow<ComponentsWindow>(t, "Components");
}

WeightSpaceWindow* OpenWeightSpaceWindow(const pattern_table& t) {
  return MakePlanesWindow<WeightSpaceWindow>(t, "Weight space");
}

void UpdateMapPlanes() {
  // Spares the walk through all the application's windows on each cycle when neither kind is open.
  if (open_components_windows.Empty() && open_weight_spaces.Empty()) return;
  EachMade<ComponentsWindow>([](ComponentsWindow& w) { w.MarkStale(); });
  EachMade<WeightSpaceWindow>([](WeightSpaceWindow& w) { w.MarkStale(); });
}

void ResetMapPlanes() {
  open_components_windows.Clear();
  open_weight_spaces.Clear();
}

}  // namespace vorn
