#pragma once
// Removes the triangles whose corners lie on one line and closes the slit each connected
// group of them leaves, by splitting the neighbours at the points that lie on their
// edges, so that a closed mesh stays closed and has no T-junctions.
#include <cstdint>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"

class MStlSurface;

class MZeroTriangleRemover : public MStlGrowBorder {
public:
    explicit MZeroTriangleRemover(MStlBase* mesh);
    ~MZeroTriangleRemover() override;

    // The whole removal (the growth loop of a region is the base's).
    void Run() override;
    uint32_t GetRemovedCount() const { return m_removed; }
    uint32_t GetSplitCount() const { return m_splits; }

    bool CanTake(MStlTriangle* t) override;
    void TriangleTaken(MStlTriangle* t) override;

    // Among the triangles at the border point's mesh point P, the single one that runs
    // the edge from the next border point's mesh point to P, with its third corner.
    MStlTriangle* FindTriangleOnBorderEdge(const MStlBorderPoint* p, MStlPoint*& third) const;
    // Replaces `replaced` by two triangles in its surface that take its attributes; false,
    // and the mesh as it was, when either cannot be added.
    bool SplitTriangleAtBorder(MStlPoint* const first[3], MStlPoint* const second[3], MStlTriangle* replaced);

    static bool HasZeroNormal(const MStlTriangle* t)
    {
        return t->normal[0] == 0 && t->normal[1] == 0 && t->normal[2] == 0;
    }

private:
    // The main walk: surface by surface, with a next position that removals step over.
    void ProtectNext(const MStlTriangle* t);
    MStlTriangle* Settle(MStlTriangle* t);
    void RemoveRegion(MStlTriangle* seed);
    void CloseBorder();

    int64_t m_direction[3] = {0, 0, 0};
    std::vector<MStlSurface*> m_surfaces;
    size_t m_surface = 0;
    MStlTriangle* m_next = nullptr;
    MStlTriangle* m_seed = nullptr;
    uint32_t m_removed = 0;
    uint32_t m_splits = 0;
    bool m_madeZeroArea = false;
};
