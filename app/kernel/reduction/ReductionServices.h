#pragma once
// The reduction library's part in the slots of the repair below it: installed, the
// hole-filling step closes a hole bounded by two contours with the band between them, and
// the local remesh toolkit serves the repair's local operations (the sharp-triangle
// filter's edge collapses and cap removals); the reduction is made by its name
// "MStlBaseOperatorReduceEx" through the operator creator registry. Process-wide; the shell
// registers them at start-up.
#include <memory>

class ILocalOperations;

// True fills the slots (the band creator, the local operations, the reduction's creator);
// false empties them again.
void RegisterReductionServices(bool install);

// The local remesh toolkit as the repair's local operations, for a caller that installs it
// alone (InstallLocalOperations).
std::shared_ptr<ILocalOperations> CreateRemesherLocalOperations();
