// The marking mode base: only selected parts are acted on, a mesh out of memory is brought
// back first (when the user agrees), and a mesh change on a virtual copy lands on the mesh
// of its own that the copy is given, as one undo step.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "MouseTestSupport.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/marking/MarkBase.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// The smallest concrete marking mode: it adds only the index the base requires and takes the
// base's constructors, whose second argument is the cursor identifier.
class MarkingTool : public MMouseMarkBase {
public:
    using MMouseMarkBase::MMouseMarkBase;
    int GetModeIndex() const override { return 0; }
};

// Two triangles meeting along the diagonal from a to c, both counter-clockwise seen from above, so
// their normals point to +z, at the viewer of a top view.
MStlBase* Square(int32_t half)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {-half, -half, 0}, b[3] = {half, -half, 0}, c[3] = {half, half, 0}, d[3] = {-half, half, 0};
    mesh->AddTriangle(a, b, c);
    mesh->AddTriangle(a, c, d);
    return mesh;
}

// A view of a platform data set of the application's database, one unit per pixel like
// the scene view.
class PlatformView : public CWnd, public CorvanCore::DataSetView {
public:
    // Creates a real window and fits the camera to it.
    explicit PlatformView(CorvanCore::DataSet* shown) : set(shown)
    {
        CreateEx(0, L"Message", L"view", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, 0);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The window of the camera is as many units wide as the client area has pixels, centred on
        // the origin. In a 300 pixel area, pixel (160, 160) is therefore (10, -10), inside a
        // square of half width 50.
        CorvanCore::ViewPoint& camera = set->GetViewPoint();
        camera.SetViewportRect(0, 0, client.right, client.bottom);
        camera.SetViewWindow(-client.right / 2.0, -client.bottom / 2.0, client.right / 2.0, client.bottom / 2.0);
        camera.SetDepthRange(-1000, 1000);
        camera.SetAngles(0, 0, 0);
    }
    ~PlatformView() override { DestroyWindow(); }
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
    CorvanCore::DataSet* set;
};

class MarkBase : public ::testing::Test {
protected:
    MarkBase() { DocumentHooks::InstallPartMemoryStates(&memory); }
    ~MarkBase() override { DocumentHooks::InstallPartMemoryStates(nullptr); }
    // Clears the part first, so a hit left from an earlier call can't pass for a new one. ownMesh
    // tells whether the caller is going to change the mesh or only mark it.
    MStlTriangle* PickAt(MarkingTool& mode, POINT at, bool ownMesh, Part*& part)
    {
        part = nullptr;
        return MMouseMarkBase::PickMarkableTriangle(*mode._GetPicker(), mode, part, at, ownMesh);
    }

    CorvanCore::Application application;
    OperationManager manager;
    mousetest::AnsweringMemory memory;
};

TEST_F(MarkBase, OnlySelectedPartsAndNoUndoStepWithoutOne)
{
    SceneView view;
    Part* square = view.AddSquare(50);
    MarkingTool mode(&view, -1);
    std::vector<Part*> parts;
    EXPECT_EQ(mode.CollectMarkableParts(parts), 0);
    Part* hit = nullptr;
    // Asks for an own mesh as well: a pick that finds no selected part must come back empty before
    // any undo step is made.
    EXPECT_EQ(PickAt(mode, {160, 160}, true, hit), nullptr);
    EXPECT_EQ(hit, nullptr);
    EXPECT_TRUE(manager.GetUndoList().empty());

    square->SetSelected(true);
    EXPECT_EQ(mode.CollectMarkableParts(parts), 1);
    EXPECT_NE(PickAt(mode, {160, 160}, false, hit), nullptr);
    EXPECT_EQ(hit, square);
    // Pixel (290, 10) is (140, 140), outside the square.
    EXPECT_EQ(PickAt(mode, {290, 10}, false, hit), nullptr) << "empty space";
    EXPECT_FALSE(mode.DataSetHasMachine());
    EXPECT_EQ(mode.GetSubMode(), 0);
}

// A refusal has to leave everything as it was: no triangle, no part and the mesh still in its
// former state.
TEST_F(MarkBase, AMeshOutOfMemoryIsBroughtBackWhenTheUserAgrees)
{
    for (const auto& [state, yes] : {std::pair{MStlStorageState::Compact, false}, std::pair{MStlStorageState::Compact, true},
                                     std::pair{MStlStorageState::OnDisk, false}, std::pair{MStlStorageState::OnDisk, true}}) {
        // Gives each of the four combinations its own number in a failure message.
        SCOPED_TRACE(int(state) * 2 + yes);
        SceneView view;
        Part* square = view.AddSquare(50);
        square->SetSelected(true);
        square->GetStl()->GetHybrid().SetStorageState(state);
        ASSERT_EQ(square->GetStl()->GetStorageState(), state);
        MarkingTool mode(&view, -1);
        memory.yes = yes;
        memory.asked = 0;
        Part* hit = nullptr;
        // The spot beside the square comes first, so a question asked without a part under the
        // cursor would show in the count.
        EXPECT_EQ(PickAt(mode, {290, 10}, false, hit), nullptr);
        EXPECT_EQ(memory.asked, 0) << "nothing of the part under the cursor";
        MStlTriangle* triangle = PickAt(mode, {160, 160}, false, hit);
        // One question for one pick, whichever answer follows.
        EXPECT_EQ(memory.asked, 1);
        EXPECT_EQ(triangle != nullptr, yes);
        EXPECT_EQ(hit, yes ? square : nullptr);
        EXPECT_EQ(square->GetStl()->GetStorageState(), yes ? MStlStorageState::Standard : state);
    }
    // Bringing a mesh back changes where it is held, not the model, so there is nothing to undo.
    EXPECT_TRUE(manager.GetUndoList().empty());
}

// Virtual copies share one mesh. A change through one copy would show in all of them, so the pick
// first gives the touched copy its own mesh and then returns the matching triangle in it.
TEST_F(MarkBase, AMeshChangeOnAVirtualCopyLandsOnItsOwnMesh)
{
    CorvanCore::Database& db = *application.GetDatabase();
    Part* main = new Part(Square(50));
    db.MoveItemToDataSet(db.GetMainDataSet(), main, false);
    auto* platform = new CorvanCore::DataSet();
    db.AddDataSet(platform);
    Part* copy = main->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy, false);
    // A copy on another platform shares the mesh too, and must not change with this one.
    auto* other = new CorvanCore::DataSet();
    db.AddDataSet(other);
    Part* otherCopy = main->CreateVirtualCopy();
    db.MoveItemToDataSet(other, otherCopy, false);
    copy->SetSelected(true);
    ASSERT_EQ(copy->GetStl(), main->GetStl());
    // Kept apart, so the later checks compare with the mesh as it was before the pick.
    MStlBase* sharedMesh = main->GetStl();

    PlatformView view(platform);
    MarkingTool mode(&view, -1);
    Part* hit = nullptr;
    // Without ownMesh the triangle belongs to the shared mesh.
    MStlTriangle* shared = PickAt(mode, {160, 160}, false, hit);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(manager.GetUndoList().empty()) << "a pick for marks gives no mesh of its own";

    MStlTriangle* own = PickAt(mode, {160, 160}, true, hit);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(hit, copy);
    EXPECT_NE(copy->GetStl(), sharedMesh);
    EXPECT_EQ(main->GetStl(), sharedMesh);
    EXPECT_EQ(otherCopy->GetStl(), sharedMesh);
    // Returning the triangle found before the copy was made would let the caller change the shared
    // mesh after all.
    EXPECT_NE(own, shared) << "the triangle of the copy's own mesh";
    EXPECT_EQ(manager.GetUndoList().size(), 1u);

    // Its mesh is its own now: the next change keeps the hit.
    EXPECT_EQ(PickAt(mode, {160, 160}, true, hit), own);
    // The pointer stays the same too, which shows that no second mesh was made.
    EXPECT_EQ(hit, copy);
}

// Identifier 0 stands for the system arrow, -1 for no cursor at all.
TEST_F(MarkBase, PickCursorByIdentifier)
{
    SceneView view;
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_EQ(MarkingTool(&view, 0).GetPickCursor(), arrow);
    EXPECT_EQ(MarkingTool(&view, -1).GetPickCursor(), nullptr);

    // Without a pick cursor of its own the mode keeps to its default one, even over the view.
    MarkingTool none(&view, -1);
    // Set beforehand and different from the arrow, so it shows whether UpdateCursor changed
    // anything.
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    ::SetCursor(wait);
    const POINT at{10, 10};
    none.UpdateCursor(0, &at);
    EXPECT_EQ(::GetCursor(), wait);
    MarkingTool withArrow(&view, 0);
    withArrow.UpdateCursor(0, &at);
    EXPECT_EQ(::GetCursor(), arrow);
}

} // namespace
