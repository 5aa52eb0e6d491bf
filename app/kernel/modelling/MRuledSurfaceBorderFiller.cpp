/*
 * Fills the space between border contours with a ruled surface by laying the border out flat and
 * triangulating it there. Seen along the ruling, the points of all contours are chained into one
 * curve; the length along it becomes x and the height along the ruling becomes y. RunRuled copies
 * the working polygon, computes these parameters, hands them back as the border's curves, rebuilds
 * the polygon from them and fills it. The evaluator scores candidate corners by how well they
 * follow the ruling. The adapter passes its own settings to the inner filler at the start of each
 * run.
 */
#include "kernel/modelling/MRuledSurfaceBorderFiller.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include "kernel/mesh/regions/MStlBorder.h"

namespace {

using V3 = MMPoint3d<double>;
using P2 = MMPoint2d<double>;

// The reference is untyped and taken to be a mesh point; a polygon point without one counts as
// lying at the origin.
V3 PositionOf(const MMFillerPoint* v)
{
    const auto* p = static_cast<const MStlPoint*>(v->data.reference);
    return p ? V3(p->x, p->y, p->z) : V3();
}

double Distance2(const P2& a, const P2& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The points not yet chained, in cells of a hash grid about twice the points' usual
// spacing wide, so that a chain end finds its nearest point among a few cells.
class NearestPointGrid {
public:
    // The points are held by reference, so the vector has to outlive the grid and stay unchanged.
    // It must not be empty, since the first point is read at once.
    explicit NearestPointGrid(const std::vector<P2>& points) : m_points(points)
    {
        const size_t n = points.size();
        double minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY, spacing = 0;
        for (size_t i = 0; i < n; ++i) {
            minX = std::min(minX, points[i].x);
            maxX = std::max(maxX, points[i].x);
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
            if (i)
                spacing += std::sqrt(Distance2(points[i], points[i - 1]));
        }
        m_minX = minX;
        m_minY = minY;
        // Border points come in border order, so neighbours in the list are neighbours on
        // the border; a cell holds a few of them. At most 2^20 cells along an axis.
        const double extent = std::max(maxX - minX, maxY - minY);
        // Eleven points in a row, 10 apart, add up to 100, which gives a cell width of 2 * 100 /
        // 10 = 20. The tiny last value keeps the width above zero for a single point or for points
        // that all coincide.
        m_cell = std::max({n > 1 ? 2 * spacing / double(n - 1) : 0.0, extent / 1048576.0, 1e-300});
        // A sum that overflowed or met NaN gives no usable width. With the largest double instead,
        // every finite offset divides to at most 1.
        if (!std::isfinite(m_cell))
            m_cell = std::numeric_limits<double>::max();

        m_cellOf.resize(n);
        m_cellPoints.resize(n);
        std::vector<uint32_t> counts;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t key = Key(ColumnOf(points[i].x), RowOf(points[i].y));
            // Cells are numbered in the order they are first met, so everything kept per cell fits
            // in plain arrays without gaps.
            const auto [it, added] = m_cellIndex.try_emplace(key, uint32_t(counts.size()));
            if (added)
                counts.push_back(0);
            m_cellOf[i] = it->second;
            ++counts[it->second];
        }
        // The points of each cell together, in index order.
        m_cellStart.assign(counts.size() + 1, 0);
        // Counts of 2, 1 and 3 give starts of 0, 2, 3 and 6; the extra last entry serves as the
        // end of the last cell.
        for (size_t c = 0; c < counts.size(); ++c)
            m_cellStart[c + 1] = m_cellStart[c] + counts[c];
        m_alive.assign(counts.begin(), counts.end());
        // A copy of the starts that moves on as each cell is filled, so m_cellStart itself stays
        // intact for the searches.
        std::vector<uint32_t> at(m_cellStart.begin(), m_cellStart.end() - 1);
        for (uint32_t i = 0; i < n; ++i)
            m_cellPoints[at[m_cellOf[i]]++] = i;
        for (const auto& [key, cell] : m_cellIndex) {
            (void)cell;
            const int32_t cx = int32_t(key >> 32), cy = int32_t(uint32_t(key));
            m_loX = std::min(m_loX, cx);
            m_hiX = std::max(m_hiX, cx);
            m_loY = std::min(m_loY, cy);
            m_hiY = std::max(m_hiY, cy);
        }
        m_taken.assign(n, 0);
        m_list.resize(n);
        m_place.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            m_list[i] = m_place[i] = i;
    }

    size_t Left() const { return m_list.size(); }

    // The last entry of the list moves into the freed place, so removal takes constant time.
    // Taking 1 from 0, 1, 2, 3 leaves 0, 3, 2. Each index may be taken only once, or the list and
    // the count of its cell go wrong.
    void Take(uint32_t i)
    {
        m_taken[i] = 1;
        --m_alive[m_cellOf[i]];
        const uint32_t last = m_list.back();
        m_list[m_place[i]] = last;
        m_place[last] = m_place[i];
        m_list.pop_back();
    }

    // The point left nearest to q, the lower index on equal distances.
    void Nearest(const P2& q, double& best, uint32_t& found) const
    {
        // With no point left, the index stays UINT32_MAX and the distance infinite, so the caller
        // has to check Left() first.
        best = std::numeric_limits<double>::infinity();
        found = UINT32_MAX;
        const int32_t cx = ColumnOf(q.x), cy = RowOf(q.y);
        // The number of rings needed to get from the cell of q to the farthest occupied row or
        // column, in 64 bits so that the differences cannot overflow.
        const int64_t reach = std::max({int64_t(cx) - m_loX, int64_t(m_hiX) - cx, int64_t(cy) - m_loY,
                                        int64_t(m_hiY) - cy});
        size_t probes = 0;
        for (int64_t r = 0; r <= reach; ++r) {
            // Every point of ring r lies more than (r - 1) cells away; one ring more covers
            // what rounding of the cell numbers may have moved.
            const double bound = double(r - 2) * m_cell;
            // With cells 20 wide and a best squared distance of 900, ring 3 is still searched (20
            // * 20 = 400), while ring 4 ends the search (40 * 40 = 1600). The test for a positive
            // bound matters because the square of a negative one would stop the first rings.
            if (found != UINT32_MAX && bound > 0 && bound * bound > best)
                return;
            // Far rings over emptied cells cost more than a look at every point left.
            probes += r == 0 ? 1 : size_t(8 * r);
            // Rings 0 to 4 have 1 + 8 + 16 + 24 + 32 = 81 cells, so with 10 points left, where the
            // limit is 74, ring 4 is replaced by the scan. Points already looked at may come up
            // again without changing the result.
            if (probes > m_list.size() + 64) {
                Scan(q, best, found);
                return;
            }
            const auto visit = [&](int64_t x, int64_t y) {
                // This has to come before the narrowing to 32 bits in the key, since a ring may
                // reach beyond the int32 range.
                if (x < m_loX || x > m_hiX || y < m_loY || y > m_hiY)
                    return;
                const auto it = m_cellIndex.find(Key(int32_t(x), int32_t(y)));
                if (it == m_cellIndex.end() || m_alive[it->second] == 0)
                    return;
                for (uint32_t k = m_cellStart[it->second]; k < m_cellStart[it->second + 1]; ++k)
                    Consider(m_cellPoints[k], q, best, found);
            };
            if (r == 0) {
                visit(cx, cy);
                continue;
            }
            for (int64_t x = cx - r; x <= cx + r; ++x) {
                visit(x, cy - r);
                visit(x, cy + r);
            }
            // The corners were already covered by the rows above, so the sides leave them out and
            // no cell is visited twice.
            for (int64_t y = cy - r + 1; y <= cy + r - 1; ++y) {
                visit(cx - r, y);
                visit(cx + r, y);
            }
        }
    }

private:
    void Consider(uint32_t i, const P2& q, double& best, uint32_t& found) const
    {
        if (m_taken[i])
            return;
        const double d = Distance2(m_points[i], q);
        // The tie rule makes the result independent of the visiting order, so the ring search and
        // the full scan agree.
        if (d < best || (d == best && i < found)) {
            best = d;
            found = i;
        }
    }
    void Scan(const P2& q, double& best, uint32_t& found) const
    {
        for (const uint32_t i : m_list)
            Consider(i, q, best, found);
    }
    int32_t ColumnOf(double x) const { return Clamp((x - m_minX) / m_cell); }
    int32_t RowOf(double y) const { return Clamp((y - m_minY) / m_cell); }
    static int32_t Clamp(double v)
    {
        // Negative values and NaN go to cell 0, and large ones are pinned to the last cell number,
        // so the conversion stays within range.
        if (!(v > 0))
            return 0;
        return v >= 2147483647.0 ? INT32_MAX : int32_t(v);
    }
    static uint64_t Key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

    const std::vector<P2>& m_points;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    int32_t m_loX = INT32_MAX, m_hiX = INT32_MIN, m_loY = INT32_MAX, m_hiY = INT32_MIN;
    std::unordered_map<uint64_t, uint32_t> m_cellIndex;
    std::vector<uint32_t> m_cellOf, m_cellStart, m_cellPoints, m_alive;
    std::vector<uint8_t> m_taken;
    // The points left, in no order, and each one's place there.
    std::vector<uint32_t> m_list, m_place;
};

// Measured in the xy plane of the mesh points, z left out, with the closing edge from the last
// point to the first included.
double Perimeter(const MStlBorderContour& c)
{
    double sum = 0;
    const MStlBorderPoint* v = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, v = MStlBorderContour::Next(v)) {
        const MStlPoint* a = v->data.point;
        const MStlPoint* b = MStlBorderContour::Next(v)->data.point;
        const double dx = double(b->x) - a->x, dy = double(b->y) - a->y;
        sum += std::sqrt(dx * dx + dy * dy);
    }
    return sum;
}

// Longest first; of equal ones the later first.
void OrderContoursByPerimeter(MStlBorder& border)
{
    std::vector<std::pair<double, MStlBorderContour*>> order;
    for (MStlBorderContour* c = border.head; c; c = c->next)
        order.emplace_back(Perimeter(*c), c);
    // Reversing first and sorting stably afterwards puts later contours ahead among equals:
    // perimeters A 5, B 8, C 5 end up as B, C, A.
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // All contours are taken out before any goes back, so the appending alone decides the new
    // order.
    for (const auto& entry : order)
        border.UnlinkContour(entry.second);
    for (const auto& entry : order)
        border.AppendContour(entry.second);
}

// Each contour's x runs on past the total length where the chain wrapped around, so that a
// contour's parameters do not jump back by a turn.
void UnwrapArcLength(MStlBorder& border, double total)
{
    // A step between neighbours of more than four fifths of the whole length is taken as the
    // chain's seam and not as a real edge. With a total of 100 and an offset of 0, the values 90,
    // 98, 2, 5 become 90, 98, 102, 105.
    const double threshold = 0.8 * total;
    double offset = 0;
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* v = c->head;
        MStlBorderPoint* wrap = nullptr;
        for (uint32_t i = 0; i < c->pointCount && !wrap; ++i, v = MStlBorderContour::Next(v))
            if (v->x - MStlBorderContour::Next(v)->x > threshold)
                wrap = v;
        if (!wrap)
            continue;
        MStlBorderPoint* w = wrap;
        for (uint32_t i = 0; i < c->pointCount; ++i) {
            MStlBorderPoint* s = MStlBorderContour::Next(w);
            // The offset for the following point is chosen while both x values are still
            // unshifted, and takes effect one step later; shifting first would hide the jump.
            double next = offset;
            if (w->x - s->x > threshold)
                next = offset + total;
            else if (s->x - w->x > threshold)
                next = offset - total;
            w->x += offset;
            w = s;
            offset = next;
        }
    }
}

} // namespace

// Returns each index once, in chain order. The chain starts at point 0 but may grow at either end,
// so 0 need not come first. For points at 0, 5 and -1 on a line, index 2 is nearest and goes in
// front, then 5 is nearer to 0 than to -1 and goes to the back, which gives 2, 0, 1.
std::vector<uint32_t> ChainByNearestEnds(const std::vector<P2>& points)
{
    std::vector<uint32_t> out;
    if (points.empty())
        return out;
    NearestPointGrid grid(points);
    std::deque<uint32_t> chain{0};
    grid.Take(0);
    while (grid.Left() != 0) {
        double toFirst, toLast;
        uint32_t nearFirst, nearLast;
        grid.Nearest(points[chain.front()], toFirst, nearFirst);
        grid.Nearest(points[chain.back()], toLast, nearLast);
        // The literal scan meets every point in order and looks at the first end first.
        if (toFirst < toLast || (toFirst == toLast && nearFirst <= nearLast)) {
            chain.push_front(nearFirst);
            grid.Take(nearFirst);
        } else {
            chain.push_back(nearLast);
            grid.Take(nearLast);
        }
    }
    out.assign(chain.begin(), chain.end());
    return out;
}

// The score is 1 less the product of two angles, so it reaches its highest value of 1 when either
// is zero: when the edge from the previous to the next point runs along y, the ruling in the flat
// layout, or when the ruling lies in the plane of the triangle. The direction has to be of unit
// length for the second angle to hold.
double MRuledSurfaceBorderFiller::MEdgeDirectionMaximisationFunctor::Evaluate(const MMFillerPoint* a)
{
    const auto* p = static_cast<const MMFillerPoint*>(a->previous);
    const auto* n = static_cast<const MMFillerPoint*>(a->next);
    const V3 pp = PositionOf(p);
    V3 m = Cross(PositionOf(a) - pp, PositionOf(n) - pp);
    NormalizeVector(m);
    // The length of the cross product is the sine of the angle between normal and ruling, so its
    // arc cosine is the angle between ruling and plane. Rounding can lift it just above 1, where
    // acos would give NaN.
    const double angleToPlane = std::acos(std::min(1.0, VectorLength(Cross(m, V3(direction[0], direction[1], direction[2])))));
    double ex = n->x - p->x, ey = n->y - p->y;
    const double length = std::sqrt(ex * ex + ey * ey);
    // A shorter edge stays undivided; its tiny y then counts as nearly square to the ruling.
    if (length >= geo::kZeroLength2D) {
        ex /= length;
        ey /= length;
    }
    return 1.0 - std::acos(std::min(1.0, std::fabs(ey))) * angleToPlane;
}

MRuledSurfaceBorderFiller::MRuledSurfaceBorderFiller()
{
    m_evaluator = &edgeDirectionEvaluator;
}

void MRuledSurfaceBorderFiller::SetParams(const MStlBorderFillerParameters& parameters)
{
    m_params = parameters;
}

void MRuledSurfaceBorderFiller::ResetParams()
{
    m_evaluator = &edgeDirectionEvaluator;
}

// False means the ruling direction has no usable length; the working border has been rebuilt and
// the old triangles cleared by then, but nothing is filled. True says only that the steps ran, not
// that triangles came out.
bool MRuledSurfaceBorderFiller::RunRuled()
{
    BuildWorkingBorder();
    m_filler.triangles.clear();
    V3 unit(m_ruling[0], m_ruling[1], m_ruling[2]);
    const double length = VectorLength(unit);
    if (!(length >= geo::kZeroLength) || !std::isfinite(length))
        return false;
    unit = unit / length;

    // The working polygon's points with their mesh points, longest contour first.
    MStlBorder source;
    // The copy is needed because the working polygon is rebuilt further down from the parameters
    // computed here. It refers to the same mesh points.
    for (const MMFillerContour* c = m_filler.contours.head; c; c = c->next) {
        MStlBorderContour* copy = source.AddContour();
        const MMFillerPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = static_cast<const MMFillerPoint*>(v->next)) {
            MStlBorderPointData data;
            data.point = static_cast<MStlPoint*>(v->data.reference);
            copy->AddPoint(data, v->x, v->y);
        }
    }
    // The order also fixes where the chain begins, as its point 0 is the first point of the
    // longest contour.
    OrderContoursByPerimeter(source);

    // Seen along the ruling, the contours make one curve; the chain follows it.
    MDominantAxisProjection along;
    along.SetRotation(unit.x, unit.y, unit.z);
    std::vector<P2> projected;
    std::vector<MStlBorderPoint*> sourceOf;
    for (MStlBorderContour* c = source.head; c; c = c->next) {
        MStlBorderPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v)) {
            const MStlPoint* p = v->data.point;
            along.x = p->x;
            along.y = p->y;
            along.z = p->z;
            along.Project();
            projected.push_back({along.x, along.y});
            // Kept in step with the projected points, so one chain index serves both lists.
            sourceOf.push_back(v);
        }
    }
    const std::vector<uint32_t> chain = ChainByNearestEnds(projected);

    // x the length along the chain, y the height along the ruling.
    double total = 0;
    for (size_t k = 0; k < chain.size(); ++k) {
        MStlBorderPoint* v = sourceOf[chain[k]];
        const MStlPoint* p = v->data.point;
        // Each point gets the length before its own step is added. Steps of 3, 4 and 5 give x
        // values of 0, 3 and 7 and a total of 12, the last step being the one that closes the
        // chain.
        v->x = total;
        v->y = p->x * unit.x + p->y * unit.y + p->z * unit.z;
        total += std::sqrt(Distance2(projected[chain[k]], projected[chain[(k + 1) % chain.size()]]));
    }
    UnwrapArcLength(source, total);
    // Mirroring y turns the sign of the area without touching the lengths in x, and it is done to
    // all contours so that they keep their places relative to each other. It has to follow the
    // unwrapping, because jumps at the seam would falsify the area.
    if (source.GetArea() < 0)
        for (MStlBorderContour* c = source.head; c; c = c->next) {
            MStlBorderPoint* v = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v))
                v->y = -v->y;
        }

    // The parameters become the border's, and the working polygon is laid out by them.
    AddCurves(source);
    BuildWorkingBorder();
    m_filler.Fill();
    if (m_mesh) {
        // Overwrites whatever flip direction the parameters held, and the value stays there after
        // the run. It has to be set before the triangles are applied to the mesh.
        m_params.flip.direction[0] = unit.x;
        m_params.flip.direction[1] = unit.y;
        m_params.flip.direction[2] = unit.z;
        ApplyToMesh(nullptr);
    }
    return true;
}

MRuledHoleFillerAdapter::MRuledHoleFillerAdapter() = default;

MRuledHoleFillerAdapter::~MRuledHoleFillerAdapter() = default;

// Runs before every fill, so values set directly on the inner filler for these settings do not
// last.
void MRuledHoleFillerAdapter::HandOver()
{
    m_filler.SetMesh(m_mesh);
    m_filler.SetSurface(m_surface);
    m_filler.SetMarkNewTriangles(m_markNewTriangles);
    m_filler.SetClearMarking(m_clearMarking);
    // Without a border the filler is reset, or it would go on using the one from an earlier run.
    if (m_border)
        m_filler.SetBorder(*m_border);
    else
        m_filler.ResetBorder();
}

bool MRuledHoleFillerAdapter::Run()
{
    HandOver();
    return m_filler.Run();
}

// The direction goes to two places that have to agree: the filler lays out the border by it, and
// the evaluator scores corners against it. It is not part of HandOver, so it stays in force until
// set again.
void MRuledHoleFillerAdapter::SetDirection(const double direction[3])
{
    m_filler.SetRulingDirection(direction);
    m_filler.edgeDirectionEvaluator.SetDirection(direction);
}

bool MRuledHoleFillerAdapter::FillRuledSurface()
{
    HandOver();
    return m_filler.RunRuled();
}
