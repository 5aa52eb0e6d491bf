/*
 * Cuts a round beam, a cone with a spherical cap at each end, with a horizontal plane and delivers
 * the outlines as integer contours. Slice maps the plane into a local frame with the beam's axis
 * on X, BuildOutline samples cross-sections through SectionAt and RadiusAt, and AddContour maps
 * the points back to world coordinates. ComputeZExtent has to run after the ends or the placement
 * change, because the frame, the box and the slices rest on the placed ends it computes. Slice
 * keeps its current plane in a member, so one object can't serve two slices at the same time.
 */
#include "slicing/slicer/SlicerStlGraphEdge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/VectorMath.h"
#include "slicing/slicer/MSliceTargets.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
// Points of one circle, and sections of one outline: far beyond any tolerance of a unit.
constexpr double MAX_CIRCLE_POINTS = 1 << 20;
constexpr size_t MAX_SECTIONS = size_t(1) << 20;

int32_t Truncated(double v)
{
    int32_t out = 0;
    TruncateToInt32(v, out);
    return out;
}

// Chord of a circle of radius r whose sagitta is the tolerance n (r / 10 for small circles).
double Chord(double r, double n) { return r > n ? std::sqrt(8 * n * r - 4 * n * n) : r / 10; }

// The cross product's length is the parallelogram's area, so dividing by the base gives the
// height. When a and b coincide there is no line, and the distance to a is used.
double DistanceToLine(const MMPoint3d<double>& p, const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    const MMPoint3d<double> d = b - a;
    const double length = VectorLength(d);
    if (length < geo::kZeroLength)
        return VectorLength(p - a);
    return VectorLength(Cross(p - a, d)) / length;
}

} // namespace

// The crossing points of the plane with the beam's circle at one axial position: none, one
// (tangent) or two. Point needs a count of at least 1, because with 0 the index would be -1.
struct SlicerStlGraphEdge::Section {
    double x = 0;
    int count = 0;
    MMPoint3d<double> points[2];
    // A one-point section pairs its point with both of another section's.
    const MMPoint3d<double>& Point(int k) const { return points[std::min(k, count - 1)]; }
};

void SlicerStlGraphEdge::SetDiameters(int32_t first, int32_t second)
{
    m_d1 = first;
    m_d2 = second;
    // Dividing by 2.0 keeps the half of an odd diameter: 5 gives 2.5.
    m_r1 = first / 2.0;
    m_r2 = second / 2.0;
}

void SlicerStlGraphEdge::SetEnds(const MMPoint3d<double>& first, const MMPoint3d<double>& second)
{
    m_meshA = m_a = first;
    m_meshB = m_b = second;
    m_frameValid = false;
}

void SlicerStlGraphEdge::ComputeZExtent()
{
    // Starting again from the mesh ends keeps repeated calls from applying the placement twice.
    m_a = m_meshA;
    m_b = m_meshB;
    if (m_placement) {
        m_placement->Transform(m_a, m_meshA, false);
        m_placement->Transform(m_b, m_meshB, false);
    }
    m_frameValid = false;
    if (m_b.z > m_a.z) {
        m_zmin = Truncated(m_a.z - m_r1);
        m_zmax = Truncated(m_b.z + m_r2);
    } else {
        m_zmin = Truncated(m_b.z - m_r2);
        m_zmax = Truncated(m_a.z + m_r1);
    }
}

void SlicerStlGraphEdge::ComputeLocalFrame()
{
    MMPoint3d<double> u = m_b - m_a;
    const double length = VectorLength(u);
    // Ends that coincide give no direction; any axis will do then, and the length becomes 0.
    if (length < geo::kZeroLength)
        u = {1, 0, 0};
    else
        u = u / length;
    MMPoint3d<double> v;
    PerpendicularVector(u, v);
    const MMPoint3d<double> w = Cross(u, v);
    // The rows are the axes u, v, w, and the last column moves A to the origin. A point p thus
    // gets the local coordinates u.(p - A), v.(p - A), w.(p - A), which puts B at (length, 0, 0).
    const double m[16] = {u.x, u.y, u.z, -DotProduct(u, m_a), v.x, v.y, v.z, -DotProduct(v, m_a),
                          w.x, w.y, w.z, -DotProduct(w, m_a), 0,   0,   0,   1};
    m_frame.SetMatrix(m);
    m_localA = {0, 0, 0};
    m_localB = {length < geo::kZeroLength ? 0.0 : length, 0, 0};
    // The world Z axis seen from the beam.
    m_plane.normal = {u.z, v.z, w.z};
    m_frameValid = true;
}

// The profile joins without a step at both ends: sqrt(r1^2 - 0) is r1 at x = 0, and x = length
// gives r2. With r1 = 300, r2 = 100 and length 1000, x = 500 gives 200. Outside the caps the
// radius is 0.
double SlicerStlGraphEdge::RadiusAt(double x) const
{
    const double length = m_localB.x;
    if (x < -m_r1)
        return 0;
    if (x < 0)
        return std::sqrt(std::max(0.0, m_r1 * m_r1 - x * x));
    if (x < length)
        return m_r1 + (m_r2 - m_r1) * x / length;
    if (x < length + m_r2)
        return std::sqrt(std::max(0.0, m_r2 * m_r2 - (x - length) * (x - length)));
    return 0;
}

// X and Y come from the placed ends, Z from the last ComputeZExtent, which therefore has to run
// first.
void SlicerStlGraphEdge::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                        int32_t& maxZ)
{
    auto range = [this](double a, double b, int32_t& lo, int32_t& hi) {
        if (b > a) {
            lo = Truncated(a - m_r1);
            hi = Truncated(b + m_r2);
        } else {
            lo = Truncated(b - m_r2);
            hi = Truncated(a + m_r1);
        }
    };
    range(m_a.x, m_b.x, minX, maxX);
    range(m_a.y, m_b.y, minY, maxY);
    minZ = m_zmin;
    maxZ = m_zmax;
}

bool SlicerStlGraphEdge::Slice(ContextSlice& context)
{
    if (!context.target)
        return false;
    if (!m_frameValid)
        ComputeLocalFrame();
    // The normal depends on the frame alone, but this point depends on the layer, so it is set
    // again for each slice before BuildOutline reads it.
    m_frame.Transform(m_plane.point, MMPoint3d<double>(0, 0, context.layerZRange.reportedValue), false);
    M2DSliceContourLayer outlines;
    BuildOutline(outlines);
    if (!outlines.head)
        return true;
    // Every outline clockwise.
    for (M2DSliceContour* c = outlines.head; c; c = c->next) {
        MSliceOrientationSum sum;
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            sum.Add(p->x, p->y);
        if (sum.Sign() < 0)
            c->Reverse();
    }
    M2DSliceContoursAccess target = context.target->EditContours();
    // Each contour is unlinked before it is appended, so it is not in two lists at once.
    while (M2DSliceContour* c = outlines.head) {
        outlines.UnlinkContour(c);
        target->AppendContour(c);
    }
    return true;
}

// The smaller root comes first, and which coordinate is solved depends on the normal alone. So
// points[0] stays on the same side of the outline in all sections, and BuildOutline relies on that
// to join them.
SlicerStlGraphEdge::Section SlicerStlGraphEdge::SectionAt(double x) const
{
    Section s;
    s.x = x;
    const MMPoint3d<double>& n = m_plane.normal;
    const double d = -DotProduct(n, m_plane.point);
    const double r = RadiusAt(x);
    // The circle y^2 + z^2 = r^2 against ny y + nz z = k, solved for the coordinate whose
    // normal component is the smaller.
    const double k = -(n.x * x + d);
    const double a = n.y * n.y + n.z * n.z;
    // The plane is perpendicular to the axis: it holds the whole circle or none of it, so there
    // are no crossing points.
    if (a == 0)
        return s;
    const double disc = a * r * r - k * k;
    if (disc < 0)
        return s;
    const bool solveY = std::fabs(n.y) <= std::fabs(n.z);
    const double small = solveY ? n.y : n.z, large = solveY ? n.z : n.y;
    const double root = std::fabs(large) * std::sqrt(disc);
    const double roots[2] = {(k * small - root) / a, (k * small + root) / a};
    s.count = disc == 0 ? 1 : 2;
    for (int i = 0; i < s.count; ++i) {
        // Dividing by the larger component avoids a zero divisor. With ny = 0, nz = 1, k = 3 and r
        // = 5, disc is 16, the roots are -4 and 4, and the points (y, z) are (-4, 3) and (4, 3).
        const double c = roots[i];
        const double other = (k - small * c) / large;
        s.points[i] = solveY ? MMPoint3d<double>(x, c, other) : MMPoint3d<double>(x, other, c);
    }
    return s;
}

void SlicerStlGraphEdge::AddContour(M2DSliceContourLayer& layer, const MMPoint3d<double>* points, size_t count) const
{
    if (count == 0)
        return;
    M2DSliceContour* c = layer.AddContour();
    for (size_t i = 0; i < count; ++i) {
        MMPoint3d<double> world;
        m_frame.InverseTransform(world, points[i], false);
        c->AddPoint(Truncated(world.x), Truncated(world.y));
    }
}

void SlicerStlGraphEdge::BuildOutline(M2DSliceContourLayer& layer) const
{
    MMPoint3d<double> n = m_plane.normal;
    NormalizeVector(n);
    const double d = -DotProduct(n, m_plane.point);
    const double length = m_localB.x;
    const double dmax = std::max(m_d1, m_d2);
    const double first = -m_r1, last = length + m_r2;
    double xlo = first, xhi = last;
    // The plane runs parallel to the axis. These tests compare with the full diameter, twice the
    // largest radius, so they reject clear misses; closer misses end up as sections without
    // points.
    if (n.x == 0) {
        if (n.y == 0 && n.z == 0)
            return;
        if (n.y == 0) {
            if (dmax < std::fabs(d / n.z))
                return;
        } else if (std::fabs(d / n.y) > dmax && (n.z == 0 || dmax < std::fabs(d / n.z))) {
            return;
        }
    } else {
        // Where the plane meets the four lines (y, z) = (+-dmax, +-dmax).
        double lo = INFINITY, hi = -INFINITY;
        for (double y : {-dmax, dmax})
            for (double z : {-dmax, dmax}) {
                const double x = -(n.y * y + n.z * z + d) / n.x;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        // When the plane passes beyond one end, both limits clamp to that end. The span is then 0,
        // and the range check on g in the circle branch drops the slice.
        xlo = std::clamp(lo, first, last);
        xhi = std::clamp(hi, first, last);
    }
    const double tolerance = Tolerance();
    std::vector<MMPoint3d<double>> points;

    if (2 * tolerance > xhi - xlo) {
        // Nearly perpendicular: one circle where the plane meets the axis.
        const double g = n.x != 0 ? -d / n.x : m_plane.point.x;
        if (!(g >= first && g <= last))
            return;
        const double r = RadiusAt(g);
        // With r = 1000 and tolerance 100 the chord is about 872, which gives 8 points. A radius
        // of 0 makes this 0 / 0; the negated tests below also catch that NaN before the cast.
        const double count = std::ceil(TWO_PI * r / Chord(r, tolerance));
        if (!(r > 0) || !(count >= 1))
            return;
        const int32_t t = int32_t(std::min(count, MAX_CIRCLE_POINTS));
        points.reserve(size_t(t));
        // Running from 1 to t gives the point at angle 0 once, as a full turn, so the contour
        // doesn't repeat its start.
        for (int32_t i = 1; i <= t; ++i) {
            const double angle = TWO_PI * i / t;
            points.push_back({g, r * std::cos(angle), r * std::sin(angle)});
        }
        AddContour(layer, points.data(), points.size());
        return;
    }

    // The radius here is an upper estimate for the outline, used to limit the gap between
    // sections. With dmax 1000, a span of 2000 and tolerance 100 it suggests 10 steps, which the
    // minimum raises to 16, so sections lie at most 125 apart.
    const double big = std::sqrt(dmax * dmax + (xhi - xlo) * (xhi - xlo) / 4);
    double steps = std::ceil(TWO_PI * big / Chord(big, tolerance)) + 1;
    if (!(steps >= 16))
        steps = 16;
    const double step = (xhi - xlo) / std::min(steps, double(MAX_SECTIONS));

    // The sections in axial order, linked by index so that insertions cost nothing.
    constexpr size_t END = SIZE_MAX;
    std::vector<Section> sections{SectionAt(xlo), SectionAt(xhi)};
    std::vector<size_t> next{1, END};
    size_t at = 0;
    while (next[at] != END && sections.size() < MAX_SECTIONS) {
        const size_t right = next[at];
        // These references end with the push_back below, which may move the vector; after it, use
        // the indices.
        const Section& l = sections[at];
        const Section& r = sections[right];
        const double x = 0.5 * (l.x + r.x);
        // No double lies between the two positions any more; without this exit the same span would
        // be halved forever.
        if (x == l.x || x == r.x) {
            at = right;
            continue;
        }
        Section mid = SectionAt(x);
        bool insert = false;
        if (r.x - l.x > step) {
            insert = true;
        } else if (l.count > 0 && r.count > 0) {
            for (int k = 0; k < mid.count && !insert; ++k)
                insert = DistanceToLine(mid.points[k], l.Point(k), r.Point(k)) > tolerance;
        } else if ((l.count == 0) != (r.count == 0)) {
            // The outline ends somewhere between a section with points and an empty one. While its
            // open end is wider than the tolerance, the span is halved: a middle with points is
            // inserted, an empty one replaces the empty neighbour. With points at x = 0 and none
            // at 8, an empty middle moves the 8 to 4.
            const Section& full = l.count ? l : r;
            if (full.count == 2 && full.points[0].Distance(full.points[1]) > tolerance) {
                if (mid.count > 0)
                    insert = true;
                else {
                    sections[l.count ? right : at] = mid;
                    continue;
                }
            }
        }
        if (insert) {
            sections.push_back(mid);
            next.push_back(right);
            // `at` stays where it is, so the new left half is tested next.
            next[at] = sections.size() - 1;
        } else {
            at = right;
        }
    }

    // Each run of sections with points is one contour: first points in reverse, then the
    // second points.
    std::vector<MMPoint3d<double>> front;
    // The pass with i == END has no section and closes the last run. Sections with points a1 b1,
    // a2 b2, a3 b3 become a3 a2 a1 b1 b2 b3, a loop back along one side and out along the other.
    for (size_t i = 0;; i = next[i]) {
        const Section* s = i == END ? nullptr : &sections[i];
        if (!s || s->count == 0) {
            if (!front.empty() || !points.empty()) {
                std::reverse(front.begin(), front.end());
                front.insert(front.end(), points.begin(), points.end());
                AddContour(layer, front.data(), front.size());
                front.clear();
                points.clear();
            }
            if (!s)
                break;
            continue;
        }
        if (s->count == 2) {
            front.push_back(s->points[0]);
            points.push_back(s->points[1]);
        } else {
            points.push_back(s->points[0]);
        }
    }
}
