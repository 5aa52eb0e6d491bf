#pragma once
// The analysis windows meet the frame here: the frame's trapped-volume command runs the
// settings dialog and opens the results window through its seam; the results windows reach
// the frame's view helpers (see-through parts, zoom) through theirs; the frame makes the
// wall-thickness results in its tool-window slot; the view's perpendicular-triangle command
// hands over to its listener.

// Called once at start-up.
void RegisterAnalysisDialogs();
