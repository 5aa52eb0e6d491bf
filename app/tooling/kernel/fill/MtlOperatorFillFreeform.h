#pragma once
// The freeform fill (type 7): a regular grid laid over the surface's border, the grid cells
// inside the border triangulated, the border points keeping their heights and every inner
// grid point taking the height of the least-area surface they span (the field's bubble).
// Every grid line a border segment crosses gets a border point there first, so the grid
// and the border meet only at points.
#include <cstdint>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"

// More grid points than this are refused: a tiny step would otherwise ask for a billion.
constexpr uint64_t kFreeformMostGridPoints = 4000000;

enum MtlFreeformCode : int32_t {
    kFreeformDone = 0,
    kFreeformNoStep = 1, // a grid step that is not positive
    kFreeformTooManyPoints = 2, // more than kFreeformMostGridPoints
    kFreeformNegativeBand = 3,
};

// Whether the grid of these steps over the surface's border box can be laid (nothing changes).
MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface, int32_t stepX, int32_t stepY);
// The grids a fill with these parameters lays: with a band, the band's steps and the
// steps of the rest, both over the whole box.
MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface, const MtlBubbleParameters& parameters);
MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface);

// Without a band both sides are reset and filled from the grid (the lower side gap/2 below
// the bubble, the upper gap/2 above it and another gap/2 when the surface has no width),
// and the surface is recorded as freeform-filled.
//
// With a band the surface is first cut at the band's width from every contour (no refill,
// each result separated per outline): the band pieces (the surface and those listed right
// after it) get the band's grid steps and width, the pieces beyond it width 0; all of them
// gap 0 and no band. The band is filled freeform (band fill mode 0) or by the offset fill
// (mode 1) or left (other modes), the rest freeform, each piece a surface of its own.
//
// A refused grid or an unjoined surface changes nothing.
MtlFreeformCode FillFreeform(MtlPartingSurface& surface);
