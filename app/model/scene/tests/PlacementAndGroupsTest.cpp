// Item placement (rotation about a point, boxes under a placement, baking, meshes moved
// into scene coordinates for a while) and groups (membership, selection and visibility
// spread, undo records, the group box).
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/BoxOverlays.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "SceneTestSupport.h"

using namespace CorvanCore;
using scenetest::NewPart;
using scenetest::TurnAndShift;

namespace {

MMPoint3d<double> Map(const MMTransformMatrix& t, double x, double y, double z)
{
    MMPoint3d<double> q;
    t.Transform(q, MMPoint3d<double>(x, y, z), false);
    return q;
}

void ExpectNear(const MMPoint3d<double>& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

using Points = std::vector<std::array<int32_t, 3>>;

Points SortedPoints(MStlBase& mesh)
{
    Points out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back({p->x, p->y, p->z});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Placement, RotateAroundPointAndSceneAxes)
{
    struct Case {
        double ax, ay, az;
        int32_t px, py, pz;
        MMPoint3d<double> in, out;
    };
    const Case cases[] = {
        {90, 0, 0, 0, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, 0, 0, 0, {1, 0, 0}, {0, 1, 0}},
        {0, 90, 0, 0, 0, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 0, 90, 10, 0, 0, {11, 0, 0}, {10, 1, 0}},
        // Z first, then X: (1, 0, 0) -> (0, 1, 0) -> (0, 0, 1).
        {90, 0, 90, 0, 0, 0, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Part> part(NewPart(L"p"));
        part->RotateAroundPoint(c.ax, c.ay, c.az, c.px, c.py, c.pz);
        ExpectNear(Map(part->GetTransformation(), c.in.x, c.in.y, c.in.z), c.out.x, c.out.y, c.out.z);
    }
    std::unique_ptr<Part> part(NewPart(L"p"));
    part->RotateAroundPoint(0, 0, 90, 0, 0, 0);
    part->Translate(5, 0, 0); // along the scene's x, not the turned one
    ExpectNear(Map(part->GetTransformation(), 1, 0, 0), 5, 1, 0);
    part->ApplyInverseTransform(part->GetTransformation());
    EXPECT_TRUE(part->GetTransformation().IsIdentity());
}

TEST(Placement, BoxesUnderAPlacement)
{
    std::unique_ptr<MStlBase> mesh(scenetest::Cube(6, -3, -3, -3));
    const MMTransformMatrix identity;
    MMTransformMatrix shrink;
    shrink.SetScale(0.9, 0.9, 0.9);
    // The placement the cache holds for: the cached box as it is.
    EXPECT_EQ(GetTransformedMeshBoundingBox(false, *mesh, identity, identity, true), IntegerBox(-3, 3, -3, 3, -3, 3));
    // Another placement, corners transformed: 2.7 and -2.7 become 2 and -2.
    EXPECT_EQ(GetTransformedMeshBoundingBox(false, *mesh, shrink, identity, true), IntegerBox(-2, 2, -2, 2, -2, 2));
    IntegerBox box(-3, 3, -3, 3, -3, 3);
    TransformIntegerBox(box, shrink);
    EXPECT_EQ(box, IntegerBox(-2, 2, -2, 2, -2, 2));

    double corners[8][3];
    GetTransformedBoxCorners(IntegerBox(0, 1, 0, 2, 0, 3), identity, corners);
    EXPECT_EQ(std::vector<double>(corners[5], corners[5] + 3), (std::vector<double>{1, 0, 3})); // x max, z max
    EXPECT_EQ(std::vector<double>(corners[2], corners[2] + 3), (std::vector<double>{0, 2, 0}));
}

// M in the main data set, A and C virtual copies of it on a platform.
struct Copies {
    Application app;
    Database& db = *app.GetDatabase();
    Part* m = NewPart(L"M", 10);
    DataSet* platform = new DataSet();
    Part* a = nullptr;
    Part* c = nullptr;

    Copies()
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), m, false);
        db.AddDataSet(platform);
        a = m->CreateVirtualCopy();
        c = m->CreateVirtualCopy();
        db.MoveItemToDataSet(platform, a, false);
        db.MoveItemToDataSet(platform, c, false);
        a->SetTransformation(TurnAndShift(90, 100));
        c->SetTransformation(TurnAndShift(180, -50));
    }
    static IntegerBox World(Part* p)
    {
        IntegerBox box;
        p->GetBoundingBox(box, true, MMTransformMatrix());
        return box;
    }
};

TEST(Placement, BakingKeepsTheOtherCopiesInPlace)
{
    Copies w;
    const IntegerBox aBox = Copies::World(w.a), cBox = Copies::World(w.c);
    MStlBase& mesh = *w.a->GetStl();
    const MMTransformMatrix position = mesh.GetPosition().GetPreferredPosition();
    BakePartTransform(w.a);
    EXPECT_TRUE(w.a->GetTransformation().IsIdentity());
    EXPECT_TRUE(w.m->GetTransformation().IsIdentity());
    EXPECT_EQ(Copies::World(w.a), aBox);
    EXPECT_EQ(Copies::World(w.c), cBox);
    MMTransformMatrix expected(position);
    MMTransformMatrix inverse = TurnAndShift(90, 100);
    inverse.Invert();
    expected.PostMultiply(inverse, false);
    EXPECT_TRUE(mesh.GetPosition().GetPreferredPosition().IsNearlyEqual(expected));
}

TEST(Placement, TempTransformedStlPutsEverythingBack)
{
    Copies w;
    MStlBase& mesh = *w.a->GetStl();
    const Points points = SortedPoints(mesh);
    const MMTransformMatrix aPlace = w.a->GetTransformation(), cPlace = w.c->GetTransformation();
    const IntegerBox aBox = Copies::World(w.a), cBox = Copies::World(w.c);
    MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(&mesh);
    const MStlRevisionSystem::MRevGuid revision = MStlRevisionSystem::GetRevisionGuid(&mesh, true);
    const MStlRevisionSystem::MGlobalGuid global = card->globalGuid;
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    {
        Utilities::TempTransformedStl unused(w.a, false);
        EXPECT_EQ(mesh.GetStorageState(), MStlStorageState::Standard);
        EXPECT_TRUE(AreTransformsEqual(w.a->GetTransformation(), aPlace));
    }
    EXPECT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    {
        Utilities::TempTransformedStl moved(w.a, true);
        EXPECT_TRUE(moved.IsApplied());
        EXPECT_EQ(mesh.GetStorageState(), MStlStorageState::Standard);
        // The mesh holds scene coordinates; every copy still shows it where it did.
        EXPECT_TRUE(w.a->GetTransformation().IsIdentity());
        EXPECT_EQ(Copies::World(w.a), aBox);
        EXPECT_EQ(Copies::World(w.c), cBox);
    }
    EXPECT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    EXPECT_TRUE(AreTransformsEqual(w.a->GetTransformation(), aPlace));
    EXPECT_TRUE(AreTransformsEqual(w.c->GetTransformation(), cPlace));
    EXPECT_TRUE(w.m->GetTransformation().IsIdentity());
    // The temporary move made no revision.
    EXPECT_EQ(card->globalGuid, global);
    EXPECT_EQ(card->revisionGuid, revision);
    EXPECT_TRUE(card->IsUpToDate());
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(SortedPoints(mesh), points);
    {
        // An algorithm moves a point while the mesh is moved: it goes back through the
        // inverse, exactly here, since the placement maps integers to integers.
        Utilities::TempTransformedStl moved(w.a, true);
        MStlPoint* first = mesh.GetPointContainer().GetHead();
        first->SetPosition(first->x, first->y, first->z + 1.0);
    }
    const Points now = SortedPoints(mesh);
    Points added, removed;
    std::set_difference(now.begin(), now.end(), points.begin(), points.end(), std::back_inserter(added));
    std::set_difference(points.begin(), points.end(), now.begin(), now.end(), std::back_inserter(removed));
    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(added[0], (std::array<int32_t, 3>{removed[0][0], removed[0][1], removed[0][2] + 1}));
}

TEST(Placement, APointSortWhileMovedIsNotTakenForTheOldOrder)
{
    Copies w;
    MStlBase& mesh = *w.a->GetStl();
    w.a->SetTransformation(TurnAndShift(30, 7));
    MStlPointContainer& points = mesh.GetPointContainer();
    ASSERT_TRUE(points.IsSorted());
    const Points before = SortedPoints(mesh);
    {
        Utilities::TempTransformedStl moved(w.a, true);
        // The algorithm's lookups sort the list in scene coordinates.
        mesh.MergeCoincidentPoints();
        EXPECT_TRUE(points.IsSorted());
    }
    EXPECT_EQ(SortedPoints(mesh), before);
    // The list is either in order for lookups or says it is not.
    if (points.IsSorted()) {
        for (MStlPoint* p = points.GetHead(); p && p->Next(); p = p->Next())
            EXPECT_LT(points.CompareKeys(*p, *p->Next()), 0);
    }
}

// ---- groups ----

struct Grouped : ::testing::Test {
    Application app;
    Database& db = *app.GetDatabase();
    std::vector<Part*> parts;

    Grouped()
    {
        for (int i = 0; i < 4; ++i) {
            Part* p = NewPart(L"p" + std::to_wstring(i), 10 + i);
            p->Translate(100 * i, 0, 0);
            db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
            parts.push_back(p);
        }
    }
};

TEST_F(Grouped, MembershipMovesAndDissolves)
{
    std::shared_ptr<Group> g1 = Group::Create({parts[0], parts[1]});
    std::weak_ptr<Group> watch = g1;
    std::shared_ptr<Group> g2 = Group::Create({parts[2], parts[3]});
    g1.reset(); // the members keep it
    ASSERT_FALSE(watch.expired());
    g2->AddMember(parts[0]);
    // The old group lost a member and, left with one, went away.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(parts[1]->GetGroup(), nullptr);
    EXPECT_EQ(g2->GetMembers(), (std::vector<Part*>{parts[2], parts[3], parts[0]}));

    // Taking a member out of the model drops it from its group.
    db.RemoveItem(parts[3], false);
    EXPECT_EQ(g2->GetMembers(), (std::vector<Part*>{parts[2], parts[0]}));
    g2->RemoveMember(parts[2]);
    EXPECT_TRUE(g2->GetMembers().empty());
    EXPECT_EQ(parts[0]->GetGroup(), nullptr);
}

TEST_F(Grouped, SelectionAndVisibilitySpreadOnce)
{
    scenetest::Recorder heard(db);
    std::shared_ptr<Group> group = Group::Create({parts[0], parts[1], parts[2]});
    parts[1]->SetSelected(true);
    std::vector<std::wstring> selected = heard.Take();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::wstring>{L"selected:p0", L"selected:p1", L"selected:p2"}));
    EXPECT_TRUE(group->IsSelected());
    // A part joining a selected group is selected.
    group->AddMember(parts[3]);
    EXPECT_TRUE(parts[3]->IsSelected());
    heard.Take();
    parts[2]->SetVisible(false);
    for (Part* p : parts)
        EXPECT_FALSE(p->IsVisible() || p->IsSelected());
    EXPECT_FALSE(group->IsVisible());
    EXPECT_EQ(heard.Take().size(), 8u); // each member deselected once and hidden once
}

TEST_F(Grouped, UndoRecordsRebuildTheGroupOnceAllMembersArrived)
{
    std::shared_ptr<Group> group = Group::Create({parts[0], parts[1], parts[2]});
    const uint32_t identity = group->GetIdentity();
    UndoStateInfo infos;
    infos.Add(new UndoStateInfoPart(0));
    std::vector<std::unique_ptr<scenetest::Record>> records;
    for (int i = 0; i < 4; ++i) {
        records.push_back(std::make_unique<scenetest::Record>());
        UndoStreamOut out(records.back()->Out());
        parts[i]->SaveUndoState(out, infos);
        ASSERT_TRUE(out.IsOk());
    }
    Group::Dissolve(group);
    group.reset();
    // The fourth part, recorded without a group, leaves the one it has now.
    std::shared_ptr<Group> later = Group::Create({parts[3], parts[0]});
    auto load = [&](int i) {
        UndoStreamIn in(records[i]->In());
        parts[i]->LoadUndoState(in, infos);
        EXPECT_TRUE(in.IsOk());
    };
    load(3);
    EXPECT_EQ(parts[3]->GetGroup(), nullptr);
    EXPECT_EQ(parts[0]->GetGroup(), nullptr);
    load(0);
    load(1);
    EXPECT_EQ(parts[0]->GetGroup(), nullptr);
    EXPECT_EQ(Group::CountPendingRecords(), 1u);
    load(2);
    ASSERT_NE(parts[2]->GetGroup(), nullptr);
    EXPECT_EQ(parts[2]->GetGroup()->GetMembers(), (std::vector<Part*>{parts[0], parts[1], parts[2]}));
    EXPECT_NE(parts[2]->GetGroup()->GetIdentity(), identity);
    EXPECT_EQ(Group::CountPendingRecords(), 0u);

    // A restore that brings back only some members leaves nothing pending behind.
    load(0);
    EXPECT_EQ(Group::CountPendingRecords(), 1u);
    Group::ClearPendingRecords();
    EXPECT_EQ(Group::CountPendingRecords(), 0u);
}

TEST_F(Grouped, OneBoxPerGroupAtItsFirstMember)
{
    // A camera looking down z at the group's box: the corner at minimum z is hidden.
    ViewPoint view;
    view.SetViewportRect(0, 0, 300, 300);
    view.SetViewWindow(0, -100, 300, 200);
    view.SetDepthRange(-100, 100);
    HDC dc = hvn::win::CreateRecordingDC(300, 300);
    CDC cdc(dc);
    FixedRenderingContext context;
    context.dc = &cdc;
    context.viewPoint = &view;

    std::shared_ptr<Group> group = Group::Create({parts[1], parts[2]});
    IntegerBox box;
    group->GetBoundingBox(box, false);
    EXPECT_EQ(box, IntegerBox(100, 212, 0, 12, 0, 12));
    group->DrawBox(&context, parts[2]);
    EXPECT_TRUE(hvn::win::RecordedPrimitives(dc).empty());
    group->DrawBox(&context, parts[1]);
    const auto log = hvn::win::RecordedPrimitives(dc);
    // Twelve edges, each as its two end tenths; the three at the hidden corner thin.
    ASSERT_EQ(log.size(), 24u);
    int thin = 0;
    for (const auto& line : log) {
        EXPECT_EQ(line.op, "LineTo");
        if (line.penWidth == 1) {
            EXPECT_EQ(line.pen, RGB(180, 0, 0));
            ++thin;
        } else {
            EXPECT_EQ(line.penWidth, 2);
            EXPECT_EQ(line.pen, RGB(255, 0, 0));
        }
    }
    EXPECT_EQ(thin, 6);
    DeleteDC(dc);
}

} // namespace
