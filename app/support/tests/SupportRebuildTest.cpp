/*
 * Runs rebuilds of support surfaces under a box-shaped part and checks the walls, volumes and
 * trimmed cones they leave. The fixture attaches a support to the mesh; Bottom and AddPlane then
 * lay out surfaces and planes. s->Rebuild redoes one surface, support->Rebuild goes over the whole
 * structure, and the surface type picks the pipeline. The support, the prompt log and the abort
 * flag outlast a single step, so tests delete surfaces, clear the log and reset the flag where a
 * later step would see them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportCone.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "support/SupportRebuild.h"
#include "SupportTestSupport.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;

// The 10 mm box standing from 5 mm to 15 mm, its bottom face a support surface.
class Rebuilding : public ::testing::Test {
protected:
    Rebuilding() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support) {}
    // The body runs before the members are destroyed, so the mesh still exists while the supports
    // attached to it are shut down.
    ~Rebuilding() override
    {
        ShutdownSupports();
        hvn::win::Prompter::ClearLog();
    }

    MSupportSurface* Bottom(int32_t type)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = DownFacing(*mesh);
        s->ComputeBox();
        // Plain walls: the teeth have tests of their own.
        s->parameters.block.toothBorder.UpperOn = s->parameters.block.toothBorder.LowerOn = false;
        return s;
    }
    // The surface's list takes ownership; the returned pointer serves to look at the same plane
    // after a rebuild.
    static SupportPlane* AddPlane(MSupportSurface* s, int32_t x, int32_t y, int32_t dx, int32_t dy, uint8_t type)
    {
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, x, y, dx, dy);
        p->type = type;
        return s->planes.Append(std::move(p));
    }

    // Must stay declared before support: members are initialised in declaration order, and support
    // is made from mesh.get().
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
};

TEST_F(Rebuilding, TheTypeClassChoosesThePipeline)
{
    struct Case {
        int32_t type;
        bool triangles, preview;
        SupportRebuildKind kind;
    };
    // Numbers outside the range, such as 99 and -3, fall back to planes. Type 14 gives meshes
    // until a preview is wanted, then nothing.
    const Case cases[] = {
        {0, false, false, REBUILD_PLANES},   {0, true, false, REBUILD_PLANES},   {5, true, false, REBUILD_PLANES},
        {12, true, false, REBUILD_PLANES},   {13, true, false, REBUILD_VOLUME},  {14, true, false, REBUILD_MESHES},
        {14, true, true, REBUILD_NOTHING},   {15, true, false, REBUILD_MESHES},  {16, true, false, REBUILD_NOTHING},
        {17, true, false, REBUILD_NOTHING},  {99, true, false, REBUILD_PLANES},  {-3, false, false, REBUILD_PLANES},
    };
    for (const Case& c : cases) {
        MSupportSurface* s = support->NewSurface(c.type);
        if (c.triangles)
            s->triangles = DownFacing(*mesh);
        support->buildParameters.cone.PreviewNeeded = c.preview;
        EXPECT_EQ(RebuildKindOf(*s), c.kind) << c.type << " " << c.triangles << " " << c.preview;
    }
}

TEST_F(Rebuilding, APlaneIsCutFromTheSurfaceAboveItDownToThePlatform)
{
    MSupportSurface* s = Bottom(1);
    SupportPlane* plane = AddPlane(s, -40000, 0, 80000, 0, 1);
    // Cleared by hand so that the check below shows that the rebuild itself set it.
    support->boxDirty = false;
    s->Rebuild();
    EXPECT_TRUE(support->boxDirty);
    // The bottom face's two triangles end the wall, the spans under them merged into one.
    ASSERT_EQ(plane->profile.Count(), 1u);
    // x carries the end of the last span: each span must start where the one before ended, from 0
    // to 1, so the wall has no gap along the plane.
    float x = 0;
    for (const ProfileSpan* span : plane->profile.Spans()) {
        EXPECT_FLOAT_EQ(span->x1, x);
        x = span->x2;
        EXPECT_FLOAT_EQ(span->lower1, float(support->platformHeight));
        EXPECT_FLOAT_EQ(span->lower2, float(support->platformHeight));
        // The top reaches into the part by the upper offset.
        EXPECT_FLOAT_EQ(span->upper1, 50000 + s->parameters.surfaceOffset.UpperOffset);
        EXPECT_FLOAT_EQ(span->upper2, 50000 + s->parameters.surfaceOffset.UpperOffset);
        EXPECT_TRUE(span->Marks1() & 0x01);
    }
    EXPECT_FLOAT_EQ(x, 1);
    // While the part is out of standard storage the structure stays as it is.
    support->TrianglesToIndices();
    // With the profile emptied by hand, spans in it afterwards would show that one of the two
    // rebuilds had run.
    ReleaseSpans(plane->profile);
    s->Rebuild();
    support->RebuildPlaneSurfacesByGroup(false);
    EXPECT_TRUE(plane->profile.Empty());
    support->IndicesToTriangles();
    // Without a gap there is no gap volume.
    s->meshes.volumeItem = std::make_unique<SupportStlItem>();
    s->parameters.gap.Enabled = false;
    s->Rebuild();
    EXPECT_EQ(s->meshes.volumeItem, nullptr);
    // The segments were freed with the rebuild's records only in a group rebuild.
    support->RebuildPlaneSurfacesByGroup(false);
    EXPECT_TRUE(plane->segments.empty());
    ASSERT_EQ(plane->profile.Count(), 1u);
    EXPECT_FLOAT_EQ(plane->profile.First()->upper1, 50000 + s->parameters.surfaceOffset.UpperOffset);
}

TEST_F(Rebuilding, GroupsGoByAscendingVerticalWallOffset)
{
    // Out of order, and 3000 twice: the groups run 1000, 2000, 3000, so the last one leaves
    // offsetDistance at 3000.
    const int32_t offsets[] = {3000, 1000, 3000, 2000};
    for (int32_t v : offsets) {
        MSupportSurface* s = Bottom(1);
        s->parameters.surfaceOffset.VerticalWallOffset = v;
        AddPlane(s, -40000, 0, 80000, 0, 1);
    }
    support->Rebuild(false);
    EXPECT_EQ(support->offsetDistance, 3000);
    for (int32_t v : {1000, 2000, 3000}) {
        // The cache is looked up under the current offsetDistance, so each offset is made current
        // first; the obstacles of the earlier groups must still be there after the later ones ran.
        support->offsetDistance = v;
        EXPECT_NE(support->GetObstacleCache(MSupport::OBSTACLES_OFFSET), nullptr) << v;
    }
    for (const auto& s : support->Surfaces())
        EXPECT_EQ(s->planes.First()->profile.Count(), 1u);
}

TEST_F(Rebuilding, PlatformOnlyModes)
{
    struct Case {
        int32_t mode;
        bool bothOnPlatform;
        bool planesKept;
        int32_t type;
        size_t secondSpans;
    };
    // The first plane stands on the platform in all cases; the second starts at 30000 unless
    // bothOnPlatform. Mode 1 is all or nothing: one plane off the platform empties the surface and
    // turns its type from 4 to 1. Modes 2 and 3 drop just the spans of the raised plane. Modes 0,
    // 4 and -1 change nothing.
    const Case cases[] = {
        {0, false, true, 4, 1}, {1, false, false, 1, 0}, {1, true, true, 4, 1}, {2, false, true, 4, 0},
        {3, false, true, 4, 0}, {4, false, true, 4, 1},  {-1, false, true, 4, 1},
    };
    for (const Case& c : cases) {
        MSupportSurface* s = Bottom(4);
        AddPlane(s, -40000, 0, 80000, 0, 1);
        SupportPlane* second = AddPlane(s, -40000, 20000, 80000, 0, 1);
        for (const auto& p : s->planes) {
            ProfileSpan* span = TakeSpan();
            span->x1 = 0, span->x2 = 1;
            span->lower1 = span->lower2 = float(support->platformHeight);
            span->upper1 = span->upper2 = 50000;
            if (p.get() == second && !c.bothOnPlatform)
                span->lower1 = span->lower2 = 30000;
            InsertSpanAfter(span, nullptr, p->profile);
        }
        s->ApplyPlatformOnly(c.mode);
        ASSERT_EQ(!s->planes.Empty(), c.planesKept) << c.mode;
        EXPECT_EQ(s->supportType, c.type) << c.mode;
        if (c.planesKept) {
            EXPECT_EQ(s->planes.At(0)->profile.Count(), 1u) << c.mode;
            EXPECT_EQ(s->planes.At(1)->profile.Count(), c.secondSpans) << c.mode;
        }
        support->DeleteSurface(s);
    }
}

TEST_F(Rebuilding, VolumeSurfaces)
{
    // Without planes there is nothing to cut.
    MSupportSurface* s = Bottom(13);
    s->meshes.volumeItem = std::make_unique<SupportStlItem>();
    s->Rebuild();
    EXPECT_EQ(s->meshes.volumeItem, nullptr);

    // A failing cut says so once, with OK only, and leaves no volume.
    hvn::win::Prompter::ClearLog();
    EXPECT_FALSE(TakeVolumeCutResult(*s, 1, std::make_unique<MStlBase>()));
    EXPECT_EQ(s->meshes.volumeItem, nullptr);
    const auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].buttons, UINT(MB_OK));
    // A second failure on the same surface, even with another code, must not add a message.
    EXPECT_FALSE(TakeVolumeCutResult(*s, 2, std::make_unique<MStlBase>()));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(TakeVolumeCutResult(*s, 0, MakeBox()));
    ASSERT_NE(s->meshes.volumeItem, nullptr);
    EXPECT_EQ(s->meshes.volumeItem->raw->CountTriangles(), 12u);

    // The outline of the bottom face: the block under it from the platform up.
    for (int i = 0; i < 4; ++i) {
        // Each edge runs from corner i to the next; (i + 1) % 4 brings the last one back to the
        // first, so the outline closes: i = 3 goes from (-50000, 50000) by (0, -100000).
        const int32_t x[] = {-50000, 50000, 50000, -50000}, y[] = {-50000, -50000, 50000, 50000};
        AddPlane(s, x[i], y[i], x[(i + 1) % 4] - x[i], y[(i + 1) % 4] - y[i], i == 0 ? 28 : 29);
    }
    s->Rebuild();
    ASSERT_NE(s->meshes.volumeItem, nullptr);
    MStlBase* volume = s->meshes.volumeItem->CurrentMesh();
    ASSERT_NE(volume, nullptr);
    EXPECT_GT(volume->CountTriangles(), 0u);
    // The box taken over above reaches up to 150000, so this also shows that the rebuild replaced
    // it. One unit is left as tolerance.
    EXPECT_LE(volume->GetBoundingBoxMaxZ(), 50001.0);
    EXPECT_GE(volume->GetBoundingBoxMinZ(), double(support->platformHeight) - 1);
}

TEST_F(Rebuilding, ConeSurfacesTrimTheirItemsUnlessOnlyPreviewed)
{
    for (bool preview : {false, true}) {
        support->buildParameters.cone.PreviewNeeded = preview;
        MSupportSurface* s = Bottom(14);
        SupportCone cone;
        cone.tip[2] = 52000; // 0.2 mm into the part
        cone.base[2] = support->platformHeight;
        cone.tipRadius = 3000;
        cone.baseRadius = 5000;
        s->AddConeItem(cone);
        s->Rebuild();
        EXPECT_EQ(s->meshes.items[0]->trimmed != nullptr, !preview);
        // Dropped so that the next check depends on the rebuild of the whole support alone, not on
        // the one before.
        s->meshes.items[0]->trimmed.reset();
        support->Rebuild(false);
        EXPECT_EQ(s->meshes.items[0]->trimmed != nullptr, !preview);
        // The part's material is taken out of the cone's dome.
        if (!preview)
            EXPECT_LT(s->meshes.items[0]->trimmed->GetBoundingBoxMaxZ(),
                      s->meshes.items[0]->raw->GetBoundingBoxMaxZ());
        support->DeleteSurface(s);
    }
}

TEST_F(Rebuilding, ACancelledRebuildSkipsTheRemainingStages)
{
    for (bool cancel : {true, false}) {
        MSupportSurface* volume = Bottom(13);
        volume->meshes.volumeItem = std::make_unique<SupportStlItem>();
        MProgress::SetAbortFlag(cancel);
        support->Rebuild(false);
        // The flag is not tied to this support and would reach later rebuilds, so it is reset at
        // once.
        MProgress::SetAbortFlag(false);
        // A volume surface without planes loses its volume when its stage runs.
        EXPECT_EQ(volume->meshes.volumeItem != nullptr, cancel);
        support->DeleteSurface(volume);
    }
}

} // namespace

namespace {

using Snapshot = std::vector<std::vector<float>>;

// Flattens each span to a row of seven floats, marks included, plane after plane, so that == on
// two snapshots compares the whole walls.
Snapshot Profiles(const MSupportSurface& s)
{
    Snapshot out;
    for (const auto& p : s.planes)
        for (const ProfileSpan* span : p->profile.Spans())
            out.push_back({span->x1, span->x2, span->lower1, span->lower2, span->upper1, span->upper2,
                           float(span->marks)});
    return out;
}

TEST_F(Rebuilding, RebuildingAgainGivesTheSameWalls)
{
    // Teeth and holes along a chain round the bottom face: spans come and go through the
    // pool with every rebuild, and none may bring marks from an earlier one.
    support->platformHeight = -200000; // walls 25 mm tall
    // Made without Bottom, which would switch the teeth off.
    MSupportSurface* s = support->NewSurface(1);
    s->triangles = DownFacing(*mesh);
    s->ComputeBox();
    s->parameters.block.perforation.On = true;
    s->parameters.block.UnperforatedBorder = false;
    const int32_t h = 40000;
    // The four edges run head to tail round a square of 80000; type 1 followed by 2s makes them
    // one chain.
    AddPlane(s, -h, -h, 2 * h, 0, 1);
    AddPlane(s, h, -h, 0, 2 * h, 2);
    AddPlane(s, h, h, -2 * h, 0, 2);
    AddPlane(s, -h, h, 0, -2 * h, 2);
    s->Rebuild();
    const Snapshot first = Profiles(*s);
    // An uncut wall is one span, so more than 8 spans on four planes show that teeth or holes were
    // really cut.
    ASSERT_GT(first.size(), 8u);
    for (int pass = 0; pass < 3; ++pass) {
        s->Rebuild();
        EXPECT_EQ(Profiles(*s), first) << pass;
    }
}

} // namespace
