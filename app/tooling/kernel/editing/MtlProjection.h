#pragma once
// Carrying a section of a parting line straight across its surface: the section's two ends
// are cast along a direction of the XY plane onto the border on the far side, points are
// put in there, and the far side takes the section's heights point by point, so that a
// fill along that direction meets a clean surface. Project-and-cut also cuts the surface
// along the two rays, so the strip between the section and its image stands alone.
#include <cstdint>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

enum MtlProjectionCode : int32_t {
    kProjectionDone = 0,
    // The ray from the start (or the single point) meets no border beyond 1 mm.
    kProjectionNoStartHit = 4,
    kProjectionNoEndHit = 5,
    // The ends, or their images, lie on different contours.
    kProjectionOtherContour = 6,
    // The images do not follow each other along the border as the section's ends do.
    kProjectionOutOfOrder = 7,
    // The end lies on the left of the start's ray: the section would be carried backwards.
    kProjectionWrongSide = 11,
};

// Projects the section from a to b (a alone when they coincide or b lies on a's ray) of
// the surface's border along (dx, dy). The images found are handed out (the end's image is
// the start's in single mode); points put in are of kind "projected" and take the height
// of the point they image. Codes 6 and 7 come after the images were made: they stay.
int32_t ProjectSection(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, double dx,
                       double dy, MtlPartingBorderPoint** hitA = nullptr, MtlPartingBorderPoint** hitB = nullptr);

// The section of the surface's selection range.
int32_t ProjectSelection(MtlPartingSurface& surface, double dx, double dy);

// Projects the section from a to b, then cuts the surface from a's image to a and from b to
// b's image where the border reaches beyond those chords. With `setFillType` the strip
// left gets the user-direction fill along (dx, dy) and is filled; otherwise the cuts
// refill. Returns the projection's code.
int32_t ProjectAndCut(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, double dx,
                      double dy, bool setFillType, MtlNearLineTable* nearLine = nullptr);
