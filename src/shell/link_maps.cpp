// The link maps: opening, drawing, the per-cycle refresh, closing, and the mouse.
//
// A map draws its whole picture when it opens and on every repaint. After each cycle it is marked
// stale, and when it is next seen it redraws only the cells whose square has changed since they
// were last drawn into it. The links of its cells are found once and kept; after links were made,
// the journal of link making names the lists that got them, and only those of them that the map
// shows links of are looked at again. The two extremes are taken in one pass over the links they
// cover. The pixels stay exactly as a refresh that finds every link afresh and redraws every cell
// would leave them.
#include "shell/link_maps.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "batch/designations.h"
#include "batch/start_values.h"
#include "model/link_walks.h"
#include "model/model.h"
#include "shell/boxes.h"
#include "shell/link_window.h"
#include "shell/mouse.h"
#include "shell/window_registry.h"

namespace vorn {

window_handle LinksToSetWinds[max_link_maps] = {};
set* LinksToSetWindsSet[max_link_maps] = {};
unit* LinksToSetWindsUnit[max_link_maps] = {};
window_handle LinksFromSetWinds[max_link_maps] = {};
set* LinksFromSetWindsSet[max_link_maps] = {};
unit* LinksFromSetWindsUnit[max_link_maps] = {};
int16_t linkstosetwinds_index = 0;
int16_t linksfromsetwinds_index = 0;

open_windows<LinkMapWindow> open_link_maps{[](LinkMapWindow* newest) { LinksWind = newest; }};

namespace {

const start_values link_maps_start{linkstosetwinds_index, linksfromsetwinds_index};

// The three tables and the counter of one kind of map.
struct slot_tables {
  window_handle* Winds;
  set** Sets;
  unit** Units;
  int16_t* Opened;
};

slot_tables TablesOf(bool to_set) {
  if (to_set) {
    return {LinksToSetWinds, LinksToSetWindsSet, LinksToSetWindsUnit, &linkstosetwinds_index};
  }
  return {LinksFromSetWinds, LinksFromSetWindsSet, LinksFromSetWindsUnit, &linksfromsetwinds_index};
}

int FirstEmpty(const window_handle* winds) {
  for (int i = 0; i < max_link_maps; ++i) {
    if (winds[i] == 0) return i;
  }
  return 0;
}

// The largest and smallest weight of some links, from the start values the maps use. A NaN
// weight passes neither comparison and so counts for neither.
struct weight_range {
  float Largest = -1000000.0f;
  float Smallest = 1000000.0f;
  void Add(float w) {
    if (w > Largest) Largest = w;
    if (w < Smallest) Smallest = w;
  }
};

// The extremes a map sizes its squares against. A links-to-set map without a link of a sign
// takes 0 for that extreme; a links-from-set map keeps the start value.
struct map_extremes {
  float Largest;
  float Smallest;
};

map_extremes ExtremesOf(bool to_set, weight_range r) {
  if (!to_set) return {r.Largest, r.Smallest};
  return {r.Largest < -999999.0f ? 0.0f : r.Largest, r.Smallest > 999999.0f ? 0.0f : r.Smallest};
}

// Every link from `from` in t's list, newest first.
template <class Visit>
void VisitLinksFromUnitToUnit(const unit* from, const unit* t, Visit visit) {
  if (from == nullptr || t == nullptr) return;
  for (link* l = t->Links; l != nullptr; l = l->Next) {
    if (l->From == from) visit(l);
  }
}

// Every link from `from` into a unit of `to`, the units in member order, each list newest first.
template <class Visit>
void VisitLinksFromUnitToSet(const unit* from, set* to, Visit visit) {
  if (from == nullptr || to == nullptr) return;
  for (int16_t i = 0; i < to->Length; ++i) VisitLinksFromUnitToUnit(from, SetMember(to, i), visit);
}

// Every link in u's incoming list that comes from a unit of `from`.
template <class Visit>
void VisitLinksFromSetToUnit(const unit* u, const set* from, Visit visit) {
  if (u == nullptr || from == nullptr) return;
  for (link* l = u->Links; l != nullptr; l = l->Next) {
    if (l->From != nullptr && l->From->Set == from) visit(l);
  }
}

weight_range RangeFromUnitToSet(unit* fromunit, set* toset) {
  weight_range r;
  VisitLinksFromUnitToSet(fromunit, toset, [&r](const link* l) { r.Add(l->Weight); });
  return r;
}

weight_range RangeFromSetToUnit(unit* u, set* fromset) {
  weight_range r;
  VisitLinksFromSetToUnit(u, fromset, [&r](const link* l) { r.Add(l->Weight); });
  return r;
}

// The link a cell shows: the first in the receiving unit's list from the sending unit.
link* CellLink(bool to_set, unit* u, unit* cell_unit) {
  if (u == nullptr || cell_unit == nullptr) return nullptr;
  return to_set ? GetLink(u, cell_unit) : GetLink(cell_unit, u);
}

// The member index of t in s, or -1 when t is no member of s.
int MemberIndex(const set* s, const unit* t) {
  if (s == nullptr || t == nullptr || t->Set != s || t->Index < 0 || t->Index >= s->Length)
    return -1;
  return s->Members[t->Index] == t ? t->Index : -1;
}

// Whether u has any link to (from) a unit of s.
bool AnyLink(bool to_set, unit* u, set* s) {
  for (int16_t i = 0; i < s->Length; ++i) {
    if (CellLink(to_set, u, SetMember(s, i)) != nullptr) return true;
  }
  return false;
}

LinkMapWindow* MapOf(window_handle window) {
  TApplication* app = TApplication::Current();
  if (app == nullptr || window == 0) return nullptr;
  // Open maps are listed; one not yet set up is found the slow way.
  if (LinkMapWindow* listed = open_link_maps.WithHandle(window)) return listed;
  return dynamic_cast<LinkMapWindow*>(app->FindWindow(window));
}

constexpr const char* second_link_control_text =
    "You can have only one 'Link control' window open at any one time. Close the open 'Link "
    "control' window first if you want to open a new one!";

}  // namespace

float MaxWeightFromUnitToSet(unit* fromunit, set* toset) {
  return ExtremesOf(true, RangeFromUnitToSet(fromunit, toset)).Largest;
}

float MinWeightFromUnitToSet(unit* fromunit, set* toset) {
  return ExtremesOf(true, RangeFromUnitToSet(fromunit, toset)).Smallest;
}

float MaxWeightFromSetToUnit(unit* u, set* fromset) {
  return ExtremesOf(false, RangeFromSetToUnit(u, fromset)).Largest;
}

float MinWeightFromSetToUnit(unit* u, set* fromset) {
  return ExtremesOf(false, RangeFromSetToUnit(u, fromset)).Smallest;
}

int FindFirstEmptyLTS() { return FirstEmpty(LinksToSetWinds); }
int FindFirstEmptyLFS() { return FirstEmpty(LinksFromSetWinds); }

int FindLinkMapSlot(bool to_set, window_handle window) {
  if (window == 0) return -1;
  const window_handle* winds = TablesOf(to_set).Winds;
  for (int i = 0; i < max_link_maps; ++i) {
    if (winds[i] == window) return i;
  }
  return -1;
}

LinkMapWindow* OpenLinkMap(bool to_set, std::string_view set_name, std::string_view designation,
                           window_handle owner) {
  if (set_name.empty()) {
    ErrorBox(owner, "No setname specified!");
    return nullptr;
  }
  // The set list offers registered sets only and the designation may have been typed: a name or
  // a designation that finds nothing opens nothing, as a unit without links does.
  set* shown = FindSet(std::string(set_name).c_str());
  unit* u = DesignatedUnit(designation);
  if (shown == nullptr || u == nullptr || !AnyLink(to_set, u, shown)) return nullptr;

  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return nullptr;
  std::unique_ptr<LinkMapWindow> window;
  if (to_set) {
    window = std::make_unique<LinksToSetWindow>(app->MainWindow(), "Links");
  } else {
    window = std::make_unique<LinksFromSetWindow>(app->MainWindow(), "Links");
  }
  window->Attr.W = GridWindowWidth(shown);
  window->Attr.H = GridWindowHeight(shown);
  LinkMapWindow* made = app->MakeWindow(std::move(window));
  // A window that could not be made has been deleted: it takes no slot and nothing is drawn.
  if (made == nullptr) return nullptr;

  const slot_tables tables = TablesOf(to_set);
  const int slot = FirstEmpty(tables.Winds);
  tables.Winds[slot] = made->HWindow;
  tables.Sets[slot] = shown;
  tables.Units[slot] = u;
  if (*tables.Opened < INT16_MAX) ++*tables.Opened;

  // The repaint made while the window was being made found no slot yet: draw the whole map now.
  const dc_handle dc = GetDC(made->HWindow);
  PaintLinksWindow(to_set, dc, made->HWindow);
  ReleaseDC(made->HWindow, dc);
  return made;
}

void PaintLinksWindow(bool to_set, dc_handle dc, window_handle window) {
  const int slot = FindLinkMapSlot(to_set, window);
  LinkMapWindow* map = MapOf(window);
  if (slot < 0 || map == nullptr || map->ToSet() != to_set) return;
  const slot_tables tables = TablesOf(to_set);
  map->DrawMap(dc, tables.Sets[slot], tables.Units[slot], true);
}

void UpdateLinksWindow(bool to_set, int w) {
  if (w < 0 || w >= max_link_maps) return;
  const slot_tables tables = TablesOf(to_set);
  LinkMapWindow* map = MapOf(tables.Winds[w]);
  if (map == nullptr || map->ToSet() != to_set) return;
  const dc_handle dc = GetDC(map->HWindow);
  map->DrawMap(dc, tables.Sets[w], tables.Units[w], false);
  ReleaseDC(map->HWindow, dc);
}

void UpdateLinksToSetWindow(int i) { UpdateLinksWindow(true, i); }
void UpdateLinksFromSetWindow(int i) { UpdateLinksWindow(false, i); }

void UpdateLinkWindows() {
  // Every slot is looked at: how many maps were opened since start says nothing of which are.
  // Each map's picture depends on its own slot alone, so the order of drawing is free.
  for (bool to_set : {false, true}) {
    const slot_tables tables = TablesOf(to_set);
    for (int i = 0; i < max_link_maps; ++i) {
      if (tables.Winds[i] == 0) continue;
      LinkMapWindow* map = MapOf(tables.Winds[i]);
      if (map != nullptr && map->ToSet() == to_set) map->MarkStale();
    }
  }
}

void ResetLinkMaps() {
  for (bool to_set : {true, false}) {
    const slot_tables tables = TablesOf(to_set);
    std::fill(tables.Winds, tables.Winds + max_link_maps, window_handle{0});
    std::fill(tables.Sets, tables.Sets + max_link_maps, nullptr);
    std::fill(tables.Units, tables.Units + max_link_maps, nullptr);
  }
  link_maps_start.Restore();
  open_link_maps.Clear();
  ResetLinkViews();
}

// The map window.

LinkMapWindow::LinkMapWindow(TWindow* parent, std::string_view title, bool to_set)
    : listed_window(parent, title), to_set_(to_set) {
  Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
}

void LinkMapWindow::Paint(dc_handle paint_dc, paint_struct&) {
  PaintLinksWindow(to_set_, paint_dc, HWindow);
}

void LinkMapWindow::UpdatePicture() {
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  if (slot >= 0) UpdateLinksWindow(to_set_, slot);
}

void LinkMapWindow::WMDestroy(TMessage& msg) {
  listed_window::WMDestroy(msg);
  // A map that lost its slot to a newer one frees nothing: the slot is that map's now.
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  if (slot >= 0) TablesOf(to_set_).Winds[slot] = 0;
}

void LinkMapWindow::Forget() {
  links_.Found = false;
  shown_.Forget();
}

const LinkMapWindow::found_links& LinkMapWindow::Links(set* shown, unit* u) {
  if (!links_.Found || links_.Set != shown || links_.Unit != u ||
      links_.Cells != GridOf(shown).Cells) {
    FindAllLinks(shown, u);
  } else if (links_.Made != LinksMade()) {
    std::vector<unit*> linked;
    if (UnitsLinkedSince(links_.Made, linked)) {
      TakeInLinksMade(shown, u, linked);
    } else {
      FindAllLinks(shown, u);  // any list may have changed
    }
  }
  links_.Made = LinksMade();
  return links_;
}

void LinkMapWindow::FindAllLinks(set* shown, unit* u) {
  const int16_t cells = GridOf(shown).Cells;
  links_.Set = shown;
  links_.Unit = u;
  links_.Found = true;
  links_.Cells = cells;
  ++links_.FullFinds;
  links_.Cell.assign(static_cast<std::size_t>(cells), nullptr);
  for (int q = 0; q < cells; ++q) {
    links_.Cell[static_cast<std::size_t>(q)] =
        CellLink(to_set_, u, SetMember(shown, static_cast<int16_t>(q)));
  }
  links_.Counted.clear();
  links_.Start.clear();
  auto count = [this](const link* l) { links_.Counted.push_back(l); };
  if (!to_set_) {
    VisitLinksFromSetToUnit(u, shown, count);
    return;
  }
  // VisitLinksFromUnitToSet member by member, noting where each member's links start.
  const int16_t members = shown != nullptr ? shown->Length : 0;
  for (int16_t i = 0; i < members; ++i) {
    links_.Start.push_back(static_cast<int32_t>(links_.Counted.size()));
    VisitLinksFromUnitToUnit(u, SetMember(shown, i), count);
  }
  links_.Start.push_back(static_cast<int32_t>(links_.Counted.size()));
}

void LinkMapWindow::TakeInLinksMade(set* shown, unit* u, const std::vector<unit*>& linked) {
  if (!to_set_) {
    // Every link a links-from-set map shows lies in u's list, so only links made into u change
    // it, and one walk of that list finds them all: a cell's link is the first from its unit.
    if (std::find(linked.begin(), linked.end(), u) == linked.end()) return;
    std::fill(links_.Cell.begin(), links_.Cell.end(), nullptr);
    links_.Counted.clear();
    VisitLinksFromSetToUnit(u, shown, [&](link* l) {
      links_.Counted.push_back(l);
      const int q = MemberIndex(shown, l->From);
      if (q >= 0 && q < links_.Cells && links_.Cell[static_cast<std::size_t>(q)] == nullptr)
        links_.Cell[static_cast<std::size_t>(q)] = l;
    });
    return;
  }

  // A links-to-set map shows links from the lists of its set's members: the members that got
  // links are found again, in member order and each once, and the links of the others are copied
  // over as they were.
  std::vector<int16_t> changed;
  for (const unit* t : linked) {
    const int q = MemberIndex(shown, t);
    if (q >= 0) changed.push_back(static_cast<int16_t>(q));
  }
  if (changed.empty()) return;
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());

  std::vector<int32_t>& start = links_.Start;
  const std::vector<const link*>& before = links_.Counted;
  std::vector<const link*> counted;
  counted.reserve(before.size() + changed.size());
  int16_t copied = 0;  // the members before this one have their links in `counted`
  auto copy_up_to = [&](int16_t end) {
    const int32_t shift = static_cast<int32_t>(counted.size()) - start[copied];
    counted.insert(counted.end(), before.begin() + start[copied], before.begin() + start[end]);
    for (int16_t i = copied; i < end; ++i) start[i] += shift;
  };
  for (int16_t m : changed) {
    copy_up_to(m);
    start[m] = static_cast<int32_t>(counted.size());
    unit* t = SetMember(shown, m);
    VisitLinksFromUnitToUnit(u, t, [&counted](const link* l) { counted.push_back(l); });
    if (m < links_.Cells) links_.Cell[static_cast<std::size_t>(m)] = CellLink(true, u, t);
    copied = static_cast<int16_t>(m + 1);
  }
  copy_up_to(shown->Length);
  start[shown->Length] = static_cast<int32_t>(counted.size());
  links_.Counted = std::move(counted);
}

int16_t LinkMapWindow::Side() const {
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  const set* shown = slot >= 0 ? TablesOf(to_set_).Sets[slot] : nullptr;
  return shown != nullptr ? ZoomedSide(shown->SquareSize, zoom_) : 0;
}

void LinkMapWindow::WMZoom(TMessage& msg) {
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  if (slot < 0) return;
  set* shown = TablesOf(to_set_).Sets[slot];
  if (!ZoomGridWindow(*this, shown, &zoom_, static_cast<int16_t>(msg.WParam), msg.X(), msg.Y())) {
    return;
  }
  const dc_handle dc = GetDC(HWindow);
  PaintLinksWindow(to_set_, dc, HWindow);
  ReleaseDC(HWindow, dc);
}

void LinkMapWindow::DrawMap(dc_handle dc, set* shown, unit* u, bool whole) {
  const int16_t side = shown != nullptr ? ZoomedSide(shown->SquareSize, zoom_) : 0;
  const cell_grid grid = GridOf(shown, side);
  if (whole) {
    shown_.Reset(grid);
  } else {
    shown_.Fit(grid);
  }
  const found_links& links = Links(shown, u);
  weight_range range;
  for (const link* l : links.Counted) range.Add(l->Weight);
  const map_extremes e = ExtremesOf(to_set_, range);

  if (whole) DrawGridBackground(dc, shown, side);
  // A whole picture starts with no cell known; a refresh keeps the outlines of the cells it does
  // not know and clears only their interior.
  RefreshCells(dc, grid, &shown_, whole ? unknown_cell::whole : unknown_cell::interior, [&](int q) {
    const link* l = links.Cell[static_cast<std::size_t>(q)];
    return l != nullptr ? WeightSquare(l->Weight, e.Largest, e.Smallest, grid.Side) : cell_square{};
  });
}

// The mouse.

bool LinkMapWindow::HitTest(int16_t x, int16_t y, hit& out) {
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  if (slot < 0) return false;
  const slot_tables tables = TablesOf(to_set_);
  out.Set = tables.Sets[slot];
  out.Unit = tables.Units[slot];
  out.Cell = GridOf(out.Set, Side()).CellAt(x, y);
  if (out.Cell < 0) return false;
  out.Link = CellLink(to_set_, out.Unit, SetMember(out.Set, static_cast<int16_t>(out.Cell)));
  return out.Link != nullptr;
}

void LinkMapWindow::WMMouseMove(TMessage& msg) {
  // Only the left button alone shows the hover; any other state leaves an open one as it is.
  if (msg.WParam != key_left_button) return;
  const int slot = FindLinkMapSlot(to_set_, HWindow);
  if (slot < 0) return;
  if (!GridOf(TablesOf(to_set_).Sets[slot], Side()).Inside(msg.X(), msg.Y())) {
    HideHover();
    return;
  }
  hit h{};
  if (!HitTest(msg.X(), msg.Y(), h) || h.Cell == u_index) return;

  TApplication* app = GetApplication();
  if (app == nullptr) return;
  auto hover = std::make_unique<LinkWindow2>(this, "Link");
  // Filled first, the hover knows how wide its texts make it: near the screen's right edge it
  // then opens left of the pointer, whole.
  hover->ShowLink(h.Link);
  const screen_point at =
      HoverPosition(*this, msg.X(), msg.Y(), Side(), LinkWindow2::height, hover->Attr.W);
  hover->Attr.X = at.X;
  hover->Attr.Y = at.Y;
  LinkWindow2* made = app->MakeWindow(std::move(hover));
  // A hover window that could not be made has been deleted: the open one stays.
  if (made == nullptr) return;
  ReplaceHover(made->HWindow);
  u_index = static_cast<int16_t>(h.Cell);
}

void LinkMapWindow::WMMouseMoveNC(TMessage& msg) {
  if (FindLinkMapSlot(to_set_, HWindow) < 0) return;
  if (msg.X() != 0) HideHover();
}

void LinkMapWindow::WMLButtonDown(TMessage& msg) {
  hit h{};
  // A press beside the linked cells is no click: the time of the last one stays.
  if (!HitTest(msg.X(), msg.Y(), h)) return;
  const int32_t now = GetMessageTime();
  if (IsDoubleClick(now)) {
    if (linkcontrolwindow_open != 0) {
      ErrorBox(HWindow, second_link_control_text);
    } else if (TApplication* app = GetApplication()) {
      LinkWindow* made = app->MakeWindow(std::make_unique<LinkWindow>(this, "Link control"));
      if (made != nullptr) {
        made->From()->SetText(Designation(h.Link->From));
        made->To()->SetText(Designation(h.Link->To));
      }
    }
  }
  RecordPress(now);
}

}  // namespace vorn
