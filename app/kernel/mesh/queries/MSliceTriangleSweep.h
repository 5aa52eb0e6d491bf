#pragma once
// The triangles of a mesh ordered once by their lowest and by their highest corner, and the
// set of those that reach the current Z range, moved up or down from range to range. A layer
// then costs the triangles near it plus those that entered or left the range since the last
// one, in either direction, instead of a pass over the whole mesh. Placed meshes have every
// point placed once, at binding.
//
// Its owner keeps it across layers (a short-lived slice source only borrows it) and binds it
// before each use: binding to the same mesh and placement while the mesh is unchanged costs
// nothing, anything else rebuilds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"

class MMTransform;
class MStlBase;
class MStlCompact;
struct MStlTriangle;

// A point mapped by the placement in double precision, each coordinate truncated toward zero
// (saturated to the int32 range; NaN gives 0).
void PlaceSlicePoint(const MMTransform& placement, int32_t x, int32_t y, int32_t z, int32_t out[3]);
// The same mapping rounded to floats (graph edges).
void PlaceSlicePoint(const MMTransform& placement, int32_t x, int32_t y, int32_t z, float out[3]);

class MSliceTriangleSweep {
public:
    MSliceTriangleSweep() = default;
    MSliceTriangleSweep(const MSliceTriangleSweep&) = delete;
    MSliceTriangleSweep& operator=(const MSliceTriangleSweep&) = delete;

    // Placements that report themselves as identity count as none. A standard mesh may be
    // swept along x (0) or y (1) instead of z (2): "Z" below then means that coordinate.
    void Bind(MStlCompact& compact, const MMTransform* placement);
    void Bind(MStlBase& mesh, const MMTransform* placement, int axis = 2);
    // Forgets the mesh; the candidates are empty until the next binding.
    void Unbind();

    // The candidates become the triangles with a corner at or below `upperZ` whose corners do
    // not all lie below `lowerZ` (the bounds are swapped when given the wrong way round).
    void Advance(int32_t lowerZ, int32_t upperZ);
    // Triangle numbers: compact triangle indices, or positions in the standard mesh's
    // triangle order (GetTriangle).
    const std::vector<uint32_t>& GetCandidates() const { return m_active; }
    MStlTriangle* GetTriangle(uint32_t n) const { return m_triangles[n]; }
    uint32_t GetTriangleCount() const { return uint32_t(m_min.size()); }

    bool IsPlaced() const { return m_isPlaced; }
    // Placed, truncated coordinates of a point by compact index or mask index.
    const int32_t* GetPlacedPoint(uint32_t key) const { return &m_placed[size_t(key) * 3]; }
    // Lowest and highest (placed) point Z; INT32_MAX and INT32_MIN without points.
    int32_t GetPointMinZ() const { return m_pointMinZ; }
    int32_t GetPointMaxZ() const { return m_pointMaxZ; }
    // How often a binding rebuilt the order (for tests).
    uint32_t GetBuildCount() const { return m_builds; }
    // What its arrays hold on the heap, for owners that keep many sweeps within a budget.
    size_t GetMemoryBytes() const;

private:
    bool IsBoundTo(const void* mesh, bool compact, const MMTransform* placement, int axis);
    void SetPlacement(const MMTransform* placement);
    void Track(MChangeTracker& geometry, MChangeTracker& topology);
    void PlacePoint(int32_t x, int32_t y, int32_t z, uint32_t key);
    // Orders the spans in m_min / m_max and resets the candidates.
    void Order();
    void Update(uint32_t t);

    const void* m_mesh = nullptr;
    bool m_compact = false;
    int m_axis = 2;
    bool m_hasPlacement = false;
    bool m_isPlaced = false;
    double m_matrix[16] = {};
    const MMTransform* m_placement = nullptr;
    MCacheSlot m_geometry;
    MCacheSlot m_topology;

    std::vector<MStlTriangle*> m_triangles;
    std::vector<int32_t> m_placed;
    int32_t m_pointMinZ = INT32_MAX;
    int32_t m_pointMaxZ = INT32_MIN;
    // Per triangle: lowest and highest corner Z, bit 0 "reached from above" (lowest corner at
    // or below the upper Z), bit 1 "left behind" (highest corner below the lower Z), and its
    // position in m_active.
    std::vector<int32_t> m_min;
    std::vector<int32_t> m_max;
    std::vector<uint8_t> m_state;
    std::vector<uint32_t> m_position;
    // Triangle numbers by lowest corner and by highest corner, with those Z values beside.
    std::vector<uint32_t> m_byMin;
    std::vector<uint32_t> m_byMax;
    std::vector<int32_t> m_sortedMin;
    std::vector<int32_t> m_sortedMax;
    // Entries of m_byMin reached, entries of m_byMax left behind.
    size_t m_reached = 0;
    size_t m_left = 0;
    std::vector<uint32_t> m_active;
    uint32_t m_builds = 0;
};
