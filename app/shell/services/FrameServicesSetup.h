#pragma once
// The frame's commands start work that other subsystems own; only the shell sees both, so it
// fills the frame services' registry at start-up (before the first document and frame, whose
// creation reads facts) and empties it at the end (before the owners go). Main thread only.
namespace Corvan {

void InstallFrameServices(bool install);

} // namespace Corvan
