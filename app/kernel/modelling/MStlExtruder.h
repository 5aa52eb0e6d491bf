#pragma once
// Offsets a selected region of a mesh: the region's triangles go, an offset copy of them
// comes (moved along one fitted direction, along each point's own normal, or to one
// height), joined to the rest of the mesh by walls along the region's rim or by stretching
// the neighbours onto the moved rim; optionally the closed body between the region and its
// copy goes into a mesh of its own.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "kernel/mesh/elements/MStlOperand.h"

class MStlBase;
class MStlSurface;
struct MStlPoint;
struct MStlTriangle;
template <class E>
class MDataMaskBits;

class MStlExtruder : public MStlBaseOperator {
public:
    // A rim point of the region: the mesh point, its offset point and the point the
    // neighbours end on (the rim point under a wall, else the offset point).
    struct MTriplePoint {
        MStlPoint* border = nullptr;
        MStlPoint* offset = nullptr;
        MStlPoint* side = nullptr;
    };
    using Contour = std::vector<MTriplePoint>;

    MStlExtruder();
    ~MStlExtruder() override;

    // Always true; an empty selection changes nothing but the clean-up of unused points.
    bool Run() override;
    // Every rim point's offset point, found or added in the mesh.
    virtual void ComputeOffsetPoints();
    // Every rim point's side point, by the side mode.
    virtual void ChooseSidePoints();

    MStlBase* mesh = nullptr;
    // When set, receives the closed body between the region and its copy.
    MStlBase* bodyMesh = nullptr;
    // 1 the fitted plane's normal, 2 each point's normal, 3 to the target height, 4 each
    // point's normal with a distance growing with its tilt.
    int32_t directionMode = 1;
    // 0 stretch the neighbours, 1 walls, 2 walls where the rim needs them.
    int32_t sideMode = 1;
    double direction[3] = {0, 0, 0};
    // 0 the marked triangles, 1 the source surface's; anything else selects nothing.
    int32_t selectionSource = 0;
    // Mesh units; negative offsets against the direction. Mode 3 does not read it: each point
    // goes by the target height less its z.
    int32_t distance = 0;
    // Mode 4: the extra distance per degree of tilt.
    int32_t tiltFactor = 0;
    // Mode 3: the z of every offset point.
    int32_t targetHeight = 0;
    // Selection source 1; the result then goes into a new surface.
    MStlSurface* sourceSurface = nullptr;

    // The rim of the last run's region (its triangles are gone from the mesh).
    const std::vector<Contour>& GetBorder() const { return m_border; }
    // Whether a contour of GetBorder is an open chain (where the selection's rim is not
    // manifold): no rim edge runs from its last point back to its first.
    bool IsOpen(const Contour& c) const;
    // Whether the rim needs a wall at contour point i (side mode 2's test).
    bool NeedsWall(const Contour& c, size_t i);

private:
    struct Offset {
        bool valid = false;
        int32_t at[3] = {0, 0, 0};
    };
    void FitDirection();
    void CollectSelection();
    void BuildSelectionBorder();
    const Offset& OffsetOf(MStlPoint* p);
    void PointDirection(const MStlPoint* p, double out[3]) const;
    bool IsSelected(const MStlTriangle* t) const;
    void CopyOffsetTriangles(MStlBase& work);
    void BuildSideWalls(MStlBase& work);
    // Whether the body lies behind the region (the offset goes against its triangles).
    bool OffsetGoesBack() const;
    void MakeBody(MStlBase& work);
    void MergeSidePoints();
    void CopyBack(MStlBase& work);

    std::vector<MStlTriangle*> m_selected;
    std::vector<Contour> m_border;
    std::vector<bool> m_open; // per contour of m_border
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_selection;
    std::unordered_map<const MStlPoint*, Offset> m_offsets;
};
