#pragma once
// Local remesh kind 11: the three corners of a badly shaped triangle move a little, each
// along a ring of directions around the triangle's normal at shrinking steps, while the
// surface stays within a deviation limit and no neighbour already below the shape target
// gets worse, until the triangle reaches the target. Only calculated: the mesh is read.
#include <array>
#include "kernel/reduction/MLocalRemesher.h"

// Moves the working corners (start: t's corner positions) and answers whether any move was
// accepted. The search is bounded in passes; `passes`, when given, receives how many it made.
bool RelocateCorners(const MStlTriangle* t, int32_t shapeMeasure, const CornerRelocationParameters& parameters,
                     std::array<MMPoint3d<double>, 3>& corners, int* passes = nullptr);

// How the search rates moving t's corners from `from` to `to`: higher is better, -2 rejects
// (t no better, the deviation beyond the limit, or a neighbour below the shape target made
// worse).
double ScoreCornerRelocation(const MStlTriangle* t, int32_t shapeMeasure, const CornerRelocationParameters& parameters,
                             const std::array<MMPoint3d<double>, 3>& from, const std::array<MMPoint3d<double>, 3>& to);

// The calculation of kind 11 on the request's triangle: false when nothing moved. The
// records list, corner by corner, each touched triangle with its image, the triangle's own
// pair last; the result's position is the mean of the new corners.
bool CalculateCornerRelocation(const LocalRemeshRequest& request, const CornerRelocationParameters& parameters,
                               LocalRemeshRecords* records, LocalRemeshResult& result);

// Most passes one search makes.
inline constexpr int CORNER_RELOCATION_MAX_PASSES = 200;
