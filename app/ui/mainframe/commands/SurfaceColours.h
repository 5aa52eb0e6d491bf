#pragma once
// The reset of surface colours on the parts being worked on: the fix wizard's parts while
// it runs (none: nothing happens), else the selected parts of the active data set. One undo
// step of kind 304 for all of them; each part's mesh gets a history event of type 53, kept
// when its walk met a triangle; the document hears notification 29 and the views redraw.
// The fix pages bind the same handler under their control ids.
void ResetSurfaceColours();
