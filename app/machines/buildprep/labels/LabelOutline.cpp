/*
 * Turns a texture label's border into mesh points: it finds a label triangle holding the first
 * corner, runs the shared rectangle walk over the stored texture coordinates and converts each
 * visited position through the triangle it lies in. The walk's callbacks write straight into the
 * caller's list, so a failed run leaves the part already traced.
 */
#include "machines/buildprep/labels/LabelOutline.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "machines/buildprep/labels/LabelGeometry.h"

namespace LabelPlanning {

namespace {

// The stored coordinates, before the texture's offset, scale and turn are undone: the label
// square is what the placer stored.
bool StoredPicture(const MStlTexture& texture, const MStlTriangle& triangle, Point2 out[3])
{
    const MStlTextureCoordinatesEx* link = texture.FindLink(&triangle);
    if (!link)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = Point2(link->u[i], link->v[i]);
    return true;
}

} // namespace

bool TraceLabelOutline(MStlTexture& texture, Polyline& outline, const std::vector<const MStlTriangle*>* candidates)
{
    outline.clear();
    MStlBase* mesh = texture.GetMesh();
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    const Point2 corners[4] = {Point2(0, 1), Point2(1, 1), Point2(1, 0), Point2(0, 0)};
    const MStlTriangle* start = nullptr;
    auto holdsStart = [&](const MStlTriangle* t) {
        Point2 uv[3];
        // Null entries and triangles without a link to this texture are passed over; for a corner
        // on a shared edge the first match wins.
        return t && StoredPicture(texture, *t, uv) && IsPointInTriangle2d(uv[0], uv[1], uv[2], corners[0]);
    };
    if (candidates) {
        for (const MStlTriangle* t : *candidates)
            if (holdsStart(t)) {
                start = t;
                break;
            }
    } else {
        for (const MStlTriangle* t : texture.GetTriangles())
            if (holdsStart(t)) {
                start = t;
                break;
            }
    }
    if (!start)
        return false;
    RectangleWalk walk;
    walk.cornerVisits = 4;
    // The lookup result can be dropped: the start was checked for a link, and neighbours are
    // admitted on IsAppliedTo.
    walk.picture = [&](const MStlTriangle& t, Point2 out[3]) { StoredPicture(texture, t, out); };
    walk.neighbour = [&](const MStlTriangle& t, int edge) -> const MStlTriangle* {
        const MStlTriangle* n = t.GetNeighbourAcrossEdge(edge, false);
        return n && texture.IsAppliedTo(n) ? n : nullptr;
    };
    walk.visit = [&](const MStlTriangle& t, const Point2& at, const Point2 uv[3]) {
        const MMPoint3d<int32_t> p = UVToMeshPoint(at, uv, t);
        // A run through a vertex meets it from both triangles.
        if (outline.empty() || !(outline.back() == p))
            outline.push_back(p);
    };
    // Truncation to whole units can fold a tiny label's points into one; a single point is no
    // outline, so that fails too.
    return walk.Run(start, corners, 0) && outline.size() >= 2;
}

} // namespace LabelPlanning
