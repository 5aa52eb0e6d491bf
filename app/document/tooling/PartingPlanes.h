#pragma once
// The parting planes of the tooling work's main part, as its tooling information holds
// them, and their export as IGES polylines in millimetres.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvanCore {
class Part;
}

// An exact coordinate: numerator / denominator; denominator 1 is the numerator itself and
// denominator 0 means the value is held as a double.
struct RationalCoordinate {
    int64_t numerator = 0;
    int64_t denominator = 1;
    double value = 0;
    double ToDouble() const;
};

struct RationalPoint {
    RationalCoordinate x, y;
};

// A chain of straight segments: where it starts, then each segment's end point.
struct CurveChain {
    RationalPoint start;
    std::vector<RationalPoint> ends;
};

struct PartingPlane {
    enum Kind { Contour, Curve } kind = Contour;
    // Contour plane: closed contours of integer points in internal units.
    std::vector<std::vector<std::array<int32_t, 3>>> contours;
    // Curve plane: two lists of chains (the first non-empty one counts) at a height in
    // internal units.
    std::vector<CurveChain> chains[2];
    double height = 0;
};

// The tooling information of a part, made on first request.
struct PartToolingInformation {
    std::vector<PartingPlane> planes;
};
PartToolingInformation* GetOrCreateToolingInformation(CorvanCore::Part* part);

// The points of every plane (x, y, z in millimetres) and one count per polyline. False,
// with both lists empty, without tooling information or for a curve plane without chains.
bool CollectPartingPlanePoints(const PartToolingInformation* information, std::vector<float>& points,
                               std::vector<uint32_t>& counts);

// Writes the polylines (those of fewer than two points skipped) to an IGES file. 0 when
// written or when there was nothing to collect (no file then), else the warning: 34963 or
// 34964 when the writer cannot start, 34965 when writing fails.
uint32_t ExportPartingPlanes(const PartToolingInformation* information, const std::wstring& path);
