/*
 * Builds a box tree over balls around the contours once, then answers Near by querying it with a
 * box around one contour's ball. The widening that belongs to the contour being found goes into
 * the tree and the part that depends on the plane goes into the query, so one tree serves every
 * plane.
 */
#include "kernel/repair/holes/NestedContourIndex.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Projected coordinates are truncated to whole units.
constexpr double kRounding = 4.0;

int32_t Clamp(double v)
{
    // Written as a negation so that NaN also ends here; converting NaN or an out-of-range double
    // to int32_t is undefined.
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(v);
}

BoxTreeCore::Box BallBox(const double c[3], double r)
{
    BoxTreeCore::Box b;
    for (int k = 0; k < 3; ++k) {
        // Rounded outwards so the box never cuts the ball: centre 10 and radius 2.5 give 7 to 13.
        b.v[2 * k] = Clamp(std::floor(c[k] - r));
        b.v[2 * k + 1] = Clamp(std::ceil(c[k] + r));
    }
    return b;
}

} // namespace

NestedContourIndex::NestedContourIndex(const MStlSurfaceBorder& border, double planeDistance)
    : m_planeDistance(planeDistance)
{
    uint32_t position = 0;
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next, ++position) {
        double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max()};
        double hi[3] = {-lo[0], -lo[1], -lo[2]};
        const MStlContourPoint* r = c->GetFirst();
        for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next)
            if (r->point) {
                const double p[3] = {double(r->point->x), double(r->point->y), double(r->point->z)};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            }
        Ball b{c, position, {0, 0, 0}, 0};
        // True only if a point was seen, as lo starts above hi.
        if (lo[0] <= hi[0]) {
            double r2 = 0;
            for (int k = 0; k < 3; ++k) {
                b.centre[k] = 0.5 * (lo[k] + hi[k]);
                // The radius is half the box diagonal: a box of 6 by 8 by 0 gives r2 = 9 + 16 and
                // radius 5.
                r2 += 0.25 * (hi[k] - lo[k]) * (hi[k] - lo[k]);
            }
            b.radius = std::sqrt(r2);
        }
        m_balls.push_back(b);
        // The position is also the index in m_balls, and Near uses it as such.
        m_position[c] = position;
    }
    std::vector<Ball*> items;
    items.reserve(m_balls.size());
    // Pointers are taken only once m_balls is complete, since growth could move the balls the tree
    // refers to.
    for (Ball& b : m_balls)
        if (b.contour->GetCount() > 0)
            items.push_back(&b);
    const double w = m_planeDistance;
    m_tree = std::make_unique<BoxTree<Ball>>(
        items.begin(), items.end(),
        [w](const Ball* b) { return BallBox(b->centre, (kSqrt2 + 1) * b->radius + w + kRounding); }, false, true, 8);
}

NestedContourIndex::~NestedContourIndex() = default;

void NestedContourIndex::Near(const MStlSurfaceBorderContour* x, const double n[3], double d,
                              std::vector<MStlSurfaceBorderContour*>& out) const
{
    out.clear();
    const auto it = m_position.find(x);
    if (it == m_position.end())
        return;
    const Ball& b = m_balls[it->second];
    // The flattened boxes of x and of a contour y meet only when the centres lie within
    // sqrt2 (rx + ry) in the plane; y's centre lies within (distance + ry) of the plane.
    const double off = std::fabs(n[0] * b.centre[0] + n[1] * b.centre[1] + n[2] * b.centre[2] + d);
    std::vector<const Ball*> found;
    m_tree->Query(m_tree->GetRoot(), BallBox(b.centre, kSqrt2 * b.radius + off + kRounding),
                  [&](Ball* y) {
                      if (y->contour != x)
                          found.push_back(y);
                  });
    // The order of the tree's answers is not relied on; sorting by position gives border order.
    std::sort(found.begin(), found.end(), [](const Ball* p, const Ball* q) { return p->position < q->position; });
    for (const Ball* y : found)
        out.push_back(y->contour);
}
