// Support mesh items: the trimmed mesh cut from the raw support by the part and the room
// above the platform, the contact faces moved by type, points just under the platform
// lifted, and the set's summary questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "machines/support/SupportParameters.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportMeshItems.h"
#include "support/SupportStlSet.h"
#include "support/tests/SupportTestSupport.h"

namespace {

using supporttest::DownFacing;
using supporttest::IsClosed;
using supporttest::MakeBox;

void AddBlock(MStlBase& m, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    fixtures::AddBox(m, x0, y0, z0, x1, y1, z1);
    m.RecalculateNormals(false);
}

struct ZRange {
    int32_t low = INT32_MAX, high = INT32_MIN;
};
ZRange RangeOf(MStlBase& m)
{
    ZRange r;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take())
        for (const MStlPoint* p : t->points) {
            r.low = std::min(r.low, p->z);
            r.high = std::max(r.high, p->z);
        }
    return r;
}

// The 10 mm box from 5 mm to 15 mm, its bottom the support surface; a column stands under
// its middle from the platform into the box, and a stray block beside the box touches
// nothing.
class MeshItems : public ::testing::Test {
protected:
    MeshItems() : part(MakeBox()), support(SupportAttachment::Create(nullptr, part.get())->support)
    {
        low = int32_t(part->GetBoundingBoxMinZ());
        high = int32_t(part->GetBoundingBoxMaxZ());
        size = high - low;
    }
    ~MeshItems() override
    {
        ShutdownSupports();
        hvn::win::Prompter::ClearLog();
    }

    MSupportSurface* Surface(int32_t type)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = DownFacing(*part);
        s->ComputeBox();
        return s;
    }
    SupportStlItem* Column(MSupportSurface* s, bool stray = false)
    {
        SupportStlItem* item = s->meshes.AddItem();
        item->raw = std::make_unique<MStlBase>();
        const int32_t q = size / 4;
        AddBlock(*item->raw, -q, -q, 0, q, q, low + size / 2);
        if (stray)
            AddBlock(*item->raw, 2 * size, 2 * size, 0, 2 * size + q, 2 * size + q, low / 2);
        return item;
    }
    int Build(SupportStlItem* item, MSupportSurface* s)
    {
        return BuildSupportStlItem(*item, {part.get(), s, s->supportType, &s->parameters});
    }

    std::unique_ptr<MStlBase> part;
    MSupport* support;
    int32_t low = 0, high = 0, size = 0;
};

// The column's top ends where the part's bottom was, moved by type: into the part by the
// upper offset, away from it by the upper gap, not at all for type 17 or a zero gap.
TEST_F(MeshItems, ContactFacesMoveByType)
{
    struct Case {
        std::string name;
        int32_t type, upperOffset, upperGap, expectedShift;
    };
    const int32_t d = 200;
    const Case cases[] = {
        {"block offsets into the part", 0, d, 0, d},
        {"type 17 keeps its contact faces", 17, d, 0, 0},
        {"a gap type pulls away by the gap", 5, d, d, -d},
        {"a gap type with no upper gap stays", 5, d, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSupportSurface* s = Surface(c.type);
        s->parameters.surfaceOffset.UpperOffset = c.upperOffset;
        s->parameters.surfaceOffset.LowerOffset = 0;
        s->parameters.gap.UpperGap = c.upperGap;
        s->parameters.gap.LowerGap = 0;
        SupportStlItem* item = Column(s);
        item->postProcessed = std::make_unique<MStlBase>();
        ASSERT_EQ(Build(item, s), 0);
        EXPECT_EQ(item->postProcessed, nullptr);
        ASSERT_NE(item->trimmed, nullptr);
        const ZRange r = RangeOf(*item->trimmed);
        EXPECT_EQ(r.low, 0);
        EXPECT_EQ(r.high, low + c.expectedShift);
        const __int128 side = 2 * (size / 4);
        supporttest::ExpectSolid(*item->trimmed, 6 * side * side * (low + c.expectedShift));
        // The part is left as it was.
        EXPECT_EQ(RangeOf(*part).low, low);
        EXPECT_EQ(item->CurrentMesh(), item->trimmed.get());
    }
}

// Only pieces touching the supported surface stay; without surface triangles all stay.
TEST_F(MeshItems, PiecesAwayFromTheSurfaceGo)
{
    for (bool withTriangles : {true, false}) {
        SCOPED_TRACE(withTriangles ? "surface with triangles" : "surface without triangles");
        MSupportSurface* s = Surface(17);
        if (!withTriangles)
            s->triangles.clear();
        SupportStlItem* item = Column(s, true);
        ASSERT_EQ(Build(item, s), 0);
        const double maxX = item->trimmed->GetBoundingBoxMaxX();
        EXPECT_EQ(maxX > size, !withTriangles);
    }
}

// Cones standing on the platform are cut at the base height only; a stop request leaves the
// items not reached untouched, the volume item included.
TEST_F(MeshItems, ConeCutAndStopping)
{
    MSupportSurface* s = Surface(14);
    s->parameters.cone.Direction = 2;
    SupportStlItem* first = s->meshes.AddItem();
    first->raw = std::make_unique<MStlBase>();
    AddBlock(*first->raw, -100, -100, -500, 100, 100, high + 500);
    first->baseHeight = 0;
    SupportStlItem* second = Column(s);
    s->meshes.volumeItem = std::make_unique<SupportStlItem>();
    s->meshes.volumeItem->raw = std::make_unique<MStlBase>();
    int asked = 0;
    EXPECT_EQ(BuildSupportStlSet(s->meshes, [&] { return ++asked < 2; }), 0);
    EXPECT_EQ(asked, 2);
    ASSERT_NE(first->trimmed, nullptr);
    const ZRange r = RangeOf(*first->trimmed);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.high, high + 500);
    supporttest::ExpectSolid(*first->trimmed, __int128(6) * 200 * 200 * (high + 500));
    EXPECT_EQ(second->trimmed, nullptr);
    EXPECT_EQ(s->meshes.volumeItem->trimmed, nullptr);
}

// Six times the signed volume, from the corners.
double SixVolume(MStlBase& m)
{
    double v = 0;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        v += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return v;
}

std::vector<std::array<int32_t, 9>> SortedCorners(MStlBase& m)
{
    std::vector<std::array<int32_t, 9>> out;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        std::array<int32_t, 9> c;
        for (int k = 0; k < 3; ++k) {
            c[3 * k] = t->points[k]->x;
            c[3 * k + 1] = t->points[k]->y;
            c[3 * k + 2] = t->points[k]->z;
        }
        out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Trimming against the part's triangles near the item (the rest found through the tree)
// gives what trimming against the whole part gives: a column cutting into a finely meshed
// part, one through it, a column beside it, and with every piece kept, blocks whose lower
// faces lie inside the part with no part triangle below them near (only the rest tells
// they are inside). The part stays as it was.
TEST_F(MeshItems, TrimNearTheItemEqualsTheWholeTrim)
{
    MStlBase sphere;
    const int32_t r = size, cz = size + size / 2;
    fixtures::AddSphere(sphere, {0, 0, double(cz)}, r, 40, 20);
    sphere.RecalculateNormals(false);
    const std::vector<std::array<int32_t, 9>> before = SortedCorners(sphere);
    struct Case {
        std::string name;
        int32_t lo[3], hi[3];
        bool keepAll;
    };
    const int32_t q = size / 5;
    const Case cases[] = {
        {"a column into the underside", {-q, -q / 2, 0}, {q, q, cz - r / 2}, false},
        {"a column through the part", {-q, -q, 0}, {q / 2, q, cz + 2 * r}, false},
        {"a column beside the part", {2 * r, 0, 0}, {2 * r + q, q, cz}, false},
        {"a block inside, away from every face", {-q, -q, cz - q}, {q, q, cz + q}, true},
        {"a block from the middle up through the top", {-q, -q, cz}, {q, q, cz + 2 * r}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSupportSurface* s = Surface(0);
        s->triangles = c.keepAll ? std::vector<MStlTriangle*>{} : DownFacing(sphere);
        SupportStlItem* whole = s->meshes.AddItem();
        SupportStlItem* near = s->meshes.AddItem();
        for (SupportStlItem* item : {whole, near}) {
            item->raw = std::make_unique<MStlBase>();
            AddBlock(*item->raw, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
        }
        ASSERT_EQ(BuildSupportStlItem(*whole, {&sphere, s, 0, &s->parameters}), 0);
        const SupportPartIndex index(sphere, s);
        ASSERT_EQ(BuildSupportStlItem(*near, {&sphere, s, 0, &s->parameters, &index}), 0);
        MStlBase& a = *whole->trimmed;
        MStlBase& b = *near->trimmed;
        EXPECT_EQ(b.CountTriangles(), a.CountTriangles());
        EXPECT_EQ(IsClosed(b), IsClosed(a));
        EXPECT_EQ(SixVolume(b), SixVolume(a));
        EXPECT_EQ(SortedCorners(b), SortedCorners(a));
        EXPECT_EQ(SortedCorners(sphere), before);
    }
}

TEST_F(MeshItems, ItemsAreBuiltLeanedAndTheirShapeKept)
{
    // Leaning 1 mm toward +x below 3 mm; the column's foot follows, its raw shape stays.
    MSupportSurface* s = Surface(14);
    s->parameters.cone.Direction = 2;
    s->angulation.Active = true;
    s->angulation.Top = 30000;
    s->angulation.Bottom = 20000;
    s->angulation.ReferenceHeight = low;
    s->angulation.Shift[0] = 10000;
    SupportStlItem* item = Column(s);
    const double rawMaxX = item->raw->GetBoundingBoxMaxX();
    for (int pass = 0; pass < 2; ++pass) {
        BuildSupportStlSet(s->meshes);
        EXPECT_EQ(item->raw->GetBoundingBoxMaxX(), rawMaxX);
        ASSERT_NE(item->trimmed, nullptr);
        EXPECT_EQ(item->trimmed->GetBoundingBoxMaxX(), rawMaxX + 10000) << pass;
    }
    // A type 15 surface's items stand as they are.
    s->supportType = 15;
    BuildSupportStlSet(s->meshes);
    EXPECT_EQ(item->trimmed->GetBoundingBoxMaxX(), rawMaxX);
}

TEST_F(MeshItems, TheBoxOfTheContentsAndWholeSetMoves)
{
    MSupportSurface* s = Surface(0);
    supporttest::AddPlane(*s, 1, -70000, 0, 140000, 0);
    SupportStlItem* item = Column(s);
    int32_t box[6] = {0, 0, 0, 0, 0, 0};
    ExtendBoxBySurfaceContents(*s, box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], -70000);
    EXPECT_EQ(box[1], 70000);
    EXPECT_EQ(box[2], -size / 4);
    EXPECT_EQ(box[3], size / 4);
    EXPECT_EQ(box[4], 0);
    EXPECT_EQ(box[5], low + size / 2);

    const int32_t centre[3] = {0, 0, 0};
    ScaleItemMeshes(*item, 2.0f, 1.0f, 1.0f, centre);
    EXPECT_EQ(item->raw->GetBoundingBoxMaxX(), double(size / 2));
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(0.0, 0.0, 1000.0));
    TransformSet(shift, s->meshes);
    EXPECT_EQ(item->raw->GetBoundingBoxMinZ(), 1000.0);
}

TEST(SupportMeshItemLift, PointsJustBelowTheBaseAreLifted)
{
    struct Case {
        int32_t below;
        bool lifted;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {10, false}};
    const int32_t base = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        MStlBase m;
        AddBlock(m, 0, 0, base - c.below, 100, 100, base + 500);
        EXPECT_EQ(LiftPointsNearBase(m, base), c.lifted);
        const ZRange r = RangeOf(m);
        EXPECT_EQ(r.low, c.lifted ? base : base - c.below);
        EXPECT_EQ(r.high, base + 500);
    }
}

TEST(SupportMeshItemMoves, OperatorAndDistancesByType)
{
    struct Case {
        std::string name;
        int32_t type, volumeDirection, coneDirection;
        ContactMove expected;
    };
    const int32_t uo = 11, lo = 12, ug = 21, lg = 22;
    const Case cases[] = {
        {"block", 0, 0, 0, {false, uo, lo}},
        {"type 17", 17, 0, 0, {false, uo, lo}},
        {"volume, direction 0", 13, 0, 0, {true, -uo, -lo}},
        {"volume, direction 1", 13, 1, 0, {false, uo, lo}},
        {"cone, direction 1", 14, 0, 1, {true, -uo, -lo}},
        {"cone, direction 2", 15, 0, 2, {false, uo, lo}},
        {"gap type", 5, 0, 1, {true, -ug, -lg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SupportBuildParameters p;
        p.surfaceOffset.UpperOffset = uo;
        p.surfaceOffset.LowerOffset = lo;
        p.gap.UpperGap = ug;
        p.gap.LowerGap = lg;
        p.volumeOffset.Direction = c.volumeDirection;
        p.cone.Direction = c.coneDirection;
        const ContactMove m = ChooseContactMove(c.type, p);
        EXPECT_EQ(m.adjustNeighbours, c.expected.adjustNeighbours);
        EXPECT_EQ(m.first, c.expected.first);
        EXPECT_EQ(m.second, c.expected.second);
    }
}

TEST(SupportMeshItemSet, PostProcessedAndGeometry)
{
    SupportStlSet set(nullptr);
    EXPECT_FALSE(AllItemsPostProcessed(set));
    EXPECT_FALSE(HasSupportGeometry(set));
    SupportStlItem* item = set.AddItem();
    item->raw = std::make_unique<MStlBase>();
    EXPECT_FALSE(HasSupportGeometry(set));
    AddBlock(*item->raw, 0, 0, 0, 10, 10, 10);
    EXPECT_TRUE(HasSupportGeometry(set));
    EXPECT_FALSE(AllItemsPostProcessed(set));
    item->postProcessed = std::make_unique<MStlBase>();
    EXPECT_TRUE(AllItemsPostProcessed(set));
    set.volumeItem = std::make_unique<SupportStlItem>();
    EXPECT_FALSE(AllItemsPostProcessed(set));
    set.volumeItem->postProcessed = std::make_unique<MStlBase>();
    EXPECT_TRUE(AllItemsPostProcessed(set));
}

} // namespace
