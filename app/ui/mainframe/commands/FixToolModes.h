#pragma once
// The fix tool chosen on a fix page drives the marking mouse mode of the active view. The
// fix pages, the fix wizard and the frame's fix-tool commands call this whenever the chosen
// tool changes.
namespace CorvanCore {
class DataSetView;
}

// Without an active view or parts to fix (the wizard's part while it is open, else the
// selected parts) no mode changes. Code 11 leaves the mode on top without activating
// another.
void ActivateMouseModeForToolPage(CorvanCore::DataSetView* activeView);
