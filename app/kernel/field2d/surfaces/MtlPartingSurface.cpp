/*
 * Implements a parting surface, which joins a border, a plane and up to two sides in the
 * half-fields, and the numbered list of such surfaces. Bounds and plane are derived from the
 * border or the sides, and the plane can be projected back onto the sides with half the gap to
 * each. A selection is walked with one cursor stored in the surface: begin, then test and advance
 * in turn, so a second walk started inside the first would disturb it. ApplyMouldBox takes a new
 * box into a field, rebuilds the contours that follow it and goes on to the lower and upper
 * halves.
 */
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dFieldBox.h"

namespace {

// Every vertex height of the side's own triangles raised by d.
void SurfaceRaiseSide(MtlSinglePartingSurface* side, int32_t d)
{
    if (!side)
        return;
    // The sum is taken in 64 bits and held at the 32-bit limits. A height that hits a limit loses
    // the excess, so lowering by the same d doesn't restore it.
    for (M2dFieldTriangle& t : side->Triangles())
        for (uint32_t k = 0; k < t.zdata.size(); ++k)
            for (int32_t& z : t.zdata[k].z)
                z = int32_t(std::clamp<int64_t>(int64_t(z) + d, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

void SurfaceHeightRange(const MtlSinglePartingSurface* side, int32_t& minZ, int32_t& maxZ)
{
    // Without triangle heights the minimum stays above the maximum. The side must not be null.
    minZ = std::numeric_limits<int32_t>::max();
    maxZ = std::numeric_limits<int32_t>::min();
    for (const M2dFieldTriangle& t : side->Triangles())
        for (uint32_t k = 0; k < t.zdata.size(); ++k)
            for (const int32_t z : t.zdata[k].z) {
                minZ = std::min(minZ, z);
                maxZ = std::max(maxZ, z);
            }
}

} // namespace

MtlBubbleParameters MtlBubbleParameters::Defaults()
{
    MtlBubbleParameters b;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    b.gridStepX = b.gridStepY = b.bandGridStepX = b.bandGridStepY = mm;
    return b;
}

MtlPartingSurface::MtlPartingSurface(M2dField* owner)
    : field(owner), bubble(MtlBubbleParameters::Defaults()), searchAngle(float(0.1 * StdBase::MInternalUnits::Get())),
      m_border(std::make_unique<MtlPartingBorder>(this))
{
    // The selection and the border both hold this object's address, so a surface has to stay where
    // it was made.
    selection.owner = this;
}

MtlPartingSurface::~MtlPartingSurface() = default;

MtlPartingSurface& MtlPartingSurface::operator=(const MtlPartingSurface& o)
{
    if (this == &o)
        return *this;
    // The own contours go and those of o aren't copied, so the border is empty afterwards.
    while (m_border->head)
        m_border->RemoveContour(m_border->head);
    field = o.field;
    lowerSide = o.lowerSide;
    upperSide = o.upperSide;
    number = o.number;
    std::copy(o.plane, o.plane + 4, plane);
    xMin = o.xMin;
    xMax = o.xMax;
    yMin = o.yMin;
    yMax = o.yMax;
    lowerMinZ = o.lowerMinZ;
    upperMaxZ = o.upperMaxZ;
    upperMinZ = o.upperMinZ;
    lowerMaxZ = o.lowerMaxZ;
    joined = o.joined;
    bubble = o.bubble;
    appliedFillType = -1;
    fillType = o.fillType;
    projectionDirection[0] = o.projectionDirection[0];
    projectionDirection[1] = o.projectionDirection[1];
    gap = o.gap;
    width = o.width;
    fillFactor = o.fillFactor;
    // The old selection may name points removed above, and o's names points of another border, so
    // neither can be kept.
    selection = MtlSelectionRange{};
    selection.owner = this;
    return *this;
}

void MtlPartingSurface::ComputeBoundsFromBorder()
{
    // The lowest double is -max(), as min() is the smallest positive one. Without points the box
    // stays inverted, with xMin above xMax.
    xMin = yMin = std::numeric_limits<double>::max();
    xMax = yMax = -std::numeric_limits<double>::max();
    for (const MtlPartingBorderContour* c = m_border->head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            xMin = std::min(xMin, p->x);
            xMax = std::max(xMax, p->x);
            yMin = std::min(yMin, p->y);
            yMax = std::max(yMax, p->y);
        }
    }
    if (lowerSide)
        lowerSide->ComputeBounds();
    if (upperSide)
        upperSide->ComputeBounds();
}

void MtlPartingSurface::ComputeBoundsFromSides()
{
    // A missing side is replaced by the other, so the comparisons below need no cases. With
    // neither side the old bounds stay.
    const MtlSinglePartingSurface* a = lowerSide ? lowerSide : upperSide;
    const MtlSinglePartingSurface* b = upperSide ? upperSide : lowerSide;
    if (a) {
        xMin = std::min(a->XMin(), b->XMin());
        yMin = std::min(a->YMin(), b->YMin());
        xMax = std::max(a->XMax(), b->XMax());
        yMax = std::max(a->YMax(), b->YMax());
    }
    if (lowerSide)
        SurfaceHeightRange(lowerSide, lowerMinZ, lowerMaxZ);
    if (upperSide)
        SurfaceHeightRange(upperSide, upperMinZ, upperMaxZ);
    if (!lowerSide && upperSide) {
        lowerMinZ = upperMinZ;
        lowerMaxZ = upperMaxZ;
    } else if (lowerSide && !upperSide) {
        upperMaxZ = lowerMaxZ;
        upperMinZ = lowerMinZ;
    }
    double level = 0;
    // Halves apart in height take the upper one's lowest point, others its highest. A lower half
    // reaching 40 gives 60 with an upper of 60 to 90, but 90 with an upper of 30 to 90.
    if (lowerSide && upperSide)
        level = lowerMaxZ < upperMinZ ? upperMinZ : upperMaxZ;
    else if (lowerSide)
        level = lowerMinZ;
    else if (upperSide)
        level = upperMaxZ;
    plane[0] = plane[1] = 0;
    plane[2] = 1;
    plane[3] = level;
}

void MtlPartingSurface::SetHorizontalPlane(double h, bool spread)
{
    plane[0] = plane[1] = 0;
    plane[2] = 1;
    plane[3] = h;
    if (!spread)
        return;
    for (MtlPartingBorderContour* c = m_border->head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        // Only the height itself is set: the lower and upper pairs stay, and points of other
        // borders on the same elements aren't updated.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            p->data.height = FieldHeightToPayload(h, true);
    }
}

void MtlPartingSurface::ProjectSidesOntoPlane()
{
    if (plane[2] == 0)
        return; // a vertical plane gives no height
    const double half = gap / 2.0;
    for (MtlSinglePartingSurface* side : {lowerSide, upperSide}) {
        if (!side || !side->GetField())
            continue;
        const double offset = side == lowerSide ? -half : half;
        const M2dField& f = *side->GetField();
        for (M2dFieldTriangle& t : side->Triangles())
            for (int k = 0; k < 3; ++k) {
                // A corner numbered outside the field keeps its heights.
                if (t.corners[k] >= f.GetPointCount())
                    continue;
                const M2dFieldPoint& q = f.Point(t.corners[k]);
                // Solves plane[0] x + plane[1] y + plane[2] z = plane[3] for z. With {1, 0, 2,
                // 100}, x = 20 and a gap of 10, z is 40, so the lower side gets 35 and the upper
                // 45.
                const int32_t z = FieldHeightToPayload(
                    (plane[3] - plane[0] * q.GetX() - plane[1] * q.GetY()) / plane[2] + offset, true);
                for (uint32_t r = 0; r < t.zdata.size(); ++r)
                    t.zdata[r].z[k] = z;
            }
    }
}

int32_t MtlPartingSurface::SetGap(int32_t g)
{
    // The gap is split in two equal halves, so an odd one goes up to the next even number, or down
    // for the largest integer, where adding 1 would overflow.
    if (g % 2 != 0)
        g = g == std::numeric_limits<int32_t>::max() ? g - 1 : g + 1;
    // The sides move by the change from the old gap: from 10, a request for 15 becomes 16 and
    // moves each side by 3. The difference may need 64 bits, but its half fits in 32.
    const int32_t delta = int32_t((int64_t(g) - gap) / 2);
    gap = g;
    SurfaceRaiseSide(lowerSide, -delta);
    SurfaceRaiseSide(upperSide, delta);
    return delta;
}

void MtlPartingSurface::MarkContourOrientation()
{
    // The sign of the area gives the ring's direction; a contour without points or area counts as
    // outer.
    for (MtlPartingBorderContour* c = m_border->head; c; c = c->next)
        c->outer = c->pointCount == 0 || c->GetArea() >= 0 ? 1 : 0;
}

void MtlPartingSurface::ResetSelection()
{
    MtlSelectionPlace p;
    p.surface = this;
    p.contour = m_border->head;
    p.point = p.contour ? p.contour->head : nullptr;
    // Equal ends mean nothing or the whole ring, depending on wholeContour, which keeps its value
    // here.
    selection.start = selection.end = p;
}

bool MtlPartingSurface::SetSelectionPosition(MtlSelectionPlace& place, uint32_t contour, uint32_t point)
{
    // Both numbers count from 0. `place` is written only once both are found, so it is unchanged
    // on failure.
    MtlPartingBorderContour* c = m_border->head;
    for (uint32_t i = 0; c && i < contour; ++i)
        c = c->next;
    if (!c || point >= c->pointCount)
        return false;
    MtlPartingBorderPoint* p = c->head;
    for (uint32_t i = 0; i < point; ++i)
        p = p->next;
    place.surface = this;
    place.contour = c;
    place.point = p;
    return true;
}

void MtlPartingSurface::BeginSelectionWalk()
{
    selection.cursor = selection.start;
    selection.visited = 1;
    selection.crossesContours = selection.start.contour != selection.end.contour;
}

void MtlPartingSurface::AdvanceSelectionCursor()
{
    MtlSelectionPlace& c = selection.cursor;
    if (!c.point)
        return;
    c.point = c.point->next;
    ++selection.visited;
    // With ends in different contours, the walk leaves a ring on returning to its head and goes on
    // at the next contour's head, after the last contour at the first. A contour without points
    // gives a null cursor, which ends the walk.
    if (selection.crossesContours && c.contour && c.point == c.contour->head) {
        c.contour = c.contour->next ? c.contour->next : m_border->head;
        c.point = c.contour ? c.contour->head : nullptr;
    }
}

bool MtlPartingSurface::SelectionCursorAtEnd() const
{
    if (!selection.cursor.point)
        return true;
    if (selection.cursor.point != selection.end.point)
        return false;
    // With equal ends the cursor would be at the end at once. wholeContour holds that off until it
    // has moved: in a ring of four it is back at the start with visited at 5.
    if (selection.end.point == selection.start.point && selection.visited < 2 && selection.wholeContour)
        return false;
    return true;
}

namespace {

// The most steps a walk can take: every point of the border once, and once more.
uint32_t SurfaceWalkLimit(const MtlPartingBorder& b)
{
    uint32_t n = 2;
    for (const MtlPartingBorderContour* c = b.head; c; c = c->next)
        n += c->pointCount;
    // A border of 10 points allows 24 steps. The limit ends the callers' loops when the end point
    // is never met.
    return 2 * n;
}

} // namespace

double MtlPartingSurface::SelectionLength()
{
    BeginSelectionWalk();
    double sum = 0;
    for (uint32_t steps = SurfaceWalkLimit(*m_border); !SelectionCursorAtEnd() && steps; --steps) {
        const MtlPartingBorderPoint* p = selection.cursor.point;
        // The segment closing a ring is counted before the walk changes contour; the jump between
        // contours isn't.
        sum += std::hypot(p->next->x - p->x, p->next->y - p->y);
        AdvanceSelectionCursor();
    }
    return sum;
}

void MtlPartingSurface::ReverseSelection()
{
    // Walks only follow next, so swapping the ends selects the rest of the ring. With equal ends a
    // swap would change nothing, so the flag switches between whole ring and nothing.
    if (selection.start.point == selection.end.point)
        selection.wholeContour = !selection.wholeContour;
    else
        std::swap(selection.start, selection.end);
}

void MtlPartingSurface::ChooseShorterDirection()
{
    const double l1 = SelectionLength();
    ReverseSelection();
    const double l2 = SelectionLength();
    // Measuring the second way left the selection reversed, so it is turned back only if that way
    // is longer; a tie keeps it reversed. With equal ends the empty selection has length 0 and
    // wins over a ring of any greater length.
    if (l2 > l1)
        ReverseSelection();
}

bool MtlPartingSurface::SelectionIsLevel()
{
    if (!selection.start.point)
        return true;
    const int32_t level = selection.start.point->data.height;
    BeginSelectionWalk();
    for (uint32_t steps = SurfaceWalkLimit(*m_border); !SelectionCursorAtEnd() && steps; --steps) {
        if (selection.cursor.point->data.height != level)
            return false;
        AdvanceSelectionCursor();
    }
    // The loop stops on the end point without comparing it, so that is done here.
    return !selection.cursor.point || selection.cursor.point->data.height == level;
}

// ---- the list ----

MtlPartingSurfaceList::MtlPartingSurfaceList(M2dField* field) : m_field(field), m_work(field) {}

void MtlPartingSurfaceList::SetField(M2dField* field)
{
    m_field = field;
    m_work.field = field;
    for (MtlPartingSurface& s : m_surfaces)
        s.field = field;
}

void MtlPartingSurfaceList::Renumber()
{
    // Numbers follow the position from 1, so they shift when a surface is inserted or removed
    // before others.
    int32_t n = 0;
    for (MtlPartingSurface& s : m_surfaces)
        s.number = ++n;
}

MtlPartingSurface& MtlPartingSurfaceList::Append()
{
    m_surfaces.emplace_back(m_field);
    Renumber();
    return m_surfaces.back();
}

MtlPartingSurface* MtlPartingSurfaceList::InsertCopyAfter(const MtlPartingSurface* s)
{
    auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(), [s](const MtlPartingSurface& x) { return &x == s; });
    if (it == m_surfaces.end())
        return nullptr;
    MtlPartingSurface& copy = *m_surfaces.emplace(std::next(it), m_field);
    copy = *s;
    // The assignment brought the original's side pointers. If a half is missing, the copy would
    // keep the original's side, and Remove on the copy would take it away.
    copy.lowerSide = copy.upperSide = nullptr;
    if (m_field) {
        if (M2dField* lower = m_field->GetChild(FIELD_KIND_LOWER)) {
            copy.lowerSide = lower->SingleSurfaces().AddSide();
            copy.lowerSide->SetSurface(&copy);
        }
        if (M2dField* upper = m_field->GetChild(FIELD_KIND_UPPER)) {
            copy.upperSide = upper->SingleSurfaces().AddSide();
            copy.upperSide->SetSurface(&copy);
        }
    }
    Renumber();
    return &copy;
}

void MtlPartingSurfaceList::Remove(const MtlPartingSurface* s)
{
    auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(), [s](const MtlPartingSurface& x) { return &x == s; });
    if (it == m_surfaces.end())
        return;
    // The sides belong to lists in the half-fields, so they are removed there while the surface
    // still names them.
    for (MtlSinglePartingSurface* side : {it->lowerSide, it->upperSide})
        if (side && side->GetField())
            side->GetField()->SingleSurfaces().RemoveSide(side);
    if (m_current == &*it)
        m_current = nullptr;
    m_surfaces.erase(it);
    Renumber();
}

void MtlPartingSurfaceList::SelectByNumber(int32_t n)
{
    for (MtlPartingSurface& s : m_surfaces)
        if (s.number == n) {
            m_current = &s;
            return;
        }
    // An unknown number selects the first surface; with an empty list the current one stays as it
    // is.
    if (!m_surfaces.empty())
        m_current = &m_surfaces.front();
}

MtlPartingBorderContour* MtlPartingSurfaceList::TwinContour() const
{
    const MtlPartingBorder& b = m_work.Border();
    if (b.contourCount != 1 || !b.head || b.head->pointCount == 0)
        return nullptr;
    const MtlPartingBorderContour* first = b.head;
    MtlPartingBorderContour* other = nullptr;
    const MtlPartingBorderPoint* p = first->head;
    for (uint32_t i = 0; i < first->pointCount; ++i, p = p->next) {
        if (!p->data.twin || !p->data.twin->data.contour || p->data.twin->data.contour == first)
            return nullptr;
        if (other && p->data.twin->data.contour != other)
            return nullptr;
        other = p->data.twin->data.contour;
    }
    // Checked from the other side too, since that contour may have extra points without a twin on
    // the first.
    const MtlPartingBorderPoint* q = other->head;
    for (uint32_t i = 0; i < other->pointCount; ++i, q = q->next)
        if (!q->data.twin || q->data.twin->data.contour != first)
            return nullptr;
    return other;
}

void ApplyMouldBox(M2dField& field, const M2dFieldBox& box)
{
    MtlSinglePartingSurfaceList& sides = field.SingleSurfaces();
    MtlSinglePartingSurface* boxSide = nullptr;
    for (size_t i = 0; i < sides.size() && !boxSide; ++i)
        if (sides.At(i)->IsBoxSide())
            boxSide = sides.At(i);
    MtlPartingSurfaceList& list = field.RootPartingSurfaces();
    MtlPartingBorderContour* twin = list.TwinContour();
    MtlPartingSurface* boxSurface = nullptr;
    if (twin && twin->head && twin->head->data.border) {
        MtlPartingSurface* s = twin->head->data.border->GetSurface();
        if (s && s->field == list.GetField())
            boxSurface = s;
    }
    if (M2dFieldBox* own = field.GetBox()) {
        // An equal box ends the call before the halves are visited.
        if (BoxEquals(*own, box))
            return;
        CopyBox(*own, box);
    }
    M2dFieldBox outline;
    CopyBox(outline, box);
    if (boxSide && boxSide->head) {
        MtlSingleBorderContour* c = boxSide->head;
        const MtlSingleBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            if (p->data.fieldPoint < field.GetPointCount())
                field.Point(p->data.fieldPoint).SetClass(FIELD_POINT_FREE);
        MakeBoxContour(c, outline, field);
        boxSide->ComputeBounds();
    }
    const MtlPartingBorder& work = list.WorkSurface().Border();
    // A half-field has a parent and skips this, so the surface's contour is rebuilt once, at the
    // root.
    if (!field.GetParent() && boxSurface && twin && work.head && work.head->head) {
        boxSurface->Border().RemoveContour(twin);
        MtlPartingBorderContour* fresh = boxSurface->Border().AppendNewContour();
        M2dField& root = field.Root();
        M2dField* lower = root.GetChild(FIELD_KIND_LOWER);
        M2dField* upper = root.GetChild(FIELD_KIND_UPPER);
        const MtlPartingBorderContour* from = work.head;
        const MtlPartingBorderPoint* p = from->head;
        // Walking backwards makes the new contour run against the work contour, as twins need:
        // points 0, 1, 2, 3 are added as 0, 3, 2, 1.
        for (uint32_t i = 0; i < from->pointCount; ++i, p = p->previous) {
            const M2dFieldPointValue v = M2dFieldPointValue::Double(p->x, p->y);
            const uint32_t lp = lower ? lower->FindOrAddPointValue(v) : MPartingBorderPointElement::NONE;
            const uint32_t up = upper ? upper->FindOrAddPointValue(v) : MPartingBorderPointElement::NONE;
            // Taking the pair's existing element, when there is one, lets InsertPointAfter link
            // the new points with the work contour's points on it.
            MtlPartingBorderPoint q = MtlPartingBorder::NewPoint(list.PointElements().FindOrAdd(lp, up), p->x, p->y);
            q.data.lower[0] = q.data.lower[1] = outline.minZ;
            q.data.upper[0] = q.data.upper[1] = outline.maxZ;
            q.data.height = FieldHeightToPayload(boxSurface->plane[3], true);
            // The head's predecessor is the last point, so the order is kept. The first point goes
            // in with null, which means the border's last contour, the one just added.
            boxSurface->Border().InsertPointAfter(q, fresh->head ? fresh->head->previous : nullptr);
        }
    }
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
        if (M2dField* half = field.GetChild(kind))
            ApplyMouldBox(*half, box);
}
