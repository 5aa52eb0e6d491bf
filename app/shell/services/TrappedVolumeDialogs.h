#pragma once
// The trapped-volume command of the frame meets its dialogs here: the frame's command runs
// the settings dialog and opens the results window through its seam, and the results
// window reaches the frame's view helpers (see-through parts, zoom) through its own.

// Called once at start-up.
void RegisterTrappedVolumeDialogs();
