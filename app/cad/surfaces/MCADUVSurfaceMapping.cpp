// Mesh parts built in a surface's UV domain brought onto the surface in 3D.
#include <unordered_set>
#include <vector>

#include "cad/surfaces/MCADUVSurfaceProjection.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

// The triangle is embedded in its list node, so the walk goes from the triangle to its node, on to
// the next node and back to the value. An empty part gives an empty vector.
std::vector<MStlTriangle*> MappingTriangles(MStlSurface* part)
{
    std::vector<MStlTriangle*> triangles;
    for (MStlTriangle* t = part->GetTriangles().GetHead(); t;) {
        triangles.push_back(t);
        auto* next = MStlTriangleNode::FromValue(t)->next;
        t = next ? &static_cast<MStlTriangleNode*>(next)->value : nullptr;
    }
    return triangles;
}

// The part's own triangles at `from` go to `to`.
void MoveCornersOfPart(MStlBase* mesh, MStlSurface* part, MStlPoint* from, MStlPoint* to)
{
    if (from == to)
        return;
    // The fan is copied because ReplaceCorner rewires triangles while the loop runs. Triangles of
    // other parts that share the point keep their corner.
    std::vector<MStlTriangle*> at(from->fan, from->fan + from->fanCount);
    for (MStlTriangle* t : at)
        if (t && t->owner == &part->GetTriangles())
            mesh->ReplaceCorner(from, to, t);
}

} // namespace

// Mesh coordinates are integers, so the point is mapped in double and rounded back. Null means the
// mapping failed or a coordinate does not fit in 32 bits.
MStlPoint* MCADUVSurfaceProjection::MapMeshPoint(MStlBase* mesh, const MStlPoint* p, int mode) const
{
    Point3 q{double(p->x), double(p->y), double(p->z)};
    if (!MapPoint(q, mode))
        return nullptr;
    int32_t c[3];
    // The range test is negated so that NaN fails it too. 2147483647.4 is refused whatever
    // RoundToInt32 makes of it.
    for (int i = 0; i < 3; ++i)
        if (!RoundToInt32(q[i], c[i]) || !(q[i] >= -2147483648.0 && q[i] <= 2147483647.0))
            return nullptr;
    return mesh->AddPoint(c[0], c[1], c[2]);
}

// Option 0 replaces a point for the whole mesh, other values only in this part's triangles, and 2
// also builds a connecting strip. Points that cannot be mapped stay where they are, and the result
// is still true.
bool MCADUVSurfaceProjection::MapMesh(MStlSurface* part, int mode, int option) const
{
    if (!m_surface || !part)
        return false;
    MStlBase* mesh = part->GetTriangles().GetMesh();
    if (!mesh)
        return false;
    // The points first, in triangle order: mapping changes the triangles.
    std::vector<MStlPoint*> points;
    std::unordered_set<MStlPoint*> seen;
    for (MStlTriangle* t : MappingTriangles(part))
        for (MStlPoint* p : t->points)
            if (p && seen.insert(p).second)
                points.push_back(p);
    // This has to run before the loop below, while the contours still hold the unmapped points
    // that form one edge of the strip.
    if (option == 2) {
        part->GetBorder().Calculate();
        ConnectBorders(part->GetBorder(), mode, mesh);
    }
    for (MStlPoint* p : points) {
        MStlPoint* mapped = MapMeshPoint(mesh, p, mode);
        if (!mapped || mapped == p)
            continue;
        if (option == 0)
            mesh->ReplacePoint(p, mapped);
        else
            MoveCornersOfPart(mesh, part, p, mapped);
    }
    mesh->RemoveUnusedPointsAndUpdate(false);
    return true;
}

bool MCADUVSurfaceProjection::ConnectBorders(MStlSurfaceBorder& border, int mode, MStlBase* mesh) const
{
    if (!m_surface || !mesh)
        return false;
    MStlSurface* part = border.GetSurface();
    // The contours' points first: moving the part's triangles changes its border.
    std::vector<std::pair<std::vector<MStlPoint*>, bool>> contours;
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        std::vector<MStlPoint*> points;
        MStlContourPoint* r = c->GetFirst();
        // The count ends the walk even if the last point links back to the first.
        for (int32_t i = 0; r && i < c->GetCount(); ++i, r = r->next)
            points.push_back(r->point);
        contours.emplace_back(std::move(points), c->IsClosed());
    }
    MStlSurface* strip = nullptr;
    // The strip surface is created with its first real triangle, so no empty surface is added.
    // Where mapped[k] equals points[k], the first triangle of the segment is dropped and the
    // second remains.
    const auto add = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c) {
        if (!a || !b || !c || a == b || b == c || a == c)
            return;
        if (!strip) {
            strip = mesh->GetSurfaceList().AddSurface();
            strip->SetName(L"Connection surface");
        }
        mesh->AddTriangle(a, b, c, strip);
    };
    for (auto& [points, closed] : contours) {
        std::vector<MStlPoint*> mapped(points.size(), nullptr);
        for (size_t i = 0; i < points.size(); ++i) {
            mapped[i] = MapMeshPoint(mesh, points[i], mode);
            // An unmapped point stands in for its own image, which narrows the strip to nothing
            // there.
            if (!mapped[i])
                mapped[i] = points[i];
            if (part)
                MoveCornersOfPart(mesh, part, points[i], mapped[i]);
        }
        // A closed contour is joined across its last segment too, or the strip stays open.
        const size_t n = points.size();
        // With 4 points a closed contour runs i from 1 to 4, the last pass joining point 3 to
        // point 0; an open one stops at 3.
        for (size_t i = 1; i < n + (closed && n > 2 ? 1 : 0); ++i) {
            const size_t j = i % n, k = i - 1;
            // The quad is split along the diagonal from mapped[k] to points[j], and both triangles
            // run round it in the same sense.
            add(mapped[k], points[k], points[j]);
            add(points[j], mapped[j], mapped[k]);
        }
    }
    return true;
}
