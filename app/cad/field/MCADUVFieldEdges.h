#pragma once
// Companions of the UV field's refinement and segment insertion: one field triangle
// measured in 3D with a local frame, the edge between two field points with the triangles
// along it, and a walk around a field point through its neighbours in rotation.
#include <cstdint>
#include <vector>

#include "cad/surfaces/MCADUVRectangle.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/geometry/transforms/M3DAxesBinded.h"

class MCADUVField;

// One triangle in 3D (its corners' mesh points): edge lengths, area and a frame whose X
// axis runs along edge 0-1 and whose Z axis is the unit normal. A triangle whose area is
// at most 0.7071 squared units is too small to measure and keeps the world axes.
class MCADUVFieldTriangleRefineContext : public M3DAxesBinded {
public:
    MCADUVFieldTriangleRefineContext(const MCADUVField& field, uint32_t triangle);

    // 0, 1 or 2; equal lengths prefer edge 1 over 0 and 2, and edge 2 over 0.
    int GetLongestEdge() const;

    const MCADUVField* m_field;
    uint32_t m_triangle;
    double m_area = 0.0;
    double m_length01 = 0.0;
    double m_length12 = 0.0;
    double m_length02 = 0.0;
    bool m_tooSmall = true;
};

// The mean of the context triangle's three UV positions.
MCADUV GetUVCentroid(const MCADUVFieldTriangleRefineContext& context);

// The edge between two field points and the triangles that hold it, in the first point's
// order (a triangle once per edge of it that joins the two).
class MCADUVFieldEdge : public M2dFieldEdge {
public:
    MCADUVFieldEdge(const MCADUVField& field, uint32_t a, uint32_t b);
    virtual ~MCADUVFieldEdge() = default;

    virtual bool IsBorderEdge() const { return m_triangles.size() == 1; }
    // The smallest 3D distance from q to the edge's triangles (their mesh points); found
    // tells whether a triangle could be measured at all. No triangles: 0 and false.
    double GetDistanceToEdgeTriangles(const MMPoint3d<double>& q, bool& found) const;

    const MCADUVField* m_field;
    std::vector<uint32_t> m_triangles;
};

// Around m_center through its neighbours: Start finds the first (a border neighbour when
// the point lies on the field's border), Next passes the others in rotation until the walk
// is back at the first (state 2) or runs off the border (state 2, m_current none).
class MCADUVFieldNeighbourIterator {
public:
    static constexpr uint32_t kNone = M2dFieldTriangle::NONE;

    explicit MCADUVFieldNeighbourIterator(const M2dField& field) : m_field(&field) {}

    void Start();
    void Next();
    void Previous();

    uint32_t m_center = kNone;
    uint32_t m_stop = kNone;
    uint32_t m_current = kNone;
    int m_state = 0; // 0 before the start, 1 valid, 2 past the end
    bool m_backwardEnabled = true;
    bool m_direction = true; // the rotation sense: edges center to neighbour in triangle order

private:
    // The triangle of c holding the directed edge c-p (p-c when the sense is reversed) and
    // its third vertex; kNone when there is none.
    uint32_t ThirdVertex(uint32_t c, uint32_t p) const;

    const M2dField* m_field;
};
