/*
 * Gives triangles a colour from surface curvature in two stages, both driven by Run. The first
 * walks a corner's fan up to the sharp edges around it, reduces it to one signed mean curvature
 * and colours a triangle by the average of its three corners. The second collects the sharp edges,
 * derives a curvature from the dihedral angle and floods outwards from the edge, painting over the
 * first colours. The flood either splits border triangles as it goes or marks them for a
 * subdivision once the bands are painted. Normals and point fans must be current beforehand,
 * because the sharpness tests read stored normals.
 */
#include "kernel/modelling/ToolingCurvatureAnalysis.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"
#include "stdbase/MDataMask.h"

namespace {

using Vec = MMPoint3d<double>;

constexpr double kTiny = 1.4901161193847656e-08; // 2^-26
constexpr double kPi = 3.141592653589793;
// A walk restarts a point's triangles after each split; this many restarts end it, so a
// margin of 0 cannot split forever.
constexpr int kMaxRestarts = 64;

Vec Of(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const Vec& a)
{
    return std::sqrt(Dot(a, a));
}

double NormalDot(const MStlTriangle* a, const MStlTriangle* b)
{
    return double(a->normal[0]) * b->normal[0] + double(a->normal[1]) * b->normal[1] +
           double(a->normal[2]) * b->normal[2];
}

// Colour stops at t = 0, 0.25, 0.5, 0.75 and 1, as red, green and blue fractions: blue, cyan,
// green, yellow, red.
const double kRamp[5][3] = {{0, 0, 0.85}, {0, 0.9, 0.9}, {0, 0.75, 0}, {0.9, 0.9, 0}, {0.85, 0, 0}};

struct FanMember {
    MStlTriangle* t;
    int corner;
};

// The triangles around corner `corner` of t reached without crossing a sharp edge, in a
// canonical order (by mask index), so that every triangle of one sector sums alike.
bool SmoothFan(const MStlTriangle* start, int corner, double sharpCosine, std::vector<FanMember>& fan)
{
    fan.clear();
    MStlTriangle* t0 = const_cast<MStlTriangle*>(start);
    const MStlPoint* v = t0->points[corner];
    fan.push_back({t0, corner});
    // Bounds the walk, so that neighbour links which never lead back to t0 cannot keep it going
    // for ever.
    const size_t limit = std::max<size_t>(v->fanCount, 1);
    bool closed = false;
    // Leaving edge first: corner k to k + 1; then the entering edge, corner k - 1 to k.
    for (int direction = 0; direction < 2 && !closed; ++direction) {
        // The second direction starts at t0 again and gathers what the first could not reach. With
        // six triangles and one sharp edge among them, the first walk stops at one side of that
        // edge and the second at the other, giving six members and closed == false.
        MStlTriangle* previous = t0;
        int k = corner;
        while (fan.size() <= limit) {
            const int edge = direction == 0 ? k : (k + 2) % 3;
            MStlTriangle* next = previous->GetNeighbourAcrossEdge(edge, false);
            // Comes before the check for t0, so a ring whose last edge is sharp stays open.
            // Equality counts as sharp here, just as Run records an edge unless the dot product is
            // above sharpCosine.
            if (!next || NormalDot(previous, next) <= sharpCosine)
                break;
            if (next == t0) {
                closed = true;
                break;
            }
            const int nk = next->CornerOf(v);
            if (nk < 0)
                break;
            fan.push_back({next, nk});
            previous = next;
            k = nk;
        }
    }
    std::sort(fan.begin(), fan.end(), [](const FanMember& a, const FanMember& b) {
        return MaskIndexOf(*a.t) < MaskIndexOf(*b.t);
    });
    return closed;
}

double FanMeanCurvature(const std::vector<FanMember>& fan, bool closed)
{
    // K sums the cotangent-weighted edge vectors pointing from the neighbours to the corner, A the
    // part of the area belonging to the corner, and N the unweighted triangle normals. K / A then
    // has twice the mean curvature as its length and points along N where the surface is convex.
    Vec K{0, 0, 0}, N{0, 0, 0};
    double A = 0;
    for (const FanMember& f : fan) {
        const Vec g = Of(f.t->points[f.corner]), h = Of(f.t->points[(f.corner + 1) % 3]),
                  o = Of(f.t->points[(f.corner + 2) % 3]);
        const Vec gh = g - h, oh = o - h, og = o - g, go = g - o;
        const double crossH = Length(Cross(gh, oh)), crossO = Length(Cross(og, oh));
        // Cotangents of the angles at h and o, each weighting the edge opposite to it. A triangle
        // without area gives 0 instead of a division by zero.
        const double cotH = crossH > 0 ? Dot(gh, oh) / crossH : 0, cotO = crossO > 0 ? Dot(oh, og) / crossO : 0;
        K += (gh * cotO + go * cotH) * 0.5;
        const double area = crossH / 2;
        // Obtuse at g, h or o: a negative dot product of the two edges there.
        const bool obtuse = Dot(h - g, o - g) < 0 || Dot(g - h, o - h) < 0 || Dot(g - o, h - o) < 0;
        // The circumcentre share holds only while no angle is obtuse; otherwise a third of the
        // area stands in. For a right angle at g with both legs 1, the cotangents are 1 and the
        // share is (1 + 1) / 8 = 0.25, half of the area 0.5.
        A += obtuse ? area / 3 : (cotH * Dot(go, go) + cotO * Dot(gh, gh)) / 8;
        N += Vec{double(f.t->normal[0]), double(f.t->normal[1]), double(f.t->normal[2])};
    }
    if (A == 0)
        return 0;
    K = K / A;
    const double n = Length(N);
    // Normals that cancel out leave N almost zero; it is then used unscaled rather than divided by
    // nearly nothing.
    if (n >= kTiny)
        N = N / n;
    const double along = Dot(N, K);
    // In an open fan the edges along its border leave a sideways pull in K that is no curvature,
    // so only the part along the normal counts. A closed fan uses the full length and takes just
    // the sign from the normal.
    const double magnitude = closed ? Length(K) / 2 : std::fabs(along) / 2;
    return along >= 0 ? magnitude : -magnitude;
}

// Distance from p to the segment a-b.
double PointSegmentDistance(const MMPoint3d<double>& a, const MMPoint3d<double>& p, const MMPoint3d<double>& b)
{
    return std::sqrt(GetPointSegmentDistance2(a, p, b));
}

} // namespace

struct ToolingCurvatureAnalysis::Cache {
    // Corner curvatures known so far; NaN for not yet computed.
    explicit Cache(MStlBase* mesh)
        : values(&mesh->GetMasks(), std::array<double, 3>{std::numeric_limits<double>::quiet_NaN(),
                                                          std::numeric_limits<double>::quiet_NaN(),
                                                          std::numeric_limits<double>::quiet_NaN()})
    {
    }
    MDataMask<MStlTriangle, std::array<double, 3>> values;
};

ToolingCurvatureAnalysis::ToolingCurvatureAnalysis() = default;

ToolingCurvatureAnalysis::~ToolingCurvatureAnalysis() = default;

// Turns the radius 1 / |x| into a strength v from 0 (flat) to 1 (full colour), then into a ramp
// position either side of 0.5. With the default limits, a convex radius of 100000 gives v = 1 -
// 60000 / 120000 = 0.5 and t = 0.75, which is yellow.
uint32_t ToolingCurvatureAnalysis::CurvatureColour(double x) const
{
    double t = 0.5;
    // Near-zero and NaN curvatures keep t at 0.5, the flat green, so neither a division by zero
    // nor an integer conversion of NaN can follow.
    if (!(std::fabs(x) < kTiny) && !std::isnan(x)) {
        const double r = std::fabs(1 / x);
        double v;
        // Equal limits make a step at the minimum rather than a division by zero.
        if (r < minimumRadius || (r <= minimumRadius && maximumRadius <= minimumRadius))
            v = 1;
        else if (r > maximumRadius || maximumRadius <= minimumRadius)
            v = 0;
        else
            v = 1 - (r - minimumRadius) / (maximumRadius - minimumRadius);
        t = x < 0 ? 0.5 - 0.5 * v : 0.5 + 0.5 * v;
    }
    // At t = 1 this is 4 with f = 0, so the last stop has no successor to blend with and the
    // lookup below repeats it.
    const int k = std::min(int(4 * t), 4);
    const double f = 4 * t - k;
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        const double upper = k < 4 ? kRamp[k + 1][c] : kRamp[4][c];
        const auto channel = uint32_t(255 * (kRamp[k][c] * (1 - f) + upper * f));
        colour |= std::min(channel, 255u) << (8 * c);
    }
    return colour;
}

// Does nothing for a null triangle or one that belongs to no mesh.
void ToolingCurvatureAnalysis::ColourTriangle(MStlTriangle* t, double curvature)
{
    if (MStlBase* owner = t ? t->GetMesh() : nullptr)
        SetTriangleColor(*owner, t, CurvatureColour(curvature));
}

// Walks the fan anew on each call and does not use m_cache, so it also works outside Run, provided
// that the normals and fans are up to date.
double ToolingCurvatureAnalysis::VertexMeanCurvature(const MStlTriangle* t, int corner) const
{
    std::vector<FanMember> fan;
    const bool closed = SmoothFan(t, corner, sharpCosine, fan);
    return FanMeanCurvature(fan, closed);
}

// Cuts those edges of t that clearly cross the given distance from segment a-b. Answers true if at
// least one split was made, after which the caller's list of triangles around a point is stale.
bool ToolingCurvatureAnalysis::SplitAlongLevel(MStlTriangle* t, const Vec& a, const Vec& b, double level, double margin)
{
    struct Split {
        MStlPoint *p, *q;
        int32_t at[3];
    };
    // Candidates are collected first and applied afterwards, because a split changes the corners
    // of t that the loop is reading.
    std::vector<Split> kept;
    for (int k = 0; k < 3; ++k) {
        MStlPoint *p = t->points[k], *q = t->points[(k + 1) % 3], *o = t->points[(k + 2) % 3];
        const double d1 = PointSegmentDistance(a, Of(p), b), d2 = PointSegmentDistance(a, Of(q), b);
        // Both ends must clear the level by more than the margin, so an edge that already ends
        // near the level is not cut again. It also keeps d2 - d1 away from zero for the division
        // below.
        if (!((d1 < level - margin && d2 > level + margin) || (d2 < level - margin && d1 > level + margin)))
            continue;
        // Interpolates the distance linearly along the edge: with d1 = 0, d2 = 80000 and level
        // 40000, s is 0.5 and the cut falls in the middle.
        const double s = (level - d1) / (d2 - d1);
        const Vec at = Of(p) + (Of(q) - Of(p)) * s;
        Split split{p, q, {0, 0, 0}};
        if (!RoundToInt32(at.x, split.at[0]) || !RoundToInt32(at.y, split.at[1]) || !RoundToInt32(at.z, split.at[2]))
            continue;
        // The test uses the rounded position, since mesh points have integer coordinates and
        // rounding can itself turn a small triangle into a sliver.
        const Vec m{double(split.at[0]), double(split.at[1]), double(split.at[2])};
        const Vec first[3] = {Of(p), m, Of(o)}, second[3] = {m, Of(q), Of(o)};
        if (ClassifySharpTriangle(first, splitTolerance).kind == SHARP_NONE &&
            ClassifySharpTriangle(second, splitTolerance).kind == SHARP_NONE)
            kept.push_back(split);
    }
    bool applied = false;
    for (const Split& s : kept) {
        MStlPoint* m = mesh->AddPoint(s.at[0], s.at[1], s.at[2], false);
        // Rounding may land on an existing end of the edge, where a split would make triangles
        // without area.
        if (!m || m == s.p || m == s.q)
            continue;
        mesh->SplitEdge(m, s.p, s.q);
        applied = true;
    }
    return applied;
}

// Floods from the ends of the edge through triangles with corners within reach, colouring those
// wholly inside. Bands are painted one after another, so where two overlap the later edge's colour
// stays.
void ToolingCurvatureAnalysis::ColourBand(MStlPoint* p1, MStlPoint* p2, double dot, double curvature)
{
    // The band widens with the sharpness of the edge, and reach equals level + margin. At a right
    // angle dot is 0, so the defaults give level 40000, margin 25000 and reach 65000: an edge is
    // cut only if one end is nearer than 15000 and the other farther than 65000.
    const double level = (1 - dot) * minimumRadius;
    const double reach = (1 - dot) * (bandWidth + minimumRadius);
    const double margin = level / minimumRadius * bandWidth;
    const Vec a = Of(p1), b = Of(p2);
    std::unordered_set<const MStlPoint*> visited{p1, p2};
    std::deque<MStlPoint*> walk{p1, p2};
    std::vector<MStlTriangle*> around;
    while (!walk.empty()) {
        MStlPoint* p = walk.front();
        walk.pop_front();
        // In the last round splitting is switched off, so the loop over the fan runs to its end
        // and no triangle around p is left out.
        for (int restarts = 0; restarts <= kMaxRestarts; ++restarts) {
            // A copy, because splits change p's own fan; after a successful split the loop starts
            // over with a fresh one.
            around.assign(p->fan, p->fan + p->fanCount);
            bool restart = false;
            for (MStlTriangle* t : around) {
                int inside = 0;
                for (MStlPoint* c : t->points)
                    if (PointSegmentDistance(a, Of(c), b) < reach) {
                        ++inside;
                        // Inserting into visited before queueing puts a point in the walk at most
                        // once, which ends the flood.
                        if (visited.insert(c).second)
                            walk.push_back(c);
                    }
                if (inside == 3) {
                    ColourTriangle(t, curvature);
                } else if (inside > 0) {
                    if (subdivide) {
                        // Only marks the triangle; Run subdivides after the last band, so the mesh
                        // stays unchanged during the flood.
                        t->attributes[3] = SUBDIVIDE_MARK_SELECTED;
                    } else if (restarts < kMaxRestarts && SplitAlongLevel(t, a, b, level, margin)) {
                        restart = true;
                        break;
                    }
                }
            }
            if (!restart)
                break;
        }
    }
}

bool ToolingCurvatureAnalysis::Run()
{
    if (!mesh || mesh->CountTriangles() == 0)
        return true;
    // Stays alive until Run returns, covering the reads of fan and fanCount in SmoothFan and
    // ColourBand.
    MStlFansForWalk fans(mesh);
    mesh->RecalculateNormals(false);
    {
        // Each sector's curvature once: every triangle of a corner's smooth fan takes it.
        m_cache = std::make_unique<Cache>(mesh);
        std::vector<FanMember> fan;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            std::array<double, 3>& known = m_cache->values.GetInfo(*t);
            for (int k = 0; k < 3; ++k) {
                // Already filled in through another triangle of the same smooth sector.
                if (!std::isnan(known[k]))
                    continue;
                const bool closed = SmoothFan(t, k, sharpCosine, fan);
                const double value = FanMeanCurvature(fan, closed);
                for (const FanMember& f : fan)
                    m_cache->values.GetInfo(*f.t)[f.corner] = value;
            }
        });
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            const std::array<double, 3>& c = m_cache->values.GetInfo(*t);
            ColourTriangle(t, (c[0] + c[1] + c[2]) / 3);
        });
        // No longer needed: the edge passes take their curvature from dihedral angles, and their
        // splits change the triangles.
        m_cache.reset();
    }
    if (!filletEdges)
        return true;

    std::unique_ptr<MStlScratchClaim> claim;
    if (subdivide) {
        claim = std::make_unique<MStlScratchClaim>(mesh, MStlScratch::TriangleByte, "tooling curvature", this);
        // ColourBand only ever sets this byte, so a leftover value could pass for a selection.
        mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
    }
    // Keyed by the points' registered indices, so the order is the same on every run.
    struct Edge {
        MStlPoint *p, *q;
        double dot, curvature;
    };
    // Outlives the passes: an edge keeps the ends, dot product and curvature of its first
    // recording, even once it has been split, and later passes add only pairs not yet known.
    std::map<std::pair<uint32_t, uint32_t>, Edge> records;
    for (int pass = 0; pass < iterations; ++pass) {
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (int j = 0; j < 3; ++j) {
                MStlTriangle* n = t->GetNeighbourAcrossEdge(j, false);
                if (!n || NormalDot(t, n) > sharpCosine)
                    continue;
                MStlPoint *p = t->points[j], *q = t->points[(j + 1) % 3];
                uint32_t ip = MaskIndexOf(*p), iq = MaskIndexOf(*q);
                // Orders the pair by index, so both triangles at an edge arrive at the same key.
                if (ip > iq) {
                    std::swap(ip, iq);
                    std::swap(p, q);
                }
                if (records.count({ip, iq}))
                    continue;
                MStlTriangle *forward = nullptr, *backward = nullptr;
                if (!GetManifoldEdgeTriangles(p, q, forward, backward) || !forward || !backward)
                    continue;
                const double d = SignedDihedralAngle(forward, backward);
                if (!std::isfinite(d) || std::fabs(d) > 2 * kPi)
                    continue;
                // A fold of a right angle or more counts as radius minimumRadius / 1.1, just
                // inside the full colour: 40000 / 1.1 is about 36364. Half that angle gives
                // 1.375e-5, a radius of about 72727 and a paler shade. The sign of d carries over.
                const double m = std::clamp(d / (kPi / 2), -1.0, 1.0) * 1.1 / minimumRadius;
                records.emplace(std::make_pair(ip, iq), Edge{p, q, NormalDot(forward, backward), m});
            }
        });
        // Runs after the collecting walk, so that no split alters the triangles while
        // ForEachTriangle is visiting them.
        for (const auto& [key, e] : records)
            ColourBand(e.p, e.q, e.dot, e.curvature);
        if (subdivide) {
            // Refines the marked triangles once per pass; a further pass then repaints the bands
            // over the finer mesh. The scratch owner is the same object that holds the claim on
            // the mark byte.
            MStlSubdivider split(mesh, true, false, false, 30.0, 1.0);
            split.smoothingFactor = 0;
            split.adaptive = false;
            split.scratchOwner = this;
            split.Run();
        }
    }
    return true;
}
