// The refinement of a trimmed UV field: triangles whose 3D images stray from the surface
// are split until they follow it, the triangle budget is used up or the generations run out.
#include <algorithm>
#include <cmath>

#include "cad/field/MCADUVField.h"
#include "cad/field/MCADUVFieldEdges.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr double kRefineSmallRoot = 1.4901161193847656e-08; // 2^-26
// Compared with a squared UV length, so it stands for edges shorter than about 1.49e-7.
constexpr double kRefineShortUV2 = 2.220446e-14;
constexpr double kRefineDiagonalTie = 0.866;
constexpr int kRefineChordHeightPasses = 10;

double RefineDot(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MMPoint3d<double> RefineCross(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// a.b / |a||b|, 0 for vectors too short to tell, within [-1, 1].
double RefineCosine(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    const double root = std::sqrt(RefineDot(a, a) * RefineDot(b, b));
    if (root < kRefineSmallRoot)
        return 0.0;
    // Rounding can carry the quotient slightly past 1 in size, hence the clamp.
    return std::clamp(RefineDot(a, b) / root, -1.0, 1.0);
}

// Squared distance of q from the straight line through p0 and p1 (the direction left
// as it is when shorter than 2^-26).
double RefineLineDistance2(const MMPoint3d<double>& q, const MMPoint3d<double>& p0, const MMPoint3d<double>& p1)
{
    MMPoint3d<double> u = p1 - p0;
    const double len = std::sqrt(RefineDot(u, u));
    if (len >= kRefineSmallRoot)
        u = u * (1.0 / len);
    // With a unit direction the cross product's length is the distance: for the line (0,0,0) to
    // (4,0,0) and q = (2,3,0) it is (0,0,-3), giving 9. The line has no ends, so a point beyond p1
    // is measured against its extension. Coincident ends give 0.
    const MMPoint3d<double> c = RefineCross(q - p0, u);
    return RefineDot(c, c);
}

int64_t RefineMeshTriangles(MStlBase* mesh)
{
    int64_t n = 0;
    if (mesh)
        mesh->ForEachTriangle([&n](MStlTriangle*) { ++n; });
    return n;
}

} // namespace

MMPoint3d<double> MCADUVField::MeshPosition(uint32_t point) const
{
    const MStlPoint* p = GetMeshPoint(point);
    return p ? MMPoint3d<double>{double(p->x), double(p->y), double(p->z)} : MMPoint3d<double>{0, 0, 0};
}

// EvaluatePoint already applies the face's placement, so the point goes to CreateFieldPoint;
// CreateFieldPointPlaced would apply it a second time.
uint32_t MCADUVField::CreateSurfacePoint(const MCADUV& uv)
{
    MMPoint3d<double> s;
    EvaluatePoint(s, uv);
    return CreateFieldPoint(uv, s);
}

// Runs one refiner over the field generation by generation. Only newly made triangles enter the
// next generation; one that was examined and kept is looked at again only if a refiner puts it in
// m_revisit during the same generation. The refiner's own return value is ignored, which lets
// refiners with opposite meanings of true share this driver.
bool MCADUVField::RefineGenerations(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters,
                                    EdgeRefiner refine, double threshold, bool capByStartCount)
{
    // Triangles already in the output mesh use up part of the maximum: with a maximum of 1000 and
    // 400 in the mesh, this field may hold 600.
    const int64_t budget = int64_t(parameters.GetMaxTriangles()) - RefineMeshTriangles(m_mesh);
    std::vector<uint32_t> visit;
    for (uint32_t t = 0, n = m_field.GetTriangleSlotCount(); t < n; ++t)
        if (!m_field.Triangle(t).IsRemoved()) {
            // The mark tells SplitLongEdges which neighbours it may queue for another look.
            // Triangles made during a generation are given it after the pass, when they are about
            // to be visited themselves.
            m_field.Triangle(t).flags |= kGenerationMark;
            visit.push_back(t);
        }
    const int64_t startCount = m_field.GetTriangleCount();
    int64_t createdInAll = 0;
    bool ok = true;
    std::vector<uint32_t> created;
    for (int32_t g = 0; g < parameters.GetMaxGenerations() && !visit.empty(); ++g) {
        const int64_t atStart = m_field.GetTriangleCount();
        created.clear();
        // The list can grow inside the loop through m_revisit, so it is walked by index and its
        // size is read again each time.
        for (size_t i = 0; i < visit.size(); ++i) {
            const uint32_t t = visit[i];
            const M2dFieldTriangle& tri = m_field.Triangle(t);
            // An earlier split in this generation may have removed the triangle, as
            // SplitLongestEdge does with the one across the edge.
            if (tri.IsRemoved() || (tri.flags & kSettled) != 0)
                continue;
            m_revisit.clear();
            (this->*refine)(t, created, threshold);
            visit.insert(visit.end(), m_revisit.begin(), m_revisit.end());
            // Counts the new triangles without subtracting those they replaced, so it can stop a
            // generation before the field itself is full. With a budget of 600 and 500 at the
            // start, the 101st new triangle ends it. The function then returns false, but code 6
            // is added only if the field's real count is over the budget.
            if (int64_t(created.size()) > budget - atStart) {
                ok = false;
                break;
            }
        }
        m_revisit.clear();
        for (uint32_t t : created)
            if (!m_field.Triangle(t).IsRemoved())
                m_field.Triangle(t).flags |= kGenerationMark;
        createdInAll += int64_t(created.size());
        if (int64_t(m_field.GetTriangleCount()) > budget) {
            status.AddCode(6);
            return false;
        }
        // Reaching the start-count cap is a normal end and still returns true. The sum includes
        // new triangles that later splits have removed again.
        if (!ok || (capByStartCount && createdInAll > startCount))
            break;
        visit.swap(created);
    }
    return ok;
}

bool MCADUVField::RefineByProjection(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters)
{
    // A chord length of 10 gives a threshold of 10.5: an edge of length 10 is left alone, one of
    // length 12 has its midpoint tested.
    return RefineGenerations(status, parameters, &MCADUVField::RefineTriangleByProjection,
                             parameters.GetChordLength() + 0.5, false);
}

bool MCADUVField::RefineByChordDistance(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters)
{
    return RefineGenerations(status, parameters, &MCADUVField::RefineTriangleByChordDistance,
                             parameters.GetChordLength() + 0.5, false);
}

bool MCADUVField::RefineByNormalAngle(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters)
{
    // The angle becomes a cosine once, so each triangle needs only a comparison. A larger allowed
    // angle means a smaller cosine: 60 degrees gives 0.5, and triangles with a cosine above that
    // are kept.
    return RefineGenerations(status, parameters, &MCADUVField::RefineTriangleByNormalAngle,
                             std::cos(parameters.GetMaxAngleRadians()), true);
}

// x[i] lies on the edge from corner i to corner i + 1. One, two or three marked edges give two,
// three or four triangles, each listed in the old triangle's turning order so that the normals
// keep their side. Neighbours are not touched here.
void MCADUVField::SplitMarkedEdges(uint32_t triangle, const uint32_t x[3], std::vector<uint32_t>& created,
                                   bool uvTieBreak)
{
    const bool marked[3] = {x[0] != kNoPoint, x[1] != kNoPoint, x[2] != kNoPoint};
    const int count = int(marked[0]) + int(marked[1]) + int(marked[2]);
    if (count == 0)
        return;
    // A copy, because the corners are still needed after the triangle is removed.
    const M2dFieldTriangle t = m_field.Triangle(triangle);
    const uint32_t* v = t.corners;
    m_field.RemoveTriangle(triangle);
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        const uint32_t made = AddTriangle(a, b, c);
        if (made != kNoPoint)
            created.push_back(made);
    };
    if (count == 1) {
        const int i = marked[0] ? 0 : (marked[1] ? 1 : 2);
        const uint32_t a = v[i], b = v[(i + 1) % 3], c = v[(i + 2) % 3];
        add(x[i], c, a);
        add(x[i], b, c);
    } else if (count == 2) {
        // p is the first of the two consecutive marked edges, s the second, and g the corner
        // opposite edge p. With edges 0 and 1 marked, x[0], v[1], x[1] is cut off and the
        // four-sided rest v[0], x[0], x[1], v[2] is divided along its shorter diagonal.
        int p = 0;
        for (int i = 0; i < 3; ++i)
            if (marked[i] && marked[(i + 1) % 3])
                p = i;
        const int s = (p + 1) % 3, g = (s + 1) % 3;
        add(x[p], v[s], x[s]);
        double d1 = MeshPosition(x[p]).Distance(MeshPosition(v[g]));
        double d2 = MeshPosition(x[s]).Distance(MeshPosition(v[p]));
        // Diagonals of nearly one length in 3D are told apart in UV.
        if (uvTieBreak && std::fabs(d1 - d2) < kRefineDiagonalTie) {
            // Lengths of 10 and 10.5 differ by less than 0.866 and are decided in UV; 10 and 12
            // are decided in 3D. The squares suffice here, as the two values are only compared
            // with each other.
            const MCADUV u1 = GetPointUV(x[p]) - GetPointUV(v[g]), u2 = GetPointUV(x[s]) - GetPointUV(v[p]);
            d1 = u1.x * u1.x + u1.y * u1.y;
            d2 = u2.x * u2.x + u2.y * u2.y;
        }
        if (d1 < d2) {
            add(v[p], x[p], v[g]);
            add(x[p], x[s], v[g]);
        } else {
            add(v[p], x[p], x[s]);
            add(v[p], x[s], v[g]);
        }
    } else {
        add(v[0], x[0], x[2]);
        add(v[1], x[1], x[0]);
        add(v[2], x[2], x[1]);
        add(x[0], x[1], x[2]);
    }
}

bool MCADUVField::RefineTriangleByProjection(uint32_t triangle, std::vector<uint32_t>& created, double length)
{
    return SplitLongEdges(triangle, created, length, EdgeRule::Projection);
}

bool MCADUVField::RefineTriangleByProjectionConforming(uint32_t triangle, std::vector<uint32_t>& created, double length)
{
    return SplitLongEdges(triangle, created, length, EdgeRule::Conforming);
}

bool MCADUVField::RefineTriangleByChordDistance(uint32_t triangle, std::vector<uint32_t>& created, double length)
{
    return SplitLongEdges(triangle, created, length, EdgeRule::ChordDistance);
}

// Tests each edge on its own and splits the triangle once at the end, so up to three edges are
// divided together. The triangle across an edge is not changed; when it is split at that edge, it
// computes the same UV midpoint, and CreateFieldPoint returns the point already there.
bool MCADUVField::SplitLongEdges(uint32_t triangle, std::vector<uint32_t>& created, double length, EdgeRule rule)
{
    if (!m_surface)
        return false;
    const M2dFieldTriangle t = m_field.Triangle(triangle);
    // ProjectNear takes its distance limit from these shared parameters, so they are set before
    // any edge is tested.
    m_projectionParameters.SetMaxDistance(length);
    uint32_t x[3] = {kNoPoint, kNoPoint, kNoPoint};
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = t.corners[i], b = t.corners[(i + 1) % 3];
        const MMPoint3d<double> ma = MeshPosition(a), mb = MeshPosition(b);
        if (!(ma.Distance(mb) > length))
            continue;
        const MCADUV mid = (GetPointUV(a) + GetPointUV(b)) * 0.5;
        MMPoint3d<double> s;
        const bool evaluated = rule != EdgeRule::Projection;
        // The projection rule can decide without the surface midpoint, so there it is evaluated
        // only once a split is certain.
        if (evaluated)
            EvaluatePoint(s, mid);
        bool marked = false;
        std::vector<uint32_t> along;
        if (rule == EdgeRule::ChordDistance) {
            if (!(std::sqrt(RefineLineDistance2(s, ma, mb)) > length))
                continue;
            marked = true;
        } else if (rule == EdgeRule::Conforming) {
            // Farther from the triangles along the edge than the length: split at once.
            const MCADUVFieldEdge edge(*this, a, b);
            bool found = false;
            const double d = edge.GetDistanceToEdgeTriangles(s, found);
            // If none of the edge's triangles could be measured, d means nothing and the edge is
            // split.
            marked = !found || d > length;
            along = edge.m_triangles;
        }
        if (!marked) {
            MMPoint3d<double> chord = (ma + mb) * 0.5;
            // Mesh points are in placed space while the projection works on the unplaced surface,
            // so the chord midpoint is taken back first.
            if (!m_placement.IsIdentity())
                m_placement.InverseTransform(chord, MMPoint3d<double>(chord), false);
            // The projection gets its own copy, so mid remains the split position whatever happens
            // to the argument.
            MCADUV start = mid;
            marked = !m_projection.ProjectNear(start, chord, m_projectionParameters);
        }
        if (!marked)
            continue;
        if (!evaluated)
            EvaluatePoint(s, mid);
        // The point may come back as kNoPoint; the edge then counts as unmarked and stays whole.
        x[i] = CreateFieldPoint(mid, s);
        // The triangle across is examined again, so that it takes the same point.
        for (uint32_t other : along)
            if (other != triangle) {
                if ((m_field.Triangle(other).flags & kGenerationMark) != 0)
                    m_revisit.push_back(other);
                break;
            }
    }
    if (x[0] == kNoPoint && x[1] == kNoPoint && x[2] == kNoPoint)
        return false;
    // The chord distance picks the diagonal by 3D lengths alone.
    SplitMarkedEdges(triangle, x, created, rule != EdgeRule::ChordDistance);
    return true;
}

// Splits the triangle and the one across its longest edge in one step, so the new point is a
// corner on both sides of that edge. Returns true when the triangle is kept, the reverse of
// SplitLongEdges.
bool MCADUVField::SplitLongestEdge(uint32_t triangle, std::vector<uint32_t>& created, double cosine, bool turnForSense)
{
    if (!m_surface)
        return true;
    const MCADUVFieldTriangleRefineContext context(*this, triangle);
    if (context.m_tooSmall)
        return true;
    MMPoint3d<double> normal;
    double value = 0.0;
    m_surface->EvaluateNormal(normal, GetUVCentroid(context), m_sameSense, value);
    // The triangle's frame is placed; so is the normal.
    if (!m_placement.IsIdentity())
        m_placement.Transform(normal, MMPoint3d<double>(normal), true);
    if (turnForSense && !m_sameSense)
        normal = -normal;
    // A normal too short to measure has cosine 0, so with a maximum angle below 90 degrees its
    // triangle goes on to be split.
    if (RefineCosine(normal, context.axisZ) > cosine)
        return true;
    const int e = context.GetLongestEdge();
    const M2dFieldTriangle t = m_field.Triangle(triangle);
    const uint32_t a = t.corners[e], b = t.corners[(e + 1) % 3], c = t.corners[(e + 2) % 3];
    const uint32_t x = CreateSurfacePoint((GetPointUV(a) + GetPointUV(b)) * 0.5);
    // CreateFieldPoint returns an existing point at an equal UV position. If that is one of the
    // corners, the halves would have a repeated corner, so the triangle is kept.
    if (x == kNoPoint || x == a || x == b || x == c)
        return true;
    // The neighbour and its corners are read while both triangles are still in the field, since
    // the removals below would take that information away.
    const uint32_t across = m_field.NeighbourAcross(triangle, e);
    uint32_t d = kNoPoint;
    uint32_t acrossCorners[3] = {kNoPoint, kNoPoint, kNoPoint};
    if (across != kNoPoint) {
        const uint32_t* n = m_field.Triangle(across).corners;
        std::copy(n, n + 3, acrossCorners);
        for (uint32_t k : acrossCorners)
            if (k != a && k != b)
                d = k;
    }
    const auto add = [&](uint32_t p, uint32_t q, uint32_t r) {
        if (m_field.HasTriangle(p, q, r))
            return;
        const uint32_t made = AddTriangle(p, q, r);
        if (made != kNoPoint)
            created.push_back(made);
    };
    m_field.RemoveTriangle(triangle);
    add(x, c, a);
    add(x, b, c);
    if (across != kNoPoint && d != kNoPoint) {
        m_field.RemoveTriangle(across);
        // In the across triangle's own order: the edge runs b to a there.
        int ib = 0;
        for (int i = 0; i < 3; ++i)
            if (acrossCorners[i] == b)
                ib = i;
        // With a = 0, b = 1 and the triangle (1, 0, 3) across, d is 3 and the new triangles are
        // (x, 3, 1) and (x, 0, 3), which turn as the old one did. The other branch does the same
        // for a neighbour that runs along the edge from a to b.
        if (acrossCorners[(ib + 1) % 3] == a) {
            add(x, d, b);
            add(x, a, d);
        } else {
            add(x, b, d);
            add(x, d, a);
        }
    }
    return false;
}

bool MCADUVField::RefineTriangleByNormalAngle(uint32_t triangle, std::vector<uint32_t>& created, double cosine)
{
    return SplitLongestEdge(triangle, created, cosine, true);
}

bool MCADUVField::RefineTriangleFlippedNormal(uint32_t triangle, std::vector<uint32_t>& created, double cosine)
{
    return SplitLongestEdge(triangle, created, cosine, false);
}

bool MCADUVField::RefineFlippedNormals(MCADTriangulationResult& status, const MCADTriangulationParameters& parameters)
{
    const double cosine = std::cos(parameters.GetMaxAngleRadians());
    const int64_t budget = int64_t(parameters.GetMaxTriangles()) - RefineMeshTriangles(m_mesh);
    std::vector<uint32_t> visit;
    for (uint32_t t = 0, n = m_field.GetTriangleSlotCount(); t < n; ++t)
        if (!m_field.Triangle(t).IsRemoved())
            visit.push_back(t);
    // The limit counts triangles examined, not splits: a field of 50 allows 100 steps. Entries
    // removed in the meantime are skipped without using a step.
    const size_t limit = 2 * visit.size();
    size_t steps = 0;
    std::vector<uint32_t> created;
    for (size_t i = 0; i < visit.size() && steps < limit; ++i) {
        if (m_field.Triangle(visit[i]).IsRemoved())
            continue;
        ++steps;
        created.clear();
        RefineTriangleFlippedNormal(visit[i], created, cosine);
        visit.insert(visit.end(), created.begin(), created.end());
        if (int64_t(m_field.GetTriangleCount()) > budget)
            break;
    }
    if (int64_t(m_field.GetTriangleCount()) > budget) {
        status.AddCode(6);
        return false;
    }
    // Running out of steps is logged but still counts as success. An empty field has a limit of 0
    // and logs nothing.
    if (steps >= limit && limit > 0)
        parameters.LogError(L"Refine flipping normals iteration exceeded");
    return true;
}

// Neither a triangle budget nor the settled flag is consulted here; growth is held only by the
// pass count, the tolerance and the shortest UV edge. A tolerance of 0 splits even flat edges,
// since a distance of 0 is not below it.
int MCADUVField::RefineByChordHeight(int32_t tolerance)
{
    if (!m_surface)
        return 0;
    // Squared as doubles, because the product could overflow a 32-bit integer.
    const double t2 = double(tolerance) * double(tolerance);
    std::vector<uint32_t> visit, created;
    for (uint32_t t = 0, n = m_field.GetTriangleSlotCount(); t < n; ++t)
        if (!m_field.Triangle(t).IsRemoved())
            visit.push_back(t);
    for (int pass = 0; pass < kRefineChordHeightPasses && !visit.empty(); ++pass) {
        created.clear();
        for (uint32_t triangle : visit) {
            if (m_field.Triangle(triangle).IsRemoved())
                continue;
            const M2dFieldTriangle t = m_field.Triangle(triangle);
            uint32_t x[3] = {kNoPoint, kNoPoint, kNoPoint};
            for (int i = 0; i < 3; ++i) {
                const uint32_t a = t.corners[i], b = t.corners[(i + 1) % 3];
                const MCADUV ua = GetPointUV(a), ub = GetPointUV(b), e = ub - ua;
                if (e.x * e.x + e.y * e.y < kRefineShortUV2)
                    continue;
                const MCADUV mid = (ua + ub) * 0.5;
                MMPoint3d<double> s;
                EvaluatePoint(s, mid);
                const MMPoint3d<double> truncated{std::trunc(s.x), std::trunc(s.y), std::trunc(s.z)};
                // The truncated point is only for measuring; the new point is made from s itself.
                // Over a flat chord with tolerance 6, a midpoint height of 5.9 truncates to 5 and
                // 25 < 36 keeps the edge, while a height of 6 splits it. A distance that is not a
                // number also passes this test, but CreateFieldPoint then gives kNoPoint.
                if (!(RefineLineDistance2(truncated, MeshPosition(a), MeshPosition(b)) < t2))
                    x[i] = CreateFieldPoint(mid, s);
            }
            SplitMarkedEdges(triangle, x, created, false);
        }
        visit.swap(created);
    }
    return 0;
}
