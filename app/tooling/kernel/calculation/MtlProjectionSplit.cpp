/*
 * Cuts a parting surface with one hole in one outer contour into pieces around the hole and gives
 * each the axis direction it faces. A hole point is chosen for each corner of the hole's box, cast
 * onto the outer contour in two directions, and joined to its images by chords. SetSurface comes
 * first, then FindSplitPoints or SetSplitPoint for all four corners, then SetCuts if other cuts
 * are wanted, and ExecuteSplit last. Cutting invalidates the stored points, so they have to be
 * found again before another split.
 */
#include "tooling/kernel/calculation/MtlProjectionSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tooling/kernel/editing/MtlProjection.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace {

// Numbered counter-clockwise, so adding 1 modulo 4 gives the direction after a left turn;
// CornerCode and kSideDirection depend on this order.
enum Axis : uint8_t { kMinusY = 0, kPlusX = 1, kPlusY = 2, kMinusX = 3 };

// The dominant axis of a direction; equal magnitudes count as Y.
uint8_t DominantAxis(double dx, double dy)
{
    if (std::fabs(dy) < std::fabs(dx))
        return dx > 0 ? kPlusX : kMinusX;
    return dy > 0 ? kPlusY : kMinusY;
}

// The directions the sides are cast in, side k running from corner k to corner k + 1.
constexpr double kSideDirection[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

} // namespace

void MtlProjectionSplit::SetSurface(MtlPartingSurface* surface)
{
    // What was found so far points into the previous surface's border and has to go with it. A
    // null surface is accepted here and reported later as kNoHole.
    m_surface = surface;
    m_hole = m_outer = nullptr;
    ResetSplit();
}

void MtlProjectionSplit::ResetSplit()
{
    m_slots.fill(Slot{});
    m_projections.fill(nullptr);
    m_pieces.fill(nullptr);
    m_centre[0] = m_centre[1] = 0;
    for (auto& c : m_corners)
        c[0] = c[1] = 0;
}

// Codes 0 to 3 are also the index of the box corner. Coming from (0, 10) to (0, 0) and leaving to
// (10, 0) is -Y then +X, so code 0, the corner at minX, minY. Straight runs give 10 to 13, which
// FindSplitPoints passes over.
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

// Sets both contour pointers or neither, and writes result only on failure, so callers set kOk
// themselves. Success also renews the hole's box centre and corners, the corners counter-clockwise
// from minX, minY to match the slot numbers.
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
    // Holds the smallest d for each corner. As a cross product, d is the distance to the diagonal
    // times half the diagonal's length, a constant factor within one corner, so comparing needs no
    // division. With centre (0, 0) and corner (-10, -10), point (-10, -8) gives 20, while (-9, -9)
    // gives 0 and wins.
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
            // One cut per corner is the default, to the image cast along Y; this overwrites an
            // earlier SetCuts.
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
    // Starts after from and tests sought ahead of to, so a sought point equal to the end counts as
    // met. The limit of about one lap stops the walk when neither is on this ring.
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
        // Walking on from the point before, the own point has to come ahead of the one after.
        // Neighbouring slots that share a point fail as well, since the walk then meets the one
        // after first or at the same place.
        if (own->data.contour != m_hole || MeetsBetween(before, own, after)) {
            result = kSplitOrder;
            return false;
        }
    }
    result = kOk;
    return true;
}

// A refused point leaves the slot as it was. An order conflict sets kSplitOrder, while a null
// point, a bad index or a point off the hole only returns false.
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
        // MeetsBetween also accepts the end point itself, so sharing a neighbour's point has to be
        // ruled out here.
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

void MtlProjectionSplit::SetCuts(int k, bool first, bool second)
{
    // The index wraps instead of failing: 4 means slot 0 and -1 means slot 3. The first cut goes
    // to the image cast along Y, the second to the one cast along X.
    Slot& slot = m_slots[size_t(k & 3)];
    slot.cutFirst = first ? 1 : 0;
    slot.cutSecond = second ? 1 : 0;
}

bool MtlProjectionSplit::ProjectSplitPoints()
{
    m_projections.fill(nullptr);
    if (!m_surface)
        return false;
    // Side k fills images 2k and 2k + 1 from its two ends, so corner 1 owns image 1, cast along
    // -Y, and image 2, cast along +X.
    for (int k = 0; k < 4; ++k)
        ProjectSection(*m_surface, m_slots[size_t(k)].point, m_slots[size_t((k + 1) % 4)].point,
                       kSideDirection[k][0], kSideDirection[k][1], &m_projections[size_t(2 * k)],
                       &m_projections[size_t(2 * k + 1)]);
    for (const MtlPartingBorderPoint* p : m_projections)
        if (!p) {
            result = kProjectionMissing;
            return false;
        }
    // The cast may have put points in: the outline is found again.
    if (!FindSplitContours())
        return false;
    for (const MtlPartingBorderPoint* p : m_projections)
        if (p->data.contour != m_outer) {
            result = kProjectionNotOnOuter;
            return false;
        }
    // Along the outer contour the images follow each other against its direction.
    const uint32_t limit = m_outer->pointCount;
    // Walking on from image i + 1, image i has to come before image i - 1: from image 1 the walk
    // must reach 0 ahead of 7. Testing for the wrong image first also refuses neighbours that fell
    // on one point.
    for (int i = 0; i < 8; ++i) {
        const MtlPartingBorderPoint* to = m_projections[size_t(i)];
        const MtlPartingBorderPoint* before = m_projections[size_t((i + 7) % 8)];
        const MtlPartingBorderPoint* p = m_projections[size_t((i + 1) % 8)]->next;
        for (uint32_t n = 0; n < limit; ++n, p = p->next) {
            if (p == before) {
                result = kProjectionOrder;
                return false;
            }
            if (p == to)
                break;
        }
    }
    result = kOk;
    return true;
}

bool MtlProjectionSplit::ExecuteSplit(MtlNearLineTable* nearLine)
{
    m_pieces.fill(nullptr);
    if (!ProjectSplitPoints())
        return false;
    // Between the two images of one corner the outer contour takes heights by length.
    static constexpr int kStretches[4][2] = {{0, 7}, {2, 1}, {4, 3}, {6, 5}};
    // Each pair runs in the contour's own direction, against the image numbers: from 0 the next
    // image met is 7, from 2 it is 1.
    for (const auto& s : kStretches)
        InterpolateHeightsBetween(m_projections[size_t(s[0])], m_projections[size_t(s[1])], MtlRangeMeasure::Length);
    CutAtSplitPoints(nearLine);
    SetSideDirections();
    return result == kOk;
}

void MtlProjectionSplit::CutAtSplitPoints(MtlNearLineTable* nearLine)
{
    struct Cut {
        int slot;
        bool second;
        int projection;
        int piece, fallback; // -1: the new surface is not kept
    };
    static constexpr Cut kCuts[] = {
        {0, true, 7, -1, -1}, {0, false, 0, 7, -1}, {1, false, 1, 0, -1}, {1, true, 2, 1, 0},
        {2, true, 3, 2, -1},  {2, false, 4, 3, 2},  {3, false, 5, 4, -1}, {3, true, 6, 5, 4},
    };
    // A cut copies or moves the points it runs through (a bridge copies the hole's ring,
    // a cut in two moves one side away): the ends are found again by their places.
    struct Place {
        double x, y;
    };
    std::array<Place, 8> images{};
    std::array<Place, 4> corners{};
    for (size_t i = 0; i < 8; ++i)
        images[i] = {m_projections[i]->x, m_projections[i]->y};
    for (size_t k = 0; k < 4; ++k)
        corners[k] = {m_slots[k].point->x, m_slots[k].point->y};
    m_projections.fill(nullptr);
    for (Slot& slot : m_slots)
        slot.point = nullptr;
    const auto pointsAt = [this](const Place& at) {
        std::vector<MtlPartingBorderPoint*> found;
        for (MtlPartingBorderContour* c = m_surface->Border().head; c; c = c->next) {
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
                if (p->x == at.x && p->y == at.y)
                    found.push_back(p);
        }
        return found;
    };
    m_pieces.fill(nullptr);
    // The first cut made only opens the hole to the outer contour; later ones split off pieces.
    // With all eight cuts these are 7 and 0 to 5. With cutFirst alone, corner 1 gives piece 0,
    // corner 2 falls back from 3 to 2 and corner 3 gives 4, so with the remainder as 6 each side
    // has one piece.
    for (const Cut& c : kCuts) {
        const Slot& slot = m_slots[size_t(c.slot)];
        if (!(c.second ? slot.cutSecond : slot.cutFirst))
            continue;
        // Of the points at the two places (a bridge leaves two at each of its ends), the
        // pair whose chord runs inside the surface.
        MtlPartingBorderPoint* from = nullptr;
        MtlPartingBorderPoint* to = nullptr;
        for (MtlPartingBorderPoint* f : pointsAt(images[size_t(c.projection)]))
            for (MtlPartingBorderPoint* t : pointsAt(corners[size_t(c.slot)]))
                if (!from && CheckChordSplit(*m_surface, f, t) == kChordSplitDone) {
                    from = f;
                    to = t;
                }
        if (!from)
            continue;
        MtlPartingSurface* made = nullptr;
        SplitSurfaceByChord(*m_surface, from, to, false, &made, nearLine);
        if (!made || c.piece < 0)
            continue;
        // The fallback index is used while it is still free. Both indices belong to the same side,
        // so the direction does not depend on which one is taken.
        const int at = c.fallback >= 0 && !m_pieces[size_t(c.fallback)] ? c.fallback : c.piece;
        m_pieces[size_t(at)] = made;
    }
    // What was not split off stays in the original surface, which counts as a piece of the -X side
    // even if no cut was made.
    m_pieces[6] = m_surface;
    // A bridge deleted the hole's contour: both are found again when next asked for.
    m_hole = m_outer = nullptr;
}

void MtlProjectionSplit::SetSideDirections()
{
    // Two piece numbers share a side: piece 5 gives 5 / 2 = 2 and so the direction (0, 1).
    for (int i = 0; i < 8; ++i) {
        MtlPartingSurface* piece = m_pieces[size_t(i)];
        if (!piece)
            continue;
        piece->fillType = 3;
        if (piece->appliedFillType != -1)
            piece->appliedFillType = 3;
        piece->projectionDirection[0] = kSideDirection[i / 2][0];
        piece->projectionDirection[1] = kSideDirection[i / 2][1];
        FillSurface(*piece, false);
    }
}
