#include "tooling/kernel/calculation/MtlProjectionSplit.h"

#include <algorithm>
#include <cmath>

namespace {

enum Axis : uint8_t { kMinusY = 0, kPlusX = 1, kPlusY = 2, kMinusX = 3 };

// The dominant axis of a direction; equal magnitudes count as Y.
uint8_t DominantAxis(double dx, double dy)
{
    if (std::fabs(dy) < std::fabs(dx))
        return dx > 0 ? kPlusX : kMinusX;
    return dy > 0 ? kPlusY : kMinusY;
}

} // namespace

void MtlProjectionSplit::SetSurface(MtlPartingSurface* surface)
{
    m_surface = surface;
    m_hole = m_outer = nullptr;
    ResetSplit();
}

void MtlProjectionSplit::ResetSplit()
{
    m_slots.fill(Slot{});
    m_centre[0] = m_centre[1] = 0;
    for (auto& c : m_corners)
        c[0] = c[1] = 0;
}

uint8_t MtlProjectionSplit::CornerCode(const MtlPartingBorderPoint& p)
{
    const MtlPartingBorderPoint* a = p.previous;
    const MtlPartingBorderPoint* b = p.next;
    if (!a || !b)
        return kNoCorner;
    const uint8_t in = DominantAxis(p.x - a->x, p.y - a->y);
    const uint8_t out = DominantAxis(b->x - p.x, b->y - p.y);
    // A counter-clockwise turn from one side of the box onto the next.
    if (out == (in + 1) % 4)
        return in; // -Y then +X: 0, +X then +Y: 1, +Y then -X: 2, -X then -Y: 3
    if (out == in)
        return uint8_t(10 + in);
    return kNoCorner;
}

bool MtlProjectionSplit::FindSplitContours()
{
    m_hole = m_outer = nullptr;
    if (!m_surface) {
        result = kNoHole;
        return false;
    }
    m_surface->MarkContourOrientation();
    int holes = 0, outers = 0;
    for (MtlPartingBorderContour* c = m_surface->Border().head; c; c = c->next) {
        if (c->outer) {
            ++outers;
            m_outer = c;
        } else {
            ++holes;
            m_hole = c;
        }
    }
    const int32_t code = holes == 0 ? kNoHole : holes > 1 ? kTwoHoles : outers == 0 ? kNoOuter : outers > 1 ? kTwoOuters
                       : !m_hole->head ? kNoHole : kOk;
    if (code != kOk) {
        result = code;
        m_hole = m_outer = nullptr;
        return false;
    }
    const MtlPartingBorderPoint* p = m_hole->head;
    double minX = p->x, maxX = p->x, minY = p->y, maxY = p->y;
    for (uint32_t i = 0; i < m_hole->pointCount; ++i, p = p->next) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    m_centre[0] = (minX + maxX) / 2;
    m_centre[1] = (minY + maxY) / 2;
    const double corners[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &m_corners[0][0]);
    return true;
}

bool MtlProjectionSplit::FindSplitPoints()
{
    for (Slot& s : m_slots)
        s.point = nullptr;
    result = kOk;
    if (!FindSplitContours())
        return false;
    double best[4] = {0, 0, 0, 0};
    MtlPartingBorderPoint* p = m_hole->head;
    for (uint32_t i = 0; i < m_hole->pointCount; ++i, p = p->next) {
        const uint8_t k = CornerCode(*p);
        if (k > 3)
            continue;
        // Nearest to the diagonal from the centre through its box corner.
        const double d = std::fabs((m_centre[1] - p->y) * (m_centre[0] - m_corners[k][0]) -
                                   (m_centre[0] - p->x) * (m_centre[1] - m_corners[k][1]));
        Slot& slot = m_slots[k];
        if (!slot.point || d < best[k]) {
            slot.point = p;
            slot.corner = k;
            slot.cutFirst = 1;
            slot.cutSecond = 0;
            best[k] = d;
        }
    }
    return CheckSplitPoints();
}

bool MtlProjectionSplit::MeetsBetween(const MtlPartingBorderPoint* from, const MtlPartingBorderPoint* to,
                                      const MtlPartingBorderPoint* sought) const
{
    if (!m_hole || !from || !to)
        return false;
    const MtlPartingBorderPoint* p = from->next;
    for (uint32_t i = 0; p && i <= m_hole->pointCount; ++i, p = p->next) {
        if (p == sought)
            return true;
        if (p == to)
            return false;
    }
    return false;
}

bool MtlProjectionSplit::CheckSplitPoints()
{
    for (const Slot& s : m_slots)
        if (!s.point) {
            result = kMissingSplitPoint;
            return false;
        }
    if (!FindSplitContours())
        return false;
    for (int k = 0; k < 4; ++k) {
        const MtlPartingBorderPoint* before = m_slots[size_t((k + 3) % 4)].point;
        const MtlPartingBorderPoint* own = m_slots[size_t(k)].point;
        const MtlPartingBorderPoint* after = m_slots[size_t((k + 1) % 4)].point;
        if (own->data.contour != m_hole || MeetsBetween(before, own, after)) {
            result = kSplitOrder;
            return false;
        }
    }
    result = kOk;
    return true;
}

bool MtlProjectionSplit::SetSplitPoint(int k, MtlPartingBorderPoint* point)
{
    if (!point || k < 0 || k > 3)
        return false;
    if (!m_hole && !FindSplitContours())
        return false;
    if (point->data.contour != m_hole)
        return false;
    const MtlPartingBorderPoint* before = m_slots[size_t((k + 3) % 4)].point;
    const MtlPartingBorderPoint* after = m_slots[size_t((k + 1) % 4)].point;
    // Without both neighbours there is no order to keep yet.
    if (!before || !after || before == after || MeetsBetween(before, after, point)) {
        if (point != after && point != before) {
            m_slots[size_t(k)].point = point;
            return true;
        }
    }
    result = kSplitOrder;
    return false;
}

std::wstring MtlProjectionSplit::SplitErrorText(int32_t code)
{
    switch (code) {
    case kOk:
        return L"Split OK";
    case kMissingSplitPoint:
        return L"Not all split points were found!";
    case kProjectionMissing:
        return L"Not able to project all 4 points!";
    case kProjectionNotOnOuter:
        return L"Not all points were projected on outer contour!";
    case kNoHole:
        return L"Inner contour not found!";
    case kTwoHoles:
        return L"Two inner contours found!";
    case kNoOuter:
        return L"Outer contour not found!";
    case kTwoOuters:
        return L"Two outer contours found!";
    case kSplitOrder:
        return L"Split points are not in correct order on contour!";
    case kProjectionOrder:
        return L"Projected points not in correct order!";
    default:
        return L"Unknown error!";
    }
}
