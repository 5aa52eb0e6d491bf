/*
 * Turns triangles into the segments from which a wall's profile is shaped. A triangle is clipped
 * to a height band, brought back to the upright space when the wall leans, and intersected with
 * the wall's vertical plane; the two crossings are then classified by their order along the line,
 * limited to the parameter range 0..1 and added to plane.segments. Query boxes give the extents in
 * which a plane looks for triangles and must be refreshed when its line or transformation changes.
 * The remaining functions measure the wall's line at a given height.
 */
#include "support/profile/PlaneSegments.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

// The largest float: beyond any int32 height, yet finite, so it can stand as an open band limit in
// the comparisons below.
constexpr double kInfinity = 3.4028235e38;

// Null both for no transformation and for an inactive one, so callers need a single test.
const AngledTransformation* ActiveTransformation(const SupportPlane& plane)
{
    const AngledTransformation* t = GetAngledTransformation(plane);
    return t && t->Active ? t : nullptr;
}

void Widen(PlaneQueryBox& box, double x, double y)
{
    const int32_t ix = SupportTruncate(x), iy = SupportTruncate(y);
    box.xmin = std::min(box.xmin, ix);
    box.xmax = std::max(box.xmax, ix);
    box.ymin = std::min(box.ymin, iy);
    box.ymax = std::max(box.ymax, iy);
}

void Extents(PlaneQueryBox& box)
{
    const SupportPlane& p = *box.plane;
    const int32_t ex = SupportTruncate(double(p.startX) + p.dirX), ey = SupportTruncate(double(p.startY) + p.dirY);
    box.xmin = std::min(p.startX, ex);
    box.xmax = std::max(p.startX, ex);
    box.ymin = std::min(p.startY, ey);
    box.ymax = std::max(p.startY, ey);
    // A leaning wall is displaced from its base line by an amount that depends on height. The box
    // therefore also takes in the wall's top and bottom corners at both ends; the base line alone
    // would miss triangles the leaning wall meets.
    if (ActiveTransformation(p)) {
        Widen(box, AngledPlaneX(p, 0.0f, PlaneTop(p, 0)), AngledPlaneY(p, 0.0f, PlaneTop(p, 0)));
        Widen(box, AngledPlaneX(p, 0.0f, PlaneBottom(p, 0)), AngledPlaneY(p, 0.0f, PlaneBottom(p, 0)));
        Widen(box, AngledPlaneX(p, 1.0f, PlaneTop(p, 1)), AngledPlaneY(p, 1.0f, PlaneTop(p, 1)));
        Widen(box, AngledPlaneX(p, 1.0f, PlaneBottom(p, 1)), AngledPlaneY(p, 1.0f, PlaneBottom(p, 1)));
    }
}

// The point of a->b where the height is z.
void PointAtZ(const double a[3], const double b[3], double z, double out[3])
{
    // The two heights must differ, or this divides by zero. Callers ensure it by passing edges
    // whose ends lie on different sides of z.
    const double f = (z - a[2]) / (b[2] - a[2]);
    out[0] = a[0] + f * (b[0] - a[0]);
    out[1] = a[1] + f * (b[1] - a[1]);
    out[2] = z;
}

bool SamePoint(const double a[3], const double b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void AddPiece(std::vector<DoubleTriangle>& out, const double* a, const double* b, const double* c)
{
    // A triangle corner lying exactly on the cutting height makes two corners of a piece coincide.
    // Such a piece has no area and is dropped.
    if (SamePoint(a, b) || SamePoint(b, c) || SamePoint(c, a))
        return;
    DoubleTriangle t;
    for (int k = 0; k < 3; ++k) {
        t.p[0][k] = a[k];
        t.p[1][k] = b[k];
        t.p[2][k] = c[k];
    }
    out.push_back(t);
}

} // namespace

// Leaves `foreign` as it is; whoever passes another part's triangle sets it separately.
void InitTriangleContext(TriangleContext& context, MStlTriangle* triangle, uint8_t selected, MSupportSurface* surface)
{
    context.triangle = triangle;
    context.surface = surface;
    int32_t b[6];
    triangle->GetBoundingBox(b);
    context.xmin = b[0];
    context.xmax = b[1];
    context.ymin = b[2];
    context.ymax = b[3];
    context.zmin = b[4];
    context.zmax = b[5];
    context.state = 1;
    context.selected = selected;
}

void MakePlaneQueryBox(PlaneQueryBox& box, MSupportSurface* surface, SupportPlane* plane, int32_t top)
{
    box.plane = plane;
    box.surface = surface;
    box.top = top;
    const MSupport* support = surface ? surface->owner : nullptr;
    box.bottom = support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
    box.processed = 0;
    // Extents reads box.plane, so the plane has to be stored first.
    Extents(box);
}

void RefreshPlaneQueryBox(PlaneQueryBox& box)
{
    if (box.plane)
        Extents(box);
}

// Boxes already processed keep their old extents, and null entries are allowed.
void RefreshPlaneQueryBoxes(std::vector<PlaneQueryBox*>& boxes)
{
    for (PlaneQueryBox* b : boxes)
        if (b && !b->processed)
            RefreshPlaneQueryBox(*b);
}

bool IsOwnSurfaceTriangle(const MStlTriangle* triangle, const MSupportSurface* surface)
{
    // The test on ownFaceGroup matters: without it, a triangle with no owner would match a surface
    // that has no face group.
    return surface && surface->ownFaceGroup && triangle->owner == surface->ownFaceGroup;
}

void ClipTrianglesAtHeight(std::vector<DoubleTriangle>& triangles, bool keepBelow, double z)
{
    std::vector<DoubleTriangle> out;
    out.reserve(triangles.size());
    for (const DoubleTriangle& t : triangles) {
        int below = 0;
        // A corner exactly at z counts as above. A triangle lying flat in the cutting height is
        // therefore kept when keepBelow is false and dropped when it is true.
        for (const auto& p : t.p)
            below += p[2] < z;
        if (below == 3 || below == 0) {
            if ((below == 3) == keepBelow)
                out.push_back(t);
            continue;
        }
        // The corner alone on its side, i, and the crossings on its two edges.
        int i = 0;
        // With one corner below, this finds that corner; with two below, it finds the one that is
        // not. For heights 0, 10, 10 and z = 4 the lone corner is the first: the lower side is one
        // triangle, the upper side a quadrilateral cut into two. The corners stay in winding
        // order, which CutTriangle needs to tell floors from the rest.
        for (int k = 0; k < 3; ++k)
            if ((t.p[k][2] < z) == (below == 1))
                i = k;
        const double* a = t.p[i];
        const double* b = t.p[(i + 1) % 3];
        const double* c = t.p[(i + 2) % 3];
        double ab[3], ca[3];
        PointAtZ(a, b, z, ab);
        PointAtZ(c, a, z, ca);
        const bool loneBelow = below == 1;
        if (loneBelow == keepBelow) {
            AddPiece(out, a, ab, ca);
        } else {
            AddPiece(out, ab, b, c);
            AddPiece(out, ab, c, ca);
        }
    }
    triangles.swap(out);
}

// Works on one height band per call and adds at most one segment for each clipped piece. Pieces
// that miss the plane, touch it at a single point or fall outside the wall's ends add nothing.
void CutTriangle(SupportPlane& plane, const MStlTriangle& triangle, MSupportSurface* contextSurface, int band,
                 uint8_t selected, bool foreign)
{
    // A plane without extent has no line parameter.
    if (plane.dirX == 0 && plane.dirY == 0)
        return;
    const bool own = IsOwnSurfaceTriangle(&triangle, contextSurface);
    const uint8_t type = plane.type;
    if (!selected && (type == 21 || type == 26 || type == 42 || type == 43))
        return;
    if (own && type != 10 && type != 11)
        return;
    const AngledTransformation* a = ActiveTransformation(plane);
    double lo = -kInfinity, hi = kInfinity;
    // Band 0 is everything above the zone, band 1 the zone itself and band 2 everything below it.
    if (a) {
        if (band == 0)
            lo = a->Top;
        else if (band == 1)
            lo = a->Bottom, hi = a->Top;
        else
            hi = a->Bottom;
    } else if (band != 0) {
        // An upright wall has no bands. Band 0 then stands for the full height and the others add
        // nothing, so no triangle is counted twice.
        return;
    }

    std::vector<DoubleTriangle> pieces(1);
    for (int i = 0; i < 3; ++i) {
        pieces[0].p[i][0] = triangle.points[i]->x;
        pieces[0].p[i][1] = triangle.points[i]->y;
        pieces[0].p[i][2] = triangle.points[i]->z;
    }
    // Clipping uses the true heights and comes before the leaning is undone, because shift and
    // draft depend on height and change their rule at the band limits.
    if (a) {
        ClipTrianglesAtHeight(pieces, false, lo);
        ClipTrianglesAtHeight(pieces, true, hi);
    }

    const bool newTrimmer = GetSupportContext().newTrimmer;
    const bool ownerSurface = contextSurface && contextSurface == plane.owner;
    uint8_t source = 0;
    if (selected)
        source |= SOURCE_SELECTED;
    if (own)
        source |= SOURCE_OWN;
    if (contextSurface && contextSurface->owner && contextSurface->owner->mesh &&
        triangle.owner && const_cast<MStlTriangle&>(triangle).GetMesh() == contextSurface->owner->mesh)
        source |= SOURCE_SAME_MESH;
    if (ownerSurface)
        source |= SOURCE_OWNER_SURFACE;
    const bool onSurface = (!foreign && (triangle.attributes[1] & SUPPORT_FLAG_SURFACE) != 0) || own;

    const double x0 = plane.startX, y0 = plane.startY, dx = plane.dirX, dy = plane.dirY;
    for (DoubleTriangle& piece : pieces) {
        // Undoes the leaning, solving p' = p + shift + draft * (p - centre) for p. With shift 5,
        // draft 0.5 and centre 10, a leaned 30 gives (30 - 5 + 5) / 1.5 = 20. The plane's base
        // line can then be used at every height.
        if (a)
            for (auto& p : piece.p) {
                const AngledOffsets o = AngledShiftAndDraft(*a, p[2], -1);
                p[0] = (p[0] - o.shiftX + a->ScaleCenter[0] * o.draftX) / (o.draftX + 1.0);
                p[1] = (p[1] - o.shiftY + a->ScaleCenter[1] * o.draftY) / (o.draftY + 1.0);
            }
        // Signed distance from the plane, scaled by the line's length: positive to the left of the
        // line's direction, seen from above.
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = (piece.p[i][1] - y0) * dx - dy * (piece.p[i][0] - x0);
        double rising[3], falling[3];
        bool hasRising = false, hasFalling = false;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            // Edges wholly on one side are skipped, and so are edges parallel to the plane. A
            // triangle with one edge in the plane still gives that edge, because its two other
            // edges each cross at one of its ends.
            if (d[i] * d[j] > 0.0 || d[i] == d[j])
                continue;
            const double f = d[i] / (d[i] - d[j]);
            double* out = d[j] > d[i] ? rising : falling;
            bool& has = d[j] > d[i] ? hasRising : hasFalling;
            // A corner on the plane can make two edges cross in the same sense at the same point;
            // the first is enough.
            if (has)
                continue;
            for (int k = 0; k < 3; ++k)
                out[k] = piece.p[i][k] + f * (piece.p[j][k] - piece.p[i][k]);
            has = true;
        }
        // A corner touching the plane gives no piece of wall.
        if (!hasRising || !hasFalling || SamePoint(rising, falling))
            continue;
        double* ends[2] = {falling, rising};
        if ((falling[2] > hi && rising[2] > hi) || (falling[2] < lo && rising[2] < lo))
            continue;
        // The triangle is already clipped, but interpolation can round an end slightly past the
        // limit. It is brought back along the segment.
        for (int e = 0; e < 2; ++e) {
            double* p = ends[e];
            const double* q = ends[1 - e];
            if (p[2] > hi || p[2] < lo) {
                double moved[3];
                PointAtZ(q, p, p[2] > hi ? hi : lo, moved);
                p[0] = moved[0], p[1] = moved[1], p[2] = moved[2];
            }
        }
        // Dividing by the larger component keeps the parameter accurate, and it cannot be 0 since
        // planes without extent returned early.
        const bool alongY = std::fabs(dy) >= std::fabs(dx);
        auto param = [&](const double* p) {
            return float(alongY ? (p[1] - y0) / dy : (p[0] - x0) / dx);
        };
        const float tF = param(falling), tR = param(rising);
        float t1, t2, z1, z2;
        uint8_t kind;
        // For a triangle wound anticlockwise seen from above, the falling crossing comes first
        // along the line. With corners (0,0), (10,0), (5,10) and a line along +x at y = 5, it
        // falls at x = 2.5 and rises at 7.5: a floor. Reversed winding swaps the two.
        if (tF < tR) {
            kind = SEGMENT_FLOOR | (selected ? 0 : SEGMENT_DERIVED);
            t1 = tF, z1 = float(falling[2]), t2 = tR, z2 = float(rising[2]);
        } else {
            t1 = tF, z1 = float(falling[2]), t2 = tR, z2 = float(rising[2]);
            // Also reached by upright triangles, whose crossings share one parameter; those ends
            // are ordered by height.
            if (t2 < t1 || (t2 == t1 && z2 < z1))
                std::swap(t1, t2), std::swap(z1, z2);
            if (onSurface) {
                kind = SEGMENT_CEILING;
                // With newTrimmer off, a ceiling counts only if its surface owns the plane, and an
                // obstacle only for the two types tested below.
                if (!newTrimmer && !ownerSurface)
                    continue;
            } else {
                kind = SEGMENT_OBSTACLE;
                if (!newTrimmer && type != 21 && type != 27)
                    continue;
            }
        }
        if (t2 < 0.0f || t1 > 1.0f)
            continue;
        if (t1 < 0.0f) {
            if (t2 > 0.0f)
                z1 = InterpolateHeight(&plane, band, 0.0f, t1, z1, t2, z2);
            else
                z1 = z2;
            // A segment that merely touches an end of the wall shrinks to zero width here, and the
            // profile passes skip such segments.
            t1 = 0.0f;
        }
        if (t2 > 1.0f) {
            if (t1 < 1.0f)
                z2 = InterpolateHeight(&plane, band, 1.0f, t1, z1, t2, z2);
            else
                z2 = z1;
            t2 = 1.0f;
        }
        // Limiting the parameter changed the end heights, so the band is tested again.
        if ((z1 > hi && z2 > hi) || (z1 < lo && z2 < lo))
            continue;
        PlaneSegment s;
        s.kind = kind;
        s.source = source;
        s.x1 = t1, s.x2 = t2, s.z1 = z1, s.z2 = z2;
        AddSegment(plane.segments, s);
    }
}

void CutTriangleWithPlane(const TriangleContext& context, SupportPlane& plane)
{
    const bool foreign = context.foreign != 0;
    CutTriangle(plane, *context.triangle, context.surface, 0, context.selected, foreign);
    if (ActiveTransformation(plane)) {
        CutTriangle(plane, *context.triangle, context.surface, 1, context.selected, foreign);
        CutTriangle(plane, *context.triangle, context.surface, 2, context.selected, foreign);
    }
}

PlaneLineResult PlaneLineAtHeight(const SupportPlane& plane, const AngledTransformation& transformation, int mode,
                                  double height)
{
    PlaneLineResult r;
    double ex, ey;
    const int region = mode == 1 ? 1 : -1;
    PointAtHeight(plane.startX, plane.startY, transformation, height, region, r.startX, r.startY);
    PointAtHeight(double(plane.startX) + plane.dirX, double(plane.startY) + plane.dirY, transformation, height, region,
                  ex, ey);
    // The direction comes from the two moved ends, not from the plane, so a draft that scales the
    // line shows up in the length.
    r.dirX = ex - r.startX;
    r.dirY = ey - r.startY;
    r.length = std::hypot(r.dirX, r.dirY);
    return r;
}

// The factor by which the wall's line grows from height za to zb: lengths 200 and 150 give 0.75.
// It falls back to 1 for an upright wall, another mode or a line without length.
double AngledLengthRatio(const SupportPlane& plane, int mode, double za, double zb)
{
    const AngledTransformation* t = ActiveTransformation(plane);
    if (!t || (mode != 1 && mode != -1))
        return 1.0;
    const double la = PlaneLineAtHeight(plane, *t, mode, za).length;
    const double lb = PlaneLineAtHeight(plane, *t, mode, zb).length;
    return la > 0.0 ? lb / la : 1.0;
}
