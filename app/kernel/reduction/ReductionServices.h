#pragma once
// The reduction module's services for the layers below: the local remesh toolkit as the
// repair operators' local operations (edge collapse and cap removal of the sharp-triangle
// filter). Process-wide; the shell registers them at start-up.

// Installs (true) or removes (false) the local remesher as the repair's local operations.
void RegisterReductionServices(bool install);
