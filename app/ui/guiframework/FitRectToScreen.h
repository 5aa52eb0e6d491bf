#pragma once
// Stored rectangles back onto the screen: into the virtual screen of all monitors, and when
// that moved it or leaves it on no monitor (a monitor detached since, or the gaps between
// monitors of different sizes), into the work area of the nearest monitor. A left or top
// edge beyond the bounds moves to them keeping the far edge; a right or bottom edge beyond
// them shifts the rectangle back keeping its size.
#include "platform/win/Geometry.h"

RECT FitRectToScreen(const RECT& rect);
