#pragma once
// The hole-filling step of the repair: which holes of a mesh are filled, grouped how and
// by which filler, as the holes section of a fix profile says.
class MStlBase;
class MStlBaseOperatorFixerProfile;

// A null mesh, or one without holes, is left alone. Fillers come from the creator slots
// (GetHoleFillerCreators); a hole whose filler slot is empty stays open.
void FillHolesByProfile(MStlBase* mesh, const MStlBaseOperatorFixerProfile& profile);
