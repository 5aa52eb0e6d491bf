#pragma once
// The picking and construction modes: section planes and section points, bridges,
// triangles and the cut tools' modes.

// Fills their rows of the mode factory; called once at start-up.
void RegisterConstructModes();
