/*
 * Text is drawn through GDI, turned into integer contours and, when a mesh is given, raised into a
 * closed solid. CreateRaisedText runs the whole path: CreateTextOutline draws and scales,
 * NormaliseTextOutline orients and unites, RaiseTextOutline triangulates and extrudes. Each
 * drawing empties the border first, so later steps get whatever the last drawing left there, and
 * the size search is arranged around that. Raising needs a normalised outline, because the hole
 * merge and the facing of the triangles both depend on the direction of the contours.
 */
#include "kernel/modelling/lettering/TextOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/modelling/MStlBaseOperatorExtrude.h"
#include "kernel/modelling/lettering/GdiPathContours.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/MEarClipping.h"
#include "platform/win/gdi/GdiPath.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace text_outline_detail {

// The font sizes between which FillTextOutline searches. The first size it tries is (10 + 10000) /
// 2 = 5005.
constexpr int kSmallestSize = 10;
constexpr int kLargestSize = 10000;
// The share of too-long segments below which a font size is fine enough.
constexpr double kLongSegmentShare = 0.15;

// Tested before a double is cast to int32_t, since casting a value out of range is undefined. NaN
// fails both comparisons and so does not fit.
bool FitsInt32(double v) { return v >= double(INT32_MIN) && v <= double(INT32_MAX); }

// Points form a ring, so the walk ends by count and not at a null link. The count is read again on
// each turn: the callback may change coordinates but must not add or remove points.
template <class F>
void ForEachPoint(MIntBorder& border, F&& f)
{
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            f(*p);
    }
}

double SegmentLength(const MIntBorderPoint& a, const MIntBorderPoint& b)
{
    // Widened before subtracting, because the difference of two 32-bit coordinates can need 33
    // bits.
    return std::hypot(double(int64_t(b.x) - a.x), double(int64_t(b.y) - a.y));
}

// The share of segments (each contour's closing one included) longer than `limit`.
double LongSegmentShare(const MIntBorder& border, int32_t limit)
{
    uint64_t segments = 0, longOnes = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            ++segments;
            // Strictly longer: a segment of exactly `limit` is fine and will not be split later
            // either. The closing segment of a contour that repeats its first point has length 0
            // and counts as a short one.
            longOnes += SegmentLength(*p, *MIntBorderContour::Next(p)) > double(limit);
        }
    }
    // A border without segments answers 0, which the size search takes as fine enough.
    return segments ? double(longOnes) / double(segments) : 0.0;
}

// Every point scaled by `factor` (truncated towards zero), then moved so that the smallest
// x and y become 0. False, with the border left as it was, where a point would leave the
// 32-bit range.
bool ScaleToOrigin(MIntBorder& border, double factor)
{
    // The first pass only measures, so that a refusal can still leave the border untouched. With y
    // from -50 to 250 and a factor of 0.5 the box runs from -25 to 125, and the second pass moves
    // it to 0 to 150.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    ForEachPoint(border, [&](const MIntBorderPoint& p) {
        const double x = std::trunc(p.x * factor), y = std::trunc(p.y * factor);
        lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    });
    // The box is still inside out when the border has no points; there is nothing to move, and
    // that counts as success.
    if (!(lo[0] <= hi[0]))
        return true;
    // After the move the smallest coordinate is 0 and the largest is hi - lo, so the extent has to
    // fit as well as the low corner.
    if (!std::isfinite(factor) || !FitsInt32(lo[0]) || !FitsInt32(lo[1]) || !FitsInt32(hi[0] - lo[0]) ||
        !FitsInt32(hi[1] - lo[1]))
        return false;
    ForEachPoint(border, [&](MIntBorderPoint& p) {
        // The truncation must be the same as in the measuring pass, or the smallest point would
        // not land exactly on 0.
        p.x = int32_t(std::trunc(p.x * factor) - lo[0]);
        p.y = int32_t(std::trunc(p.y * factor) - lo[1]);
    });
    return true;
}

// Segments longer than `limit` get n - 1 points at k / n of their way, n = ceil(length / limit).
void SplitLongSegments(MIntBorder& border, int32_t limit)
{
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        // Taken before the loop, because each insertion raises pointCount; only the original
        // segments are to be walked.
        const uint32_t count = c->pointCount;
        for (uint32_t i = 0; i < count; ++i) {
            MIntBorderPoint* q = MIntBorderContour::Next(p);
            const double length = SegmentLength(*p, *q);
            if (length > double(limit)) {
                // With a limit of 42, a segment from (0, 0) to (100, 0) gives n = ceil(2.38) = 3
                // and new points at x = 33 and x = 66.
                const int64_t n = int64_t(std::ceil(length / double(limit)));
                MIntBorderPoint* after = p;
                for (int64_t k = 1; k < n; ++k) {
                    MIntBorderPoint made{};
                    const double f = double(k) / double(n);
                    made.x = int32_t(std::trunc(p->x + (double(q->x) - p->x) * f));
                    made.y = int32_t(std::trunc(p->y + (double(q->y) - p->y) * f));
                    // Moving `after` along keeps the new points in order of travel; inserting each
                    // one behind p would reverse them.
                    after = c->InsertPointAfter(made, after);
                }
            }
            p = q;
        }
    }
}

// A memory context for the drawings of one job, deleted with it.
struct MemoryContext {
    // The handle may be null when creation fails; DrawTextOutline refuses a null context, so the
    // failure comes out as a failed drawing.
    MemoryContext() : dc(CreateCompatibleDC(nullptr)) {}
    ~MemoryContext()
    {
        if (dc)
            DeleteDC(dc);
    }
    HDC dc;
};

// Hole contours join the outer contour that holds them most closely; the owner's number is
// kept in the contours' user values for the ear clipping's hole merge.
void NumberOwners(MIntBorder& border)
{
    struct Box {
        int32_t lo[2], hi[2];
        bool Holds(const Box& o) const
        {
            return lo[0] <= o.lo[0] && lo[1] <= o.lo[1] && hi[0] >= o.hi[0] && hi[1] >= o.hi[1];
        }
    };
    const auto boxOf = [](const MIntBorderContour& c) {
        // Starts inside out, so the first point sets all four limits.
        Box b{{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
        const MIntBorderPoint* p = c.head;
        for (uint32_t i = 0; i < c.pointCount; ++i, p = MIntBorderContour::Next(p)) {
            b.lo[0] = std::min(b.lo[0], p->x), b.hi[0] = std::max(b.hi[0], p->x);
            b.lo[1] = std::min(b.lo[1], p->y), b.hi[1] = std::max(b.hi[1], p->y);
        }
        return b;
    };
    struct Outer {
        MIntBorderContour* contour;
        Box box;
        double area;
    };
    std::vector<Outer> outers;
    int32_t number = 0;
    for (MIntBorderContour* c = border.head; c; c = c->next)
        if (c->outer) {
            c->userValue = number++;
            // The sign of the area follows the direction of the contour; only its size matters for
            // finding the closest holder.
            outers.push_back({c, boxOf(*c), std::fabs(c->GetArea())});
        }
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        if (c->outer)
            continue;
        // Outer contours are numbered from 0, so a hole left at -1 matches none of them in the
        // triangulation.
        c->userValue = -1;
        const Box box = boxOf(*c);
        double best = INFINITY;
        for (const Outer& o : outers) {
            // Only an outer smaller than the best so far is worth testing. With holders of area
            // 900 and 100 the hole ends with the 100 one in either order: it replaces 900 when it
            // comes second, and 900 is skipped when it comes second. The box test spares the
            // costlier point test.
            if (o.area >= best || !o.box.Holds(box))
                continue;
            // A point of the hole off the outer ring decides; a hole lying wholly on the
            // ring is held by nothing.
            const MIntBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
                const int inside = o.contour->ContainsPoint(p->x, p->y);
                if (inside == 0)
                    continue;
                if (inside == 1) {
                    best = o.area;
                    c->userValue = o.contour->userValue;
                }
                break;
            }
        }
    }
}

} // namespace text_outline_detail

using namespace text_outline_detail;

int RaiseTextOutline(const MIntBorder& outline, MStlBase& mesh, int32_t height)
{
    // Refused before the mesh is touched.
    if (height <= 0)
        return kTextOutlineExtrusionFailed;
    // Worked on as a copy, because the user values and the point data are overwritten below while
    // the caller's outline is const.
    MIntBorder work;
    work.CopyFrom(outline);
    for (MIntBorderContour* c = work.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        // The mesh point travels through the triangulation as the payload of its border point, so
        // the triangles come back naming mesh points directly and neighbours share their corners.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            p->data = mesh.AddPoint(p->x, p->y, 0);
    }
    NumberOwners(work);
    const auto triangles =
        Triangulate(work, [](const MIntBorderContour& o, const MIntBorderContour& h) { return o.userValue == h.userValue; });
    // Leaves before a surface is created, so an empty outline adds no empty named surfaces.
    if (triangles.empty())
        return kTextOutlineDone;
    MStlSurfaceList& root = mesh.GetSurfaceList();
    MStlSurface* face = root.NewSurface();
    face->SetName(L"Text");
    // The ears run clockwise seen from above, with the contours: turned to face upwards.
    std::vector<MPayloadTriangle<void*>> made;
    // Keeps just the triangles the mesh accepted, so that the bottom gets exactly the counterparts
    // of the top ones.
    made.reserve(triangles.size());
    for (const auto& t : triangles) {
        auto* a = static_cast<MStlPoint*>(t[0]);
        auto* b = static_cast<MStlPoint*>(t[1]);
        auto* c = static_cast<MStlPoint*>(t[2]);
        if (mesh.AddTriangle(a, c, b, face))
            made.push_back(t);
    }
    MStlBaseOperatorExtrude extrude;
    extrude.SetMesh(&mesh);
    extrude.AddSurface(face);
    // The height arrives in internal units and is divided down for the operator; the check after
    // the run compares in internal units again.
    extrude.topDistance = double(height) / StdBase::MInternalUnits::Get();
    if (!extrude.Run())
        return kTextOutlineExtrusionFailed;
    // Every top corner must have reached the height, or the walls stand on nothing.
    for (MStlTriangle* t = face->GetTriangles().GetHead(); t; t = t->Next())
        for (const MStlPoint* p : t->points)
            if (p->z != height)
                return kTextOutlineExtrusionFailed;
    MStlSurface* bottom = root.NewSurface();
    bottom->SetName(L"Bottom plane");
    // The corners keep their original order here, the reverse of the top face, so the bottom faces
    // downwards.
    for (const auto& t : made)
        mesh.AddTriangle(static_cast<MStlPoint*>(t[0]), static_cast<MStlPoint*>(t[1]), static_cast<MStlPoint*>(t[2]),
                         bottom);
    mesh.UpdateSurfaceBorders(true);
    return kTextOutlineDone;
}

bool DrawTextOutline(HDC dc, MIntBorder& border, const std::wstring& text, int size, const TextOutlineSettings& font,
                     int64_t& height)
{
    // Set before the first return, so every failure reports -1 and an empty border.
    height = -1;
    border.DeleteAllContours();
    if (!dc)
        return false;
    HFONT made = CreateFontW(size, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                             font.strikeOut, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, font.fontName.c_str());
    if (!made)
        return false;
    HGDIOBJ oldFont = SelectObject(dc, made);
    // In opaque mode GDI adds the character boxes to the path of the text; transparent mode leaves
    // the letter shapes alone.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    BeginPath(dc);
    RECT box{0, 0, 0, 0};
    const int length = int(std::min<size_t>(text.size(), INT_MAX));
    // DT_CALCRECT only sizes the box and draws nothing. The second call needs that box, as flags
    // such as centring align the text within it.
    DrawTextW(dc, text.c_str(), length, &box, DT_NOPREFIX | DT_CALCRECT);
    DrawTextW(dc, text.c_str(), length, &box, font.textFormat | DT_NOPREFIX);
    bool drawn = EndPath(dc) != FALSE;
    if (drawn) {
        // Turns the curves into straight segments at a tolerance in device units. A larger font
        // therefore gets more segments per curve, which is what the size search makes use of.
        FlattenPath(dc);
        // With a size of 0 GetPath returns just the number of points, which sizes both arrays for
        // the second call.
        const int n = GetPath(dc, nullptr, nullptr, 0);
        drawn = n > 0;
        if (drawn) {
            std::vector<POINT> points(static_cast<size_t>(n));
            std::vector<BYTE> types(static_cast<size_t>(n));
            drawn = GetPath(dc, points.data(), types.data(), n) == n &&
                    lettering::AppendGdiPath(points.data(), types.data(), n, 5, border,
                                             [](MIntBorderContour& c, double x, double y) {
                                                 // Ten units a path unit, y turned to grow upwards.
                                                 const double ox = std::trunc(10 * x), oy = std::trunc(-10 * y);
                                                 if (!FitsInt32(ox) || !FitsInt32(oy))
                                                     return false;
                                                 c.AddPoint(nullptr, int32_t(ox), int32_t(oy));
                                                 return true;
                                             });
        }
    }
    // Run on success and failure alike, so the next drawing in the same context starts without a
    // leftover path.
    AbortPath(dc);
    SetBkMode(dc, oldMode);
    // The font has to be deselected before it is deleted; GDI does not delete an object that is
    // still selected into a context.
    SelectObject(dc, oldFont);
    DeleteObject(made);
    if (!drawn) {
        border.DeleteAllContours();
        return false;
    }
    // 64 bits, since the extent between two 32-bit values can exceed 32 bits.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    ForEachPoint(border, [&](const MIntBorderPoint& p) {
        lo = std::min<int64_t>(lo, p.y);
        hi = std::max<int64_t>(hi, p.y);
    });
    // A flat outline gives 0 and still counts as drawn; callers that scale by the height must
    // reject 0 themselves.
    height = lo <= hi ? hi - lo : -1;
    return height >= 0;
}

namespace text_outline_detail {

int FillTextOutline(TextOutlineJob& job);

} // namespace text_outline_detail

int CreateTextOutline(TextOutlineJob& job)
{
    // The border is emptied for the drawing failure only. That code comes after the null check, so
    // the border exists; a bad segment length returns before drawing and leaves earlier contours
    // in place.
    const int code = FillTextOutline(job);
    // A failed drawing leaves no half-scaled contours behind.
    if (code == kTextOutlineDrawingFailed)
        job.border->DeleteAllContours();
    return code;
}

int text_outline_detail::FillTextOutline(TextOutlineJob& job)
{
    if (!job.border)
        return kTextOutlineNoBorder;
    if (job.segmentLength <= 0)
        return kTextOutlineBadSegmentLength;
    MemoryContext context;
    const TextOutlineSettings& font = job;
    MIntBorder& border = *job.border;
    if (job.height == -1 && job.referenceHeight == -1) {
        job.height = 10000;
    } else if (job.height == -1) {
        int64_t whole = -1, o = -1;
        // Both texts are measured at the largest size, where rounding weighs least. The "o"
        // replaces the text in the border, which does no harm because the search draws the text
        // again.
        if (!DrawTextOutline(context.dc, border, job.text, kLargestSize, font, whole) ||
            !DrawTextOutline(context.dc, border, L"o", kLargestSize, font, o) || o <= 0)
            return kTextOutlineDrawingFailed;
        // With a reference height of 500, a text 15000 high and an "o" 5000 high, the whole
        // outline becomes 500 * 3 = 1500 high.
        const double h = std::trunc(double(job.referenceHeight) * (double(whole) / double(o)));
        if (!FitsInt32(h))
            return kTextOutlineDrawingFailed;
        job.height = int32_t(h);
    }
    // Bisects for the smallest font size whose curves are fine enough once scaled to the height.
    // `lo` moves up to sizes that were too coarse, `hi` down to sizes that were fine.
    int lo = kSmallestSize, hi = kLargestSize;
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        int64_t drawn = -1;
        // A flat outline (only dashes) has no height to scale to.
        if (!DrawTextOutline(context.dc, border, job.text, mid, font, drawn) || drawn <= 0 ||
            !ScaleToOrigin(border, double(job.height) / double(drawn)))
            return kTextOutlineDrawingFailed;
        // The limit itself is too coarse: 3 long segments in 20 are 0.15 and raise the size, 2 in
        // 20 are 0.10 and pass.
        if (LongSegmentShare(border, job.segmentLength) < kLongSegmentShare) {
            hi = mid;
        } else {
            // With lo = 12 and hi = 14, a coarse 13 gives lo = 13 and hi = 15, so 14 is drawn once
            // more and, being fine again, ends the search. At the upper bound hi stays at 10000
            // and the drawing of 9999 is kept.
            lo = mid;
            // The next drawing repeats the last size that was fine, so the border ends with it.
            if (hi == mid + 1)
                hi = std::min(hi + 1, kLargestSize);
        }
    }
    // The search tolerates a share of long segments, straight strokes above all; these are divided
    // here.
    SplitLongSegments(border, job.segmentLength);
    return kTextOutlineDone;
}

int CreateRaisedText(TextOutlineParameters& parameters)
{
    if (!parameters.outputBorder && !parameters.mesh)
        return kTextOutlineNoBorder;
    MIntBorder local;
    MIntBorder& border = parameters.outputBorder ? *parameters.outputBorder : local;
    TextOutlineJob job;
    // Copies just the settings part. A height derived by CreateTextOutline stays in this local job
    // and is not written back to the parameters.
    static_cast<TextOutlineSettings&>(job) = parameters;
    job.border = &border;
    job.text = parameters.text;
    if (const int code = CreateTextOutline(job))
        return code;
    NormaliseTextOutline(border);
    // With both an output border and a mesh given, the border keeps the normalised outline and the
    // mesh gets the solid.
    if (parameters.mesh)
        return RaiseTextOutline(border, *parameters.mesh, parameters.extrusionHeight);
    return kTextOutlineDone;
}

void NormaliseTextOutline(MIntBorder& border)
{
    // Direction is settled by nesting first, so the second step works on contours that already
    // tell material from holes.
    OrientBorderByNesting(border);
    ResolvePolylineSelfIntersections(false, true, border);
}
