#pragma once
// The user coordinate systems' part in the program: their project elements, their kind
// among the items, and following the parts that tools move. Installed at start-up.
void InstallCoordinateSystemServices(bool install);
