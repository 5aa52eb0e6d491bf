#pragma once
// The curvature view of the quoted part: a copy of its mesh coloured by how tightly the
// surface curves. The copy replaces the last one only when the run finished.
#include <array>
#include <cstdint>
#include <memory>

class MStlBase;

struct CurvatureSettings {
    // Millimetres, in the order the page shows them.
    double distanceA = 1.0, distanceB = 10.0, distanceC = 10.0, distanceD = 1.0;
    int32_t count = 3;
    // The display value of the result, then the operator's fillet and subdivision options.
    std::array<uint8_t, 3> flags = {1, 1, 1};
};

enum class CurvatureOutcome { Done, NoPart, Cancelled };

// Null part: the last result is dropped.
CurvatureOutcome RunCurvature(MStlBase* part, const CurvatureSettings& settings, std::unique_ptr<MStlBase>& result);
