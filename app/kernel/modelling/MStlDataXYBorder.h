#pragma once
// The shadow of a mesh on the XY plane as nested contours per coverage level: level 0 is
// the outline of the shadow, each further level the outline of the area the projected
// sheets cover once more. The milling analysis reads the counts per level (how many
// overlapping layers a part has) and takes a level's contours back as a border of mesh
// points at a height.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/DList.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlBorder;
struct MStlTriangle;

// A crossing of a horizontal line with a contour edge, kept in a list sorted by x.
struct MIntersectionValue {
    double value = 0;
    MDoubleBorderContour* contour = nullptr;
    int32_t index = 0;
};

// Crossings in ascending order; an equal value goes in front of those already there and is
// never merged with them.
class MIntersectionValueList : public S_LIST<MIntersectionValue> {
public:
    MIntersectionValueList();
    void Insert(const MIntersectionValue& value);
    // Empty, and ready for the next line.
    void Reset();
};

class MStlDataXYBorder : public MDoubleBorder {
public:
    using TriangleMask = MDataMask<MStlTriangle, uint8_t>;

    explicit MStlDataXYBorder(MStlBase* mesh);
    ~MStlDataXYBorder() override;

    // Groups (an outer contour with its holes) of smaller net area, or of smaller width
    // (2 net area / total perimeter), are dropped; 0 keeps all.
    void SetMinimumArea(double area) { m_minimumArea = area; }
    void SetMinimumWidth(double width) { m_minimumWidth = width; }
    // Only triangles that are clockwise seen from above.
    void SetOneSided(bool oneSided) { m_oneSided = oneSided; }
    // Only triangles whose entry is 1; null for all. Stays the caller's.
    void SetTriangleMask(const TriangleMask* mask) { m_mask = mask; }

    // Projects the mesh and counts contours, outer contours and holes level by level, up to
    // and including the first level without a contour. False without a mesh.
    bool ComputeLevels();
    const std::vector<int>& GetContourCounts() const { return m_contourCounts; }
    const std::vector<int>& GetOuterCounts() const { return m_outerCounts; }
    const std::vector<int>& GetHoleCounts() const { return m_holeCounts; }
    int GetLevelCount() const { return int(m_contourCounts.size()); }

    // The contours of a level (after ComputeLevels) into `target`, replacing what it held:
    // each 2D point carries the mesh point at (x, y, z) of `pointMesh`, coordinates
    // truncated toward zero. False for a level out of range, a missing mesh or a position
    // no 32-bit point holds (the target is left empty then).
    bool GetLevelBorder(double z, int level, MStlBorder& target, MStlBase* pointMesh);

    // The steps of a level, for the tests: the contours of a level from the resolved graph
    // into this border; holes moved behind the contour that holds them (those held by none
    // dropped); groups below the minimum area or width dropped.
    void ExtractLevel(int level);
    void AssignHoles();
    void RemoveSmallGroups();
    void RemoveThinGroups();

private:
    void BuildProjectionGraph();

    MStlBase* m_mesh;
    double m_minimumArea = 0;
    double m_minimumWidth = 0;
    std::vector<int> m_outerCounts;
    std::vector<int> m_holeCounts;
    std::vector<int> m_contourCounts;
    bool m_oneSided = false;
    const TriangleMask* m_mask = nullptr;
    std::unique_ptr<M2dBoolean> m_graph;
    MIntersectionValueList m_crossings;
};
