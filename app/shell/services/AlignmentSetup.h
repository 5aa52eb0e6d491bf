#pragma once
// The alignment tool and the coordinate-system window as the frame reaches them: the two
// windows, the frame's alignment actions and facts, and the alignment mouse mode. Called
// at start-up (true) and at the end (false).
void InstallAlignmentTools(bool install);
