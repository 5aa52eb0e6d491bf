#pragma once
// The tool-sheet manager's factories of the small docked pages: grid, real measurements,
// order information and company logo (null factories with install off).
void InstallSmallToolPageFactories(bool install);
