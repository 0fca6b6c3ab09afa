// Every file of the shell returns its own globals to their start values.
#include "shell/testing.h"

#include "batch/pattern_labels.h"
#include "batch/shutdown.h"
#include "shell/drawing_objects.h"
#include "shell/files_window.h"
#include "shell/link_maps.h"
#include "shell/map_planes.h"
#include "shell/message_channel.h"
#include "shell/mouse.h"
#include "shell/parameters_window.h"
#include "shell/patterns_window.h"
#include "shell/pictures.h"
#include "shell/plots_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"
#include "shell/set_windows.h"
#include "shell/timeline.h"
#include "shell/unit_hover_window.h"
#include "shell/window_registry.h"

namespace vorn {

// Runs each part's own reset in turn and keeps no state itself, so a new global is restored only
// through a reset called here.
void ResetShell() {
  ResetPictures();
  ResetRunWindows();
  ResetMessageChannel();
  ResetDrawingObjects();
  ResetWindowRegistry();
  ResetParameterWindows();
  ResetMouse();
  ResetSetWindows();
  ResetUnitViews();
  ResetLinkMaps();
  ResetFileTable();
  ResetFilesWindow();
  ResetSessionWindow();
  // Drops the undo and redo steps too: they hold raw pointers to the network's floats.
  ResetTimeline();
  // A signal still noted would end the next Play before its first cycle.
  ResetShutdown();
  ResetPlotTable();
  ResetPlotWindows();
  ResetPatternWindows();
  ResetMapPlanes();
  ResetPatternLabels();
}

}  // namespace vorn
