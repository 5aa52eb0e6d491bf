/*
 * Improves one triangle by a greedy search over small moves of its corners, then turns the outcome
 * into records and an error value. Search is built from the mesh around the triangle and keeps the
 * planes, shapes and edge lengths found there as fixed references, while the working corners are
 * passed in and changed by Run. A pass tries a ring of positions around each of the three corners,
 * rates them with Score and takes the best. CalculateCornerRelocation runs this from the mesh
 * positions and measures the moved corners against the old planes.
 */
#include "kernel/reduction/MCornerRelocation.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>
#include "kernel/geometry/VectorMath.h"

namespace {

using P3 = MMPoint3d<double>;
using Corners = std::array<P3, 3>;

struct Plane {
    P3 normal{0, 0, 0};
    P3 origin{0, 0, 0};
    double Distance(const P3& p) const { return DotProduct(normal, p - origin); }
};

Plane PlaneOf(const P3& a, const P3& b, const P3& c)
{
    Plane plane{Cross(b - a, c - a), a};
    NormalizeVector(plane.normal);
    return plane;
}

// A triangle around the relocated one, with its corners that are corners of it.
struct Listed {
    Corners corners;
    // For each corner, the index of the same point in t, or -1 when t does not have it. A
    // neighbour across an edge has two entries that are not -1.
    int tCorner[3] = {-1, -1, -1};
    Plane initialPlane;
    double oldValue = 0.0;

    Corners With(const Corners& t) const
    {
        Corners c = corners;
        for (int k = 0; k < 3; ++k)
            if (tCorner[k] >= 0)
                c[k] = t[tCorner[k]];
        return c;
    }
};

class Search {
public:
    Search(const MStlTriangle* t, int32_t code, const CornerRelocationParameters& p) : m_code(code), m_p(p)
    {
        const Corners c = CornerPositions(t);
        m_plane = PlaneOf(c[0], c[1], c[2]);
        m_axis = {t->normal[0], t->normal[1], t->normal[2]};
        std::vector<const MStlTriangle*> seen;
        for (int n = 0; n < 3; ++n) {
            const MStlPoint* corner = t->points[n];
            double size = std::min(VectorLength(c[(n + 1) % 3] - c[n]), VectorLength(c[(n + 2) % 3] - c[n]));
            for (uint32_t i = 0; i < corner->fanCount; ++i) {
                const MStlTriangle* l = corner->fan[i];
                if (l == t)
                    continue;
                const int k = l->CornerOf(corner);
                const Corners lc = CornerPositions(l);
                // Stands before the duplicate test because a triangle already listed from another
                // corner still has edges at this one, and they count for its size too.
                size = std::min({size, VectorLength(lc[(k + 1) % 3] - lc[k]), VectorLength(lc[(k + 2) % 3] - lc[k])});
                if (std::find(seen.begin(), seen.end(), l) != seen.end())
                    continue;
                seen.push_back(l);
                Listed entry;
                entry.corners = lc;
                for (int j = 0; j < 3; ++j)
                    entry.tCorner[j] = t->CornerOf(l->points[j]);
                entry.initialPlane = PlaneOf(lc[0], lc[1], lc[2]);
                entry.oldValue = CornerShape(code, lc[0], lc[1], lc[2]);
                m_listed.push_back(entry);
            }
            m_size[n] = size;
        }
    }

    bool Run(Corners& w, int& passes)
    {
        // The step is m_size / 2^x: a pass without a move halves it, an accepted move doubles it
        // again up to x = 0. If nothing is ever accepted, 1, 1/2, 1/4, 1/8 and 1/16 of the size
        // are tried before x reaches 5.
        int x = 0;
        bool moved = false;
        for (passes = 1; passes <= CORNER_RELOCATION_MAX_PASSES; ++passes) {
            // Starting at -1 keeps out rejected candidates, rated -2. Of equal scores the first
            // wins, by corner and then by direction.
            double best = -1.0;
            int bestCorner = -1;
            P3 bestPosition{};
            for (int c = 0; c < 3; ++c) {
                const double distance = m_size[c] / std::ldexp(1.0, x);
                for (int b = 1; b <= m_p.directions; ++b) {
                    Corners candidate = w;
                    candidate[c] = CandidatePosition(w, c, b, distance);
                    const double score = Score(candidate, w);
                    if (score > best) {
                        best = score;
                        bestCorner = c;
                        bestPosition = candidate[c];
                    }
                }
            }
            if (best > 0.0) {
                w[bestCorner] = bestPosition;
                if (x > 0)
                    --x;
                moved = true;
            } else {
                ++x;
                if (x >= 5)
                    break;
            }
            // Tested after the pass, so a triangle already at the target still gets one. The
            // negated form also stops on a shape that is not a number.
            if (!(CornerShape(m_code, w[0], w[1], w[2]) < m_p.shapeTarget))
                break;
        }
        // A loop that runs to its end leaves 201 here.
        passes = std::min(passes, CORNER_RELOCATION_MAX_PASSES);
        return moved;
    }

    // Turns the edge from corner c to the next one around the axis and goes the step along it.
    // With 8 directions, b = 1 follows the edge itself and b = 3 is turned by 90 degrees; b = 0
    // means no move.
    P3 CandidatePosition(const Corners& w, int c, int b, double d) const
    {
        if (b == 0)
            return w[c];
        const double angle = double(b - 1) / double(m_p.directions) * 360.0 * (M_PI / 180.0);
        const P3 v = w[(c + 1) % 3] - w[c];
        const P3& h = m_axis;
        const double cs = std::cos(angle), sn = std::sin(angle), hv = DotProduct(h, v);
        const P3 hxv = Cross(h, v);
        P3 dir{v.x * cs + hxv.x * sn + h.x * hv * (1 - cs), v.y * cs + hxv.y * sn + h.y * hv * (1 - cs),
               v.z * cs + hxv.z * sn + h.z * hv * (1 - cs)};
        NormalizeVector(dir);
        const double step = m_p.stepFactor * d;
        return {w[c].x + step * dir.x, w[c].y + step * dir.y, w[c].z + step * dir.z};
    }

    // Higher is better; -2 rejects.
    double Score(const Corners& q, const Corners& w) const
    {
        const double target = m_p.shapeTarget;
        const double sOld = CornerShape(m_code, w[0], w[1], w[2]);
        const double sNew = CornerShape(m_code, q[0], q[1], q[2]);
        const double eNew = Deviation(q), eOld = Deviation(w);
        // The shape of t has to grow strictly with each accepted move, so the search cannot return
        // to corners it has left.
        if (eNew > m_p.errorLimit || !(sNew > sOld))
            return -2.0;
        double e = DBL_MAX;
        bool bounded = false;
        for (const Listed& l : m_listed) {
            const Corners c = l.With(q);
            const double v = CornerShape(m_code, c[0], c[1], c[2]);
            // Compared with the shape before the search, not with the one in w, so small losses
            // cannot add up over several moves. A neighbour that stays at or above the target may
            // lose shape.
            if (v < target && v < l.oldValue)
                return -2.0;
        }
        if (eNew > eOld) {
            // How many times this increase fits into the deviation still allowed: with a limit of
            // 0.1, eOld 0.02 and eNew 0.06 it is 0.08 / 0.04 = 2.
            e = (m_p.errorLimit - eOld) / (eNew - eOld);
            bounded = true;
        }
        for (const Listed& l : m_listed) {
            const Corners c = l.With(q);
            const double v = CornerShape(m_code, c[0], c[1], c[2]);
            if (v > l.oldValue && l.oldValue > target) {
                const double r = (l.oldValue - target) / (v - l.oldValue);
                if (r < e) {
                    e = r;
                    bounded = true;
                }
            }
        }
        // The gain counts as a share of what t still lacks: from 0.2 to 0.3 with a target of 0.6
        // is 0.25, and e = 2 makes the score 0.5.
        return bounded ? e * (sNew - sOld) / (target - sOld) : DBL_MAX;
    }

    // The largest distance of a corner from the plane, before the search, of a triangle
    // that holds it.
    double Deviation(const Corners& w) const
    {
        // The planes stay those from the constructor, so this is the deviation of all moves
        // together, not of the last one.
        double e = 0.0;
        for (const P3& p : w)
            e = std::max(e, std::fabs(m_plane.Distance(p)));
        for (const Listed& l : m_listed)
            for (int k = 0; k < 3; ++k)
                if (l.tCorner[k] >= 0)
                    e = std::max(e, std::fabs(l.initialPlane.Distance(w[l.tCorner[k]])));
        return e;
    }

private:
    int32_t m_code;
    const CornerRelocationParameters& m_p;
    Plane m_plane;
    P3 m_axis;
    double m_size[3] = {0, 0, 0};
    std::vector<Listed> m_listed;
};

} // namespace

bool RelocateCorners(const MStlTriangle* t, int32_t shapeMeasure, const CornerRelocationParameters& parameters,
                     std::array<MMPoint3d<double>, 3>& corners, int* passes)
{
    int made = 0;
    bool moved = false;
    if (parameters.directions > 0) {
        Search search(t, shapeMeasure, parameters);
        moved = search.Run(corners, made);
    }
    if (passes)
        *passes = made;
    return moved;
}

double ScoreCornerRelocation(const MStlTriangle* t, int32_t shapeMeasure, const CornerRelocationParameters& parameters,
                             const std::array<MMPoint3d<double>, 3>& from, const std::array<MMPoint3d<double>, 3>& to)
{
    // Score takes the candidate first and the current corners second.
    const Search search(t, shapeMeasure, parameters);
    return search.Score(to, from);
}

bool CalculateCornerRelocation(const LocalRemeshRequest& request, const CornerRelocationParameters& parameters,
                               LocalRemeshRecords* records, LocalRemeshResult& result)
{
    MStlTriangle* t = request.triangleA;
    if (!t)
        return false;
    Corners w = CornerPositions(t);
    if (!RelocateCorners(t, request.shapeMeasure, parameters, w))
        return false;
    const int32_t code = request.shapeMeasure;
    auto push = [&](MStlTriangle* source, const Corners& image) {
        if (records)
            PushRecordPair(records->removed, &records->replacements, source, {{image[0], image[1], image[2]}}, code);
    };
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* corner = t->points[k];
        const MStlPoint* o1 = t->points[(k + 1) % 3];
        const MStlPoint* o2 = t->points[(k + 2) % 3];
        for (uint32_t i = 0; i < corner->fanCount; ++i) {
            MStlTriangle* l = corner->fan[i];
            // Leaves out t itself and its neighbours across edges, which are handled below;
            // otherwise a triangle with two corners of t would be recorded from both.
            if (l->CornerOf(o1) >= 0 || l->CornerOf(o2) >= 0)
                continue;
            const Corners lc = CornerPositions(l);
            const int j = l->CornerOf(corner);
            // Starts at the moved corner but keeps the cyclic order, and with it the winding.
            push(l, {w[k], lc[(j + 1) % 3], lc[(j + 2) % 3]});
            const double d = PlaneOf(lc[0], lc[1], lc[2]).Distance(w[k]);
            sum += d * d;
        }
        if (MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false)) {
            Corners nc = CornerPositions(n);
            // Taken before the loop overwrites nc, since distances are measured from the old
            // plane.
            const Plane plane = PlaneOf(nc[0], nc[1], nc[2]);
            for (int j = 0; j < 3; ++j) {
                if (n->points[j] == corner)
                    nc[j] = w[k];
                else if (n->points[j] == o1)
                    nc[j] = w[(k + 1) % 3];
            }
            push(n, nc);
            const double d = std::max(std::fabs(plane.Distance(w[k])), std::fabs(plane.Distance(w[(k + 1) % 3])));
            sum += d * d;
        }
    }
    const Corners tc = CornerPositions(t);
    const Plane plane = PlaneOf(tc[0], tc[1], tc[2]);
    push(t, w);
    const double d = std::max({std::fabs(plane.Distance(w[0])), std::fabs(plane.Distance(w[1])), std::fabs(plane.Distance(w[2]))});
    sum += d * d;
    // A root of summed squares, not a mean, so it grows with the number of triangles: distances of
    // 0.03 and 0.04 give 0.05.
    result.error = std::sqrt(sum);
    result.position[0] = (w[0].x + w[1].x + w[2].x) / 3.0;
    result.position[1] = (w[0].y + w[1].y + w[2].y) / 3.0;
    result.position[2] = (w[0].z + w[1].z + w[2].z) / 3.0;
    return true;
}
