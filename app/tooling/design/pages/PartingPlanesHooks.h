#pragma once
// The frame's view of the parting-planes page and of the surface list it shows: the frame's
// plane helpers (the picked surface made current, the projection values applied, the page's
// name and controls) reach the page that exists through these, whenever it was made.
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace ToolingDesign {

// The frame's hooks gain the page and its list; the rest stay as they are.
void InstallPartingPlanesHooks();

} // namespace ToolingDesign
