#include "machines/hatching/ScanLineHatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t SaturateTruncated(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// Rounds toward plus infinity; d > 0.
int64_t CeilDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return q + ((n % d != 0 && n > 0) ? 1 : 0);
}

void SetTurn(double m[2][2], double c, double s)
{
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

} // namespace

void HatchLines::SetRotationMode(int32_t mode)
{
    rotationMode = mode;
    if (mode == NoTurn) {
        angle = 0;
        SetTurn(turnBack, 1, 0);
        SetTurn(turn, 1, 0);
    } else if (mode == QuarterTurn) {
        angle = 90;
        SetTurn(turnBack, 0, -1);
        SetTurn(turn, 0, 1);
    }
}

void HatchLines::SetRotationAngle(double degrees)
{
    rotationMode = AnyAngle;
    angle = degrees;
    const double radians = degrees * 3.141592653589793 / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    SetTurn(turnBack, c, -s);
    SetTurn(turn, c, s);
}

void HatchLines::Rotate(int32_t& x, int32_t& y) const
{
    if (rotationMode == NoTurn)
        return;
    if (rotationMode == QuarterTurn) {
        const int64_t nx = -int64_t(y);
        y = x;
        x = Saturate(nx);
        return;
    }
    const double px = x, py = y;
    x = SaturateTruncated(px * turn[0][0] + py * turn[0][1]);
    y = SaturateTruncated(px * turn[1][0] + py * turn[1][1]);
}

void ScanLineHatcher::Run(int32_t offset, int32_t spacing, const LIST_CONTOUR& contours)
{
    Begin(offset, spacing);
    for (const CONTOUR* c = contours.contours.head; c; c = c->next) {
        if (c->count < 1 || !c->points)
            continue;
        for (int32_t i = 0; i < c->count; ++i)
            AddPoint(c->points[i].x, c->points[i].y);
        EndContour();
    }
    Finish();
}

void ScanLineHatcher::Begin(int32_t offset, int32_t spacing)
{
    m_offset = offset;
    m_spacing = spacing;
    m_output.Clear();
    m_output.spacing = spacing;
    m_output.offset = offset;
    m_output.minX = m_output.minY = INT32_MAX;
    m_output.maxX = m_output.maxY = INT32_MIN;
    m_edges.clear();
    m_open = false;
}

void ScanLineHatcher::AddPoint(int32_t x, int32_t y)
{
    if (m_spacing < 1)
        return;
    m_output.Rotate(x, y);
    m_output.minX = std::min(m_output.minX, x);
    m_output.maxX = std::max(m_output.maxX, x);
    m_output.minY = std::min(m_output.minY, y);
    m_output.maxY = std::max(m_output.maxY, y);
    if (!m_open) {
        m_open = true;
        m_first[0] = x;
        m_first[1] = y;
    } else {
        AddEdge(m_last[0], m_last[1], x, y);
    }
    m_last[0] = x;
    m_last[1] = y;
}

void ScanLineHatcher::EndContour()
{
    if (m_open)
        AddEdge(m_last[0], m_last[1], m_first[0], m_first[1]);
    m_open = false;
}

void ScanLineHatcher::AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // An edge along the lines never crosses one: no record.
    if (x0 == x1)
        return;
    if (x0 < x1)
        m_edges.push_back({x0, x1, y0, y1, nullptr, nullptr});
    else
        m_edges.push_back({x1, x0, y1, y0, nullptr, nullptr});
}

void ScanLineHatcher::Finish()
{
    // A last contour handed without its EndContour is closed all the same: left open, it
    // would give the lines an odd number of crossings.
    EndContour();
    if (m_spacing < 1 || m_edges.empty()) {
        m_edges.clear();
        return;
    }
    const int64_t s = m_spacing;
    int64_t lowest = INT64_MAX;
    for (const Edge& e : m_edges)
        lowest = std::min<int64_t>(lowest, e.low);
    // The lines start two steps below the lowest edge end, on the grid of the offset (taken
    // into [0, s), so that an offset of a spacing or more cannot start them above the edges).
    const int64_t phase = ((int64_t(m_offset) % s) + s) % s;
    const int64_t r0 = s * (lowest / s - 2) + phase;
    // Line k lies at r0 + k s; an edge counts for the lines k with min <= r0 + k s < max.
    // Sorting the edges once by their first and by their last line keeps the sweep linear
    // in the edges and the crossings, whatever order the contours come in.
    m_starts.clear();
    m_ends.clear();
    for (Edge& e : m_edges) {
        const int64_t first = std::max<int64_t>(0, CeilDiv(int64_t(e.low) - r0, s));
        const int64_t end = std::max<int64_t>(0, CeilDiv(int64_t(e.high) - r0, s));
        if (first < end) {
            m_starts.push_back({first, &e});
            m_ends.push_back({end, &e});
        }
    }
    auto byLine = [](const Event& a, const Event& b) { return a.line < b.line; };
    std::sort(m_starts.begin(), m_starts.end(), byLine);
    std::sort(m_ends.begin(), m_ends.end(), byLine);

    // The active edges, linked through the records (m_edges no longer grows).
    Edge* active = nullptr;
    size_t activeCount = 0;
    auto link = [&](Edge* e) {
        e->previous = nullptr;
        e->next = active;
        if (active)
            active->previous = e;
        active = e;
        ++activeCount;
    };
    auto unlink = [&](Edge* e) {
        (e->previous ? e->previous->next : active) = e->next;
        if (e->next)
            e->next->previous = e->previous;
        --activeCount;
    };
    size_t nextStart = 0, nextEnd = 0;
    int64_t k = 0;
    while (nextStart < m_starts.size() || activeCount) {
        if (!activeCount)
            k = std::max(k, m_starts[nextStart].line);
        for (; nextStart < m_starts.size() && m_starts[nextStart].line <= k; ++nextStart)
            link(m_starts[nextStart].edge);
        for (; nextEnd < m_ends.size() && m_ends[nextEnd].line <= k; ++nextEnd)
            unlink(m_ends[nextEnd].edge);
        const int64_t r = r0 + k * s;
        m_values.clear();
        for (const Edge* e = active; e; e = e->next) {
            const int64_t along = r - e->low, length = int64_t(e->high) - e->low, rise = int64_t(e->atHigh) - e->atLow;
            // atLow + along / length * rise, truncated as a whole; exact, in 128 bits where
            // the products could pass 63.
            if (length < (int64_t(1) << 31) && rise < (int64_t(1) << 31) && rise > -(int64_t(1) << 31)) {
                m_values.push_back((int64_t(e->atLow) * length + along * rise) / length);
            } else {
                const __int128 total = __int128(e->atLow) * length + __int128(along) * rise;
                m_values.push_back(int64_t(total / length));
            }
        }
        std::sort(m_values.begin(), m_values.end());
        // Between the lowest and highest end of their edges: within int32.
        for (size_t i = 0; i + 1 < m_values.size(); i += 2)
            m_output.segments.push_back({int32_t(r), int32_t(m_values[i]), int32_t(m_values[i + 1])});
        ++k;
    }
    m_edges.clear();
}

int32_t NextGridValue(int32_t a, int32_t step, int32_t phase)
{
    if (step < 1)
        return a;
    const int64_t p = ((int64_t(phase) % step) + step) % step;
    const int64_t n = int64_t(a) - p;
    return Saturate(p + step * CeilDiv(n, step));
}
