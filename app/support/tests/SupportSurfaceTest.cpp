/*
 * Tests a support and its ordered list of surfaces: creating, inserting, deleting and merging must
 * keep each surface's index equal to its position and leave a sensible current surface. Further
 * tests cover the type tables, the heights and links of planes, the perforation switch, the cached
 * bounding box and the flags written to the part's triangles. They share a fixture with a box mesh
 * and a support attached to it, and often set the current surface by hand, because NewSurface
 * moves it to the surface just made.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;
using supporttest::Triangles;

class Surfaces : public ::testing::Test {
protected:
    Surfaces() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support) {}
    // Runs before the members are destroyed, so the fixture's mesh still exists while the supports
    // are shut down.
    ~Surfaces() override { ShutdownSupports(); }

    // The stored indices in list order; a correct list gives 0, 1, 2 and so on, whatever was
    // inserted or deleted before.
    std::vector<int32_t> Indices() const
    {
        std::vector<int32_t> out;
        for (const auto& s : support->Surfaces())
            out.push_back(s->index);
        return out;
    }
    // The tests give surfaces different types, so this list shows which ones survived and in what
    // order.
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> out;
        for (const auto& s : support->Surfaces())
            out.push_back(s->supportType);
        return out;
    }

    // Must stay declared ahead of support: members are initialised in declaration order, and the
    // support is created on this mesh.
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
};

TEST_F(Surfaces, ANewSurfaceStartsEmptyFromTheSupportsParameters)
{
    // Unusual values, set before the surface is made, so that a match below shows they were taken
    // from the support.
    support->buildParameters.surfaceOffset.WallOffset = 1234;
    support->selectionParameters.SelectionAngle = 42.5f;
    MSupportSurface* s = support->NewSurface(3);
    EXPECT_TRUE(s->box.IsEmpty());
    // The empty box is inverted, so the first point merged by minimum and maximum sets both ends.
    EXPECT_EQ(s->box.xmin, INT32_MAX);
    EXPECT_EQ(s->box.xmax, INT32_MIN);
    EXPECT_EQ(s->parameters.angulation.CenterX, 0);
    EXPECT_EQ(s->parameters.angulation.CenterY, 0);
    EXPECT_EQ(s->parameters, support->buildParameters);
    EXPECT_EQ(s->wallOffset, 1234);
    EXPECT_FLOAT_EQ(s->supportAngle, 42.5f);
    EXPECT_FLOAT_EQ(s->supEdgesGussetSupportedArea, -1.0f);
    EXPECT_FLOAT_EQ(s->allEdgesGussetSupportedArea, -1.0f);
    EXPECT_EQ(support->currentSurface, s);
    EXPECT_EQ(support->NewSurface(0)->index, 1);

    struct Case {
        int32_t type;
        size_t items;
        bool tree;
    };
    // Type 15 starts without mesh items, 16 with one plain item and 17 with one marked as a tree.
    for (const Case& c : {Case{15, 0, false}, Case{16, 1, false}, Case{17, 1, true}}) {
        MSupportSurface* t = support->NewSurface(c.type);
        EXPECT_EQ(t->meshes.items.size(), c.items) << c.type;
        EXPECT_EQ(!t->meshes.items.empty() && t->meshes.items[0]->tree, c.tree) << c.type;
    }
}

TEST_F(Surfaces, InsertGoesBehindTheCurrentSurfaceAndIsTheOnlySelectedOne)
{
    support->NewSurface(1)->selected = true;
    support->NewSurface(2)->selected = true;
    support->NewSurface(3);
    // The third NewSurface left the last surface current; going back to the first makes the
    // insertion land in the middle.
    support->currentSurface = support->Surface(0);
    IStlMarkTriangles& marking = mesh->GetMarking();
    // Marks the top and the sides as well, so that the insertion has something to filter out.
    for (MStlTriangle* t : Triangles(*mesh))
        marking.Mark(t);
    MSupportSurface* inserted = support->InsertSurface();
    // The new surface has type 0 and sits at position 1; those behind it move up and are
    // renumbered.
    EXPECT_EQ(Types(), (std::vector<int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(Indices(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(support->Surface(1), inserted);
    for (const auto& s : support->Surfaces())
        EXPECT_EQ(s->selected, s.get() == inserted);
    // Only the marked triangles that face down, and every mark is gone afterwards.
    EXPECT_EQ(inserted->triangles, DownFacing(*mesh));
    EXPECT_FALSE(inserted->box.IsEmpty());
    // The box is flat in z because the triangles that face down all lie in the underside, at
    // 50000.
    EXPECT_EQ(inserted->box.zmin, 50000);
    EXPECT_EQ(inserted->box.zmax, 50000);
    for (MStlTriangle* t : Triangles(*mesh))
        EXPECT_FALSE(marking.IsMarked(t));

    // Without a current surface the new one goes last.
    support->currentSurface = nullptr;
    // There were four surfaces, so the appended one gets index 4.
    EXPECT_EQ(support->InsertSurface()->index, 4);
    EXPECT_EQ(support->Surface(4)->index, 4);
}

TEST_F(Surfaces, DeletingMovesTheCurrentSurface)
{
    struct Case {
        const char* what;
        int count, current, deleted;
        std::vector<int32_t> types;
        int expectedCurrent; // position, -1 none
    };
    // When the current surface is deleted, the one that moves into its position becomes current:
    // deleting position 1 of types 0, 1, 2 leaves type 2 there. If the last one goes, its
    // predecessor takes over, and with none left the pointer is null. Deleting another surface
    // leaves the current one alone.
    const Case cases[] = {
        {"the only one", 1, 0, 0, {}, -1},
        {"the last of several", 3, 2, 2, {0, 1}, 1},
        {"one in the middle", 3, 1, 1, {0, 2}, 1},
        {"not the current one", 3, 0, 1, {0, 2}, 0},
    };
    for (const Case& c : cases) {
        auto m = MakeBox();
        MSupport* s = SupportAttachment::Create(nullptr, m.get())->support;
        for (int i = 0; i < c.count; ++i)
            s->NewSurface(i);
        s->currentSurface = s->Surface(size_t(c.current));
        s->DeleteSurface(s->Surface(size_t(c.deleted)));
        std::vector<int32_t> types, indices, expectedIndices;
        for (const auto& x : s->Surfaces()) {
            types.push_back(x->supportType);
            indices.push_back(x->index);
            expectedIndices.push_back(int32_t(expectedIndices.size()));
        }
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(indices, expectedIndices) << c.what;
        EXPECT_EQ(s->currentSurface, c.expectedCurrent < 0 ? nullptr : s->Surface(size_t(c.expectedCurrent))) << c.what;
    }
    // A surface that is not the support's own stays where it is.
    MSupportSurface* mine = support->NewSurface(0);
    MSupport other(nullptr);
    MSupportSurface* foreign = other.NewSurface(0);
    // Deletion looks the surface up in the support's own list, so a pointer from another support
    // is ignored and both counts stay at 1.
    support->DeleteSurface(foreign);
    EXPECT_EQ(support->SurfaceCount(), 1u);
    EXPECT_EQ(other.SurfaceCount(), 1u);
    EXPECT_EQ(support->currentSurface, mine);
}

TEST_F(Surfaces, MergeKeepsEachTriangleOnceTargetOrderFirst)
{
    const std::vector<MStlTriangle*> t = Triangles(*mesh);
    MSupportSurface* target = support->NewSurface(1);
    MSupportSurface* a = support->NewSurface(2);
    MSupportSurface* keep = support->NewSurface(3);
    MSupportSurface* b = support->NewSurface(4);
    // A nonzero leftover in the scratch byte would pass for a taken mark and lose triangles, so
    // merging has to clear it first.
    for (MStlTriangle* x : t)
        x->attributes[3] = 7;
    // Traced: the target starts with 3, 1; the first source adds 5 and 0, as 1 is taken; the
    // second adds just 7, as 0 and 3 are taken. The result is 3, 1, 5, 0, 7.
    target->triangles = {t[3], t[1]};
    a->triangles = {t[1], t[5], t[0]};
    b->triangles = {t[0], t[7], t[3]};
    keep->triangles = {t[1]};
    // The target also appears among the sources; it must be passed over there and not deleted with
    // them.
    support->MergeSurfaces(target, {a, b, target}, true);
    EXPECT_EQ(target->triangles, (std::vector<MStlTriangle*>{t[3], t[1], t[5], t[0], t[7]}));
    EXPECT_EQ(Types(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Indices(), (std::vector<int32_t>{0, 1}));
    // The triangle set has changed, so the old border no longer fits, while the box has been
    // computed anew.
    EXPECT_FALSE(target->borderValid);
    EXPECT_FALSE(target->box.IsEmpty());
    // The scratch byte served as the taken mark: 0 again, whatever it held before.
    for (MStlTriangle* x : target->triangles)
        EXPECT_EQ(x->attributes[3], 0);
    // The deleted last surface was current: the one before it is now.
    EXPECT_EQ(support->currentSurface, keep);
    // Triangle 1 lies in both remaining surfaces, and the current one wins. Triangle 7 is found in
    // the target even while the other surface is current, so the search goes on through the list.
    support->currentSurface = target;
    EXPECT_EQ(support->FindSurfaceOfTriangle(t[1]), target);
    support->currentSurface = keep;
    EXPECT_EQ(support->FindSurfaceOfTriangle(t[1]), keep);
    EXPECT_EQ(support->FindSurfaceOfTriangle(t[7]), target);
    EXPECT_EQ(support->FindSurfaceOfTriangle(t[2]), nullptr);
    EXPECT_EQ(support->FindSurfaceOfTriangle(nullptr), nullptr);
}

TEST(SupportTypes, ClassesAndNormalisation)
{
    struct Case {
        int32_t type;
        int32_t withoutTriangles, withTriangles, normalised;
        bool grownByAngle;
    };
    // Type 0 is the one row whose class depends on having triangles. Type 4, for example, is class
    // 1 either way, normalises to 1 and does not grow by angle. Numbers outside the known types,
    // such as 18 and -1, normalise to 0 but stay in class 0 even with triangles. In these rows,
    // growth by angle goes with a normalised type of 0.
    const Case cases[] = {
        {0, 0, 1, 0, true},  {1, 1, 1, 1, false}, {2, 1, 1, 2, false}, {4, 1, 1, 1, false},
        {6, 1, 1, 2, false}, {12, 1, 1, 0, true}, {13, 2, 2, 0, true}, {14, 3, 3, 0, true},
        {15, 4, 4, 0, true}, {17, 4, 4, 0, true}, {18, 0, 0, 0, true}, {-1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSupportTypeClass(c.type, false), c.withoutTriangles) << c.type;
        EXPECT_EQ(GetSupportTypeClass(c.type, true), c.withTriangles) << c.type;
        EXPECT_EQ(NormaliseSupportType(c.type), c.normalised) << c.type;
        EXPECT_EQ(IsGrownByAngle(c.type), c.grownByAngle) << c.type;
    }
}

TEST(SupportTypes, PlaneKindTable)
{
    // The values are bit masks, so some rows combine bits: 258 is 256 + 2, 264 is 256 + 8 and 320
    // is 256 + 64.
    const std::pair<std::vector<uint32_t>, int32_t> rows[] = {
        {{0, 32, 33, 34, 35, 36, 37, 40, 41}, 0},
        {{13, 14, 15, 16}, 1},
        {{5, 6, 9, 10, 11, 30, 31}, 2},
        {{7, 8, 12}, 4},
        {{1, 2, 3, 4}, 8},
        {{17, 18}, 16},
        {{19, 20, 38, 39}, 32},
        {{21}, 64},
        {{28, 29}, 128},
        {{22, 23, 24, 25}, 258},
        {{42}, 264},
        {{26, 27, 43}, 320},
        // Bytes a file may hold beyond the table add nothing.
        {{44, 45, 100, 255, 70000}, 0},
    };
    int covered = 0;
    for (const auto& [types, bits] : rows)
        for (uint32_t type : types) {
            EXPECT_EQ(PlaneKindMask(type), bits) << type;
            // Counts the listed types below 44; the total of 44 fails if a type is dropped from
            // the rows.
            covered += type < 44;
        }
    EXPECT_EQ(covered, 44);
}

TEST_F(Surfaces, PlaneKindsFollowTheAppendedPlanes)
{
    MSupportSurface* s = support->NewSurface(1);
    // Appending collects the mask of each plane: type 1 adds 8, type 21 adds 64 and type 200 adds
    // nothing, which gives 72. It also links each plane to the next and sets its owner.
    for (uint8_t type : {1, 21, 200}) {
        auto p = std::make_unique<SupportPlane>();
        p->type = type;
        s->planes.Append(std::move(p));
    }
    EXPECT_EQ(s->planeKinds, 8 | 64);
    EXPECT_EQ(s->planes.At(0)->next, s->planes.At(1));
    EXPECT_EQ(s->planes.At(1)->next, s->planes.At(2));
    EXPECT_EQ(s->planes.At(2)->next, nullptr);
    EXPECT_EQ(s->planes.At(2)->owner, s);
}

TEST_F(Surfaces, PlatformHeightMovesOnlyEndsAtTheOldHeight)
{
    MSupportSurface* s = support->NewSurface(1);
    auto p = std::make_unique<SupportPlane>();
    SetPlaneBottom(false, *p, 10000, 12000);
    SetPlaneTop(true, *p, 10000, 30000);
    s->planes.Append(std::move(p));
    // Ends at 10000, the height in force before the call, follow to 8000; those at 12000 and 30000
    // stay. At end 0 bottom and top were both at 10000, and since both move, the wall there still
    // has no height.
    support->SetPlatformHeight(8000);
    const SupportPlane& plane = *s->planes.First();
    EXPECT_FLOAT_EQ(PlaneBottom(plane, 0), 8000);
    EXPECT_FLOAT_EQ(PlaneBottom(plane, 1), 12000);
    EXPECT_FLOAT_EQ(PlaneTop(plane, 0), 8000);
    EXPECT_FLOAT_EQ(PlaneTop(plane, 1), 30000);
    EXPECT_EQ(support->platformHeight, 8000);
}

TEST_F(Surfaces, PerforationSwitchReachesEverySupportOnceAndRefinishesWalls)
{
    auto otherMesh = MakeBox();
    MSupport* walls = SupportAttachment::Create(nullptr, otherMesh.get())->support;
    auto p = std::make_unique<SupportPlane>();
    // Without a segment the plane would not count as a wall, and there would be nothing to
    // refinish.
    AddSegment(p->segments, PlaneSegment());
    walls->NewSurface(1)->planes.Append(std::move(p));
    // The switch is shared by all supports, so its value is kept here and put back at the end of
    // the test.
    const bool now = GetSupportContext().perforationsShown;
    // Setting the value it already has must not cause any work.
    MSupport::SetPerforationsShown(now);
    EXPECT_EQ(walls->GetRefinishCount(), 0u);
    EXPECT_EQ(walls->perforationsShown, false);
    MSupport::SetPerforationsShown(!now);
    EXPECT_EQ(walls->perforationsShown, !now);
    EXPECT_EQ(support->perforationsShown, !now);
    EXPECT_EQ(walls->GetRefinishCount(), 1u);
    // The fixture's support takes over the flag too, but it has no walls and so is not refinished.
    EXPECT_EQ(support->GetRefinishCount(), 0u);
    MSupport::SetPerforationsShown(now);
}

TEST_F(Surfaces, WallAndVolumeFlags)
{
    EXPECT_FALSE(support->ComputeHasWallSupport());
    EXPECT_FALSE(support->ComputeHasVolumeSupport());
    MSupportSurface* s = support->NewSurface(1);
    s->planes.Append(std::make_unique<SupportPlane>());
    EXPECT_FALSE(support->ComputeHasWallSupport());
    // A plane alone is not yet a wall; its first segment makes it one.
    AddSegment(s->planes.First()->segments, PlaneSegment());
    EXPECT_TRUE(support->ComputeHasWallSupport());

    // One empty mesh item is no volume support; a second item or a mesh with triangles is.
    MSupportSurface* m = support->NewSurface(16);
    EXPECT_FALSE(support->ComputeHasVolumeSupport());
    m->meshes.items[0]->raw = MakeBox();
    EXPECT_TRUE(support->ComputeHasVolumeSupport());
    // Emptied again, so that the next result comes from the number of items and not from a mesh.
    m->meshes.items[0]->raw.reset();
    m->meshes.AddItem();
    EXPECT_TRUE(support->ComputeHasVolumeSupport());
}

TEST_F(Surfaces, TheCachedBoxTakesTheSurfacesOnceThereAreAny)
{
    int32_t box[6] = {0, 0, 0, 10, 10, 10}; // xmin ymin zmin xmax ymax zmax
    // With no surfaces there is nothing to cache: the caller's box comes back unchanged and the
    // cache stays dirty.
    support->ExtendBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(std::vector<int32_t>(box, box + 6), (std::vector<int32_t>{0, 0, 0, 10, 10, 10}));
    EXPECT_TRUE(support->boxDirty);
    MSupportSurface* s = support->NewSurface(1);
    s->triangles = DownFacing(*mesh);
    // The triangles were assigned directly, so the surface's box has to be computed by hand.
    // ExtendBox then forms a union: x and y grow to -50000 and 50000 and the upper z to 50000,
    // while the lower z stays at the caller's 0.
    s->ComputeBox();
    support->ExtendBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(std::vector<int32_t>(box, box + 6), (std::vector<int32_t>{-50000, -50000, 0, 50000, 50000, 50000}));
    EXPECT_FALSE(support->boxDirty);
    // Clean: the cached box answers, whatever the surfaces hold now.
    s->triangles.clear();
    int32_t other[6] = {0, 0, 0, 1, 1, 1};
    support->ExtendBox(other[0], other[1], other[2], other[3], other[4], other[5]);
    EXPECT_EQ(other[0], -50000);
    EXPECT_EQ(other[5], 50000);
}

TEST_F(Surfaces, FlagsOfThePartTriangles)
{
    MSupportSurface* s = support->NewSurface(1);
    const std::vector<MStlTriangle*> down = DownFacing(*mesh);
    s->triangles = {down[0]};
    // The return value counts the triangles flagged, which is the whole mesh and not just the
    // supported one.
    EXPECT_EQ(support->FlagPartTriangles(), mesh->CountTriangles());
    for (MStlTriangle* t : Triangles(*mesh)) {
        // Triangles facing up get 1 and the others, sides included, get 2. The one held by a
        // surface gets 0x0A, which is that 2 with 8 added.
        const int expected = t == down[0] ? 0x0A : t->normal[2] > 0 ? 1 : 2;
        EXPECT_EQ(t->attributes[1] & STL_TRI_ATTR_BITS, expected);
    }
}

} // namespace
