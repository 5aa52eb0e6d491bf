#include "kernel/field2d/MBubble.h"
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

const MFieldValues& AsValues(const MTargetFunctionParameter& p)
{
    return dynamic_cast<const MFieldValues&>(p);
}

} // namespace

double MFieldValues::Norm() const
{
    if (values.empty())
        return 0.0;
    double sum = 0;
    for (const double v : values)
        sum += v * v;
    return std::sqrt(sum / double(values.size()));
}

void MFieldValues::CopyFrom(const MTargetFunctionParameter& other)
{
    values = AsValues(other).values;
}

std::unique_ptr<MTargetFunctionParameter> MFieldValues::Clone() const
{
    return std::make_unique<MFieldValues>(values.size());
}

MFieldValues& MFieldValues::Add(const MTargetFunctionParameter& other)
{
    const auto& o = AsValues(other).values;
    for (size_t i = 0; i < values.size() && i < o.size(); ++i)
        values[i] += o[i];
    return *this;
}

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

int32_t FieldHeightToPayload(double v, bool truncate)
{
    if (std::isnan(v))
        return 0;
    const double r = truncate ? std::trunc(v) : std::round(v);
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

// The membrane energy over the triangles' edges; variables are the free points' heights.
class MBubble::Target : public MTargetFunctionWithGradient {
public:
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
        v.assign(size_t(m_count), k ? sum / double(k) : 0.0);
    }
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
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        const auto& v = AsValues(p).values;
        auto& out = dynamic_cast<MFieldValues&>(g).values;
        out.assign(size_t(m_count), 0.0);
        for (const M2dFieldTriangle& t : m_field.Triangles())
            for (int k = 0; k < 3 && !t.IsRemoved(); ++k) {
                const uint32_t a = t.corners[k], b = t.corners[(k + 1) % 3];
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
    std::vector<int32_t> m_index;
    std::vector<double> m_fixed;
    int32_t m_count = 0;
};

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
