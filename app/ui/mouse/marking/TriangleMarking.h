#pragma once
// The tool windows' way into the triangle-marking mode (mode 0 of the mouse manager) with a
// sub-mode of their own: a button toggles it, leaving the tool ends it.
class MMouseManagerBase;

namespace TriangleMarking {

// Whether mode 0 is active with that sub-mode.
bool IsActive(int subMode, const MMouseManagerBase* mouse = nullptr);
// Ends the mode when it is active with the sub-mode, else activates it with the sub-mode.
// True when the mode is active afterwards.
bool Toggle(int subMode, MMouseManagerBase* mouse = nullptr);
// Ends the mode when it is active with one of the two sub-modes; false when it was not.
bool End(int subMode, int otherSubMode, MMouseManagerBase* mouse = nullptr);

} // namespace TriangleMarking

// The names the tool windows call.
inline bool ToggleTriangleMarking(int subMode)
{
    return TriangleMarking::Toggle(subMode);
}
inline bool EndTriangleMarking(int subMode, int otherSubMode)
{
    return TriangleMarking::End(subMode, otherSubMode);
}
