/*
 * Finds the contour segments and vectors of the shown slice layers that a pick touches, and turns
 * each hit into a line or an arc on request. Pick first drops index entries outside the shown
 * range, collects the lines of the remaining layers and builds their box trees, then queries layer
 * by layer, walking a layer in full when the index cannot answer. A contour hit stores only a
 * layer index and a running segment number, so indexing, scanning and the later lookup must all
 * count segments in the same order. Coordinates stay in the stack's own system until m_toWorld is
 * applied.
 */
#include "ui/sliceviewer/SlicePicking.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "slicing/layers/M2DSliceStack.h"
#include "ui/sliceviewer/SliceDrawing.h"
#include "ui/mouse/PickedLines.h"

namespace SliceViewer {

namespace {

// Types 6, 7 and 8 are the ones left out of picking while ShowHatching is off.
bool IsSkin(const M2DSliceVectorTypeInfo& type) { return type.type >= 6 && type.type <= 8; }

// The static Next wraps from the last point to the head, so on an open contour reaching the head
// means there is no further point. With points A, B, C, the successor of C is A when closed and
// null when open.
const M2DSliceContourPoint* Next(const M2DSliceContour& c, const M2DSliceContourPoint* p)
{
    const M2DSliceContourPoint* n = M2DSliceContour::Next(p);
    return n == c.head && !c.closed ? nullptr : n;
}

// Counterpart of Next: the head of an open contour has no predecessor, while on a closed one the
// walk goes round to the last point.
const M2DSliceContourPoint* Previous(const M2DSliceContour& c, const M2DSliceContourPoint* p)
{
    return p == c.head && !c.closed ? nullptr : M2DSliceContour::Previous(p);
}

MMPoint3d<double> At(int32_t x, int32_t y, int32_t z) { return MMPoint3d<double>(x, y, z); }

MMPoint3d<double> Placed(const MMTransformMatrix& m, const MMPoint3d<double>& p, bool isVector = false)
{
    MMPoint3d<double> out;
    m.Transform(out, p, isVector);
    return out;
}

Corvan::PickLine ToPickLine(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    Corvan::PickLine line;
    const MMPoint3d<double>* ends[2] = {&a, &b};
    double* out[2] = {line.first, line.second};
    for (int i = 0; i < 2; ++i) {
        out[i][0] = ends[i]->x;
        out[i][1] = ends[i]->y;
        out[i][2] = ends[i]->z;
    }
    return line;
}

} // namespace

// The range is inclusive at both ends. With all heights shown, a stack of 5 layers gives 0 to 4,
// and an empty stack gives 0 to -1, which the loops over it pass without a step.
LayerIndexRange ShownStackLayers(M2DSliceStack& stack, const SliceViewSettings& settings, int32_t displayOffset)
{
    const std::vector<int32_t> heights = StackHeights(stack);
    if (settings.ShowAllHeights)
        return {0, int64_t(heights.size()) - 1};
    return ShownLayerRange(heights, settings.ShownFromHeight, settings.ShownToHeight, displayOffset);
}

namespace {

// Walks the addresses of a layer's lines, for the tree's construction.
struct LineAddresses {
    // Dereferencing yields the address, not the line, so the tree refers to elements of the
    // layer's vector.
    const SlicePickIndex::Line* at;
    const SlicePickIndex::Line* operator*() const { return at; }
    LineAddresses& operator++()
    {
        ++at;
        return *this;
    }
    bool operator!=(const LineAddresses& other) const { return at != other.at; }
};

constexpr unsigned kPickLeafSize = 8;

} // namespace

// Returns the layer's entry, copying its lines first unless an entry for the same slice object at
// the same height exists. The tree is not built here, which lets many layers be collected in
// sequence and their trees built in parallel.
SlicePickIndex::Layer& SlicePickIndex::Collect(int64_t index, M2DSlice& slice)
{
    auto found = m_layers.find(index);
    if (found != m_layers.end() && found->second.slice == &slice && found->second.height == slice.GetHeight())
        return found->second;
    Layer& entry = m_layers[index];
    // Resetting the whole entry drops an old tree together with the lines it points into.
    entry = Layer();
    entry.slice = &slice;
    entry.height = slice.GetHeight();
    std::vector<Line>& lines = entry.lines;
    slice.LoadContours();
    slice.LoadVectors();
    size_t count = 0;
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next)
        count += ContourSegmentCount(*c);
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next)
        count += b->size();
    if (count > UINT32_MAX) {
        // Numbers past 32 bits: the layer is scanned instead.
        entry.scanned = true;
        return entry;
    }
    lines.reserve(count);
    uint32_t segment = 0;
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        const uint32_t n = ContourSegmentCount(*c);
        // Skin lines are stored with a flag instead of being left out, so the entry serves both
        // states of ShowHatching and segment numbers have no gaps.
        const uint32_t flags = IsSkin(c->GetVectorType()) ? kSkin : 0;
        const M2DSliceContourPoint* p = c->head;
        // The segment number runs on across contours: with contours of 4 and 3 segments, the
        // second one holds 4 to 6. The count n ends the walk, as Next itself would go round.
        for (uint32_t k = 0; k < n; ++k, ++segment, p = M2DSliceContour::Next(p)) {
            const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
            lines.push_back({p->x, p->y, q->x, q->y, segment, flags});
        }
    }
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next) {
        const uint32_t flags = kVector | (IsSkin(b->GetVectorType()) ? kSkin : 0);
        // Vectors need no segment number, since a hit on one copies its end points.
        for (const M2DSliceVector& v : *b)
            lines.push_back({v.x1, v.y1, v.x2, v.y2, 0, flags});
    }
    if (!lines.empty()) {
        int32_t* box = entry.bounds;
        // Seeding from the first line keeps the origin out of the box. For a layer without lines
        // the bounds are not filled, and PickIndexed returns before reading them.
        box[0] = box[1] = lines[0].x0;
        box[2] = box[3] = lines[0].y0;
        for (const Line& l : lines) {
            box[0] = std::min({box[0], l.x0, l.x1});
            box[1] = std::max({box[1], l.x0, l.x1});
            box[2] = std::min({box[2], l.y0, l.y1});
            box[3] = std::max({box[3], l.y0, l.y1});
        }
    }
    return entry;
}

// The tree holds addresses into entry.lines, so that vector must not grow or move while the tree
// exists. Does nothing when a tree is present or the layer is marked for scanning.
void SlicePickIndex::BuildTree(Layer& entry)
{
    if (entry.tree || entry.scanned)
        return;
    const std::vector<Line>& lines = entry.lines;
    entry.tree = std::make_unique<BoxTree<const Line>>(
        LineAddresses{lines.data()}, LineAddresses{lines.data() + lines.size()},
        [](const Line* l) {
            BoxTreeCore::Box box;
            box.v[0] = std::min(l->x0, l->x1);
            box.v[1] = std::max(l->x0, l->x1);
            box.v[2] = std::min(l->y0, l->y1);
            box.v[3] = std::max(l->y0, l->y1);
            // All lines of a layer lie at one height, so the third axis is flat at 0; the query
            // box must use the same value to meet them.
            box.v[4] = box.v[5] = 0;
            return box;
        },
        false, true, kPickLeafSize);
}

// Null means the layer has too many lines to index and must be scanned.
const SlicePickIndex::Layer* SlicePickIndex::Get(int64_t index, M2DSlice& slice)
{
    Layer& entry = Collect(index, slice);
    BuildTree(entry);
    return entry.tree ? &entry : nullptr;
}

void SlicePickIndex::BuildTrees()
{
    // The pointers are gathered before the threads start, giving the loop a plain index. Each
    // thread then works on a different entry, and nothing is added to m_layers meanwhile.
    std::vector<Layer*> pending;
    for (auto& [index, entry] : m_layers)
        if (!entry.tree && !entry.scanned)
            pending.push_back(&entry);
    if (pending.empty())
        return;
    // A tree per layer, the layers on several threads: each tree is built on one.
    const int64_t n = int64_t(pending.size());
#pragma omp parallel for schedule(dynamic)
    for (int64_t i = 0; i < n; ++i)
        BuildTree(*pending[size_t(i)]);
}

// Keeps entries with first and last included: 5 to 9 keeps five indices, and the empty range 0 to
// -1 removes everything.
void SlicePickIndex::Retain(LayerIndexRange range)
{
    std::erase_if(m_layers, [range](const auto& entry) { return entry.first < range.first || entry.first > range.last; });
}

SlicePicker::SlicePicker(const SliceViewSettings& settings, std::weak_ptr<M2DSliceStack> stack,
                         const MMTransformMatrix& toWorld, LayerIndexRange layers, int32_t displayOffset,
                         std::shared_ptr<SlicePickIndex> index)
    : m_settings(settings), m_stack(std::move(stack)), m_toWorld(toWorld), m_layers(layers), m_offset(displayOffset),
      m_index(std::move(index))
{
}

// True means the layer is fully dealt with, even without a hit; false asks the caller to scan it.
// Every false return comes before the first AddHit, otherwise the scan would list hits twice.
bool SlicePicker::PickIndexed(Corvan::PickingContext& context, int64_t i, M2DSlice& layer, int32_t z)
{
    const SlicePickIndex::Layer* entry = m_index->Get(i, layer);
    if (!entry)
        return false;
    if (entry->lines.empty())
        return true;
    const double bounds[4] = {double(entry->bounds[0]), double(entry->bounds[1]), double(entry->bounds[2]),
                              double(entry->bounds[3])};
    double region[4];
    if (!context.GetPlanePickBox(m_toWorld.matrix, double(z), bounds, region))
        return false;
    // Converting a double outside the int32 range is undefined, so values are limited first.
    // Rounding goes outwards so that no line at the edge is lost: 10.3 to 12.6 becomes 10 to 13.
    auto clamp = [](double v) { return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
    BoxTreeCore::Box box;
    box.v[0] = clamp(std::floor(region[0]));
    box.v[1] = clamp(std::ceil(region[1]));
    box.v[2] = clamp(std::floor(region[2]));
    box.v[3] = clamp(std::ceil(region[3]));
    box.v[4] = box.v[5] = 0;
    const SlicePickIndex::Line* base = entry->lines.data();
    m_candidates.clear();
    entry->tree->Query(entry->tree->GetRoot(), box,
                       [&](const SlicePickIndex::Line* l) { m_candidates.push_back(uint32_t(l - base)); });
    // In the order of a full scan, so that the hits are listed alike.
    std::sort(m_candidates.begin(), m_candidates.end());
    const bool hideSkin = !m_settings.ShowHatching;
    for (uint32_t k : m_candidates) {
        const SlicePickIndex::Line& l = base[k];
        if (hideSkin && (l.flags & SlicePickIndex::kSkin))
            continue;
        // The tree only compares boxes, so each candidate still needs the exact test on its placed
        // line.
        if (!context.TestSegment(ToPickLine(Placed(m_toWorld, At(l.x0, l.y0, z)), Placed(m_toWorld, At(l.x1, l.y1, z)))))
            continue;
        if (l.flags & SlicePickIndex::kVector)
            context.AddHit(std::make_shared<PickedSlice>(M2DSliceVector{l.x0, l.y0, l.x1, l.y1}, z, m_toWorld));
        else
            context.AddHit(std::make_shared<PickedSlice>(i, m_stack, l.segment, z, m_toWorld));
    }
    return true;
}

void SlicePicker::Pick(Corvan::PickingContext& context)
{
    // The locked pointer keeps the stack alive for the whole pick; once the stack is gone there is
    // nothing to hit.
    const std::shared_ptr<M2DSliceStack> stack = m_stack.lock();
    if (!stack)
        return;
    const bool hideSkin = !m_settings.ShowHatching;
    auto test = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) {
        return context.TestSegment(ToPickLine(Placed(m_toWorld, At(x0, y0, z)), Placed(m_toWorld, At(x1, y1, z))));
    };
    if (m_index) {
        m_index->Retain(m_layers);
        // The lines of the layers not indexed yet are copied here (loading parked layers
        // back); their trees are then built together.
        for (int64_t i = m_layers.first; i <= m_layers.last; ++i)
            if (M2DSlice* layer = LayerAtIndex(*stack, i))
                m_index->Collect(i, *layer);
        m_index->BuildTrees();
    }
    for (int64_t i = m_layers.first; i <= m_layers.last; ++i) {
        M2DSlice* layer = LayerAtIndex(*stack, i);
        if (!layer)
            continue;
        // The sum is formed in 64 bits so that height plus offset cannot overflow before the
        // conversion.
        const int32_t z = int32_t(int64_t(layer->GetHeight()) + m_offset);
        if (m_index && PickIndexed(context, i, *layer, z))
            continue;
        layer->LoadContours();
        int64_t segment = 0;
        for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next) {
            const uint32_t n = ContourSegmentCount(*c);
            if (hideSkin && IsSkin(c->GetVectorType())) {
                // A hidden contour still uses up its numbers, because FindSegment counts every
                // contour. With 4, 3 and 5 segments and the second hidden, the third still starts
                // at 7.
                segment += n;
                continue;
            }
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < n; ++k, ++segment, p = M2DSliceContour::Next(p)) {
                const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
                if (test(p->x, p->y, q->x, q->y, z))
                    context.AddHit(std::make_shared<PickedSlice>(i, m_stack, segment, z, m_toWorld));
            }
        }
        layer->LoadVectors();
        for (const M2DSliceVectorBlock* b = layer->GetVectors().GetLayer().head; b; b = b->next) {
            if (hideSkin && IsSkin(b->GetVectorType()))
                continue;
            for (const M2DSliceVector& v : *b)
                if (test(v.x1, v.y1, v.x2, v.y2, z))
                    context.AddHit(std::make_shared<PickedSlice>(v, z, m_toWorld));
        }
    }
}

PickedSlice::PickedSlice(int64_t layer, std::weak_ptr<M2DSliceStack> stack, int64_t segment, int32_t z,
                         const MMTransformMatrix& toWorld)
    : m_layer(layer), m_stack(std::move(stack)), m_segment(segment), m_z(z), m_toWorld(toWorld)
{
}

// A vector hit carries its own coordinates and therefore outlives the stack, unlike a contour hit.
PickedSlice::PickedSlice(const M2DSliceVector& vector, int32_t z, const MMTransformMatrix& toWorld)
    : m_vector(vector), m_z(z), m_toWorld(toWorld)
{
}

// Returns the start point of the segment and sets contour to its owner; null when the stack or
// layer is gone or the number is beyond the last segment. For segment 5 with contours of 4 and 3
// segments, the second contour is entered with first at 4 and the walk takes one step from its
// head.
const M2DSliceContourPoint* PickedSlice::FindSegment(const M2DSliceContour*& contour) const
{
    const std::shared_ptr<M2DSliceStack> stack = m_stack.lock();
    M2DSlice* layer = stack ? LayerAtIndex(*stack, m_layer) : nullptr;
    if (!layer || m_segment < 0)
        return nullptr;
    layer->LoadContours();
    int64_t first = 0;
    for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next) {
        const uint32_t n = ContourSegmentCount(*c);
        if (m_segment < first + n) {
            const M2DSliceContourPoint* p = c->head;
            for (int64_t k = first; k < m_segment; ++k)
                p = M2DSliceContour::Next(p);
            contour = c;
            return p;
        }
        first += n;
    }
    return nullptr;
}

// A vector is returned as it is. A contour segment is lengthened in both directions over
// neighbouring points as long as the context accepts them as lying on the line grown so far.
bool PickedSlice::GetLine(Corvan::PickingContext& context, Corvan::PickLine& line)
{
    MMPoint3d<double> a, b;
    if (m_vector) {
        a = At(m_vector->x1, m_vector->y1, m_z);
        b = At(m_vector->x2, m_vector->y2, m_z);
    } else {
        const M2DSliceContour* contour = nullptr;
        const M2DSliceContourPoint* start = FindSegment(contour);
        if (!start)
            return false;
        const M2DSliceContourPoint* end = M2DSliceContour::Next(start);
        a = At(start->x, start->y, m_z);
        b = At(end->x, end->y, m_z);
        auto accepts = [&](const M2DSliceContourPoint* p, const MMPoint3d<double>& from, const MMPoint3d<double>& to) {
            const double point[3] = {double(p->x), double(p->y), double(m_z)};
            return context.IsPointOnLine(point, ToPickLine(from, to));
        };
        // Away from the start, then away from the end; neither walk takes a point twice.
        const int64_t count = contour->pointCount;
        // Both walks share this counter, so together they take at most as many steps as the
        // contour has points.
        int64_t steps = 0;
        const M2DSliceContourPoint* back = Previous(*contour, start);
        for (; back && back != end && steps < count; back = Previous(*contour, back), ++steps) {
            if (!accepts(back, b, a))
                break;
            a = At(back->x, back->y, m_z);
        }
        for (const M2DSliceContourPoint* forward = Next(*contour, end);
             forward && forward != start && forward != back && steps < count;
             forward = Next(*contour, forward), ++steps) {
            if (!accepts(forward, a, b))
                break;
            b = At(forward->x, forward->y, m_z);
        }
    }
    line = ToPickLine(Placed(m_toWorld, a), Placed(m_toWorld, b));
    return true;
}

// Fits an arc around the picked segment through its neighbours on the contour. A vector has no
// neighbours and gives none.
bool PickedSlice::GetArc(Corvan::PickingContext& context, double circle[13])
{
    if (m_vector)
        return false;
    const M2DSliceContour* contour = nullptr;
    const M2DSliceContourPoint* start = FindSegment(contour);
    if (!start)
        return false;
    auto next = [contour](const M2DSliceContourPoint* p) { return Next(*contour, p); };
    auto previous = [contour](const M2DSliceContourPoint* p) { return Previous(*contour, p); };
    auto pointOf = [this](const M2DSliceContourPoint* p) { return At(p->x, p->y, m_z); };
    MMArc arc;
    if (!PickedLines::GrowArc(start, next, previous, pointOf, context.GetFirstFitTolerance(),
                              context.GetSecondFitTolerance(), double(int64_t(StdBase::MInternalUnits::Get())),
                              int64_t(contour->pointCount), arc))
        return false;
    // The fit is done in stack coordinates and placed afterwards; the normal is passed as a
    // vector, the other three as points.
    const MMPoint3d<double> values[4] = {Placed(m_toWorld, arc.centre), Placed(m_toWorld, arc.normal, true),
                                         Placed(m_toWorld, arc.start), Placed(m_toWorld, arc.end)};
    // Layout of circle: centre at 0 to 2, normal at 3 to 5, radius at 6, start at 7 to 9, end at
    // 10 to 12.
    const int slots[4] = {0, 3, 7, 10};
    for (int i = 0; i < 4; ++i) {
        circle[slots[i]] = values[i].x;
        circle[slots[i] + 1] = values[i].y;
        circle[slots[i] + 2] = values[i].z;
    }
    circle[6] = arc.radius;
    return true;
}

} // namespace SliceViewer
