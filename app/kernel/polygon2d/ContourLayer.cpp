/*
 * Keeps integer contours and polylines in singly linked lists with running bounds, builds them
 * from segments or borders, tidies them and tells outer boundaries from holes. AddSegments splits
 * its input into runs: closed ones go through AddSegmentChain into the contour layer, the rest
 * through AddPolyline into the polyline list. Each list owns its records, and head, tail and count
 * must change together, which the link and remove helpers see to. Adding grows the bounds but
 * removing does not shrink them, so the Update functions recompute them. Classification writes the
 * outer flag that ContourLayerToBorder later reads to choose a direction, so it has to run before
 * that conversion.
 */
#include "kernel/polygon2d/ContourLayer.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// Accepts any record derived from CONTOUR_BOUNDS and overwrites only that base part; counts and
// links stay as they are.
void ResetBounds(CONTOUR_BOUNDS* b)
{
    *b = CONTOUR_BOUNDS{};
}

// Works on empty bounds without a special case: the first point (3, 5) replaces both extremes,
// giving minX = maxX = 3 and minY = maxY = 5.
void GrowBounds(CONTOUR_BOUNDS* b, int32_t x, int32_t y)
{
    b->minX = std::min(b->minX, x);
    b->minY = std::min(b->minY, y);
    b->maxX = std::max(b->maxX, x);
    b->maxY = std::max(b->maxY, y);
}

// Merging an empty source changes nothing, because its extremes lose every comparison, so callers
// need not test for emptiness.
void MergeBounds(CONTOUR_BOUNDS* b, const CONTOUR_BOUNDS* s)
{
    b->minX = std::min(b->minX, s->minX);
    b->minY = std::min(b->minY, s->minY);
    b->maxX = std::max(b->maxX, s->maxX);
    b->maxY = std::max(b->maxY, s->maxY);
}

// The kind must be set before this call, since it decides whether the points count towards the
// bounds.
void GrowByContour(CONTOUR_LAYER* layer, const CONTOUR* c)
{
    if (c->kind == 'g')
        return;
    for (int32_t i = 0; i < c->count; ++i)
        GrowBounds(layer, c->points[i].x, c->points[i].y);
}

// Null means either that no points were asked for or that memory ran out. Callers tell the two
// apart by testing the count themselves.
CONTOUR_POINT* AllocPoints(int32_t count)
{
    if (count <= 0)
        return nullptr;
    return static_cast<CONTOUR_POINT*>(std::malloc(size_t(count) * sizeof(CONTOUR_POINT)));
}

// Does not unlink. The caller must already have taken the contour out of its list, or saved its
// next pointer.
void FreeContour(CONTOUR* c)
{
    std::free(c->points);
    delete c;
}

// The copy gets its own point array and starts unlinked, with next and layer null. Its count is
// set only after the points are in place, so count and array agree.
CONTOUR* NewContourCopy(const CONTOUR* source)
{
    CONTOUR* c = new (std::nothrow) CONTOUR();
    if (!c)
        return nullptr;
    c->outer = source->outer;
    c->clockwise = source->clockwise;
    c->closed = source->closed;
    c->kind = source->kind;
    c->tag = source->tag;
    if (source->count > 0) {
        c->points = AllocPoints(source->count);
        if (!c->points) {
            delete c;
            return nullptr;
        }
        std::memcpy(c->points, source->points, size_t(source->count) * sizeof(CONTOUR_POINT));
        c->count = source->count;
    }
    return c;
}

// Links only: bounds and the contour's layer pointer are the caller's business. The layer owns the
// contour from here on.
void LinkAtTail(CONTOUR_LAYER* layer, CONTOUR* c)
{
    c->next = nullptr;
    if (layer->tail)
        layer->tail->next = c;
    else
        layer->head = c;
    layer->tail = c;
    ++layer->count;
}

// Deletes the contours the predicate picks.
template <class Pred>
void RemoveContoursIf(CONTOUR_LAYER* layer, Pred pred)
{
    CONTOUR* prev = nullptr;
    for (CONTOUR* c = layer->head; c;) {
        // Read before the contour may be freed, because the link lives inside the record.
        CONTOUR* next = c->next;
        if (pred(c)) {
            if (prev)
                prev->next = next;
            else
                layer->head = next;
            // When the last contour goes, the tail falls back to the last one kept, or to null if
            // none was, so later appends still find a valid end.
            if (layer->tail == c)
                layer->tail = prev;
            --layer->count;
            FreeContour(c);
        } else {
            prev = c;
        }
        c = next;
    }
}

bool SamePoint(const CONTOUR_POINT& a, const CONTOUR_POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// 2.5 becomes 3 and -2.5 becomes -3.
int64_t RoundHalfAway(double v)
{
    return int64_t(std::round(v));
}

} // namespace

// ---- layers and polylines ----

void InitContourLayer(CONTOUR_LAYER* layer)
{
    ResetBounds(layer);
    layer->count = 0;
    layer->head = layer->tail = nullptr;
}

void InitPolylineList(POLYLINE_LIST* list)
{
    ResetBounds(list);
    list->count = 0;
    list->head = list->tail = nullptr;
}

void InitListContour(LIST_CONTOUR* list)
{
    ResetBounds(list);
    list->value = 0;
    InitContourLayer(&list->contours);
    InitPolylineList(&list->polylines);
}

void ClearContourLayer(CONTOUR_LAYER* layer)
{
    if (layer->count == 0)
        return;
    for (CONTOUR* c = layer->head; c;) {
        CONTOUR* next = c->next;
        FreeContour(c);
        c = next;
    }
    InitContourLayer(layer);
}

void ClearPolylineList(POLYLINE_LIST* list)
{
    for (POLYLINE* p = list->head; p;) {
        POLYLINE* next = p->next;
        std::free(p->data);
        delete p;
        p = next;
    }
    InitPolylineList(list);
}

void ClearListContour(LIST_CONTOUR* list)
{
    ClearContourLayer(&list->contours);
    ClearPolylineList(&list->polylines);
    list->value = 0;
}

// Old contours are freed first, so source and target must be different layers.
bool CopyContourLayer(CONTOUR_LAYER* target, const CONTOUR_LAYER* source)
{
    ClearContourLayer(target);
    for (const CONTOUR* s = source->head; s; s = s->next) {
        CONTOUR* c = NewContourCopy(s);
        if (!c)
            return false;
        LinkAtTail(target, c);
    }
    // Taken over rather than recomputed, so the copy reports the same bounds as the source even
    // where those are wider than its present points.
    static_cast<CONTOUR_BOUNDS&>(*target) = *source;
    return true;
}

// Contours in the target are replaced, but polylines are appended to those already there, which is
// why the target has to start empty.
bool CopyListContour(LIST_CONTOUR* target, const LIST_CONTOUR* source)
{
    static_cast<CONTOUR_BOUNDS&>(*target) = *source;
    target->value = source->value;
    if (!CopyContourLayer(&target->contours, &source->contours))
        return false;
    for (const POLYLINE* s = source->polylines.head; s; s = s->next) {
        POLYLINE* p = new (std::nothrow) POLYLINE();
        if (!p)
            return false;
        p->value = s->value;
        if (s->count > 0) {
            p->data = static_cast<int32_t*>(std::calloc(size_t(s->count), sizeof(int32_t)));
            if (!p->data) {
                delete p;
                return false;
            }
            std::memcpy(p->data, s->data, size_t(s->count) * sizeof(int32_t));
            p->count = s->count;
        }
        p->next = nullptr;
        if (target->polylines.tail)
            target->polylines.tail->next = p;
        else
            target->polylines.head = p;
        target->polylines.tail = p;
        ++target->polylines.count;
    }
    // With an empty target list this yields exactly the source's polyline bounds.
    MergeBounds(&target->polylines, &source->polylines);
    return true;
}

// Relinks the whole chain in constant time without allocating, so it cannot fail. The two layers
// must be different.
void MoveContours(CONTOUR_LAYER* source, CONTOUR_LAYER* target)
{
    if (source->head) {
        if (target->tail)
            target->tail->next = source->head;
        else
            target->head = source->head;
        target->tail = source->tail;
        target->count += source->count;
        MergeBounds(target, source);
    }
    // Must come after the links, count and bounds have been taken over. It only forgets the
    // contours, which now belong to the target.
    InitContourLayer(source);
}

CONTOUR* AddContourCopy(CONTOUR_LAYER* layer, const CONTOUR* contour)
{
    CONTOUR* c = NewContourCopy(contour);
    if (!c)
        return nullptr;
    PrependContour(layer, c);
    return c;
}

// Takes ownership of the contour. In an empty layer it becomes the tail as well as the head, so a
// later LinkAtTail continues from it.
void PrependContour(CONTOUR_LAYER* layer, CONTOUR* contour)
{
    contour->next = layer->head;
    layer->head = contour;
    if (!layer->tail)
        layer->tail = contour;
    ++layer->count;
    GrowByContour(layer, contour);
}

// Needed after contours were removed or points changed in place, as those steps leave the old
// bounds standing.
void UpdateContourLayerBounds(CONTOUR_LAYER* layer)
{
    ResetBounds(layer);
    for (const CONTOUR* c = layer->head; c; c = c->next)
        GrowByContour(layer, c);
}

void UpdatePolylineListBounds(POLYLINE_LIST* list)
{
    ResetBounds(list);
    // Stepping in pairs with the i + 1 test ignores an odd int at the end.
    for (const POLYLINE* p = list->head; p; p = p->next)
        for (int32_t i = 0; i + 1 < p->count; i += 2)
            GrowBounds(list, p->data[i], p->data[i + 1]);
}

// Adding a contour or polyline grows only the bounds of the inner list. This refreshes both inner
// lists first and then joins them, since the outer bounds are built from theirs.
void UpdateListContourBounds(LIST_CONTOUR* list)
{
    UpdateContourLayerBounds(&list->contours);
    UpdatePolylineListBounds(&list->polylines);
    ResetBounds(list);
    MergeBounds(list, &list->contours);
    MergeBounds(list, &list->polylines);
}

bool AddPolyline(POLYLINE_LIST* list, const int32_t* ints, int32_t count, int16_t value)
{
    // Too little data counts as success with nothing added, so false is left to mean that memory
    // ran out.
    if (count < 4 || !ints)
        return true;
    POLYLINE* p = new (std::nothrow) POLYLINE();
    if (!p)
        return false;
    p->data = static_cast<int32_t*>(std::malloc(size_t(count) * sizeof(int32_t)));
    if (!p->data) {
        delete p;
        return false;
    }
    std::memcpy(p->data, ints, size_t(count) * sizeof(int32_t));
    p->count = count;
    p->value = value;
    AppendPolyline(list, p);
    return true;
}

// Takes ownership of the record and its data, which must come from new and malloc because
// ClearPolylineList releases them that way.
void AppendPolyline(POLYLINE_LIST* list, POLYLINE* polyline)
{
    polyline->next = nullptr;
    if (list->tail)
        list->tail->next = polyline;
    else
        list->head = polyline;
    list->tail = polyline;
    ++list->count;
    for (int32_t i = 0; i + 1 < polyline->count; i += 2)
        GrowBounds(list, polyline->data[i], polyline->data[i + 1]);
}

// Reads the start of each segment and the end of the last one only, so the caller must ensure that
// each segment starts where the one before it ends. Three segments (0,0)-(5,0), (5,0)-(0,5),
// (0,5)-(0,0) are 12 ints and give the four points (0,0), (5,0), (0,5), (0,0).
bool AddSegmentChain(int32_t count, CONTOUR_LAYER* layer, const int32_t* ints)
{
    if (count <= 0 || count % 4 != 0 || !ints)
        return false;
    const int32_t segments = count / 4;
    CONTOUR* c = new (std::nothrow) CONTOUR();
    if (!c)
        return false;
    c->points = AllocPoints(segments + 1);
    if (!c->points) {
        delete c;
        return false;
    }
    c->count = segments + 1;
    for (int32_t s = 0; s < segments; ++s) {
        c->points[s] = {ints[4 * s], ints[4 * s + 1]};
        if (c->kind != 'g')
            GrowBounds(layer, ints[4 * s], ints[4 * s + 1]);
    }
    c->points[segments] = {ints[4 * segments - 2], ints[4 * segments - 1]};
    // A closed chain therefore stores its first point twice, at both ends; RemoveDuplicatePoints
    // later drops one of them.
    c->closed = SamePoint(c->points[segments], c->points[0]) ? 1 : 0;
    c->layer = layer;
    LinkAtTail(layer, c);
    return true;
}

// Walks the segments once, taking the longest connected run at each position, or else a stretch of
// loose segments. Ints beyond the last full group of four are ignored. Polylines receive the ints
// unchanged, so a joint inside an open run appears twice in its data. On false, what was added
// before stays in the list.
bool AddSegments(int32_t count, const int32_t* ints, LIST_CONTOUR* list, int16_t value)
{
    if (!ints || count < 4)
        return true;
    const int32_t segments = count / 4;
    // Valid only for s of 1 or more, as it reads the two ints before the segment.
    const auto connects = [&](int32_t s) { // segment s starts where s - 1 ends
        return ints[4 * s] == ints[4 * s - 2] && ints[4 * s + 1] == ints[4 * s - 1];
    };
    int32_t s = 0;
    while (s < segments) {
        int32_t end = s + 1;
        while (end < segments && connects(end))
            ++end;
        if (end - s >= 2) {
            // The end of the run's last segment is compared with the start of its first.
            const bool closed = ints[4 * end - 2] == ints[4 * s] && ints[4 * end - 1] == ints[4 * s + 1];
            if (closed) {
                if (!AddSegmentChain(4 * (end - s), &list->contours, ints + 4 * s))
                    return false;
            } else if (!AddPolyline(&list->polylines, ints + 4 * s, 4 * (end - s), value)) {
                return false;
            }
            s = end;
            continue;
        }
        // Loose segments up to the next connected run.
        end = s + 1;
        // Stops at a segment that the following one connects to, so that the run is left whole for
        // the next round. With segments 0 and 1 loose and 3 starting where 2 ends, end stops at 2
        // and segments 0 and 1 form one polyline.
        while (end < segments && !(end + 1 < segments && connects(end + 1)))
            ++end;
        if (!AddPolyline(&list->polylines, ints + 4 * s, 4 * (end - s), value))
            return false;
        s = end;
    }
    return true;
}

void RemoveSinglePointContours(CONTOUR_LAYER* layer)
{
    RemoveContoursIf(layer, [](const CONTOUR* c) { return c->count <= 1; });
}

// Drops points equal to their direct predecessor; equal points further apart stay. Contours of one
// point or none are removed before, so that points[n - 1] exists, and again after, as dropping
// points can create new ones.
void RemoveDuplicatePoints(CONTOUR_LAYER* layer)
{
    RemoveSinglePointContours(layer);
    for (CONTOUR* c = layer->head; c; c = c->next) {
        const int32_t n = c->count;
        // In a closed contour the last point precedes the first. The closed list A, B, C, A thus
        // loses its leading A and becomes B, C, A. An open contour always keeps its first point.
        CONTOUR_POINT previous = c->closed ? c->points[n - 1] : CONTOUR_POINT{};
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i) {
            const CONTOUR_POINT p = c->points[i];
            const bool duplicate = (i > 0 || c->closed) && SamePoint(p, previous);
            // Set from every point read, not only from those kept, so a run of equal points leaves
            // one.
            previous = p;
            if (!duplicate)
                c->points[kept++] = p;
        }
        if (kept == n)
            continue;
        c->count = kept;
        // Happens when all points of a closed contour are equal. It is handled apart because
        // realloc with size 0 has no dependable result.
        if (kept == 0) {
            std::free(c->points);
            c->points = nullptr;
        } else if (void* smaller = std::realloc(c->points, size_t(kept) * sizeof(CONTOUR_POINT))) {
            // If shrinking fails, the old block is still valid and merely larger than needed, so
            // the contour keeps it.
            c->points = static_cast<CONTOUR_POINT*>(smaller);
        }
    }
    RemoveSinglePointContours(layer);
}

// The contour is untouched when this fails, because the new array is obtained before the old one
// is freed. When growing, the added points are uninitialised and must be filled by the caller.
// Layer bounds are not updated.
bool ResizeContour(int32_t count, CONTOUR* contour)
{
    if (count < 0)
        return false;
    CONTOUR_POINT* points = AllocPoints(count);
    if (count > 0 && !points)
        return false;
    const int32_t keep = std::min(count, contour->count);
    if (keep > 0)
        std::memcpy(points, contour->points, size_t(keep) * sizeof(CONTOUR_POINT));
    std::free(contour->points);
    contour->points = points;
    contour->count = count;
    return true;
}

// Toggles the flag along with the order of points, so a flag that was right before stays right.
void ReverseContour(CONTOUR* contour)
{
    contour->clockwise = contour->clockwise ? 0 : 1;
    std::reverse(contour->points, contour->points + std::max(contour->count, 0));
}

bool IsClockwise(const CONTOUR* contour)
{
    if (!contour || contour->count <= 2)
        return true;
    // One product can reach about 2 to the power 64, since a difference and a sum of two 32-bit
    // values each need up to 33 bits. That exceeds int64_t, hence the wider type.
    __int128 sum = 0;
    const CONTOUR_POINT* p = contour->points;
    for (int32_t i = 0; i < contour->count; ++i) {
        const CONTOUR_POINT& a = p[i];
        const CONTOUR_POINT& b = p[(i + 1) % contour->count];
        // The sum is twice the signed area. The square (0,0), (0,1), (1,1), (1,0) adds 0, 1 * 2, 0
        // and -1 * 0, which gives 2 and so clockwise with y pointing up.
        sum += __int128(int64_t(b.x) - a.x) * (int64_t(a.y) + b.y);
    }
    return sum >= 0;
}

// Open contours keep whatever flag they had.
void ComputeOrientations(CONTOUR_LAYER* layer)
{
    for (CONTOUR* c = layer->head; c; c = c->next)
        if (c->closed)
            c->clockwise = IsClockwise(c) ? 1 : 0;
}

// The intersection must lie within both the edge's box and the segment's box, bounds included. A
// segment through a shared corner is therefore counted for both edges that meet there.
int32_t CountSegmentCrossings(const CONTOUR* contour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!contour || contour->count < 2)
        return 0;
    const int32_t sMinX = std::min(x0, x1), sMaxX = std::max(x0, x1);
    const int32_t sMinY = std::min(y0, y1), sMaxY = std::max(y0, y1);
    int32_t cMinX = INT32_MAX, cMinY = INT32_MAX, cMaxX = INT32_MIN, cMaxY = INT32_MIN;
    for (int32_t i = 0; i < contour->count; ++i) {
        cMinX = std::min(cMinX, contour->points[i].x);
        cMaxX = std::max(cMaxX, contour->points[i].x);
        cMinY = std::min(cMinY, contour->points[i].y);
        cMaxY = std::max(cMaxY, contour->points[i].y);
    }
    // Boxes that do not touch rule out any crossing, which saves the work per edge.
    if (cMinX > sMaxX || cMaxX < sMinX || cMinY > sMaxY || cMaxY < sMinY)
        return 0;
    int32_t crossings = 0;
    for (int32_t i = 0; i < contour->count; ++i) {
        const CONTOUR_POINT& a = contour->points[i];
        const CONTOUR_POINT& b = contour->points[(i + 1) % contour->count];
        const int32_t eMinX = std::min(a.x, b.x), eMaxX = std::max(a.x, b.x);
        const int32_t eMinY = std::min(a.y, b.y), eMaxY = std::max(a.y, b.y);
        if (eMinX > sMaxX || eMaxX < sMinX || eMinY > sMaxY || eMaxY < sMinY)
            continue;
        const CONTOUR_POINT x = LineIntersection(a.x, a.y, b.x, b.y, x0, y0, x1, y1);
        if (x.x >= eMinX && x.x <= eMaxX && x.y >= eMinY && x.y <= eMaxY && x.x >= sMinX && x.x <= sMaxX &&
            x.y >= sMinY && x.y <= sMaxY)
            ++crossings;
    }
    return crossings;
}

namespace {

// One crossing of a scan line: the line's number, the position along it, the contour.
struct ScanCrossing {
    uint32_t line;
    int64_t at;
    uint32_t contour;
};

// The scan-line classification over one axis; `across` is the coordinate the scan lines
// are placed along (x for vertical lines). Crossings are appended, then sorted once.
template <bool Vertical>
bool ClassifyContours(CONTOUR_LAYER* layer)
{
    const auto across = [](const CONTOUR_POINT& p) { return int64_t(Vertical ? p.x : p.y); };
    std::vector<CONTOUR*> closed;
    // Open contours take no part in the scan and keep their outer flag.
    for (CONTOUR* c = layer->head; c; c = c->next)
        if (c->closed && c->count > 0)
            closed.push_back(c);
    // A lone contour lies inside nothing, so it is outer without scanning; here it need not be
    // closed.
    if (layer->count == 1) {
        if (layer->head)
            layer->head->outer = 1;
        return true;
    }
    // 1. One scan position per closed contour, from its first edge wider than 2.
    std::vector<int64_t> lines;
    bool havePrevious = false;
    int64_t previousPosition = 0;
    for (const CONTOUR* c : closed) {
        bool found = false;
        for (int32_t i = 0; i < c->count && !found; ++i) {
            const int64_t a = across(c->points[i]);
            const int64_t b = across(c->points[(i + 1) % c->count]);
            // Near-parallel edges are passed over, as they leave too little room for a line
            // between their ends.
            if (std::llabs(b - a) <= 2)
                continue;
            found = true;
            int64_t middle = (a + b) / 2;
            if (middle == 0) {
                if (!Vertical)
                    break; // the horizontal lines take no line at 0
                middle = 1;
            }
            lines.push_back(middle);
            previousPosition = middle;
            havePrevious = true;
        }
        // A contour without a wide enough edge repeats the last position. The repeated line is
        // read again below and so counts more than once in the sums.
        if (!found && havePrevious)
            lines.push_back(previousPosition);
    }
    std::sort(lines.begin(), lines.end());
    // Without any line the outer flags stay as they were.
    if (lines.empty())
        return true;

    // 2. Crossings of every closed contour's edges with the lines.
    std::vector<ScanCrossing> crossings;
    for (uint32_t ci = 0; ci < closed.size(); ++ci) {
        const CONTOUR* c = closed[ci];
        const int32_t n = c->count;
        // Starts as the direction of the last edge not parallel to the lines, so that the corner
        // at point 0 is judged like every other corner.
        int direction = 0;
        for (int32_t i = n - 1; i >= 0 && direction == 0; --i) {
            const int64_t a = across(c->points[i]), b = across(c->points[(i + 1) % n]);
            direction = b > a ? 1 : (b < a ? -1 : 0);
        }
        for (int32_t i = 0; i < n; ++i) {
            const CONTOUR_POINT& p = c->points[i];
            const CONTOUR_POINT& q = c->points[(i + 1) % n];
            const int64_t a = across(p), cEnd = across(q);
            if (a == cEnd)
                continue; // parallel to the lines
            const int d = cEnd > a ? 1 : -1;
            // True where the contour turns back at this edge's start. For positions 0, 5, 0 and a
            // line at 5, the rising edge excludes its end and the falling edge skips its start, so
            // the touched tip gives no crossing. A contour passing straight through a corner is
            // counted once.
            const bool skipStart = d != direction;
            direction = d;
            float slope = 0, intercept = 0;
            bool straight = false;
            if (Vertical) {
                // The divisor is not zero, because edges with equal x were skipped above as
                // parallel.
                slope = float(p.y - int64_t(q.y)) / float(p.x - int64_t(q.x));
                intercept = float(p.y) - float(p.x) * slope;
            } else if (std::fabs(double(q.x) - double(p.x)) < 0.00034526698) {
                // A vertical edge has no finite slope, and it meets every horizontal line at its
                // own x.
                straight = true;
            } else {
                // This slope is never zero, since edges with equal y were skipped, so dividing by
                // it below is possible.
                slope = float(int64_t(q.y) - p.y) / float(int64_t(q.x) - p.x);
                intercept = float(p.y) - float(p.x) * slope;
            }
            // Lines with a <= line < c (towards larger), c < line <= a (towards smaller).
            auto first = d > 0 ? std::lower_bound(lines.begin(), lines.end(), a)
                               : std::upper_bound(lines.begin(), lines.end(), cEnd);
            auto last = d > 0 ? std::lower_bound(lines.begin(), lines.end(), cEnd)
                              : std::upper_bound(lines.begin(), lines.end(), a);
            for (auto it = first; it != last; ++it) {
                if (skipStart && *it == a)
                    continue;
                int64_t at;
                if (Vertical)
                    at = RoundHalfAway(double(intercept + slope * float(*it)));
                else if (straight)
                    at = p.x;
                else
                    at = RoundHalfAway(double((float(*it) - intercept) / slope));
                crossings.push_back({uint32_t(it - lines.begin()), at, ci});
            }
        }
    }
    // Groups the crossings by line and orders them along it. The stable sort keeps ties in contour
    // order, which makes the result repeatable.
    std::stable_sort(crossings.begin(), crossings.end(), [](const ScanCrossing& l, const ScanCrossing& r) {
        return l.line != r.line ? l.line < r.line : l.at < r.at;
    });

    // 3. Each line read both ways: the first crossing of a contour adds the running sign.
    std::vector<int64_t> sums(closed.size(), 0);
    // Holds the number of the last reading that met each contour. Readings count from 1, so 0
    // means not met yet, and nothing has to be cleared between readings.
    std::vector<uint32_t> seen(closed.size(), 0);
    uint32_t reading = 0;
    for (size_t begin = 0; begin < crossings.size();) {
        size_t end = begin;
        while (end < crossings.size() && crossings[end].line == crossings[begin].line)
            ++end;
        // The sign flips at each crossing, so it is positive after an even number of them. With an
        // outer contour at 0 and 10 and a hole at 3 and 7, either direction gives the outer +1 and
        // the hole -1, hence sums of 2 and -2.
        for (int pass = 0; pass < 2; ++pass) {
            ++reading;
            int sign = 1;
            for (size_t k = 0; k < end - begin; ++k) {
                const ScanCrossing& x = crossings[pass == 0 ? begin + k : end - 1 - k];
                if (seen[x.contour] != reading) {
                    seen[x.contour] = reading;
                    sums[x.contour] += sign;
                }
                sign = -sign;
            }
        }
        begin = end;
    }
    // A contour that no line crossed has the sum 0 and counts as outer.
    for (uint32_t ci = 0; ci < closed.size(); ++ci)
        closed[ci]->outer = sums[ci] >= 0 ? 1 : 0;
    return true;
}

} // namespace

bool ClassifyContoursVertical(CONTOUR_LAYER* layer)
{
    return ClassifyContours<true>(layer);
}

bool ClassifyContoursHorizontal(CONTOUR_LAYER* layer)
{
    return ClassifyContours<false>(layer);
}

int32_t TruncateContourCoordinate(double v)
{
    int32_t out = 0;
    TruncateToInt32(v, out);
    return out;
}

// The old contents are freed first. On false the layer keeps the contours converted so far, with
// the last one complete.
bool BorderToContourLayer(const MIntBorder& border, CONTOUR_LAYER* layer)
{
    ClearContourLayer(layer);
    for (const MIntBorderContour* bc = border.head; bc; bc = bc->next) {
        CONTOUR* c = AppendContour(layer, int32_t(bc->pointCount), bc->closed != 0);
        if (!c)
            return false;
        const MIntBorderPoint* p = bc->head;
        for (uint32_t i = 0; i < bc->pointCount; ++i, p = p->next)
            c->points[i] = {p->x, p->y};
        c->outer = c->clockwise = bc->outer ? 1 : 0;
        c->kind = bc->spare;
        c->tag = bc->group;
        // Comes last because AppendContour leaves the bounds alone and the kind and points must be
        // filled in before they can be measured.
        GrowByContour(layer, c);
    }
    return true;
}

void ContourLayerToBorder(MIntBorder& border, const CONTOUR_LAYER* layer)
{
    border.DeleteAllContours();
    for (const CONTOUR* c = layer->head; c; c = c->next) {
        MIntBorderContour* bc = border.AddContour();
        for (int32_t i = 0; i < c->count; ++i)
            bc->AddPoint(nullptr, c->points[i].x, c->points[i].y);
        bc->outer = c->outer ? 1 : 0;
        bc->closed = c->closed ? 1 : 0;
        bc->spare = c->kind;
        // Only the low byte of the tag fits the border's group.
        bc->group = uint8_t(c->tag & 0xFF);
        if (bc->closed) {
            // Direction is measured from the points rather than taken from the layer's clockwise
            // flag, so a stale flag does no harm. Open contours are never reversed.
            const bool clockwise = bc->GetArea() > 0;
            if (bc->outer != 0 ? !clockwise : clockwise)
                bc->Reverse();
        }
    }
}

// The caller must fill the points and then grow the bounds, which are not touched here.
CONTOUR* AppendContour(CONTOUR_LAYER* layer, int32_t count, bool closed)
{
    if (count < 0)
        return nullptr;
    CONTOUR* c = new (std::nothrow) CONTOUR();
    if (!c)
        return nullptr;
    if (count > 0) {
        c->points = AllocPoints(count);
        if (!c->points) {
            delete c;
            return nullptr;
        }
    }
    c->count = count;
    c->closed = closed ? 1 : 0;
    c->layer = layer;
    LinkAtTail(layer, c);
    return c;
}

// ---- exact fractions ----

uint64_t Gcd64(int64_t a, int64_t b)
{
    // Negating in unsigned arithmetic also covers the lowest int64_t value, whose magnitude has no
    // signed form.
    uint64_t x = a < 0 ? 0 - uint64_t(a) : uint64_t(a);
    uint64_t y = b < 0 ? 0 - uint64_t(b) : uint64_t(b);
    while (y != 0) {
        const uint64_t r = x % y;
        x = y;
        y = r;
    }
    return x;
}

int CompareFractions(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    // a/b = q + r/b against c/d = q + s/d compares as d/s against b/r: one continued
    // fraction step, with the fractions' places exchanged.
    for (;;) {
        // Two infinite fractions compare equal. After a step, a zero here means that a division
        // came out even: 2/1 against 5/2 becomes 2/1 against 1/0, and the result is -1.
        if (b == 0)
            return d != 0 ? 1 : 0;
        if (d == 0)
            return -1;
        const uint64_t q1 = a / b, q2 = c / d;
        if (q1 != q2)
            return q1 < q2 ? -1 : 1;
        const uint64_t r = a % b, s = c % d;
        // For 7/3 against 5/2 both quotients are 2 and both remainders 1, so the next round
        // compares 2/1 with 3/1 and returns -1. The denominators shrink with each step, which ends
        // the loop.
        a = d;
        c = b;
        const uint64_t nb = s, nd = r;
        b = nb;
        d = nd;
    }
}

// ---- single-precision 2D helpers ----

float PointDistance(MFloatPoint2 a, MFloatPoint2 b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool PointBetween(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

void LineCoefficients(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float& slope, float& intercept, bool& yOfX,
                      float& angle)
{
    const float dx = float(int64_t(x1) - x0), dy = float(int64_t(y1) - y0);
    angle = std::atan2(dy, dx);
    // Dividing by the larger difference keeps the slope within -1 to 1. A tie goes to y over x,
    // provided the points differ.
    yOfX = std::fabs(dy) < std::fabs(dx) || (std::fabs(dy) == std::fabs(dx) && dx != 0);
    if (yOfX) {
        slope = dy / dx;
        intercept = float(y0) - slope * float(x0);
    } else if (dy != 0) {
        slope = dx / dy;
        intercept = float(x0) - slope * float(y0);
    } else {
        // Both points coincide; the result is a horizontal line through them, without a division
        // by zero.
        slope = 0;
        intercept = float(y0);
        yOfX = true;
    }
}

CONTOUR_POINT LineIntersection(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                               int32_t y3)
{
    const bool v1 = x0 == x1, v2 = x2 == x3;
    if (v1 && v2)
        return {0, 0};
    float x, y;
    // Subtracts in 64 bits, as the difference of two int32_t values may not fit in 32.
    const auto slopeOf = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        return float(int64_t(by) - ay) / float(int64_t(bx) - ax);
    };
    // A vertical line has no slope, so its x is inserted into the other line's equation.
    if (v1) {
        const float m = slopeOf(x2, y2, x3, y3);
        x = float(x0);
        y = float(y2) + m * (x - float(x2));
    } else if (v2) {
        const float m = slopeOf(x0, y0, x1, y1);
        x = float(x2);
        y = float(y0) + m * (x - float(x0));
    } else {
        const float m1 = slopeOf(x0, y0, x1, y1), m2 = slopeOf(x2, y2, x3, y3);
        if (m1 == m2)
            return {0, 0};
        const float b1 = float(y0) - m1 * float(x0), b2 = float(y2) - m2 * float(x2);
        x = (b2 - b1) / (m1 - m2);
        y = m1 * x + b1;
    }
    int32_t rx = 0, ry = 0;
    RoundToInt32(double(x), rx);
    RoundToInt32(double(y), ry);
    return {rx, ry};
}

MFloatPoint2 PerpendicularFoot(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b)
{
    // These two cases give the foot exactly, and they also catch a equal to b, so the division
    // below never has a zero length to divide by.
    if (a.x == b.x)
        return {a.x, p.y};
    if (a.y == b.y)
        return {p.x, a.y};
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {a.x + t * dx, a.y + t * dy};
}

// The foot may lie beyond the ends of the segment, in which case the nearer end gives the
// distance. That also covers a segment shrunk to one point.
float PointSegmentDistance(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b)
{
    const MFloatPoint2 foot = PerpendicularFoot(p, a, b);
    if (PointBetween(foot, a, b))
        return PointDistance(p, foot);
    return std::min(PointDistance(p, a), PointDistance(p, b));
}

// ---- integer plane helpers ----

MIntPlane PlaneThroughPointWithNormal(const int32_t point[3], const int32_t n0[3], const int32_t n1[3])
{
    MIntPlane pl;
    pl.a = double(n1[0]) - n0[0];
    pl.b = double(n1[1]) - n0[1];
    pl.c = double(n1[2]) - n0[2];
    pl.d = pl.a * point[0] + pl.b * point[1] + pl.c * point[2];
    return pl;
}

// The normal is q - p and d is its product with the midpoint. For p = (0,0,0) and q = (4,0,0) this
// gives a = 4 and d = 4 * 2 = 8, the plane x = 2.
MIntPlane BisectorPlane(const int32_t p[3], const int32_t q[3])
{
    MIntPlane pl;
    pl.a = double(q[0]) - p[0];
    pl.b = double(q[1]) - p[1];
    pl.c = double(q[2]) - p[2];
    pl.d = pl.a * ((double(p[0]) + q[0]) / 2) + pl.b * ((double(p[1]) + q[1]) / 2) + pl.c * ((double(p[2]) + q[2]) / 2);
    return pl;
}

// Three points on one line give a zero normal and d = 0, which describes no plane; callers must
// supply points that span one.
MIntPlane PlaneThroughPoints(const int32_t p[3], const int32_t q[3], const int32_t r[3])
{
    const double ux = double(q[0]) - p[0], uy = double(q[1]) - p[1], uz = double(q[2]) - p[2];
    const double vx = double(r[0]) - p[0], vy = double(r[1]) - p[1], vz = double(r[2]) - p[2];
    MIntPlane pl;
    pl.a = uy * vz - uz * vy;
    pl.b = uz * vx - ux * vz;
    pl.c = ux * vy - uy * vx;
    pl.d = pl.a * p[0] + pl.b * p[1] + pl.c * p[2];
    return pl;
}

void IntersectThreePlanes(const MIntPlane& p, const MIntPlane& q, const MIntPlane& r, int32_t out[3])
{
    const auto det3 = [](double a1, double b1, double c1, double a2, double b2, double c2, double a3, double b3,
                         double c3) {
        return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
    };
    double det = det3(p.a, p.b, p.c, q.a, q.b, q.c, r.a, r.b, r.c);
    // Avoids dividing by zero when the planes have no single common point. The output is then no
    // intersection, and the caller is not told.
    if (det == 0)
        det = 1;
    const double x = det3(p.d, p.b, p.c, q.d, q.b, q.c, r.d, r.b, r.c) / det;
    const double y = det3(p.a, p.d, p.c, q.a, q.d, q.c, r.a, r.d, r.c) / det;
    const double z = det3(p.a, p.b, p.d, q.a, q.b, q.d, r.a, r.b, r.d) / det;
    RoundToInt32(x, out[0]);
    RoundToInt32(y, out[1]);
    RoundToInt32(z, out[2]);
}
