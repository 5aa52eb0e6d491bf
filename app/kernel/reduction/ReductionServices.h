#pragma once
// The reduction library's part in the slots of the repair below it: installed, the
// hole-filling step closes a hole bounded by two contours with the band between them.

// True fills the slot (the repair's band creator); false empties it again.
void RegisterReductionServices(bool install);
