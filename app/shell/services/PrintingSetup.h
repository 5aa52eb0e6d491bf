#pragma once
// The 3D view's print command runs the print dialog of the printing module, and the print
// label sheet gets its command and default labels. Called once at start-up, after the
// preferences are read.
void InstallViewPrinting();
