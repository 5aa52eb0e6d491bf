/*
 * Finds heights for the free points of a 2D field with a conjugate gradient minimiser, while the
 * other points keep theirs. Interpolate minimises the squared height differences along the
 * triangles' edges: it holds the heights in a vector of their own and touches the field after the
 * run. Minimise works on the area of the triangles in space: BindFreePoints swaps the free points'
 * payloads for indices into the parameter's values, the target reads heights through these, and
 * WriteBackFreePoints turns them into heights again, also when the run throws.
 */
#include "kernel/field2d/MBubble.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

// The cast is to a reference, so a parameter of another type throws std::bad_cast.
const MFieldValues& AsValues(const MTargetFunctionParameter& p)
{
    return dynamic_cast<const MFieldValues&>(p);
}

} // namespace

// The root mean square, not the Euclidean length: 3 and 4 give sqrt(25 / 2), about 3.54. Dot is
// not divided by the count, so a vector's Dot with itself is its squared Norm times the count.
double MFieldValues::Norm() const
{
    if (values.empty())
        return 0.0;
    double sum = 0;
    for (const double v : values)
        sum += v * v;
    return std::sqrt(sum / double(values.size()));
}

// Takes over the other's length too, unlike the bubble parameter's CopyFrom, which keeps its own.
void MFieldValues::CopyFrom(const MTargetFunctionParameter& other)
{
    values = AsValues(other).values;
}

// Passes on the count only; a caller that wants the values has to call CopyFrom afterwards.
std::unique_ptr<MTargetFunctionParameter> MFieldValues::Clone() const
{
    return std::make_unique<MFieldValues>(values.size());
}

// Keeps its own length: surplus numbers of the other are ignored, and values without a partner
// stay as they are.
MFieldValues& MFieldValues::Add(const MTargetFunctionParameter& other)
{
    const auto& o = AsValues(other).values;
    for (size_t i = 0; i < values.size() && i < o.size(); ++i)
        values[i] += o[i];
    return *this;
}

// The result has the length of a, and b must hold at least as many numbers. With equal lengths the
// result may itself be a or b, since each index is read before it is written.
MFieldValues& MFieldValues::SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b)
{
    const auto& x = AsValues(a).values;
    const auto& y = AsValues(b).values;
    values.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        values[i] = x[i] - y[i];
    return *this;
}

MFieldValues& MFieldValues::SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b)
{
    const auto& x = AsValues(a).values;
    const auto& y = AsValues(b).values;
    values.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        values[i] = x[i] + y[i];
    return *this;
}

MFieldValues& MFieldValues::SetScaled(const MTargetFunctionParameter& a, double s)
{
    const auto& x = AsValues(a).values;
    values.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        values[i] = x[i] * s;
    return *this;
}

double MFieldValues::Dot(const MTargetFunctionParameter& other) const
{
    const auto& o = AsValues(other).values;
    double sum = 0;
    for (size_t i = 0; i < values.size() && i < o.size(); ++i)
        sum += values[i] * o[i];
    return sum;
}

// The membrane energy over the triangles' edges; variables are the free points' heights.
class MBubble::Target : public MTargetFunctionWithGradient {
public:
    // Numbers the free points in field order and takes a copy of the other heights: free, fixed,
    // free gives the indices 0, -1, 1 and a count of 2. Points must not be added or change between
    // free and fixed while the target is in use.
    explicit Target(const M2dField& field) : m_field(field)
    {
        m_index.assign(field.GetPointCount(), -1);
        m_fixed.assign(field.GetPointCount(), 0.0);
        int32_t n = 0;
        for (uint32_t i = 0; i < field.GetPointCount(); ++i) {
            const M2dFieldPoint& p = field.Point(i);
            if (p.IsFree())
                m_index[i] = n++;
            else
                m_fixed[i] = double(p.payload);
        }
        m_count = n;
    }
    int32_t Count() const { return m_count; }
    int32_t IndexOf(uint32_t point) const { return m_index[point]; }

    int MaxFailedLineSearches(const MTargetFunctionParameter&) const override { return 3; }
    void Initialise(MTargetFunctionParameter& p) override
    {
        // The mean of the fixed heights is a start inside the boundary's range.
        double sum = 0;
        size_t k = 0;
        for (uint32_t i = 0; i < m_index.size(); ++i)
            if (m_index[i] < 0) {
                sum += m_fixed[i];
                ++k;
            }
        auto& v = dynamic_cast<MFieldValues&>(p).values;
        // Also gives the vector its length, which Height relies on; without a fixed point the
        // start is 0.
        v.assign(size_t(m_count), k ? sum / double(k) : 0.0);
    }
    // An edge shared by two triangles counts twice, one on the boundary once. A triangle with
    // heights 0, 3 and 5 adds 9 + 4 + 25 = 38.
    double Value(const MTargetFunctionParameter& p) override
    {
        const auto& v = AsValues(p).values;
        double sum = 0;
        for (const M2dFieldTriangle& t : m_field.Triangles())
            for (int k = 0; k < 3 && !t.IsRemoved(); ++k) {
                const double d = Height(v, t.corners[k]) - Height(v, t.corners[(k + 1) % 3]);
                sum += d * d;
            }
        return sum;
    }
    // Walks the edges just as Value does, so that shared edges weigh the same in both. g must not
    // be p, as it is zeroed before the heights are read.
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        const auto& v = AsValues(p).values;
        auto& out = dynamic_cast<MFieldValues&>(g).values;
        out.assign(size_t(m_count), 0.0);
        for (const M2dFieldTriangle& t : m_field.Triangles())
            for (int k = 0; k < 3 && !t.IsRemoved(); ++k) {
                const uint32_t a = t.corners[k], b = t.corners[(k + 1) % 3];
                // The derivative of the squared difference by the height of a; for b it has the
                // opposite sign. Heights 5 and 3 give +4 at a and -4 at b, and a fixed end takes
                // no share.
                const double d = 2 * (Height(v, a) - Height(v, b));
                if (m_index[a] >= 0)
                    out[size_t(m_index[a])] += d;
                if (m_index[b] >= 0)
                    out[size_t(m_index[b])] -= d;
            }
    }

private:
    double Height(const std::vector<double>& v, uint32_t point) const
    {
        const int32_t i = m_index[point];
        return i >= 0 ? v[size_t(i)] : m_fixed[point];
    }

    const M2dField& m_field;
    // Per point its place among the variables, or -1 for a fixed point, whose height is then in
    // m_fixed.
    std::vector<int32_t> m_index;
    std::vector<double> m_fixed;
    int32_t m_count = 0;
};

// The field is written only after the minimiser has returned, so an exception from it leaves the
// payloads as they were.
void MBubble::Interpolate(double tolerance)
{
    Target target(m_field);
    if (target.Count() == 0)
        return;
    MMinimiserConjugateGradient minimiser(target);
    minimiser.SetMaxIterations(m_maxIterations);
    MFieldValues values;
    target.Initialise(values);
    minimiser.Minimise(values, values, tolerance);
    for (uint32_t i = 0; i < m_field.GetPointCount(); ++i) {
        const int32_t k = target.IndexOf(i);
        if (k >= 0)
            m_field.Point(i).SetPayload(FIELD_PAYLOAD_HEIGHT, FieldHeightToPayload(values.values[size_t(k)]));
    }
}

// ---- the least-area bubble ----

void MTargetBubbleParameter::CopyFrom(const MTargetFunctionParameter& other)
{
    // A plain vector of values is accepted as well; the field bound here then stays.
    if (const auto* o = dynamic_cast<const MTargetBubbleParameter*>(&other))
        field = o->field;
    const auto& v = AsValues(other).values;
    // Copies the common part and keeps the length, which BindFreePoints matched to the number of
    // free points.
    for (size_t i = 0; i < values.size() && i < v.size(); ++i)
        values[i] = v[i];
}

std::unique_ptr<MTargetFunctionParameter> MTargetBubbleParameter::Clone() const
{
    auto p = std::make_unique<MTargetBubbleParameter>();
    p->field = field;
    p->values.resize(values.size());
    return p;
}

// Free payloads 120 and 80 become the values 120 and 80, and the points then carry 0 and 1.
// WriteBackFreePoints must come before the next call, which would otherwise read those indices as
// heights.
void MTargetBubbleParameter::BindFreePoints()
{
    bindings.clear();
    if (!field)
        return;
    size_t count = 0;
    for (const M2dFieldPoint& p : field->Points())
        count += p.IsFree();
    if (count != values.size())
        values.assign(count, 0.0);
    bindings.reserve(count);
    for (M2dFieldPoint& p : field->Points()) {
        if (!p.IsFree())
            continue;
        const int32_t i = int32_t(bindings.size());
        // The payload has to be saved here and in values before SetPayload overwrites it with the
        // index.
        bindings.push_back({p.payload, i});
        values[size_t(i)] = double(p.payload);
        p.SetPayload(FIELD_PAYLOAD_BINDING, i);
    }
}

// Points that are not in the binding state, or whose index is out of range, keep their payload.
// The bindings are cleared at the end, so a second call changes nothing.
void MTargetBubbleParameter::WriteBackFreePoints()
{
    if (!field)
        return;
    for (M2dFieldPoint& p : field->Points())
        if (p.IsFree() && p.GetPayloadState() == FIELD_PAYLOAD_BINDING && p.payload >= 0 &&
            size_t(p.payload) < bindings.size()) {
            const size_t i = size_t(bindings[size_t(p.payload)].index);
            p.SetPayload(FIELD_PAYLOAD_HEIGHT, FieldHeightToPayload(i < values.size() ? values[i] : 0.0, true));
        }
    bindings.clear();
}

// A point that is not bound has its height in the payload itself; a bound one has an index there
// that leads through bindings to values. The field must be set.
double MTargetBubbleParameter::HeightOf(uint32_t point) const
{
    const M2dFieldPoint& p = field->Point(point);
    if (!p.IsFree() || p.GetPayloadState() != FIELD_PAYLOAD_BINDING || p.payload < 0 ||
        size_t(p.payload) >= bindings.size())
        return double(p.payload);
    const size_t i = size_t(bindings[size_t(p.payload)].index);
    return i < values.size() ? values[i] : 0.0;
}

namespace {

const MTargetBubbleParameter& AsBubble(const MTargetFunctionParameter& p)
{
    return dynamic_cast<const MTargetBubbleParameter&>(p);
}

struct BubbleCorner {
    double x, y, z;
};

BubbleCorner BubbleCornerOf(const MTargetBubbleParameter& p, uint32_t point)
{
    const M2dFieldPoint& q = p.field->Point(point);
    return {q.GetX(), q.GetY(), p.HeightOf(point)};
}

} // namespace

// Overwrites the heights that BindFreePoints loaded with the mean payload of the rim points, or 0
// without any. It fills the existing length, so the binding has to come first.
void MTargetBubble::Initialise(MTargetFunctionParameter& param)
{
    auto& p = dynamic_cast<MTargetBubbleParameter&>(param);
    long double sum = 0;
    size_t n = 0;
    if (p.field)
        for (const M2dFieldPoint& q : p.field->Points())
            if (q.GetClass() == FIELD_POINT_RIM) {
                sum += q.payload;
                ++n;
            }
    const double start = n ? double(sum / n) : 0.0;
    std::fill(p.values.begin(), p.values.end(), start);
}

// Sums the lengths of the cross products of two sides, which is twice the area in space: a right
// triangle with legs 3 and 4 adds 12.
double MTargetBubble::Value(const MTargetFunctionParameter& param)
{
    const MTargetBubbleParameter& p = AsBubble(param);
    if (!p.field)
        return 0;
    double sum = 0;
    for (const M2dFieldTriangle& t : p.field->Triangles()) {
        if (t.IsRemoved())
            continue;
        const BubbleCorner P = BubbleCornerOf(p, t.corners[0]), Q = BubbleCornerOf(p, t.corners[1]),
                           H = BubbleCornerOf(p, t.corners[2]);
        const double u[3] = {Q.x - P.x, Q.y - P.y, Q.z - P.z};
        const double v[3] = {H.x - Q.x, H.y - Q.y, H.z - Q.z};
        const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        sum += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return sum;
}

// Goes point by point over the triangles around each bound free point, since only its height
// varies. out must be another object than param, because its values are zeroed first.
void MTargetBubble::Gradient(MTargetFunctionParameter& out, const MTargetFunctionParameter& param)
{
    const MTargetBubbleParameter& p = AsBubble(param);
    auto& g = dynamic_cast<MFieldValues&>(out).values;
    g.assign(p.values.size(), 0.0);
    if (!p.field)
        return;
    const M2dField& f = *p.field;
    for (uint32_t i = 0; i < f.GetPointCount(); ++i) {
        const M2dFieldPoint& q = f.Point(i);
        if (!q.IsFree() || q.GetPayloadState() != FIELD_PAYLOAD_BINDING || q.payload < 0 ||
            size_t(q.payload) >= p.bindings.size())
            continue;
        const size_t k = size_t(p.bindings[size_t(q.payload)].index);
        if (k >= g.size())
            continue;
        const BubbleCorner P = BubbleCornerOf(p, i);
        double sum = 0;
        for (const uint32_t t : q.triangles) {
            const uint32_t* c = f.Triangle(t).corners;
            // Finds the point's own corner; the next two, taken cyclically, keep the triangle's
            // orientation. Corner 2 is assumed without a test, which relies on the point's list
            // naming only triangles that have it as a corner.
            const int r = c[0] == i ? 0 : c[1] == i ? 1 : 2;
            const BubbleCorner A = BubbleCornerOf(p, c[(r + 1) % 3]), B = BubbleCornerOf(p, c[(r + 2) % 3]);
            const double a[3] = {A.x - P.x, A.y - P.y, A.z - P.z};
            const double b[3] = {B.x - P.x, B.y - P.y, B.z - P.z};
            const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A triangle without area has no normal to divide by and is left out.
            if (len == 0)
                continue;
            // Raising P changes only the x and y parts of the normal, as its z part depends on the
            // plan positions alone. The bracket combines these two changes; it is 0 for a level
            // triangle, where all three heights agree.
            sum += 2 *
                   (((B.z - P.z) * (A.x - P.x) - (A.z - P.z) * (B.x - P.x)) * (B.x - A.x) +
                    ((B.z - P.z) * (A.y - P.y) - (A.z - P.z) * (B.y - P.y)) * (B.y - A.y)) /
                   len;
        }
        g[k] = sum;
    }
}

double MBubble::Minimise(double tolerance)
{
    MTargetBubbleParameter parameter;
    parameter.field = &m_field;
    parameter.BindFreePoints();
    MTargetBubble target;
    double value = 0;
    try {
        // Without free points there is nothing to vary, and the value of the surface as it stands
        // is returned.
        if (!parameter.values.empty()) {
            target.Initialise(parameter);
            MMinimiserConjugateGradient minimiser(target);
            minimiser.SetMaxIterations(m_maxIterations);
            value = minimiser.Minimise(parameter, parameter, tolerance);
        } else
            value = target.Value(parameter);
    } catch (...) {
        // The free points still carry indices here, so they must get heights back before the
        // exception leaves.
        parameter.WriteBackFreePoints();
        throw;
    }
    parameter.WriteBackFreePoints();
    return value;
}
