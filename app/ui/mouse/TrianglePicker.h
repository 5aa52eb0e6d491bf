#pragma once
// Which triangle of a set of meshes a ray's line meets first, and where. The whole line
// counts (a triangle behind the origin too); back faces, hidden triangles and hits on the
// negative side of a clip plane are dropped on request; every remaining hit is kept in scan
// order and the one with the smallest projection on the direction is chosen.
//
// A range is either an iterator pair (scanned as given) or a whole mesh, whose cached
// triangle tree names the triangles whose boxes the line meets; those are then tested in
// the mesh's order, so the outcome is the same as scanning the mesh.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/queries/GraphEdgeLookup.h"
#include "kernel/mesh/elements/MStlOperand.h"
#include "document/tooling/DraftTriangles.h"
#include "ui/mouse/Picker.h"

namespace trianglepick {
// The guarded dot product of the plane intersection: tiny vectors give 2^-52, huge ones
// the largest double.
double GuardedDot(const double a[3], const double b[3]);
// The triangle indices of the mesh's tree whose boxes the line meets, in the mesh's order;
// null when the mesh has no triangles.
const MeshQueries::M3DTriangleTree* CandidatesAlong(MStlBase* mesh, const float origin[3], const float direction[3],
                                                    std::vector<uint32_t>& out);
MStlTriangle* TreeTriangle(const MeshQueries::M3DTriangleTree* tree, uint32_t index);
// Scales a plane by the length of its normal; a zero normal stays.
void NormalisePlane(float plane[4]);
} // namespace trianglepick

using MStlIteratorStlTriangle = HvnMesh::StlBase::Handle::StlTriangleIterator;

template <class Iterator>
class MStlPickBase : public MOperator<void> {
public:
    struct Plane {
        float a, b, c, d;
    };

    MStlPickBase() = default;
    ~MStlPickBase() override = default;

    bool Run() override
    {
        Pick();
        return false;
    }

    // Six times the signed volume of (a, b, c, d) in single precision, within its epsilon
    // of zero counting as both signs.
    virtual void SideOfEdge(bool& nonNegative, bool& nonPositive, const float a[3], const float b[3], const float c[3],
                            const float d[3]) const
    {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const float value =
            u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
        nonNegative = value > -1.1920929e-7f;
        nonPositive = value < 1.1920929e-7f;
    }

    virtual bool RayHitsTriangle(const MStlTriangle& t) const
    {
        if (IsCulled(t))
            return false;
        float corner[3][3];
        for (int k = 0; k < 3; ++k) {
            corner[k][0] = float(t.points[k]->x);
            corner[k][1] = float(t.points[k]->y);
            corner[k][2] = float(t.points[k]->z);
        }
        const float p[3] = {m_origin[0] + m_direction[0], m_origin[1] + m_direction[1], m_origin[2] + m_direction[2]};
        bool allNonNegative = true, allNonPositive = true;
        for (int k = 0; k < 3; ++k) {
            bool nonNegative = false, nonPositive = false;
            SideOfEdge(nonNegative, nonPositive, corner[k], corner[(k + 1) % 3], m_origin, p);
            allNonNegative = allNonNegative && nonNegative;
            allNonPositive = allNonPositive && nonPositive;
        }
        return allNonNegative || allNonPositive;
    }

    // The nearest hit's index (0 without hits).
    virtual size_t Pick()
    {
        CollectHits();
        m_nearest = FindNearestHit();
        return m_nearest;
    }

    virtual size_t CollectHits()
    {
        m_hitTriangles.clear();
        m_hitPoints.clear();
        for (const Range& range : m_ranges) {
            if (range.mesh) {
                const MeshQueries::M3DTriangleTree* tree =
                    trianglepick::CandidatesAlong(range.mesh, m_origin, m_direction, m_candidates);
                for (uint32_t index : m_candidates)
                    Consider(trianglepick::TreeTriangle(tree, index));
                continue;
            }
            for (Iterator it = range.begin; it != range.end; ++it)
                Consider(*it);
        }
        return m_ranges.size();
    }

    virtual size_t FindNearestHit()
    {
        m_found = false;
        if (m_hitPoints.empty())
            return 0;
        size_t best = 0;
        double bestValue = 0;
        for (size_t i = 0; i < m_hitPoints.size(); ++i) {
            const MMPoint3d<float>& p = m_hitPoints[i];
            const double value = double(p.x) * m_direction[0] + double(p.y) * m_direction[1] + double(p.z) * m_direction[2];
            if (i == 0 || value < bestValue) {
                best = i;
                bestValue = value;
            }
        }
        m_found = true;
        return best;
    }

    virtual bool IsCulled(const MStlTriangle& t) const
    {
        if (m_visibleOnly && !t.IsVisible())
            return true;
        if (m_backFacesPickable)
            return false;
        return t.normal[0] * m_direction[0] + t.normal[1] * m_direction[1] + t.normal[2] * m_direction[2] >= 0;
    }

    virtual void AddRange(Iterator begin, Iterator end) { m_ranges.push_back(Range{begin, end, nullptr}); }
    // Every triangle of the mesh, found through its cached tree.
    void AddMesh(MStlBase* mesh)
    {
        if (mesh)
            m_ranges.push_back(Range{Iterator(), Iterator(), mesh});
    }
    virtual void ClearRanges() { m_ranges.clear(); }
    virtual void AddClipPlane(const float plane[4]) { m_clipPlanes.push_back(Plane{plane[0], plane[1], plane[2], plane[3]}); }
    virtual void ClearClipPlanes() { m_clipPlanes.clear(); }

    virtual void SetRay(const float origin[3], const float direction[3], bool backFacesPickable, bool visibleOnly)
    {
        for (int k = 0; k < 3; ++k) {
            m_origin[k] = origin[k];
            m_direction[k] = direction[k];
        }
        m_backFacesPickable = backFacesPickable;
        m_visibleOnly = visibleOnly;
        m_found = false;
    }
    virtual bool HasHit() const { return m_found; }

    // Corner 0 only when strictly nearest, else corner 1 when nearer than corner 2.
    virtual MStlPoint* GetNearestCorner() const
    {
        const MStlTriangle* t = m_hitTriangles[m_nearest];
        const MMPoint3d<float>& h = m_hitPoints[m_nearest];
        float d[3];
        for (int k = 0; k < 3; ++k) {
            const float dx = float(t->points[k]->x) - h.x, dy = float(t->points[k]->y) - h.y,
                        dz = float(t->points[k]->z) - h.z;
            d[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        if (d[0] < d[1] && d[0] < d[2])
            return t->points[0];
        return d[1] < d[2] ? t->points[1] : t->points[2];
    }
    virtual void GetHitPoint(float out[3]) const
    {
        const MMPoint3d<float>& p = m_hitPoints[m_nearest];
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    }
    virtual MStlTriangle* GetHitTriangle() const { return m_hitTriangles[m_nearest]; }
    virtual MStlBase* GetHitMesh() const { return m_hitTriangles[m_nearest]->GetMesh(); }
    // The second owner of the hit triangle's list (the surface that holds it); null without
    // a hit or when the triangle is in no list.
    virtual MStlFeatureItem* GetHitListOwner() const
    {
        if (!m_found)
            return nullptr;
        const MStlTriangle* t = m_hitTriangles[m_nearest];
        return t->owner ? t->owner->GetItem() : nullptr;
    }
    // The graph lookup of that owner, up to date; null without an owner.
    virtual std::shared_ptr<const MeshQueries::GraphEdgeLookup> GetOwnerLookup() const
    {
        return MeshQueries::GetOwnerLookup(GetHitListOwner());
    }
    // The lookup's node nearest to the hit point, or null. It keeps its lookup alive: the
    // next query after a graph change replaces the mesh's own.
    virtual std::shared_ptr<const MeshQueries::LookupNode> FindLookupNode() const
    {
        const std::shared_ptr<const MeshQueries::GraphEdgeLookup> lookup = GetOwnerLookup();
        if (!lookup)
            return nullptr;
        const double p[3] = {m_hitPoints[m_nearest].x, m_hitPoints[m_nearest].y, m_hitPoints[m_nearest].z};
        const MeshQueries::LookupNode* node = lookup->FindNode(p);
        return node ? std::shared_ptr<const MeshQueries::LookupNode>(lookup, node) : nullptr;
    }
    // That node's edge nearest to the hit point; empty without one.
    virtual MeshQueries::LookupEntry FindLookupEntry() const
    {
        const std::shared_ptr<const MeshQueries::GraphEdgeLookup> lookup = GetOwnerLookup();
        if (!lookup)
            return MeshQueries::LookupEntry();
        const double p[3] = {m_hitPoints[m_nearest].x, m_hitPoints[m_nearest].y, m_hitPoints[m_nearest].z};
        return lookup->FindEntry(p);
    }

    size_t GetNearestIndex() const { return m_nearest; }
    const std::vector<MMPoint3d<float>>& GetHitPoints() const { return m_hitPoints; }
    const std::vector<MStlTriangle*>& GetHitTriangles() const { return m_hitTriangles; }

private:
    struct Range {
        Iterator begin;
        Iterator end;
        MStlBase* mesh;
    };

    void Consider(MStlTriangle* t)
    {
        MMPoint3d<float> point;
        if (!t || !RayHitsTriangle(*t) || !Intersect(*t, point))
            return;
        for (const Plane& c : m_clipPlanes)
            if (c.a * point.x + c.b * point.y + c.c * point.z + c.d < 0)
                return;
        m_hitTriangles.push_back(t);
        m_hitPoints.push_back(point);
    }

    bool Intersect(const MStlTriangle& t, MMPoint3d<float>& out) const
    {
        const double n[3] = {t.normal[0], t.normal[1], t.normal[2]};
        const double dir[3] = {m_direction[0], m_direction[1], m_direction[2]};
        const double w[3] = {double(t.points[0]->x) - m_origin[0], double(t.points[0]->y) - m_origin[1],
                             double(t.points[0]->z) - m_origin[2]};
        const double denominator = trianglepick::GuardedDot(n, dir);
        if (std::fabs(denominator) < 0.001035800902172923)
            return false;
        const double s = (n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / denominator;
        out = MMPoint3d<float>(float(m_origin[0] + s * dir[0]), float(m_origin[1] + s * dir[1]),
                               float(m_origin[2] + s * dir[2]));
        return true;
    }

    std::vector<Plane> m_clipPlanes;
    std::vector<Range> m_ranges;
    float m_origin[3] = {0, 0, 0};
    float m_direction[3] = {0, 0, 1};
    std::vector<MStlTriangle*> m_hitTriangles;
    std::vector<MMPoint3d<float>> m_hitPoints;
    // Wide: a line may cross more than 65535 triangles.
    size_t m_nearest = 0;
    bool m_found = false;
    bool m_backFacesPickable = true;
    bool m_visibleOnly = true;
    std::vector<uint32_t> m_candidates;
};

class MStlPick : public MStlPickBase<MStlIteratorStlTriangle> {};
// Over the draft triangles of the tooling data.
using MStlPickDraft = MStlPickBase<MStlIteratorDraftTriangle>;

// The visible draft triangle (back faces too) under the window point: the ray from the point
// at depth 0 into the view. Null without one; `mesh`, when given, receives the mesh of the
// hit triangle's list (null without a hit).
MStlTriangle* PickDraftTriangleAt(const MMPoint3d<double>& window, MStlBase** mesh,
                                  const DraftTriangleSet* drafts, const MMTransformMatrix& view);

// The 3D view's picker that also picks triangles along a line.
class MStlPickRPWrapper : public MSPicker {
public:
    explicit MStlPickRPWrapper(CorvanCore::DataSet* set, IItemsProvider* provider = nullptr) : MSPicker(set, provider) {}
    MStlPick& GetTrianglePicker() { return m_trianglePicker; }

private:
    MStlPick m_trianglePicker;
};
