/*
 * Moves slice contours between the linked layer form and LIST_CONTOUR, fills either form from
 * polygons, and decides which contours are outer. The two forms keep the same flags under
 * different names, and integer coordinates pass through unchanged. Conversions replace the
 * target's contents, except that polygons can also be appended to a list. Outer contours are found
 * either by counting the crossings of other contours around each one, which needs the whole layer,
 * or from the sign of a contour's own area.
 */
#include "model/scene/render/SliceContourConversion.h"

#include "kernel/polygon2d/ScanLines.h"

#include <algorithm>
#include <cstring>

namespace CorvanCore {

namespace {

// The counterpart of the three assignments in LayerToContourList. The group has room for 8 bits
// only, so a tag of 300 arrives as 44.
void CopyFlags(const CONTOUR& from, M2DSliceContour& to)
{
    to.outer = from.outer ? 1 : 0;
    to.spare = from.kind;
    to.group = uint8_t(from.tag & 0xFF);
}

} // namespace

bool LayerToContourList(const M2DSliceContourLayer& layer, LIST_CONTOUR& list)
{
    ClearListContour(&list);
    // Assigns just the bounds base of the contour layer; its other members stay as
    // ClearListContour left them.
    static_cast<CONTOUR_BOUNDS&>(list.contours) = CONTOUR_BOUNDS();
    list.value = layer.height;
    bool ok = true;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        // Imported layers may hold empty contours; they bound nothing.
        if (!c->closed || c->pointCount == 0)
            continue;
        CONTOUR* out = AppendContour(&list.contours, int32_t(c->pointCount), true);
        if (!out) {
            ok = false;
            // Leaves the loop but not the function, so that the bounds below still cover the
            // contours copied so far.
            break;
        }
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            out->points[i] = {p->x, p->y};
        out->outer = c->outer ? 1 : 0;
        out->kind = c->spare;
        out->tag = c->group;
    }
    UpdateContourLayerBounds(&list.contours);
    UpdateListContourBounds(&list);
    return ok;
}

void ContourListToLayer(const LIST_CONTOUR& list, M2DSliceContourLayer& layer)
{
    layer.DeleteAllContours();
    layer.height = list.value;
    for (const CONTOUR* c = list.contours.head; c; c = c->next) {
        M2DSliceContour* out = layer.AddContour();
        out->closed = c->closed ? 1 : 0;
        CopyFlags(*c, *out);
        // A contour with fewer than two points still gets its place in the layer, with its flags
        // but without points.
        if (c->count > 1 && c->points)
            for (int32_t i = 0; i < c->count; ++i)
                out->AddPoint(c->points[i].x, c->points[i].y);
    }
    // The contour being built from polyline segments. It starts as null, so a polyline is never
    // joined to a contour copied above.
    M2DSliceContour* open = nullptr;
    for (const POLYLINE* pl = list.polylines.head; pl; pl = pl->next) {
        if (pl->count < 4 || !pl->data)
            continue;
        // Data holds x and y in turn and count counts the numbers, not the points: 6 numbers are 3
        // points and give 2 segments.
        const int32_t points = pl->count / 2;
        for (int32_t k = 0; k + 1 < points; ++k) {
            const int32_t* s = pl->data + 2 * k;
            // Points form a ring, so the one before the head is the last added. A polyline that
            // starts where the previous one ended therefore extends the same contour: (0,0) (5,0)
            // followed by (5,0) (5,5) becomes one open contour of three points.
            const bool continues = open && open->head && M2DSliceContour::Previous(open->head)->x == s[0] &&
                                   M2DSliceContour::Previous(open->head)->y == s[1];
            if (!continues) {
                open = layer.AddContour();
                open->closed = 0;
                open->AddPoint(s[0], s[1]);
            }
            open->AddPoint(s[2], s[3]);
        }
    }
}

void PolygonsToLayer(const std::vector<ContourPolygon>& polygons, M2DSliceContourLayer& layer, bool classify)
{
    layer.DeleteAllContours();
    bool allClosed = true;
    for (const ContourPolygon& polygon : polygons) {
        // Tested before empty polygons are skipped, so even an empty open polygon turns
        // classification off for the whole layer.
        allClosed = allClosed && polygon.closed;
        if (polygon.points.empty())
            continue;
        M2DSliceContour* out = layer.AddContour();
        out->closed = polygon.closed ? 1 : 0;
        for (const CONTOUR_POINT& p : polygon.points)
            out->AddPoint(p.x, p.y);
    }
    if (classify && allClosed)
        ClassifyOuterContours(layer);
}

namespace {

// Twice the trapezoid sum over all edges, closing edge included: positive clockwise. Exact:
// a term needs 66 bits.
__int128 DoubleSignedArea(const std::vector<CONTOUR_POINT>& points)
{
    // The square (0,0) (0,10) (10,10) (10,0) gives 0 + 200 + 0 + 0 = 200, twice its area; the
    // reverse order gives -200. No points give 0.
    __int128 sum = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const CONTOUR_POINT& a = points[i];
        const CONTOUR_POINT& b = points[(i + 1) % n];
        sum += __int128(int64_t(b.y) + a.y) * (int64_t(b.x) - a.x);
    }
    return sum;
}

} // namespace

bool PolygonsToContourList(const std::vector<ContourPolygon>& polygons, LIST_CONTOUR& list, bool clearFirst)
{
    // Without clearing, the polygons are added behind the contours already there, and the bounds
    // are then updated for the whole list.
    if (clearFirst) {
        ClearListContour(&list);
        static_cast<CONTOUR_BOUNDS&>(list.contours) = CONTOUR_BOUNDS();
    }
    bool ok = true;
    for (const ContourPolygon& polygon : polygons) {
        CONTOUR* out = AppendContour(&list.contours, int32_t(polygon.points.size()), polygon.closed);
        if (!out) {
            ok = false;
            break;
        }
        if (!polygon.points.empty())
            std::memcpy(out->points, polygon.points.data(), polygon.points.size() * sizeof(CONTOUR_POINT));
        // An open polygon is measured as if it were closed. Zero area counts as not outer here,
        // whereas ClassifyContourOrientation takes it as outer.
        const bool positive = DoubleSignedArea(polygon.points) > 0;
        out->outer = out->clockwise = positive ? 1 : 0;
    }
    UpdateContourLayerBounds(&list.contours);
    UpdateListContourBounds(&list);
    return ok;
}

// ---- classification ----

namespace {

// For every contour, the crossings of other contours on its line before its first own
// crossing and after its last one ({-1, -1} when it has none). Contours on the same line
// share one pass over it.
void CountOutsideCrossings(std::vector<ScanEdge> edges, const std::vector<int32_t>& lines,
                           std::vector<std::pair<int64_t, int64_t>>& counts)
{
    const uint32_t contourCount = uint32_t(lines.size());
    counts.assign(contourCount, {-1, -1});
    std::vector<uint32_t> order(contourCount);
    for (uint32_t i = 0; i < contourCount; ++i)
        order[i] = i;
    // Sorting brings contours with the same line together and lets the sweep advance through the
    // lines in ascending order.
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return lines[x] < lines[y]; });

    ScanLineSweep sweep(std::move(edges));
    std::vector<int64_t> first(contourCount, -1), last(contourCount, -1);
    for (size_t q = 0; q < order.size();) {
        const int32_t line = lines[order[q]];
        const std::vector<ScanCrossing>& crossings = sweep.Advance(line);
        // With a hole H inside a contour O, the line reads O H H O. H has first 1 and last 2, so
        // its counts are {1, 4 - 1 - 2} = {1, 1}; O gets {0, 0}.
        for (size_t k = 0; k < crossings.size(); ++k) {
            const uint32_t c = crossings[k].owner;
            if (first[c] < 0)
                first[c] = int64_t(k);
            last[c] = int64_t(k);
        }
        const int64_t n = int64_t(crossings.size());
        for (; q < order.size() && lines[order[q]] == line; ++q) {
            const uint32_t c = order[q];
            if (first[c] >= 0)
                counts[c] = {first[c], n - 1 - last[c]};
        }
        // Resets just the entries this line touched, which spares a pass over all contours for
        // each line.
        for (const ScanCrossing& x : crossings)
            first[x.owner] = last[x.owner] = -1;
    }
}

} // namespace

void ClassifyOuterContours(M2DSliceContourLayer& layer)
{
    if (layer.contourCount == 1) {
        layer.head->outer = 1;
        return;
    }
    std::vector<M2DSliceContour*> contours;
    // Empty contours keep the flag they had. Leaving them out also guarantees that pointCount - 1
    // below cannot wrap.
    for (M2DSliceContour* c = layer.head; c; c = c->next)
        if (c->pointCount > 0)
            contours.push_back(c);

    std::vector<ScanEdge> horizontal, vertical;
    std::vector<int32_t> centreY(contours.size()), centreX(contours.size());
    for (uint32_t i = 0; i < contours.size(); ++i) {
        const M2DSliceContour& c = *contours[i];
        int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        const M2DSliceContourPoint* p = c.head;
        const uint32_t edgeCount = c.closed ? c.pointCount : c.pointCount - 1;
        for (uint32_t k = 0; k < c.pointCount; ++k, p = M2DSliceContour::Next(p)) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
            if (k < edgeCount) {
                const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
                // The coordinate the sweep advances along comes first, then the one crossings are
                // ordered by; the second list swaps x and y, so one routine serves both
                // directions.
                horizontal.push_back({double(p->y), double(q->y), double(p->x), double(q->x), i});
                vertical.push_back({double(p->x), double(q->x), double(p->y), double(q->y), i});
            }
        }
        // Summed in 64 bits, as two coordinates of 2,000,000,000 would overflow 32.
        centreX[i] = int32_t((int64_t(minX) + maxX) / 2);
        centreY[i] = int32_t((int64_t(minY) + maxY) / 2);
    }

    std::vector<std::pair<int64_t, int64_t>> alongY, alongX;
    CountOutsideCrossings(std::move(horizontal), centreY, alongY);
    CountOutsideCrossings(std::move(vertical), centreX, alongX);
    for (uint32_t i = 0; i < contours.size(); ++i) {
        // An even number of crossings on a side speaks for outer, an odd number for a hole. The
        // horizontal line votes 2 or -2 only when both its sides agree; the vertical line gives 1
        // or -1 for each side. A hole with {1, 1} both ways gets -4. A tie, or a contour without
        // crossings, ends at 0 and counts as outer.
        int votes = 0;
        const auto [left, right] = alongY[i];
        if (left >= 0) {
            if (left % 2 == 0 && right % 2 == 0)
                votes += 2;
            else if (left % 2 == 1 && right % 2 == 1)
                votes -= 2;
        }
        const auto [below, above] = alongX[i];
        if (below >= 0)
            votes += (below % 2 == 0 ? 1 : -1) + (above % 2 == 0 ? 1 : -1);
        contours[i]->outer = votes >= 0 ? 1 : 0;
    }
}

void ClassifyContourOrientation(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.head; c; c = c->next) {
        // 64 bits hold one edge's product of 32-bit coordinates; the sum of many needs the
        // wider range of a double only past 2^63, far beyond any slice.
        int64_t sum = 0;
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p)) {
            // The last point is paired with the head, so an open contour is closed for the sum.
            // Each contour is judged by its direction alone, whatever surrounds it.
            const M2DSliceContourPoint* q = k + 1 < c->pointCount ? M2DSliceContour::Next(p) : c->head;
            sum += (int64_t(q->x) - p->x) * (int64_t(q->y) + p->y);
        }
        c->outer = sum >= 0 ? 1 : 0;
    }
}

} // namespace CorvanCore
