/*
 * Picks the grid cells that a mesh fills, by marking the cells its triangles and graph edges touch
 * and sorting the rest into inside and outside. The outside floods in from the faces of the
 * touched cells' box, so what stays unset lies in pockets closed off by touched cells. One ray
 * count from a cell centre settles a whole pocket, and a flood spreads the answer. The map
 * supplies the grid, so Reset has to come before SelectPatternCells, which only sets cells to 1
 * and leaves other values as they were.
 */
#include "kernel/modelling/structures/PatternCellSelection.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/trees/TriangleCells.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"

namespace {

constexpr double kGraze = 1.4901161193847656e-08; // 2^-26
constexpr double kShortEdge2 = 0.0003452669770922512;
constexpr double kStrictTolerance = 3.0;

enum : uint8_t { kUnset = 0, kTouched = 1, kInside = 2, kOutside = 3 };

// The touched cells as a dense mark per grid cell, with their index box.
struct Touched {
    explicit Touched(const PatternCellMap& map) : map(map), marks(map.GetCellCount(), 0) {}
    void Add(int64_t i, int64_t j, int64_t k)
    {
        // No range is checked here, so callers must pass cells of the grid. A cell touched again
        // changes neither the count nor the box.
        uint8_t& m = marks[map.Index(i, j, k)];
        if (m)
            return;
        m = 1;
        ++count;
        const int64_t c[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    }
    const PatternCellMap& map;
    std::vector<uint8_t> marks;
    size_t count = 0;
    // The box starts inverted so that the first Add sets both ends. It means nothing while count
    // is 0, a case SelectPatternCells leaves on before reading it.
    int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    int64_t high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
};

MMPoint3d<double> Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

void TouchTriangles(MStlBase* master, const PatternGrid& g, double tolerance, Touched& touched)
{
    CellGrid cells;
    for (int a = 0; a < 3; ++a) {
        cells.count[a] = g.count[a];
        cells.size[a] = g.pitch[a];
        cells.start[a] = g.origin[a];
        // Summed in 64 bits and then clamped, since the far end can pass the 32-bit range: origin
        // 2000000000 with 10 cells of 100000000 ends at 3000000000 and is cut to INT32_MAX.
        const int64_t end = int64_t(g.origin[a]) + int64_t(g.count[a]) * g.pitch[a];
        cells.end[a] = int32_t(std::min<int64_t>(end, INT32_MAX));
        cells.margin[a] = tolerance;
    }
    master->ForEachTriangle([&](MStlTriangle* t) {
        TriangleCellIterator it;
        BeginTriangleCells(Pos(t->points[2]), Pos(t->points[1]), it, cells, Pos(t->points[0]));
        for (; !it.AtEnd(); NextTriangleCell(it))
            touched.Add(it.current[0], it.current[1], it.current[2]);
    });
}

// The cells crossed by the segment from a toward b, inside the grid.
void TouchSegment(const PatternGrid& g, const MMPoint3d<double>& a, const MMPoint3d<double>& b, Touched& touched)
{
    int64_t cell[3];
    for (int ax = 0; ax < 3; ++ax)
        cell[ax] = PatternGridCellOf(int64_t(a[ax]), g.origin[ax], g.pitch[ax]);
    const MMPoint3d<double> d(b.x - a.x, b.y - a.y, b.z - a.z);
    // A segment this short counts as a point: no step is taken, and at most the cell of a is
    // marked.
    const bool point = d.x * d.x + d.y * d.y + d.z * d.z < kShortEdge2;
    // One step to the next cell along the segment; false when the segment ends first.
    const auto step = [&]() {
        if (point)
            return false;
        // Takes the nearest cell boundary ahead, with t measured from a as a fraction of the
        // segment; 2.0 stands for none found. With pitch 10 and origin 0, x from 5 to 25 crosses
        // at t = 0.25 and 0.75; the next boundary gives 1.25, past the end, so cells 0, 1 and 2
        // are visited.
        double best = 2.0;
        int axis = -1;
        for (int ax = 0; ax < 3; ++ax) {
            if (d[ax] == 0)
                continue;
            const double boundary = double(d[ax] > 0 ? cell[ax] + 1 : cell[ax]) * g.pitch[ax] + g.origin[ax];
            const double t = (boundary - a[ax]) / d[ax];
            if (ax == 0 ? (t > 0 && t < 2) : (t > 0 && t < best)) {
                best = t;
                axis = ax;
            }
        }
        if (axis < 0 || best > 1)
            return false;
        cell[axis] += d[axis] > 0 ? 1 : -1;
        return true;
    };
    const auto inside = [&] { return touched.map.Contains(cell[0], cell[1], cell[2]); };
    // A segment may start outside the grid, so it is walked until it enters; one that never does
    // marks nothing.
    while (!inside())
        if (!step())
            return;
    do {
        if (inside())
            touched.Add(cell[0], cell[1], cell[2]);
    } while (step());
}

void TouchGraphs(MStlBase* master, const PatternGrid& g, Touched& touched)
{
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(master->GetGraphFeature(), graphs);
    for (MStlGraph* graph : graphs)
        for (MStlGraphEdge* e = graph->GetEdges().GetFirst(); e; e = e->Next())
            TouchSegment(g, Pos(e->first), Pos(e->second), touched);
}

// The voxel array over the touched cells' index box, last index fastest.
struct Voxels {
    int64_t low[3], extent[3];
    std::vector<uint8_t> value;
    size_t Index(int64_t i, int64_t j, int64_t k) const { return size_t((i * extent[1] + j) * extent[2] + k); }
};

void Flood(Voxels& v, std::vector<std::array<int64_t, 3>>& queue)
{
    // Breadth-first over the six face neighbours. Queued cells must already carry their value, and
    // a neighbour is set before it is queued, so none enters twice. Touched cells are not kUnset
    // and stop the spread. The cell is copied because push_back can move the queue's storage.
    for (size_t head = 0; head < queue.size(); ++head) {
        const std::array<int64_t, 3> c = queue[head];
        const uint8_t value = v.value[v.Index(c[0], c[1], c[2])];
        for (int ax = 0; ax < 3; ++ax)
            for (int s : {-1, 1}) {
                std::array<int64_t, 3> n = c;
                n[ax] += s;
                if (n[ax] < 0 || n[ax] >= v.extent[ax])
                    continue;
                uint8_t& nv = v.value[v.Index(n[0], n[1], n[2])];
                if (nv != kUnset)
                    continue;
                nv = value;
                queue.push_back(n);
            }
    }
    queue.clear();
}

// +1 per crossing that leaves the master, -1 per crossing that enters it; a graze or a
// crossing near an edge asks for another direction (false).
bool CountCrossings(const MeshQueries::M3DTriangleTree& tree, const MMPoint3d<double>& origin, const double dir[3],
                    std::vector<uint32_t>& candidates, int& count)
{
    count = 0;
    const double o[3] = {origin.x, origin.y, origin.z};
    tree.CollectAlongLine(o, dir, candidates);
    const MMPoint3d<double> unit(dir[0], dir[1], dir[2]);
    for (uint32_t index : candidates) {
        const MStlTriangle* t = tree.GetTriangle(index);
        double param = 0;
        if (!TriangleBoxTree::IntersectRayTriangle(*t, origin, unit, DBL_MAX, param))
            continue;
        // Moving along the normal means leaving the solid. A ray from inside one closed shell ends
        // with +1, one from outside with 0, since each entry is matched by an exit. Near-parallel
        // hits are given up because the sign of d is unreliable there.
        const double d = t->normal[0] * dir[0] + t->normal[1] * dir[1] + t->normal[2] * dir[2];
        if (std::fabs(d) < kGraze)
            return false;
        count += d > 0 ? 1 : -1;
        const MMPoint3d<double> hit(origin.x + param * dir[0], origin.y + param * dir[1], origin.z + param * dir[2]);
        for (int e = 0; e < 3; ++e) {
            // A hit on an edge could be counted for both triangles that share it, or for neither.
            const double d2 = GetPointSegmentDistance2(Pos(t->points[e]), hit, Pos(t->points[(e + 1) % 3]));
            if (std::sqrt(d2) < kGraze)
                return false;
        }
    }
    return true;
}

} // namespace

int64_t PatternGridCellOf(int64_t p, int64_t origin, int64_t pitch)
{
    // Division truncates toward zero, so negative offsets with a remainder are lowered by one to
    // get the floor. With pitch 10, d = -1 gives cell -1, and so does d = -10, which has no
    // remainder. The pitch must be positive.
    const int64_t d = p - origin;
    int64_t q = d / pitch;
    if (d < 0 && d % pitch != 0)
        --q;
    return q;
}

bool PatternCellMap::Reset(const PatternGrid& grid, uint8_t value)
{
    m_cells.clear();
    m_grid = grid;
    size_t n = 1;
    for (int a = 0; a < 3; ++a) {
        // Comparing n with kMaxCells / count before multiplying keeps the product from
        // overflowing. On failure the earlier cells are already gone and the counts are 0.
        if (grid.count[a] <= 0 || grid.pitch[a] <= 0 || n > kMaxCells / size_t(grid.count[a])) {
            m_grid.count[0] = m_grid.count[1] = m_grid.count[2] = 0;
            return false;
        }
        n *= size_t(grid.count[a]);
    }
    m_cells.assign(n, value);
    return true;
}

size_t PatternCellMap::CountFilled() const
{
    return size_t(std::count(m_cells.begin(), m_cells.end(), uint8_t(1)));
}

uint64_t PatternRayDirections::Draw()
{
    // A multiplicative generator with a prime modulus: a state from 1 to 2147483646 stays in that
    // range, while 0 would repeat for ever. Equal starting states give equal directions.
    m_state = m_state * 48271 % 2147483647;
    return m_state;
}

void PatternRayDirections::Next(double direction[3])
{
    const double a = double(Draw()), b = double(Draw()), c = double(Draw());
    direction[0] = c;
    direction[1] = b;
    direction[2] = a;
    const double length = std::sqrt(a * a + b * b + c * c);
    if (length >= kGraze)
        for (int i = 0; i < 3; ++i)
            direction[i] /= length;
}

bool SelectPatternCells(MStlBase* master, PatternCellMap& map, int fillMode, PatternSelectionStats* stats)
{
    if (!master || (fillMode != 1 && fillMode != 2) || map.GetCellCount() == 0)
        return false;
    const PatternGrid& g = map.GetGrid();
    Touched touched(map);
    TouchTriangles(master, g, fillMode == 2 ? kStrictTolerance : 0.0, touched);
    TouchGraphs(master, g, touched);
    if (touched.count == 0)
        return false;

    Voxels v;
    size_t n = 1;
    for (int a = 0; a < 3; ++a) {
        v.low[a] = touched.low[a];
        v.extent[a] = touched.high[a] - touched.low[a] + 1;
        n *= size_t(v.extent[a]);
    }
    v.value.assign(n, kUnset);
    for (int64_t i = 0; i < v.extent[0]; ++i)
        for (int64_t j = 0; j < v.extent[1]; ++j)
            for (int64_t k = 0; k < v.extent[2]; ++k)
                if (touched.marks[map.Index(i + v.low[0], j + v.low[1], k + v.low[2])])
                    v.value[v.Index(i, j, k)] = kTouched;
    std::vector<uint8_t>().swap(touched.marks);

    // The outside reaches in from the faces of the box.
    std::vector<std::array<int64_t, 3>> queue;
    // No cell beyond the box is touched, so an untouched cell on its faces is open to the outside.
    // Seeds are marked as they are queued, which also handles cells shared by two faces.
    for (int ax = 0; ax < 3; ++ax) {
        const int u = (ax + 1) % 3, w = (ax + 2) % 3;
        for (int64_t face : {int64_t(0), v.extent[ax] - 1})
            for (int64_t p = 0; p < v.extent[u]; ++p)
                for (int64_t q = 0; q < v.extent[w]; ++q) {
                    std::array<int64_t, 3> c;
                    c[ax] = face;
                    c[u] = p;
                    c[w] = q;
                    uint8_t& value = v.value[v.Index(c[0], c[1], c[2])];
                    if (value == kUnset) {
                        value = kOutside;
                        queue.push_back(c);
                    }
                }
    }
    Flood(v, queue);

    std::shared_ptr<MeshQueries::M3DTriangleTree> tree;
    PatternRayDirections directions;
    std::vector<uint32_t> candidates;
    size_t regions = 0, attempts = 0;
    for (int64_t i = 0; i < v.extent[0]; ++i)
        for (int64_t j = 0; j < v.extent[1]; ++j)
            for (int64_t k = 0; k < v.extent[2]; ++k) {
                uint8_t& value = v.value[v.Index(i, j, k)];
                if (value != kUnset)
                    continue;
                // Fetched only once a closed pocket turns up; a mesh without one needs no tree.
                if (!tree)
                    tree = MeshQueries::GetTriangleTree(master);
                const int64_t c[3] = {i + v.low[0], j + v.low[1], k + v.low[2]};
                MMPoint3d<double> origin;
                // The cell's centre, with the half pitch cut to a whole number: cell 2 with pitch
                // 5 and origin 100 gives 100 + 12 = 112.
                for (int a = 0; a < 3; ++a)
                    origin[a] = double(g.origin[a] + int64_t((double(c[a]) + 0.5) * g.pitch[a]));
                int count = 0;
                for (int attempt = 0; attempt < kPatternMaxRayAttempts; ++attempt) {
                    double dir[3];
                    directions.Next(dir);
                    ++attempts;
                    if (CountCrossings(*tree, origin, dir, candidates, count))
                        break;
                }
                ++regions;
                // At least 1 rather than exactly 1, because nested shells add up: inside two
                // shells that both face outward the count is 2.
                value = count >= 1 ? kInside : kOutside;
                queue.push_back({i, j, k});
                Flood(v, queue);
            }

    for (int64_t i = 0; i < v.extent[0]; ++i)
        for (int64_t j = 0; j < v.extent[1]; ++j)
            for (int64_t k = 0; k < v.extent[2]; ++k) {
                const uint8_t value = v.value[v.Index(i, j, k)];
                // Mode 1 keeps the touched cells along with the inside. Mode 2 keeps only the
                // inside, and its wider triangle margin marks more cells as touched, so the result
                // stays clear of the surface.
                if (value == kInside || (fillMode == 1 && value == kTouched))
                    map.Set(i + v.low[0], j + v.low[1], k + v.low[2], 1);
            }
    if (stats)
        *stats = {touched.count, regions, attempts};
    return true;
}
