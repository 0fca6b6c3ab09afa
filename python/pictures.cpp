// Pictures for notebooks: a set as its set window draws it and a set's weights from another set
// as the link maps draw them, through the windows' own drawing code and PNG writer, in an
// application of their own shown by no display.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "batch/designations.h"
#include "bindings.h"
#include "model/links.h"
#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/picture.h"
#include "shell/cells.h"
#include "shell/drawing_objects.h"
#include "shell/link_maps.h"
#include "shell/link_window.h"
#include "shell/pictures.h"
#include "shell/set_windows.h"
#include "shell/texts.h"

namespace vorn::python {

namespace {

// An application with a bare main window, for as long as a picture is being taken.
class picture_application : public TApplication {
 public:
  picture_application() : TApplication("VORN") {}
  void InitMainWindow() override { SetMainWindow(std::make_unique<TWindow>(nullptr, "VORN")); }
};

class picture_session {
 public:
  picture_session() {
    if (TApplication::Current() != nullptr)
      throw py::value_error("a picture is taken outside a running workbench only");
    app_ = std::make_unique<picture_application>();
    driver_ = std::make_unique<headless_driver>(*app_);
    if (!driver_->Start()) throw py::value_error("the picture's window could not be made");
    // The brushes the windows draw with, as the workbench makes them with its main window.
    MakeDrawingObjects();
  }
  ~picture_session() {
    DeleteDrawingObjects();
    driver_.reset();
    app_.reset();
  }
  picture_session(const picture_session&) = delete;
  picture_session& operator=(const picture_session&) = delete;

 private:
  std::unique_ptr<picture_application> app_;
  std::unique_ptr<headless_driver> driver_;
};

py::bytes Png(const surface& pixels) {
  std::vector<uint8_t> png;
  std::string why;
  if (!EncodePng(pixels, &png, &why)) throw py::value_error(why);
  return py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
}

int SlotOf(set* s) {
  for (int i = 0; i < currentset; ++i)
    if (SetArray[i] == s) return i;
  throw py::value_error(std::string("set ") + s->Name + " is not registered, so it has no window");
}

// One map's picture laid into the mosaic at (x, y).
void Lay(surface& mosaic, const surface& map, int x, int y) {
  for (int r = 0; r < map.Height(); ++r)
    for (int c = 0; c < map.Width(); ++c) mosaic.SetPixel(x + c, y + r, map.Pixel(c, r));
}

}  // namespace

py::bytes SetPicturePng(set* s) {
  const int slot = SlotOf(s);
  const picture_session session;
  SetWindow* window = OpenSetWindowOf(slot);
  if (window == nullptr) throw py::value_error("the set's window could not be made");
  return Png(PictureOf(*window));
}

py::bytes GridPicturePng(set* s) {
  const picture_session session;
  TApplication* app = TApplication::Current();
  auto made = std::make_unique<TWindow>(app->MainWindow(), s->Name);
  // The set window's frame, so that the picture is the client area a set window has.
  made->Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
  made->Attr.W = GridWindowWidth(s);
  made->Attr.H = GridWindowHeight(s);
  TWindow* window = app->MakeWindow(std::move(made));
  if (window == nullptr) throw py::value_error("the set's window could not be made");
  const dc_handle dc = GetDC(window->HWindow);
  DrawGridBackground(dc, s);
  ShowUnits(s, dc);
  ReleaseDC(window->HWindow, dc);
  return Png(window->Surface());
}

// The link maps of every unit of `to` from `from`, laid out as the units of `to` are, a gap of
// gap pixels between them on white; a unit without such links leaves its place white.
py::bytes WeightsPicturePng(set* to, set* from) {
  SlotOf(to);
  SlotOf(from);
  constexpr int gap = 4;
  const picture_session session;
  std::vector<std::pair<int, surface>> maps;
  int width = 1, height = 1;
  for (int16_t i = 0; i < to->Length; ++i) {
    unit* u = to->Members[i];
    bool linked = false;
    for (link* l = u->Links; l != nullptr && !linked; l = l->Next) linked = l->From->Set == from;
    if (!linked) continue;
    LinkMapWindow* map = OpenLinkMap(false, from->Name, Designation(u), 0);
    if (map == nullptr) continue;
    maps.emplace_back(i, PictureOf(*map));
    width = std::max<int>(width, maps.back().second.Width());
    height = std::max<int>(height, maps.back().second.Height());
  }
  surface mosaic;
  mosaic.Resize(static_cast<int16_t>(std::min(32000, to->Columns * (width + gap) + gap)),
                static_cast<int16_t>(std::min(32000, to->Rows * (height + gap) + gap)));
  for (const auto& [i, map] : maps)
    Lay(mosaic, map, gap + (i % to->Columns) * (width + gap),
        gap + (i / to->Columns) * (height + gap));
  return Png(mosaic);
}

// A set's weights from another set, as a notebook shows them: the link maps' picture, and the
// matrix for NumPy.
struct py_weights {
  py_set To;
  py_set From;
};

void AddPictures(py::module_& m) {
  py::class_<py_weights>(m, "Weights", "The weights into a set from another set.")
      .def_property_readonly("to", [](const py_weights& w) { return w.To; })
      .def_property_readonly("from_", [](const py_weights& w) { return w.From; })
      .def(
          "__array__",
          [](const py_weights& w, py::object dtype) {
            py::object matrix = py::module_::import("vorn").attr("weights")(w.To, w.From);
            return dtype.is_none() ? matrix : matrix.attr("astype")(dtype);
          },
          py::arg("dtype") = py::none())
      .def(
          "_repr_png_",
          [](const py_weights& w) { return WeightsPicturePng(w.To.Get("set"), w.From.Get("set")); },
          "The link maps of every unit of `to` from `from_`, laid out as `to`'s units, as PNG.");
  m.def(
      "weights_from",
      [](const py_set& to, const py_set& from) {
        return py_weights{to, from};
      },
      py::arg("to"), py::arg("from_"),
      "The weights into `to` from `from_` as an object a notebook shows as a picture; "
      "numpy.asarray gives the matrix.");
}

}  // namespace vorn::python
