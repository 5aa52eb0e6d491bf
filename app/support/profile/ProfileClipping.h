#pragma once
// Shaping a support plane's profile by the segments cut from the part: floors raise the
// lower line, ceilings of support surfaces lower the upper line, and other geometry
// splits the wall so that it passes around it.
#include <vector>

class PlaneProfile;
class SupportPlane;
struct PlaneSegment;
struct ProfileSpan;

// The whole profile one span from the plane's bottom to its top.
void InitialSpan(SupportPlane& plane);
void ApplySegment(PlaneSegment segment, PlaneProfile& profile, SupportPlane& plane);

// Passes over the plane's segments, in list order.
void ApplyCeilings(SupportPlane& plane);
void ApplyOwnSurfaceCeilings(SupportPlane& plane);
void ApplyObstacles(SupportPlane& plane);
void ApplyFloors(SupportPlane& plane);

// A hole: the wall is removed between its lower edge A and its upper edge B over [x1, x2].
struct ProfileWindow {
    float x1 = 0.0f, x2 = 0.0f;
    PlaneSegment* lower = nullptr;
    PlaneSegment* upper = nullptr;
};
void CutWindows(const std::vector<ProfileWindow>& windows, PlaneProfile& profile, SupportPlane& plane);

// Splits spans so that none crosses z; the spans below z come first, then those above.
// True when anything was split.
bool CutProfileAtHeight(PlaneProfile& profile, float z);

// The single steps, for the finishing code.
void AddCrossings(const PlaneSegment& segment, ProfileSpan* span, PlaneProfile& profile, SupportPlane& plane);
bool RaiseBottom(ProfileSpan& span, const PlaneSegment& segment);
bool LowerTop(ProfileSpan& span, const PlaneSegment& segment);
ProfileSpan* SplitBySegment(ProfileSpan* span, const PlaneSegment& segment, PlaneProfile& profile);
