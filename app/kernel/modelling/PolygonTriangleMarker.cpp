/*
 * Turns a screen contour into a set of mesh triangles by scan conversion. The setters store the
 * input, and UpdateRaster derives the rectangle that all later pixel positions are relative to.
 * Run has PreparePart project each part's points, sorts the triangles into bands and gives one
 * band at a time to WorkBand, which sets the parts' selected flags. ForEachPiece and ScanTriangle
 * lead from a triangle to its pixels in both the through and the visible mode. The markings are
 * touched only after the last band.
 */
#include "kernel/modelling/PolygonTriangleMarker.h"
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

using Projected = MMPoint3d<float>;
// The depth of a pixel that nothing has covered yet; a covering triangle must be strictly above it
// to be stored.
constexpr float kLowest = -FLT_MAX;
// Screen positions beyond this (times the raster scale) are refused before any rounding.
constexpr double kLargestCoordinate = 1e15;

// A raster position with its depth (larger is nearer the viewer).
struct Corner {
    double x, y, z;
};

// Calls pixel(index, depth) for every pixel of rows [y0, y1) and columns [0, w) whose centre
// lies in the triangle, the depth interpolated there; a triangle of no area covers nothing.
template <class Pixel>
void ScanTriangle(Corner a, Corner b, Corner c, int64_t y0, int64_t y1, int64_t w, Pixel&& pixel)
{
    // Sorts the corners by y, then x. Each edge is then interpolated from its lower-sorted end, so
    // two triangles sharing an edge compute the same crossing, and the half-open spans on either
    // side neither overlap nor leave a gap.
    if (b.y < a.y || (b.y == a.y && b.x < a.x))
        std::swap(a, b);
    if (c.y < a.y || (c.y == a.y && c.x < a.x))
        std::swap(a, c);
    if (c.y < b.y || (c.y == b.y && c.x < b.x))
        std::swap(b, c);
    // A triangle without height would divide by zero below.
    if (!(c.y > a.y))
        return;
    // Rows whose centre lies in [top, bottom).
    const int64_t first = std::max<int64_t>(y0, int64_t(std::ceil(a.y - 0.5)));
    // A triangle from y 1.2 to 3.5 covers rows 1 and 2: ceil(0.7) is 1 and ceil(3.0) is 3, so row
    // 3, whose centre lies exactly on the end, is left to the triangle that continues there.
    const int64_t last = std::min<int64_t>(y1, int64_t(std::ceil(c.y - 0.5)));
    for (int64_t row = first; row < last; ++row) {
        const double yc = double(row) + 0.5;
        const double tl = (yc - a.y) / (c.y - a.y);
        double xl = a.x + tl * (c.x - a.x), dl = a.z + tl * (c.z - a.z);
        double xr, dr;
        // The long edge a-c bounds every row on one side; the other side is a-b down to b's height
        // and b-c from there on.
        if (yc < b.y) {
            const double t = (yc - a.y) / (b.y - a.y);
            xr = a.x + t * (b.x - a.x);
            dr = a.z + t * (b.z - a.z);
        } else {
            const double t = c.y > b.y ? (yc - b.y) / (c.y - b.y) : 1.0;
            xr = b.x + t * (c.x - b.x);
            dr = b.z + t * (c.z - b.z);
        }
        // The middle corner may lie on either side of the long edge, so the ends are ordered here,
        // each together with its depth.
        if (xr < xl) {
            std::swap(xl, xr);
            std::swap(dl, dr);
        }
        // Pixels whose centre lies in [left, right).
        const int64_t from = std::max<int64_t>(0, int64_t(std::ceil(xl - 0.5)));
        const int64_t to = std::min<int64_t>(w, int64_t(std::ceil(xr - 0.5)));
        if (from >= to)
            continue;
        const double slope = xr > xl ? (dr - dl) / (xr - xl) : 0.0;
        // The index counts from y0, so it addresses a band's buffers and not the whole raster.
        int64_t index = (row - y0) * w + from;
        for (int64_t i = from; i < to; ++i, ++index)
            pixel(index, dl + (double(i) + 0.5 - xl) * slope);
    }
}

// Callers use only the sign and the ratio of two values, so a plane whose normal is no longer of
// unit length in part coordinates still works.
double PlaneValue(const std::array<double, 4>& p, const MMPoint3d<double>& x)
{
    return p[0] * x.x + p[1] * x.y + p[2] * x.z + p[3];
}

// The part of the convex polygon where the plane's value is not negative.
void ClipPolygon(std::vector<MMPoint3d<double>>& polygon, const std::array<double, 4>& plane,
                 std::vector<MMPoint3d<double>>& scratch)
{
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const MMPoint3d<double>& p = polygon[i];
        const MMPoint3d<double>& q = polygon[(i + 1) % n];
        const double vp = PlaneValue(plane, p), vq = PlaneValue(plane, q);
        if (vp >= 0)
            scratch.push_back(p);
        // The signs differ here, so vp - vq cannot be zero. With values 3 and -1 the cut lies at t
        // = 3 / 4 of the way from p to q. A corner exactly on the plane may be stored twice, which
        // only makes a piece without area.
        if ((vp >= 0) != (vq >= 0)) {
            const double t = vp / (vp - vq);
            scratch.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)});
        }
    }
    polygon.swap(scratch);
}

} // namespace

// One part's input and what PreparePart derives from it for a run. The mesh and the marking are
// plain pointers that this struct does not own, so both must live until Run has finished.
struct PolygonTriangleMarker::Part {
    MStlBase* mesh = nullptr;
    IStlMarkTriangles* marking = nullptr;
    MMTransformMatrix placement;
    MMTransformMatrix combined; // part to screen
    // Stays at this default when PreparePart finds no usable inverse of the combined matrix; the
    // same holds for the depth scale.
    double viewDirection[3] = {0, 0, -1};
    double depthScale = 1;
    double offsetX = 0, offsetY = 0, scale = 1;
    bool candidate = true;
    std::vector<std::array<double, 4>> planes; // in part coordinates
    // selected[k] belongs to triangles[k]; that k is the ordinal by which bands and records refer
    // to a triangle.
    std::vector<MStlTriangle*> triangles;
    std::vector<uint8_t> selected;
    // Exists only from PreparePart to the end of Run, and At must not be called outside that time.
    std::unique_ptr<MDataMask<MStlPoint, Projected>> projected;

    Corner Project(const MMPoint3d<double>& p) const
    {
        MMPoint3d<double> s;
        combined.Transform(s, p, false);
        return {scale * s.x + offsetX, scale * s.y + offsetY, s.z * depthScale};
    }
    // Triangles that meet in a point read the same stored position, so their shared edges match
    // exactly.
    Corner At(const MStlPoint* p) const
    {
        const Projected& q = projected->GetInfo(*p);
        return {q.x, q.y, q.z};
    }
    // The normal and the view direction are both in part coordinates. A triangle seen exactly
    // edge-on gives 0 and counts as facing away.
    bool FacesAway(const MStlTriangle* t) const
    {
        return double(t->normal[0]) * viewDirection[0] + double(t->normal[1]) * viewDirection[1] +
                   double(t->normal[2]) * viewDirection[2] >=
               0;
    }
    // Calls piece(a, b, c) for each projected triangle that stands for t: t itself, or the
    // fan of what the clip planes leave of it; `clipped` tells which.
    template <class Piece>
    void ForEachPiece(const MStlTriangle* t, bool& clipped, Piece&& piece) const
    {
        clipped = false;
        if (!planes.empty()) {
            const MMPoint3d<double> corners[3] = {{double(t->points[0]->x), double(t->points[0]->y), double(t->points[0]->z)},
                                                  {double(t->points[1]->x), double(t->points[1]->y), double(t->points[1]->z)},
                                                  {double(t->points[2]->x), double(t->points[2]->y), double(t->points[2]->z)}};
            for (size_t k = 0; k < planes.size(); ++k) {
                const double v[3] = {PlaneValue(planes[k], corners[0]), PlaneValue(planes[k], corners[1]),
                                     PlaneValue(planes[k], corners[2])};
                // This test must come before the next one: a triangle lying in the plane has three
                // zeros and is kept, while one that merely touches the plane from the cut side is
                // dropped.
                if (v[0] >= 0 && v[1] >= 0 && v[2] >= 0)
                    continue;
                if (v[0] <= 0 && v[1] <= 0 && v[2] <= 0)
                    return;
                // Set before the first piece is passed on, because WorkBand copies the flag into
                // its record from inside the callback.
                clipped = true;
                // The planes before k left all three corners in place, so clipping can start at k.
                // The result is convex, which lets a fan from its first corner cover it: one plane
                // cutting a triangle leaves at most four corners, thus two pieces.
                std::vector<MMPoint3d<double>> polygon(corners, corners + 3), scratch;
                for (size_t m = k; m < planes.size() && polygon.size() >= 3; ++m)
                    ClipPolygon(polygon, planes[m], scratch);
                if (polygon.size() < 3)
                    return;
                const Corner first = Project(polygon[0]);
                Corner previous = Project(polygon[1]);
                for (size_t i = 2; i < polygon.size(); ++i) {
                    const Corner next = Project(polygon[i]);
                    piece(first, previous, next);
                    previous = next;
                }
                return;
            }
        }
        piece(At(t->points[0]), At(t->points[1]), At(t->points[2]));
    }
};

// The working state of one band. Run reuses a single object for all bands: the active list carries
// over from band to band, while the buffers are refilled for each one that needs them.
struct PolygonTriangleMarker::Band {
    int64_t y0 = 0, y1 = 0, w = 0;
    struct Ref {
        uint32_t part;
        uint32_t ordinal;
        uint32_t lastBand;
    };
    // Stands for a candidate triangle that covers at least one inside pixel of the current band,
    // whether it is in front there or not.
    struct Record {
        uint32_t part;
        uint32_t ordinal;
        bool clipped;
        bool selected;
    };
    std::vector<Ref> active;
    std::vector<uint8_t> inside;
    std::vector<float> depth;
    std::vector<uint32_t> record; // 0 none, else a record's index + 1
    std::vector<Record> records;
};

// A scale that is not finite and positive falls back to 5, and an unusable tolerance to 0. The
// tolerance is rounded to a whole internal unit, and the unit factor is read once here, so
// changing it later does not affect this marker.
PolygonTriangleMarker::PolygonTriangleMarker(double rasterScale, double toleranceMm)
    : m_scale(std::isfinite(rasterScale) && rasterScale > 0 ? rasterScale : 5.0),
      m_tolerance(std::isfinite(toleranceMm) && toleranceMm >= 0
                      ? double(std::llround(toleranceMm * StdBase::MInternalUnits::Get()))
                      : 0.0)
{
}

// Defined here because destroying the parts needs the complete Part, which the header only
// declares.
PolygonTriangleMarker::~PolygonTriangleMarker() = default;

void PolygonTriangleMarker::SetContour(const std::vector<MMPoint2d<double>>& points)
{
    // The screen points are kept so that SetPolyline can rebuild the raster from them; the two
    // setters may come in either order.
    m_screen = points;
    UpdateRaster();
}

void PolygonTriangleMarker::SetPolyline(bool polyline, double screenWidth)
{
    m_polyline = polyline;
    m_screenWidth = screenWidth;
    UpdateRaster();
}

void PolygonTriangleMarker::UpdateRaster()
{
    m_contour.clear();
    m_rect = RasterRect{};
    m_contourValid = true;
    m_halfWidth = 0;
    if (m_polyline) {
        // Half the screen width, truncated, in raster pixels, truncated.
        const double half = std::isfinite(m_screenWidth) && m_screenWidth > 0 ? std::trunc(m_screenWidth / 2) : 0.0;
        // A screen width of 5 at scale 5 gives trunc(2.5) = 2 and then 10 raster pixels. The limit
        // is checked before the conversion to 32 bits.
        const double pixels = std::trunc(half * m_scale);
        if (pixels > double(kMaxRasterSide))
            m_contourValid = false;
        else
            m_halfWidth = int32_t(pixels);
    }
    // Without points the rectangle stays a single pixel and no contour is stored, so a run covers
    // nothing; unless the width was refused, it still returns true.
    if (m_screen.empty())
        return;
    std::vector<MMPoint2d<int64_t>> raster;
    raster.reserve(m_screen.size());
    for (const MMPoint2d<double>& p : m_screen) {
        const double x = std::floor(m_scale * p.x), y = std::floor(m_scale * p.y);
        // Written as a negated comparison so that NaN is refused too. The limit also keeps the
        // conversion to 64 bits and the later differences in range.
        if (!(std::fabs(x) <= kLargestCoordinate && std::fabs(y) <= kLargestCoordinate)) {
            m_contourValid = false;
            return;
        }
        raster.push_back({int64_t(x), int64_t(y)});
    }
    m_rect = {raster[0].x, raster[0].y, raster[0].x, raster[0].y};
    for (const auto& p : raster) {
        m_rect.minX = std::min(m_rect.minX, p.x);
        m_rect.minY = std::min(m_rect.minY, p.y);
        m_rect.maxX = std::max(m_rect.maxX, p.x);
        m_rect.maxY = std::max(m_rect.maxY, p.y);
    }
    // The widening must precede the subtraction below: with a leftmost point at 20 and a half
    // width of 10, the rectangle starts at 10 and the point becomes 10, which leaves room for its
    // disc.
    m_rect.minX -= m_halfWidth;
    m_rect.minY -= m_halfWidth;
    m_rect.maxX += m_halfWidth;
    m_rect.maxY += m_halfWidth;
    for (const auto& p : raster)
        m_contour.push_back({p.x - m_rect.minX, p.y - m_rect.minY});
}

void PolygonTriangleMarker::AddClipPlane(const double plane[4])
{
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(plane[3]))
        return;
    // The fourth value is divided as well, so the plane stays where it was: {0, 0, 2, -6} becomes
    // {0, 0, 1, -3}, still at z = 3.
    m_planes.push_back({plane[0] / length, plane[1] / length, plane[2] / length, plane[3] / length});
}

void PolygonTriangleMarker::AddPart(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                                    IStlMarkTriangles* marking)
{
    auto part = std::make_unique<Part>();
    part->mesh = mesh;
    part->marking = marking;
    part->placement = placement;
    part->combined = placement;
    part->combined.PreMultiply(view);
    m_parts.push_back(std::move(part));
}

void PolygonTriangleMarker::PreparePart(Part& part) const
{
    // Cleared before the mesh test, so that a part without a mesh offers Run no triangles.
    part.triangles.clear();
    part.selected.clear();
    if (!part.mesh)
        return;
    if (!part.marking)
        part.marking = &part.mesh->GetMarking();
    // This order fixes the ordinals, and with them which triangle wins when depths are equal.
    part.mesh->ForEachTriangle([&part](MStlTriangle* t) { part.triangles.push_back(t); });
    part.selected.assign(part.triangles.size(), 0);

    // The view direction in part coordinates; its length tells how many screen depth units
    // one part unit along it makes, so that depths come out in part units.
    MMPoint3d<double> direction;
    // If the combined matrix enlarges everything four times, the direction comes back with length
    // 0.25, and a screen depth difference of 8 becomes 2 part units. Only this makes depths
    // comparable with the tolerance.
    if (part.combined.InverseTransform(direction, MMPoint3d<double>(0, 0, -1), true)) {
        const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (length >= std::ldexp(1.0, -26) && std::isfinite(length)) {
            part.viewDirection[0] = direction.x / length;
            part.viewDirection[1] = direction.y / length;
            part.viewDirection[2] = direction.z / length;
            part.depthScale = length;
        }
    }
    part.scale = m_scale;
    // Contour points are floored to pixel indices, while a pixel's centre lies at its index plus
    // 0.5. With minX = 100, a scaled position of 103.0 becomes 3.5, the centre of pixel 3, where
    // the contour would put it too.
    part.offsetX = 0.5 - double(m_rect.minX);
    part.offsetY = 0.5 - double(m_rect.minY);

    // World planes into part coordinates: n . (P x) + d.
    part.planes.clear();
    const double* m = part.placement.matrix;
    for (const auto& p : m_planes) {
        // Column 3 holds the placement's shift. For a part moved by 5 along z, the plane {0, 0, 1,
        // -3} gets 5 - 3 = 2 as its last value: part z from -2 up is kept, which is world z from 3
        // up.
        std::array<double, 4> q;
        for (int j = 0; j < 4; ++j)
            q[size_t(j)] = p[0] * m[0 * 4 + j] + p[1] * m[1 * 4 + j] + p[2] * m[2 * 4 + j] + (j == 3 ? p[3] : 0.0);
        part.planes.push_back(q);
    }

    part.projected = std::make_unique<MDataMask<MStlPoint, Projected>>(&part.mesh->GetMasks(), Projected());
    for (MStlPoint* p = part.mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        const Corner c = part.Project({double(p->x), double(p->y), double(p->z)});
        part.projected->SetInfo(*p, Projected(float(c.x), float(c.y), float(c.z)));
    }
}

void PolygonTriangleMarker::FillCoverage(int64_t y0, int64_t y1, std::vector<uint8_t>& inside) const
{
    const int64_t w = m_rect.maxX - m_rect.minX + 1;
    inside.assign(size_t(w * (y1 - y0)), 0);
    // Both ends are inclusive and are cut to the raster's width. Spans may overlap, since they
    // only ever write 1.
    const auto fill = [&](int64_t row, int64_t from, int64_t to) {
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, w - 1);
        if (from <= to)
            std::fill(inside.begin() + (row - y0) * w + from, inside.begin() + (row - y0) * w + to + 1, uint8_t(1));
    };
    const size_t n = m_contour.size();
    if (!m_polyline) {
        // Even-odd at pixel centres, over the edges that reach these rows.
        struct Edge {
            double x0, y0, x1, y1;
        };
        std::vector<Edge> edges;
        for (size_t i = 0; i < n; ++i) {
            const auto& p = m_contour[i];
            const auto& q = m_contour[(i + 1) % n];
            // Contour points are whole numbers and row centres lie at halves, so no centre passes
            // through a vertex and no crossing is counted twice. Horizontal edges cross no centre
            // at all.
            if (p.y == q.y || std::max(p.y, q.y) < y0 || std::min(p.y, q.y) >= y1)
                continue;
            edges.push_back({double(p.x), double(p.y), double(q.x), double(q.y)});
        }
        std::vector<double> xs;
        for (int64_t row = y0; row < y1 && !edges.empty(); ++row) {
            const double yc = double(row) + 0.5;
            xs.clear();
            for (const Edge& e : edges)
                if ((e.y0 <= yc && yc < e.y1) || (e.y1 <= yc && yc < e.y0))
                    xs.push_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
            std::sort(xs.begin(), xs.end());
            // Crossings pair up into inside spans, so an area enclosed twice is outside again.
            // Crossings at 2.5 and 6.0 fill pixels 3 to 5: a centre exactly on the left crossing
            // is left out, one exactly on the right is taken.
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                fill(row, int64_t(std::floor(xs[k] - 0.5)) + 1, int64_t(std::floor(xs[k + 1] - 0.5)));
        }
        return;
    }
    // A polyline: a disc of the half width round every vertex and a band of it along every
    // segment, on the pixels' own positions.
    const int64_t r = m_halfWidth;
    for (size_t i = 0; i < n; ++i) {
        const auto& v = m_contour[i];
        for (int64_t row = std::max(y0, v.y - r); row < std::min(y1, v.y + r + 1); ++row) {
            const int64_t dy = row - v.y;
            // The root is only a first guess, which the two loops correct in whole numbers. With r
            // = 10 and dy = 6 the remainder is 64, so dx is 8 and the row gets 17 pixels.
            int64_t dx = int64_t(std::sqrt(double(r * r - dy * dy)));
            while (dx * dx > r * r - dy * dy)
                --dx;
            while ((dx + 1) * (dx + 1) <= r * r - dy * dy)
                ++dx;
            fill(row, v.x - dx, v.x + dx);
        }
    }
    // The last point is not joined to the first; a polyline of one point is just its disc.
    for (size_t i = 0; i + 1 < n; ++i) {
        const auto& a = m_contour[i];
        const auto& b = m_contour[i + 1];
        const double dx = double(b.x - a.x), dy = double(b.y - a.y);
        const double l2 = dx * dx + dy * dy;
        // Two equal points would leave the column unbounded in both conditions below, and their
        // disc is already drawn.
        if (l2 == 0)
            continue;
        const double reach = double(r) * std::sqrt(l2);
        for (int64_t row = std::max(y0, std::min(a.y, b.y) - r); row < std::min(y1, std::max(a.y, b.y) + r + 1); ++row) {
            const double ry = double(row - a.y);
            // Pixel i: |(i - ax) dy - ry dx| <= reach and 0 <= (i - ax) dx + ry dy <= l2.
            double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
            const auto within = [&](double coefficient, double constant, double low, double high) {
                // The condition does not depend on the column, so it admits the whole row or none
                // of it. The empty range 1 to 0 stays empty, since a later call can only narrow
                // it.
                if (coefficient == 0) {
                    if (constant < low || constant > high)
                        lo = 1, hi = 0;
                    return;
                }
                double p = (low - constant) / coefficient, q = (high - constant) / coefficient;
                if (p > q)
                    std::swap(p, q);
                lo = std::max(lo, p);
                hi = std::min(hi, q);
            };
            // For a segment from (0, 0) to (30, 40) with r = 10, reach is 500 and l2 is 2500. In
            // row 20 the first condition gives columns 2.5 to 27.5 and the second -26.7 to 56.7,
            // so pixels 3 to 27 are filled.
            within(dy, -ry * dx, -reach, reach);
            within(dx, ry * dy, 0, l2);
            if (lo <= hi)
                fill(row, a.x + int64_t(std::ceil(lo)), a.x + int64_t(std::floor(hi)));
        }
    }
}

bool PolygonTriangleMarker::IsInside(int64_t x, int64_t y) const
{
    const int64_t w = m_rect.maxX - m_rect.minX + 1, h = m_rect.maxY - m_rect.minY + 1;
    if (!m_contourValid || x < 0 || y < 0 || x >= w || y >= h || w > kMaxRasterSide)
        return false;
    // Computes the coverage of one whole row for each call, through the same function a run uses.
    std::vector<uint8_t> row;
    FillCoverage(y, y + 1, row);
    return row[size_t(x)] != 0;
}

bool PolygonTriangleMarker::Run()
{
    m_changed = 0;
    m_bands = 0;
    const int64_t w = m_rect.maxX - m_rect.minX + 1, h = m_rect.maxY - m_rect.minY + 1;
    // Both sides are tested before they are multiplied, so the product stays within 2^40.
    // Returning here leaves the parts and their markings untouched.
    if (!m_contourValid || w > kMaxRasterSide || h > kMaxRasterSide || w * h > kMaxRasterPixels)
        return false;
    for (auto& part : m_parts)
        PreparePart(*part);

    // Each triangle that reaches the raster waits in the band of its top row and stays
    // active down to the band of its bottom row.
    const int64_t rows = std::max<int64_t>(1, kBandPixels / w);
    // Rounds up, so the last band may be shorter. A raster 1000 wide and 10000 high gets 4194 rows
    // a band, hence 3 bands, the last of 1612 rows.
    const int64_t bands = (h + rows - 1) / rows;
    std::vector<std::vector<Band::Ref>> starting(static_cast<size_t>(bands));
    for (uint32_t p = 0; p < m_parts.size(); ++p) {
        const Part& part = *m_parts[p];
        for (uint32_t k = 0; k < part.triangles.size(); ++k) {
            const MStlTriangle* t = part.triangles[k];
            // An invisible triangle is neither chosen nor hides anything.
            if (!t->IsVisible())
                continue;
            const Corner c[3] = {part.At(t->points[0]), part.At(t->points[1]), part.At(t->points[2])};
            // One infinite or NaN term makes the whole sum non-finite, so a single test covers all
            // six values.
            if (!std::isfinite(c[0].x + c[0].y + c[1].x + c[1].y + c[2].x + c[2].y))
                continue;
            const double minX = std::min({c[0].x, c[1].x, c[2].x}), maxX = std::max({c[0].x, c[1].x, c[2].x});
            const double minY = std::min({c[0].y, c[1].y, c[2].y}), maxY = std::max({c[0].y, c[1].y, c[2].y});
            if (maxX <= 0 || minX >= double(w) || maxY <= 0 || minY >= double(h))
                continue;
            const int64_t top = std::clamp<int64_t>(int64_t(std::floor(minY)), 0, h - 1);
            const int64_t bottom = std::clamp<int64_t>(int64_t(std::floor(maxY)), 0, h - 1);
            // Filled in part and then mesh order, so each list is already sorted as the merge
            // below requires.
            starting[size_t(top / rows)].push_back({p, k, uint32_t(bottom / rows)});
        }
    }

    Band band;
    band.w = w;
    std::vector<Band::Ref> merged;
    const auto before = [](const Band::Ref& a, const Band::Ref& b) {
        return a.part != b.part ? a.part < b.part : a.ordinal < b.ordinal;
    };
    for (int64_t b = 0; b < bands; ++b) {
        // Parts in the order they came, each in its mesh order: equal depths keep the first.
        merged.clear();
        std::merge(band.active.begin(), band.active.end(), starting[size_t(b)].begin(), starting[size_t(b)].end(),
                   std::back_inserter(merged), before);
        // Swapping with an empty vector gives the memory back, which clearing would not.
        std::vector<Band::Ref>().swap(starting[size_t(b)]);
        // Removal keeps the order of what remains, so the active list is still sorted for the next
        // merge.
        merged.erase(std::remove_if(merged.begin(), merged.end(), [b](const Band::Ref& r) { return int64_t(r.lastBand) < b; }),
                     merged.end());
        band.active.swap(merged);
        band.y0 = b * rows;
        band.y1 = std::min(h, band.y0 + rows);
        WorkBand(band);
        ++m_bands;
    }

    // A triangle can be chosen in several bands, but its flag is one, so it is marked and counted
    // once. The count includes triangles that were already in the wanted state.
    for (auto& part : m_parts) {
        for (size_t k = 0; k < part->triangles.size(); ++k) {
            if (!part->selected[k])
                continue;
            if (m_mark)
                part->marking->Mark(part->triangles[k]);
            else
                part->marking->Unmark(part->triangles[k]);
            ++m_changed;
        }
        part->projected.reset();
        std::vector<MStlTriangle*>().swap(part->triangles);
        std::vector<uint8_t>().swap(part->selected);
    }
    return true;
}

void PolygonTriangleMarker::WorkBand(Band& band)
{
    const int64_t w = band.w, y0 = band.y0, y1 = band.y1;
    FillCoverage(y0, y1, band.inside);
    // A band without inside pixels can choose nothing, so its triangles are not scanned.
    if (std::find(band.inside.begin(), band.inside.end(), uint8_t(1)) == band.inside.end())
        return;
    const std::vector<uint8_t>& inside = band.inside;

    // Hidden triangles count here, so no depth is needed: one inside pixel is enough, and a
    // triangle chosen in an earlier band is skipped.
    if (m_through) {
        for (const Band::Ref& ref : band.active) {
            Part& part = *m_parts[ref.part];
            const MStlTriangle* t = part.triangles[ref.ordinal];
            if (part.selected[ref.ordinal] || !part.candidate || (m_frontOnly && part.FacesAway(t)))
                continue;
            bool clipped = false, covers = false;
            part.ForEachPiece(t, clipped, [&](const Corner& a, const Corner& b, const Corner& c) {
                ScanTriangle(a, b, c, y0, y1, w, [&](int64_t i, double) { covers = covers || inside[size_t(i)]; });
            });
            if (covers)
                part.selected[ref.ordinal] = 1;
        }
        return;
    }

    const size_t n = size_t(w * (y1 - y0));
    band.depth.assign(n, kLowest);
    band.record.assign(n, 0);
    band.records.clear();
    for (const Band::Ref& ref : band.active) {
        const Part& part = *m_parts[ref.part];
        const MStlTriangle* t = part.triangles[ref.ordinal];
        // A triangle that may not be chosen is still scanned, because it hides what lies behind
        // it.
        const bool candidate = part.candidate && !(m_frontOnly && part.FacesAway(t));
        uint32_t rec = 0;
        bool clipped = false;
        part.ForEachPiece(t, clipped, [&](const Corner& a, const Corner& b, const Corner& c) {
            ScanTriangle(a, b, c, y0, y1, w, [&](int64_t i, double d) {
                if (!inside[size_t(i)])
                    return;
                // The record is made at the first inside pixel even if something else is in front
                // there, as the triangle may still lie within the tolerance. All pieces of a
                // triangle share it.
                if (candidate && !rec) {
                    band.records.push_back({ref.part, ref.ordinal, clipped, false});
                    rec = uint32_t(band.records.size());
                }
                // Strictly greater, so at equal depth the earlier triangle stays. A front triangle
                // that is no candidate writes 0 and thereby removes the candidate behind it from
                // the pixel.
                if (float(d) > band.depth[size_t(i)]) {
                    band.depth[size_t(i)] = float(d);
                    band.record[size_t(i)] = candidate ? rec : 0;
                }
            });
        });
    }

    // The front-most candidate of every inside pixel is chosen; then each pixel keeps the
    // depth that a triangle must reach there to count as visible.
    const float tolerance = float(m_tolerance);
    // Needs the finished depth buffer, so it cannot be joined with the scan above. With a front
    // depth of 12.0 and a tolerance of 0.5, the pixel then admits any depth from 11.5 up.
    for (size_t i = 0; i < n; ++i) {
        if (!inside[i])
            continue;
        if (band.record[i])
            band.records[band.record[i] - 1].selected = true;
        band.depth[i] -= tolerance;
    }
    for (Band::Record& r : band.records) {
        Part& part = *m_parts[r.part];
        if (r.selected || part.selected[r.ordinal])
            continue;
        const MStlTriangle* t = part.triangles[r.ordinal];
        // A corner on an inside pixel where it is visible decides at once; three hidden
        // corners decide against; otherwise the triangle is scanned again.
        int hidden = 0;
        // The corners of a clipped triangle may themselves be cut away, so they prove nothing and
        // it goes straight to the scan.
        if (!r.clipped) {
            for (int k = 0; k < 3 && !r.selected; ++k) {
                const Corner c = part.At(t->points[k]);
                const double fx = std::floor(c.x), fy = std::floor(c.y);
                // Corners outside this band have no depth here and count neither for nor against.
                if (!(fx >= 0 && fx < double(w) && fy >= double(y0) && fy < double(y1)))
                    continue;
                const size_t i = size_t((int64_t(fy) - y0) * w + int64_t(fx));
                // A pixel no triangle covered says nothing about what stands in front there.
                if (!inside[i] || band.depth[i] == kLowest - tolerance)
                    continue;
                if (band.depth[i] <= float(c.z))
                    r.selected = true;
                else
                    ++hidden;
            }
        }
        // A triangle that is in front at some inside pixel was chosen above already, so three
        // hidden corners can only rule out one that lies behind the front everywhere in this band.
        if (!r.selected && hidden < 3) {
            bool clipped = false;
            part.ForEachPiece(t, clipped, [&](const Corner& a, const Corner& b, const Corner& c) {
                ScanTriangle(a, b, c, y0, y1, w, [&](int64_t i, double d) {
                    if (inside[size_t(i)] && band.depth[size_t(i)] <= float(d))
                        r.selected = true;
                });
            });
        }
    }
    // Records last for one band only; the parts' flags carry the result on to later bands and to
    // the marking in Run.
    for (const Band::Record& r : band.records)
        if (r.selected)
            m_parts[r.part]->selected[r.ordinal] = 1;
}
