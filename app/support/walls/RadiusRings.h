#pragma once
// Rings of short walls around the footprint of a surface's walls on the platform: which
// rings a surface asks for and their heights.
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

class MSupportSurface;
class SupportPlane;

struct RadiusRingJob {
    uint8_t firstType = 0, continuationType = 0;
    bool inward = false, outward = false;
    int32_t reach = 0, height = 0, spacing = 0, minimumHeight = 0;  // R, H, S, M
};

// The border job (33/32) and the inner-wall job (36/37) the surface's radius parameters
// ask for, border first; a small surface takes the broaden values for both.
std::vector<RadiusRingJob> RadiusRingJobs(const MSupportSurface& surface);

// Heights above the platform of rings 1, 2, ... of one direction, falling along a parabola
// from H to M; none for a job that makes no rings, and none for a spacing finer than
// 0.01 mm or more than 1000 rings.
std::vector<double> RadiusRingHeights(const RadiusRingJob& job);

// Every ring plane (types 32, 33, 36, 37) removed; the other planes keep their order.
void RemoveRadiusRings(MSupportSurface& surface);

// The footprint of the planes on the platform: one segment per run of spans standing on it
// (shifted by a plane's own angulation there), joined into contours, closed or open.
void PlaneFootprint(const std::vector<const SupportPlane*>& planes, const MSupportSurface& surface,
                    CONTOUR_LAYER& layer);
// The rings of one job around the footprint appended to the surface: outward rings first,
// then inward ones, every spacing up to the reach, each a chain of planes with a locked
// top at its height above the platform. The new planes are returned for their profiles.
std::vector<SupportPlane*> MakeRings(const CONTOUR_LAYER& footprint, MSupportSurface& surface, const RadiusRingJob& job);
// Old rings removed, then the border and inner-wall rings the parameters ask for.
std::vector<SupportPlane*> MakeRadiusRings(MSupportSurface& surface);
