#pragma once
// The hole-filling step of the repair: which holes of a mesh are filled, grouped how and
// by which filler, as the holes section of a fix profile says.
#include <cstdint>
#include <memory>

class MStlBase;
class MStlBaseOperatorFixerProfile;
class MStlBaseOperatorHolefiller;

// A filler of the kind a profile names (0 planar, 1 ruled, 2 grid) from the creator slots
// (GetHoleFillerCreators); null for another kind or an empty slot.
std::unique_ptr<MStlBaseOperatorHolefiller> CreateHoleFiller(int32_t kind);

// A null mesh, or one without holes, is left alone. Fillers come from the creator slots
// (GetHoleFillerCreators); a hole whose filler slot is empty stays open.
void FillHolesByProfile(MStlBase* mesh, const MStlBaseOperatorFixerProfile& profile);
