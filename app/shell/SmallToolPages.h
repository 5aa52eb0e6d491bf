#pragma once
// The tool-sheet manager's factories of the small docked pages: grid, real measurements,
// order information, company logo and textures, and the main frame's top bar (null
// factories with install off).
void InstallSmallToolPageFactories(bool install);
