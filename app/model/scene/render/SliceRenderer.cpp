/*
 * Draws a slice contour layer as screen lines, coloured by contour kind, and derives offsets and
 * hatches from its closed contours. Draw and DrawWithOptions check the context, open a ScreenLines
 * for the length of the call and send contours, extras and hatches through it in that order.
 * Offsets and hatches come from a Converted entry that Convert finds by a fingerprint of the
 * closed contours, so an unchanged layer is not worked out again. Entries age by a clock that
 * Convert advances, and DropUnusedLayers removes those untouched since its previous call.
 */
#include "model/scene/render/SliceRenderer.h"

#include <algorithm>
#include <limits>

#include "common/MColor.h"
#include "kernel/geometry/Saturate.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/polygon2d/M2dOffsetter.h"
#include "kernel/polygon2d/ScanLines.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/Drawers.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/SliceContourConversion.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

// The order must follow the Colour enum, since the constructor reads name i into colour i.
// SliceBorder (kind 104) therefore stands before the names for kinds 101 to 103.
constexpr const wchar_t* kColourNames[SliceRenderer::COLOUR_COUNT] = {
    L"outer_contour", L"inner_contour", L"open_contour", L"hatchings", L"cl_border", L"cl_slice_border",
    L"cl_skin", L"cl_core", L"cl_quadrant_border", L"cl_additional_contours_inside",
    L"cl_additional_contours_outside"};

// Kinds 100 to 106 and their colours.
constexpr SliceRenderer::Colour kKindColours[7] = {
    SliceRenderer::Border, SliceRenderer::Skin, SliceRenderer::Core, SliceRenderer::QuadrantBorder,
    SliceRenderer::SliceBorder, SliceRenderer::AdditionalInside, SliceRenderer::AdditionalOutside};

// Pairs the kernel list's init with its clear, so every way out of a scope releases the contours.
// Copying is off because two holders would clear the same contours.
struct ListHolder {
    LIST_CONTOUR list;
    ListHolder() { InitListContour(&list); }
    ~ListHolder() { ClearListContour(&list); }
    ListHolder(const ListHolder&) = delete;
    ListHolder& operator=(const ListHolder&) = delete;
};

// Lines at scene points through the view transformation onto a renderer drawer, between
// the drawer's Begin and End.
class ScreenLines {
public:
    // Both context->GetRenderer() and the view point must exist, which callers establish with
    // CanDraw. The view matrix is read once here, so all lines of one object share one view.
    ScreenLines(IRenderingContext* context, const ViewPoint& viewPoint)
    {
        viewPoint.GetViewMatrix(m_view);
        m_drawer.SetRenderer(context->GetRenderer(), DrawerFrontDepth(&viewPoint));
        m_drawer.Begin();
    }
    ~ScreenLines() { m_drawer.End(); }
    ScreenLines(const ScreenLines&) = delete;
    ScreenLines& operator=(const ScreenLines&) = delete;

    IDrawer& Drawer() { return m_drawer; }

    // Only x and y are returned, cut to whole coordinates. The transformed depth is dropped,
    // because the drawer was given one fixed depth for all lines.
    DrawerPoint Screen(double x, double y, double z) const
    {
        MMPoint3d<double> out;
        m_view.Transform(out, MMPoint3d<double>(x, y, z), false);
        return {TruncateContourCoordinate(out.x), TruncateContourCoordinate(out.y)};
    }

    void Contour(const M2DSliceContour& c, double z)
    {
        // Imported layers may hold empty contours.
        if (c.pointCount == 0)
            return;
        // The walk is bounded by pointCount and steps one time fewer than there are points, so
        // Next is not called on the last one. The first point is not stored again at the end of a
        // closed contour, hence the extra line back to the head.
        const M2DSliceContourPoint* p = c.head;
        m_drawer.MoveTo(Screen(p->x, p->y, z));
        for (uint32_t i = 1; i < c.pointCount; ++i) {
            p = M2DSliceContour::Next(p);
            m_drawer.LineTo(Screen(p->x, p->y, z));
        }
        if (c.closed)
            m_drawer.LineTo(Screen(c.head->x, c.head->y, z));
    }

    void Polyline(const std::vector<MMPoint3d<double>>& points) { Open(points, true); }

    // Unlike Contour, each point brings its own height, so a polyline may leave the layer's plane.
    void Open(const std::vector<MMPoint3d<double>>& points, bool closed)
    {
        if (points.empty())
            return;
        m_drawer.MoveTo(Screen(points[0].x, points[0].y, points[0].z));
        for (size_t i = 1; i < points.size(); ++i)
            m_drawer.LineTo(Screen(points[i].x, points[i].y, points[i].z));
        if (closed)
            m_drawer.LineTo(Screen(points[0].x, points[0].y, points[0].z));
    }

    // Sets its own colour and leaves it set on the drawer, so anything drawn afterwards has to
    // choose its colour again.
    void Hatch(const std::vector<HatchSegment>& segments, double z, const float colour[4])
    {
        if (segments.empty())
            return;
        m_drawer.SetColor(colour, 1);
        for (const HatchSegment& s : segments)
            m_drawer.Line(Screen(s.x1, s.y1, z), Screen(s.x2, s.y2, z));
    }

private:
    MMTransformMatrix m_view;
    DrawerIV m_drawer;
};

bool CanDraw(IRenderingContext* context)
{
    return context && context->GetRenderer() && context->GetViewPoint();
}

// The k-th offset, inward: -(distance x k), kept in the 32-bit range.
int32_t NthOffset(int32_t distance, int32_t k)
{
    // Widening before the multiplication keeps the product exact: distance 2000000000 with k = 2
    // gives -4000000000, which does not fit 32 bits and is then saturated. An ordinary case is
    // distance 100 with k = 3, giving -300.
    const int64_t v = -(int64_t(distance) * k);
    return geo::SaturateToInt32(v);
}

// What the list, its offsets and its hatches are made from: the height and every closed
// contour's points and flags, folded into 64 bits.
uint64_t Fingerprint(const M2DSliceContourLayer& layer)
{
    uint64_t h = 1469598103934665603ull;
    // The multiplication makes the result depend on the order of the values, and the shift brings
    // high bits back down, as a product only carries upwards.
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    mix(uint32_t(layer.height));
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        // Open and empty contours do not enter the list, so changing them must not force a new
        // conversion.
        if (!c->closed || c->pointCount == 0)
            continue;
        // The fields sit side by side in one word: 4 points, outer 1, group 0 and kind 100 give
        // 0x04010064. A changed flag or kind thus counts as a changed layer even when the points
        // are the same.
        mix(uint64_t(c->pointCount) << 24 | uint64_t(c->outer) << 16 | uint64_t(c->group) << 8 | c->spare);
        const M2DSliceContourPoint* p = c->head;
        // The casts to uint32_t stop a negative y from spreading its sign over x: x = 1, y = -1
        // gives 0x00000001FFFFFFFF.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            mix(uint64_t(uint32_t(p->x)) << 32 | uint32_t(p->y));
    }
    return h;
}

} // namespace

// One cached layer with what was derived from it. The two "made" flags are needed because a count,
// distance or spacing of 0 is a possible request and would otherwise match an entry that has not
// been worked out yet.
struct SliceRenderer::Converted {
    uint64_t fingerprint = 0;
    uint64_t lastUse = 0;
    ListHolder closed;
    bool offsetsMade = false;
    int32_t offsetCount = 0, offsetDistance = 0;
    M2DSliceContourLayer offsets;
    bool hatchesMade = false;
    int32_t hatchSpacing = 0;
    std::vector<HatchSegment> hatches;
};

SliceRenderer::~SliceRenderer() = default;

// Entries are matched by content, not by the layer's address, so two parts with equal closed
// contours at one height share one. The entries are held by pointer and stay in place when the
// vector grows; the returned reference lasts until the entry is replaced here or dropped.
SliceRenderer::Converted& SliceRenderer::Convert(const M2DSliceContourLayer& layer)
{
    const uint64_t fingerprint = Fingerprint(layer);
    ++m_clock;
    for (auto& c : m_converted)
        if (c->fingerprint == fingerprint) {
            c->lastUse = m_clock;
            return *c;
        }
    std::unique_ptr<Converted>* slot = nullptr;
    if (m_converted.size() < kKeptLayers) {
        slot = &m_converted.emplace_back();
    } else {
        // With all kKeptLayers places taken, the entry with the oldest use gives way.
        slot = &*std::min_element(m_converted.begin(), m_converted.end(),
                                  [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    }
    *slot = std::make_unique<Converted>();
    Converted& made = **slot;
    made.fingerprint = fingerprint;
    made.lastUse = m_clock;
    LayerToContourList(layer, made.closed.list);
    ++m_conversions;
    return made;
}

void SliceRenderer::DropUnusedLayers()
{
    // Example: the last call left m_dropped at 5 and the frame then used layers at 6 and 7.
    // Entries at 5 or below go, those two stay, and m_dropped becomes 7.
    std::erase_if(m_converted, [this](const auto& c) { return c->lastUse <= m_dropped; });
    m_dropped = m_clock;
}

const M2DSliceContourLayer& SliceRenderer::Offsets(Converted& converted, int32_t count, int32_t distance)
{
    if (converted.offsetsMade && converted.offsetCount == count && converted.offsetDistance == distance)
        return converted.offsets;
    ++m_conversions;
    // The key is stored before the work, so an empty or partial result is kept too and not tried
    // again until count or distance changes.
    converted.offsetsMade = true;
    converted.offsetCount = count;
    converted.offsetDistance = distance;
    ListHolder offsets;
    // The offset layer takes its height from this value, and DrawContours draws at that height.
    offsets.list.value = converted.closed.list.value;
    MIntBorder input;
    ContourLayerToBorder(input, &converted.closed.list.contours);
    for (int32_t k = 1; k <= count; ++k) {
        MIntBorder output;
        // Each ring is offset from the original border by k times the distance, not from the ring
        // before it, so rounding does not add up from ring to ring.
        OffsetBorderWithCornerStyle(nullptr, input, output, NthOffset(distance, k));
        // Once an offset leaves nothing, every further one leaves nothing too (a count from
        // a damaged setting need not be walked to its end).
        if (!output.head)
            break;
        CONTOUR_LAYER ring;
        InitContourLayer(&ring);
        if (BorderToContourLayer(output, &ring))
            MoveContours(&ring, &offsets.list.contours);
        // Runs whether or not the conversion succeeded, so contours left in the ring by a failed
        // one are released.
        ClearContourLayer(&ring);
    }
    ContourListToLayer(offsets.list, converted.offsets);
    return converted.offsets;
}

const std::vector<HatchSegment>& SliceRenderer::Hatches(Converted& converted, int32_t spacing)
{
    if (converted.hatchesMade && converted.hatchSpacing == spacing)
        return converted.hatches;
    ++m_conversions;
    converted.hatchesMade = true;
    converted.hatchSpacing = spacing;
    converted.hatches.clear();
    // Lines along the first axis and turned a quarter ((a, b) to (b, -a)).
    const LIST_CONTOUR& list = converted.closed.list;
    // Both directions or none: if either pass fails the result is emptied, and that empty result
    // is kept for this spacing.
    if (list.contours.count > 0 && (!HatchContourList(list, 1, 0, spacing, converted.hatches) ||
                                    !HatchContourList(list, 0, -1, spacing, converted.hatches)))
        converted.hatches.clear();
    return converted.hatches;
}

SliceRenderer::SliceRenderer()
{
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        const MColor c =
            GetPreference<MColor>(L"Visualisation/Colors/Slice_Preview", kColourNames[i], MColor(-1, -1, -1, -1));
        m_colours[i] = {c.red, c.green, c.blue, c.alpha};
    }
    // The second argument is kind 104, the one kind that starts switched off.
    SetKindSwitches(true, false, true, true, true, true, true);
}

void SliceRenderer::SetKindSwitches(bool k100, bool k104, bool k101, bool k102, bool k103, bool k105, bool k106)
{
    // The parameters come in the order 100, 104, 101 and so on, while the array is indexed by kind
    // - 100, so they are sorted here.
    m_shown = {k100, k101, k102, k103, k104, k105, k106};
}

bool SliceRenderer::IsKindShown(uint8_t kind) const
{
    // The range tests come first and guard the index; kinds outside 100 to 106 cannot be switched
    // off.
    return kind < 100 || kind > 106 || m_shown[kind - 100];
}

const float* SliceRenderer::ContourColour(const M2DSliceContour& contour) const
{
    // A kind from 100 to 106 decides the colour alone, whether the contour is open, closed, outer
    // or inner. The other kinds fall through to those flags. The pointer leads into m_colours and
    // must not outlive the renderer.
    const uint8_t kind = contour.spare;
    if (kind >= 100 && kind <= 106)
        return m_shown[kind - 100] ? GetColour(kKindColours[kind - 100]) : nullptr;
    if (!contour.closed)
        return GetColour(OpenContour);
    return GetColour(contour.outer ? OuterContour : InnerContour);
}

namespace {

void DrawContours(ScreenLines& lines, const SliceRenderer& renderer, const M2DSliceContourLayer& layer)
{
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        const float* colour = renderer.ContourColour(*c);
        if (!colour)
            continue;
        lines.Drawer().SetColor(colour, 1);
        lines.Contour(*c, layer.height);
    }
}

} // namespace

void SliceRenderer::Draw(IRenderingContext* context, const M2DSliceContourLayer& layer, bool hatch)
{
    if (!CanDraw(context))
        return;
    ScreenLines lines(context, *context->GetViewPoint());
    DrawContours(lines, *this, layer);
    // The layer is converted only when hatches are wanted; a plain draw leaves the cache and its
    // clock alone.
    if (hatch)
        lines.Hatch(Hatches(Convert(layer), kHatchSpacing), layer.height, GetColour(Hatchings));
}

void SliceRenderer::DrawPolylines(IRenderingContext* context, const std::vector<Polyline>& lines,
                                  const float colour[4])
{
    if (lines.empty() || !CanDraw(context))
        return;
    ScreenLines screen(context, *context->GetViewPoint());
    screen.Drawer().SetColor(colour, 1);
    for (const Polyline& line : lines)
        screen.Open(line.points, line.closed);
}

void SliceRenderer::DrawWithOptions(IRenderingContext* context, const M2DSliceContourLayer& layer, bool hatch,
                                    const SliceDisplayOptions& options, const ExtraContourSet* first,
                                    const ExtraContourSet* second)
{
    if (!CanDraw(context))
        return;
    // Converting on each call, even without offsets or hatches, marks the layer as used and keeps
    // its entry through the next DropUnusedLayers.
    Converted& converted = Convert(layer);
    // The offsets are drawn from a layer of their own: the caller's layer keeps its open
    // contours, flags and kinds.
    const M2DSliceContourLayer& shown =
        options.offsets ? Offsets(converted, options.offsetCount, options.offsetDistance) : layer;

    ScreenLines lines(context, *context->GetViewPoint());
    DrawContours(lines, *this, shown);
    if (!options.noExtraContours) {
        lines.Drawer().SetColor(GetColour(AdditionalInside), 1);
        for (const ExtraContourSet* set : {first, second})
            if (set)
                for (const auto& polyline : *set)
                    lines.Polyline(polyline);
    }
    // Both switches must be on. The hatches fill the layer's own closed contours, even when
    // offsets are drawn in their place.
    if (hatch && options.hatch)
        lines.Hatch(Hatches(converted, options.hatchSpacing), layer.height, GetColour(Hatchings));
}

} // namespace CorvanCore
