// The windowing layer in one include: application, windows, controls, drawing.
#pragma once

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/types.h"
#include "platform/window.h"
