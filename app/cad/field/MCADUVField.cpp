/*
 * Keeps a triangulation in the (u, v) plane of a face's surface, cuts the face's loops into it and
 * copies the surviving triangles to a 3D mesh. Field points and mesh points are tied together by
 * index through m_meshPoints. Trim drives the work in a fixed order: loop points go in through
 * LocatePoint and InsertPoint, InsertSegment then turns neighbouring loop points into triangle
 * edges, and only after that does a fill starting at those edges remove what lies beyond them.
 * Between locating and inserting, a place is passed as a code: 1, 2 or 4 for a corner, 8, 16 or 32
 * for an edge, 64 for the interior. The int results use 1 for success.
 */
#include "cad/field/MCADUVField.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/core/MCADException.h"
#include "cad/face/MCADFace.h"
#include "cad/loops/MCADFin.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopMarks.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// A mesh coordinate of a double: truncated toward zero or rounded half away from zero;
// false for a value that is not a number or lands outside the 32-bit range (the converters
// below would saturate it, moving the point silently).
bool CadFieldCoordinate(double v, bool truncate, int32_t& out)
{
    // The range is tested on the converted value, not on v: 2147483647.4 rounds to 2147483647 and
    // passes, while 2147483647.5 rounds to 2147483648 and fails.
    const double r = truncate ? std::trunc(v) : std::round(v);
    // Written as a negated "inside" test because comparisons with NaN are false, so a NaN ends up
    // here as well.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    return truncate ? TruncateToInt32(v, out) : RoundToInt32(v, out);
}

} // namespace

namespace {

// Gives null both for a missing face and for a surface that is not an MCADUVSurface; the members
// that use m_surface test it for that reason.
MCADUVSurface* CadFieldSurfaceOf(MCADFace* face)
{
    return face ? dynamic_cast<MCADUVSurface*>(face->GetSurface()) : nullptr;
}

} // namespace

MCADUVField::MCADUVField(MCADFace* face, MStlBase* mesh)
    : m_mesh(mesh), m_surface(CadFieldSurfaceOf(face)), m_face(face), m_projection(CadFieldSurfaceOf(face))
{
    if (face && !face->IsIdentityTransform())
        m_placement = face->GetTransform();
    if (m_surface)
        CopyFrom(m_surface->GetUVLimits());
    // Loop points go into a coarse triangulation without flips: the coarse corners gather
    // fans of thousands of triangles, which must be left in constant time.
    m_field.SetUnorderedFans(true);
    m_projectionParameters.SetAllowGlobalSearch(false);
    m_projectionParameters.SetKeepNearStart(false);
    m_projectionParameters.SetIterations(5);
}

// Returns 1 when there is nothing to trim or all steps went through. A failure while inserting is
// passed on before any trimming, because a fill past an incomplete boundary could run through the
// gap.
int MCADUVField::Trim(MCADLoopList& loops, MCADTriangulationResult& status,
                      const MCADTriangulationParameters& parameters)
{
    if (loops.empty())
        return 1;
    // Only the triangles made from here on are refined.
    if (parameters.GetRefine())
        for (uint32_t t = 0, n = m_field.GetTriangleSlotCount(); t < n; ++t)
            m_field.Triangle(t).flags |= kSettled;
    // The outer loop's points on the field's border are marked first: those inside a run
    // along one side stay out of the field, whose own border already carries them.
    MCADUVSurface* surface = loops.front() ? CadFieldSurfaceOf(loops.front()->GetFace()) : nullptr;
    // The surface of the first loop's own face takes precedence; the field's surface is the
    // fallback when that loop or its surface is absent.
    MarkBorderPoints(loops, surface ? surface : m_surface, *this, parameters);
    const int r = InsertLoops(parameters, loops);
    if (r != 1)
        return r;
    const int trimmed = TrimOutside(loops);
    if (trimmed == 1 && parameters.GetRefine())
        RefineByProjection(status, parameters);
    return trimmed;
}

// Stops at the first loop that reports 0 or 2 and returns that value; any other result lets the
// next loop go in.
int MCADUVField::InsertLoops(const MCADTriangulationParameters& parameters, MCADLoopList& loops)
{
    // Border segments are left to the domain's own edges only when the loops were segmented
    // at the chord length itself; a divided chord puts loop points between the border's.
    const bool skip = (loops.GetCommonCurveKind() == 1 || parameters.GetBorderSegmentMode() != 2) &&
                      std::fabs(parameters.GetChordDivisor() - 1.0) <= 2.220446e-16;
    // LocatePoint reads these three tolerances, so they must be set before the first loop point is
    // inserted.
    m_snapTolerance = parameters.GetSegmentation().GetPointTolerance();
    m_edgeTolerance = parameters.GetEdgeTolerance();
    m_vertexTolerance = parameters.GetVertexTolerance();
    // Every loop point becomes a field point and adds about two triangles.
    size_t loopPoints = 0;
    for (const AHandle<MCADLoop>& loop : loops)
        if (loop)
            loopPoints += size_t(loop->GetPointCount(true));
    // Splitting a triangle around a point turns one into three, and splitting a shared edge turns
    // two into four, so both add two. A split on the field's border adds only one.
    m_field.Reserve(loopPoints, 2 * loopPoints);
    int result = 1;
    for (auto it = loops.begin(); it != loops.end() && result == 1; ++it)
        if (*it) {
            const int r = InsertLoop(**it, skip);
            if (r == 0 || r == 2)
                result = r;
        }
    return result;
}

// All points of the loop go in before its segments, since a segment joins two existing field
// points. A loop without points counts as done.
int MCADUVField::InsertLoop(MCADLoop& loop, bool skipBorderSegments)
{
    if (!loop.HasAtLeastPoints(1))
        return 1;
    const int r = InsertLoopPoints(loop);
    if (r != 1)
        return r;
    // A segment left out would let the trimming flood through the gap.
    return InsertLoopSegments(loop, skipBorderSegments);
}

// Puts the loop's points into the field and stores the field index in each point's m_fieldPoint,
// which LoopChain and InsertLoopSegments read later. The triangle of one point is the starting
// hint for the next, which keeps the walk in LocatePoint short when neighbours lie close together.
int MCADUVField::InsertLoopPoints(MCADLoop& loop)
{
    constexpr uint32_t kNotInField = 0x40000;
    uint32_t triangle = kNoPoint;
    std::vector<std::pair<MCADFinList::iterator, size_t>> failed;
    MCADUVLoopPoint* first = nullptr;
    MCADUVLoopPoint* last = nullptr;
    // Moves on in every round, before the skip test below, so that it stays exactly one point
    // ahead of the main iterator.
    MCADLoopPointIterator ahead(&loop);
    for (MCADLoopPointIterator it(&loop); !it.IsEnd(); it.Advance()) {
        MCADUVLoopPoint& p = *it;
        // The next point's index slot loads while this one is located and inserted.
        if (!ahead.IsEnd() && !ahead.Advance().IsEnd())
            m_field.PrefetchPointValue(M2dFieldPointValue::Double(ahead->m_u + 0.0, ahead->m_v + 0.0));
        // Taken before the flag test, so this is the loop's first point even if it stays out of
        // the field, whereas last only ever holds a point that was put in.
        if (!first)
            first = &p;
        if (p.HasPointFlags(kNotInField))
            continue;
        const MCADUV uv(p.m_u, p.m_v);
        const MMPoint3d<double> at{p.m_x, p.m_y, p.m_z};
        int position = 0;
        bool located = LocatePoint(position, triangle, uv, at, 0.05, 2e-05);
        if (!located) {
            triangle = kNoPoint;
            located = LocatePoint(position, triangle, uv, at, 0.05, 2e-05);
        }
        const uint32_t x = located ? InsertPoint(triangle, uv, at, position) : kNoPoint;
        if (x == kNoPoint) {
            // Only noted here and erased after the walk, while no iterator is running over the
            // loop.
            failed.emplace_back(it.GetFin(), it.GetPointIndex());
            triangle = kNoPoint;
            continue;
        }
        p.m_fieldPoint = x;
        last = &p;
    }
    // Later insertions (an edge split beside it) may have left the closing point on another
    // field point than the first: it is put in once more.
    if (last && first && last != first && last->m_fieldPoint != first->m_fieldPoint) {
        const MCADUV uv(last->m_u, last->m_v);
        const MMPoint3d<double> at{last->m_x, last->m_y, last->m_z};
        int position = 0;
        if (LocatePoint(position, triangle, uv, at, 0.05, 2e-05)) {
            const uint32_t x = InsertPoint(triangle, uv, at, position);
            if (x != kNoPoint)
                last->m_fieldPoint = x;
        }
    }
    if (failed.empty())
        return 1;
    // Later points first, so that the indices of a fin stay valid. A point at a fin junction
    // goes with its copy in the next fin, which then joins on at its following point.
    for (auto f = failed.rbegin(); f != failed.rend(); ++f) {
        // An earlier erasure may have shortened the fin, so the stored index is checked again
        // before use.
        if (!*f->first || f->second >= (*f->first)->Points().size())
            continue;
        MCADLoopPointIterator at(&loop);
        at.Set(f->first, f->second);
        MCADRunStep(L"EraseSegmentPoint", [&] { EraseLoopPointAt(at); });
    }
    // The loop fails when fewer than five points remain for each one dropped: with 2 dropped, 9
    // remaining points give 0 and 10 give 1.
    return loop.GetPointCount(false) < 5 * int(failed.size()) ? 0 : 1;
}

// Lists the loop's field points with direct repeats folded together, as several loop points can
// land on one field point: 5, 5, 7, 9, 5 becomes 5, 7, 9, 5. The repeat of the first point at the
// end is kept, and callers must allow for it.
std::vector<uint32_t> MCADUVField::LoopChain(MCADLoop& loop) const
{
    std::vector<uint32_t> chain;
    for (MCADLoopPointIterator it(&loop); !it.IsEnd(); it.Advance()) {
        const uint32_t x = it->m_fieldPoint;
        if (x != kNoPoint && (chain.empty() || chain.back() != x))
            chain.push_back(x);
    }
    return chain;
}

// Joins consecutive points only. No segment is made from the last entry back to the first, so the
// loop closes through its own repeated closing point.
int MCADUVField::InsertLoopSegments(MCADLoop& loop, bool skipBorderSegments)
{
    constexpr uint32_t kBorderSides = 0x100000 | 0x200000 | 0x400000 | 0x800000;
    std::vector<std::pair<uint32_t, uint32_t>> points; // field point, flags
    for (MCADLoopPointIterator it(&loop); !it.IsEnd(); it.Advance())
        if (it->m_fieldPoint != kNoPoint && !it->HasPointFlags(0x40000))
            points.emplace_back(it->m_fieldPoint, it->GetPointFlags());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [a, fa] = points[i];
        const auto [b, fb] = points[i + 1];
        // Two loop points that fell on the same field point need no edge, and InsertSegmentLocal
        // would answer 0 for them and fail the loop.
        if (a == b)
            continue;
        // Both ends must share a side bit. A corner with 0x100000 and 0x200000 next to a point
        // with 0x200000 is skipped, but 0x100000 next to 0x400000 share nothing, so that segment
        // is inserted.
        if (skipBorderSegments && (fa & fb & kBorderSides) != 0)
            continue;
        const int r = InsertSegment(a, b);
        if (r != 1)
            return r;
    }
    return 1;
}

// Removes the triangles to the right of each chain's direction, for a field whose triangles turn
// the way FillGap makes them. A counterclockwise loop therefore loses its outside and a clockwise
// one its inside, which is how holes are cut.
int MCADUVField::TrimOutside(MCADLoopList& loops)
{
    if (loops.HasListFlags(4) && !loops.GetCachedOuterLoop()) {
        // The loops turning like the outer one trim together: none of their edges is
        // crossed by the fill from any of them.
        MCADLoopList same, other;
        loops.SplitByOrientation(same, other);
        std::vector<std::vector<uint32_t>> chains;
        std::vector<uint32_t> together;
        for (AHandle<MCADLoop>& loop : same)
            if (loop && !loop->IsDegenerate()) {
                // With the closing point repeated: the closing edge is one of the pairs.
                std::vector<uint32_t> chain = LoopChain(*loop);
                together.insert(together.end(), chain.begin(), chain.end());
                chains.push_back(std::move(chain));
            }
        int result = 1;
        for (const std::vector<uint32_t>& chain : chains) {
            // The wrap from a repeated closing point to the first pairs a point with itself; that
            // matches no triangle edge and starts no fill.
            const int r = RemoveOutsideTriangles(chain, together, {}, !m_sameSense);
            if (r != 1 && result == 1)
                result = r;
        }
        for (AHandle<MCADLoop>& loop : other)
            if (loop && !loop->IsDegenerate())
                TrimOutsideChain(LoopChain(*loop));
        return result;
    }
    for (AHandle<MCADLoop>& loop : loops)
        if (loop && !loop->IsDegenerate())
            TrimOutsideChain(LoopChain(*loop));
    return 1;
}

double MCADUVField::GetSurfaceScale() const
{
    return m_surface ? m_surface->GetScale() : 1.0;
}

// Without a surface the output is left as it came in.
void MCADUVField::EvaluatePoint(MMPoint3d<double>& out, const MCADUV& uv) const
{
    if (!m_surface)
        return;
    m_surface->Evaluate(out, uv);
    // The source is a temporary copy, so that the transform does not read from the same object it
    // is writing.
    if (!m_placement.IsIdentity())
        m_placement.Transform(out, MMPoint3d<double>(out), false);
}

// All three coordinates are converted before anything is stored, so a coordinate out of range
// leaves both the mesh and m_meshPoints unchanged.
bool MCADUVField::SetMeshPoint(uint32_t point, const MMPoint3d<double>& position, bool truncate)
{
    if (!m_mesh)
        return false;
    int32_t c[3] = {0, 0, 0};
    // A coordinate past the mesh's 32-bit range would wrap: the point gets no mesh point.
    for (int i = 0; i < 3; ++i)
        if (!CadFieldCoordinate(position[i], truncate, c[i]))
            return false;
    // Points may be set in any order. Setting index 7 in a list of 4 grows it to 8 and leaves
    // entries 4 to 6 null, meaning no mesh point yet.
    if (m_meshPoints.size() <= point)
        m_meshPoints.resize(size_t(point) + 1, nullptr);
    m_meshPoints[point] = m_mesh->AddPoint(c[0], c[1], c[2]);
    return m_meshPoints[point] != nullptr;
}

bool MCADUVField::CreateMeshPoints()
{
    bool all = true;
    MMPoint3d<double> position;
    for (uint32_t i = 0, n = m_field.GetPointCount(); i < n; ++i) {
        EvaluatePoint(position, GetPointUV(i));
        // The call stands before "&& all" so that the remaining points are still made after one
        // has failed. Coordinates are truncated here but rounded in CreateFieldPoint: 2.7 becomes
        // 2 here and 3 there.
        all = SetMeshPoint(i, position, true) && all;
    }
    return all;
}

// The point must already be in mesh space. A (u, v) that exists gives back its old index, and the
// mesh point of that index is then set anew from the given position.
uint32_t MCADUVField::CreateFieldPoint(const MCADUV& uv, const MMPoint3d<double>& point)
{
    // Tried out ahead of time so that a position outside the mesh range does not leave a new field
    // point behind without a mesh point.
    int32_t probe = 0;
    for (int i = 0; i < 3; ++i)
        if (!CadFieldCoordinate(point[i], false, probe))
            return kNoPoint;
    bool inserted = false;
    // Adding 0.0 turns -0.0 into 0.0: the field keys points by their bits.
    const uint32_t index = m_field.FindOrAddPointValue(M2dFieldPointValue::Double(uv.x + 0.0, uv.y + 0.0), &inserted);
    if (!SetMeshPoint(index, point, false))
        return kNoPoint;
    return index;
}

// Takes a position in the face's own space and moves it by the face's placement before storing it;
// SplitInside and InsertPoint go this way.
uint32_t MCADUVField::CreateFieldPointPlaced(const MCADUV& uv, const MMPoint3d<double>& point)
{
    MMPoint3d<double> placed = point;
    if (!m_placement.IsIdentity())
        m_placement.Transform(placed, point, false);
    return CreateFieldPoint(uv, placed);
}

// Refuses unknown indices and repeated corners, so callers such as FillGap and the split code can
// offer a collapsed triangle and simply get kNoPoint back.
uint32_t MCADUVField::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t n = m_field.GetPointCount();
    if (a >= n || b >= n || c >= n || a == b || b == c || a == c)
        return kNoPoint;
    return m_field.AddTriangle(a, b, c);
}

// Returns the number of live field triangles visited, including those not written because they
// collapsed or were already in the mesh.
int MCADUVField::WriteTriangles(MStlSurface* surface)
{
    if (!m_mesh)
        return 0;
    int visited = 0;
    for (const M2dFieldTriangle& t : m_field.Triangles()) {
        if (t.IsRemoved())
            continue;
        ++visited;
        MStlPoint* m0 = GetMeshPoint(t.corners[0]);
        MStlPoint* m1 = GetMeshPoint(t.corners[1]);
        MStlPoint* m2 = GetMeshPoint(t.corners[2]);
        // Different field points can share a mesh point, for example along a side that closes to a
        // single 3D point, and a triangle with two equal corners has no area.
        if (!m0 || !m1 || !m2 || m0 == m1 || m1 == m2 || m0 == m2)
            continue;
        // A triangle on the same three points is found from any of them: the search walks the
        // smallest fan, as the coarse corners gather thousands of triangles.
        MStlPoint* const corners[3] = {m0, m1, m2};
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (corners[i]->fanCount < corners[k]->fanCount)
                k = i;
        // The corners are rotated, not reordered, so the turn stays the same: with k = 2 the
        // search gets m2, m0, m1.
        if (m_mesh->FindTriangle(corners[k], corners[(k + 1) % 3], corners[(k + 2) % 3]))
            continue;
        m_mesh->AddTriangle(m0, m1, m2, surface);
    }
    return visited;
}

namespace {

constexpr double kFieldEps = 2.220446049250313e-16;
// LocatePoint compares this with squared distances, where it means a distance of 2^-13 or about
// 0.000122, and also uses it as a plain length for the edge tolerance.
constexpr double kFieldNear = 1.4901161193847656e-08; // 2^-26

// Positive when b lies counterclockwise from a; the sign tests for sides and turns below depend on
// this.
double FieldCross(const MCADUV& a, const MCADUV& b)
{
    return a.x * b.y - a.y * b.x;
}

double FieldDot(const MCADUV& a, const MCADUV& b)
{
    return a.x * b.x + a.y * b.y;
}

// Squared distance of p from the segment a-b and the parameter of its foot, clamped.
double FieldSegmentDistance2(const MCADUV& p, const MCADUV& a, const MCADUV& b, double& s)
{
    const MCADUV d = b - a;
    const double len2 = FieldDot(d, d);
    // A segment of zero length gets 0, so the distance is measured to a. For a = (0, 0), b = (4,
    // 0), p = (5, 3) the foot is at 20 / 16 = 1.25, clamped to 1, and the squared distance is 1 +
    // 9 = 10.
    s = len2 > 0.0 ? FieldDot(p - a, d) / len2 : 0.0;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    const MCADUV off = p - (a + d * s);
    return FieldDot(off, off);
}

} // namespace

// Finds the triangle that holds uv and says where in it the point lies. On entry triangle is only
// a hint and may be kNoPoint or a removed slot. When false is returned, triangle and position are
// unchanged.
bool MCADUVField::LocatePoint(int& position, uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point,
                              double edgeFactor, double vertexFactor) const
{
    const auto& tris = m_field.Triangles();
    const uint32_t slots = uint32_t(tris.size());
    uint32_t first = triangle < slots && !tris[triangle].IsRemoved() ? triangle : kNoPoint;
    if (first == kNoPoint)
        for (uint32_t t = 0; t < slots && first == kNoPoint; ++t)
            if (!tris[t].IsRemoved())
                first = t;
    if (first == kNoPoint)
        return false;
    MCADUV v[3];
    double d[3];
    // Fills v and d for the triangle asked about. keepNearest and the code after the search read
    // those same arrays, so they are only valid for the triangle passed last.
    const auto distances = [&](uint32_t t) {
        for (int i = 0; i < 3; ++i)
            v[i] = GetPointUV(tris[t].corners[i]);
        // Negative inside, whichever way the triangle turns.
        const double turn = FieldCross(v[1] - v[0], v[2] - v[0]) >= 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i) {
            const MCADUV e = v[(i + 1) % 3] - v[i];
            const double len = std::sqrt(FieldDot(e, e));
            const double c = FieldCross(e, uv - v[i]);
            d[i] = turn * (len > kFieldEps ? c / len : c);
        }
        // The small allowance lets a point on a shared edge count as inside from either side, so
        // rounding cannot drop it between two triangles.
        return d[0] < kFieldEps && d[1] < kFieldEps && d[2] < kFieldEps;
    };
    double best = std::numeric_limits<double>::max();
    uint32_t bestTriangle = kNoPoint;
    int bestPosition = 0;
    const auto keepNearest = [&](uint32_t t) {
        for (int i = 0; i < 3; ++i) {
            double s = 0.0;
            const double q = FieldSegmentDistance2(uv, v[i], v[(i + 1) % 3], s);
            if (q < best) {
                best = q;
                bestTriangle = t;
                // A foot at an end of the edge is reported as that corner, otherwise as the edge.
                // For i = 2 and s = 1 the corner index wraps to 0 and the code is 1.
                bestPosition = s <= 0.0 ? (1 << i) : (s >= 1.0 ? (1 << ((i + 1) % 3)) : (8 << i));
            }
        }
    };
    uint32_t found = kNoPoint;
    // Walk towards the point, then scan every triangle.
    uint32_t current = first, previous = kNoPoint;
    const uint32_t count = m_field.GetTriangleCount();
    // Crosses an edge that has the point on its outer side. The step limit and the test against
    // the previous triangle stop a walk that would circle or bounce between two triangles.
    for (uint32_t steps = 0; steps < count; ++steps) {
        if (distances(current)) {
            found = current;
            break;
        }
        keepNearest(current);
        uint32_t next = kNoPoint;
        for (int i = 0; i < 3 && next == kNoPoint; ++i)
            if (d[i] > 0.0)
                next = m_field.NeighbourAcross(current, i);
        if (next == kNoPoint || next == previous)
            break;
        previous = current;
        current = next;
    }
    // Catches what the walk misses, such as when a trimmed area or a notch in the border blocks
    // the way. It also completes the search for the nearest edge or corner.
    for (uint32_t t = 0; t < slots && found == kNoPoint; ++t) {
        if (tris[t].IsRemoved())
            continue;
        if (distances(t))
            found = t;
        else
            keepNearest(t);
    }
    if (found == kNoPoint) {
        // A point outside all triangles is accepted only within about 0.000122 of the nearest edge
        // or corner, and is then placed on it.
        if (!(best < kFieldNear))
            return false;
        triangle = bestTriangle;
        position = bestPosition;
        return true;
    }
    triangle = found;
    distances(found);
    const M2dFieldTriangle& t = tris[found];
    // The nearest vertex (the later one on a tie).
    int nv = 0;
    double nd = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const double q = FieldDot(uv - v[i], uv - v[i]);
        if (q <= nd) {
            nd = q;
            nv = i;
        }
    }
    const MCADUV e1 = v[(nv + 1) % 3] - v[nv], e2 = v[(nv + 2) % 3] - v[nv];
    // A squared radius based on the shorter edge at the corner. With a factor of 2e-05, an edge of
    // length 10 gives 4e-08, a radius of 0.0002; at length 1 the product 4e-10 is below the floor,
    // and kFieldNear applies.
    const double w = std::max(vertexFactor * vertexFactor * std::min(FieldDot(e1, e1), FieldDot(e2, e2)), kFieldNear);
    if (nd < w) {
        const double dist = std::sqrt(nd);
        bool isVertex = dist < m_vertexTolerance;
        // Nearness in (u, v) alone is not enough for the second tolerance: the corner must also
        // have a mesh point that is close in 3D.
        if (!isVertex && dist < m_vertexTolerance2)
            if (const MStlPoint* m = GetMeshPoint(t.corners[nv])) {
                const double dx = m->x - point.x, dy = m->y - point.y, dz = m->z - point.z;
                isVertex = std::sqrt(dx * dx + dy * dy + dz * dz) < m_vertexTolerance3D;
            }
        if (isVertex) {
            position = 1 << nv;
            return true;
        }
    }
    // The nearest edge: the largest signed distance (the later one on a tie).
    int ne = 0;
    // Inside the triangle the signed distances are negative, so the largest belongs to the closest
    // edge line.
    for (int i = 1; i < 3; ++i)
        if (d[i] >= d[ne])
            ne = i;
    const MCADUV a = v[ne], b = v[(ne + 1) % 3];
    const MCADUV e = b - a;
    const double len = std::sqrt(FieldDot(e, e));
    const double lineDistance = len < kFieldEps ? std::sqrt(FieldDot(uv - a, uv - a)) : std::fabs(FieldCross(e, uv - a)) / len;
    position = 64;
    if (lineDistance <= m_snapTolerance) {
        position = 8 << ne;
    } else if (lineDistance <= m_edgeTolerance) {
        const uint32_t n = m_field.NeighbourAcross(found, ne);
        const uint8_t fa = m_field.Point(t.corners[ne]).flags, fb = m_field.Point(t.corners[(ne + 1) % 3]).flags;
        const bool looseEnd = (fa & 0x30) == 0 || (fb & 0x30) == 0;
        // The allowed distance grows with the edge. With factors 0.05 and 2e-05, an edge of length
        // 2 allows 0.1 when it has a neighbour and a loose end, and 0.00004 otherwise.
        double tol = len * ((looseEnd && n != kNoPoint) ? edgeFactor : vertexFactor);
        tol = std::max(tol, kFieldNear);
        if (-d[ne] <= tol) {
            if (n == kNoPoint) {
                position = 8 << ne;
            } else {
                // Where the line from the neighbour's third vertex through the point meets the edge.
                const M2dFieldTriangle& nt = tris[n];
                uint32_t third = nt.corners[0];
                for (uint32_t c : nt.corners)
                    if (c != t.corners[ne] && c != t.corners[(ne + 1) % 3])
                        third = c;
                const MCADUV o = GetPointUV(third);
                const MCADUV r = uv - o;
                const double den = FieldCross(r, e);
                if (std::fabs(den) >= kFieldEps) {
                    const double s = FieldCross(r, a - o) / den;
                    if (vertexFactor <= s && s <= 1.0 - vertexFactor)
                        position = 8 << ne;
                }
            }
        }
    }
    return true;
}

// Replaces a triangle by three around the new point, each keeping the old turn. The point is
// created first, so a failure leaves the triangle in place. On success triangle names a new one,
// as the old slot is gone.
uint32_t MCADUVField::SplitInside(uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point)
{
    const M2dFieldTriangle t = m_field.Triangle(triangle);
    const uint32_t x = CreateFieldPointPlaced(uv, point);
    if (x == kNoPoint)
        return kNoPoint;
    m_field.RemoveTriangle(triangle);
    uint32_t firstNew = kNoPoint;
    for (int i = 0; i < 3; ++i) {
        const uint32_t made = AddTriangle(t.corners[i], t.corners[(i + 1) % 3], x);
        if (firstNew == kNoPoint)
            firstNew = made;
    }
    triangle = firstNew;
    return x;
}

// Changes the field according to the position code from LocatePoint, which must come from the same
// triangle with no change to the field in between. A corner code returns the existing point and
// adds nothing.
uint32_t MCADUVField::InsertPoint(uint32_t& triangle, const MCADUV& uv, const MMPoint3d<double>& point, int position)
{
    if (triangle >= m_field.GetTriangleSlotCount() || m_field.Triangle(triangle).IsRemoved())
        return kNoPoint;
    const M2dFieldTriangle t = m_field.Triangle(triangle);
    for (int i = 0; i < 3; ++i)
        if (position == (1 << i))
            return t.corners[i];
    int edge = -1;
    for (int i = 0; i < 3; ++i)
        if (position == (8 << i))
            edge = i;
    if (edge < 0)
        return SplitInside(triangle, uv, point);
    const uint32_t a = t.corners[edge], b = t.corners[(edge + 1) % 3], c = t.corners[(edge + 2) % 3];
    // Looked up before any removal, as the link across the edge is lost once this triangle is
    // taken out.
    const uint32_t n = m_field.NeighbourAcross(triangle, edge);
    uint32_t far = c;
    if (n != kNoPoint)
        for (uint32_t k : m_field.Triangle(n).corners)
            if (k != a && k != b)
                far = k;
    // A point outside the angle at the far vertex would fold the split triangles over.
    const MCADUV pa = GetPointUV(a), pb = GetPointUV(b), pd = GetPointUV(far);
    if (FieldCross(pa - pd, uv - pd) * FieldCross(uv - pd, pb - pd) < 0.0)
        return SplitInside(triangle, uv, point);
    MCADUV at = uv;
    if (n == kNoPoint) {
        // On the border the point is moved to its foot on the edge, so the outline stays straight
        // in (u, v): for an edge from (0, 0) to (4, 0), the point (1, 0.01) goes in at (1, 0). Its
        // 3D position is kept as given.
        const MCADUV e = pb - pa;
        const double len2 = FieldDot(e, e);
        if (len2 > 0.0)
            at = pa + e * (FieldDot(uv - pa, e) / len2);
    }
    const uint32_t x = CreateFieldPointPlaced(at, point);
    if (x == kNoPoint)
        return kNoPoint;
    // In every triangle on the edge B becomes X, and X with the two vertices after A makes
    // the second half.
    uint32_t firstNew = kNoPoint;
    // Triangle (a, b, c) becomes (a, x, c) and (x, b, c). A neighbour (b, a, k) becomes (x, a, k)
    // and (x, k, b). Both sides are split together, as otherwise x would sit in the middle of the
    // neighbour's edge.
    for (uint32_t holder : {triangle, n}) {
        if (holder == kNoPoint)
            continue;
        const M2dFieldTriangle h = m_field.Triangle(holder);
        int ia = 0;
        for (int i = 0; i < 3; ++i)
            if (h.corners[i] == a)
                ia = i;
        const uint32_t after1 = h.corners[(ia + 1) % 3], after2 = h.corners[(ia + 2) % 3];
        uint32_t kept[3] = {h.corners[0], h.corners[1], h.corners[2]};
        for (uint32_t& k : kept)
            if (k == b)
                k = x;
        m_field.RemoveTriangle(holder);
        const uint32_t first = AddTriangle(kept[0], kept[1], kept[2]);
        if (!m_field.HasTriangle(x, after1, after2))
            AddTriangle(x, after1, after2);
        if (firstNew == kNoPoint)
            firstNew = first;
    }
    triangle = firstNew;
    return x;
}

namespace {

constexpr double kFieldCollinear = 6.28037e-16;
constexpr double kFieldSmall = 3.140185e-16;
constexpr int kFieldWalkLimit = 1000;

// Independent of direction: (7, 3) and (3, 7) give the same key, with 3 in the upper half.
uint64_t FieldPairKey(uint32_t a, uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

} // namespace

// The parts of a segment split at a vertex come back through here, so each of them runs as a step
// of its own.
int MCADUVField::InsertSegment(uint32_t a, uint32_t b)
{
    return MCADRunStep(L"_RemoveIntersectionsLocal", [&] { return InsertSegmentLocal(a, b); });
}

// Makes a-b an edge of the field: gathers the triangles it crosses, removes them and fills the
// polygon on either side with FillGap. Returns 1 if the edge exists or was made, and 0 if an end
// has no triangles or the walk cannot reach b.
int MCADUVField::InsertSegmentLocal(uint32_t a, uint32_t b)
{
    const uint32_t n = m_field.GetPointCount();
    if (a >= n || b >= n || a == b || m_field.Point(a).triangles.empty() || m_field.Point(b).triangles.empty())
        return 0;
    // Two corners of one triangle are always joined by an edge, so sharing a triangle is proof
    // enough.
    for (uint32_t t : m_field.Point(a).triangles)
        for (uint32_t k : m_field.Triangle(t).corners)
            if (k == b)
                return 1;
    const MCADUV pa = GetPointUV(a), pb = GetPointUV(b), ab = pb - pa;
    // Collinear within the cross product's rounding: the fixed threshold, shrunk with the
    // lengths below unit size, so that loop points a few 10^-6 apart keep their sides.
    const double abLength = std::sqrt(FieldDot(ab, ab));
    // Gives 1 to the right of the direction from a to b, -1 to the left and 0 on the line: for a =
    // (0, 0) and b = (1, 0), the point (0.5, -1) gives 1.
    const auto side = [&](uint32_t x) {
        const MCADUV ax = GetPointUV(x) - pa;
        const double s = FieldCross(ax, ab);
        const double scale = std::min(1.0, std::sqrt(FieldDot(ax, ax)) * abLength);
        return std::fabs(s) < kFieldCollinear * scale ? 0 : (s > 0 ? 1 : -1);
    };
    const auto along = [&](uint32_t x) { return FieldDot(GetPointUV(x) - pa, ab) / FieldDot(ab, ab); };
    // The first crossed triangle: the one at a whose opposite edge the segment passes.
    uint32_t current = kNoPoint, up = kNoPoint, down = kNoPoint;
    for (uint32_t t : m_field.Point(a).triangles) {
        const uint32_t* c = m_field.Triangle(t).corners;
        int ia = 0;
        for (int i = 0; i < 3; ++i)
            if (c[i] == a)
                ia = i;
        const uint32_t d = c[(ia + 1) % 3], f = c[(ia + 2) % 3];
        const int sd = side(d), sf = side(f);
        // A vertex on the segment between its ends splits it.
        for (uint32_t x : {d, f})
            if (side(x) == 0 && along(x) > 0.0 && along(x) < 1.0) {
                // Returns straight after the recursion, because that may change the fan of a which
                // this loop is walking.
                const int first = InsertSegment(a, x);
                return first == 1 ? InsertSegment(x, b) : first;
            }
        if (sd * sf < 0 && FieldCross(GetPointUV(d) - pa, GetPointUV(f) - pa) != 0.0) {
            // The segment runs between d and f when they lie on opposite sides and ahead of a.
            const MCADUV pd = GetPointUV(d), pf = GetPointUV(f);
            const double den = FieldCross(ab, pf - pd);
            if (den == 0.0)
                continue;
            // The place on a-b, counted from a, where the line through d and f crosses it. For a =
            // (0, 0), b = (4, 0), d = (2, -1), f = (2, 1) this is 4 / 8 = 0.5. At zero or below
            // the crossing lies behind a, and this triangle points the wrong way.
            const double s = FieldCross(pd - pa, pf - pd) / den;
            if (s <= 0.0)
                continue;
            current = t;
            up = sd > 0 ? d : f;
            down = sd > 0 ? f : d;
            break;
        }
    }
    if (current == kNoPoint)
        return 0;
    // The corners passed on the right collect in upper, those on the left in lower. Together with
    // the segment they outline the two holes left by the crossed triangles.
    std::vector<uint32_t> upper{a, up}, lower{a, down}, crossed{current};
    for (int steps = 0;; ++steps) {
        // Giving up here costs nothing, as the crossed triangles are removed only after the walk
        // has reached b or a vertex on the segment.
        if (steps >= kFieldWalkLimit)
            return 0;
        uint32_t next = m_field.OtherTriangleOnEdge(current, up, down);
        if (next == kNoPoint)
            return 0;
        uint32_t g = kNoPoint;
        for (uint32_t k : m_field.Triangle(next).corners)
            if (k != up && k != down)
                g = k;
        crossed.push_back(next);
        current = next;
        if (g == b)
            break;
        const int sg = side(g);
        if (sg == 0) {
            // Through a vertex: the part up to it now, the rest after.
            if (!(along(g) > 0.0 && along(g) < 1.0))
                return 0;
            std::vector<uint32_t> u = upper, l = lower;
            u.push_back(g);
            l.push_back(g);
            for (uint32_t t : crossed)
                m_field.RemoveTriangle(t);
            std::reverse(l.begin(), l.end());
            const int filled = FillGap(u) == 1 && FillGap(l) == 1 ? 1 : 0;
            return filled == 1 ? InsertSegment(g, b) : filled;
        }
        // The new corner replaces the one on its own side, so up and down remain the ends of the
        // next edge that the segment crosses.
        if (sg > 0) {
            up = g;
            upper.push_back(g);
        } else {
            down = g;
            lower.push_back(g);
        }
    }
    upper.push_back(b);
    lower.push_back(b);
    for (uint32_t t : crossed)
        m_field.RemoveTriangle(t);
    // Both polygons run so that (first, apex, last) turns the field's way.
    std::reverse(lower.begin(), lower.end());
    const int r = FillGap(upper);
    return r == 1 ? FillGap(lower) : r;
}

// Fills the polygon formed by the chain and the straight line between its ends, one triangle at a
// time and recursively. A chain of 5 points asks for 3 triangles; one of 2 points is a bare edge
// and needs none.
int MCADUVField::FillGap(const std::vector<uint32_t>& chain)
{
    if (chain.size() <= 2)
        return 1;
    const MCADUV p0 = GetPointUV(chain.front()), p1 = GetPointUV(chain.back());
    MCADUV dir = p1 - p0;
    const double len = std::sqrt(FieldDot(dir, dir));
    if (len >= kFieldSmall)
        dir = dir * (1.0 / len);
    size_t apex = 1;
    double best = std::numeric_limits<double>::max();
    // Picks the inner vertex closest to the line between the ends. No point farther from that line
    // can lie inside the resulting triangle, so it does not cover other vertices of the chain.
    for (size_t i = 1; i + 1 < chain.size(); ++i) {
        const double c = FieldCross(dir, GetPointUV(chain[i]) - p0);
        double q = c * c;
        // Distances below about 1.8e-08 from a normalized line count as zero, and the first such
        // vertex wins because the comparison is strict.
        if (q < kFieldSmall)
            q = 0.0;
        if (q < best) {
            best = q;
            apex = i;
        }
    }
    const uint32_t f = chain.front(), x = chain[apex], l = chain.back();
    // m_sameSense decides the corner order, so new triangles turn like their neighbours.
    // NeighbourAcross and the directed edge search in RemoveOutsideTriangles work on that order.
    const bool exists = m_sameSense ? m_field.HasTriangle(f, x, l) : m_field.HasTriangle(f, l, x);
    if (!exists) {
        if (m_sameSense)
            AddTriangle(f, x, l);
        else
            AddTriangle(f, l, x);
    }
    // The apex belongs to both halves. As it is never an end of the chain, both are shorter than
    // the chain and the recursion ends.
    const std::vector<uint32_t> left(chain.begin(), chain.begin() + std::ptrdiff_t(apex) + 1);
    const std::vector<uint32_t> right(chain.begin() + std::ptrdiff_t(apex), chain.end());
    const int r = FillGap(left);
    return r == 1 ? FillGap(right) : r;
}

// Removes the triangles on one side of the chain, spreading from its edges until it meets a fixed
// edge. k1 and k2 are closed rings of points whose edges stop the spread; forward selects the
// triangles that run along the chain's direction instead of against it.
int MCADUVField::RemoveOutsideTriangles(const std::vector<uint32_t>& chain, const std::vector<uint32_t>& k1,
                                        const std::vector<uint32_t>& k2, bool forward)
{
    if (chain.size() < 2)
        return 0;
    std::vector<uint64_t> fixed;
    for (const std::vector<uint32_t>* k : {&k1, &k2})
        for (size_t i = 0; i < k->size() && k->size() > 1; ++i)
            fixed.push_back(FieldPairKey((*k)[i], (*k)[(i + 1) % k->size()]));
    std::sort(fixed.begin(), fixed.end());
    const auto isFixed = [&fixed](uint32_t p, uint32_t q) {
        return std::binary_search(fixed.begin(), fixed.end(), FieldPairKey(p, q));
    };
    // Sized once, since the fill only removes triangles and no new slots appear meanwhile.
    std::vector<uint8_t> queued(m_field.GetTriangleSlotCount(), 0);
    std::vector<uint32_t> work;
    for (size_t i = 0; i < chain.size(); ++i) {
        const uint32_t p = chain[i], q = chain[(i + 1) % chain.size()];
        const uint32_t from = forward ? p : q, to = forward ? q : p;
        uint32_t seed = kNoPoint;
        for (uint32_t t : m_field.Point(p).triangles) {
            const uint32_t* c = m_field.Triangle(t).corners;
            // The two triangles on an edge run along it in opposite directions, so the order of
            // from and to selects the side to be removed.
            for (int k = 0; k < 3; ++k)
                if (c[k] == from && c[(k + 1) % 3] == to)
                    seed = t;
        }
        if (seed == kNoPoint || queued[seed])
            continue;
        queued[seed] = 1;
        work.push_back(seed);
        while (!work.empty()) {
            const uint32_t t = work.back();
            work.pop_back();
            const M2dFieldTriangle tri = m_field.Triangle(t);
            // The neighbours are queued before this triangle is removed, because afterwards they
            // could no longer be reached from it.
            for (int k = 0; k < 3; ++k) {
                if (isFixed(tri.corners[k], tri.corners[(k + 1) % 3]))
                    continue;
                const uint32_t nb = m_field.NeighbourAcross(t, k);
                if (nb != kNoPoint && !queued[nb]) {
                    queued[nb] = 1;
                    work.push_back(nb);
                }
            }
            m_field.RemoveTriangle(t);
        }
    }
    return 1;
}

int MCADUVField::TrimOutsideChain(std::vector<uint32_t> chain)
{
    // The repeated closing point is dropped, since RemoveOutsideTriangles joins the last point to
    // the first by itself.
    if (chain.size() > 1 && chain.back() == chain.front())
        chain.pop_back();
    // A loop shrunk to a single field point encloses nothing, so this is a success and not the 0
    // that RemoveOutsideTriangles would return.
    if (chain.size() < 2)
        return 1;
    const std::vector<uint32_t> pair{chain.back(), chain.front()};
    return RemoveOutsideTriangles(chain, chain, pair, !m_sameSense);
}
