/*
 * Leans support geometry by an angled zone between two heights, Bottom and Top. A whole mesh is
 * first cut at both heights, then its points are shifted sideways with their z kept, and the
 * mesh's derived data follow last. The other functions clear or query a zone and convert vertical
 * offsets to leaning ones.
 */
#include "support/profile/AngledTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "support/SupportPlane.h"

void ClearAngledTransformation(AngledTransformation& t)
{
    t = AngledTransformation{};
}

bool HasDraft(const AngledTransformation& t)
{
    return t.Active && (t.DraftShift[0] != 0.0 || t.DraftShift[1] != 0.0);
}

void SetPointCoordinates(MStlPoint* p, double x, double y, double z)
{
    if (!p)
        return;
    const int32_t ix = SupportTruncate(x), iy = SupportTruncate(y), iz = SupportTruncate(z);
    if (MStlBase* mesh = p->GetMesh()) {
        mesh->MovePoint(p, ix, iy, iz, false);
        return;
    }
    p->x = ix;
    p->y = iy;
    p->z = iz;
}

void AngulateMesh(MStlBase& mesh, const AngledTransformation& t)
{
    if (!t.Active)
        return;
    // Both cuts come before any point moves: a triangle crossing Bottom or Top without an edge
    // there would stay flat where the wall should bend.
    for (const double height : {t.Bottom, t.Top}) {
        MNewSlicer slicer;
        slicer.SetMesh(&mesh);
        slicer.SetPlane(0.0, 0.0, 1.0, -height, true);
        slicer.Slice();
        slicer.SetMesh(nullptr);
    }
    // Moving a point may re-link it in the list: the points are taken first.
    std::vector<MStlPoint*> points;
    points.reserve(size_t(std::max(0, mesh.CountPoints())));
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        points.push_back(p);
    for (MStlPoint* p : points) {
        const double x = p->x, y = p->y, z = p->z;
        double nx = x, ny = y;
        AngulationApply(x, y, z, AngulationZone(t, z), t, nx, ny);
        if (nx != x || ny != y)
            SetPointCoordinates(p, nx, ny, z);
    }
    mesh.OnUpdateData(false);
    mesh.UpdateProperties(true, true);
    mesh.OnGeometryChanged(true);
    mesh.RecalculateNormals(true);
}

double AngledVerticalOffset(const AngledTransformation& t, double offset, double x, double y, double h)
{
    double lo = std::min(h, h + offset), hi = std::max(h, h + offset);
    if (t.Top <= lo || hi <= t.Bottom)
        return offset;
    // Only the part of the range inside the zone is corrected. With a wall going 0.75 sideways per
    // unit of height, c is 1.25; for Bottom 0, Top 100, h -50 and offset 100, the part 0..50 loses
    // 50 * (1 - 1/1.25) = 10, so the result is 90.
    lo = std::max(lo, t.Bottom);
    hi = std::min(hi, t.Top);
    double c = 1.0;
    if (t.Active) {
        // The zone's formula on both heights, unclamped: their difference is the slope.
        double x0, y0, x1, y1;
        AngulationApply(x, y, h, 1, t, x0, y0);
        AngulationApply(x, y, h + 1.0, 1, t, x1, y1);
        c = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + 1.0);
    }
    const double d = (hi - lo) * (1.0 - 1.0 / c);
    return offset >= 0 ? offset - d : offset + d;
}
