#pragma once
// The 3D view's print command runs the print dialog of the printing module. Called once at
// start-up.
void InstallViewPrinting();
