#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>
#include <boost/any.hpp>
#include "common/progress/ProgressDelegateLego.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/fill/M2dFieldContourMaker.h"

namespace {

// Mesh triangle stand-ins facing down, up and down again.
struct Facings {
    MStlTriangle down, up, down2;
    Facings()
    {
        down.normal[2] = -1;
        up.normal[2] = 1;
        down2.normal[2] = -1;
    }
};

// A layer of a mesh triangle; a surface's (origin 2) for a null source.
void AddLayer(M2dField& f, uint32_t t, const MStlTriangle* source, int32_t z)
{
    M2dFieldZData r;
    r.origin = source ? 0 : 2;
    r.z[0] = r.z[1] = r.z[2] = z;
    r.source = const_cast<MStlTriangle*>(source);
    f.Triangle(t).zdata.Insert(r);
}

// A 3 x 3 grid of cells of 10, the middle cell left out: 16 triangles round a hole.
void FillAnnulus(M2dField& f, const std::vector<std::pair<const MStlTriangle*, int32_t>>& layers)
{
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 3; ++i)
            f.FindOrAddPoint(10 * i, 10 * j, 0, 0);
    auto at = [](int i, int j) { return uint32_t(j * 4 + i); };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1)
                continue;
            for (const uint32_t t : {f.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1)),
                                     f.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j))})
                for (const auto& [source, z] : layers)
                    AddLayer(f, t, source, z);
        }
}

M2dField Annulus(const std::vector<std::pair<const MStlTriangle*, int32_t>>& layers)
{
    M2dField f;
    FillAnnulus(f, layers);
    return f;
}

void RunMaker(M2dFieldContourMaker& maker, M2dField& f)
{
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        maker.Advance(t);
    maker.Finish();
}

uint32_t LiveTriangles(const M2dField* f)
{
    return f ? f->GetTriangleCount() : 0;
}

} // namespace

TEST(ContourMaker, WithoutCrossingsTrianglesGoWholeAndTheBoundariesAreRecorded)
{
    Facings m;
    for (const int mode :
         {CONTOUR_MAKER_NEW_TRIANGLES_RECORDED, CONTOUR_MAKER_SIDE_FIELDS, CONTOUR_MAKER_NEW_TRIANGLES}) {
        M2dField f = Annulus({{&m.down, 0}});
        M2dFieldContourMaker maker(f, true, true, true, mode);
        RunMaker(maker, f);
        const bool records = mode != CONTOUR_MAKER_NEW_TRIANGLES;
        std::vector<uint32_t> counts;
        for (const MtlSingleBorderContour* c = f.GetBorder().head; c; c = c->next)
            counts.push_back(c->pointCount);
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, records ? (std::vector<uint32_t>{4, 12}) : std::vector<uint32_t>{}) << mode;
        if (mode == CONTOUR_MAKER_SIDE_FIELDS) {
            EXPECT_EQ(LiveTriangles(f.GetChild(FIELD_KIND_LOWER)), 16u);
            EXPECT_EQ(LiveTriangles(f.GetChild(FIELD_KIND_UPPER)), 0u);
        } else {
            ASSERT_EQ(f.NewTriangles().size(), 16u) << mode;
            for (const M2dFieldTriangle& t : f.NewTriangles())
                EXPECT_EQ(t.zdata.size(), 1u);
        }
        // Every edge side was walked and every crossing list released.
        for (const M2dFieldEdge& e : f.Edges())
            EXPECT_TRUE((e.sideFlags[0] & 1) && (e.sideFlags[1] & 1)) << mode;
        EXPECT_EQ(maker.DroppedFaces(), 0u);
    }
}

TEST(ContourMaker, SideFieldsTakeTheirLayers)
{
    Facings m;
    const struct {
        const char* what;
        std::vector<std::pair<const MStlTriangle*, int32_t>> layers;
        uint32_t lower, upper, undercut;
        double undercutArea;
    } cases[] = {
        {"below and above", {{&m.down, 0}, {&m.up, 100}}, 16, 16, 0, 0},
        {"a third layer between", {{&m.down, 0}, {&m.down2, 50}, {&m.up, 100}}, 16, 16, 16, 800},
        {"only facing up", {{&m.up, 100}}, 0, 16, 0, 0},
        {"a surface's layer", {{nullptr, 40}}, 16, 16, 0, 0},
    };
    for (const auto& tc : cases) {
        M2dField f = Annulus(tc.layers);
        M2dFieldContourMaker maker(f, true, true, true, CONTOUR_MAKER_SIDE_FIELDS);
        RunMaker(maker, f);
        EXPECT_EQ(LiveTriangles(f.GetChild(FIELD_KIND_LOWER)), tc.lower) << tc.what;
        EXPECT_EQ(LiveTriangles(f.GetChild(FIELD_KIND_UPPER)), tc.upper) << tc.what;
        EXPECT_EQ(LiveTriangles(f.GetChild(FIELD_KIND_UNDERCUT)), tc.undercut) << tc.what;
        EXPECT_DOUBLE_EQ(f.GetUndercutArea(), tc.undercutArea) << tc.what;
        // A surface's layer faces down below and up above.
        for (const int kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
            if (const M2dField* side = f.GetChild(kind); side && tc.layers[0].first == nullptr)
                for (uint32_t t = 0; t < side->GetTriangleSlotCount(); ++t)
                    EXPECT_EQ(side->Triangle(t).zdata[0].facing, kind == FIELD_KIND_UPPER ? 1 : 0) << tc.what;
    }
}

TEST(ContourMaker, DraftedFieldsKeepOneLayer)
{
    Facings m;
    for (const int mode : {CONTOUR_MAKER_DRAFT_LOWER, CONTOUR_MAKER_DRAFT_UPPER}) {
        M2dField root;
        M2dField& half = root.EnsureChild(FIELD_KIND_LOWER);
        FillAnnulus(half, {{&m.down, 0}, {&m.down2, 50}, {&m.up, 100}});
        M2dFieldContourMaker maker(half, true, true, true, mode);
        RunMaker(maker, half);
        const M2dField* drafted = half.GetChild(FIELD_KIND_DRAFTED_LOWER);
        ASSERT_TRUE(drafted);
        EXPECT_EQ(drafted->GetTriangleCount(), 16u) << mode;
        for (uint32_t t = 0; t < drafted->GetTriangleSlotCount(); ++t) {
            ASSERT_EQ(drafted->Triangle(t).zdata.size(), 1u);
            EXPECT_EQ(drafted->Triangle(t).zdata[0].z[0], mode == CONTOUR_MAKER_DRAFT_LOWER ? 0 : 100);
        }
        // Outside faces are dropped in these runs.
        EXPECT_EQ(half.GetBorder().contourCount, 0u);
    }
}

TEST(ContourMaker, AFaceTooLongIsDroppedAndSaidSo)
{
    Facings m;
    M2dField f = Annulus({{&m.down, 0}});
    struct ShortLimit : M2dFieldContourMaker {
        ShortLimit(M2dField& f) : M2dFieldContourMaker(f, true, true, true, CONTOUR_MAKER_NEW_TRIANGLES_RECORDED)
        {
            m_pointLimit = 6;
        }
    } maker(f);
    auto delegate = ProgressDelegateLego::Create();
    std::vector<uint32_t> dropped;
    bool started = false;
    delegate->SetHandlerOnNotify([&](const std::string& name, const boost::any& value) {
        if (name == FIELD_FACE_DROPPED)
            dropped.push_back(boost::any_cast<uint32_t>(value));
    });
    delegate->SetHandlerOnStart([&](const ProgressInfo&) { started = true; });
    maker.SetProgressDelegate(delegate);
    RunMaker(maker, f);
    // The outer boundary (12 positions) is over the limit; the hole's (4) is recorded.
    EXPECT_EQ(maker.DroppedFaces(), 1u);
    EXPECT_EQ(dropped, std::vector<uint32_t>{7});
    EXPECT_TRUE(started);
    ASSERT_EQ(f.GetBorder().contourCount, 1u);
    EXPECT_EQ(f.GetBorder().head->pointCount, 4u);
}

TEST(ContourFiller, StripKeepsPointsInsideAnEdgeOutOfTheMiddle)
{
    Facings m;
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 30, 0, 0),
                   c = f.FindOrAddPoint(30, 30, 0, 0), d = f.FindOrAddPoint(30, 0, 0, 0);
    AddLayer(f, f.AddTriangle(a, b, c), &m.down, 7);
    AddLayer(f, f.AddTriangle(a, c, d), &m.down, 7);
    f.BuildEdgeList();
    auto end = [&](uint32_t p, uint32_t q) {
        const uint32_t e = f.FindEdge(p, q);
        return M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == p ? 0 : 1);
    };
    // Two points inside the bottom edge, each between two pieces of it.
    const uint32_t bottom = f.FindEdge(a, d);
    const bool fromA = f.Edge(bottom).first == a;
    M2dFieldCrossingPlace x1, x2;
    for (auto [x, third] : {std::pair{&x1, 1}, std::pair{&x2, 2}}) {
        x->edge = x->otherEdge = bottom;
        x->numerator = x->otherNumerator = fromA ? third : 3 - third;
        x->denominator = 3;
    }
    MtlDividedContour contour(f);
    for (const M2dFieldPosition& p : {end(a, b), end(b, c), end(c, d), end(d, a),
                                      M2dFieldPosition::Crossing(&x2.Use(0)), M2dFieldPosition::Crossing(&x1.Use(0))})
        contour.AddPosition(p);
    ASSERT_EQ(contour.pointCount, 6u);
    ASSERT_FALSE(contour.Triangles().empty());
    M2dFieldSubFieldContourFiller filler(f, true, false, false);
    filler.FillContour(contour);
    EXPECT_EQ(contour.pointCount, 0u);
    const M2dField& lower = *f.GetChild(FIELD_KIND_LOWER);
    EXPECT_EQ(lower.GetTriangleCount(), 4u);
    double area = 0;
    for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t) {
        EXPECT_NE(TriangleSignedArea(lower, t), 0) << t;
        area += std::fabs(TriangleSignedArea(lower, t));
        EXPECT_EQ(lower.Triangle(t).zdata[0].z[1], 7);
    }
    EXPECT_DOUBLE_EQ(area, 900);
}

TEST(ContourFiller, StripCutsNoPieceWithoutArea)
{
    // Faces whose border runs straight through field points, the contour starting at the
    // first point listed (the strip's first head); the field's triangles cover the face.
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> ring; // clockwise
        std::vector<std::array<uint32_t, 3>> triangles;
        double area;
    } cases[] = {
        // The strip would first cut a piece along the left side.
        {"a point inside the left side",
         {{0, 0}, {0, 15}, {0, 30}, {30, 30}, {30, 0}},
         {{0, 1, 3}, {1, 2, 3}, {0, 3, 4}},
         900},
        {"two points inside the left side",
         {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {30, 30}, {30, 0}},
         {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {0, 4, 5}},
         900},
        // Cutting in turn, the strip is left with the three points on the bottom line and
        // nothing else: the face is clipped whole.
        {"a zigzag over points on one line",
         {{0, 0}, {5, 5}, {10, 0}, {15, 5}, {20, 0}, {10, -10}},
         {{0, 1, 2}, {2, 3, 4}, {0, 2, 5}, {2, 4, 5}},
         150},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        Facings m;
        M2dField f;
        std::vector<uint32_t> ring;
        for (const auto& [x, y] : tc.ring)
            ring.push_back(f.FindOrAddPoint(x, y, 0, 0));
        for (const auto& t : tc.triangles)
            AddLayer(f, f.AddTriangle(ring[t[0]], ring[t[1]], ring[t[2]]), &m.down, 7);
        f.BuildEdgeList();
        auto end = [&](uint32_t p, uint32_t q) {
            const uint32_t e = f.FindEdge(p, q);
            return M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == p ? 0 : 1);
        };
        MtlDividedContour contour(f);
        for (size_t i = 0; i < ring.size(); ++i)
            contour.AddPosition(end(ring[i], ring[(i + 1) % ring.size()]));
        ASSERT_EQ(contour.pointCount, ring.size());
        M2dFieldSubFieldContourFiller filler(f, true, false, false);
        filler.SetHandOver(false);
        filler.FillContour(contour);
        const M2dField& lower = *f.GetChild(FIELD_KIND_LOWER);
        EXPECT_EQ(lower.GetTriangleCount(), ring.size() - 2);
        // Every piece has area, all turn one way and they cover the face once.
        double area = 0, turned = 0;
        for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t) {
            EXPECT_NE(TriangleSignedArea(lower, t), 0) << t;
            area += std::fabs(TriangleSignedArea(lower, t));
            turned += TriangleSignedArea(lower, t);
        }
        EXPECT_DOUBLE_EQ(area, tc.area);
        EXPECT_DOUBLE_EQ(std::fabs(turned), tc.area);
    }
}

TEST(ContourFiller, APointGoesToTheReductionWhenItsLastPieceIsWritten)
{
    // Six triangles of one flat layer round the origin, written one by one: the origin
    // can go as soon as the sixth is in the lower field, not before.
    Facings m;
    const int32_t ring[6][2] = {{0, 30}, {26, 15}, {26, -15}, {0, -30}, {-26, -15}, {-26, 15}};
    for (const bool handOver : {true, false}) {
        SCOPED_TRACE(handOver ? "handed over" : "kept");
        M2dField f;
        const uint32_t centre = f.FindOrAddPoint(0, 0, 0, 0);
        for (int i = 0; i < 6; ++i) {
            const uint32_t a = f.FindOrAddPoint(ring[i][0], ring[i][1], 0, 0);
            const uint32_t b = f.FindOrAddPoint(ring[(i + 1) % 6][0], ring[(i + 1) % 6][1], 0, 0);
            AddLayer(f, f.AddTriangle(centre, a, b), &m.down, 5);
        }
        M2dFieldContourMaker maker(f, true, false, false, CONTOUR_MAKER_SIDE_FIELDS);
        maker.Filler()->SetHandOver(handOver);
        const M2dField& lower = *f.GetChild(FIELD_KIND_LOWER);
        for (uint32_t t = 0; t < 6; ++t) {
            maker.Advance(t);
            const uint32_t p = lower.FindPointValue(M2dFieldPointValue::Integral(0, 0));
            ASSERT_NE(p, M2dField::NONE);
            const size_t expected = handOver && t == 5 ? 0 : t + 1;
            EXPECT_EQ(lower.Point(p).triangles.size(), expected) << "after triangle " << t;
        }
        EXPECT_EQ(lower.GetTriangleCount(), handOver ? 4u : 6u);
        EXPECT_EQ(maker.Filler()->HandedOver(), handOver ? 1u : 0u);
        maker.Finish();
    }
}

TEST(ContourMaker, ACrossingsTrianglesStayAsKeptWhileAnyOfItsRecordsWaits)
{
    // The records of a crossing share one copy of its triangles, and a copy no record
    // points at any more serves later crossings: lists of every size, short and longer
    // than the room the maker cuts them from, kept and let go in turn, must each read as
    // kept for as long as a record of theirs waits.
    Facings m;
    M2dField f = Annulus({{&m.down, 0}});
    M2dFieldContourMaker maker(f, true, true, true, CONTOUR_MAKER_NEW_TRIANGLES);
    // A record on an edge the field does not have goes back to the pool at once.
    const auto beyond = uint32_t(f.Edges().size());
    uint32_t next = 1;
    // Lists are packed to their largest triangle's width: some entries are far apart (the
    // widest triangle number a field can hold among them) and some are marked on a side.
    const auto listOf = [&next](size_t n) {
        std::vector<uint32_t> v(n);
        for (size_t k = 0; k < n; ++k) {
            v[k] = k % 7 == 6 ? (next++ * 2654435761u) & ~M2dFieldCrossing::kOnSide : next++;
            if (k % 3 == 1)
                v[k] |= M2dFieldCrossing::kOnSide;
        }
        if (n == 7)
            v[3] = ~M2dFieldCrossing::kOnSide;
        return v;
    };
    // The first of `uses` records of a new crossing, which hold the list.
    const auto record = [&maker](uint32_t list, unsigned uses) -> M2dFieldCrossing& {
        M2dFieldCrossingPlace& p = maker.NewCrossing();
        p.triangles = list;
        for (unsigned k = 1; k < uses; ++k)
            p.Use(k);
        return p.Use(0);
    };
    const auto reads = [&maker](const M2dFieldCrossing& r) { return maker.TriangleLists().Read(r.Triangles()); };
    for (const size_t n : {size_t(1), size_t(3), size_t(4), size_t(7), size_t(3000), size_t(5000)}) {
        SCOPED_TRACE(n);
        const std::vector<uint32_t> a = listOf(n);
        const uint32_t kept = maker.KeepTriangles(a, 2);
        M2dFieldCrossing& first = record(kept, 2);
        M2dFieldCrossing& second = first.Place().records[1];
        maker.AddCrossing(beyond, 0, first);
        for (int k = 0; k < 3; ++k) {
            const std::vector<uint32_t> passing = listOf(n);
            maker.AddCrossing(beyond, 0, record(maker.KeepTriangles(passing, 1), 1));
        }
        const std::vector<uint32_t> c = listOf(n);
        M2dFieldCrossing& waiting = record(maker.KeepTriangles(c, 1), 1);
        EXPECT_EQ(reads(second), a);
        EXPECT_EQ(reads(waiting), c);
        maker.AddCrossing(beyond, 1, second);
        const std::vector<uint32_t> d = listOf(n);
        M2dFieldCrossing& after = record(maker.KeepTriangles(d, 1), 1);
        EXPECT_EQ(reads(waiting), c);
        EXPECT_EQ(reads(after), d);
        maker.AddCrossing(beyond, 0, waiting);
        maker.AddCrossing(beyond, 0, after);
    }
    EXPECT_EQ(maker.KeepTriangles({}, 4), M2dCrossingTriangleLists::kNone);
}

TEST(ContourFiller, SideFieldsWrittenBehindAreThoseWrittenInPlace)
{
    // A grid of three layers whose lowest and middle ones change mesh triangle from cell to
    // cell: every piece goes to all three side fields, the reduction keeps some points and
    // takes others, and the points handed over are dropped along the way. Written on a
    // thread of their own, in batches, the fields must come out slot for slot the same.
    constexpr int kCells = 48;
    std::vector<MStlTriangle> sources(6);
    for (size_t i = 0; i < sources.size(); ++i)
        sources[i].normal[2] = i < 5 ? -1 : 1;
    const auto build = [&](M2dField& f) {
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i)
                f.FindOrAddPoint(10 * i, 10 * j, 0, 0);
        const auto at = [](int i, int j) { return uint32_t(j * (kCells + 1) + i); };
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                for (const uint32_t t : {f.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1)),
                                         f.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j))}) {
                    AddLayer(f, t, &sources[(i / 3 + j / 4) % 3], 0);
                    AddLayer(f, t, &sources[3 + (i / 5 + j / 2) % 2], 50);
                    AddLayer(f, t, &sources[5], 100);
                }
    };
    const auto slots = [](const M2dField* f) {
        std::vector<int64_t> out;
        if (!f)
            return out;
        out.push_back(f->GetPointCount());
        for (uint32_t t = 0; t < f->GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = f->Triangle(t);
            out.push_back(T.IsRemoved() ? -1 : int64_t(T.zdata.size()));
            if (T.IsRemoved())
                continue;
            for (const uint32_t c : T.corners) {
                const M2dFieldPointValue& v = f->Point(c).Value();
                out.insert(out.end(), {int64_t(c), v.x, v.y, v.w});
            }
            for (uint32_t r = 0; r < T.zdata.size(); ++r)
                out.insert(out.end(), {T.zdata[r].z[0], T.zdata[r].z[1], T.zdata[r].z[2],
                                       int64_t(reinterpret_cast<intptr_t>(T.zdata[r].source))});
        }
        return out;
    };
    ScopedProcessorCount processors(4);
    std::vector<int64_t> inPlace[3];
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind" : "written in place");
        M2dField f;
        build(f);
        M2dFieldContourMaker maker(f, true, true, true, CONTOUR_MAKER_SIDE_FIELDS);
        maker.Filler()->SetWriteBehind(behind);
        RunMaker(maker, f);
        maker.Filler()->WaitForWrites();
        EXPECT_GT(maker.Filler()->HandedOver(), 0u);
        for (const int kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT}) {
            const std::vector<int64_t> got = slots(f.GetChild(kind));
            ASSERT_FALSE(got.empty()) << kind;
            if (!behind)
                inPlace[kind - FIELD_KIND_LOWER] = got;
            else
                EXPECT_TRUE(got == inPlace[kind - FIELD_KIND_LOWER]) << kind;
        }
    }
}
