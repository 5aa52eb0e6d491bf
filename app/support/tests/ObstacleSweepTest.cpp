/*
 * Checks the sweep that finds which triangle records meet which plane boxes and cuts them into
 * plane segments. Random scenes compare it with a merge version and with a plain loop over all
 * pairs; smaller tests cover the caches for the part, its offset and its cap, and the refusal of
 * equal records by a set. Boxes and records are owned outside the sets, which hold pointers, so
 * they have to outlive them. The newTrimmer setting is global and is put back to false after the
 * tests that change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "support/WallOffsetOperator.h"
#include "SupportTestSupport.h"

namespace {

using Segments = std::vector<PlaneSegment>;

// Serves for both equality and sorting. The positions are compared exactly, without tolerance, so
// the methods compared must arrive at identical values.
auto Key(const PlaneSegment& s)
{
    return std::make_tuple(s.kind, s.source, s.x1, s.x2, s.z1, s.z2);
}

// Random small triangles of both facings over a 20 mm square, a third of the down-facing
// ones in three surfaces, each surface with a few random planes.
class Scene {
public:
    // The seed fixes the scene, so a failure can be repeated with the same triangles and planes.
    explicit Scene(unsigned seed) : mesh(std::make_unique<MStlBase>())
    {
        std::mt19937 random(seed);
        // In millimetres: positions 0 to 20, heights 2 to 12, steps up to 2 either way. Heights
        // within a triangle vary by a quarter of a step, at most 0.5, so the triangles lie fairly
        // flat.
        std::uniform_int_distribution<int32_t> at(0, 200000), height(20000, 120000), step(-20000, 20000);
        std::vector<MStlTriangle*> triangles;
        for (int i = 0; i < 600; ++i) {
            const int32_t x = at(random), y = at(random), z = height(random);
            const int32_t a[3] = {x, y, z};
            const int32_t b[3] = {x + step(random), y + step(random), z + step(random) / 4};
            const int32_t c[3] = {x + step(random), y + step(random), z + step(random) / 4};
            // AddTriangle can return null, and such a triangle is left out of the list.
            if (MStlTriangle* t = mesh->AddTriangle(a, b, c))
                triangles.push_back(t);
        }
        // Has to come before the surfaces are filled, as the choice below reads the sign of the
        // normal.
        mesh->RecalculateNormals(true);
        support = SupportAttachment::Create(nullptr, mesh.get())->support;
        // The third surface has a different support type from the first two.
        for (int s = 0; s < 3; ++s)
            support->NewSurface(s == 2 ? 27 : 1);
        // Every third index qualifies if its triangle faces down, and i % 9 / 3 deals them out in
        // turn: 0 goes to surface 0, 3 to 1, 6 to 2, 9 to 0 again.
        for (size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i]->normal[2] < 0 && i % 3 == 0)
                support->Surface(i % 9 / 3)->triangles.push_back(triangles[i]);
        // One triangle in two surfaces: one record for each.
        support->Surface(1)->triangles.push_back(support->Surface(0)->triangles.front());
        for (const auto& s : support->Surfaces()) {
            // Follows the last change of the triangles; Fill takes the top of the query boxes from
            // this box.
            s->ComputeBox();
            // Five planes per surface, the first of type 21 and the others of the surface's own
            // type, so the scene has 15.
            for (int p = 0; p < 5; ++p) {
                auto plane = std::make_unique<SupportPlane>();
                MakePlaneLine(*plane, at(random), at(random), step(random) * 4, step(random) * 4);
                plane->type = uint8_t(p == 0 ? 21 : s->supportType);
                s->planes.Append(std::move(plane));
            }
        }
    }
    // Runs before mesh is destroyed, so the supports never outlive the part.
    ~Scene() { ShutdownSupports(); }

    // Query boxes of every plane into the set, segments emptied.
    void Fill(ObstacleSet& set)
    {
        // Frees the boxes of the previous fill, so an earlier set that points to them must be gone
        // by now.
        boxes.clear();
        for (const auto& s : support->Surfaces())
            for (const auto& p : s->planes) {
                // Cuts append to the plane, so segments left from one method would be counted
                // again for the next.
                p->segments.clear();
                boxes.push_back(std::make_unique<PlaneQueryBox>());
                // The top lies 0.1 mm above the highest point of the surface.
                MakePlaneQueryBox(*boxes.back(), s.get(), p.get(), s->box.zmax + 1000);
                set.Insert(boxes.back().get());
            }
    }
    // Copies the segments in the same surface and plane order as Fill, which lets two runs be
    // compared by index.
    std::vector<Segments> Collect() const
    {
        std::vector<Segments> out;
        for (const auto& s : support->Surfaces())
            for (const auto& p : s->planes)
                out.push_back(p->segments);
        return out;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    // Owns the boxes for the lifetime of a set, which keeps pointers to them.
    std::vector<std::unique_ptr<PlaneQueryBox>> boxes;
};

// Order matters here as well as content. A fatal check leaves this helper and not the calling
// test.
void ExpectSame(const std::vector<Segments>& a, const std::vector<Segments>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << what << " plane " << i;
        for (size_t k = 0; k < a[i].size(); ++k)
            EXPECT_EQ(Key(a[i][k]), Key(b[i][k])) << what << " plane " << i << " segment " << k;
    }
}

// Eighteen scenes: three seeds, both trimmer settings and the three choices of own and other that
// ask for anything at all.
TEST(ObstacleSweep, EqualsTheMergeAndEveryOverlappingPair)
{
    // Counts the cuts over all scenes, so that a run comparing nothing but empty lists cannot
    // pass.
    size_t total = 0;
    for (unsigned seed : {1u, 2u, 3u})
        for (bool newTrimmer : {false, true})
            for (auto [own, other] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
                Scene scene(seed);
                GetSupportContext().newTrimmer = newTrimmer;
                // Derived geometry of the set: the offset part and two loose records.
                std::vector<TriangleContext> loose(2);
                const auto tris = supporttest::Triangles(*scene.mesh);
                // One loose record belongs to no surface, the next to surface 2, so both kinds of
                // ownership also occur outside the caches.
                InitTriangleContext(loose[0], tris[5], 0, nullptr);
                InitTriangleContext(loose[1], tris[6], 0, scene.support->Surface(2));

                const auto makeSet = [&](ObstacleSet& set) {
                    scene.Fill(set);
                    scene.support->AddOffsetObstacles(3000, set);
                    set.Insert(&loose[0]);
                    set.Insert(&loose[1]);
                };
                std::vector<Segments> swept;
                {
                    // The inner scope destroys this set before the next makeSet frees the boxes it
                    // points to.
                    ObstacleSet set;
                    makeSet(set);
                    scene.support->Sweep(set, own, other);
                    // Taken now, because the next fill empties the segments.
                    swept = scene.Collect();
                }
                {
                    ObstacleSet set;
                    makeSet(set);
                    scene.support->SweepByMerge(set, own, other);
                    // Compared unsorted: the merge must give the same segments in the same order.
                    ExpectSame(swept, scene.Collect(), "merge");
                }
                ObstacleSet set;
                makeSet(set);
                // Every pair by brute force, as multisets.
                std::vector<const TriangleContext*> all;
                // The part's own records are not among the caches of the set; the sweep takes them
                // from the support, so they are added to the list separately.
                const ObstacleCache* part = scene.support->GetObstacleCache(MSupport::OBSTACLES_PART);
                for (size_t i = 0; i < part->Count(); ++i)
                    all.push_back(&part->At(i));
                for (const ObstacleCache* c : set.Caches())
                    for (size_t i = 0; i < c->Count(); ++i)
                        all.push_back(&c->At(i));
                all.push_back(&loose[0]);
                all.push_back(&loose[1]);
                for (PlaneQueryBox* b : set.PlaneBoxes())
                    for (const TriangleContext* c : all) {
                        // Closed ranges on all three axes: a triangle that merely touches the box
                        // counts as meeting it.
                        const bool meets = c->xmin <= b->xmax && b->xmin <= c->xmax && c->ymin <= b->ymax &&
                                           b->ymin <= c->ymax && c->zmin <= b->top && b->bottom <= c->zmax;
                        // The pairing rule. A triangle of the plane's own surface needs own, one
                        // without a surface needs other, and one of a different surface needs
                        // other together with the new trimmer.
                        const bool pairs = c->surface && c->surface == b->surface ? own
                                           : !c->surface                         ? other
                                                                                 : other && newTrimmer;
                        if (meets && pairs)
                            CutTriangleWithPlane(*c, *b->plane);
                    }
                auto brute = scene.Collect();
                // The brute force visits pairs in another order, so both sides are sorted. swept
                // itself stays untouched for the count below.
                auto sorted = swept;
                for (auto* v : {&brute, &sorted})
                    for (Segments& s : *v)
                        std::sort(s.begin(), s.end(),
                                  [](const PlaneSegment& l, const PlaneSegment& r) { return Key(l) < Key(r); });
                ExpectSame(sorted, brute, "brute force");
                for (const Segments& s : swept)
                    total += s.size();
            }
    GetSupportContext().newTrimmer = false;
    // The scenes are not empty of cuts.
    EXPECT_GT(total, 100u);
}

TEST(ObstacleSweep, OtherSurfacesAreCutOnlyWithTheNewTrimmer)
{
    for (bool newTrimmer : {false, true}) {
        auto mesh = std::make_unique<MStlBase>();
        // Wound clockwise seen from above, so it faces down. The plane along y 0 crosses it from x
        // 35000 to 65000, in the middle of its length.
        MStlTriangle* t = mesh->AddTriangle(20000, -10000, 30000, 50000, 10000, 30000, 80000, -10000, 30000);
        mesh->RecalculateNormals(true);
        MSupport* support = SupportAttachment::Create(nullptr, mesh.get())->support;
        MSupportSurface* mine = support->NewSurface(1);
        MSupportSurface* theirs = support->NewSurface(1);
        theirs->triangles.push_back(t);
        // Set by hand, since this surface has no triangles to compute a box from.
        mine->box.zmax = 40000;
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, 0, 0, 100000, 0);
        SupportPlane* plane = mine->planes.Append(std::move(p));
        PlaneQueryBox box;
        MakePlaneQueryBox(box, mine, plane, 41000);
        ObstacleSet set;
        set.Insert(&box);
        GetSupportContext().newTrimmer = newTrimmer;
        // Own triangles are left out and others asked for, so the trimmer setting alone decides
        // whether the cut is made.
        support->Sweep(set, false, true);
        // The new trimmer keeps the other surface's ceiling for its own passes.
        EXPECT_EQ(plane->segments.size(), newTrimmer ? 1u : 0u) << newTrimmer;
        // Called before mesh goes out of scope at the end of the pass.
        ShutdownSupports();
    }
    GetSupportContext().newTrimmer = false;
}

TEST(ObstacleCaches, PartOffsetAndCap)
{
    auto mesh = supporttest::MakeBox();
    MSupport* support = SupportAttachment::Create(nullptr, mesh.get())->support;
    support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
    const ObstacleCache* part = support->GetObstacleCache(MSupport::OBSTACLES_PART);
    // Two triangles for each of the six faces.
    ASSERT_EQ(part->Count(), 12u);
    for (size_t i = 0; i < part->Count(); ++i) {
        EXPECT_EQ(part->At(i).selected, 1);
        EXPECT_EQ(part->At(i).surface, nullptr);
        // The records are in ascending order of xmin.
        if (i) {
            EXPECT_LE(part->At(i - 1).xmin, part->At(i).xmin);
        }
    }
    // A surface changes the part's records.
    MSupportSurface* s = support->NewSurface(1);
    s->triangles = supporttest::DownFacing(*mesh);
    // The triangles now belong to a surface, and this call brings the records up to date. The
    // pointer fetched earlier still serves afterwards.
    support->EnsureObstacleCache(MSupport::OBSTACLES_PART);
    size_t withSurface = 0;
    for (size_t i = 0; i < part->Count(); ++i)
        withSurface += part->At(i).surface == s;
    // The two triangles of the bottom face; the others keep a null surface.
    EXPECT_EQ(withSurface, 2u);
    EXPECT_EQ(part->Count(), 12u);

    ObstacleSet set;
    // At distance 0 neither call adds a record.
    support->AddOffsetObstacles(0, set);
    support->AddCapObstacles(0, set);
    EXPECT_EQ(set.Size(), 0u);

    // The box stands from 5 mm to 15 mm: its eight side triangles become closed slabs.
    support->AddOffsetObstacles(2000, set);
    // Asking twice for the same distance must not enter the cache twice, as the size check below
    // shows.
    support->AddOffsetObstacles(2000, set);
    const ObstacleCache* offset = support->GetObstacleCache(MSupport::OBSTACLES_OFFSET);
    ASSERT_NE(offset, nullptr);
    // A slab around one triangle has 2 faces and 3 sides of 2 triangles, 8 in all; the box has 8
    // side triangles, so 64.
    EXPECT_EQ(offset->Count(), 8u * 8u);
    EXPECT_EQ(set.Size(), offset->Count());
    // Bounds hold xmin at index 0, xmax at 1 and zmax at 5. The top is 151000: raised by the
    // offset, then lowered by 1000.
    EXPECT_EQ(offset->Bounds().v[5], 150000 + 2000 - 1000);
    EXPECT_EQ(offset->Bounds().v[0], -50000 - 2000);
    for (size_t i = 0; i < offset->Count(); ++i) {
        // Unlike the part's records, which have selected set to 1.
        EXPECT_EQ(offset->At(i).selected, 0);
        EXPECT_EQ(offset->At(i).triangle->attributes[1] & STL_TRI_ATTR_BITS, SUPPORT_FLAG_UP);
    }

    support->AddCapObstacles(10000, set);
    const ObstacleCache* cap = support->GetObstacleCache(MSupport::OBSTACLES_CAP);
    ASSERT_NE(cap, nullptr);
    // The 10 mm square 1 mm above the part's foot, facing up; the cut may put points on
    // its sides.
    ASSERT_GE(cap->Count(), 2u);
    // Sums twice the signed area, so the result does not depend on how the square is split.
    // Counter-clockwise triangles count positive, and a downward one would reduce the sum.
    double area = 0;
    for (size_t i = 0; i < cap->Count(); ++i) {
        EXPECT_EQ(cap->At(i).zmin, 60000);
        EXPECT_EQ(cap->At(i).zmax, 60000);
        const MStlTriangle* t = cap->At(i).triangle;
        area += double(t->points[1]->x - t->points[0]->x) * (t->points[2]->y - t->points[0]->y) -
                double(t->points[2]->x - t->points[0]->x) * (t->points[1]->y - t->points[0]->y);
    }
    // 100000 by 100000 units is 1e10.
    EXPECT_DOUBLE_EQ(area / 2, 1e10);
    EXPECT_EQ(cap->Bounds().v[0], -50000);
    EXPECT_EQ(cap->Bounds().v[1], 50000);

    // An edit of the part that is no move (a repair adding an upright triangle above it)
    // makes the offset part again instead of cutting against the old one.
    const size_t before = offset->Count();
    // Upright, so it counts as a side triangle, and it reaches z 260000, well above the old bound
    // of 151000.
    mesh->AddTriangle(0, -50000, 200000, 40000, -50000, 200000, 0, -50000, 260000);
    ObstacleSet again;
    support->AddOffsetObstacles(2000, again);
    offset = support->GetObstacleCache(MSupport::OBSTACLES_OFFSET);
    ASSERT_NE(offset, nullptr);
    EXPECT_GT(offset->Count(), before);
    EXPECT_GT(offset->Bounds().v[5], 250000);

    // Moving the part empties every cache.
    mesh->Translate(0, 0, 1000);
    // A null result means that nothing is stored until the obstacles are asked for again.
    EXPECT_EQ(support->GetObstacleCache(MSupport::OBSTACLES_OFFSET), nullptr);
    ShutdownSupports();
}

TEST(ObstacleSets, RecordsEqualInAllKeysEnterOnce)
{
    auto mesh = supporttest::MakeBox();
    const auto tris = supporttest::Triangles(*mesh);
    TriangleContext a, b, c;
    // a and b share triangle and surface and differ in the third argument alone, which is not
    // enough to make them distinct; c has another triangle.
    InitTriangleContext(a, tris[0], 1, nullptr);
    InitTriangleContext(b, tris[0], 0, nullptr);
    InitTriangleContext(c, tris[1], 1, nullptr);
    ObstacleSet set;
    EXPECT_TRUE(set.Insert(&a));
    // The same record again is refused, and so is b below, a separate record with equal keys.
    EXPECT_FALSE(set.Insert(&a));
    EXPECT_FALSE(set.Insert(&b));
    EXPECT_TRUE(set.Insert(&c));
    EXPECT_EQ(set.Size(), 2u);
}

} // namespace
