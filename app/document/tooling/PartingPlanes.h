#pragma once
// The tooling information of a part: the parting planes of the tooling work's main part
// with their export as IGES polylines in millimetres, and the tooling field's areas of
// triangles that the parting-plane tools pick, and the draft triangles.
#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "document/tooling/DraftTriangles.h"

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

// A triangle of the tooling field: three exact corners in the platform plane with a height
// each (internal units).
struct ToolingTriangle {
    RationalPoint corners[3];
    int32_t heights[3] = {0, 0, 0};
    // Corner k in internal units, each coordinate truncated into the 32-bit range.
    std::array<double, 3> Corner(int k) const;
};

struct ToolingTriangleEntry {
    ToolingTriangle triangle;
    uint32_t word = 0;
};

// The triangles of an area: an indexed vector and a linked list, walked in that order.
struct ToolingTriangleSet {
    std::vector<ToolingTriangleEntry> indexed;
    std::list<ToolingTriangle> linked;
};

struct ToolingArea {
    std::optional<ToolingTriangleSet> first;
    std::optional<ToolingTriangleSet> second;
    // The first set, else the second; null without either.
    const ToolingTriangleSet* GetSet() const { return first ? &*first : second ? &*second : nullptr; }
};

// The tooling information of a part, made on first request.
struct PartToolingInformation {
    std::vector<PartingPlane> planes;
    std::vector<ToolingArea> areas;
    DraftTriangleSet drafts;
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
