#include "kernel/modelling/smoothing/MeshSmoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/geometry/FixedOrderSum.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

// A point's role in the steps.
enum : uint8_t { kHeld = 0, kFree = 1, kAlongBorder = 2 };

// Taubin's pass band: the inflate factor mu follows from lambda so that the lowest
// frequencies (the shape) pass and the noise is damped.
constexpr double kPassBand = 0.1;
// Above about 0.63 the pair amplifies the highest frequencies instead of damping them.
constexpr double kLargestLambda = 0.6;
// Each round is several shrink/inflate pairs: three single pairs would barely show.
constexpr int kPairsPerRound = 5;
// Tries to take back single points before a whole step is dropped.
constexpr int kFlipRepairs = 4;
// Newton's steps for the volume, and the share of it left unmet.
constexpr int kVolumeSteps = 16;
constexpr double kVolumeAccuracy = 1e-9;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y, z;
};
inline Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec Sub(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec Scaled(const Vec& a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}

class Smoother {
public:
    Smoother(MStlBase& mesh, const MeshSmoothingParameters& p) : m_mesh(mesh), m_p(p) {}
    MeshSmoothingResult Run(const std::function<bool(double)>& progress);

private:
    bool Collect();
    void TriangleNormals();
    void Classify();
    void Step(double factor);
    bool RepairFlips();
    void FindVolumeCentre();
    double Volume() const;
    void RestoreVolume(double target);
    void WriteBack();

    Vec At(const std::vector<Vec>& pos, size_t t, int k) const { return pos[m_corners[3 * t + size_t(k)]]; }

    MStlBase& m_mesh;
    const MeshSmoothingParameters& m_p;
    std::vector<MStlPoint*> m_points; // sorted by address
    std::vector<uint32_t> m_corners;  // three per triangle
    std::vector<uint8_t> m_marked;    // per triangle
    std::vector<uint32_t> m_fanStart; // point -> its triangles in m_fan
    std::vector<uint32_t> m_fan;
    std::vector<uint32_t> m_ringStart; // point -> its neighbours in m_ring (room for 2 per triangle)
    std::vector<uint32_t> m_ringCount;
    std::vector<uint32_t> m_ring;
    std::vector<uint8_t> m_role;
    std::vector<uint8_t> m_onBorder; // per point: on an open edge
    bool m_manifold = true;          // no non-manifold or miswound edge: the volume is defined
    bool m_open = false;
    Vec m_origin{0, 0, 0};
    Vec m_volumeCentre{0, 0, 0}; // apex of the cones that close an open mesh
    double m_volumeTolerance = 0;
    std::vector<Vec> m_pos, m_next;
    std::vector<Vec> m_startNormal; // per triangle, before any step
    std::vector<uint8_t> m_revert;
};

bool Smoother::Collect()
{
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(m_mesh.CountTriangles());
    m_marked.reserve(triangles.capacity());
    const IStlMarkTriangles& marking = m_mesh.GetMarking();
    m_mesh.ForEachTriangle([&](MStlTriangle* t) {
        triangles.push_back(t);
        m_marked.push_back(m_p.markedOnly && marking.IsMarked(t) ? 1 : 0);
    });
    for (MStlPoint* p = m_mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->fanCount > 0)
            m_points.push_back(p);
    if (triangles.empty() || m_points.empty())
        return false;
    std::sort(m_points.begin(), m_points.end());
    const int64_t count = int64_t(triangles.size());
    m_corners.resize(3 * triangles.size());
    bool complete = true;
#pragma omp parallel for schedule(static) reduction(&& : complete)
    for (int64_t i = 0; i < count; ++i) {
        const MStlTriangle* t = triangles[size_t(i)];
        for (int k = 0; k < 3; ++k) {
            const auto it = std::lower_bound(m_points.begin(), m_points.end(), t->points[k]);
            if (it == m_points.end() || *it != t->points[k]) {
                complete = false;
                m_corners[3 * size_t(i) + size_t(k)] = 0;
            } else {
                m_corners[3 * size_t(i) + size_t(k)] = uint32_t(it - m_points.begin());
            }
        }
    }
    if (!complete)
        return false;

    const size_t n = m_points.size();
    m_fanStart.assign(n + 1, 0);
    for (uint32_t c : m_corners)
        ++m_fanStart[c + 1];
    for (size_t v = 0; v < n; ++v)
        m_fanStart[v + 1] += m_fanStart[v];
    m_fan.resize(m_corners.size());
    std::vector<uint32_t> fill(m_fanStart.begin(), m_fanStart.end() - 1);
    for (size_t c = 0; c < m_corners.size(); ++c)
        m_fan[fill[m_corners[c]]++] = uint32_t(c / 3);

    // Positions about the box centre keep the volume sums well inside double precision.
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (const MStlPoint* p : m_points) {
        const int32_t c[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
    }
    m_origin = {(double(lo[0]) + hi[0]) / 2, (double(lo[1]) + hi[1]) / 2, (double(lo[2]) + hi[2]) / 2};
    // A flat open patch encloses next to nothing: its share of volume left unmet is taken
    // from the box, not from that.
    const Vec half{(double(hi[0]) - lo[0]) / 2, (double(hi[1]) - lo[1]) / 2, (double(hi[2]) - lo[2]) / 2};
    m_volumeTolerance = kVolumeAccuracy * std::pow(std::sqrt(Dot(half, half)), 3);
    m_pos.resize(n);
    for (size_t v = 0; v < n; ++v)
        m_pos[v] = Sub({double(m_points[v]->x), double(m_points[v]->y), double(m_points[v]->z)}, m_origin);
    return true;
}

void Smoother::TriangleNormals()
{
    const int64_t triangles = int64_t(m_marked.size());
    m_startNormal.resize(size_t(triangles));
#pragma omp parallel for schedule(static)
    for (int64_t ti = 0; ti < triangles; ++ti) {
        const size_t t = size_t(ti);
        const Vec a = At(m_pos, t, 0);
        m_startNormal[t] = Cross(Sub(At(m_pos, t, 1), a), Sub(At(m_pos, t, 2), a));
    }
}

void Smoother::Classify()
{
    // Two triangles turn by more than the feature angle when their normals' cosine is below this.
    const bool features = m_p.keepSharpEdges && !std::isnan(m_p.featureAngle);
    const double sharpCosine = features ? std::cos(std::clamp(m_p.featureAngle, 0.0, 180.0) * kPi / 180.0) : -2.0;
    const int64_t n = int64_t(m_points.size());
    m_ringStart.resize(size_t(n));
    m_ringCount.assign(size_t(n), 0);
    m_ring.resize(2 * m_corners.size());
    m_role.assign(size_t(n), kHeld);
    m_onBorder.assign(size_t(n), 0);
    bool manifold = true, open = false;
#pragma omp parallel for schedule(static) reduction(&& : manifold) reduction(|| : open)
    for (int64_t vi = 0; vi < n; ++vi) {
        const uint32_t v = uint32_t(vi);
        const uint32_t start = 2 * m_fanStart[v];
        uint32_t* ring = &m_ring[start];
        // Per neighbour: edges v->q and q->v among the point's triangles.
        struct Use {
            uint32_t q;
            int out, in;
            uint32_t outTriangle, inTriangle;
        };
        Use local[32];
        std::vector<Use> many;
        const uint32_t degree = m_fanStart[v + 1] - m_fanStart[v];
        Use* uses = local;
        if (2 * degree > 32) {
            many.resize(2 * degree);
            uses = many.data();
        }
        uint32_t count = 0;
        bool allMarked = true;
        const auto add = [&](uint32_t q, bool out, uint32_t t) {
            for (uint32_t i = 0; i < count; ++i)
                if (uses[i].q == q) {
                    (out ? uses[i].out : uses[i].in)++;
                    (out ? uses[i].outTriangle : uses[i].inTriangle) = t;
                    return;
                }
            uses[count++] = {q, out ? 1 : 0, out ? 0 : 1, t, t};
        };
        for (uint32_t f = m_fanStart[v]; f < m_fanStart[v + 1]; ++f) {
            const uint32_t t = m_fan[f];
            allMarked = allMarked && m_marked[t];
            const uint32_t* c = &m_corners[3 * size_t(t)];
            const int j = c[0] == v ? 0 : c[1] == v ? 1 : 2;
            add(c[(j + 1) % 3], true, t);
            add(c[(j + 2) % 3], false, t);
        }
        bool bad = false, sharp = false;
        uint32_t borders = 0, border[2] = {0, 0};
        for (uint32_t i = 0; i < count; ++i) {
            const Use& u = uses[i];
            if (u.out == 1 && u.in == 1) {
                if (features) {
                    const Vec& a = m_startNormal[u.outTriangle];
                    const Vec& b = m_startNormal[u.inTriangle];
                    const double length = std::sqrt(Dot(a, a) * Dot(b, b));
                    // A triangle without a direction makes no edge sharp.
                    sharp = sharp || (length > 0 && Dot(a, b) < sharpCosine * length);
                }
                continue;
            }
            if (u.out + u.in == 1) {
                if (borders < 2)
                    border[borders] = u.q;
                ++borders;
            } else {
                bad = true;
            }
        }
        if (bad)
            manifold = false;
        if (borders) {
            open = true;
            m_onBorder[v] = 1;
        }
        m_ringStart[v] = start;
        uint8_t role = kFree;
        if (bad || sharp || (m_p.markedOnly && !allMarked))
            role = kHeld;
        else if (borders)
            role = m_p.skipBadEdges || borders != 2 ? kHeld : kAlongBorder;
        m_role[v] = role;
        if (role == kAlongBorder) {
            ring[0] = border[0], ring[1] = border[1];
            m_ringCount[v] = 2;
        } else if (role == kFree) {
            for (uint32_t i = 0; i < count; ++i)
                ring[i] = uses[i].q;
            m_ringCount[v] = count;
        }
    }
    m_manifold = manifold;
    m_open = open;
}

void Smoother::Step(double factor)
{
    const int64_t n = int64_t(m_points.size());
    m_next.resize(size_t(n));
#pragma omp parallel for schedule(static)
    for (int64_t vi = 0; vi < n; ++vi) {
        const size_t v = size_t(vi);
        const Vec p = m_pos[v];
        const uint32_t count = m_ringCount[v];
        if (count == 0) {
            m_next[v] = p;
            continue;
        }
        Vec sum{0, 0, 0};
        const uint32_t* ring = &m_ring[m_ringStart[v]];
        for (uint32_t i = 0; i < count; ++i) {
            const Vec& q = m_pos[ring[i]];
            sum.x += q.x, sum.y += q.y, sum.z += q.z;
        }
        const double w = factor / count;
        Vec move{w * (sum.x - count * p.x), w * (sum.y - count * p.y), w * (sum.z - count * p.z)};
        if (m_p.curvatureFlow && m_role[v] == kFree) {
            // The share of the move along the point's normal (its triangles' area-weighted sum).
            Vec normal{0, 0, 0};
            for (uint32_t f = m_fanStart[v]; f < m_fanStart[v + 1]; ++f) {
                const size_t t = m_fan[f];
                const Vec a = At(m_pos, t, 0);
                const Vec x = Cross(Sub(At(m_pos, t, 1), a), Sub(At(m_pos, t, 2), a));
                normal.x += x.x, normal.y += x.y, normal.z += x.z;
            }
            const double length = Dot(normal, normal);
            move = length > 0 ? Scaled(normal, Dot(move, normal) / length) : Vec{0, 0, 0};
        }
        m_next[v] = {p.x + move.x, p.y + move.y, p.z + move.z};
    }
}

// Points of triangles that the step turned over go back to where they were; false when
// some are still turned over after a few tries (the step is then dropped whole).
bool Smoother::RepairFlips()
{
    const int64_t triangles = int64_t(m_marked.size());
    const int64_t n = int64_t(m_points.size());
    for (int attempt = 0; attempt < kFlipRepairs; ++attempt) {
        m_revert.assign(size_t(n), 0);
        bool flipped = false;
#pragma omp parallel for schedule(static) reduction(|| : flipped)
        for (int64_t ti = 0; ti < triangles; ++ti) {
            const size_t t = size_t(ti);
            const Vec a = At(m_next, t, 0);
            const Vec normal = Cross(Sub(At(m_next, t, 1), a), Sub(At(m_next, t, 2), a));
            const Vec& before = m_startNormal[t];
            // A triangle that had no direction has none to lose.
            if (Dot(before, before) == 0 || Dot(normal, before) > 0)
                continue;
            flipped = true;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = m_corners[3 * t + size_t(k)];
#pragma omp atomic write
                m_revert[v] = 1;
            }
        }
        if (!flipped)
            return true;
#pragma omp parallel for schedule(static)
        for (int64_t v = 0; v < n; ++v)
            if (m_revert[size_t(v)])
                m_next[size_t(v)] = m_pos[size_t(v)];
    }
    return false;
}

// The cones from one apex over every open edge close each hole (their side edges pair up
// around each loop) and add nothing to the sum taken about that apex, so the volume of an
// open mesh is the plain sum about the centroid of its open edges' points.
void Smoother::FindVolumeCentre()
{
    m_volumeCentre = {0, 0, 0};
    if (!m_open)
        return;
    // The sums, and every sum below, come out the same on any number of threads: the
    // smoothed part must not depend on the machine it was smoothed on.
    const int64_t n = int64_t(m_points.size());
    const Vec sum = SumInFixedBlocks(n, [&](int64_t v) { return m_onBorder[size_t(v)] ? m_pos[size_t(v)] : Vec{0, 0, 0}; });
    const double count = double(std::count_if(m_onBorder.begin(), m_onBorder.end(), [](uint8_t b) { return b != 0; }));
    if (count > 0)
        m_volumeCentre = {sum.x / count, sum.y / count, sum.z / count};
}

double Smoother::Volume() const
{
    const int64_t triangles = int64_t(m_marked.size());
    const Vec& o = m_volumeCentre;
    const double sum = SumInFixedBlocks(triangles, [&](int64_t t) {
        return Dot(Sub(At(m_pos, size_t(t), 0), o), Cross(Sub(At(m_pos, size_t(t), 1), o), Sub(At(m_pos, size_t(t), 2), o)));
    });
    return sum / 6;
}

// Moves the free points along the volume's gradient (each point's share of the surface
// normal) by the one common factor that gives back the lost volume: Newton's steps, since
// the volume grows with the cube of the move (a coarse part loses much to the shrinking,
// and one linear step would overshoot it).
void Smoother::RestoreVolume(double target)
{
    const int64_t n = int64_t(m_points.size());
    std::vector<Vec> gradient(static_cast<size_t>(n));
    for (int pass = 0; pass < kVolumeSteps; ++pass) {
        const double missing = target - Volume();
        if (std::fabs(missing) <= std::max(kVolumeAccuracy * std::fabs(target), m_volumeTolerance))
            return;
        const double norm = SumInFixedBlocks(n, [&](int64_t vi) {
            const uint32_t v = uint32_t(vi);
            Vec g{0, 0, 0};
            // Points sliding along an open edge stay on it.
            if (m_role[v] == kFree)
                for (uint32_t f = m_fanStart[v]; f < m_fanStart[v + 1]; ++f) {
                    const uint32_t* c = &m_corners[3 * size_t(m_fan[f])];
                    const int j = c[0] == v ? 0 : c[1] == v ? 1 : 2;
                    const Vec x = Cross(Sub(m_pos[c[(j + 1) % 3]], m_volumeCentre), Sub(m_pos[c[(j + 2) % 3]], m_volumeCentre));
                    g.x += x.x / 6, g.y += x.y / 6, g.z += x.z / 6;
                }
            gradient[v] = g;
            return Dot(g, g);
        });
        if (!(norm > 0) || !std::isfinite(missing))
            return;
        const double s = missing / norm;
#pragma omp parallel for schedule(static)
        for (int64_t v = 0; v < n; ++v) {
            Vec& p = m_pos[size_t(v)];
            const Vec& g = gradient[size_t(v)];
            p = {p.x + s * g.x, p.y + s * g.y, p.z + s * g.z};
        }
    }
}

void Smoother::WriteBack()
{
    const int64_t n = int64_t(m_points.size());
#pragma omp parallel for schedule(static)
    for (int64_t vi = 0; vi < n; ++vi) {
        const size_t v = size_t(vi);
        if (m_role[v] == kHeld)
            continue;
        MStlPoint* p = m_points[v];
        const Vec q = m_pos[v];
        int32_t x = p->x, y = p->y, z = p->z;
        // A coordinate beyond 32 bits keeps the point where it was.
        if (RoundToInt32(q.x + m_origin.x, x) && RoundToInt32(q.y + m_origin.y, y) &&
            RoundToInt32(q.z + m_origin.z, z))
            p->x = x, p->y = y, p->z = z;
    }
    m_mesh.PointsMoved();
}

MeshSmoothingResult Smoother::Run(const std::function<bool(double)>& progress)
{
    const double strength = std::clamp(std::isfinite(m_p.strength) ? m_p.strength : 0.0, 0.0, 1.0);
    const int pairs = std::clamp(m_p.iterations, 0, 1000) * kPairsPerRound;
    if (strength == 0 || pairs == 0 || !Collect())
        return MeshSmoothingResult::Unchanged;
    if (m_p.avoidInvertedTriangles || m_p.keepSharpEdges)
        TriangleNormals();
    Classify();
    if (std::none_of(m_role.begin(), m_role.end(), [](uint8_t r) { return r != kHeld; }))
        return MeshSmoothingResult::Unchanged;

    const double lambda = kLargestLambda * strength;
    const double mu = lambda / (kPassBand * lambda - 1.0);
    FindVolumeCentre();
    const double volume = m_manifold ? Volume() : 0.0;
    const int steps = 2 * pairs;
    for (int step = 0; step < steps; ++step) {
        if (progress && !progress(double(step) / steps))
            return MeshSmoothingResult::Cancelled;
        Step(step % 2 == 0 ? lambda : mu);
        if (m_p.avoidInvertedTriangles && !RepairFlips())
            break;
        m_pos.swap(m_next);
    }
    if (m_manifold) {
        // The apex follows points that slid along their open edge; the rest keep it.
        FindVolumeCentre();
        RestoreVolume(volume);
    }
    if (progress && !progress(1.0))
        return MeshSmoothingResult::Cancelled;
    WriteBack();
    return MeshSmoothingResult::Smoothed;
}

} // namespace

MeshSmoothingResult SmoothMesh(MStlBase& mesh, const MeshSmoothingParameters& parameters,
                               const std::function<bool(double)>& progress)
{
    return Smoother(mesh, parameters).Run(progress);
}
