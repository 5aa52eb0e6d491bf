/*
 * Works out grid dimensions and memory by arithmetic alone, without allocating a grid. The
 * shrink-wrap estimate boxes the mesh's points, widens that box, counts grid nodes and turns nodes
 * and triangles into megabytes. The hollowing path fixes the distance encoding first, because the
 * margin follows from it and the cell counts need the margin. Sizes that cannot be represented
 * come back as HUGE_VAL or INT_MAX.
 */
#include "kernel/mesh/queries/DistanceGridSizing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/ShrinkWrapParameters.h"

namespace {
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kMegabyte = 1048576.0;
constexpr double kInt32Limit = 2147483648.0; // 2^31
} // namespace

void GetMeshPointBox(MStlBase& mesh, MMPoint3d<int32_t>& high, MMPoint3d<int32_t>& low)
{
    low = {INT_MAX, INT_MAX, INT_MAX};
    high = {INT_MIN, INT_MIN, INT_MIN};
    for (const MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        low = {std::min(low.x, p->x), std::min(low.y, p->y), std::min(low.z, p->z)};
        high = {std::max(high.x, p->x), std::max(high.y, p->y), std::max(high.z, p->z)};
    }
}

double GetIntTriangleArea(const MMPoint3d<int32_t>& a, const MMPoint3d<int32_t>& b, const MMPoint3d<int32_t>& c)
{
    // The int64 step matters: 2000000000 minus -2000000000 is 4000000000, which does not fit in 32
    // bits.
    const double ux = double(int64_t(b.x) - a.x), uy = double(int64_t(b.y) - a.y), uz = double(int64_t(b.z) - a.z);
    const double vx = double(int64_t(c.x) - a.x), vy = double(int64_t(c.y) - a.y), vz = double(int64_t(c.z) - a.z);
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

double EstimateShrinkWrapMemory(const ShrinkWrapOperatorRecord& settings)
{
    // The cell size is an integer; below one unit no grid can be sized.
    int32_t cell = 0;
    if (!TruncateToInt32(settings.m_cell_size, cell) || cell < 1)
        return HUGE_VAL;
    if (!settings.m_mesh)
        return 0.0;
    MMPoint3d<int32_t> high, low;
    GetMeshPointBox(*settings.m_mesh, high, low);
    // Without points the box stays inverted on every axis, so testing x is enough.
    if (low.x > high.x)
        return 0.0; // no points, no grid
    const double c = cell;
    // The box grows by the distance, whatever its sign, plus one cell diagonal: distance -100 with
    // cell 50 gives 100 + 86.6, rounded up to 187 on each side.
    const double widen = std::ceil(std::fabs(settings.m_distance) + c * kSqrt3);
    if (!std::isfinite(widen))
        return HUGE_VAL;
    double nodes = 1.0;
    for (int a = 0; a < 3; ++a) {
        const double extent = double(int64_t(high[a]) - low[a]) + 2.0 * widen;
        // Nodes bound the cells, hence one more than the cell count: an extent of 1000 with cell
        // 300 needs 4 cells and 5 nodes.
        nodes *= std::ceil(extent / c) + 1.0;
    }
    const double triangles = settings.m_mesh->CountTriangles();
    const double bytes = 8.0 * nodes + 4.0 * triangles + 88.0 * std::floor(triangles / 5.0);
    return bytes / kMegabyte;
}

bool SizeHollowGrid(const int32_t size[3], int32_t thickness, int32_t cellSize, HollowGridSize& out)
{
    out = HollowGridSize();
    if (cellSize <= 0)
        return false;
    const double c = cellSize, t = thickness;
    out.scale = float(1.0 / c);
    out.cellSizeMm = float(c / 10000.0);
    out.margin = 4;
    double unit = thickness >= 0 ? 30000.0 : -30000.0;
    // Both branches keep distanceUnit / unitsPerCell close to thickness / cell size. Thickness
    // 6000 with cell 1000 gives 30000 and 5000. Thickness 2000 would give 15000 per cell, so that
    // is capped at 10000 and the unit becomes 20000. The cap applies to walls under three cells,
    // which keeps the unit within int16; zero thickness takes it too and gets unit 0.
    double perCell = thickness == 0 ? HUGE_VAL : std::fabs(c / t * unit);
    if (perCell > 10000.0) {
        perCell = 10000.0;
        unit = std::trunc(t / c * 10000.0);
    }
    out.distanceUnit = int16_t(unit);
    // A cell far thinner than the wall would round to 0 units per cell; one is the least
    // that still divides.
    out.unitsPerCell = int16_t(std::max(1.0, std::trunc(perCell)));
    // An inward wall needs room for its own depth: -30000 over 5000 is -6, so the margin becomes 4
    // - 1 + 6 = 9. At zero thickness it is 3.
    if (out.distanceUnit <= 0)
        out.margin += -1 - (out.distanceUnit / out.unitsPerCell);

    const double scale = out.scale;
    bool overflow = false;
    auto cells = [&](int32_t s) {
        // The range is tested in double before the cast, since converting an out-of-range double
        // to int32 is undefined. Size 10000 with cell 300 and margin 4 gives 33 + 8 = 41.
        const double exact = double(s) * scale + 2.0 * out.margin;
        if (!(exact < kInt32Limit && exact >= -kInt32Limit)) {
            overflow = true;
            return int32_t(0);
        }
        return int32_t(std::trunc(double(s) * scale)) + 2 * out.margin;
    };
    for (int a = 0; a < 3; ++a)
        out.grid[a] = cells(size[a]);
    out.longest = cells(std::max({size[0], size[1], size[2]}));
    if (overflow)
        out.grid[0] = out.grid[1] = out.grid[2] = out.longest = INT_MAX;
    return true;
}
