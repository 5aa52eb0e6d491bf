#pragma once
// Reshaping the set of parting surfaces: a surface cut in two along a chord between two of
// its border points (or a hole bridged to its outline), a surface with several outlines
// separated into one surface per outline with its holes, and two surfaces that meet along
// a seam joined into one. Each ends by refilling what it changed (as the field's autoFill
// allows). The near-line records stay with the caller: given a table, the changed surfaces
// are searched anew into it.
#include <cstdint>
#include <vector>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

enum MtlChordSplitCode : int32_t {
    kChordSplitDone = 0,
    kChordSplitNotJoined = 1,
    // The chord leaves the surface at one of its ends or meets its border between them, or
    // the ends coincide or are neighbours.
    kChordSplitOutside = 2,
    // Several contours and both ends on one of them.
    kChordSplitSameContour = 3,
};

// Cuts `surface` from a to b, both points of its border. With one contour the part of the
// ring after a up to b goes to a new surface listed right after it (handed out through
// `made`); with several, b's contour is bridged into a's. Nothing changes unless the code
// is kChordSplitDone.
int32_t SplitSurfaceByChord(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, bool refill,
                            MtlPartingSurface** made = nullptr, MtlNearLineTable* nearLine = nullptr);

// What SplitSurfaceByChord would answer, changing nothing.
int32_t CheckChordSplit(const MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b);

// Every hole moves right behind the outline that encloses it; a hole no outline encloses
// stays where it is.
void AssignHoles(MtlPartingBorder& border);

// One surface per outline, each with the holes it encloses; the first outline stays with
// `surface`, the others go to new surfaces listed after it (appended to `made`).
void SeparateOuterContours(MtlPartingSurface& surface, bool refill, std::vector<MtlPartingSurface*>* made = nullptr,
                           MtlNearLineTable* nearLine = nullptr);

// Joins across the seam through p (or through p's predecessor), which a segment of the
// border and its twin running the other way make. With another listed surface the seam's
// points go, the two outlines become one and the other surface leaves the list; when the
// seam runs all the way round both contours (an island in a hole) both contours go and
// the width is the sum of both widths when neither is 0, else 0; otherwise the width
// becomes 0. A seam inside the surface comes apart: a hole bridged to its outline becomes
// a contour again (the larger of the two the outline), a spike goes, and between two of
// its contours only the seam's inner points go. False, nothing changed, when the surface
// is not joined, no seam runs through p, or a contour would keep fewer than three points.
bool JoinSurfacesAtPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p);
// Whether JoinSurfacesAtPoint would join, changing nothing.
bool CanJoinSurfacesAtPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p);

// Whether p is a point of the surface's border.
bool SurfaceHasPoint(const MtlPartingSurface& surface, const MtlPartingBorderPoint* p);
