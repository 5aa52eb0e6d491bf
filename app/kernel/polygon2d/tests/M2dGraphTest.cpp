// The planar graph: exact point identity and order, lines, splits, subdivision, bounds,
// masks and the pools behind them.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>
#include "stdbase/MDataMask.h"
#include "kernel/polygon2d/M2dGraph.h"

namespace {

// Builds the position (x + fx / d, y + fy / d), with one denominator for both axes. Exact(3, 0, 1,
// 0, 2) is the point (3.5, 0).
M2dGraphPoint Exact(int32_t x, int32_t y, uint32_t fx, uint32_t fy, uint32_t d)
{
    M2dGraphPoint p;
    p.x = x;
    p.y = y;
    p.fx = fx;
    p.fy = fy;
    p.d = d;
    return p;
}

// Gives the addresses of the points inside their list nodes, in list order. They are the same
// pointers that AddPoint hands out, so they can be compared directly, and they hold as long as the
// nodes do.
std::vector<M2dGraphPoint*> PointsInOrder(M2dGraph& g)
{
    std::vector<M2dGraphPoint*> v;
    for (auto* n = g.points.head; n; n = n->next)
        v.push_back(&n->value);
    return v;
}

size_t IndexOf(const std::vector<M2dGraphPoint*>& v, const M2dGraphPoint* p)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == p)
            return i;
    return v.size();
}

// Looks from the point's side only: whether its array names the line. A line's own start and end
// can be right while this array is stale, so the split and delete tests check both.
bool InArray(const M2dGraphPoint* p, const M2dGraphLine* l)
{
    for (uint32_t i = 0; i < p->lineCount; ++i)
        if (p->lines[i] == l)
            return true;
    return false;
}

TEST(M2dGraph, PointsAreFoundByExactPositionAndKeptInOrder)
{
    M2dGraph g;
    M2dGraphPoint* a = g.AddPoint(3, 5);
    EXPECT_EQ(g.AddPoint(3, 5), a);
    // A fraction of 0/7 is no fraction, so this is the same position as the whole point (3, 5). In
    // the same way 2/4 below finds the point made with 1/2: equality goes by value, not by the
    // stored numbers.
    EXPECT_EQ(g.AddPoint(Exact(3, 5, 0, 0, 7)), a);
    M2dGraphPoint* half = g.AddPoint(Exact(3, 0, 1, 0, 2));
    EXPECT_EQ(g.AddPoint(Exact(3, 0, 2, 0, 4)), half);
    M2dGraphPoint* third = g.AddPoint(Exact(3, 0, 1, 0, 3));
    // At x = 2.999 this point sorts ahead of everything at x = 3, even of (3, -9) with its much
    // lower y: y decides only between equal x. The full order is 2.999, then (3, -9), (3, 5), 3
    // 1/3 and 3 1/2.
    M2dGraphPoint* nearly3 = g.AddPoint(Exact(2, 9, 999, 0, 1000));
    M2dGraphPoint* low = g.AddPoint(3, -9);
    EXPECT_EQ(g.points.count, 5);
    const auto order = PointsInOrder(g);
    EXPECT_LT(IndexOf(order, third), IndexOf(order, half));
    EXPECT_LT(IndexOf(order, nearly3), IndexOf(order, low));
    EXPECT_EQ(order.front(), nearly3);
    // Strictly less, not less or equal, so two entries for one position would fail here as well as
    // a wrong order.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(CompareGraphPoints(*order[i - 1], *order[i]), 0);
    // Ids are distinct and lead back to their points.
    for (M2dGraphPoint* p : order)
        EXPECT_EQ(g.GetPoint(p->id), p);
    EXPECT_FALSE(g.boundsValid);
}

TEST(M2dGraph, ManyPointsStaySortedAndUnique)
{
    M2dGraph g;
    std::vector<M2dGraphPoint*> made;
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
        // Dropping the low eight bits leaves a non-negative number, which puts the coordinates
        // between -150 and 149.
        seed = seed * 1103515245u + 12345u;
        const int32_t x = int32_t(seed >> 8) % 300 - 150;
        seed = seed * 1103515245u + 12345u;
        const int32_t y = int32_t(seed >> 8) % 300 - 150;
        M2dGraphPoint* p = g.AddPoint(x, y);
        EXPECT_EQ(g.AddPoint(x, y), p);
    }
    const auto order = PointsInOrder(g);
    EXPECT_EQ(order.size(), size_t(g.points.count));
    for (size_t i = 1; i < order.size(); ++i)
        ASSERT_LT(CompareGraphPoints(*order[i - 1], *order[i]), 0);
}

TEST(M2dGraph, LinesRegisterInTheirPointsAndSplitKeepingSerial)
{
    M2dGraph g;
    M2dGraphPoint* a = g.AddPoint(0, 0);
    M2dGraphPoint* b = g.AddPoint(10, 0);
    M2dGraphPoint* m = g.AddPoint(4, 0);
    const uint32_t serial = g.nextSerial;
    // A line from a point to itself is refused with null. It must not use up a serial either,
    // which is why the counter is read before and after.
    EXPECT_EQ(g.AddLine(a, a, false), nullptr);
    EXPECT_EQ(g.lines.count, 0u);
    EXPECT_EQ(g.nextSerial, serial);

    M2dGraphLine* first = g.AddLine(b, a, false); // a -> b
    M2dGraphLine* other = g.AddLine(a, m, true);  // m -> a, marked
    ASSERT_TRUE(first && other);
    EXPECT_EQ(first->start, a);
    EXPECT_EQ(first->end, b);
    EXPECT_EQ(first->parent, first);
    EXPECT_EQ(other->serial, first->serial + 1);
    EXPECT_TRUE(other->IsMarked());
    EXPECT_EQ(a->lineCount, 2u);

    // An owned payload of two words is duplicated on the piece; a line mask whose copy
    // flag is on follows the split.
    MDataMask<M2dGraphLine, uint32_t> lineMask(&g.masks, 0xFFFFFFFFu);
    lineMask.SetCopyFlag(true);
    EXPECT_EQ(lineMask.GetInfo(*first), 0xFFFFFFFFu);
    lineMask.SetInfo(*first, 42);
    void* words[2] = {reinterpret_cast<void*>(intptr_t(1)), reinterpret_cast<void*>(intptr_t(2))};
    // The helper makes a separate copy of the two words, and the flag marks the line as its owner.
    // The two belong together: a piece that shared the pointer while carrying the flag would have
    // the same memory released twice.
    first->payload = M2dGraph::NewOwnedPayload(words);
    first->flags |= M2dGraphLine::OWNS_PAYLOAD;
    first->winding = 3;

    // Splitting at one of the line's own ends does nothing; otherwise a piece of zero length would
    // appear. The count of 2 is just first and other.
    g.SplitLine(a, first);
    g.SplitLine(b, first);
    EXPECT_EQ(g.lines.count, 2u);
    // The existing line is shortened to a to m, and a new one from m to b is appended at the tail.
    // Pointers to first therefore stay valid but now mean the front part. Serial, winding, payload
    // and mask value go over to the piece.
    g.SplitLine(m, first);
    ASSERT_EQ(g.lines.count, 3u);
    M2dGraphLine* piece = &g.lines.tail->value;
    EXPECT_EQ(&g.lines.head->value, first); // the first piece keeps its place
    EXPECT_EQ(first->end, m);
    EXPECT_EQ(piece->start, m);
    EXPECT_EQ(piece->end, b);
    EXPECT_EQ(piece->serial, first->serial);
    EXPECT_EQ(piece->winding, 3);
    EXPECT_TRUE(piece->OwnsPayload());
    EXPECT_NE(piece->payload, first->payload);
    EXPECT_EQ(static_cast<void**>(piece->payload)[1], words[1]);
    EXPECT_EQ(lineMask.GetInfo(*piece), 42u);
    EXPECT_TRUE(InArray(m, first) && InArray(m, piece) && InArray(b, piece));
    // The far end must forget the shortened line. If b still listed first, a walk around b would
    // reach a line that no longer ends there.
    EXPECT_FALSE(InArray(b, first));

    // Several cuts in one go, from start to end; ends and repeats are skipped.
    M2dGraphPoint* c1 = g.AddPoint(6, 0);
    M2dGraphPoint* c2 = g.AddPoint(8, 0);
    // The piece runs from m to b, so the first and last entries are its own ends and only c1 and
    // c2 cut it. It becomes m to c1, with c1 to c2 and c2 to b behind it, which takes the count
    // from 3 to 5.
    g.SplitLine(std::vector<M2dGraphPoint*>{m, c1, c2, b}, piece);
    EXPECT_EQ(g.lines.count, 5u);
    EXPECT_EQ(piece->end, c1);
    EXPECT_EQ(g.lines.tail->value.start, c2);
    EXPECT_EQ(g.lines.tail->value.end, b);

    // Deleting takes the line out of the arrays of both its points, so a keeps only first. A null
    // line is accepted and changes nothing.
    g.DeleteLine(other);
    g.DeleteLine(nullptr);
    EXPECT_EQ(g.lines.count, 4u);
    EXPECT_FALSE(InArray(a, other));
    EXPECT_EQ(a->lineCount, 1u);
}

TEST(M2dGraph, PointArraysGrowAndShrinkInPairs)
{
    M2dGraph g;
    M2dGraphPoint* hub = g.AddPoint(0, 0);
    std::vector<M2dGraphLine*> made;
    for (int i = 1; i <= 40; ++i)
        made.push_back(g.AddLine(g.AddPoint(i, i % 7), hub, false));
    EXPECT_EQ(hub->lineCount, 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(hub->lines[i], made[i]);
    // This line was not entered in the graph, so asking the hub to remove it must leave the array
    // and its count alone.
    M2dGraphLine stranger;
    g.RemoveLineFromPoint(hub, &stranger);
    EXPECT_EQ(hub->lineCount, 40u);
    for (size_t i = 0; i < made.size(); i += 2)
        g.DeleteLine(made[i]);
    EXPECT_EQ(hub->lineCount, 20u);
    // Removal closes the gaps and keeps the rest in their order: after the even entries are gone,
    // slot i holds the line that was at 2i + 1. Moving the last entry into the gap would fail
    // here.
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(hub->lines[i], made[2 * i + 1]);
    for (size_t i = 1; i < made.size(); i += 2)
        g.DeleteLine(made[i]);
    EXPECT_EQ(hub->lineCount, 0u);
    // With the last line gone the array itself is given back and the pointer reset, so a point
    // without lines has a null array.
    EXPECT_EQ(hub->lines, nullptr);
}

TEST(M2dGraph, SubdivideLongLinesKeepsPiecesShortAndOnTheLine)
{
    struct Case {
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {{0, 0, 120000, 0},        {0, 0, 0, -120000},         {5, 7, 120003, 1},
                          {-70001, 3, 70001, -900}, {1000, 1000, -99999, 77777}, {0, 0, 50000, 1},
                          {-1000000000, -300000001, 1000000000, 300000000}, {7, -1500000000, 13, 1500000000}};
    for (const Case& c : cases) {
        M2dGraph g;
        M2dGraphLine* l = g.AddLine(g.AddPoint(c.x1, c.y1), g.AddPoint(c.x0, c.y0), false);
        const uint32_t serial = l->serial;
        g.SubdivideLongLines(50000);
        // The differences are formed in 64 bits because the last case spans 3000000000 in y, more
        // than a 32-bit integer holds.
        const int64_t dx = int64_t(c.x1) - c.x0, dy = int64_t(c.y1) - c.y0;
        double total = 0;
        for (auto* n = g.lines.head; n; n = n->next) {
            const M2dGraphLine& p = n->value;
            const double ex = double(p.end->x) - p.start->x, ey = double(p.end->y) - p.start->y;
            const double len = std::sqrt(ex * ex + ey * ey);
            EXPECT_LE(len, 50000.0) << c.x1;
            total += len;
            EXPECT_EQ(p.serial, serial);
            // Within half a unit of the whole line.
            const int64_t cross = (int64_t(p.end->x) - c.x0) * dy - (int64_t(p.end->y) - c.y0) * dx;
            // The cross product divided by the length of the whole line is the piece's distance
            // from that line. Rounding a cut to whole coordinates may shift it by half a unit, and
            // repeated halving must not add those shifts up.
            EXPECT_LE(std::fabs(double(cross)) / std::sqrt(double(dx) * dx + double(dy) * dy), 0.5);
        }
        // This is a lower bound, not the exact number: 120000 needs at least 3 pieces, while
        // halving gives 4. The total length checked next shows that the pieces do not double back
        // or overlap.
        EXPECT_GE(g.lines.count, std::ceil(std::sqrt(double(dx * dx + dy * dy)) / 50000.0));
        EXPECT_LT(total, std::sqrt(double(dx) * dx + double(dy) * dy) + 10);
        // The opposite line is cut at the same points.
        M2dGraph h;
        // The same line in the other direction. Two shapes that share an edge run along it in
        // opposite ways, and their pieces coincide only if rounding does not depend on the
        // direction.
        h.AddLine(h.AddPoint(c.x0, c.y0), h.AddPoint(c.x1, c.y1), false);
        h.SubdivideLongLines(50000);
        std::vector<std::pair<int32_t, int32_t>> forward, backward;
        for (auto* n = g.points.head; n; n = n->next)
            forward.emplace_back(n->value.x, n->value.y);
        for (auto* n = h.points.head; n; n = n->next)
            backward.emplace_back(n->value.x, n->value.y);
        EXPECT_EQ(forward, backward);
    }
    // A line too short to cut further is left alone instead of looping.
    M2dGraph g;
    g.AddLine(g.AddPoint(1, 0), g.AddPoint(0, 0), false);
    g.SubdivideLongLines(0);
    EXPECT_EQ(g.lines.count, 1u);
}

namespace {

// A graph that cuts long lines one SplitLine at a time, as a class that follows each cut
// does.
class OneCutAtATime : public M2dGraph {
protected:
    // Returning false makes SubdivideLongLines go through SplitLine for each cut instead of
    // handling the cuts of a line together. Its result serves as the reference for the batched
    // path.
    bool SplitsAsGraph() const override { return false; }
};

// Everything the later passes read of a graph: the list's lines (id, serial, end ids) and
// each point's array, in their orders.
std::vector<uint64_t> Layout(const M2dGraph& g)
{
    std::vector<uint64_t> out;
    for (auto* n = g.lines.head; n; n = n->next)
        out.insert(out.end(), {n->value.id, n->value.serial, n->value.start->id, n->value.end->id});
    for (auto* n = g.points.head; n; n = n->next) {
        // The all-ones entry marks the start of a point, so a line id that moved from one point's
        // array to the next still makes the two vectors differ. Coordinates pass through 32 bits
        // first to keep negative ones from being widened by their sign.
        out.insert(out.end(), {~uint64_t(0), n->value.id, uint64_t(uint32_t(n->value.x)), uint64_t(uint32_t(n->value.y))});
        for (uint32_t i = 0; i < n->value.lineCount; ++i)
            out.push_back(n->value.lines[i]->id);
    }
    out.push_back(g.PointsWithLines());
    return out;
}

} // namespace

TEST(M2dGraph, LongLinesCutInOneGoAsOneCutAtATime)
{
    // Random long lines; long lines from one hub and into another; a line and its
    // opposite; collinear overlapping lines, whose cut points meet; short lines ending on
    // the long ones' cut points.
    std::mt19937 rng(332);
    std::uniform_int_distribution<int32_t> pos(-400000, 400000);
    // The input is collected once and entered into both graphs from this list, so both see the
    // same lines in the same order. Ids depend on that order, and the comparison includes them.
    std::vector<std::array<int32_t, 4>> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back({pos(rng), pos(rng), pos(rng), pos(rng)});
    for (int i = 0; i < 12; ++i) {
        lines.push_back({0, 0, pos(rng), pos(rng)});
        lines.push_back({pos(rng), pos(rng), 1000, -1000});
    }
    lines.push_back({-300000, 5, 300000, 7});
    lines.push_back({300000, 7, -300000, 5});
    lines.push_back({-200000, 0, 200000, 0});
    lines.push_back({-250000, 0, 150000, 0});
    lines.push_back({-100000, 0, 100000, 0});
    // AddLine refuses a line of zero length, and both graphs have to come through that alike.
    lines.push_back({0, 0, 0, 0});
    for (int32_t x = -200000; x <= 200000; x += 50000)
        lines.push_back({x, 0, x + 3, 9});
    M2dGraph batched;
    OneCutAtATime single;
    for (M2dGraph* g : {static_cast<M2dGraph*>(&batched), static_cast<M2dGraph*>(&single)}) {
        for (const auto& l : lines)
            g->AddLine(g->AddPoint(l[2], l[3]), g->AddPoint(l[0], l[1]), (l[0] & 1) != 0);
        g->SubdivideLongLines(50000);
        // The second pass meets a graph that is already cut, whose pieces share points and
        // serials, and cuts those pieces further at the lower limit.
        g->SubdivideLongLines(20000);
    }
    // Guards the comparison itself: two graphs that were hardly cut would be equal without proving
    // much.
    EXPECT_GT(batched.lines.count, 2 * lines.size());
    EXPECT_EQ(Layout(batched), Layout(single));
    // Limits so small that neighbouring cut points fall together and lines cross at them.
    for (const int32_t limit : {1, 2, 3}) {
        M2dGraph b;
        OneCutAtATime o;
        for (M2dGraph* g : {static_cast<M2dGraph*>(&b), static_cast<M2dGraph*>(&o)}) {
            // The generator is made anew for each graph from the same seed. Kept outside this loop
            // it would run on, and the second graph would get other lines than the first.
            std::mt19937 small{uint32_t(limit)};
            std::uniform_int_distribution<int32_t> near(-60, 60);
            for (int i = 0; i < 200; ++i)
                g->AddLine(g->AddPoint(near(small), near(small)), g->AddPoint(near(small), near(small)), false);
            g->SubdivideLongLines(limit);
        }
        EXPECT_GT(b.lines.count, 20u);
        EXPECT_EQ(Layout(b), Layout(o)) << limit;
    }
}

TEST(M2dGraph, BoundsOfEmptyAndFilledGraphs)
{
    M2dGraph g;
    g.ComputeBounds();
    EXPECT_TRUE(g.boundsValid);
    // With no points the minimum is the largest integer and the maximum the smallest, so the first
    // point added replaces both. The smallest is written as a subtraction because 2147483648 does
    // not fit an int.
    EXPECT_EQ(g.minX, 2147483647);
    EXPECT_EQ(g.minY, 2147483647);
    EXPECT_EQ(g.maxX, -2147483647 - 1);
    EXPECT_EQ(g.maxY, -2147483647 - 1);
    g.AddPoint(-5, 9);
    // This point lies at (7.5, -2.5), but the bounds go by the whole parts, so it counts as x = 7
    // and y = -3.
    g.AddPoint(Exact(7, -3, 1, 1, 2));
    EXPECT_FALSE(g.boundsValid);
    g.ComputeBounds();
    EXPECT_EQ(g.minX, -5);
    EXPECT_EQ(g.maxX, 7);
    EXPECT_EQ(g.minY, -3);
    EXPECT_EQ(g.maxY, 9);
}

TEST(M2dGraph, BoundsFollowAddedAndRemovedPoints)
{
    // Known from the additions, recounted once a point has left the list.
    M2dGraph g;
    g.AddPoint(-5, 9);
    g.AddPoint(40, -30);
    g.AddPoint(3, 4);
    g.ComputeBounds();
    EXPECT_EQ(g.minX, -5);
    EXPECT_EQ(g.maxX, 40);
    EXPECT_EQ(g.minY, -30);
    EXPECT_EQ(g.maxY, 9);
    // The list is sorted by x, so the front is (-5, 9), which sets both the lowest x and the
    // highest y. It is unlinked directly in the list, without a call on the graph, and
    // ComputeBounds still has to notice that both limits moved.
    M2dGraph::PointNode* extreme = g.points.PopFront();
    ASSERT_EQ(extreme->value.x, -5);
    g.points.DeleteNode(extreme);
    g.ComputeBounds();
    EXPECT_EQ(g.minX, 3);
    EXPECT_EQ(g.maxX, 40);
    EXPECT_EQ(g.minY, -30);
    EXPECT_EQ(g.maxY, 4);
    // Clear must drop the old limits too; with one point left, a remainder of 40 or -30 would show
    // at once.
    g.Clear();
    g.AddPoint(7, 7);
    g.ComputeBounds();
    EXPECT_EQ(g.minX, 7);
    EXPECT_EQ(g.maxX, 7);
    EXPECT_EQ(g.minY, 7);
    EXPECT_EQ(g.maxY, 7);
}

TEST(M2dGraph, PointsInOrderMatchPlainInsertion)
{
    // Sorted batches entered into graphs that already hold other points, some equal to
    // points of the batch: the same points, ids and list order as one by one.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        std::uniform_int_distribution<int32_t> coord(-30, 30);
        M2dGraph plain, ordered;
        std::vector<M2dGraphPoint> before, batch;
        for (int i = 0; i < 200 + round * 40; ++i)
            before.push_back(Exact(coord(rng), coord(rng), 0, 0, 1));
        for (int i = 0; i < 300; ++i)
            batch.push_back(i % 7 == 0 ? Exact(coord(rng), coord(rng), 1, 2, 3) : Exact(coord(rng), coord(rng), 0, 0, 1));
        for (const M2dGraphPoint& p : before) {
            plain.AddPoint(p);
            ordered.AddPoint(p);
        }
        // AddPointInOrder relies on ascending input, since the cursor carries the place reached by
        // one point over to the next. The sort uses the graph's own comparison so that fractions
        // rank as they do in the list.
        std::sort(batch.begin(), batch.end(),
                  [](const M2dGraphPoint& a, const M2dGraphPoint& b) { return CompareGraphPoints(a, b) < 0; });
        M2dGraph::PointCursor cursor;
        for (const M2dGraphPoint& p : batch) {
            const M2dGraphPoint* a = plain.AddPoint(p);
            const M2dGraphPoint* b = ordered.AddPointInOrder(p, cursor);
            // Equal ids show more than equal positions: a point that was already there must be
            // found without using up an id, or the later ones would all be shifted.
            ASSERT_EQ(a->id, b->id);
            ASSERT_EQ(CompareGraphPoints(*a, *b), 0);
        }
        const auto pa = PointsInOrder(plain), pb = PointsInOrder(ordered);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t i = 0; i < pa.size(); ++i)
            ASSERT_EQ(pa[i]->id, pb[i]->id) << "round " << round << " place " << i;
    }
}

// A mask that implements the interface but is not one of the graph's own kind. Its functions do
// nothing, since registration is expected to fail before they matter.
struct ForeignMask : IDataMask {
    void CopyInfoAt(uint32_t, uint32_t) override {}
    void SwapInfoAt(uint32_t, uint32_t) override {}
    void Resize(uint32_t) override {}
    void ResetInfo(uint32_t) override {}
    void CopyFrom(const IDataMask&) override {}
    uint32_t GetCount() const override { return 0; }
};

TEST(M2dGraph, MasksFollowIdsAndForeignMasksAreRefused)
{
    M2dGraph g;
    ForeignMask foreign;
    EXPECT_FALSE(g.masks.RegisterMask(&foreign));
    std::vector<M2dGraphPoint*> pts;
    for (int i = 0; i < 300; ++i)
        pts.push_back(g.AddPoint(i, 0));
    {
        // The mask registers itself with the graph on construction and leaves when the block ends.
        // It arrives after 300 points exist, so it must size itself to the ids already given out
        // and fill them with -1.
        MDataMask<M2dGraphPoint, int> mask(&g.masks, -1);
        EXPECT_GE(mask.GetCount(), 300u);
        EXPECT_EQ(g.masks.pointContainer.GetMasks().size(), 1u);
        mask.SetInfo(*pts[299], 5);
        // A new point may make the mask grow. The new id has to read the default, and the value
        // stored for point 299 must survive the move.
        M2dGraphPoint* more = g.AddPoint(1000, 1000);
        EXPECT_EQ(mask.GetInfo(*more), -1);
        EXPECT_EQ(mask.GetInfo(*pts[299]), 5);
    }
    EXPECT_TRUE(g.masks.pointContainer.GetMasks().empty());
    // Clear gives every id back and starts the serials again.
    g.AddLine(pts[1], pts[0], false);
    g.Clear();
    EXPECT_EQ(g.points.count, 0);
    EXPECT_EQ(g.nextSerial, 1u);
    // As many ids are free as exist, so none stayed with a cleared point or line. The next
    // AddPoint and AddLine then work as on a new graph, with serial 1 again.
    EXPECT_EQ(g.masks.pointContainer.GetFreeCount(), g.masks.pointContainer.GetCount());
    EXPECT_EQ(g.masks.lineContainer.GetFreeCount(), g.masks.lineContainer.GetCount());
    M2dGraphPoint* again = g.AddPoint(2, 2);
    EXPECT_EQ(g.AddPoint(2, 2), again);
    EXPECT_EQ(g.AddLine(g.AddPoint(3, 3), again, false)->serial, 1u);
}

TEST(M2dGraph, LastLineNodeReturnsTheLinePages)
{
    M2dGraph g;
    std::vector<M2dGraphLine*> made;
    M2dGraphPoint* a = g.AddPoint(0, 0);
    for (int i = 1; i <= 600; ++i)
        made.push_back(g.AddLine(g.AddPoint(i, 1), a, false));
    const uint32_t blocks = g.LinePool().GetBlockCount();
    EXPECT_GT(blocks, 1u);
    // The free pages are shared beyond this graph, so only the difference counts: deleting the
    // last line must hand back exactly the blocks its pool held.
    const size_t freeBefore = m3dpages::FreePageCount();
    for (M2dGraphLine* l : made)
        g.DeleteLine(l);
    EXPECT_EQ(g.LinePool().GetBlockCount(), 0u);
    EXPECT_EQ(m3dpages::FreePageCount(), freeBefore + blocks);
}

} // namespace

// The count of points holding lines decides when a winding pass has reached them all, so
// it must follow every way a line joins or leaves a point.
TEST(M2dGraph, PointsWithLinesFollowsEveryChange)
{
    // Counts the points with a non-empty array from scratch, as the reference for the number the
    // graph keeps up to date by itself.
    const auto counted = [](M2dGraph& g) {
        uint32_t n = 0;
        for (auto* p = g.points.head; p; p = p->next)
            n += p->value.lineCount != 0 ? 1 : 0;
        return n;
    };
    std::mt19937 rng(57);
    M2dGraph g;
    std::vector<M2dGraphLine*> live;
    // Only 144 positions are possible, so points are reused, lines pile up on them and both ends
    // often coincide. AddLine then returns null, which is not recorded.
    const auto point = [&]() { return g.AddPoint(int32_t(rng() % 12), int32_t(rng() % 12)); };
    // Takes the line out of the live list before the caller deletes it, so no later step can pick
    // a pointer to a deleted line.
    const auto takeLine = [&]() {
        const size_t k = rng() % live.size();
        M2dGraphLine* l = live[k];
        live.erase(live.begin() + ptrdiff_t(k));
        return l;
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 6;
        // Adding has two of the six numbers, so the graph tends to grow. It is also the way out
        // when no line is left, because the other steps take a remainder by the size of the live
        // list.
        if (op <= 1 || live.empty()) {
            if (M2dGraphLine* l = g.AddLine(point(), point(), false))
                live.push_back(l);
        } else if (op == 2) {
            g.DeleteLine(takeLine());
        } else if (op == 3) {
            const auto before = g.lines.count;
            g.SplitLine(point(), live[rng() % live.size()]);
            // A split at one of the line's ends adds nothing. Otherwise the new piece is the tail
            // of the list and must join the live ones, or it would not be picked for deletion
            // later.
            if (g.lines.count != before)
                live.push_back(&g.lines.tail->value);
        } else if (op == 4) {
            // As a purge does: flagged, dropped from both arrays, then deleted.
            M2dGraphLine* l = takeLine();
            // The flag has to come first, because DropDetachedLines recognises the lines to remove
            // by it. Both ends are cleared before DeleteLine, which then finds the line in neither
            // array.
            l->state |= M2dGraphLine::DETACHED;
            g.DropDetachedLines(l->start);
            g.DropDetachedLines(l->end);
            g.DeleteLine(l);
        } else {
            M2dGraphPoint* p = point();
            M2dGraphLine* added[3] = {live[rng() % live.size()], live[rng() % live.size()], live[0]};
            const uint32_t n = uint32_t(rng() % 4);
            if (p->lineCount == 0 || n == 0) {
                // Entries without their lines knowing the point: taken out again at once.
                g.AppendLinesToPoint(p, added, n);
                ASSERT_EQ(g.PointsWithLines(), counted(g)) << "step " << step;
                g.FreePointLines(p);
            }
        }
        ASSERT_EQ(g.PointsWithLines(), counted(g)) << "step " << step;
        if (step == 2000) {
            g.Clear();
            // Clear has destroyed the lines, so these pointers must go as well before the next
            // step picks from them.
            live.clear();
            ASSERT_EQ(g.PointsWithLines(), 0u);
        }
    }
}
