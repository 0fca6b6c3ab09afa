// The shared brushes and pen: made once with the main window, released with it.
#include "shell/drawing_objects.h"

#include "batch/start_values.h"

namespace vorn {

gdi_handle hBrush1 = 0;
gdi_handle hBrush2 = 0;
gdi_handle hBrush3 = 0;
gdi_handle hBrush4 = 0;
gdi_handle hPen1 = 0;

namespace {
const start_values drawing_objects_start{hBrush1, hBrush2, hBrush3, hBrush4, hPen1};
}  // namespace

void MakeDrawingObjects() {
  hBrush1 = GetStockObject(stock_light_gray_brush);
  hBrush2 = CreateSolidBrush(RGB(0, 0, 255));
  hBrush3 = CreateSolidBrush(RGB(255, 0, 0));
  hBrush4 = CreateSolidBrush(RGB(255, 0, 255));
  hPen1 = CreatePen(pen_solid, 1, RGB(255, 0, 0));
}

void DeleteDrawingObjects() {
  // hBrush1 is the stock light-grey brush: the platform refuses to delete it, and it stays.
  DeleteObject(hBrush1);
  DeleteObject(hBrush2);
  DeleteObject(hBrush3);
  DeleteObject(hBrush4);
  DeleteObject(hPen1);
  ResetDrawingObjects();
}

void ResetDrawingObjects() { drawing_objects_start.Restore(); }

}  // namespace vorn
