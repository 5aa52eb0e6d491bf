/*
 * Computes heights for the free points of a triangulated 2D field so that its facets follow
 * normals carried in from the rim. Fill gives every point a node, derives normals on the rim and
 * interpolates them inward, spreads a first guess of the heights, refines it with a minimiser and
 * writes the result back. Meanwhile the point payloads are borrowed for normal components and node
 * indices, and the real heights wait in the node table. A successful preparation therefore has to
 * end in StoreNormalBasedHeights or RestorePayloads, which refill the payloads and drop the table.
 */
#include "kernel/repair/holes/MNormalBasedHoleFiller.h"
#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"

namespace {

using V3 = MMPoint3d<double>;
constexpr double kUnset = MTargetNormalBasedHoleFillerParameter::UNSET;
constexpr double kTiny = 1.0 / 67108864.0; // 2^-26

// A vector shorter than 2^-26 comes back unscaled instead of being divided by almost zero.
// Gradient repeats this threshold, so that value and derivative take the same branch.
V3 UnitOrSelf(const V3& v)
{
    const double l = VectorLength(v);
    return l < kTiny ? v : v / l;
}

} // namespace

// ---- parameter ----

std::unique_ptr<MTargetFunctionParameter> MTargetNormalBasedHoleFillerParameter::Clone() const
{
    // The clone shares the node table and starts with zero heights of the same length, not with a
    // copy of them.
    auto p = std::make_unique<MTargetNormalBasedHoleFillerParameter>();
    p->field = field;
    p->nodes = nodes;
    p->count = count;
    p->values.assign(values.size(), 0.0);
    return p;
}

void MTargetNormalBasedHoleFillerParameter::CopyFrom(const MTargetFunctionParameter& other)
{
    MFieldValues::CopyFrom(other);
    if (const auto* o = dynamic_cast<const MTargetNormalBasedHoleFillerParameter*>(&other)) {
        field = o->field;
        nodes = o->nodes;
        count = o->count;
    }
}

// ---- target ----

double MTargetNormalBasedHoleFiller::Height(const Parameter& p, uint32_t point) const
{
    // A free point's height is a variable of the search, found by its index; a fixed point, with
    // index -1, keeps the payload saved in its node.
    const MNormalFillNode& n = (*p.nodes)[point];
    return n.index >= 0 ? p.values[size_t(n.index)] : double(n.payload);
}

const double* MTargetNormalBasedHoleFiller::Normal(const Parameter& p, uint32_t point) const
{
    return (*p.nodes)[point].normal;
}

int MTargetNormalBasedHoleFiller::MaxFailedLineSearches(const MTargetFunctionParameter& p) const
{
    const auto& q = dynamic_cast<const Parameter&>(p);
    return q.count > 0 ? int(std::sqrt(double(q.count))) : 0;
}

double MTargetNormalBasedHoleFiller::Value(const MTargetFunctionParameter& param)
{
    const auto& p = dynamic_cast<const Parameter&>(param);
    if (!p.field || p.count <= 0)
        return 0.0;
    double sum = 0;
    for (const M2dFieldTriangle& t : p.field->Triangles()) {
        V3 corner[3];
        V3 a{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& q = p.field->Point(t.corners[k]);
            corner[k] = {q.GetX(), q.GetY(), Height(p, t.corners[k])};
            const double* n = Normal(p, t.corners[k]);
            a += V3{n[0], n[1], n[2]};
        }
        // The corner normals are summed, not averaged: three equal unit normals give length 3, and
        // a facet facing exactly the same way still adds 2. Among unit facet normals the term is
        // smallest for the one along the sum.
        sum += VectorLength(a - UnitOrSelf(Cross(corner[1] - corner[0], corner[2] - corner[0])));
    }
    return sum / double(p.count);
}

void MTargetNormalBasedHoleFiller::Gradient(MTargetFunctionParameter& gradient, const MTargetFunctionParameter& param)
{
    const auto& p = dynamic_cast<const Parameter&>(param);
    auto& out = dynamic_cast<MFieldValues&>(gradient).values;
    out.assign(size_t(std::max(p.count, 0)), 0.0);
    if (!p.field || p.count <= 0)
        return;
    const std::vector<MNormalFillNode>& nodes = *p.nodes;
    for (const M2dFieldTriangle& t : p.field->Triangles()) {
        V3 corner[3];
        V3 a{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& q = p.field->Point(t.corners[k]);
            corner[k] = {q.GetX(), q.GetY(), Height(p, t.corners[k])};
            const double* n = nodes[t.corners[k]].normal;
            a += V3{n[0], n[1], n[2]};
        }
        const V3 v = Cross(corner[1] - corner[0], corner[2] - corner[0]);
        const double h = VectorLength(v);
        const V3 unit = h < kTiny ? v : v / h;
        const V3 diff = a - unit;
        const double f = VectorLength(diff);
        // The length of diff has no derivative at zero, and the division by f below would fail.
        if (f == 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t i = nodes[t.corners[k]].index;
            if (i < 0)
                continue;
            // v is (Q1 - P) x (Q2 - P) for every corner P taken with the two after it.
            const V3& q1 = corner[(k + 1) % 3];
            const V3& q2 = corner[(k + 2) % 3];
            // w is the derivative of v by the height of P, in which P's own position cancels out.
            // With q1 at (1, 0) and q2 at (0, 1) in the plane, w is (1, 1, 0).
            const V3 w{q2.y - q1.y, q1.x - q2.x, 0};
            // Derivative of v / |v|: the part of w along the unit normal is removed, since it
            // changes only the length. For a tiny v, unit is v itself and the derivative is plain
            // w.
            const V3 dUnit = h < kTiny ? w : w / h - unit * (DotProduct(unit, w) / h);
            out[size_t(i)] -= DotProduct(dUnit, diff) / f;
        }
    }
    const double scale = 1000000.0 / double(p.count);
    for (double& g : out)
        g *= scale;
}

// Stores all rings end to end; ring i runs from m_ringStart[i] up to m_ringStart[i + 1]. Rings of
// 3 and 4 points give the starts 0, 3 and 7.
void MTargetNormalBasedHoleFiller::BuildRings(const Parameter& p)
{
    const M2dField& field = *p.field;
    m_ringStart.assign(size_t(field.GetPointCount()) + 1, 0);
    m_rings.clear();
    for (uint32_t i = 0; i < field.GetPointCount(); ++i) {
        M2dFieldPointEnvironment env(field, i);
        env.CollectRing(false, field.GetWalkLimit());
        m_rings.insert(m_rings.end(), env.GetRing().begin(), env.GetRing().end());
        m_ringStart[i + 1] = uint32_t(m_rings.size());
    }
    m_ringField = &field;
}

void MTargetNormalBasedHoleFiller::EnsureRings(const Parameter& p)
{
    if (m_ringField != p.field || m_ringStart.size() != size_t(p.field->GetPointCount()) + 1)
        BuildRings(p);
}

// Spreads heights inward from the fixed points and returns the number of passes. A free point with
// two consecutive known ring neighbours gets the mean of the heights that the planes through such
// pairs give it. A value other than kUnset on entry is left as it is and does not count as known.
int MTargetNormalBasedHoleFiller::Propagate(Parameter& p)
{
    EnsureRings(p);
    const M2dField& field = *p.field;
    const std::vector<MNormalFillNode>& nodes = *p.nodes;
    const uint32_t count = field.GetPointCount();
    // Known: fixed, or assigned in an earlier pass.
    std::vector<uint8_t> known(count, 0);
    for (uint32_t i = 0; i < count; ++i)
        known[i] = nodes[i].index < 0;
    auto ringOf = [&](uint32_t i) {
        return std::pair(m_rings.begin() + m_ringStart[i], m_rings.begin() + m_ringStart[i + 1]);
    };
    // A pass only needs the points next to those assigned in the pass before: the others
    // see the same known neighbours as before and fail again.
    std::vector<uint32_t> frontier;
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i].index >= 0)
            frontier.push_back(i);
    // Passes count from 1, so the initial 0 matches none. The stamp keeps a point that borders
    // several new ones from being queued twice.
    std::vector<uint32_t> stamp(count, 0);
    // New heights are held back until the pass ends, so a result does not depend on the order
    // within the frontier.
    std::vector<std::pair<uint32_t, double>> assigned;
    int passes = 0;
    while (!frontier.empty()) {
        ++passes;
        assigned.clear();
        for (const uint32_t i : frontier) {
            if (p.values[size_t(nodes[i].index)] != kUnset)
                continue;
            const M2dFieldPoint& P = field.Point(i);
            const double* nP = nodes[i].normal;
            auto [begin, end] = ringOf(i);
            double sum = 0;
            int candidates = 0;
            for (auto it = begin; it + 1 < end; ++it) {
                const uint32_t ia = *it, ib = *(it + 1);
                if (!known[ia] || !known[ib])
                    continue;
                const M2dFieldPoint& A = field.Point(ia);
                const M2dFieldPoint& B = field.Point(ib);
                const V3 a{A.GetX(), A.GetY(), Height(p, ia)};
                const V3 d = V3{B.GetX(), B.GetY(), Height(p, ib)} - a;
                const double* nA = nodes[ia].normal;
                const double* nB = nodes[ib].normal;
                const V3 mean{(nP[0] + nA[0] + nB[0]) / 3, (nP[1] + nA[1] + nB[1]) / 3, (nP[2] + nA[2] + nB[2]) / 3};
                // This is mean without its part along d, scaled by |d|^2: the normal of the plane
                // that holds the edge from A to B and leans closest to the mean normal. With d =
                // (1, 0, 0) and mean = (0.6, 0, -0.8) it is (0, 0, -0.8), a level plane.
                const V3 plane = Cross(d, Cross(mean, d));
                // An upright plane gives no height at P; the negated test rejects a NaN too.
                if (!(std::fabs(plane.z) > kTiny))
                    continue;
                const double z = a.z - (plane.x * (P.GetX() - a.x) + plane.y * (P.GetY() - a.y)) / plane.z;
                if (!std::isfinite(z))
                    continue;
                sum += z;
                ++candidates;
            }
            if (candidates)
                assigned.emplace_back(i, sum / candidates);
        }
        frontier.clear();
        for (const auto& [i, z] : assigned) {
            p.values[size_t(nodes[i].index)] = z;
            known[i] = 1;
        }
        for (const auto& [i, z] : assigned) {
            auto [begin, end] = ringOf(i);
            for (auto it = begin; it != end; ++it)
                if (nodes[*it].index >= 0 && !known[*it] && stamp[*it] != uint32_t(passes)) {
                    stamp[*it] = uint32_t(passes);
                    frontier.push_back(*it);
                }
        }
        // In point order, so that a pass walks memory forward.
        std::sort(frontier.begin(), frontier.end());
    }
    // Points that no plane reached start at their known neighbours' mean, else at the
    // rim's mean, so that no unset value reaches the statistics or the search.
    double rimSum = 0;
    size_t rimCount = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i].index < 0 && field.Point(i).GetClass() == FIELD_POINT_RIM) {
            rimSum += nodes[i].payload;
            ++rimCount;
        }
    const double rimMean = rimCount ? rimSum / double(rimCount) : 0.0;
    // Heights filled in here are seen by later points of the same loop, so a gap closes in point
    // order.
    for (uint32_t i = 0; i < count; ++i) {
        if (nodes[i].index < 0 || p.values[size_t(nodes[i].index)] != kUnset)
            continue;
        double sum = 0;
        int k = 0;
        auto [begin, end] = ringOf(i);
        for (auto it = begin; it != end; ++it) {
            const double z = Height(p, *it);
            if (z != kUnset) {
                sum += z;
                ++k;
            }
        }
        p.values[size_t(nodes[i].index)] = k ? sum / k : rimMean;
    }
    return passes;
}

// Moves a point to its ring's mean and reports whether it moved; steps up to 0.0001 are dropped,
// which lets SmoothKinks come to rest. The rings have to be built and the point has to be free,
// because its index goes unchecked into the values.
bool MTargetNormalBasedHoleFiller::SmoothHeight(Parameter& p, uint32_t point)
{
    const uint32_t begin = m_ringStart[point], end = m_ringStart[point + 1];
    if (begin == end)
        return false;
    double sum = 0;
    for (uint32_t k = begin; k < end; ++k)
        sum += Height(p, m_rings[k]);
    const double mean = sum / double(end - begin);
    double& value = p.values[size_t((*p.nodes)[point].index)];
    if (std::fabs(mean - value) > 0.0001) {
        value = mean;
        return true;
    }
    return false;
}

// Smooths heights more than three standard deviations from the mean, with limits computed once
// before any height moves. Among nine values or fewer none can lie that far out, since the largest
// possible distance is sqrt(n - 1) deviations, 2.83 for nine. The result tells whether the heights
// vary, not whether one was changed.
bool MTargetNormalBasedHoleFiller::SmoothOutliers(Parameter& p)
{
    const size_t n = p.values.size();
    if (n == 0)
        return false;
    double sum = 0, squares = 0;
    for (const double v : p.values) {
        sum += v;
        squares += v * v;
    }
    const double mean = sum / double(n);
    const double variance = squares / double(n) - mean * mean;
    // Equal heights give zero, or slightly less by rounding, which must not reach the square root.
    if (!(variance > 1.0 / 4503599627370496.0)) // 2^-52
        return false;
    EnsureRings(p);
    const double sigma = std::sqrt(variance);
    const std::vector<MNormalFillNode>& nodes = *p.nodes;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].index < 0)
            continue;
        const double v = p.values[size_t(nodes[i].index)];
        if (v < mean - 3 * sigma || v > mean + 3 * sigma)
            SmoothHeight(p, i);
    }
    return true;
}

double MTargetNormalBasedHoleFiller::KinkMeasure(const Parameter& p, uint32_t point)
{
    EnsureRings(p);
    const uint32_t begin = m_ringStart[point], end = m_ringStart[point + 1];
    if (end - begin < 3)
        return 0.0;
    const M2dFieldPoint& P = p.field->Point(point);
    const V3 at{P.GetX(), P.GetY(), Height(p, point)};
    auto position = [&](uint32_t i) {
        const M2dFieldPoint& q = p.field->Point(i);
        return V3{q.GetX(), q.GetY(), Height(p, i)} - at;
    };
    double last = 0;
    V3 previous{};
    for (uint32_t k = begin + 1; k < end; ++k) {
        const V3 n = UnitOrSelf(Cross(position(m_rings[k - 1]), position(m_rings[k])));
        if (k > begin + 1) {
            const double kink = 1 - DotProduct(previous, n);
            if (kink > 0)
                last = kink;
        }
        previous = n;
    }
    return std::sqrt(last);
}

// KinkMeasure returns the square root of 1 - cosine, so 0.15 stands for a cosine of 0.9775, about
// 12 degrees between facets. Heights change in place and can bend neighbouring facets, hence the
// repeated passes; the cap of 100 ends a smoothing that does not settle.
int MTargetNormalBasedHoleFiller::SmoothKinks(Parameter& p)
{
    EnsureRings(p);
    const std::vector<MNormalFillNode>& nodes = *p.nodes;
    int passes = 0;
    while (passes < 100) {
        ++passes;
        bool changed = false;
        for (uint32_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].index >= 0 && KinkMeasure(p, i) > 0.15)
                changed |= SmoothHeight(p, i);
        if (!changed)
            break;
    }
    return passes;
}

void MTargetNormalBasedHoleFiller::InitialGuess(Parameter& p)
{
    if (!p.field || !p.nodes)
        return;
    // Built anew for each guess, because EnsureRings compares only the field's address and point
    // count, and another field can match both.
    BuildRings(p);
    Propagate(p);
    // The statistics would be ruined by unset values, so this has to follow Propagate.
    SmoothOutliers(p);
    SmoothKinks(p);
}

// ---- filler ----

MNormalBasedHoleFiller::MNormalBasedHoleFiller()
    : m_target(std::make_unique<MTargetNormalBasedHoleFiller>()), m_minimiser(*m_target)
{
    m_minimiser.SetMaxIterations(1000);
}

MNormalBasedHoleFiller::~MNormalBasedHoleFiller() = default;

// Numbers the free points densely and moves the payloads into the node table, leaving node indices
// in their place. The classes rim, free, free, rim give the indices -1, 0, 1, -1. On failure the
// payloads are put back.
bool MNormalBasedHoleFiller::PrepareNormalBasedFill()
{
    M2dField* field = m_parameter.field;
    if (!field)
        return false;
    const uint32_t count = field->GetPointCount();
    auto nodes = std::make_shared<std::vector<MNormalFillNode>>(count);
    int32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        M2dFieldPoint& q = field->Point(i);
        MNormalFillNode& node = (*nodes)[i];
        node.payload = q.payload;
        node.index = q.IsFree() ? n++ : -1;
        q.SetPayload(FIELD_PAYLOAD_NODE, int32_t(i));
    }
    m_parameter.nodes = nodes;
    m_parameter.count = n;
    m_parameter.values.assign(size_t(n), MTargetNormalBasedHoleFillerParameter::UNSET);
    if (ComputeTargetNormals())
        return true;
    RestorePayloads();
    return false;
}

bool MNormalBasedHoleFiller::ComputeTargetNormals()
{
    M2dField& field = *m_parameter.field;
    std::vector<MNormalFillNode>& nodes = *m_parameter.nodes;
    const uint32_t count = field.GetPointCount();
    std::vector<uint32_t> demoted;
    for (uint32_t i = 0; i < count; ++i) {
        M2dFieldPoint& q = field.Point(i);
        if (q.GetClass() != FIELD_POINT_RIM)
            continue;
        M2dFieldPointEnvironment env(field, i);
        const bool fixedOnly = env.CollectRing(true, field.GetWalkLimit());
        if (env.HitLimit())
            return false;
        const std::vector<uint32_t>& ring = env.GetRing();
        // Such a rim point cannot take a normal from its own ring, so it counts as free during the
        // interpolation and receives one like the inner points.
        if (q.triangles.empty() || !fixedOnly || env.ReachedEdge() || ring.size() < 2) {
            demoted.push_back(i);
            continue;
        }
        const V3 at{q.GetX(), q.GetY(), double(nodes[i].payload)};
        auto rel = [&](uint32_t r) {
            const M2dFieldPoint& p = field.Point(r);
            return V3{p.GetX(), p.GetY(), double(nodes[r].payload)} - at;
        };
        V3 sum{0, 0, 0};
        for (size_t j = 0; j + 1 < ring.size(); ++j)
            sum += Cross(rel(ring[j]), rel(ring[j + 1]));
        // Closes the fan. With two ring points the closing product would be the exact opposite of
        // the first and cancel it.
        if (ring.size() > 2)
            sum += Cross(rel(ring.back()), rel(ring.front()));
        const double l = VectorLength(sum);
        if (l > 0)
            sum = sum / l;
        nodes[i].normal[0] = sum.x;
        nodes[i].normal[1] = sum.y;
        nodes[i].normal[2] = sum.z;
    }
    // Classes change only after the last ring is collected, so the early return above leaves them
    // untouched.
    for (const uint32_t i : demoted)
        field.Point(i).SetClass(FIELD_POINT_FREE);

    // The payload carries one normal component at a time, multiplied by its scale; the rim holds
    // given values and the other points start at 0. The x parts have to be read back before the y
    // parts overwrite them.
    const double sx = m_parameter.scaleX, sy = m_parameter.scaleY;
    for (uint32_t i = 0; i < count; ++i) {
        M2dFieldPoint& q = field.Point(i);
        const bool rim = q.GetClass() == FIELD_POINT_RIM;
        q.SetPayload(FIELD_PAYLOAD_HEIGHT, rim ? FieldHeightToPayload(nodes[i].normal[0] * sx, true) : 0);
    }
    MBubble bubble(field);
    bubble.Interpolate(sx * 0.01);
    for (uint32_t i = 0; i < count; ++i) {
        M2dFieldPoint& q = field.Point(i);
        if (q.GetClass() != FIELD_POINT_RIM) {
            nodes[i].normal[0] = q.payload / sx;
            q.SetPayload(FIELD_PAYLOAD_HEIGHT, 0);
        } else {
            q.SetPayload(FIELD_PAYLOAD_HEIGHT, FieldHeightToPayload(nodes[i].normal[1] * sy, true));
        }
    }
    bubble.Interpolate(sy * 0.01);
    for (uint32_t i = 0; i < count; ++i) {
        M2dFieldPoint& q = field.Point(i);
        if (q.IsFree()) {
            double* n = nodes[i].normal;
            n[1] = q.payload / sy;
            // w is the squared length in x and y. For (0.6, 0) it is 0.36 and z becomes -0.8. A w
            // above 1 is scaled back: (1.2, 0.9) gives 2.25, and dividing by 1.5 makes the level
            // vector (0.8, 0.6, 0).
            const double w = n[0] * n[0] + n[1] * n[1];
            if (w < 1) {
                n[2] = -std::sqrt(1 - w);
            } else if (w == 1) {
                n[2] = 0;
            } else {
                n[0] /= std::sqrt(w);
                n[1] /= std::sqrt(w);
                n[2] = 0;
            }
        }
        q.SetPayload(FIELD_PAYLOAD_NODE, int32_t(i));
    }
    // These points were numbered before the demotion and have index -1, so their heights stay
    // fixed during the search.
    for (const uint32_t i : demoted)
        field.Point(i).SetClass(FIELD_POINT_RIM);
    return true;
}

void MNormalBasedHoleFiller::RestorePayloads()
{
    if (!m_parameter.field || !m_parameter.nodes)
        return;
    const std::vector<MNormalFillNode>& nodes = *m_parameter.nodes;
    for (uint32_t i = 0; i < m_parameter.field->GetPointCount() && i < nodes.size(); ++i)
        m_parameter.field->Point(i).SetPayload(FIELD_PAYLOAD_HEIGHT, nodes[i].payload);
    m_parameter.nodes.reset();
    m_parameter.values.clear();
    m_parameter.count = 0;
}

double MNormalBasedHoleFiller::Minimise(double tolerance)
{
    if (m_parameter.count <= 0)
        return 0.0;
    // A search that ran away keeps the first guess.
    const std::vector<double> guess = m_parameter.values;
    // The same object is passed twice and changes during the search, which is why the guess was
    // copied above.
    const double result = m_minimiser.Minimise(m_parameter, m_parameter, tolerance);
    if (result == MMinimiserConjugateGradient::kDiverged ||
        !std::all_of(m_parameter.values.begin(), m_parameter.values.end(), [](double v) { return std::isfinite(v); })) {
        m_parameter.values = guess;
        return m_target->Value(m_parameter);
    }
    return result;
}

// Ends a fill by writing the found heights to the free points and the saved payloads to the
// others. Dropping the node table turns a later RestorePayloads into a no-op; otherwise it would
// overwrite the new heights.
void MNormalBasedHoleFiller::StoreNormalBasedHeights()
{
    if (!m_parameter.field || !m_parameter.nodes)
        return;
    const std::vector<MNormalFillNode>& nodes = *m_parameter.nodes;
    for (uint32_t i = 0; i < m_parameter.field->GetPointCount() && i < nodes.size(); ++i) {
        M2dFieldPoint& q = m_parameter.field->Point(i);
        if (nodes[i].index >= 0) {
            const double v = m_parameter.values[size_t(nodes[i].index)];
            // A value the search drove out of range keeps the point's old height.
            q.SetPayload(FIELD_PAYLOAD_HEIGHT, std::isfinite(v) && v != MTargetNormalBasedHoleFillerParameter::UNSET
                                                   ? FieldHeightToPayload(v, true)
                                                   : nodes[i].payload);
        } else {
            q.SetPayload(FIELD_PAYLOAD_HEIGHT, nodes[i].payload);
        }
    }
    m_parameter.nodes.reset();
    m_parameter.values.clear();
    m_parameter.count = 0;
}

// False means that the preparation failed and the old payloads are back. A diverged search still
// counts as filled, with the heights of the first guess.
bool MNormalBasedHoleFiller::Fill(M2dField& field)
{
    m_parameter.field = &field;
    if (!PrepareNormalBasedFill())
        return false;
    InitialGuess();
    Minimise(0.01);
    StoreNormalBasedHeights();
    return true;
}
