/*
 * Turns the contours of one side of a parting surface into triangles, moves such triangles between
 * sides and takes them away again. Contours come in through AssignFrom or AppendContour, and
 * FlatFill makes triangles from them that stay in the side itself. The field changes in two
 * places: AppendContour may add points to it, and Reset withdraws the records noted in
 * m_fieldRecords. Triangle corners are point numbers of m_field, so they hold good only while that
 * field keeps its numbering.
 */
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"
#include <algorithm>
#include "kernel/field2d/M2dContourTriangulation.h"

void MtlSinglePartingSurface::AssignFrom(const MtlSinglePartingSurface& other)
{
    // Without this test the loop below would add contours to the very list it is walking.
    if (&other == this)
        return;
    m_field = other.m_field;
    m_boxSide = other.m_boxSide;
    // Contours already present are kept and the copies join them. The bounds are not carried over;
    // ComputeBounds brings them up to date.
    for (const MtlSingleBorderContour* c = other.head; c; c = c->next)
        AddContour()->CopyFrom(*c);
    // The pairs hold triangle numbers of the field held before, which would name unrelated
    // triangles in another field.
    m_fieldRecords.clear();
}

void MtlSinglePartingSurface::Widen(double x, double y)
{
    m_xMin = std::min(m_xMin, x);
    m_xMax = std::max(m_xMax, x);
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
}

MtlSingleBorderContour* MtlSinglePartingSurface::AppendContour(const M2dField& sourceField,
                                                               const MtlSingleBorderContour& source)
{
    MtlSingleBorderContour* c = AddContour();
    const MtlSingleBorderPoint* p = source.head;
    for (uint32_t i = 0; i < source.pointCount; ++i, p = p->next) {
        MtlSinglePartingBorderElement e = p->data;
        // A number at or past the source's point count names no point there, so that element keeps
        // its number unchanged.
        if (m_field && p->data.fieldPoint < sourceField.GetPointCount()) {
            const M2dFieldPoint& from = sourceField.Point(p->data.fieldPoint);
            e.fieldPoint = m_field->FindOrAddPointValue(from.Value());
            // A point that was already in the field takes the class too, so the contour appended
            // last decides it.
            m_field->Point(e.fieldPoint).SetClass(from.GetClass());
        }
        Widen(p->x, p->y);
        c->AddPoint(e, p->x, p->y);
    }
    return c;
}

void MtlSinglePartingSurface::ComputeBounds()
{
    // With no points the bounds stay inverted, minimum above maximum, which BoxOverlap takes as a
    // box without area.
    m_xMin = m_yMin = std::numeric_limits<double>::max();
    m_xMax = m_yMax = -std::numeric_limits<double>::max();
    for (const MtlSingleBorderContour* c = head; c; c = c->next) {
        const MtlSingleBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            Widen(p->x, p->y);
    }
}

void MtlSinglePartingSurface::Reset()
{
    if (m_field)
        for (const auto& [t, k] : m_fieldRecords) {
            // The triangle may have gone since the pair was noted. The slot count is tested first
            // because Triangle(t) needs an existing slot.
            if (t >= m_field->GetTriangleSlotCount() || m_field->Triangle(t).IsRemoved())
                continue;
            M2dFieldZList& z = m_field->Triangle(t).zdata;
            if (z.size() == 1)
                m_field->RemoveTriangle(t);
            else
                z.Remove(k);
        }
    m_fieldRecords.clear();
    m_triangles.clear();
}

void MtlSinglePartingSurface::FlatFill(uint8_t sideIndex)
{
    Reset();
    const std::vector<uint32_t> triples = TriangulateSingleBorder(*this, m_field);
    for (size_t i = 0; i + 2 < triples.size(); i += 3) {
        const uint32_t a = triples[i], b = triples[i + 1], c = triples[i + 2];
        // A bridge to a hole is walked both ways, so two corners can stand on one field point; a
        // triple such as 4, 7, 4 has no area.
        if (a == b || b == c || a == c)
            continue;
        M2dFieldTriangle t;
        t.corners[0] = a;
        t.corners[1] = b;
        t.corners[2] = c;
        M2dFieldZData z;
        z.facing = sideIndex;
        z.origin = 2;
        z.source = this;
        t.zdata.Insert(z);
        m_triangles.push_back(std::move(t));
    }
}

void MtlSinglePartingSurface::TakeTrianglesFrom(MtlSinglePartingSurface& from)
{
    // Appending to the vector being walked would invalidate the loop, and the clear at the end
    // would drop everything.
    if (&from == this)
        return;
    for (M2dFieldTriangle& t : from.m_triangles) {
        for (uint32_t k = 0; k < t.zdata.size(); ++k) {
            t.zdata[k].source = this;
            t.zdata[k].origin = 2;
        }
        // Corner numbers move over untranslated, so both sides must stand on the same field.
        m_triangles.push_back(std::move(t));
    }
    from.m_triangles.clear();
}

double BoxOverlap(const MtlSinglePartingSurface& a, const MtlSinglePartingSurface& b)
{
    if (a.IsBoxSide() != b.IsBoxSide())
        return 0;
    const double areaA = (a.XMax() - a.XMin()) * (a.YMax() - a.YMin());
    const double areaB = (b.XMax() - b.XMin()) * (b.YMax() - b.YMin());
    // Tested by extents, not by areas: two inverted extents would multiply to a positive area. The
    // negated form also turns NaN away.
    if (!(a.XMax() > a.XMin() && a.YMax() > a.YMin() && b.XMax() > b.XMin() && b.YMax() > b.YMin()))
        return 0;
    const double w = std::min(a.XMax(), b.XMax()) - std::max(a.XMin(), b.XMin());
    const double h = std::min(a.YMax(), b.YMax()) - std::max(a.YMin(), b.YMin());
    if (!(w > 0 && h > 0))
        return 0;
    // Boxes of 10 x 10 at (0, 0) and 20 x 10 at (5, 0) share 5 x 10, which gives 50 / 200 = 0.25.
    return w * h / std::max(areaA, areaB);
}

MtlSinglePartingSurface* MtlSinglePartingSurfaceList::AddSide()
{
    // Held by pointer, so a side keeps its address as the list grows; the records' source relies
    // on that.
    m_sides.push_back(std::make_unique<MtlSinglePartingSurface>(m_owner));
    return m_sides.back().get();
}

void MtlSinglePartingSurfaceList::SetOwner(M2dField* owner)
{
    m_owner = owner;
    for (const auto& side : m_sides)
        side->m_field = owner;
}

void MtlSinglePartingSurfaceList::RemoveSide(const MtlSinglePartingSurface* side)
{
    const auto it = std::find_if(m_sides.begin(), m_sides.end(), [side](const auto& s) { return s.get() == side; });
    if (it != m_sides.end())
        m_sides.erase(it);
}

std::vector<uint32_t> TriangulateSingleBorder(const MtlSinglePartingBorder& border, const M2dField* field)
{
    // Joining the holes changes the contours, so the work is done on a copy.
    MtlSinglePartingBorder work;
    work.CopyFrom(border);
    // A point's exact value where its doubles were taken from it; else the doubles.
    const auto value = [field](const MtlSingleBorderPoint* p) {
        if (p->data.fieldPoint < field->GetPointCount()) {
            const M2dFieldPoint& q = field->Point(p->data.fieldPoint);
            if (q.GetX() == p->x && q.GetY() == p->y)
                return q.Value();
        }
        return M2dFieldPointValue::Double(p->x, p->y);
    };
    const std::vector<MtlSinglePartingBorderElement> corners =
        field ? TriangulateContourSet(work, contourtri::WithExactPoints(value)) : TriangulateContourSet(work);
    std::vector<uint32_t> out;
    out.reserve(corners.size());
    for (const MtlSinglePartingBorderElement& e : corners)
        out.push_back(e.fieldPoint);
    return out;
}
