// The plane marking mode: a click marks the planar region of a triangle, or, for the
// bottom-plane dialog, clears every selected part's marks, grows the region afresh and
// hands the dialog the clicked triangle's plane.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/marking/MarkPlane.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {


// Counts the preparations and keeps each plane handed over, so a test can tell one delivery from
// none or several.
struct Dialog : IBottomPlaneDialog {
    void PrepareIndication(BottomPlaneRecord&) override { ++prepared; }
    void ReceivePlane(const BottomPlaneRecord& r) override { received.push_back(r); }
    int prepared = 0;
    std::vector<BottomPlaneRecord> received;
};

// A flat square at z = 0 beside a strip that rises by `rise` over its 40 units.
MStlBase* FlatAndTilted(int32_t rise)
{
    auto* mesh = new MStlBase();
    // Strip and square share the side from b to c, so a region can grow from one to the other.
    // With a rise of 0 all four triangles lie in one plane; with 1 the strip leans by atan(1/40).
    const int32_t a[3] = {-40, -20, 0}, b[3] = {0, -20, 0}, c[3] = {0, 20, 0}, d[3] = {-40, 20, 0};
    mesh->AddTriangle(a, b, c);
    mesh->AddTriangle(a, c, d);
    const int32_t e[3] = {40, -20, rise}, f[3] = {40, 20, rise};
    mesh->AddTriangle(b, e, f);
    mesh->AddTriangle(b, f, c);
    return mesh;
}

// Holds two selected parts: the one that is clicked, made by each test, and a small square away
// from it that shows whether marks elsewhere are cleared.
class MarkPlane : public ::testing::Test {
protected:
    MarkPlane()
    {
        preferences.values[L"CAD_Operations/Bottom_Plane|surface_tolerance"] = CorvanCore::PreferenceValue(10.0f);
        MMouseMarkPlane::SetBottomPlaneDialog(&dialog);
        other = view.AddSquare(10, 0, 100);
        other->SetSelected(true);
    }
    ~MarkPlane() override
    {
        MMouseMarkPlane::SetBottomPlaneDialog(nullptr);
        // The view's set still refers to the part, and owned deletes it right after this
        // destructor, so it has to leave the set first.
        view.set.RemoveItem(part, false);
    }
    Part* AddPart(int32_t rise)
    {
        part = new Part(FlatAndTilted(rise));
        // Deletes the part of an earlier call, so the caller must have taken that one out of the
        // view already.
        owned.reset(part);
        view.set.AddItem(part);
        part->SetSelected(true);
        return part;
    }
    void Click(int subMode, POINT at)
    {
        mode.SetSubMode(subMode);
        mode.OnLButtonDown(MK_LBUTTON, at);
        mode.OnLButtonUp(0, at);
    }
    uint32_t Marked(Part* p) { return p->GetMarking()->CountMarkedTriangles(); }
    std::vector<int32_t> Kinds() const { return UndoKinds(manager); }

    CorvanCore::Application application;
    OperationManager manager;
    MapPreferences preferences;
    Dialog dialog;
    SceneView view;
    Part* other = nullptr;
    std::unique_ptr<Part> owned;
    Part* part = nullptr;
    MMouseMarkPlane mode{&view};
};

TEST_F(MarkPlane, BottomPlaneClearsEveryMarkThenGrowsByTheAngle)
{
    struct Case {
        float degrees;
        uint32_t marked;
    };
    // The strip rises 1 in 40 (about 1.4 degrees).
    for (const Case& c : {Case{0.0f, 2u}, Case{5.0f, 4u}}) {
        SCOPED_TRACE(c.degrees);
        preferences.values[L"CAD_Operations/Bottom_Plane|angle_deviation"] = CorvanCore::PreferenceValue(c.degrees);
        if (part)
            view.set.RemoveItem(part, false);
        AddPart(1);
        // Marks the part that isn't clicked, so there is something for the click to clear.
        other->GetStl()->ForEachTriangle([&](MStlTriangle* t) { other->GetMarking()->Mark(t); });
        dialog.received.clear();
        // Steps of the earlier case remain in the list, so only the growth by one is checked.
        const size_t steps = manager.GetUndoList().size();
        // Pixel (130, 150) is (-20, 0), on the square's diagonal; both triangles meeting there are
        // flat, so either gives the same plane.
        Click(MarkPlaneSubMode::BottomPlane, POINT{150 - 20, 150});
        EXPECT_EQ(Marked(part), c.marked);
        EXPECT_EQ(Marked(other), 0u);
        EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
        EXPECT_EQ(Kinds().back(), 37);
        ASSERT_EQ(dialog.received.size(), 1u);
        EXPECT_EQ(dialog.received[0].part, part);
        // Normal z is 1 and the offset 0 even when the leaning strip is marked too: the plane
        // comes from the clicked triangle, not from the region.
        EXPECT_NEAR(dialog.received[0].plane[2], 1.0, 1e-9) << "the clicked triangle's plane";
        EXPECT_NEAR(dialog.received[0].plane[3], 0.0, 1e-9);
    }
}

// The same kind of click in the marking sub-mode: the region becomes an undo step of another kind,
// and the dialog gets nothing although it is still set.
TEST_F(MarkPlane, MarkRunsThePlaneOperation)
{
    AddPart(0);
    Click(MarkPlaneSubMode::Mark, POINT{150 - 20, 150});
    EXPECT_EQ(Marked(part), 4u);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{71});
    EXPECT_TRUE(dialog.received.empty());
}

// A mode that stands for whatever is pushed over the plane mode.
struct StandIn : MMOUSE {
    // Only its index matters: the plane mode is told which mode covers it and decides by that.
    StandIn(CWnd* owner, int index) : MMOUSE(owner, 0), index(index) {}
    int GetModeIndex() const override { return index; }
    int index;
};

// With the clicked mesh in compact storage no region is marked and no undo step is made, yet the
// other part's marks are cleared and the dialog still gets its plane.
TEST_F(MarkPlane, BottomPlaneOnACompactPartShowsAndHandsOverThePlaneOnly)
{
    AddPart(1);
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::Compact);
    other->GetStl()->ForEachTriangle([&](MStlTriangle* t) { other->GetMarking()->Mark(t); });
    Click(MarkPlaneSubMode::BottomPlane, POINT{150 - 20, 150});
    EXPECT_EQ(Marked(other), 0u);
    EXPECT_EQ(Marked(part), 0u);
    EXPECT_TRUE(manager.GetUndoList().empty());
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0].part, part);
    EXPECT_NEAR(dialog.received[0].plane[2], 1.0, 1e-9);
    EXPECT_NEAR(dialog.received[0].plane[3], 0.0, 1e-9);
    // The indicated plane is shown and survives a camera mode, not another tool.
    EXPECT_EQ(mode.GetModeState() & 0x4, 0x4);
    MMPlane plane;
    ASSERT_TRUE(mode.GetPlane(plane));
    EXPECT_NEAR(plane.normal.z, 1.0, 1e-9);
    StandIn camera(&view, MouseModeIndex::Rotation), tool(&view, 1);
    // OnSuspend names the mode that comes on top, and the false passed to OnActivate is used here
    // for the return from it.
    mode.OnSuspend(&camera);
    mode.OnActivate(false);
    EXPECT_EQ(mode.GetModeState() & 0x4, 0x4);
    mode.OnSuspend(nullptr);
    mode.OnActivate(true);
    mode.OnSuspend(&tool);
    mode.OnActivate(false);
    // Under another tool the whole state goes back to 0, so the plane is no longer shown.
    EXPECT_EQ(mode.GetModeState(), 0);
}

} // namespace

// A dialog that closes late must not cut off its successor: a withdrawal counts only when it comes
// from the dialog that is currently set. The last withdrawal also leaves the shared pointer empty
// for other tests.
TEST(MarkPlaneDialog, AWithdrawalLeavesADialogThatClaimedThePicksSince)
{
    Dialog page, tool;
    MMouseMarkPlane::SetBottomPlaneDialog(&page);
    MMouseMarkPlane::SetBottomPlaneDialog(&tool);
    MMouseMarkPlane::WithdrawBottomPlaneDialog(&page);
    EXPECT_EQ(MMouseMarkPlane::GetBottomPlaneDialog(), &tool);
    MMouseMarkPlane::WithdrawBottomPlaneDialog(&tool);
    EXPECT_EQ(MMouseMarkPlane::GetBottomPlaneDialog(), nullptr);
}
