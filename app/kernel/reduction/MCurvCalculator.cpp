/*
 * Estimates curvature on a triangle mesh in one of three ways: a quadric fitted to the one-ring of
 * a vertex, cotangent and angle sums over its fan, or a quadric fitted to samples gathered inside
 * a sphere. Compute picks the method from the settings, which also choose the measure returned.
 * The first two ways read m_fan, so CollectFan has to run for the same corner before Compute; the
 * sphere way walks the mesh itself through Gather. Buffers and the index table are members shared
 * between calls, so one calculator cannot serve two calls at the same time.
 */
#include "kernel/reduction/MCurvCalculator.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/solvers/MatrixSolvers.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/reduction/MLocalQuadricFit.h"

namespace {

// Marks a free slot of the index table and therefore cannot be a key.
constexpr uint32_t kEmptyKey = UINT32_MAX;

MMPoint3d<double> Position(const MStlPoint* p)
{
    return MMPoint3d<double>(double(p->x), double(p->y), double(p->z));
}

MMPoint3d<double> UnitNormal(const MStlTriangle* t)
{
    return MMPoint3d<double>(double(t->normal[0]), double(t->normal[1]), double(t->normal[2]));
}

// Rounding can take a cosine just past 1, where std::acos gives NaN.
double Clamp1(double c)
{
    return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
}

double TriangleArea(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& c)
{
    return 0.5 * VectorLength(Cross(b - a, c - a));
}

bool LexicographicallyLess(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

} // namespace

// Solves the full system by Cramer's rule, else the first 2x2 part that is regular, else a single
// entry. Unknowns left out stay 0, and a matrix of zeros gives three zeros.
void SolveOneRingEquations(const MSymmetricMatrix& s, const std::vector<double>& f, double c[3])
{
    MMatrix3x3 m;
    double scale = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            m.m[r][k] = s.Value(unsigned(r), unsigned(k));
            scale = std::max(scale, std::fabs(m.m[r][k]));
        }
    c[0] = c[1] = c[2] = 0.0;
    // A determinant counts when it stands out of the rounding of its products: the entries
    // are sums of fourth powers of mesh lengths, far from 1.
    const double limit1 = geo::kEpsilon * scale, limit2 = limit1 * scale, limit3 = limit2 * scale;
    const double det = Determinant3x3(m);
    if (std::fabs(det) > limit3) {
        for (int k = 0; k < 3; ++k) {
            MMatrix3x3 mk = m;
            for (int r = 0; r < 3; ++r)
                mk.m[r][k] = f[size_t(r)];
            c[k] = Determinant3x3(mk) / det;
        }
        return;
    }
    // Sets unknown k to 0 and drops one equation: k = 0 with dropped = 2 leaves rows 0 and 1 and
    // columns 1 and 2, which give c[1] and c[2].
    for (int k = 0; k < 3; ++k)
        for (int dropped = 0; dropped < 3; ++dropped) {
            const int r0 = dropped == 0 ? 1 : 0, r1 = dropped == 2 ? 1 : 2;
            const int k0 = k == 0 ? 1 : 0, k1 = k == 2 ? 1 : 2;
            MMatrix2x2 sub;
            sub.m[0][0] = m.m[r0][k0];
            sub.m[0][1] = m.m[r0][k1];
            sub.m[1][0] = m.m[r1][k0];
            sub.m[1][1] = m.m[r1][k1];
            if (std::fabs(sub.m[0][0] * sub.m[1][1] - sub.m[1][0] * sub.m[0][1]) <= limit2)
                continue;
            const double rhs[2] = {f[size_t(r0)], f[size_t(r1)]};
            Solve2x2(sub, rhs, c[k0], c[k1]);
            return;
        }
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            if (std::fabs(m.m[r][k]) > limit1) {
                c[k] = f[size_t(r)] / m.m[r][k];
                return;
            }
}

// The ends are put in a fixed order first, because the two triangles of an edge may pass them
// either way round and Gather merges their crossings only when they are exactly equal.
MMPoint3d<double> SphereEdgeCrossing(MMPoint3d<double> a, MMPoint3d<double> b, const MMPoint3d<double>& x, double rho2)
{
    if (LexicographicallyLess(a, b))
        std::swap(a, b);
    const MMPoint3d<double> d = b - a, f = a - x;
    // Coefficients of |a + t d - x|^2 = rho2. For a = (4, 0, 0), b and x at the origin and rho2 =
    // 9 they are 16, -32 and 7; the roots are 0.25 and 1.75, and 0.25 gives (3, 0, 0).
    const double qa = VectorLength2(d), qb = 2.0 * DotProduct(f, d), qc = VectorLength2(f) - rho2;
    double t = 0.0;
    bool found = false;
    if (std::fabs(qa) < geo::kEpsilon) {
        if (qb != 0.0) {
            t = -qc / qb;
            found = true;
        }
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            const double root = std::sqrt(disc);
            const double t1 = (-qb - root) / (2.0 * qa), t2 = (-qb + root) / (2.0 * qa);
            // With one end inside and one outside, a single root lies between 0 and 1, and it is
            // the one nearer to the middle.
            t = std::fabs(t1 - 0.5) <= std::fabs(t2 - 0.5) ? t1 : t2;
            found = true;
        }
    }
    // Without a crossing the end nearer to the sphere takes its place.
    if (!found) {
        const double rho = std::sqrt(rho2);
        const double da = std::fabs(std::sqrt(VectorLength2(a - x)) - rho);
        const double db = std::fabs(std::sqrt(VectorLength2(b - x)) - rho);
        return db < da ? b : a;
    }
    return a * (1.0 - t) + b * t;
}

int OneRingDominantAxis(const MMPoint3d<double>& n)
{
    int idx = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(n[k]) > std::fabs(n[idx]))
            idx = k;
    return idx;
}

// ---- index table ----

uint32_t MCurvCalculator::IndexTable::FindOrInsert(uint32_t key, uint32_t value, bool& inserted)
{
    // Keeps at least half of the slots free, so the probing below ends at an empty one. With 64
    // slots the 33rd key gives 66 > 64 and the table doubles.
    if ((m_used.size() + 1) * 2 > m_keys.size())
        Grow();
    // Mixes the key so that the low bits kept by the mask depend on the high ones too.
    uint32_t h = key;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Linear probing, wrapped by the mask. A key already present keeps its value, and the one
    // passed in is ignored.
    for (h &= m_mask; m_keys[h] != kEmptyKey; h = (h + 1) & m_mask)
        if (m_keys[h] == key) {
            inserted = false;
            return m_values[h];
        }
    m_keys[h] = key;
    m_values[h] = value;
    m_used.push_back(h);
    inserted = true;
    return value;
}

void MCurvCalculator::IndexTable::Clear()
{
    // Resets occupied slots alone, so the cost follows the number of keys and not the size of the
    // table.
    for (uint32_t h : m_used)
        m_keys[h] = kEmptyKey;
    m_used.clear();
}

void MCurvCalculator::IndexTable::Grow()
{
    std::vector<uint32_t> keys, values;
    keys.reserve(m_used.size());
    values.reserve(m_used.size());
    for (uint32_t h : m_used) {
        keys.push_back(m_keys[h]);
        values.push_back(m_values[h]);
    }
    // Doubling from 64 keeps the size a power of two, which the mask needs. The table is then at
    // most a quarter full, so the insertions below do not grow it again.
    const size_t size = std::max<size_t>(64, m_keys.size() * 2);
    m_keys.assign(size, kEmptyKey);
    m_values.assign(size, 0);
    m_used.clear();
    m_mask = uint32_t(size - 1);
    bool inserted = false;
    for (size_t i = 0; i < keys.size(); ++i)
        FindOrInsert(keys[i], values[i], inserted);
}

// ---- calculator ----

MCurvCalculator::MCurvCalculator(const MCurvSettings& settings, const MStlBase* mesh,
                                 const MAdjacentTrianglesCalculatorCached& table)
    : m_settings(settings), m_mesh(mesh), m_table(table)
{
}

// The reference is to m_fan itself, so the next call replaces what it shows.
const MVertexFan& MCurvCalculator::CollectFan(MStlTriangle* t, int i)
{
    m_table.CollectFan(t->points[i], t, m_mesh, m_fan);
    return m_fan;
}

double MCurvCalculator::Compute(MStlTriangle* t, int i)
{
    double v = 0.0;
    switch (m_settings.method) {
    case 0:
        v = OneRingQuadric(t, i);
        break;
    case 1:
        v = DiscreteOperators(t, i);
        break;
    case 2: {
        double weights[3] = {0.0, 0.0, 0.0};
        // Puts the centre of the sphere exactly on corner i.
        weights[i] = 1.0;
        v = SphereCurvature(t, weights);
        break;
    }
    default:
        break;
    }
    // A value that is no number is no curvature either.
    return std::isfinite(v) ? v : 0.0;
}

double MCurvCalculator::OneRingQuadric(MStlTriangle* t, int i)
{
    const MStlPoint* p = t->points[i];
    const MMPoint3d<double> P = Position(p);
    const std::vector<MStlTriangle*>& fan = m_fan.triangles;

    // The one-ring: t's other corners, then each further triangle's corners that the one
    // before it in the fan does not have, every point once.
    m_ring.clear();
    m_touchedAt.Clear();
    auto add = [&](MStlPoint* q) {
        bool inserted = false;
        if (q != p)
            m_touchedAt.FindOrInsert(q->index, 0, inserted);
        if (inserted)
            m_ring.push_back(q);
    };
    for (int k = 0; k < 3; ++k)
        add(t->points[k]);
    for (size_t j = 1; j < fan.size(); ++j)
        for (MStlPoint* q : fan[j]->points)
            if (fan[j - 1]->CornerOf(q) < 0)
                add(q);
    // Gather uses this table to find places in m_touched, so no ring point may stay in it.
    m_touchedAt.Clear();

    MMPoint3d<double> n;
    for (const MStlTriangle* x : fan)
        n += UnitNormal(x) * x->CalculateArea();
    NormalizeVector(n);
    if (m_ring.size() < 3)
        return 0.0;

    const int idx = OneRingDominantAxis(n);
    if (n[idx] == 0.0)
        return 0.0; // no normal, no tangent plane
    // Two components are 1 and the third follows from n . u = 0; dividing by the largest component
    // of n keeps it within 2. For n = (0.6, 0, 0.8) it is -0.75.
    MMPoint3d<double> u(1.0, 1.0, 1.0);
    u[idx] = -(n[(idx + 2) % 3] + n[(idx + 1) % 3]) / n[idx];
    NormalizeVector(u);
    const MMPoint3d<double> v = Cross(n, u);

    const unsigned rows = unsigned(m_ring.size());
    m_rows.Resize(rows, 3);
    m_heights.resize(rows);
    for (unsigned l = 0; l < rows; ++l) {
        const MMPoint3d<double> q = Position(m_ring[l]);
        // h is the height over the tangent plane through P, and w the offset from P within that
        // plane.
        const double h = DotProduct(n, q - P);
        const MMPoint3d<double> w = q - n * h - P;
        const double x = DotProduct(w, u), y = DotProduct(w, v);
        m_rows(l, 0) = x * x;
        m_rows(l, 1) = 2.0 * x * y;
        m_rows(l, 2) = y * y;
        m_heights[l] = h;
    }
    FormNormalMatrix(m_rows, m_normalMatrix);
    FormNormalVector(m_rhs, m_rows, m_heights);
    double c[3];
    SolveOneRingEquations(m_normalMatrix, m_rhs, c);

    // The fitted height c0 x^2 + 2 c1 x y + c2 y^2 has the principal curvatures below;
    // heights run along the outward normal, so a convex surface fits negative ones.
    const double r = std::sqrt(4.0 * c[1] * c[1] + (c[0] - c[2]) * (c[0] - c[2]));
    // On a sphere of radius 10 the heights are about -(x^2 + y^2) / 20, so c0 = c2 = -0.05, both
    // values are -0.1 and the mean is returned as 0.1.
    double ka = c[0] + c[2] + r, kb = c[0] + c[2] - r;
    // Sorted by magnitude, so measure 3 gives the stronger curvature and measure 2 the weaker,
    // whatever their signs.
    if (std::fabs(kb) > std::fabs(ka))
        std::swap(ka, kb);
    double g = std::sqrt(std::fabs(ka * kb));
    if (ka * kb < 0)
        g = -g;
    const double mean = (ka + kb) / 2.0;
    switch (m_settings.measure) {
    case 0:
        return -mean;
    case 1:
        return -g;
    case 2:
        return -kb;
    case 3:
        return -ka;
    default:
        return 0.0;
    }
}

double MCurvCalculator::DiscreteOperators(MStlTriangle* t, int i)
{
    const MStlPoint* p = t->points[i];
    const MMPoint3d<double> P = Position(p);
    MMPoint3d<double> K, N;
    double theta = 0.0, mixedArea = 0.0;
    bool any = false;
    for (const MStlTriangle* x : m_fan.triangles) {
        const int c = x->CornerOf(p);
        const MMPoint3d<double> A = Position(x->points[(c + 1) % 3]), C = Position(x->points[(c + 2) % 3]);
        const MMPoint3d<double> pa = P - A, ca = C - A, pc = P - C, ac = A - C;
        // Twice the area of the triangle, which is the divisor for the cotangents at both A and C.
        const double cross = VectorLength(Cross(pa, ca));
        // A triangle without area has no angles to speak of; it counts nowhere.
        if (cross == 0.0)
            continue;
        const double cotA = DotProduct(pa, ca) / cross, cotC = DotProduct(ac, pc) / cross;
        // An edge is weighted by the cotangent of the angle opposite to it: pc faces A, pa faces
        // C. An inner edge gets its other half from the triangle on its other side.
        K += (pc * cotA + pa * cotC) * 0.5;
        theta += std::acos(Clamp1(DotProduct(pc, pa) / (VectorLength(pc) * VectorLength(pa))));
        // The Voronoi area holds only without an obtuse angle; with one, a third of the triangle
        // is taken. A right angle at P with legs of 1 has both cotangents 1 and gives 2 / 8 =
        // 0.25, half the triangle.
        const bool obtuse = DotProduct(pc, pa) < 0 || DotProduct(pa, ca) < 0 || DotProduct(ac, pc) < 0;
        mixedArea += obtuse ? x->CalculateArea() * 0.3333333333333333
                            : (VectorLength2(pa) * cotC + VectorLength2(pc) * cotA) / 8.0;
        N += UnitNormal(x);
        any = true;
    }
    if (!any)
        return 0.0;
    // K turned to the side the triangles face. In a flat closed ring K vanishes, no direction is
    // left to project along, and the answer is 0.
    MMPoint3d<double> o = DotProduct(N, K) >= 0 ? K : -K;
    if (!NormalizeVector(o))
        return 0.0;

    // The full angle around P projected onto the plane normal to o, in place of 2 pi: it
    // also serves border and crease vertices.
    double phi = 0.0;
    for (const MStlTriangle* x : m_fan.triangles) {
        if (DotProduct(UnitNormal(x), o) <= 0)
            continue;
        const int c = x->CornerOf(p);
        const MMPoint3d<double> A = Position(x->points[(c + 1) % 3]), C = Position(x->points[(c + 2) % 3]);
        if (VectorLength(Cross(P - A, C - A)) == 0.0)
            continue;
        const MMPoint3d<double> a = (A - o * DotProduct(A - P, o)) - P;
        const MMPoint3d<double> b = (C - o * DotProduct(C - P, o)) - P;
        const double lengths = VectorLength(a) * VectorLength(b);
        if (lengths > geo::kEpsilon)
            phi += std::acos(Clamp1(DotProduct(a, b) / lengths));
    }
    if (mixedArea == 0.0)
        return 0.0;
    K = K / mixedArea;
    // The angle missing around P, per area: at the corner of a cube theta is 270 degrees and phi
    // 360, which leaves 90.
    double G = (phi - theta) / mixedArea;
    MMPoint3d<double> average = N;
    NormalizeVector(average);
    // K points outward where the surface is convex and inward where it is concave; its length
    // alone would lose that sign.
    const double e = DotProduct(average, K) >= 0 ? 1.0 : -1.0;
    // K is twice the mean curvature along the normal, hence the halving. In an open fan the border
    // adds a part along the surface, so only the component along the average normal counts.
    const double H = m_fan.closed ? e * VectorLength(K) / 2.0 : e * std::fabs(DotProduct(average, K)) / 2.0;
    G *= e;
    // H and G are estimated separately, so G can exceed H * H; the clamp then makes both principal
    // values equal to H.
    const double D = std::sqrt(std::max(H * H - G, 0.0));
    switch (m_settings.measure) {
    case 0:
        return H;
    case 1:
        return G < 0 ? -std::sqrt(-G) : std::sqrt(G);
    case 2:
        return H - D;
    case 3:
        return H + D;
    default:
        return 0.0;
    }
}

// The point is the sum of t's corners times the weights. The normal is set in steps, from the
// triangle, the gathered area and the fit, so an early return leaves the last one reached.
double MCurvCalculator::SphereCurvature(MStlTriangle* t, const double weights[3], MMPoint3d<double>* normal)
{
    if (normal)
        *normal = UnitNormal(t);
    const double radius = m_settings.radius;
    if (!(radius > 0))
        return 0.0;
    MMPoint3d<double> x;
    for (int k = 0; k < 3; ++k)
        x += Position(t->points[k]) * weights[k];
    double rho = radius;
    Gather(x, t, rho);
    // At most five gathers, with 1, 2, 4, 8 and 16 times the radius. A sphere that holds no corner
    // of the seed gathers nothing, so a small radius on a coarse mesh depends on this.
    for (int gathers = 1; m_samples.size() < 6 && gathers < 5; ++gathers) {
        rho *= 2.0;
        Gather(x, t, rho);
    }
    if (m_samples.size() < 6)
        return 0.0;
    LocalQuadricFit fit;
    MMPoint3d<double> n = m_gatheredNormal;
    if (normal)
        *normal = n;
    if (!FitLocalQuadric(fit, n, x, m_samples, m_sampleWeights, true))
        return 0.0;
    if (normal)
        *normal = n;
    double first = 0.0, second = 0.0;
    switch (m_settings.measure) {
    case 0:
        return QuadricMeanCurvature(fit);
    case 1:
        return QuadricSignedRootGaussianCurvature(fit);
    case 2:
        QuadricPrincipalCurvatures(fit, first, second);
        return first;
    case 3:
        QuadricPrincipalCurvatures(fit, first, second);
        return second;
    default:
        return 0.0;
    }
}

void MCurvCalculator::AddVertexWeight(MStlPoint* p, double h)
{
    bool inserted = false;
    // The table maps a point's index to its place in m_touched; the size passed in is the place a
    // new point is about to get.
    const uint32_t at = m_touchedAt.FindOrInsert(p->index, uint32_t(m_touched.size()), inserted);
    if (inserted)
        m_touched.push_back({p, h});
    else
        m_touched[at].weight += h;
}

void MCurvCalculator::AddCrossingWeight(const MMPoint3d<double>& c, double h)
{
    m_crossings.push_back({c, h, uint32_t(m_crossings.size())});
}

// Walks from the seed across edges that have an end inside the sphere and clips the triangles met.
// Surface inside the sphere but not connected in this way is not reached.
void MCurvCalculator::Gather(const MMPoint3d<double>& x, MStlTriangle* seed, double rho)
{
    m_samples.clear();
    m_sampleWeights.clear();
    m_gatheredNormal = MMPoint3d<double>();
    const double rho2 = rho * rho;
    bool inserted = false;
    m_stack.push_back(seed);
    m_visited.FindOrInsert(seed->index, 0, inserted);
    while (!m_stack.empty()) {
        MStlTriangle* tri = m_stack.back();
        m_stack.pop_back();
        MMPoint3d<double> corner[3];
        double d[3];
        bool inside[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = Position(tri->points[k]);
            d[k] = VectorLength2(corner[k] - x);
            inside[k] = d[k] <= rho2;
        }
        double h = 0.0;
        if (inside[0] && inside[1] && inside[2]) {
            // The clipped area goes in full to each sample of the triangle and is not divided
            // among them.
            h = tri->CalculateArea();
            if (h != 0.0)
                for (MStlPoint* q : tri->points)
                    AddVertexWeight(q, h);
        } else if (inside[0] || inside[1] || inside[2]) {
            // Finds the corner o that is alone on its side. Flags that are not all equal have one
            // equal pair, so the loop ends: {1, 0, 0} stops at k = 1 and gives o = 0.
            int k = 0;
            while (inside[k] != inside[(k + 1) % 3])
                ++k;
            const int o = (k + 2) % 3, o1 = (o + 1) % 3, o2 = (o + 2) % 3;
            const MMPoint3d<double> x1 = SphereEdgeCrossing(corner[o], corner[o2], x, rho2);
            const MMPoint3d<double> x2 = SphereEdgeCrossing(corner[o1], corner[o], x, rho2);
            if (inside[o]) {
                h = TriangleArea(corner[o], x1, x2);
                if (h != 0.0)
                    AddVertexWeight(tri->points[o], h);
            } else {
                // Two corners inside leave a quadrilateral, measured as two triangles along the
                // diagonal from o1 to x1.
                h = TriangleArea(corner[o1], corner[o2], x1) + TriangleArea(corner[o1], x1, x2);
                if (h != 0.0) {
                    AddVertexWeight(tri->points[o1], h);
                    AddVertexWeight(tri->points[o2], h);
                }
            }
            if (h != 0.0) {
                AddCrossingWeight(x1, h);
                AddCrossingWeight(x2, h);
            }
        }
        // A triangle with no corner inside has h = 0 and adds nothing, even where the sphere cuts
        // into its middle.
        m_gatheredNormal += UnitNormal(tri) * h;
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* next = m_table.Neighbour(tri, k);
            // Edge k joins corners k and k + 1. The test is strict, unlike the one for inside, so
            // a corner exactly on the sphere can be a sample but does not carry the walk further.
            if (!next || !(d[k] < rho2 || d[(k + 1) % 3] < rho2))
                continue;
            m_visited.FindOrInsert(next->index, 0, inserted);
            if (inserted)
                m_stack.push_back(next);
        }
    }
    m_visitedCount = m_visited.Size();
    m_visited.Clear();

    for (const TouchedPoint& tp : m_touched) {
        m_samples.push_back(Position(tp.point));
        m_sampleWeights.push_back(tp.weight);
    }
    // List and table go together, since the table holds places in the list.
    m_touched.clear();
    m_touchedAt.Clear();
    // The crossings in x, y, z order; one point reached from both triangles of its edge is
    // one sample with both weights, added in the order they were found.
    std::sort(m_crossings.begin(), m_crossings.end(), [](const Crossing& a, const Crossing& b) {
        if (a.point.x != b.point.x)
            return a.point.x < b.point.x;
        if (a.point.y != b.point.y)
            return a.point.y < b.point.y;
        if (a.point.z != b.point.z)
            return a.point.z < b.point.z;
        return a.order < b.order;
    });
    for (size_t k = 0; k < m_crossings.size(); ++k) {
        // Without k > 0 the first crossing could add its weight to the last vertex sample. One
        // crossing found with clipped areas 2 and 3 becomes one sample of weight 5.
        if (k > 0 && m_crossings[k].point == m_crossings[k - 1].point)
            m_sampleWeights.back() += m_crossings[k].weight;
        else {
            m_samples.push_back(m_crossings[k].point);
            m_sampleWeights.push_back(m_crossings[k].weight);
        }
    }
    m_crossings.clear();
    NormalizeVector(m_gatheredNormal);
}
