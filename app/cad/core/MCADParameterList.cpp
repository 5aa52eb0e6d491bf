/*
 * Clips, repeats, subdivides and closes the sorted parameter lists of one direction, and holds the
 * loop check texts and the chord test. Clipping and closing look only at the two ends of a list,
 * so they rely on increasing order. ClipToRange can finish through AddRangeLimits, which also
 * fills an empty list with the two limits.
 */
#include "cad/core/MCADParameterList.h"

#include <cmath>

namespace {
constexpr double kParameterZero = 2.220446049250313e-16;
constexpr double kUniformLimit = 16777216.0;
} // namespace

void MCADParameterList_1d::ClipToRange(double lo, double hi, bool addLimits)
{
    // Values equal to lo or hi stay. Clipping 0, 1, 2, 3 to 0.5 and 2.5 leaves 1, 2, and with the
    // limits added 0.5, 1, 2, 2.5.
    while (!empty() && lo > front())
        pop_front();
    while (!empty() && hi < back())
        pop_back();
    if (addLimits)
        AddRangeLimits(lo, *this, hi);
}

void MCADParameterList_1d::RepeatOverPeriods(double lo, double hi, const MCADDomainLimits& limits)
{
    if (!limits.HasUsablePeriod() || empty())
        return;
    const auto clampIndex = [](int32_t i) { return i > 10 ? 10 : (i < -10 ? -10 : i); };
    const int32_t first = clampIndex(limits.GetPeriodIndex(lo));
    const int32_t last = clampIndex(limits.GetPeriodIndex(hi));
    const double period = limits.Period();
    // Moves the list itself into the first period; the copies are then offset from there. With
    // period 360 and indices -1 to 1, the list moves by -360 and the copies lie 360 and 720 above
    // it.
    if (first != 0)
        for (double& v : *this)
            v += double(first) * period;
    if (first == last)
        return;
    // The size is taken before anything is appended, so the copies come only from the original
    // values.
    const size_t n = size();
    for (int32_t i = first + 1; i <= last; ++i) {
        const double g = double(i - first) * period;
        auto it = begin();
        size_t taken = 0;
        if (std::fabs(g + front() - back()) < 1e10) {
            ++it;
            ++taken;
        }
        for (; taken < n; ++it, ++taken)
            push_back(*it + g);
    }
}

bool SetUniform(MCADDoubleList& list, double lo, double hi, double maxStep)
{
    list.clear();
    bool accepted = true;
    if (hi > lo && hi - lo > kParameterZero) {
        const double steps = std::ceil((hi - lo) / maxStep);
        // Written as a negated comparison so that a NaN step is refused as well.
        if (!(maxStep > 0.0) || !std::isfinite(steps) || steps > kUniformLimit) {
            list.push_back(lo);
            accepted = false;
        } else {
            const double h = (hi - lo) / steps;
            for (double k = 0.0;; k += 1.0) {
                const double value = lo + k * h;
                // For 0 to 10 with maxStep 3, four steps of 2.5 give 0, 2.5, 5, 7.5. Stopping half
                // a step short keeps rounding from adding a near copy of hi, which is appended
                // below.
                if (!(value < hi - h / 2.0))
                    break;
                list.push_back(value);
            }
        }
    } else if (!(maxStep > 0.0)) {
        accepted = false;
    }
    list.push_back(hi);
    return accepted;
}

int AddRangeLimits(double lo, MCADDoubleList& list, double hi)
{
    if (list.empty()) {
        list.push_back(lo);
        list.push_back(hi);
        return int(list.size());
    }
    // A single value has no spacing, so the whole range is used instead.
    const double s = list.size() == 1 ? hi - lo : (list.back() - list.front()) / double(list.size());
    if (list.front() != lo) {
        if (std::fabs(list.front() - lo) < 0.1 * s)
            list.pop_front();
        // Pushed before back() is read, so a list whose only value was just dropped is not empty
        // there.
        list.push_front(lo);
    }
    if (list.back() == hi)
        return int(list.size());
    if (std::fabs(list.back() - hi) < 0.1 * s)
        list.pop_back();
    list.push_back(hi);
    return int(list.size());
}

bool MCADDomainLimitsList::Contains(double value) const
{
    for (const MCADDomainLimits& limits : *this)
        if (limits.Contains(value))
            return true;
    return false;
}

int MCADLoopProperties::Reset()
{
    m_closed = m_finConnection = m_uvBoundaryCrossing = m_degenerate = m_intersections = 0;
    m_closePoints = m_inDomain = m_areaTest = m_smallFinTest = m_spikes = 0;
    return 0;
}

std::wstring MCADLoopProperties::Describe() const
{
    std::wstring text;
    const std::pair<int32_t, const wchar_t*> tests[] = {
        {m_degenerate, L"degenerate"},       {m_finConnection, L"fin connection"},
        {m_closed, L"closed"},               {m_inDomain, L"in domain"},
        {m_intersections, L"intersections"}, {m_closePoints, L"close points"},
        {m_uvBoundaryCrossing, L"uv boundary crossing"}, {m_areaTest, L"area test"},
        {m_smallFinTest, L"small fin test"},
    };
    for (const auto& [state, name] : tests)
        if (state == 2)
            text += name;
    return text;
}

bool PointDeviatesFromChord(bool checkLength, const MMPoint3d<double>& a, const MMPoint3d<double>& b,
                            const MMPoint3d<double>& c, double maxLength, double tolerance)
{
    MMPoint3d<double> d = c - a;
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (checkLength && length > maxLength)
        return a.Distance(b) >= tolerance && c.Distance(b) >= tolerance;
    // Such a short chord has no usable direction to divide out, so the point is rejected however
    // far away b lies.
    if (length < 1.4901161193847656e-08)
        return false;
    d = d / length;
    const MMPoint3d<double> v = b - a;
    const double along = v.x * d.x + v.y * d.y + v.z * d.z;
    // Squared distance from the chord's line by Pythagoras: for a (0,0,0), c (4,0,0) and b (2,1,0)
    // it is 5 - 4 = 1. A distance equal to the tolerance counts as deviating.
    const double squared = (v.x * v.x + v.y * v.y + v.z * v.z) - along * along;
    return !(tolerance * tolerance > squared);
}
