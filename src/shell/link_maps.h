#pragma once
// The link maps: windows that draw the weights of one unit's links to a set or from a set as a
// matrix of red and blue squares laid out like the set, one cell per unit of the set.
//
// A links-to-set map of unit U and set T shows in cell t the link from U to unit t of T; a
// links-from-set map of U and F shows in cell f the link from unit f of F to U. The link of a
// cell is the first one in the receiving unit's list (the newest). A positive weight is drawn red,
// a negative one blue, sized against the largest positive or smallest negative weight of the map
// (cells.h, WeightSquare); zero weights and missing links leave their cell empty.
//
// Each kind keeps 20 slots. A map takes the lowest free slot when it opens and frees it when it
// closes. With all 20 in use, a new map takes slot 0: the map that held it stays on screen but
// is in no slot any more, so it neither paints, nor changes per cycle, nor answers the mouse, and
// frees nothing when it closes. The mouse in a map (link hover window, double click for the Link
// control) is in LinkMapWindow's handlers; the two windows themselves are in link_window.h.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/limits.h"
#include "model/records.h"
#include "platform/platform.h"
#include "shell/cells.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class LinkMapWindow;

// The slot tables. Slot i of each kind: the handle of its map (0 for a free slot), the set the
// map shows and its unit U. Freeing a slot clears only its handle.
extern window_handle LinksToSetWinds[max_link_maps];
extern set* LinksToSetWindsSet[max_link_maps];
extern unit* LinksToSetWindsUnit[max_link_maps];
extern window_handle LinksFromSetWinds[max_link_maps];
extern set* LinksFromSetWindsSet[max_link_maps];
extern unit* LinksFromSetWindsUnit[max_link_maps];
// Maps of each kind opened since start, held at the 16-bit maximum rather than wrapping; the
// refresh walks all 20 slots and never depends on them.
extern int16_t linkstosetwinds_index;
extern int16_t linksfromsetwinds_index;

// Every open map of both kinds, oldest first; the newest is LinksWind.
extern open_windows<LinkMapWindow> open_link_maps;

// The extremes of a map's weights. The largest (smallest) Weight of the links from fromunit into
// the units of toset, searched from -1000000 (1000000); 0 when there is no such link.
float MaxWeightFromUnitToSet(unit* fromunit, set* toset);
float MinWeightFromUnitToSet(unit* fromunit, set* toset);
// The largest (smallest) Weight of the links in u's incoming list that come from a unit of
// fromset, searched from -1000000 (1000000), which is also the result when there is none.
float MaxWeightFromSetToUnit(unit* u, set* fromset);
float MinWeightFromSetToUnit(unit* u, set* fromset);

// The lowest free slot of each kind; 0 when all 20 are in use.
int FindFirstEmptyLTS();
int FindFirstEmptyLFS();
// The slot of the kind whose handle is window, or -1.
int FindLinkMapSlot(bool to_set, window_handle window);

// Opens a map of the links of the unit that designation names ("OutputSet 37") to the set named
// set_name (to_set) or from it; owner owns the message boxes. Returns the map, or null when none
// opened: an empty set name (told as "No setname specified!"), a set name that names no set, a
// designation that names no unit, a unit without any such link, or a window that could not be
// made (all silent).
LinkMapWindow* OpenLinkMap(bool to_set, std::string_view set_name, std::string_view designation,
                           window_handle owner);

// Draws the whole map of the window into the context: background, outlines and squares. A window
// in no slot of the kind draws nothing.
void PaintLinksWindow(bool to_set, dc_handle dc, window_handle window);
// Refreshes the cells of the map in slot w from the current weights; a free slot does nothing.
void UpdateLinksWindow(bool to_set, int w);
void UpdateLinksToSetWindow(int i);
void UpdateLinksFromSetWindow(int i);
// Marks every map in a slot stale, to be refreshed (UpdateLinksWindow) when it is next seen;
// called after each cycle.
void UpdateLinkWindows();

// Start values, for tests.
void ResetLinkMaps();

// A link map of either kind. The set and unit it shows are those of its slot.
class LinkMapWindow : public listed_window<LinkMapWindow, open_link_maps> {
 public:
  LinkMapWindow(TWindow* parent, std::string_view title, bool to_set);

  bool ToSet() const { return to_set_; }

  // The paint region is ignored: the whole map is drawn.
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void WMDestroy(TMessage& msg) override;
  // Refreshes the map from the current weights (UpdateLinksWindow of its slot).
  void UpdatePicture() override;
  // Zooms the cells as a set window does, and draws the whole map anew.
  void WMZoom(TMessage& msg) override;
  // The side of the cells as drawn: the shown set's SquareSize, zoomed.
  int16_t Side() const;

  // Moving with the left button alone shows the link under the pointer in the link hover window;
  // a move outside the grid area or over the frame hides it; a double click on a linked cell
  // opens the Link control.
  void WMMouseMove(TMessage& msg) override;
  void WMMouseMoveNC(TMessage& msg) override;
  void WMLButtonDown(TMessage& msg) override;

  // Draws the map into a context: the background and every cell with its outline (whole), or
  // only the pixels of the cells whose square changed since last drawn (refresh). shown and u are
  // the slot's.
  void DrawMap(dc_handle dc, set* shown, unit* u, bool whole);

  // Forgets what the cells show and which links they show, so that the next refresh finds every
  // link again and draws every cell, as a map drawn without either would.
  void Forget();
  // How often the map has found all its links, on opening, after Forget, for a new set, unit or
  // shape, or because the journal of link making could not tell what changed (for tests and
  // benchmarks: links made elsewhere must not add to it).
  int64_t FullFinds() const { return links_.FullFinds; }

 private:
  // The links this map draws, found once and kept while the slot's set, unit and shape stay.
  // After links were made, only the lists that the journal of link making (link_walks.h) names
  // are looked at again: for a links-to-set map those of the members of its set, for a
  // links-from-set map U's own list. When the journal no longer reaches back, all are found
  // again, by the plain find.
  struct found_links {
    const set* Set = nullptr;
    const unit* Unit = nullptr;
    bool Found = false;                // false: not found yet, or forgotten
    uint64_t Made = 0;                 // LinksMade() when found or last brought up to date
    int16_t Cells = 0;                 // cells shown when found
    std::vector<link*> Cell;           // the link of each shown cell, or null
    std::vector<const link*> Counted;  // every link the extremes are taken over, in the order
                                       // of the plain find (members in order, lists newest first)
    // Links-to-set maps: member i's links in Counted start at Start[i]; Start[Length] is the end.
    std::vector<int32_t> Start;
    int64_t FullFinds = 0;
  };
  const found_links& Links(set* shown, unit* u);
  // The plain find of every link, and the look at the lists of the units linked since.
  void FindAllLinks(set* shown, unit* u);
  void TakeInLinksMade(set* shown, unit* u, const std::vector<unit*>& linked);

  // The cell under (x, y) of a map in a slot, and its link; false when there is none.
  struct hit {
    set* Set;
    unit* Unit;
    int Cell;
    link* Link;
  };
  bool HitTest(int16_t x, int16_t y, hit& out);

  bool to_set_;
  found_links links_;
  cell_memory shown_;
  int zoom_ = 0;
  drawing_window_entry drawing_{*this};
};

class LinksToSetWindow : public LinkMapWindow {
 public:
  LinksToSetWindow(TWindow* parent, std::string_view title) : LinkMapWindow(parent, title, true) {}
};

class LinksFromSetWindow : public LinkMapWindow {
 public:
  LinksFromSetWindow(TWindow* parent, std::string_view title)
      : LinkMapWindow(parent, title, false) {}
};

}  // namespace vorn
