// The picker: its ordered hit list, the surface pass through the meshes' trees against a
// whole-mesh scan, the best-hit search with occlusion, and the picking context.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "MouseTestSupport.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/regions/MStlTrianglesInView.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/model/ToolingInformation.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "document/DocumentHooks.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/Picker.h"
#include "ui/mouse/tests/PickerScans.h"

using namespace CorvanCore;
using MMPoint = MMPoint3d<double>;
using Hit = MSPicker::MIntersection;

namespace {

constexpr double kPi = 3.141592653589793;

// Rotated by the angles (degrees), scaled to pixels and centred at (200, 200); depth grows
// towards the viewer (+z).
MMTransformMatrix View(double ax = 0, double ay = 0, double az = 0, double scale = 0.001)
{
    // One world unit is 0.001 pixel at the default scale, so a point at x = 100000 lands at window
    // x = 300 and z = 100000 at depth 100. The pixel figures in the tests below rest on this.
    MMTransformMatrix r;
    r.RotateXYZ(ax, ay, az);
    double m[16] = {0};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = scale * r.At(row, c);
    // The matrix is filled row by row, so entries 3 and 7 are the shifts in x and y; depth gets no
    // shift.
    m[3] = 200;
    m[7] = 200;
    m[15] = 1;
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

using mousetest::QuadGrid;
using mousetest::Sphere;

MStlBase* Torus(double major, double minor, int n, int m)
{
    auto at = [&](int i, int j, int32_t p[3]) {
        const double u = 2 * kPi * i / n, v = 2 * kPi * j / m;
        p[0] = int32_t(std::lround((major + minor * std::cos(v)) * std::cos(u)));
        p[1] = int32_t(std::lround((major + minor * std::cos(v)) * std::sin(u)));
        p[2] = int32_t(std::lround(minor * std::sin(v)));
    };
    // The last callback decides triangle by triangle what is kept; this one keeps whatever it is
    // asked about, so the torus has no holes.
    return QuadGrid(n, m, at, [](int, bool) { return true; });
}

// A part of one triangle facing the viewer at height z, around (x, y) (world units).
MStlBase* Flat(int32_t x, int32_t y, int32_t z, int32_t size = 100000)
{
    // The corners run counterclockwise seen from +z, so the face looks at the viewer in the
    // unrotated view. With the default size around the origin they appear at window (100, 100),
    // (300, 100) and (200, 300).
    auto* mesh = new MStlBase();
    mesh->AddTriangle(x - size, y - size, z, x + size, y - size, z, x, y + size, z);
    return mesh;
}

// A reference entry; lifted like the picker's mesh features unless it is a surface.
void Add(MSPicker& picker, int32_t kind, IPickable* item, const MSPicker::HitRecord& record, void* element)
{
    Hit hit;
    hit.kind = kind;
    hit.item = item;
    hit.SetRecord(record);
    hit.elements[0] = element;
    // Lifting has to come before the insert, because the list places an entry by the depth it has
    // at that moment. It also compares with surface hits, so the surface pass must have run on
    // this picker first.
    if (kind != MSPicker::KIND_SURFACE)
        picker.LiftDepth(hit);
    picker.Insert(hit);
}

// The edge pass over every triangle of every mesh.
void LiteralEdges(MSPicker& picker)
{
    IItemsProvider* provider = picker.GetProvider();
    provider->Refresh();
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        IPickable* item = provider->GetItem(i);
        // Unlike the point scan below there is no box test here; segments out of reach are turned
        // down one at a time by TestSegment.
        if (!picker.PicksSurfaceOf(item))
            continue;
        const MMTransformMatrix& placement = item->GetPickTransformation();
        MMPoint towards, local;
        // The viewing direction is taken back through the view and then through the placement, so
        // it can be compared with the stored normals without transforming each of them.
        picker.GetView().InverseTransform(towards, MMPoint(0, 0, 1), true);
        placement.InverseTransform(local, towards, true);
        HvnMesh::StlBase::Handle::StlConstHandle handle(item->GetPickStl());
        for (auto it = handle.TrianglesBegin(); it != handle.TrianglesEnd(); ++it) {
            MStlTriangle* t = *it;
            // A face seen exactly edge-on gives 0 and is kept; a negative product means that the
            // face looks away from the viewer.
            if (!t->IsVisible() || t->normal[0] * local.x + t->normal[1] * local.y + t->normal[2] * local.z < 0)
                continue;
            MMPoint c[3];
            for (int k = 0; k < 3; ++k)
                placement.Transform(c[k], MMPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z), false);
            for (int k = 0; k < 3; ++k) {
                MSPicker::HitRecord record;
                // The segments run from corner k to the next, with k = 2 closing back to corner 0.
                if (!picker.TestSegment(c[k], c[(k + 1) % 3], true, false, record))
                    continue;
                // An edge entry carries the point its segment starts from, so comparing
                // elements[0] also tells from which end the edge was taken.
                Add(picker, MSPicker::KIND_EDGE, item, record, t->points[k]);
            }
        }
    }
}

// The point pass over every point of every mesh.
void LiteralPoints(MSPicker& picker)
{
    IItemsProvider* provider = picker.GetProvider();
    provider->Refresh();
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        IPickable* item = provider->GetItem(i);
        // The box is widened by the pick radius, because a point just outside the box's outline
        // can still be near enough to the cursor.
        if (!picker.PicksSurfaceOf(item) || picker.RejectByBox(item, picker.pickRadius))
            continue;
        for (MStlPoint* p = item->GetPickStl()->GetPointContainer().GetHead(); p; p = p->Next()) {
            // A point with a triangle fan is a used one and follows one switch, a point without
            // follows the other.
            if (!(p->fanCount ? picker.pickUsedPoints : picker.pickFreePoints))
                continue;
            MMPoint world;
            item->GetPickTransformation().Transform(world, MMPoint(p->x, p->y, p->z), false);
            MSPicker::HitRecord record;
            if (!picker.TestPoint(world, true, record))
                continue;
            Add(picker, MSPicker::KIND_POINT, item, record, p);
        }
    }
}

using Row = std::tuple<int32_t, IPickable*, void*, double>;
// Reads the list from its head, so comparing two results compares the order of the hits as well as
// kind, item, first element and depth. The depths are compared exactly, which works because both
// sides use the same picker tests.
std::vector<Row> Rows(MSPicker& picker)
{
    std::vector<Row> rows;
    for (auto* n = picker.GetIntersections().head; n; n = n->next)
        rows.emplace_back(n->value.kind, n->value.item, n->value.elements[0], n->value.depth);
    return rows;
}

// Depth goes into the sort key and into window.z alike, since the list orders by the one and the
// visibility check looks at the window position. Window x and y keep their defaults unless the
// caller sets them.
Hit Entry(int32_t kind, double depth, double distance, IPickable* item = nullptr)
{
    Hit h;
    h.kind = kind;
    h.depth = depth;
    h.distance = distance;
    h.item = item;
    h.window.z = depth;
    return h;
}

// Owns the parts while the data set refers to them. The set is declared first and therefore
// outlives the parts.
struct Scene {
    DataSet set;
    std::vector<std::unique_ptr<Part>> parts;
    // The returned pointer stays valid when more parts are added, because the vector moves the
    // unique_ptrs and not the parts.
    Part* Add(MStlBase* mesh)
    {
        parts.push_back(std::make_unique<Part>(mesh));
        set.AddItem(parts.back().get());
        return parts.back().get();
    }
    ~Scene()
    {
        // Takes the parts out of the set while they are still alive; the vector frees them only
        // after this body has run.
        for (auto& p : parts)
            set.RemoveItem(p.get(), false);
    }
};

} // namespace

TEST(PickerList, OrderTiesAndBuckets)
{
    MSPicker::MIntersectionList list;
    // Two parts are needed here just to tell otherwise equal entries apart.
    Part a(Flat(0, 0, 0)), b(Flat(0, 0, 0));
    // Equal depth, kind and distance: the first stays.
    Hit* first = list.Insert(Entry(10, 5, 1, &a));
    // Inserting an equal entry returns the one already in the list, so a caller that keeps the
    // returned pointer holds the older hit.
    EXPECT_EQ(list.Insert(Entry(10, 5, 1, &b)), first);
    EXPECT_EQ(first->item, &a);
    // Depth descending, kind descending, distance ascending.
    list.Insert(Entry(10, 5, 0.5));
    // Same depth as the first entry but a higher kind, so it goes in front of it although its
    // distance is larger. The next entry wins by depth alone, in spite of its low kind.
    list.Insert(Entry(11, 5, 3));
    list.Insert(Entry(2, 7, 0));
    list.Insert(Entry(9, 1, 0));
    std::vector<std::tuple<int32_t, double, double>> order;
    for (auto* n = list.head; n; n = n->next)
        order.emplace_back(n->value.kind, n->value.depth, n->value.distance);
    // Depth 7 comes first, then the three entries at depth 5 by kind 11 before 10, then the two of
    // kind 10 by distance 0.5 before 1, and depth 1 last.
    const std::vector<std::tuple<int32_t, double, double>> expected = {
        {2, 7, 0}, {11, 5, 3}, {10, 5, 0.5}, {10, 5, 1}, {9, 1, 0}};
    EXPECT_EQ(order, expected);

    // A bucket past 20 nodes splits into 10 and 11 (the list's first node is counted in the
    // index's end slot); then 200 random entries against a sorted reference.
    list.Reset();
    // Depths 0, -1 down to -21 arrive in sorted order, so each new node goes to the end. One node
    // is counted apart and the other 21 exceed the limit of 20, which gives the 10 and 11 below.
    for (int i = 0; i < 22; ++i)
        list.Insert(Entry(6, -i, 0));
    ASSERT_EQ(list.bucketIndex->GetBucketCount(), 2);
    EXPECT_EQ(list.bucketIndex->GetSlot(0).count, 10);
    EXPECT_EQ(list.bucketIndex->GetSlot(1).count, 11);
    list.Reset();
    std::mt19937 random(7);
    std::vector<std::tuple<double, int32_t, double>> reference;
    for (int i = 0; i < 200; ++i) {
        // Four kinds, thirty depths and five distances make 600 combinations, few enough for 200
        // draws to repeat some and exercise the equal-entry rule.
        const Hit h = Entry(int32_t(random() % 4) * 4 + 2, double(random() % 30), double(random() % 5));
        // Depth and kind are negated so that the plain ascending order of tuples equals the list's
        // order: depth and kind descending, distance ascending. A repeated combination is entered
        // once, as the list keeps one.
        if (std::find(reference.begin(), reference.end(), std::make_tuple(-h.depth, -h.kind, h.distance)) ==
            reference.end())
            reference.emplace_back(-h.depth, -h.kind, h.distance);
        list.Insert(h);
    }
    std::sort(reference.begin(), reference.end());
    std::vector<std::tuple<double, int32_t, double>> got;
    for (auto* n = list.head; n; n = n->next)
        got.emplace_back(-n->value.depth, -n->value.kind, n->value.distance);
    EXPECT_EQ(got, reference);
    // The node count has to match too, so a rejected duplicate must not be counted.
    EXPECT_EQ(size_t(list.count), reference.size());
}

TEST(PickerList, ResetFreesEveryNode)
{
    // Counts nodes through the two virtual functions by which the list makes and frees them.
    struct Counting : MSPicker::MIntersectionList {
        // The list is cleared here because once the base destructor runs, a virtual call no longer
        // reaches this class's DeleteNode and the nodes would be freed uncounted.
        ~Counting() override { Clear(); }
        Node* NewNode() override
        {
            ++live;
            return MIntersectionList::NewNode();
        }
        void DeleteNode(Node* n) override
        {
            --live;
            MIntersectionList::DeleteNode(n);
        }
        int live = 0;
    } list;
    auto payload = std::make_shared<Corvan::PickedObject>();
    for (int i = 0; i < 50; ++i) {
        // Fifty different depths, so none is taken as a duplicate and each insert makes a node.
        Hit h = Entry(1, i, 0);
        h.payload = payload;
        list.Insert(h);
    }
    EXPECT_EQ(list.live, 50);
    list.Reset();
    EXPECT_EQ(list.live, 0);
    // Each entry held a share of the payload; a count of 1 shows that freeing the nodes also ran
    // the destructors of their values.
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_EQ(list.head, nullptr);
}

TEST(PickerSurface, InsideEdgeEdgeOnHiddenAndShading)
{
    Scene scene;
    // Corners at window (100, 100), (300, 100), (200, 300); depth 50 at the back, 150 at
    // the apex side: the plane tilts about x.
    auto* tilted = new MStlBase();
    // Depth rises from 50 at window y = 100 to 150 at y = 300, which is 50 + (y - 100) / 2, so the
    // cursor at y = 200 must read 100.
    tilted->AddTriangle(-100000, -100000, 50000, 100000, -100000, 50000, 0, 100000, 150000);
    Part* part = scene.Add(tilted);
    MSPicker picker(&scene.set);
    picker.SetView(View());

    // At y = 200 the left edge runs through x = 150, so that case lies exactly on an edge, and
    // (100, 100) lies exactly on a corner; both count as inside. One pixel further out is a miss.
    struct Case {
        int32_t x, y;
        bool hit;
        double depth;
    } cases[] = {{200, 200, true, 100}, {200, 100, true, 50}, {150, 200, true, 100}, {100, 100, true, 50},
                 {99, 100, false, 0},   {200, 301, false, 0}};
    for (const Case& c : cases) {
        // Setting the cursor also empties the hit list, so each case starts afresh; passes called
        // after it add to one list.
        picker.SetCursor(c.x, c.y);
        picker.PickSurfaces();
        Hit* best = picker.FindBest(MSPicker::KIND_SURFACE);
        ASSERT_EQ(best != nullptr, c.hit) << c.x << "," << c.y;
        if (!best)
            continue;
        EXPECT_NEAR(best->depth, c.depth, 1e-9);
        EXPECT_EQ(best->item, part);
        // A surface hit lies under the cursor itself, so its distance is 0 whatever its depth.
        EXPECT_EQ(best->distance, 0);
        EXPECT_NE(best->elements[0], nullptr);
    }

    // Seen edge-on: world y becomes depth, so a flat triangle projects onto one line.
    {
        Scene flat;
        flat.Add(Flat(0, 0, 0));
        MSPicker side(&flat.set);
        // The second row takes window y from world z and the third takes depth from world y. With
        // z = 0 the whole triangle lands on window y = 200, the very line the cursor is on, and
        // still gives no hit.
        const double m[16] = {0.001, 0, 0, 200, 0, 0, 0.001, 200, 0, 0.001, 0, 0, 0, 0, 0, 1};
        MMTransformMatrix view;
        view.SetMatrix(m);
        side.SetView(view);
        side.SetCursor(200, 200);
        side.PickSurfaces();
        EXPECT_EQ(side.GetIntersections().count, 0);
    }

    // A hidden part and shading modes other than 1, 2 and 4 pick nothing.
    int32_t mode = 1;
    // The first callback answers with a part's shading mode. It captures the variable by
    // reference, so assigning mode below changes the answer without setting the environment again.
    picker.SetEnvironment({[&](Part&) { return mode; }, nullptr, nullptr, nullptr, nullptr, nullptr});
    for (int32_t m : {1, 2, 3, 4, 5}) {
        mode = m;
        for (bool all : {false, true}) {
            // This switch overrides the shading mode: with it on, modes 3 and 5 are picked too.
            picker.pickAllShadingModes = all;
            picker.SetCursor(200, 200);
            picker.PickSurfaces();
            EXPECT_EQ(picker.GetIntersections().count, (all || m == 1 || m == 2 || m == 4) ? 1 : 0) << m;
        }
    }
    // Switched off again before the part is hidden, so the last check looks at visibility under
    // the normal rules with mode 5 still set.
    picker.pickAllShadingModes = false;
    part->SetVisible(false);
    picker.SetCursor(200, 200);
    picker.PickSurfaces();
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerBest, LiftOcclusionSectionsContoursAndSelection)
{
    Scene scene;
    Part* near = scene.Add(Flat(0, 0, 100000)); // depth 100
    Part* far = scene.Add(Flat(0, 0, 0));       // depth 0
    MSPicker picker(&scene.set);
    picker.SetView(View());
    picker.SetCursor(200, 200);
    // Lifting and the best-hit search both refer to the surface hits, so this pass has to come
    // before the edges are added.
    picker.PickSurfaces();
    Hit* surface = picker.FindBest(MSPicker::KIND_SURFACE);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->item, near);
    const double depth = surface->depth;

    // An edge 0.5 mm from the surface hit and slightly behind sorts at its depth; one 2 mm
    // away keeps its own.
    Hit edge = Entry(MSPicker::KIND_EDGE, depth - 0.5, 3, near);
    edge.world = surface->world;
    // 5000 units are 0.5 mm. The edge starts half a depth unit behind the surface, and being this
    // near in space is what lets it move up to the surface's depth.
    edge.world.x += 5000;
    edge.window = MMPoint(203, 200, depth - 0.5);
    picker.LiftDepth(edge);
    EXPECT_EQ(edge.depth, depth);
    Hit distant = edge;
    // The copy was made after the lift, so its depth has to be put back before it can be tested;
    // its world point is now 5000 + 15000 units away, which is 2 mm.
    distant.depth = depth - 0.5;
    distant.world.x += 15000;
    picker.LiftDepth(distant);
    EXPECT_EQ(distant.depth, depth - 0.5);
    picker.Insert(edge);
    EXPECT_EQ(picker.FindBest(MSPicker::KIND_EDGE)->depth, depth);

    // Behind the first surface: never returned, even as the only one of its kind.
    picker.Insert(Entry(MSPicker::KIND_WIREFRAME, depth - 10, 1, far));
    EXPECT_EQ(picker.FindBest(MSPicker::KIND_WIREFRAME), nullptr);
    // A contour segment needs no visibility check: returned though geometry covers it.
    MSPicker contourOnly(&scene.set);
    contourOnly.SetView(View());
    contourOnly.SetCursor(200, 200);
    // The entry is made by hand with a huge sort depth, while window.z = -50 puts it behind both
    // triangles. Being found therefore shows that its window position is not checked against the
    // geometry.
    Hit contour = Entry(MSPicker::KIND_CONTOUR, 1e30, 0);
    contour.window = MMPoint(200, 200, -50);
    contourOnly.Insert(contour);
    contourOnly.PickSurfaces();
    ASSERT_NE(contourOnly.FindBest(MSPicker::KIND_CONTOUR), nullptr);

    // A point on the far part is covered by the near one (100 depth units nearer), unless a
    // section plane cuts the covering point away; 2 units nearer does not hide.
    const MMPoint farPoint(200, 200, 0);
    EXPECT_FALSE(picker.IsVisible(farPoint));
    // The covering triangle is at depth 100. A point at 98 is exactly 2 units behind and still
    // visible; at 97.9 the gap is 2.1 and it is hidden.
    EXPECT_TRUE(picker.IsVisible(MMPoint(200, 200, 98)));
    EXPECT_FALSE(picker.IsVisible(MMPoint(200, 200, 97.9)));
    SectionData* sections = GetOrCreateSectionData(scene.set);
    SectionParameters& cut = sections->sections[2];
    // The cut at z = 50000 removes the near triangle at 100000 and leaves the far one at 0, so
    // nothing remains in front of the far point.
    cut.Enable = cut.HideFront = true;
    cut.FlipFront = true; // keeps z below 50000
    cut.NormalVector = MMPoint(0, 0, 1);
    cut.Position = 50000;
    EXPECT_TRUE(picker.IsVisible(farPoint));
    // The section data belongs to the shared data set, so the cut has to be off before a second
    // picker judges visibility there.
    cut.Enable = false;

    // The nearest point by distance is covered, so there is none; selected-only skips the
    // unselected items and keeps looking.
    MSPicker points(&scene.set);
    points.SetView(View());
    points.SetCursor(200, 200);
    // Its depth of 500 sorts it first and its distance of 1 is the smaller one, but window depth 0
    // puts it behind the near triangle.
    Hit hidden = Entry(MSPicker::KIND_POINT, 500, 1, far);
    hidden.window = farPoint;
    points.Insert(hidden);
    EXPECT_EQ(points.FindBest(MSPicker::KIND_POINT), nullptr);
    Hit visible = Entry(MSPicker::KIND_POINT, 400, 2, near);
    visible.window = MMPoint(200, 200, 100);
    points.Insert(visible);
    // Adding a visible point at distance 2 changes nothing: the search settles on the nearest
    // point and does not fall back to the next when that one is covered.
    EXPECT_EQ(points.FindBest(MSPicker::KIND_POINT), nullptr);
    points.selectedOnly = true;
    // Neither part is selected yet, so both entries are passed over and nothing is left.
    EXPECT_EQ(points.FindBest(MSPicker::KIND_POINT), nullptr);
    // Now the hidden point belongs to an unselected part and is skipped before its visibility
    // matters, which lets the search reach the visible one.
    near->SetSelected(true);
    Hit* selected = points.FindBest(MSPicker::KIND_POINT);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->item, near);
}

TEST(PickerEdges, OnlyFacesTowardsTheViewerGiveEdges)
{
    Scene scene;
    // The same triangle twice, once wound the other way (facing away) and a little lower;
    // the cursor lies 3 pixels from their common edge y = -100000.
    Part* front = scene.Add(Flat(0, 0, 0));
    auto* away = new MStlBase();
    // The second and third corners are exchanged compared with the front triangle, which turns the
    // normal to -z.
    away->AddTriangle(-100000, -100000, -1000, 0, 100000, -1000, 100000, -100000, -1000);
    scene.Add(away);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // The common edge appears at window y = 100, so a cursor at y = 97 is 3 pixels off and outside
    // both triangles; edges are found by distance and not by being over the face.
    picker.SetCursor(200, 97);
    // One hit, although both triangles have an edge within reach: the one that looks away must not
    // contribute.
    picker.PickEdges();
    ASSERT_EQ(picker.GetIntersections().count, 1);
    const Hit& hit = picker.GetIntersections().head->value;
    EXPECT_EQ(hit.item, front);
    EXPECT_EQ(hit.kind, MSPicker::KIND_EDGE);
    EXPECT_NEAR(hit.distance, 3, 1e-9);
    // Turned over, the other one faces the viewer.
    picker.SetView(View(180, 0, 0));
    // A half turn about x mirrors window y around 200, so the edge moves from 100 to 300 and the
    // cursor at 303 is 3 pixels off again.
    picker.SetCursor(200, 303);
    picker.PickEdges();
    ASSERT_EQ(picker.GetIntersections().count, 1);
    EXPECT_NE(picker.GetIntersections().head->value.item, front);
    // With the radius below the 3 pixels of distance the same edge is no longer reached.
    picker.pickRadius = 2;
    picker.SetCursor(200, 303);
    picker.PickEdges();
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerPoints, SwitchesChooseUsedAndFreePoints)
{
    Scene scene;
    MStlBase* mesh = Flat(0, 0, 0);
    // The free point lies at window (104, 100) and the corner at (100, 100). The cursor at (101,
    // 100) is 1 pixel from the corner and 3 from the free point, so both are within reach.
    MStlPoint* free = mesh->AddPoint(-96000, -100000, 0, true); // 4 pixels from a corner
    Part* part = scene.Add(mesh);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    struct Case {
        // With the four switches on there are still two hits and not four: the corner is a used
        // point, a wireframe point and a border point at once, but counts once. Wireframe or
        // borders alone bring back the corner and not the free point.
        bool used, free, wireframe, borders;
        size_t hits;
    } cases[] = {{true, true, false, false, 2},  {true, false, false, false, 1}, {false, true, false, false, 1},
                 {false, false, false, false, 0}, {true, true, true, true, 2},  {false, false, true, false, 1},
                 {false, false, false, true, 1}}; // the triangle's rim is wireframe and border
    for (const Case& c : cases) {
        picker.pickUsedPoints = c.used;
        picker.pickFreePoints = c.free;
        picker.pickWireframe = c.wireframe;
        picker.pickBorders = c.borders;
        picker.SetCursor(101, 100);
        picker.PickPoints();
        EXPECT_EQ(size_t(picker.GetIntersections().count), c.hits) << c.used << c.free;
        // With a single hit it must be the right one: the free point where free points are on and
        // used ones off, the corner otherwise.
        if (c.hits == 1) {
            EXPECT_EQ(picker.GetIntersections().head->value.elements[0] == free, c.free && !c.used);
        }
    }
    picker.pickUsedPoints = picker.pickFreePoints = true;
    // Both kinds of point follow the part's visibility, so hiding the part removes the free point
    // as well.
    part->SetVisible(false);
    picker.SetCursor(101, 100);
    picker.PickPoints();
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerRings, BordersBehindThePartFoundOnlyWhileHiddenAndWireframe)
{
    Scene scene;
    scene.Add(Flat(0, 0, 100000, 300000)); // covers the small one, its own rim far off
    Part* small = scene.Add(Flat(0, 0, 0));
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // The third callback says whether the parts' surfaces are being shown; like the shading mode
    // above it is read through a captured reference.
    bool shown = true;
    picker.SetEnvironment({nullptr, nullptr, [&] { return shown; }, nullptr, nullptr, nullptr});
    for (bool on : {true, false}) {
        shown = on;
        picker.SetCursor(200, 97);
        // Surfaces go first, because the border can be covered only by a surface hit already in
        // the list.
        picker.PickSurfaces();
        picker.PickContours();
        Hit* border = picker.FindBest(MSPicker::KIND_BORDER);
        // While surfaces are shown, the large triangle at depth 100 covers the small rim at depth
        // 0. With them hidden nothing covers it and the rim is returned.
        ASSERT_EQ(border != nullptr, !on);
        if (border) {
            EXPECT_EQ(border->item, small);
            EXPECT_NEAR(border->distance, 3, 1e-9);
        }
    }
    // The open rim is wireframe too.
    picker.pickBorders = false;
    picker.SetCursor(200, 97);
    picker.PickContours();
    ASSERT_EQ(picker.GetIntersections().count, 1);
    EXPECT_EQ(picker.GetIntersections().head->value.kind, MSPicker::KIND_WIREFRAME);
    picker.pickWireframe = false;
    picker.SetCursor(200, 97);
    picker.PickContours();
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerSections, ContoursAndTheirPointsSortBeforeGeometry)
{
    Scene scene;
    Part* ball = scene.Add(Sphere(80000, 24, 32));
    scene.Add(Flat(0, 0, 200000, 300000)); // in front of everything
    SectionData* sections = GetOrCreateSectionData(scene.set);
    SectionParameters& fifth = sections->sections[4]; // normal y: a horizontal line at window y = 201
    fifth.Enable = true;
    // The cut at y = 1234 appears at window y = 201.234, so the cursor at y = 201 is about a
    // quarter of a pixel off. The ball is about 80 pixels in radius there and x = 150 lies well
    // within it.
    fifth.Position = 1234;
    MStlSectionInfo* info = ball->GetSectionInfo();
    info->SetSectionData(sections);
    // The contours must exist before the picks; without them the checks below would fail for want
    // of data and not because of the picker.
    ASSERT_GT(info->GetSectionContours(4, true).contourCount, 0u);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    picker.SetCursor(150, 201);
    picker.PickSurfaces();
    picker.PickContours();
    picker.PickSectionPoints();
    Hit* contour = picker.FindBest(MSPicker::KIND_CONTOUR);
    // The large triangle lies in front of the ball, yet the contour and its point are returned:
    // section hits are not held back by covering geometry.
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->item, ball);
    EXPECT_LT(contour->distance, 1.0);
    Hit* point = picker.FindBest(MSPicker::KIND_SECTION_POINT);
    ASSERT_NE(point, nullptr);
    // Both hits name the same section contour, so the point belongs to the line that was found.
    EXPECT_EQ(point->elements[1], contour->elements[1]);
    // The cut through a closed ball gives a closed contour, which has no ends to pick.
    EXPECT_EQ(picker.FindBest(MSPicker::KIND_SECTION_END), nullptr);
    // Off, nothing of the sections.
    picker.pickSections = false;
    picker.SetCursor(150, 201);
    picker.PickContours();
    picker.PickSectionPoints();
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerEquivalence, TreeBackedSurfacesMatchTheScanAndTreesFollowTheMesh)
{
    Scene scene;
    scene.Add(Sphere(80000, 24, 32));
    Part* torus = scene.Add(Torus(120000, 30000, 40, 16));
    Part* copy = scene.Add(Sphere(40000, 12, 16, 0, 0, 90000));
    // Free points scattered through the scene, on the small sphere's mesh.
    for (int i = 0; i < 400; ++i)
        copy->GetStl()->AddPoint(int32_t(i * 7919 % 200000) - 100000, int32_t(i * 104729 % 200000) - 100000,
                                 int32_t(i * 31 % 100000), true);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint(30000, -20000, 10000));
    torus->SetTransformation(shift);
    // Two pickers on the same set get the same view and cursor, so any difference in their lists
    // comes from how the candidates were found.
    MSPicker tree(&scene.set), scan(&scene.set);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_int_distribution<int32_t> pixel(40, 360);
    size_t hits = 0, edges = 0, points = 0;
    for (int view = 0; view < 12; ++view) {
        const MMTransformMatrix v = View(angle(random), angle(random), angle(random));
        tree.SetView(v);
        scan.SetView(v);
        // Twelve views with 25 cursor positions each give 300 comparisons per pass.
        for (int q = 0; q < 25; ++q) {
            const int32_t x = pixel(random), y = pixel(random);
            tree.SetCursor(x, y);
            scan.SetCursor(x, y);
            // The passes add to one list until the cursor is set again. Their order matters: edges
            // and points are lifted against the surface hits already there.
            tree.PickSurfaces();
            pickerscans::LiteralSurfaces(scan);
            ASSERT_EQ(Rows(tree), Rows(scan)) << view << " " << x << "," << y;
            hits += size_t(tree.GetIntersections().count);
            // From here both lists hold surfaces and edges, so a mismatch shows after the first
            // pass that caused it.
            tree.PickEdges();
            LiteralEdges(scan);
            ASSERT_EQ(Rows(tree), Rows(scan)) << "edges " << view << " " << x << "," << y;
            edges += size_t(tree.GetIntersections().count);
            tree.PickPoints();
            LiteralPoints(scan);
            ASSERT_EQ(Rows(tree), Rows(scan)) << "points " << view << " " << x << "," << y;
            points += size_t(tree.GetIntersections().count);
        }
    }
    // Guards against a run that compares empty lists. Each total includes the passes before it, so
    // the next line asks for more than 50 edge hits of their own and the last for more than 20
    // points.
    EXPECT_GT(hits, 50u);
    EXPECT_GT(edges, hits + 50);
    EXPECT_GT(points, edges + 20);

    // A moved part keeps its mesh's tree; a moved point makes a new one.
    MStlBase* mesh = copy->GetStl();
    // The build count tells a kept tree from a new one, which a comparison of hits could not show.
    const uint64_t builds = MeshQueries::GetTriangleTree(mesh)->GetBuildCount();
    // Neither the part's placement nor a triangle's visible bit takes part in the tree, so both
    // may change without a rebuild. Code that uses the tree has to apply them itself.
    copy->SetTransformation(shift);
    (*HvnMesh::StlBase::Handle::StlConstHandle(mesh).TrianglesBegin())->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    EXPECT_EQ(MeshQueries::GetTriangleTree(mesh)->GetBuildCount(), builds);
    MStlPoint* p = (*HvnMesh::StlBase::Handle::StlConstHandle(mesh).TrianglesBegin())->points[0];
    // Moving a point by only 10 units already makes the stored tree out of date, and exactly one
    // new build follows.
    p->SetPosition(p->x + 10.0, p->y, p->z);
    EXPECT_EQ(MeshQueries::GetTriangleTree(mesh)->GetBuildCount(), builds + 1);
}

TEST(PickerContext, OutsideHitsAndLineTest)
{
    struct Object : Corvan::PickedObject {};
    // Stands for picking code outside the picker: it gets a context, tests its own world-space
    // lines against the cursor and reports an object for those that are near.
    struct Outside : Corvan::PrimitivesPicker {
        void Pick(Corvan::PickingContext& context) override
        {
            Corvan::PickLine segment{{-10000, 0, 0}, {10000, 0, 0}};
            // A hit is added straight after the test that succeeded; the distance checked below
            // comes from that test, as AddHit is given nothing but the object.
            if (context.TestSegment(segment))
                context.AddHit(object);
            // This segment appears at window y = 290, far beyond the radius from the cursor at y =
            // 204, so it must not add a second hit.
            Corvan::PickLine far{{0, 90000, 0}, {10000, 90000, 0}};
            if (context.TestSegment(far))
                context.AddHit(object);
        }
        std::shared_ptr<Corvan::PickedObject> object = std::make_shared<Object>();
    } outside;
    DataSet set;
    MSPicker picker(&set);
    picker.SetView(View());
    // The second callback supplies the outside picker. It returns the address of a local object,
    // which lives until the end of the test.
    picker.SetEnvironment({nullptr, [&] { return &outside; }, nullptr, nullptr, nullptr, nullptr});
    // The first segment runs from window x = 190 to 210 at y = 200, so the cursor is beside it and
    // the distance is 4 pixels straight down.
    picker.SetCursor(203, 204);
    picker.PickSlices(false);
    ASSERT_EQ(picker.GetIntersections().count, 1);
    const Hit& hit = picker.GetIntersections().head->value;
    EXPECT_EQ(hit.kind, MSPicker::KIND_OBJECT);
    EXPECT_EQ(hit.payload, outside.object);
    EXPECT_NEAR(hit.distance, 4, 1e-9);
    // The outside picker is reached through the slice pass, so switching slices off silences it as
    // well.
    picker.pickSlices = false;
    picker.SetCursor(203, 204);
    picker.PickSlices(false);
    EXPECT_EQ(picker.GetIntersections().count, 0);

    MSPicker::PickingContextImpl context(picker, true);
    const Corvan::PickLine line{{0, 0, 0}, {10000, 0, 0}};
    // The line has a start but no far limit: 20000 lies beyond the end at 10000 and counts, -5000
    // lies before the start and does not. Off to the side 0.005 units are accepted and 150 are
    // not.
    struct Case {
        double p[3];
        bool on;
    } cases[] = {{{5000, 0.005, 0}, true}, {{5000, 0, 150}, false}, {{-5000, 0, 0}, false}, {{20000, 0, 0}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(context.IsPointOnLine(c.p, line), c.on) << c.p[0] << " " << c.p[2];
    // Start and end coincide in a default line, so it has no direction; the answer must be false
    // and not a division by zero.
    EXPECT_FALSE(context.IsPointOnLine(cases[0].p, Corvan::PickLine{}));
}

namespace {

// A coarse open bowl: sharp enough for a wireframe, its rim a border.
MStlBase* Bowl(double radius, int rings, int segments)
{
    auto at = [&](int i, int j, int32_t p[3]) {
        // The polar angle runs from 0 at the bottom, z = -radius, to a quarter turn at the rim,
        // where z = 0. The rim is open, so it forms a border.
        const double th = kPi * i / (2 * rings), ph = 2 * kPi * j / segments;
        p[0] = int32_t(std::lround(radius * std::sin(th) * std::cos(ph)));
        p[1] = int32_t(std::lround(radius * std::sin(th) * std::sin(ph)));
        p[2] = int32_t(std::lround(-radius * std::cos(th)));
    };
    // In ring 0 the points with i = 0 fall together at the bottom, so the second triangle of each
    // cell would have no area and is left out.
    return QuadGrid(
        rings, segments, at, [](int i, bool second) { return !second || i != 0; }, true);
}

// Kind (compact kinds named as their standard ones), depth, distance, sorted.
using Feature = std::tuple<int32_t, double, double>;
std::vector<Feature> Features(MSPicker& picker)
{
    std::vector<Feature> out;
    for (auto* n = picker.GetIntersections().head; n; n = n->next) {
        int32_t kind = n->value.kind;
        // Each of these compact kinds has a value one above its standard counterpart, so
        // subtracting 1 makes the two storage forms comparable.
        if (kind == MSPicker::KIND_COMPACT_POINT || kind == MSPicker::KIND_WIREFRAME_SECOND ||
            kind == MSPicker::KIND_BORDER_SECOND)
            kind -= 1;
        // Items and elements are left out on purpose of the comparison: a compact hit points to
        // other objects than the standard hit in the same place.
        out.emplace_back(kind, n->value.depth, n->value.distance);
    }
    // Sorting removes the order in which equal places were found, as that may differ between the
    // two storage forms.
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectSameFeatures(const std::vector<Feature>& a, const std::vector<Feature>& b, const char* what)
{
    // The loop below indexes both lists by the first one's size, so a mismatch has to end here.
    // ASSERT leaves just this helper; the caller goes on with its next query.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(std::get<0>(a[i]), std::get<0>(b[i])) << what << " " << i;
        // Depth and distance are compared with a small tolerance, since the two forms need not
        // compute them in the same order.
        EXPECT_NEAR(std::get<1>(a[i]), std::get<1>(b[i]), 1e-6) << what << " " << i;
        EXPECT_NEAR(std::get<2>(a[i]), std::get<2>(b[i]), 1e-6) << what << " " << i;
    }
}

} // namespace

TEST(PickerCompact, CompactCopyGivesTheStandardHitsUnderItsOwnKinds)
{
    Scene scene;
    Part* part = scene.Add(Bowl(100000, 5, 10));
    MStlBase* mesh = part->GetStl();
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint(20000, -10000, 5000));
    // With a placed part, a compact path that forgot the transformation would give other depths
    // and distances.
    part->SetTransformation(shift);
    MSPicker picker(&scene.set);
    struct Query {
        MMTransformMatrix view;
        int32_t x, y;
    };
    // The queries are drawn once and kept, because the same ones are asked again after the
    // conversion.
    std::vector<Query> queries;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_int_distribution<int32_t> pixel(80, 320);
    // Ten views with 30 cursors and three passes give 900 recorded results.
    for (int v = 0; v < 10; ++v) {
        const MMTransformMatrix view = View(angle(random), angle(random), angle(random));
        for (int q = 0; q < 30; ++q)
            queries.push_back({view, pixel(random), pixel(random)});
    }
    // Per query: surfaces, points, contours.
    const auto run = [&](const Query& q, int pass) {
        picker.SetView(q.view);
        // Setting the cursor before each pass empties the list, so every result holds the hits of
        // a single pass.
        picker.SetCursor(q.x, q.y);
        if (pass == 0)
            picker.PickSurfaces();
        else if (pass == 1)
            picker.PickPoints();
        else
            picker.PickContours();
        return Features(picker);
    };
    std::vector<std::vector<Feature>> standard;
    // Indexed by the kind itself, so the kinds these three passes produce have to stay below 16.
    size_t counts[16] = {0};
    for (const Query& q : queries)
        for (int pass = 0; pass < 3; ++pass) {
            standard.push_back(run(q, pass));
            for (const Feature& f : standard.back())
                ++counts[std::get<0>(f)];
        }
    // These minimums make sure that each kind really occurs among the recorded hits; otherwise the
    // comparison would prove nothing about it.
    EXPECT_GT(counts[MSPicker::KIND_SURFACE], 20u);
    EXPECT_GT(counts[MSPicker::KIND_POINT], 10u);
    EXPECT_GT(counts[MSPicker::KIND_WIREFRAME], 10u);
    EXPECT_GT(counts[MSPicker::KIND_BORDER], 5u);

    // Changes the storage of the same mesh in place; part, placement and picker stay as they are.
    mesh->GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh->GetStorageState(), MStlStorageState::Compact);
    MStlCompactHybrid& compact = mesh->GetHybrid().GetCompact();
    ASSERT_GT(compact.GetTriangleCount(), 0u);
    // Runs through the recorded results in the order they were stored: query first, then pass
    // within the query.
    size_t k = 0;
    for (const Query& q : queries)
        for (int pass = 0; pass < 3; ++pass, ++k) {
            ExpectSameFeatures(run(q, pass), standard[k], pass == 0 ? "surfaces" : pass == 1 ? "points" : "contours");
            // Looks again at the raw hits, as Features has dropped what they point to.
            for (auto* n = picker.GetIntersections().head; n; n = n->next) {
                const Hit& h = n->value;
                // Slot 0 is where standard hits keep their triangle or point. Null there tells
                // code that reads a surface hit that the mesh is compact.
                if (h.kind == MSPicker::KIND_SURFACE || h.kind == MSPicker::KIND_COMPACT_POINT)
                    EXPECT_EQ(h.elements[0], nullptr);
                // A compact surface hit has its triangle in slot 1, and that must be an element of
                // this mesh's own array.
                if (h.kind == MSPicker::KIND_SURFACE)
                    EXPECT_LT(compact.IndexOf(*static_cast<MStlCompactTriangle*>(h.elements[1])),
                              compact.GetTriangleCount());
            }
        }
    // Nothing wrote the points' own index words.
    for (uint32_t i = 0; i < compact.GetPointCount(); ++i)
        ASSERT_EQ(compact.GetPoint(i).index, i);
    // Triangle edges come from standard triangles only; no point switch, no compact point.
    picker.SetView(queries[0].view);
    picker.SetCursor(queries[0].x, queries[0].y);
    picker.PickEdges();
    EXPECT_EQ(picker.GetIntersections().count, 0);
    // With the four switches off the pass over the compact points may find nothing, whichever
    // query is asked.
    picker.pickUsedPoints = picker.pickFreePoints = picker.pickWireframe = picker.pickBorders = false;
    for (const Query& q : queries) {
        picker.SetView(q.view);
        picker.SetCursor(q.x, q.y);
        picker.PickPoints();
        ASSERT_EQ(picker.GetIntersections().count, 0);
    }
    // Wireframe or border points alone pick no mesh points.
    picker.pickWireframe = picker.pickBorders = true;
    // Points of wireframe and border lines are still allowed here, under their own kind; what must
    // not come back is a point of the compact mesh itself.
    for (const Query& q : queries) {
        picker.SetView(q.view);
        picker.SetCursor(q.x, q.y);
        picker.PickPoints();
        for (auto* n = picker.GetIntersections().head; n; n = n->next)
            ASSERT_NE(n->value.kind, MSPicker::KIND_COMPACT_POINT);
    }
    // A compact mesh hides nothing behind it.
    picker.SetView(View());
    // The point lies far behind the bowl at the window centre, and the answer is still visible,
    // because the check for covering geometry does not count compact triangles.
    EXPECT_TRUE(picker.IsVisible(MMPoint(200, 200, -1e9)));
}

TEST(PickerSubset, ActiveTriangleSubsetAloneIsSurfaceAndEdges)
{
    Scene scene;
    MStlBase* mesh = Flat(0, 0, 0);
    // This one appears between window y = 350 and y = 450, clear of the first, which ends at y =
    // 300. A cursor can therefore address either of them alone.
    mesh->AddTriangle(-100000, 150000, 0, 100000, 150000, 0, 0, 250000, 0); // above the first
    scene.Add(mesh);
    HvnMesh::StlBase::Handle::StlConstHandle handle(mesh);
    MStlTriangle* first = *handle.TrianglesBegin();
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next())
        p->state = 0;
    // The subset is described through point states: the first triangle's corners are marked with
    // 15, and the second's keep the 0 set just above.
    for (MStlPoint* p : first->points)
        p->state = 15;
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // At x = 200 the cursor is over the first triangle for y = 200 and over the second for y =
    // 400. The second is lost only while the subset is active.
    struct Case {
        bool active;
        int32_t y;
        int32_t surfaces;
    } cases[] = {{false, 200, 1}, {false, 400, 1}, {true, 200, 1}, {true, 400, 0}};
    for (const Case& c : cases) {
        mesh->GetTrianglesInView().SetActive(c.active);
        picker.SetCursor(200, c.y);
        picker.PickSurfaces();
        EXPECT_EQ(picker.GetIntersections().count, c.surfaces) << c.active << " " << c.y;
    }
    // Edges: the second triangle's lower edge (y = 350 px) is found only without the subset;
    // its corners stay points to pick either way.
    for (bool active : {false, true}) {
        mesh->GetTrianglesInView().SetActive(active);
        // Two pixels above the second triangle's lower edge, which lies at y = 350.
        picker.SetCursor(200, 352);
        picker.PickEdges();
        EXPECT_EQ(picker.GetIntersections().count, active ? 0 : 1) << active;
        // Two pixels beside its corner at (100, 350). Points are taken from the whole mesh, so the
        // subset does not affect this hit.
        picker.SetCursor(102, 350);
        picker.PickPoints();
        EXPECT_EQ(picker.GetIntersections().count, 1) << active;
    }
    mesh->GetTrianglesInView().SetActive(false);
}

namespace {

// A vertical wall in the plane y = 0 over x in [x0, x0 + length], heights -h .. h.
SupportPlane* Wall(MSupportSurface& surface, int32_t x0, int32_t length, float h)
{
    // The line along x is set first; the profile then describes the wall's lower and upper heights
    // along it.
    auto plane = std::make_unique<SupportPlane>();
    MakePlaneLine(*plane, x0, 0, length, 0);
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, -h, -h, h, h};
    // A single span covers the line from fraction 0 to 1 with the same heights at both ends, which
    // makes the wall a plain rectangle.
    InsertSpanOrdered(span, nullptr, plane->profile);
    // The surface takes over the plane. The returned pointer stays with it and serves the tests as
    // the wall's identity.
    return surface.planes.Append(std::move(plane));
}

} // namespace

TEST(PickerSupport, WallsAndMeshesOfTheCurrentOrEverySurface)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    MSupportSurface* current = support->NewSurface(0);
    MSupportSurface* other = support->NewSurface(0);
    // In the side view this wall covers window x from 100 to 300 and the other one from 350 to
    // 450, so the cursor's x decides which surface is meant.
    SupportPlane* near = Wall(*current, -100000, 200000, 100000);
    SupportPlane* far = Wall(*other, 150000, 100000, 100000);
    // A mesh standing in the plane y = 50000, in front of the first wall or behind it.
    auto* volume = new MStlBase();
    volume->AddTriangle(-100000, 50000, -100000, 100000, 50000, -100000, 0, 50000, 100000);
    current->meshes.volumeItem = std::make_unique<SupportStlItem>();
    // The item takes ownership of the mesh; the raw pointer is kept to recognise it among the
    // hits.
    current->meshes.volumeItem->raw.reset(volume);
    // Seen from the side: the walls face the viewer.
    MSPicker picker(&scene.set);
    // Turned by 90 degrees about x, height runs along window y and world y becomes depth. The flat
    // part is seen edge-on and gives no surface hit of its own.
    picker.SetView(View(90, 0, 0));
    // Each row holds the surface, the wall and the mesh of a hit. A wall leaves the mesh slot
    // null, and a mesh leaves the wall slot null.
    const auto hits = [&](int32_t x, int32_t mode) {
        picker.SetCursor(x, 200);
        // Mode 0 looks at every surface of the support, mode 1 at the current one alone.
        picker.PickSupport(part, mode);
        std::vector<std::tuple<void*, void*, void*>> out;
        for (auto* n = picker.GetIntersections().head; n; n = n->next) {
            EXPECT_EQ(n->value.kind, MSPicker::KIND_SUPPORT_SURFACE);
            out.emplace_back(n->value.elements[0], n->value.elements[1], n->value.elements[3]);
        }
        return out;
    };
    support->currentSurface = current;
    // Wall and volume mesh at the centre (the two wall triangles share the cursor's edge).
    auto centre = hits(200, 0);
    ASSERT_GE(centre.size(), 2u);
    EXPECT_EQ(std::count(centre.begin(), centre.end(), std::make_tuple<void*, void*, void*>(current, nullptr, volume)),
              1);
    // At least one and not exactly one: the cursor is on the diagonal shared by the wall's two
    // triangles, and either or both may report it.
    EXPECT_GE(std::count(centre.begin(), centre.end(), std::make_tuple<void*, void*, void*>(current, near, nullptr)),
              1);
    // The other surface's wall: with every surface, not with the current one alone.
    ASSERT_EQ(hits(380, 0).size(), 1u);
    EXPECT_EQ(std::get<1>(hits(380, 0)[0]), far);
    EXPECT_TRUE(hits(380, 1).empty());
    // A leaning wall is found where it leans to.
    current->angulation.Active = true;
    // The lean grows with height from the bottom at -1e6 to the top at 1e6. Height 0 is halfway,
    // so half of the shift of 100000 applies, which is 50 pixels.
    current->angulation.Top = 1e6;
    current->angulation.Bottom = -1e6;
    current->angulation.ReferenceHeight = 1e6;
    current->angulation.Shift[0] = 100000; // half of it at height 0
    // With the mesh gone, the wall is all that can answer on this surface.
    current->meshes.volumeItem.reset();
    // The wall stood between x = 100 and 300 and now crosses the cursor's height between 150 and
    // 350, so 330 is hit and 110 no longer is.
    EXPECT_EQ(hits(330, 1).size(), 1u);
    EXPECT_TRUE(hits(110, 1).empty());
    // No current surface: nothing, even for every surface.
    support->currentSurface = nullptr;
    EXPECT_TRUE(hits(380, 0).empty());

    // Through the surface pass: the view settings may leave supports out.
    support->currentSurface = current;
    int32_t settings = 0;
    // The fourth callback gives the view settings, in which bit 0x40 leaves supports out. The
    // fifth returns true here, which limits the surface pass to the current surface.
    picker.SetEnvironment({nullptr, nullptr, nullptr, [&] { return settings; }, [] { return true; }, nullptr});
    for (int32_t s : {0, 0x40}) {
        settings = s;
        // The other surface's wall is at this cursor, so nothing is found under either setting.
        picker.SetCursor(380, 200);
        picker.PickSurfaces();
        EXPECT_EQ(picker.GetIntersections().count, 0);
        // The leaning wall of the current surface is here; it is found with settings 0 and missing
        // with 0x40.
        picker.SetCursor(330, 200);
        picker.PickSurfaces();
        EXPECT_EQ(picker.GetIntersections().count > 0, s == 0) << s;
    }
}

namespace {

// A parting surface of the part's field with a side in the lower and one in the upper
// half-field; each side's triangles get one record at their height.
struct ToolingSurface {
    // Both pointers refer to objects kept by the part's tooling field; this struct owns nothing
    // and may be copied freely.
    MtlPartingSurface* surface;
    M2dField* field;

    static ToolingSurface Add(Part* part)
    {
        M2dField* field = GetOrCreateToolingInformation(part);
        // A test may use the first surface after appending a second one, so the container has to
        // keep appended surfaces at their addresses.
        MtlPartingSurface& s = field->RootPartingSurfaces().Append();
        // Each side lives in the child field of its own half, made here if it is not there yet,
        // and the surface just points to it.
        s.lowerSide = field->EnsureChild(FIELD_KIND_LOWER).SingleSurfaces().AddSide();
        s.upperSide = field->EnsureChild(FIELD_KIND_UPPER).SingleSurfaces().AddSide();
        return {&s, field};
    }
    // A triangle around (0, 0) at height z; corner 1's x given as an exact value.
    static void AddTriangle(MtlSinglePartingSurface* side, int32_t z, M2dFieldPointValue x1)
    {
        M2dField& f = *side->GetField();
        const int64_t c[3][2] = {{-100000, -100000}, {100000, -100000}, {0, 100000}};
        M2dFieldTriangle t;
        // Corners are entries in the field's table of point values, so equal coordinates share one
        // entry and the triangle stores references to it.
        for (int k = 0; k < 3; ++k)
            t.corners[k] = f.FindOrAddPointValue(M2dFieldPointValue::Integral(c[k][0], c[k][1]));
        // A point value is either whole numbers over a common divisor w or a pair of doubles whose
        // bits sit in the integer members.
        M2dFieldPointValue corner1 = x1;
        if (x1.IsDouble())
            corner1 = M2dFieldPointValue::Double(std::bit_cast<double>(x1.x), -100000.0);
        else
            corner1.y = -100000 * x1.w;
        // With a divisor the y has to be scaled as well: for 300001 / 3 it becomes -300000 over 3,
        // which is again -100000. The result replaces the plain corner set in the loop.
        t.corners[1] = f.FindOrAddPointValue(corner1);
        M2dFieldZData record;
        // One height for the three corners, so the triangle is level and lies wholly above or
        // below the part.
        record.z[0] = record.z[1] = record.z[2] = z;
        record.origin = 2;
        record.source = side;
        t.zdata.Insert(record);
        side->Triangles().push_back(std::move(t));
    }
};

} // namespace

TEST(PickerTooling, SurfaceTrianglesWithExactCornersBehindThePartStop)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    // First surface: only an upper side, its triangle above the part.
    ToolingSurface first = ToolingSurface::Add(part);
    // With no lower side the upper one is used; the second surface below has both, and there the
    // lower one is taken.
    first.surface->lowerSide = nullptr;
    ToolingSurface::AddTriangle(first.surface->upperSide, 50000, M2dFieldPointValue::Integral(100000, 1));
    // Second surface: its lower side below the part, corner 1 given as a double and as
    // 300001 / 3 (both truncated to 100000); its upper side is never used.
    ToolingSurface second = ToolingSurface::Add(part);
    // The exact values 100000.7 and 100000.33 are cut to 100000, so both triangles have the same
    // outline as the part and hold the cursor.
    ToolingSurface::AddTriangle(second.surface->lowerSide, -50000, M2dFieldPointValue::Double(100000.7, 0));
    ToolingSurface::AddTriangle(second.surface->lowerSide, -60000, M2dFieldPointValue{300001, 0, 3});
    // This triangle would also give a hit if the upper side were looked at, which would make four
    // hits below instead of three.
    ToolingSurface::AddTriangle(second.surface->upperSide, 0, M2dFieldPointValue::Integral(1, 1));

    MSPicker picker(&scene.set);
    picker.SetView(View());
    picker.SetCursor(200, 200);
    // The surface pass comes first so that the part's own hit at depth 0 is in the list when the
    // tooling hits are judged.
    picker.PickSurfaces();
    picker.PickTooling(part);
    std::vector<std::pair<double, void*>> hits;
    for (auto* n = picker.GetIntersections().head; n; n = n->next)
        if (n->value.kind == MSPicker::KIND_TOOLING)
            hits.emplace_back(n->value.window.z, n->value.elements[1]);
    // From the front these are the first surface at depth 50 and the second surface's two
    // triangles at -50 and -60. The pick itself gathers hits behind the part too.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].second, first.surface);
    EXPECT_EQ(hits[1].second, second.surface);
    // The best tooling hit lies above the part; the ones below it are not reached.
    Hit* best = picker.FindBest(MSPicker::KIND_TOOLING);
    // The search starts at the front of the list, so the triangle at depth 50 is met before the
    // part's surface at 0.
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->elements[1], first.surface);
    // The first surface is left without any side; the pick has to pass over it.
    first.surface->upperSide = nullptr;
    picker.SetCursor(200, 200);
    picker.PickSurfaces();
    picker.PickTooling(part);
    // One hit on the part and two on the tooling below it. Both tooling hits lie behind the part,
    // so the search gives none.
    EXPECT_EQ(picker.GetIntersections().count, 3);
    EXPECT_EQ(picker.FindBest(MSPicker::KIND_TOOLING), nullptr);
    // A cursor beside every triangle finds none.
    picker.SetCursor(20, 20);
    // The cursor has been set anew, so the earlier hits are gone and the zero below speaks for
    // this pass alone.
    picker.PickTooling(part);
    EXPECT_EQ(picker.GetIntersections().count, 0);
}

TEST(PickerSupport, SupportsArePlacedWithTheirPart)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    MMTransformMatrix shift;
    // 150000 units along x are 150 pixels in the window, enough to separate the placed supports
    // from the place they have in the mesh's own frame.
    shift.SetTranslation(MMPoint(150000, 0, 0));
    part->SetTransformation(shift);
    MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    MSupportSurface* surface = support->NewSurface(0);
    // Line networks are picked only on surfaces of type 17, so the type has to be set for the line
    // to take part.
    surface->supportType = 17;
    support->currentSurface = surface;
    // In the mesh's frame, all three about x = 0: a wall, a mesh before it and a line.
    SupportPlane* wall = Wall(*surface, -50000, 100000, 100000);
    auto* volume = new MStlBase();
    volume->AddTriangle(-50000, 50000, -100000, 50000, 50000, -100000, 0, 50000, 100000);
    surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
    surface->meshes.volumeItem->raw.reset(volume);
    // The extras are handed out by address from the callback below, so they have to live as long
    // as the picker may ask for them.
    MSPicker::SupportExtras network;
    network.networks.push_back({{{{-50000, 0, 0}, {50000, 0, 0}}}});
    MSPicker picker(&scene.set);
    picker.SetView(View(90, 0, 0));
    // The sixth callback supplies a surface's additional geometry.
    picker.SetEnvironment({nullptr, nullptr, nullptr, nullptr, nullptr, [&](MSupportSurface&) { return &network; }});
    picker.acceptSupportLines = true;
    // Reduces each hit to the address of what was hit: the network for a line, slot 3 for a mesh,
    // slot 1 for a wall. A set is used because a wall may report both of its triangles.
    const auto hits = [&](int32_t x) {
        picker.SetCursor(x, 200);
        picker.PickSupport(part, 1);
        std::set<const void*> out;
        for (auto* n = picker.GetIntersections().head; n; n = n->next)
            out.insert(n->value.kind == MSPicker::KIND_SUPPORT_LINE ? static_cast<const void*>(&network)
                       : n->value.elements[3]                       ? n->value.elements[3]
                                                                    : n->value.elements[1]);
        return out;
    };
    // Found 150 pixels over, where the part stands, and not at the mesh's own place.
    EXPECT_EQ(hits(350), (std::set<const void*>{wall, volume, &network}));
    // At window x = 200 nothing remains, so none of the three kinds of support geometry was left
    // untransformed.
    EXPECT_TRUE(hits(200).empty());
}

TEST(PickerSupport, InclinedWallsAndLineNetworksFromTheExtras)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    MSupportSurface* walls = support->NewSurface(0);
    MSupportSurface* lines = support->NewSurface(0);
    lines->supportType = 17;
    // Leaning one direction length per 100000 units of height; upright at height 0.
    MSPicker::SupportExtras inclined;
    // At height 0 the wall stands over window x from 200 to 300, which is why 230 is hit below and
    // 170 is not.
    inclined.inclined.push_back({0, 0, 100000, 0, 100000.0f, 1.0f, 0.0f, {{0, 1, -100000, -100000, 100000, 100000}}});
    MSPicker::SupportExtras network;
    // In the window this segment runs from x = 50 to x = 150 at y = 200.
    network.networks.push_back({{{{-150000, 0, 0}, {-50000, 0, 0}}}});
    MSPicker picker(&scene.set);
    picker.SetView(View(90, 0, 0));
    // The callback answers by surface, and null means that a surface has no extras.
    picker.SetEnvironment({nullptr, nullptr, nullptr, nullptr, nullptr, [&](MSupportSurface& s) {
                               return &s == walls ? &inclined : &s == lines ? &network : nullptr;
                           }});
    const auto kinds = [&](MSupportSurface* current, int32_t x, int32_t y) {
        support->currentSurface = current;
        picker.SetCursor(x, y);
        picker.PickSupport(part, 1);
        std::vector<int32_t> out;
        for (auto* n = picker.GetIntersections().head; n; n = n->next)
            out.push_back(n->value.kind);
        // Sorted by kind so that the expected lists do not depend on the depth order of a point
        // and a line found together.
        std::sort(out.begin(), out.end());
        return out;
    };
    using K = std::vector<int32_t>;
    EXPECT_EQ(kinds(walls, 230, 200), K{MSPicker::KIND_SUPPORT_SURFACE});
    EXPECT_EQ(kinds(walls, 170, 200), K{});
    // 80 pixels off the base the wall has leant 80 pixels sideways: not over its foot.
    EXPECT_EQ(kinds(walls, 250, 280), K{});
    // At 80 pixels from the base the wall has moved by 80 pixels, to x from 280 to 380 or from 120
    // to 220. The sum of 1 accepts either direction of the lean but not both.
    EXPECT_EQ(kinds(walls, 350, 280).size() + kinds(walls, 150, 280).size(), 1u);
    // Ends within the radius give kind 8, the segment kind 16, each only when accepted.
    struct Case {
        bool points, lines;
        int32_t x, y;
        K kinds;
    } cases[] = {
        {false, false, 100, 203, {}},
        {false, true, 100, 203, {MSPicker::KIND_SUPPORT_LINE}},
        {true, false, 100, 203, {}},
        {true, false, 152, 200, {MSPicker::KIND_SUPPORT_POINT}},
        {true, true, 152, 200, {MSPicker::KIND_SUPPORT_POINT, MSPicker::KIND_SUPPORT_LINE}},
    };
    for (const Case& c : cases) {
        picker.acceptSupportPoints = c.points;
        picker.acceptSupportLines = c.lines;
        EXPECT_EQ(kinds(lines, c.x, c.y), c.kinds) << c.points << c.lines << " " << c.x;
    }
    // The end found is the segment's second.
    kinds(lines, 152, 200);
    // Both kinds are still accepted from the last case, so the list holds a point and a line in an
    // order not fixed here; whichever entry is the point is the one compared.
    EXPECT_EQ(picker.GetIntersections().head->value.kind == MSPicker::KIND_SUPPORT_POINT
                  ? picker.GetIntersections().head->value.elements[2]
                  : picker.GetIntersections().head->next->value.elements[2],
              network.networks[0].segments[0].b);
    // Line networks belong to type 17 only.
    lines->supportType = 16;
    EXPECT_EQ(kinds(lines, 152, 200), K{});
}

// The flat triangle's corners lie at window (100, 100), (300, 100) and (200, 300).
TEST(PickQueries, NearestEdgeBorderAndLineOfTheFlatTriangle)
{
    Scene scene;
    scene.Add(Flat(0, 0, 0));
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // The corners in the order in which the triangle was added, which is also the order in which
    // its edges are looked at.
    const MMPoint c0(-100000, -100000, 0), c1(100000, -100000, 0), c2(0, 100000, 0);

    // 80 pixels from the bottom edge, 53.7 from both slanted ones: far beyond the radius,
    // and the earlier of the two equal edges stays.
    MMLine edge;
    // The search starts from the triangle under the cursor and has no distance limit, so being
    // 53.7 pixels away still gives an edge.
    ASSERT_TRUE(PickQueries::QueryNearestTriangleEdge(200, 180, picker, edge));
    EXPECT_EQ(edge, MMLine(c1, c2));
    ASSERT_TRUE(PickQueries::QueryNearestTriangleEdge(200, 110, picker, edge));
    EXPECT_EQ(edge, MMLine(c0, c1));
    // Here the bottom edge is 50 pixels off, nearer than in the first query, but the cursor is
    // over no triangle. A failed query leaves no current hit behind.
    EXPECT_FALSE(PickQueries::QueryNearestTriangleEdge(200, 50, picker, edge));
    EXPECT_EQ(picker.current, nullptr);

    // The line query grows the picked rim segment and leaves the switches alone.
    MMLine line;
    // The cursor is 3 pixels outside the rim, within the usual radius, and the whole bottom edge
    // comes back as the line.
    ASSERT_TRUE(PickQueries::QueryLine(150, 97, picker, line));
    EXPECT_EQ(line, MMLine(c0, c1));
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_WIREFRAME);
    EXPECT_TRUE(picker.pickUsedPoints && picker.pickWireframe);
    EXPECT_EQ(picker.pickRadius, 10);
    // At the centre the nearest edge is 44.7 pixels away, well beyond the radius of 10, so no line
    // is found although the surface is there.
    EXPECT_FALSE(PickQueries::QueryLine(200, 200, picker, line));

    // The border query reaches 50 pixels and comes back to a radius of 10.
    struct Case {
        // The bottom border is at y = 100: from y = 55 it is 45 pixels away and within reach, from
        // y = 49 it is 51 pixels away and not.
        int32_t y;
        bool found;
    } cases[] = {{55, true}, {49, false}};
    for (const Case& c : cases) {
        CorvanCore::IPickable* item = nullptr;
        EXPECT_EQ(PickQueries::QueryBorder(200, c.y, picker, item) != nullptr, c.found) << c.y;
        EXPECT_EQ(item != nullptr, c.found);
        // The radius comes back after a miss as well as after a hit.
        EXPECT_EQ(picker.pickRadius, 10);
        // Unlike the line query, this one leaves its own choice of switches set on the picker, so
        // a later pick with the same picker has to set what it needs.
        EXPECT_FALSE(picker.pickUsedPoints || picker.pickWireframe);
        EXPECT_TRUE(picker.pickBorders && picker.pickSections);
    }

    // A corner is a mesh point before it is a point on the surface.
    MMPoint point;
    // Lets a plain surface hit answer a point query when there is no point within reach.
    picker.acceptSurfaces = true;
    // The cursor is inside the triangle and 3.6 pixels from the corner, so surface and corner are
    // both found. The answer is the corner's exact position and not the place under the cursor.
    ASSERT_TRUE(PickQueries::QueryPoint(103, 102, picker, point));
    EXPECT_EQ(point, c0);
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_POINT);
    ASSERT_TRUE(PickQueries::QueryPoint(200, 200, picker, point));
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_SURFACE);
}

TEST(PickQueries, LineOnACompactPartAsksAndConvertsFirst)
{
    mousetest::AnsweringMemory answer;
    answer.yes = true;
    // The hook is handed the address of a local object, so it has to be taken out again before the
    // test ends.
    DocumentHooks::InstallPartMemoryStates(&answer);
    for (bool yes : {false, true}) {
        Scene scene;
        Part* part = scene.Add(Flat(0, 0, 0));
        // Compact storage has no standard contours to grow a line from, which is why the query has
        // to ask for a conversion.
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
        MSPicker picker(&scene.set);
        picker.SetView(View());
        answer.yes = yes;
        // Reset for each round, so the count below means one question per query and not a running
        // total.
        answer.asked = 0;
        MMLine line;
        // Inside the triangle, 3 pixels from its bottom edge: only the surface is hit on
        // the compact mesh.
        EXPECT_EQ(PickQueries::QueryLine(150, 103, picker, line), yes);
        EXPECT_EQ(answer.asked, 1);
        // A refusal must leave the mesh as it was; agreement converts it, and the query then goes
        // on to find the line itself.
        EXPECT_EQ(part->GetStl()->GetStorageState(), yes ? MStlStorageState::Standard : MStlStorageState::Compact);
        if (yes) {
            EXPECT_EQ(picker.current->kind, MSPicker::KIND_WIREFRAME);
            EXPECT_EQ(line, MMLine(MMPoint(-100000, -100000, 0), MMPoint(100000, -100000, 0)));
        }
    }
    // Only EXPECT checks stand between the installation and this line, so it is reached even when
    // one of them fails.
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

TEST(PickQueries, SupportQueryAnswersOnlyForItsOwnPasses)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    MSupportSurface* current = support->NewSurface(0);
    MSupportSurface* other = support->NewSurface(0);
    // This wall stands at window x from 350 to 450, the one on the current surface from 100 to
    // 300.
    SupportPlane* far = Wall(*other, 150000, 100000, 100000);
    Wall(*current, -100000, 200000, 100000);
    MSPicker picker(&scene.set);
    picker.SetView(View(90, 0, 0));
    PickQueries::SupportPick pick;
    // No current surface: nothing, even for every surface.
    support->currentSurface = nullptr;
    // Supports are reached through a current surface; without one, mode 0 finds nothing either.
    EXPECT_EQ(PickQueries::QuerySupport(380, 200, picker, 0, pick), nullptr);
    support->currentSurface = current;
    // The return value is the surface that was hit, which need not be the current one;
    // isCurrentSurface tells the two apart.
    ASSERT_EQ(PickQueries::QuerySupport(380, 200, picker, 0, pick), other);
    EXPECT_EQ(pick.item, part);
    // The pick has its own numbering: its slot 0 holds the wall, which the hit itself keeps in
    // slot 1.
    EXPECT_EQ(pick.elements[0], far);
    EXPECT_FALSE(pick.isCurrentSurface);
    ASSERT_EQ(PickQueries::QuerySupport(200, 200, picker, 0, pick), current);
    EXPECT_TRUE(pick.isCurrentSurface);
    // The current surface alone (the support mode's toggle off, which the surface test
    // follows too): the other's wall is not hit, and the earlier hit of it does not linger.
    picker.SetEnvironment({nullptr, nullptr, nullptr, nullptr, [] { return true; }, nullptr});
    EXPECT_EQ(PickQueries::QuerySupport(380, 200, picker, 1, pick), nullptr);
    // The picker held a hit from the query before. A query without a result has to clear it, or a
    // caller would go on using the old wall.
    EXPECT_EQ(picker.current, nullptr);
}

TEST(PickQueries, ToolingAreaInFrontOfThePartOnly)
{
    // Once the tooling triangle is 50 depth units in front of the part, once the same distance
    // behind it. The part's surface hides the second.
    for (int32_t z : {50000, -50000}) {
        Scene scene;
        Part* part = scene.Add(Flat(0, 0, 0));
        ToolingSurface tooling = ToolingSurface::Add(part);
        ToolingSurface::AddTriangle(tooling.surface->lowerSide, z, M2dFieldPointValue::Integral(100000, 1));
        MSPicker picker(&scene.set);
        picker.SetView(View());
        EXPECT_EQ(PickQueries::QueryToolingArea(200, 200, picker, part), z > 0 ? tooling.surface : nullptr) << z;
        // Without a part there is no tooling to look at, whatever the cursor is over.
        EXPECT_EQ(PickQueries::QueryToolingArea(200, 200, picker, nullptr), nullptr);
    }
}

TEST(PickQueries, NearestFreePointAndBorderSegmentByWindowDistance)
{
    Scene scene;
    MStlBase* mesh = Flat(0, 0, 0);
    // Two free points at window (120, 250) and (280, 250), the second marked.
    const int32_t freeAt[2][3] = {{-80000, 50000, 0}, {80000, 50000, 0}};
    MStlPoint* free = mesh->AddPoint(freeAt[0], true);
    MStlPoint* marked = mesh->AddPoint(freeAt[1], true);
    // Flag 0x80 is what makes a free point a marked one for the filter.
    marked->flags |= 0x80;
    Part* part = scene.Add(mesh);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // Unselected parts are passed over.
    CorvanCore::IPickable* none = nullptr;
    // The part is not selected yet, so even filter 7 finds nothing.
    EXPECT_EQ(PickQueries::FindNearestFreePoint(110, 110, picker, 7, none), nullptr);
    part->SetSelected(true);
    // The mesh does not hand back the triangle's points, so they are looked up: any point with a
    // fan leads to the one triangle, and the coordinates then tell its corners apart. k is 0 for
    // lower left, 1 for lower right and 2 for the apex.
    const auto corner = [&](int k) {
        MStlTriangle* t = nullptr;
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p && !t; p = p->Next())
            if (p->fanCount)
                t = p->fan[0];
        for (int i = 0; i < 3; ++i)
            if (t->points[i]->x == (k == 0 ? -100000 : k == 1 ? 100000 : 0) &&
                t->points[i]->y == (k == 2 ? 100000 : -100000))
                return t->points[i];
        return static_cast<MStlPoint*>(nullptr);
    };
    struct Case {
        int32_t x, y, filter;
        MStlPoint* expected;
    } cases[] = {
        {110, 260, PickQueries::NEAREST_BORDER_POINTS, corner(2)}, // the apex, far off the cursor
        {110, 110, PickQueries::NEAREST_BORDER_POINTS, corner(0)},
        {110, 110, PickQueries::NEAREST_FREE_POINTS, free},
        {290, 260, PickQueries::NEAREST_FREE_POINTS, marked},
        {110, 110, PickQueries::NEAREST_MARKED_FREE, marked},
        {110, 110, PickQueries::NEAREST_MARKED_FREE | PickQueries::NEAREST_BORDER_POINTS, corner(0)},
        {200, 250, PickQueries::NEAREST_FREE_POINTS, free}, // equally far: the first stays
        {110, 110, 0, nullptr},
    };
    // From (110, 260) the apex is 98.5 pixels away and the lower left corner about 160, so the
    // apex wins without any radius. From (110, 110) the marked point at 220 pixels is returned
    // when marked ones are asked for, although the unmarked one is nearer at 140.
    for (const Case& c : cases) {
        CorvanCore::IPickable* item = nullptr;
        EXPECT_EQ(PickQueries::FindNearestFreePoint(c.x, c.y, picker, c.filter, item), c.expected)
            << c.x << "," << c.y << " filter " << c.filter;
    }
    // Each of the ring's three segments, the closing one too.
    struct Segment {
        int32_t x, y;
        int a, b;
    } segments[] = {{200, 90, 0, 1}, {260, 200, 1, 2}, {140, 200, 2, 0}, {200, 500, 2, 0}};
    for (const Segment& s : segments) {
        MStlPoint *first = nullptr, *second = nullptr;
        CorvanCore::IPickable* item = nullptr;
        ASSERT_TRUE(PickQueries::FindNearestBorderSegment(s.x, s.y, picker, first, second, item));
        // The ends are put in address order on both sides, so the direction in which the ring runs
        // does not matter here.
        EXPECT_EQ(std::minmax(first, second), std::minmax(corner(s.a), corner(s.b))) << s.x << "," << s.y;
        EXPECT_EQ(item, part);
    }
}

TEST(PickQueries, NearestFeatureSearchesMatchTheScanOnHoledMeshes)
{
    Scene scene;
    std::mt19937 random(5);
    // About six triangles in a hundred are left out, and about half of the free points are marked.
    // The generator has a fixed seed, so the meshes are the same in each run.
    std::bernoulli_distribution hole(0.06), marked(0.5);
    // Wavy grids with triangles left out at random (many small borders, some sharing
    // points) and free points scattered over them, the second one placed off the first.
    const auto holed = [&](int n, double lift) {
        const auto at = [&](int i, int j, int32_t p[3]) {
            p[0] = i * 8000 - n * 4000;
            p[1] = j * 8000 - n * 4000;
            p[2] = int32_t(std::lround(lift * std::sin(i * 0.4) * std::cos(j * 0.3)));
        };
        MStlBase* mesh = QuadGrid(n, n, at, [&](int, bool) { return !hole(random); });
        // The spread of 5000 per cell reaches beyond the grid's own 4000, so some free points lie
        // outside the surface.
        std::uniform_int_distribution<int32_t> spread(-n * 5000, n * 5000);
        for (int k = 0; k < 60; ++k) {
            MStlPoint* p = mesh->AddPoint(spread(random), spread(random), spread(random) / 4, true);
            // AddPoint may give null, so the pointer is checked before a flag is set on it.
            if (p && marked(random))
                p->flags |= 0x80;
        }
        return mesh;
    };
    Part* first = scene.Add(holed(30, 20000));
    Part* second = scene.Add(holed(24, 30000));
    MMTransformMatrix placement;
    placement.RotateXYZ(15, -25, 40);
    // Turned and shifted, so a tree search that measured in the mesh's own frame would disagree
    // with the scan.
    placement.Translate(MMPoint(60000, -30000, 20000));
    second->SetTransformation(placement);
    // Both searches pass over unselected parts; without this there would be nothing to compare.
    first->SetSelected(true);
    second->SetSelected(true);
    MSPicker picker(&scene.set);
    std::uniform_real_distribution<double> angle(0, 360);
    // The range goes past the parts' place in the window on purpose: a nearest search has no
    // radius and must also answer from far away.
    std::uniform_int_distribution<int32_t> pixel(-100, 500);
    for (int view = 0; view < 6; ++view) {
        picker.SetView(View(angle(random), angle(random), angle(random), 0.002));
        for (int q = 0; q < 40; ++q) {
            const int32_t x = pixel(random), y = pixel(random);
            // The values 1 to 7 go through each combination of the three filter bits except none
            // at all.
            for (int32_t filter : {1, 2, 3, 4, 5, 6, 7}) {
                CorvanCore::IPickable *item = nullptr, *literalItem = nullptr;
                MStlPoint* found = PickQueries::FindNearestFreePoint(x, y, picker, filter, item);
                // The point itself is compared and not its distance, so the rule that the first of
                // equals stays has to hold in the tree search as well.
                ASSERT_EQ(found, pickerscans::LiteralNearestFreePoint(x, y, picker, filter, literalItem))
                    << view << " " << x << "," << y << " filter " << filter;
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(item, literalItem);
            }
            MStlPoint *a = nullptr, *b = nullptr, *la = nullptr, *lb = nullptr;
            CorvanCore::IPickable *item = nullptr, *literalItem = nullptr;
            ASSERT_TRUE(PickQueries::FindNearestBorderSegment(x, y, picker, a, b, item));
            ASSERT_TRUE(pickerscans::LiteralNearestBorderSegment(x, y, picker, la, lb, literalItem));
            // Here the ends are compared in order, so both searches have to report a segment in
            // the same direction.
            ASSERT_EQ(std::tie(a, b, item), std::tie(la, lb, literalItem)) << view << " " << x << "," << y;
        }
    }
    // The trees follow the mesh: a new free point right under the cursor answers.
    const MMTransformMatrix view = View();
    picker.SetView(view);
    MMPoint world;
    // Takes the window centre back into the world. The first part has no placement, so world and
    // mesh coordinates agree and the point can be added as it is.
    view.InverseTransform(world, MMPoint(200, 200, 0), false);
    MStlPoint* added = first->GetStl()->AddPoint(int32_t(std::lround(world.x)), int32_t(std::lround(world.y)),
                                                 int32_t(std::lround(world.z)), true);
    CorvanCore::IPickable* item = nullptr;
    // The trees were built during the loop above; the new point can be the answer only if the
    // search notices that the mesh has changed.
    EXPECT_EQ(PickQueries::FindNearestFreePoint(200, 200, picker, PickQueries::NEAREST_FREE_POINTS, item), added);
}

TEST(PickQueries, OpenBorderContourHasNoClosingSegment)
{
    Scene scene;
    MStlBase* mesh = Flat(0, 0, 0);
    Part* part = scene.Add(mesh);
    part->SetSelected(true);
    // An open run A-B-C-D of free points above the triangle, at window (-100, 500), (-100,
    // 600), (500, 600) and (500, 500): the cursor at (200, 500) lies on the closing D-A.
    const int32_t corners[4][2] = {{-300000, 300000}, {-300000, 400000}, {300000, 400000}, {300000, 300000}};
    MStlPoint* points[4];
    for (int k = 0; k < 4; ++k)
        points[k] = mesh->AddPoint(corners[k][0], corners[k][1], 0, true);
    MStlSurfaceBorderBadEdges& border = mesh->GetSurfaceBorder(true);
    // Added by hand to the mesh's own border, next to the contour of the triangle's rim.
    MStlSurfaceBorderContour* run = border.AddContour();
    for (MStlPoint* p : points)
        run->AppendPoint(p);
    // Four points then make three segments: the segment count drops the closing one while the
    // point count stays at four.
    run->SetClosed(false);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    MStlPoint *first = nullptr, *second = nullptr, *literalFirst = nullptr, *literalSecond = nullptr;
    CorvanCore::IPickable* item = nullptr;
    // The nearest real segment is B-C, 100 pixels away. The ends A and D are 300 pixels off and
    // the triangle's apex is 200.
    ASSERT_TRUE(PickQueries::FindNearestBorderSegment(200, 500, picker, first, second, item));
    EXPECT_EQ(std::tie(first, second), std::tie(points[1], points[2]));
    // The scan relies on the contour's segment count for the same result, so the reference is
    // checked here along with the search.
    ASSERT_TRUE(pickerscans::LiteralNearestBorderSegment(200, 500, picker, literalFirst, literalSecond, item));
    EXPECT_EQ(std::tie(literalFirst, literalSecond), std::tie(points[1], points[2]));
    // Its last point is still a border point.
    EXPECT_EQ(PickQueries::FindNearestFreePoint(510, 490, picker, PickQueries::NEAREST_BORDER_POINTS, item),
              points[3]);
    // Empties the border while the mesh and the points it refers to still exist.
    border.Clear();
}

TEST(PickQueries, ArcOfADiscRimAndNothingInside)
{
    Scene scene;
    // A fan of 36 triangles round (0, 0, 0), its rim 100 pixels from the window centre.
    auto* disc = new MStlBase();
    const auto rim = [](int k, int axis) {
        // Taking k modulo 36 makes the last triangle end on exactly the point where the first
        // began, so the rim closes without a rounding gap.
        const double a = 2 * kPi * (k % 36) / 36;
        return int32_t(std::lround(100000 * (axis ? std::sin(a) : std::cos(a))));
    };
    for (int k = 0; k < 36; ++k)
        disc->AddTriangle(0, 0, 0, rim(k, 0), rim(k, 1), 0, rim(k + 1, 0), rim(k + 1, 1), 0);
    scene.Add(disc);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    MMArc arc;
    // Less than a pixel inside the rim between points 0 and 1, which appear at (300, 200) and
    // (298.5, 217.4).
    ASSERT_TRUE(PickQueries::QueryArc(299, 203, picker, arc, true));
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_WIREFRAME);
    EXPECT_NEAR(arc.radius, 100000, 1);
    EXPECT_NEAR(VectorLength(arc.centre), 0, 1);
    // A closed circle has the same point as start and end.
    EXPECT_EQ(arc.start, arc.end);
    // The sign of the normal depends on the way the rim is walked, so just its size along z is
    // checked.
    EXPECT_NEAR(std::fabs(arc.normal.z), 1, 1e-9);
    // Inside the disc there is only its standard surface: no arc, nothing current.
    EXPECT_FALSE(PickQueries::QueryArc(200, 200, picker, arc, true));
    // The surface was hit, but since no arc came of it the query must not leave that hit as the
    // current one.
    EXPECT_EQ(picker.current, nullptr);
}

TEST(PickQueries, PointPrefersTheMeshPointToANearerSectionPoint)
{
    Scene scene;
    Part* part = scene.Add(Flat(0, 0, 0));
    SectionData* sections = GetOrCreateSectionData(scene.set);
    SectionParameters& cut = sections->sections[4]; // normal y: the line at window y = 105
    cut.Enable = true;
    // Window y = 105, five pixels above the triangle's bottom edge.
    cut.Position = -95000;
    part->GetSectionInfo()->SetSectionData(sections);
    // The section point can compete only if the cut has produced a contour, so this is checked
    // before the query.
    ASSERT_GT(part->GetSectionInfo()->GetSectionContours(4, true).contourCount, 0u);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    // The cut crosses the left edge at window (102.5, 105), 1.1 pixels off the cursor; the
    // corner at (100, 100) is 6.7 pixels off.
    MMPoint point;
    ASSERT_TRUE(PickQueries::QueryPoint(103, 106, picker, point));
    // The mesh point wins by its kind: at 6.7 pixels it is the farther one of the two.
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_POINT);
    EXPECT_EQ(point, MMPoint(-100000, -100000, 0));
    // Shows that the section point was found and lost the choice, so the result above is not due
    // to its absence.
    ASSERT_NE(picker.FindBest(MSPicker::KIND_SECTION_POINT), nullptr);
    EXPECT_LT(picker.FindBest(MSPicker::KIND_SECTION_POINT)->distance, 2);
    // Without mesh points (used, rim or border) the section point answers.
    picker.pickUsedPoints = picker.pickWireframe = picker.pickBorders = false;
    // Free points are still switched on, but the triangle has none, so the section point is what
    // remains.
    ASSERT_TRUE(PickQueries::QueryPoint(103, 106, picker, point));
    EXPECT_EQ(picker.current->kind, MSPicker::KIND_SECTION_POINT);
}

TEST(PickQueries, BoundingBoxItemUnderTheCursorLeavesOtherPickersAlone)
{
    Scene scene;
    Part* part = scene.Add(Sphere(80000, 16, 24));
    MMTransformMatrix view;
    // The query is given a data set and no view, so the cursor has to be worked out from the view
    // point that belongs to the set.
    scene.set.GetViewPoint().GetViewMatrix(view);
    MMPoint centre;
    view.Transform(centre, MMPoint(0, 0, 0), false);
    const int32_t x = int32_t(std::lround(centre.x)), y = int32_t(std::lround(centre.y));
    MSPicker caller(&scene.set);
    // Gives the caller's picker a current hit and a filled list, so that there is something to be
    // disturbed.
    ASSERT_NE(PickQueries::QuerySurface(x, y, caller), nullptr);
    Hit* held = caller.current;
    const auto rows = Rows(caller);
    EXPECT_EQ(PickQueries::QueryBoundingBoxItem(&scene.set, x, y), static_cast<IBoundingBox*>(part));
    // Compared by address: the caller's hit lives in the picker's list and has to be the same
    // entry after the query.
    EXPECT_EQ(caller.current, held);
    EXPECT_EQ(Rows(caller), rows);
    // Off the sphere, and without a data set, nothing.
    MMPoint away;
    // Five times the sphere's radius along x and y, well outside its outline.
    view.Transform(away, MMPoint(400000, 400000, 0), false);
    EXPECT_EQ(PickQueries::QueryBoundingBoxItem(&scene.set, int32_t(away.x), int32_t(away.y)), nullptr);
    EXPECT_EQ(PickQueries::QueryBoundingBoxItem(nullptr, x, y), nullptr);
}

TEST(PickQueries, MeasureInfoStartsEmptyWithTheLimitTwo)
{
    MeasureInfo info;
    // Fields are given values other than those expected after the reset, so a field the reset
    // forgets shows up below.
    info.kind = 9;
    info.value = 7;
    info.first[2] = -3;
    info.vector[0] = 1.0f;
    // Serves merely as a non-null value for the two part pointers to lose.
    info.partA = info.partB = reinterpret_cast<IPickable*>(&info);
    info.limitValue = 0.0f;
    info.limitSense = -1;
    info.text = L"Ø 12";
    // Taken before the reset, to show that a copy carries the text and the arrays and does not
    // share them with the original.
    const MeasureInfo copy = info;
    EXPECT_EQ(copy.text, L"Ø 12");
    EXPECT_EQ(copy.first[2], -3);
    PickQueries::InitMeasureInfo(info);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.value, 0);
    EXPECT_EQ(info.first[2], 0);
    EXPECT_EQ(info.vector[0], 0.0f);
    EXPECT_EQ(info.partA, nullptr);
    EXPECT_EQ(info.partB, nullptr);
    // The limit is the one field checked here that does not start at zero or empty.
    EXPECT_EQ(info.limitValue, 2.0f);
    EXPECT_EQ(info.limitSense, 0);
    EXPECT_TRUE(info.text.empty());
}

namespace {

// A tube of radius 5 mm round the x axis, 20 mm long, centred on the origin: 48 facets
// round, one cell along.
MStlBase* Tube()
{
    auto at = [](int i, int j, int32_t p[3]) {
        // The modulo brings facet 48 back to exactly the points of facet 0, so the tube closes
        // round its axis.
        const double a = 2 * kPi * (j % 48) / 48;
        // Index i picks the end of the tube, so a single cell spans its whole length.
        p[0] = i ? 100000 : -100000;
        p[1] = int32_t(std::lround(50000 * std::cos(a)));
        p[2] = int32_t(std::lround(50000 * std::sin(a)));
    };
    return QuadGrid(1, 48, at, [](int, bool) { return true; });
}

} // namespace

TEST(PickQueries, CylinderAndSphereFittedUnderTheCursorAndPlaced)
{
    const MMPoint shift(150000, -20000, 5000);
    MMTransformMatrix placement;
    // The shift puts the centre at window (350, 180), which is where both cursors below are.
    placement.SetTranslation(shift);
    {
        Scene scene;
        scene.Add(Tube())->SetTransformation(placement);
        MSPicker picker(&scene.set);
        picker.SetView(View());
        MMCylinder cylinder;
        // Above the axis, 150 pixels right of the window centre: the tube's top.
        ASSERT_TRUE(PickQueries::QueryCylinder(350, 180, picker, cylinder, true));
        EXPECT_EQ(picker.current->kind, MSPicker::KIND_SURFACE);
        // The points are rounded to whole units, so the fit is compared within 5 units, which is
        // 0.0005 mm.
        EXPECT_NEAR(cylinder.radius, 50000, 5);
        // The axis comes back in world coordinates, with the placement applied, and its ends are
        // the tube's own ends.
        EXPECT_NEAR(cylinder.axis.A.Distance(MMPoint(-100000, 0, 0) + shift), 0, 5);
        EXPECT_NEAR(cylinder.axis.B.Distance(MMPoint(100000, 0, 0) + shift), 0, 5);
        // Like the line query, this one restores the switches and the radius it changed.
        EXPECT_TRUE(picker.pickUsedPoints && picker.pickWireframe);
        EXPECT_EQ(picker.pickRadius, 10);
    }
    {
        Scene scene;
        scene.Add(Sphere(50000, 12, 24))->SetTransformation(placement);
        MSPicker picker(&scene.set);
        picker.SetView(View());
        MMSphere sphere;
        // Over the sphere's centre. The sphere is built from flat triangles too, but its points
        // lie on the true radius, which is what the fit returns.
        ASSERT_TRUE(PickQueries::QuerySphere(350, 180, picker, sphere, true));
        EXPECT_NEAR(sphere.radius, 50000, 5);
        EXPECT_NEAR(sphere.centre.Distance(shift), 0, 5);
    }
    {
        // A planar face is no cylinder; beside the part there is nothing at all.
        Scene scene;
        scene.Add(Flat(0, 0, 0));
        MSPicker picker(&scene.set);
        picker.SetView(View());
        MMCylinder cylinder;
        // The surface is hit, but no cylinder fits a plane; the query reports failure and leaves
        // no current hit.
        EXPECT_FALSE(PickQueries::QueryCylinder(200, 200, picker, cylinder, true));
        EXPECT_EQ(picker.current, nullptr);
        EXPECT_FALSE(PickQueries::QueryCylinder(20, 20, picker, cylinder, true));
        EXPECT_EQ(picker.current, nullptr);
    }
}

TEST(PickQueries, CylinderAndSphereComeBackAtAFractionalInternalScale)
{
    // A whole-unit scale would put these a tenth of a percent off.
    ASSERT_TRUE(StdBase::MInternalUnits::GetInstance().Set(1000.9));
    {
        // At 1000.9 a scale cut to 1000 would be wrong by 0.09 percent: 45 units on the radius of
        // 50000 and 90 on an axis end, far more than the one unit allowed below.
        Scene scene;
        scene.Add(Tube());
        MSPicker picker(&scene.set);
        picker.SetView(View());
        MMCylinder cylinder;
        // EXPECT and not ASSERT, as in the sphere block: a failure here must not leave the test
        // before the scale is put back.
        EXPECT_TRUE(PickQueries::QueryCylinder(250, 200, picker, cylinder, true));
        EXPECT_NEAR(cylinder.radius, 50000, 1);
        EXPECT_NEAR(cylinder.axis.A.Distance(MMPoint(-100000, 0, 0)), 0, 1);
        EXPECT_NEAR(cylinder.axis.B.Distance(MMPoint(100000, 0, 0)), 0, 1);
    }
    {
        Scene scene;
        scene.Add(Sphere(50000, 12, 24));
        MSPicker picker(&scene.set);
        picker.SetView(View());
        MMSphere sphere;
        EXPECT_TRUE(PickQueries::QuerySphere(210, 200, picker, sphere, true));
        EXPECT_NEAR(sphere.radius, 50000, 1);
    }
    // The scale belongs to a single shared instance, so later tests would inherit the changed
    // value.
    EXPECT_TRUE(StdBase::MInternalUnits::GetInstance().Set(StdBase::MInternalUnits::m_value_default));
}

TEST(PickQueries, CylinderOnACompactPartConvertsOnlyWhenRetrying)
{
    mousetest::AnsweringMemory answer;
    DocumentHooks::InstallPartMemoryStates(&answer);
    // With retry on, one question is asked and its answer decides. With retry off no question is
    // asked, although the answer would have been yes.
    struct Case {
        bool retry, yes;
        int asked;
        bool found;
    };
    const Case cases[] = {{true, true, 1, true}, {true, false, 1, false}, {false, true, 0, false}};
    for (const Case& c : cases) {
        Scene scene;
        Part* part = scene.Add(Tube());
        // A cylinder is not fitted on compact storage, so success depends on the conversion taking
        // place.
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
        MSPicker picker(&scene.set);
        picker.SetView(View());
        answer.yes = c.yes;
        answer.asked = 0;
        MMCylinder cylinder;
        EXPECT_EQ(PickQueries::QueryCylinder(200, 180, picker, cylinder, c.retry), c.found) << c.retry << c.yes;
        EXPECT_EQ(answer.asked, c.asked);
        // The cylinder is filled in only when the query succeeds, so the radius is not looked at
        // otherwise.
        if (c.found)
            EXPECT_NEAR(cylinder.radius, 50000, 5);
    }
    // Takes the local object out of the hooks before it goes out of scope.
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

TEST(PickerRetarget, OwnProviderServesTheSameSetAgain)
{
    Scene scene;
    Scene other;
    MSPicker picker(&scene.set);
    // The picker was made without a provider and has one of its own, whose address is remembered
    // to tell whether it is replaced.
    IItemsProvider* own = picker.GetProvider();
    // Null asks for the picker's own provider, and for an unchanged data set the existing one is
    // kept.
    picker.Retarget(&scene.set, nullptr);
    EXPECT_EQ(picker.GetProvider(), own);
    // A part added since is there once the provider is refilled, as every query does.
    scene.Add(new MStlBase());
    // The provider holds a list made at its last refresh, so an added part is not counted before
    // this call.
    picker.GetProvider()->Refresh();
    EXPECT_EQ(picker.GetProvider()->GetCount(), 1u);
    picker.Retarget(&other.set, nullptr);
    EXPECT_EQ(picker.GetDataSet(), &other.set);
    // The view point has to change along with the items, or picks in the new set would be
    // projected with the old set's view.
    EXPECT_EQ(&picker.GetProvider()->GetViewPoint(), &other.set.GetViewPoint());
    EXPECT_EQ(picker.GetProvider()->GetCount(), 0u);
}
