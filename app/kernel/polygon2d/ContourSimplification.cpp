/*
 * Thins contours in two independent ways, one by the turn at each point and its direct neighbours,
 * the other by a greedy walk along a running line. Both measure turns through TurnRadians, gather
 * the survivors in a vector while the source array stays untouched, and call ReplacePoints only
 * when points were dropped and more than two remain. The layer functions apply them to each
 * contour in the linked list.
 */
#include "kernel/polygon2d/ContourSimplification.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The radian form of the turn, in [0, 2 pi).
double TurnRadians(CONTOUR_POINT a, CONTOUR_POINT b, CONTOUR_POINT c)
{
    // Adding pi puts straight on at pi. The sum lies within [-pi, 3 pi], so one wrap suffices. For
    // (0,0), (1,0), (1,1) it is pi/2 + pi - 0, or 270 degrees.
    double t = std::atan2(double(c.y) - b.y, double(c.x) - b.x) + kPi - std::atan2(double(b.y) - a.y, double(b.x) - a.x);
    if (t >= 2 * kPi)
        t -= 2 * kPi;
    else if (t < 0)
        t += 2 * kPi;
    return t;
}

// Replaces the contour's points by `points` (a new array; the old one is freed).
void ReplacePoints(CONTOUR* contour, const std::vector<CONTOUR_POINT>& points)
{
    // Allocated and filled before the old array is freed, so a failure leaves the contour intact.
    // Callers pass more than two points, so null can only mean failure.
    auto* fresh = static_cast<CONTOUR_POINT*>(std::calloc(points.size(), sizeof(CONTOUR_POINT)));
    if (!fresh)
        throw std::bad_alloc();
    std::copy(points.begin(), points.end(), fresh);
    std::free(contour->points);
    contour->points = fresh;
    contour->count = int32_t(points.size());
}

// Whether `candidate` leaves the line from `previous` through `anchor`.
bool Deviates(int32_t tolerance, CONTOUR_POINT previous, CONTOUR_POINT anchor, CONTOUR_POINT candidate)
{
    const double d = std::hypot(double(candidate.x) - anchor.x, double(candidate.y) - anchor.y);
    // A duplicate of the anchor has no direction to measure, so it counts as on the line.
    if (d == 0)
        return false;
    const double delta = std::fabs(180.0 - ContourTurningAngle(previous, anchor, candidate));
    // Truncation lets an offset of 1.9 pass a tolerance of 1. The sine shrinks again beyond 90
    // degrees, so the angle limit is what catches a contour doubling back.
    return int64_t(d * std::sin(delta * kPi / 180.0)) > tolerance || delta > 45.0;
}

} // namespace

double ContourTurningAngle(CONTOUR_POINT a, CONTOUR_POINT b, CONTOUR_POINT c)
{
    // Scaling can round a turn just below a full one up to 360.
    const double t = TurnRadians(a, b, c) * 180.0 / kPi;
    return t >= 360.0 ? t - 360.0 : t;
}

void RemoveStraightPointsOfContour(CONTOUR* contour)
{
    if (!contour || contour->count <= 0 || !contour->points)
        return;
    const int32_t n = contour->count;
    const CONTOUR_POINT* p = contour->points;
    std::vector<CONTOUR_POINT> kept;
    kept.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        double t = TurnRadians(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
        // Left and right turns fold together: 270 degrees becomes 90.
        if (t > kPi)
            t = 2 * kPi - t;
        if (t > 0.0001 && std::fabs(t - kPi) > 0.0001)
            kept.push_back(p[i]);
    }
    if (kept.size() > 2 && kept.size() != size_t(n))
        ReplacePoints(contour, kept);
}

void RemoveStraightPoints(CONTOUR_LAYER* layer)
{
    if (!layer)
        return;
    for (CONTOUR* c = layer->head; c; c = c->next)
        RemoveStraightPointsOfContour(c);
}

void SimplifyContour(int32_t tolerance, CONTOUR* contour)
{
    if (tolerance < 1 || !contour || contour->count < 3 || !contour->points)
        return;
    const int32_t n = contour->count;
    const CONTOUR_POINT* p = contour->points;
    std::vector<CONTOUR_POINT> out{p[0], p[1]};
    CONTOUR_POINT previous = p[0];
    int32_t anchor = 1;
    // The anchor advances by at least one point per round, so the walk ends at n - 1 and j stays
    // in range.
    while (anchor != n - 1) {
        for (int32_t j = anchor + 1;; ++j) {
            if (Deviates(tolerance, previous, p[anchor], p[j])) {
                // If candidate 4 deviates from anchor 1, point 3 is kept; if candidate 2 already
                // does, there is no earlier one, so 2 itself is kept.
                const int32_t next = j == anchor + 1 ? j : j - 1;
                previous = p[anchor];
                anchor = next;
                out.push_back(p[anchor]);
                break;
            }
            if (j == n - 1) {
                previous = p[anchor];
                anchor = j;
                out.push_back(p[anchor]);
                break;
            }
        }
    }
    // On a closed contour the last point goes too when the first point continues its line.
    if (contour->closed == 1 && out.size() > 2 && !Deviates(tolerance, out[out.size() - 2], out.back(), p[0]))
        out.pop_back();
    if (out.size() > 2 && out.size() != size_t(n))
        ReplacePoints(contour, out);
}

void SimplifyContours(int32_t tolerance, CONTOUR_LAYER* layer)
{
    if (tolerance < 1 || !layer)
        return;
    for (CONTOUR* c = layer->head; c; c = c->next) {
        SimplifyContour(tolerance, c);
        if (c->count > 0 && c->points)
            std::reverse(c->points, c->points + c->count);
        SimplifyContour(tolerance, c);
        // The second reversal restores the point order, using the count left by the backward pass.
        if (c->count > 0 && c->points)
            std::reverse(c->points, c->points + c->count);
    }
}
