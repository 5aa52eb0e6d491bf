/*
 * Keeps the list of triangles whose span along one axis touches a moving interval of levels, so a
 * slicer need not look at the whole mesh for every level. Binding reads the corner coordinates,
 * placed by a transform if one is given, stores the lowest and highest value per triangle and
 * sorts the triangle numbers once by each. Advancing then moves one cursor through each order and
 * updates the list for the triangles passed. A binding is reused until the mesh, the axis, the
 * matrix or one of the two change trackers no longer matches, so bind before advancing.
 */
#include "kernel/mesh/queries/MSliceTriangleSweep.h"

#include <algorithm>
#include <cstring>

#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

constexpr uint32_t NOT_ACTIVE = UINT32_MAX;
// State bits per triangle: the interval's upper end has come to its lowest value, and the lower
// end has gone past its highest. A triangle is active when the first bit stands alone.
constexpr uint8_t REACHED = 1;
constexpr uint8_t LEFT = 2;

int32_t Truncated(double v)
{
    int32_t out = 0;
    TruncateToInt32(v, out);
    return out;
}

// Sorted on every core for large inputs: runs sorted apart, then merged pairwise.
void SortKeys(std::vector<uint64_t>& keys)
{
    // One run per full 65536 keys, at most one per processor and at least one. 200000 keys on 8
    // processors give 3 runs, starting at 0, 66666 and 133333.
    const std::ptrdiff_t runs =
        std::ptrdiff_t(std::max<size_t>(1, std::min<size_t>(size_t(ProcessorCount()), keys.size() / 65536)));
    if (runs == 1) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    // For r equal to the number of runs this is the end of the keys, so neighbouring runs share a
    // boundary and leave no gap.
    auto at = [&](std::ptrdiff_t r) { return keys.begin() + std::ptrdiff_t(keys.size() * size_t(r) / size_t(runs)); };
#pragma omp parallel for schedule(static, 1) num_threads(int(runs))
    for (std::ptrdiff_t r = 0; r < runs; ++r)
        std::sort(at(r), at(r + 1));
    for (std::ptrdiff_t width = 1; width < runs; width *= 2) {
        // Rounded up, so a run without a partner still gets a pair. With 3 runs, the first pass
        // merges 0 with 1 and leaves 2 alone, its mid and hi both clamped to 3; the second merges
        // 0-1 with 2.
        const std::ptrdiff_t pairs = (runs + 2 * width - 1) / (2 * width);
#pragma omp parallel for schedule(static, 1) num_threads(int(std::min(pairs, runs)))
        for (std::ptrdiff_t p = 0; p < pairs; ++p) {
            const std::ptrdiff_t lo = 2 * width * p, mid = std::min(runs, lo + width), hi = std::min(runs, lo + 2 * width);
            std::inplace_merge(at(lo), at(mid), at(hi));
        }
    }
}

// Triangle numbers ordered by a Z value (ties by number), and the values in that order.
void OrderBy(const std::vector<int32_t>& z, std::vector<uint32_t>& order, std::vector<int32_t>& sorted)
{
    const std::ptrdiff_t n = std::ptrdiff_t(z.size());
    std::vector<uint64_t> keys(z.size());
#pragma omp parallel for schedule(static) num_threads(ProcessorCount()) if (n > 65536)
    // The value goes in the high half with its sign bit flipped, so that unsigned comparison sorts
    // negatives first: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000. The triangle number in the
    // low half makes every key unique, so the order doesn't depend on how many runs were sorted.
    for (std::ptrdiff_t t = 0; t < n; ++t)
        keys[size_t(t)] = (uint64_t(uint32_t(z[size_t(t)]) ^ 0x80000000u) << 32) | uint64_t(t);
    SortKeys(keys);
    order.resize(z.size());
    sorted.resize(z.size());
#pragma omp parallel for schedule(static) num_threads(ProcessorCount()) if (n > 65536)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // The cast keeps the low half, the triangle number; the next step flips the sign bit back
        // to recover the value.
        order[size_t(i)] = uint32_t(keys[size_t(i)]);
        sorted[size_t(i)] = int32_t(uint32_t(keys[size_t(i)] >> 32) ^ 0x80000000u);
    }
}

} // namespace

void PlaceSlicePoint(const MMTransform& placement, int32_t x, int32_t y, int32_t z, int32_t out[3])
{
    MMPoint3d<double> placed;
    placement.Transform(placed, MMPoint3d<double>(x, y, z), false);
    out[0] = Truncated(placed.x);
    out[1] = Truncated(placed.y);
    out[2] = Truncated(placed.z);
}

// Keeps the fraction that the integer overload cuts off: 2.75 stays 2.75 here and becomes 2 there.
void PlaceSlicePoint(const MMTransform& placement, int32_t x, int32_t y, int32_t z, float out[3])
{
    MMPoint3d<double> placed;
    placement.Transform(placed, MMPoint3d<double>(x, y, z), false);
    out[0] = float(placed.x);
    out[1] = float(placed.y);
    out[2] = float(placed.z);
}

bool MSliceTriangleSweep::IsBoundTo(const void* mesh, bool compact, const MMTransform* placement, int axis)
{
    if (mesh != m_mesh || compact != m_compact || placement != m_placement || axis != m_axis)
        return false;
    if (!m_geometry.IsRegistered() || !m_geometry.IsValid() || !m_topology.IsValid())
        return false;
    // The pointer equals the stored one by now, so it isn't null here.
    if (m_hasPlacement) {
        // The same object may have been moved since.
        double m[16];
        if (!placement->GetMatrix(m) || std::memcmp(m, m_matrix, sizeof(m)) != 0)
            return false;
    }
    return true;
}

void MSliceTriangleSweep::SetPlacement(const MMTransform* placement)
{
    // The matrix is copied even for an identity, which skips the placing of points, so that a
    // later change of the same object still shows in the comparison.
    m_placement = placement;
    m_hasPlacement = placement != nullptr;
    m_isPlaced = placement && !placement->IsIdentity();
    std::memset(m_matrix, 0, sizeof(m_matrix));
    if (placement)
        placement->GetMatrix(m_matrix);
}

void MSliceTriangleSweep::Track(MChangeTracker& geometry, MChangeTracker& topology)
{
    ++m_builds;
    m_geometry.RegisterCacheSlot(&geometry, L"Slice sweep");
    m_topology.RegisterCacheSlot(&topology, L"Slice sweep");
    m_geometry.Validate();
    m_topology.Validate();
}

// Needs m_placed sized and m_axis set beforehand, since the extremes are taken along that axis.
void MSliceTriangleSweep::PlacePoint(int32_t x, int32_t y, int32_t z, uint32_t key)
{
    int32_t* out = &m_placed[size_t(key) * 3];
    PlaceSlicePoint(*m_placement, x, y, z, out);
    m_pointMinZ = std::min(m_pointMinZ, out[m_axis]);
    m_pointMaxZ = std::max(m_pointMaxZ, out[m_axis]);
}

void MSliceTriangleSweep::Bind(MStlCompact& compact, const MMTransform* placement)
{
    if (IsBoundTo(&compact, true, placement, 2))
        return;
    // Also sets the axis back to 2 and the point extremes to an empty range, on which the code
    // below relies. Without points the minimum stays above the maximum.
    Unbind();
    m_mesh = &compact;
    m_compact = true;
    SetPlacement(placement);
    const uint32_t np = compact.GetPointCount(), nt = compact.GetTriangleCount();
    auto z = [&](uint32_t p) { return m_isPlaced ? m_placed[size_t(p) * 3 + 2] : compact.GetPoint(p).z; };
    if (m_isPlaced) {
        m_placed.assign(size_t(np) * 3, 0);
        for (uint32_t p = 0; p < np; ++p) {
            const MStlCompactPoint& q = compact.GetPoint(p);
            PlacePoint(q.x, q.y, q.z, p);
        }
    } else {
        for (uint32_t p = 0; p < np; ++p) {
            m_pointMinZ = std::min(m_pointMinZ, compact.GetPoint(p).z);
            m_pointMaxZ = std::max(m_pointMaxZ, compact.GetPoint(p).z);
        }
    }
    m_min.resize(nt);
    m_max.resize(nt);
    for (uint32_t t = 0; t < nt; ++t) {
        const uint32_t* c = compact.GetTriangle(t).corners;
        const int32_t a = z(c[0]), b = z(c[1]), d = z(c[2]);
        m_min[t] = std::min({a, b, d});
        m_max[t] = std::max({a, b, d});
    }
    Order();
    Track(compact.GetTrackers()[TrackGeometry], compact.GetTrackers()[TrackTopology]);
}

void MSliceTriangleSweep::Bind(MStlBase& mesh, const MMTransform* placement, int axis)
{
    // Clamped before the comparison, so that an axis of 5 matches an existing binding on axis 2.
    axis = std::clamp(axis, 0, 2);
    if (IsBoundTo(&mesh, false, placement, axis))
        return;
    Unbind();
    m_mesh = &mesh;
    m_compact = false;
    m_axis = axis;
    SetPlacement(placement);
    auto along = [axis](const MStlPoint* p) { return axis == 0 ? p->x : (axis == 1 ? p->y : p->z); };
    if (m_isPlaced) {
        // Indexed by the point's own index, not by its place in the list, so the array must cover
        // the highest index in use.
        m_placed.assign(size_t(mesh.GetMasks().Points().GetCount()) * 3, 0);
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            PlacePoint(p->x, p->y, p->z, p->index);
    } else {
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            m_pointMinZ = std::min(m_pointMinZ, along(p));
            m_pointMaxZ = std::max(m_pointMaxZ, along(p));
        }
    }
    m_triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([this](MStlTriangle* t) { m_triangles.push_back(t); });
    const std::ptrdiff_t n = std::ptrdiff_t(m_triangles.size());
    // Sized before the parallel loop, in which each pass writes just its own element.
    m_min.resize(size_t(n));
    m_max.resize(size_t(n));
    // The corners are scattered over memory: the spans are read on every core.
#pragma omp parallel for schedule(static) num_threads(ProcessorCount()) if (n > 65536)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        int32_t z[3];
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = m_triangles[size_t(i)]->points[k];
            z[k] = m_isPlaced ? m_placed[size_t(p->index) * 3 + size_t(axis)] : along(p);
        }
        m_min[size_t(i)] = std::min({z[0], z[1], z[2]});
        m_max[size_t(i)] = std::max({z[0], z[1], z[2]});
    }
    Order();
    Track(mesh.GetTracker(TrackGeometry), mesh.GetTracker(TrackTopology));
}

size_t MSliceTriangleSweep::GetMemoryBytes() const
{
    // Counts reserved capacity, so the figure doesn't fall when Unbind clears the arrays.
    auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return bytes(m_triangles) + bytes(m_placed) + bytes(m_min) + bytes(m_max) + bytes(m_state) + bytes(m_position) +
           bytes(m_byMin) + bytes(m_byMax) + bytes(m_sortedMin) + bytes(m_sortedMax) + bytes(m_active);
}

void MSliceTriangleSweep::Unbind()
{
    m_mesh = nullptr;
    m_axis = 2;
    m_placement = nullptr;
    m_hasPlacement = m_isPlaced = false;
    m_geometry.UnregisterCacheSlot();
    m_topology.UnregisterCacheSlot();
    m_triangles.clear();
    m_placed.clear();
    m_pointMinZ = INT32_MAX;
    m_pointMaxZ = INT32_MIN;
    m_min.clear();
    m_max.clear();
    // On the emptied spans this clears both orders, the states, the cursors and the active list.
    Order();
}

// Puts both cursors at the start, as if the interval lay below every triangle, so nothing is
// active until the next advance.
void MSliceTriangleSweep::Order()
{
    OrderBy(m_min, m_byMin, m_sortedMin);
    OrderBy(m_max, m_byMax, m_sortedMax);
    m_state.assign(m_min.size(), 0);
    m_position.assign(m_min.size(), NOT_ACTIVE);
    m_reached = m_left = 0;
    m_active.clear();
}

// Brings the active list in line with the state bits; calling it again without a change does
// nothing. Removal moves the last entry into the gap, so the list has no lasting order.
void MSliceTriangleSweep::Update(uint32_t t)
{
    const bool active = m_state[t] == REACHED;
    uint32_t& at = m_position[t];
    if (active && at == NOT_ACTIVE) {
        at = uint32_t(m_active.size());
        m_active.push_back(t);
    } else if (!active && at != NOT_ACTIVE) {
        const uint32_t last = m_active.back();
        m_active[at] = last;
        // When t is itself the last entry this writes its own position, which is why the marker
        // for not active must be set afterwards.
        m_position[last] = at;
        m_active.pop_back();
        at = NOT_ACTIVE;
    }
}

// Afterwards the active triangles are those with minimum <= upperZ and maximum >= lowerZ, so
// touching a level counts. One spanning 10 to 20 is active at 15 and 20, drops out at 21 and
// returns when the level goes back to 20. The cost follows the number of triangles passed since
// the last call, so small steps in either direction are cheap.
void MSliceTriangleSweep::Advance(int32_t lowerZ, int32_t upperZ)
{
    if (lowerZ > upperZ)
        std::swap(lowerZ, upperZ);
    const size_t n = m_byMin.size();
    while (m_reached < n && m_sortedMin[m_reached] <= upperZ) {
        const uint32_t t = m_byMin[m_reached++];
        m_state[t] |= REACHED;
        Update(t);
    }
    while (m_reached > 0 && m_sortedMin[m_reached - 1] > upperZ) {
        const uint32_t t = m_byMin[--m_reached];
        m_state[t] &= uint8_t(~REACHED);
        Update(t);
    }
    // A triangle jumped over whole in one call was added by the first loop and is taken out again
    // here.
    while (m_left < n && m_sortedMax[m_left] < lowerZ) {
        const uint32_t t = m_byMax[m_left++];
        m_state[t] |= LEFT;
        Update(t);
    }
    while (m_left > 0 && m_sortedMax[m_left - 1] >= lowerZ) {
        const uint32_t t = m_byMax[--m_left];
        m_state[t] &= uint8_t(~LEFT);
        Update(t);
    }
}
