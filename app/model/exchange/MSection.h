#pragma once
// Where a plane cuts a triangle mesh: closed contours where the cut runs around the mesh,
// open ones from border to border. Uses the mesh's triangle scratch byte as the visited
// mark, so it runs on the thread that owns the mesh.
#include <cstdint>
#include <vector>
#include "model/exchange/MBorder.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;


// A point on the plane, in the mesh's integer coordinate units.
struct MSectionPoint {
    float x, y, z;
    bool operator==(const MSectionPoint& o) const { return x == o.x && y == o.y && z == o.z; }
};

class MSection : public MBorder<MSectionPoint> {
public:
    MSection() = default;
    MSection(const MSection&) = delete;
    MSection& operator=(const MSection&) = delete;
    virtual ~MSection() = default;

    // Not owned; null unbinds.
    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }
    // The signed value of p is a*p.x + b*p.y + c*p.z - d.
    void SetPlane(float a, float b, float c, float d)
    {
        m_plane[0] = a;
        m_plane[1] = b;
        m_plane[2] = c;
        m_plane[3] = d;
    }
    // Cleared: the next Calculate keeps the visited marks and the points' sides of the last one.
    void SetRecompute(bool recompute) { m_recompute = recompute; }
    bool GetRecompute() const { return m_recompute; }

    virtual void Calculate();

    // The signed value rounded to float, as every comparison uses it.
    float SignedValue(const MStlPoint* p) const;
    // Where the edge r-s meets the plane, the same point whichever way the edge is given.
    MSectionPoint Intersect(const MStlPoint* r, const MStlPoint* s) const;

private:
    static constexpr uint8_t kUnknown = 0, kNonNegative = 2, kNegative = 3;

    uint8_t SideOf(const MStlPoint* p) const { return p->index < m_side.size() ? m_side[p->index] : kUnknown; }
    // The unvisited triangle around c in which o follows c (null when none or two); the
    // third corner goes to `third`.
    static MStlTriangle* NextTriangle(MStlPoint* c, MStlPoint* o, MStlPoint*& third);
    void Trace(MStlTriangle* t, int edge);

    MStlBase* m_mesh = nullptr;
    float m_plane[4] = {0, 0, 1, 0};
    bool m_recompute = true;
    // Side per point mask index.
    std::vector<uint8_t> m_side;
};
