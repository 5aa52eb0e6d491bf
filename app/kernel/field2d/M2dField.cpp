#include "kernel/field2d/M2dField.h"
#include <algorithm>
#include <stdexcept>

uint32_t M2dField::AddPoint(double x, double y, int pointClass, int32_t height)
{
    M2dFieldPoint p;
    p.x = x;
    p.y = y;
    p.SetClass(pointClass);
    p.SetPayload(FIELD_PAYLOAD_HEIGHT, height);
    m_points.push_back(std::move(p));
    return uint32_t(m_points.size() - 1);
}

uint32_t M2dField::FindOrAddPoint(int32_t x, int32_t y, int pointClass, int32_t height, bool* inserted)
{
    const auto [it, added] = m_keys.try_emplace(PointKey(x, y), uint32_t(m_points.size()));
    if (inserted)
        *inserted = added;
    if (!added)
        return it->second;
    try {
        return AddPoint(double(x), double(y), pointClass, height);
    } catch (...) {
        m_keys.erase(it);
        throw;
    }
}

uint32_t M2dField::FindPoint(int32_t x, int32_t y) const
{
    const auto it = m_keys.find(PointKey(x, y));
    return it == m_keys.end() ? NONE : it->second;
}

bool M2dField::HasTriangle(uint32_t a, uint32_t b, uint32_t c) const
{
    if (a >= m_points.size() || b >= m_points.size() || c >= m_points.size())
        return false;
    // The smallest fan of the three is enough: every such triangle is in all three.
    const std::vector<uint32_t>* fan = &m_points[a].triangles;
    if (m_points[b].triangles.size() < fan->size())
        fan = &m_points[b].triangles;
    if (m_points[c].triangles.size() < fan->size())
        fan = &m_points[c].triangles;
    for (const uint32_t t : *fan) {
        const uint32_t* k = m_triangles[t].corners;
        for (int r = 0; r < 3; ++r)
            if (k[r] == a && k[(r + 1) % 3] == b && k[(r + 2) % 3] == c)
                return true;
    }
    return false;
}

uint32_t M2dField::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t corners[3] = {a, b, c};
    for (const uint32_t i : corners)
        if (i >= m_points.size())
            throw std::out_of_range("field triangle corner out of range");
    const uint32_t t = uint32_t(m_triangles.size());
    m_triangles.push_back({{a, b, c}});
    for (const uint32_t i : corners)
        m_points[i].triangles.push_back(t);
    return t;
}

uint32_t M2dField::OtherTriangleOnEdge(uint32_t t, uint32_t p, uint32_t q) const
{
    const M2dFieldPoint& a = m_points[p];
    const M2dFieldPoint& b = m_points[q];
    const M2dFieldPoint& walked = a.triangles.size() <= b.triangles.size() ? a : b;
    const uint32_t other = &walked == &a ? q : p;
    for (const uint32_t u : walked.triangles) {
        if (u == t)
            continue;
        const uint32_t* c = m_triangles[u].corners;
        if (c[0] == other || c[1] == other || c[2] == other)
            return u;
    }
    return NONE;
}

uint32_t M2dField::NeighbourAcross(uint32_t t, int k) const
{
    const uint32_t* c = m_triangles[t].corners;
    return OtherTriangleOnEdge(t, c[k], c[(k + 1) % 3]);
}

namespace {

uint32_t ThirdCorner(const M2dFieldTriangle& t, uint32_t p, uint32_t q)
{
    for (const uint32_t c : t.corners)
        if (c != p && c != q)
            return c;
    return M2dField::NONE;
}

} // namespace

bool M2dFieldPointEnvironment::Collect(bool fixedOnly, uint32_t limit)
{
    m_ring.clear();
    m_reachedEdge = false;
    m_hitLimit = false;
    const M2dFieldPoint& p = m_field.Point(m_point);
    if (p.triangles.empty())
        return true;
    const uint32_t first = p.triangles.front();
    const uint32_t* c = m_field.Triangle(first).corners;
    const int k = c[0] == m_point ? 0 : c[1] == m_point ? 1 : 2;
    const uint32_t q1 = c[(k + 1) % 3], q2 = c[(k + 2) % 3];
    if (!Accept(q1, fixedOnly) || !Accept(q2, fixedOnly))
        return false;
    m_ring.push_back(q1);
    m_ring.push_back(q2);
    uint32_t current = first, last = q2, steps = 0;
    for (;;) {
        const uint32_t next = m_field.OtherTriangleOnEdge(current, m_point, last);
        if (next == M2dField::NONE) {
            m_reachedEdge = true;
            return true;
        }
        if (next == first)
            return true;
        const uint32_t third = ThirdCorner(m_field.Triangle(next), m_point, last);
        if (third == M2dField::NONE || third == q1)
            return true;
        if (++steps >= limit) {
            m_hitLimit = true;
            return true;
        }
        if (!Accept(third, fixedOnly))
            return false;
        m_ring.push_back(third);
        current = next;
        last = third;
    }
}

bool M2dFieldPointEnvironment::CollectBackward(bool fixedOnly, uint32_t limit)
{
    const M2dFieldPoint& p = m_field.Point(m_point);
    if (p.triangles.empty() || m_ring.empty())
        return true;
    const uint32_t first = p.triangles.front();
    std::vector<uint32_t> before;
    uint32_t current = first, last = m_ring.front(), steps = 0;
    for (;;) {
        const uint32_t next = m_field.OtherTriangleOnEdge(current, m_point, last);
        if (next == M2dField::NONE)
            break;
        const uint32_t third = ThirdCorner(m_field.Triangle(next), m_point, last);
        if (third == M2dField::NONE || third == m_ring.back())
            break;
        if (++steps >= limit) {
            m_hitLimit = true;
            break;
        }
        if (!Accept(third, fixedOnly))
            return false;
        before.push_back(third);
        current = next;
        last = third;
    }
    m_ring.insert(m_ring.begin(), before.rbegin(), before.rend());
    return true;
}

bool M2dFieldPointEnvironment::CollectRing(bool fixedOnly, uint32_t limit)
{
    if (!Collect(fixedOnly, limit))
        return false;
    if (m_reachedEdge && !m_hitLimit)
        return CollectBackward(fixedOnly, limit);
    return true;
}
