#pragma once
// The filled and the 3D form of slice layers: each shown layer's contours triangulated once
// and kept, drawn as a flat area visible from both sides (`SolidSlices`) or as a slab one
// layer thick (`Slices3D`). Both keep a layer as its integer contour points, the filler's
// faces as indices into them and the ends of the contour rings; the slab's faces and walls
// are made from that while drawing, so a prepared layer costs a few bytes per point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "common/MColor.h"

class M2DSlice;
class M2DSliceContourLayer;
namespace CorvanCore {
class IRenderingContext;
}

namespace SliceViewer {

struct SlabTriangle {
    double points[3][3];
};

// A layer's contours in the plane: points in contour order, rings as [start, end) of
// `ringEnds` (closed back to their start), triangles as three point indices each.
struct FlatLayerMesh {
    struct Point {
        int32_t x, y;
    };
    std::vector<Point> points;
    std::vector<uint32_t> ringEnds;
    std::vector<uint32_t> faces;
    size_t FaceCount() const { return faces.size() / 3; }
    size_t MemoryBytes() const
    {
        return points.capacity() * sizeof(Point) + (ringEnds.capacity() + faces.capacity()) * sizeof(uint32_t);
    }
};

// The contours triangulated; a contour not marked closed gives all points but its last.
FlatLayerMesh TriangulateContours(const M2DSliceContourLayer& contours);
// The flat triangles at z = 0.
std::vector<SlabTriangle> TriangulateSliceFlat(const FlatLayerMesh& mesh);
// The slab: for face k, triangle 2k at z = h and 2k + 1 reversed at z = h + t - 1, then two
// wall triangles per contour edge.
std::vector<SlabTriangle> BuildSliceSlab(const FlatLayerMesh& mesh, int32_t height, int32_t thickness);

class SliceRepresentation {
public:
    virtual ~SliceRepresentation() = default;
    // Triangulates the layer unless it has an entry (an entry is never refreshed).
    void Prepare(M2DSlice& layer);
    // Draws the prepared layers whose height is among `heights`.
    virtual void Draw(CorvanCore::IRenderingContext& context, const std::vector<int32_t>& heights,
                      const MColor& colour, int32_t displayOffset) = 0;
    bool Has(const M2DSlice* layer) const { return m_entries.count(layer) != 0; }
    const FlatLayerMesh* Find(const M2DSlice* layer) const;
    size_t Size() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }
    // Drops the layers whose height lies outside [lowest, highest]: a stack of thousands of
    // layers keeps only what the shown range needs, and a layer coming back into the range
    // is triangulated again.
    void DropOutside(int64_t lowest, int64_t highest);
    // What the prepared layers hold, in bytes (their arrays, not the map's nodes).
    size_t MemoryBytes() const;

protected:
    struct Entry {
        int32_t height;
        FlatLayerMesh mesh;
    };
    // The entries whose height is among the sorted heights, in map order.
    template <class Visit>
    void ForEachShown(const std::vector<int32_t>& sorted, Visit&& visit) const
    {
        for (const auto& [layer, entry] : m_entries)
            if (std::binary_search(sorted.begin(), sorted.end(), entry.height))
                visit(entry);
    }
    std::map<const M2DSlice*, Entry> m_entries;
};

// Each layer as a flat area at its placed height, emitted from below and from above.
class SolidSlices : public SliceRepresentation {
public:
    void Draw(CorvanCore::IRenderingContext& context, const std::vector<int32_t>& heights, const MColor& colour,
              int32_t displayOffset) override;
};

// Each layer as a slab from its height to height + thickness - 1; the slabs carry their own
// heights, so the display offset is not used.
class Slices3D : public SliceRepresentation {
public:
    explicit Slices3D(int32_t thickness = 0) : m_thickness(thickness) {}
    void SetThickness(int32_t thickness) { m_thickness = thickness; }
    int32_t GetThickness() const { return m_thickness; }
    void Draw(CorvanCore::IRenderingContext& context, const std::vector<int32_t>& heights, const MColor& colour,
              int32_t displayOffset) override;

private:
    int32_t m_thickness;
};

} // namespace SliceViewer
