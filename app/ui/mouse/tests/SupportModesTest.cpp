// The support editor's picking modes: the tree-support mode stays only with its context and
// keeps the pointer from suspended handles; sub-mode 3 trades support lines and points for
// surfaces with Ctrl; the angled-support mode reports a support surface and returns null.
#include <gtest/gtest.h>

#include "ToolingTestSupport.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/tooling/SupportModes.h"

namespace supporttest {

// Moves nothing and stands at the origin.
class StillTransformer : public IInteractiveObjectTransformer {
public:
    bool HasObjects() override { return true; }
    void BeginDrag() override {}
    void EndDrag(int32_t) override {}
    bool ApplyOffset(const MMPoint3d<int32_t>&) override { return true; }
    bool GetReferencePoint(MMPoint3d<int32_t>& point) override
    {
        point = {0, 0, 0};
        return true;
    }
};

class Supports : public toolingtest::Scene {
protected:
    Supports()
    {
        part = view.AddPart(50);
        handles.ComputeHandles(view.GetViewPoint());
        handles.Show();
        AddRecordingModes();
        mouse->ActivateMode(11);
    }
    ~Supports() override { SupportEditing::GetEditorState() = SupportEditing::EditorState(); }

    CorvanCore::Part* part = nullptr;
    ManagerInteractiveTranslate handles{std::make_unique<StillTransformer>()};
    SupportEditing::TreeSupportContext tree{&handles, false};
};

TEST_F(Supports, TheTreeModeStaysOnlyWithATreeContext)
{
    mouse->GetOrCreateMode(&view, MMouseTreeSupport::kIndex);
    mouse->ActivateMode(MMouseTreeSupport::kIndex);
    EXPECT_EQ(mouse->GetActiveModeIndex(), 11);
    SupportEditing::GetEditorState().tree = &tree;
    mouse->ActivateMode(MMouseTreeSupport::kIndex);
    EXPECT_EQ(mouse->GetActiveModeIndex(), MMouseTreeSupport::kIndex);
}

TEST_F(Supports, TheSuspendFlagKeepsHoverFromTheHandles)
{
    SupportEditing::GetEditorState().tree = &tree;
    Activate<MMouseTreeSupport>(MMouseTreeSupport::kIndex);
    // 30 pixels out along the X arrow from the origin at the view's centre.
    const POINT onArrow{view.Centre().x + 30, view.Centre().y};
    tree.suspended = true;
    mouse->OnMouseMove(0, onArrow);
    EXPECT_EQ(handles.GetHovered(), InteractiveTranslation::None);
    tree.suspended = false;
    mouse->OnMouseMove(0, onArrow);
    EXPECT_EQ(handles.GetHovered(), InteractiveTranslation::ArrowX);
}

TEST_F(Supports, CtrlTradesSupportLinesAndPointsForSurfacesInSubModeThree)
{
    SupportEditing::GetEditorState().tree = &tree;
    MMouseTreeSupport* mode = Activate<MMouseTreeSupport>(MMouseTreeSupport::kIndex);
    mode->SetSubMode(3);
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        MSPicker* picker = mode->CreatePicker(ctrl);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->acceptSurfaces, ctrl);
        EXPECT_EQ(picker->acceptSupportLines, !ctrl);
        EXPECT_EQ(picker->acceptSupportPoints, !ctrl);
        EXPECT_FALSE(picker->pickSections || picker->pickSlices || picker->pickUsedPoints || picker->pickFreePoints ||
                     picker->pickWireframe || picker->pickBorders);
        // The part's surface under the pointer counts only with Ctrl (no supports here).
        MMPoint3d<double> point;
        MSPicker::MIntersection* hit = mode->PickAt(point, {150, 150}, ctrl);
        EXPECT_EQ(hit != nullptr, ctrl);
        if (hit)
            EXPECT_EQ(hit->item, part);
    }
    // Held down in sub-mode 6, a move picks a surface for the editor.
    mode->SetSubMode(6);
    mode->OnMove(MK_LBUTTON, {150, 150});
    MSPicker* picker = mode->CreatePicker(false);
    EXPECT_TRUE(picker->acceptSurfaces);
}

TEST_F(Supports, TheAngledModeReportsASupportSurfaceAndReturnsNull)
{
    // Seen from the side, a wall of the part's current support surface stands before it.
    view.GetViewPoint().SetAngles(90, 0, 0);
    auto* mesh = new MStlBase();
    mesh->AddTriangle(-100, -20, -100, 100, -20, -100, 100, -20, 100);
    mesh->AddTriangle(-100, -20, -100, 100, -20, 100, -100, -20, 100);
    auto* wide = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetMainDataSet(), wide, false);
    MSupport* support = SupportAttachment::Create(nullptr, wide->GetStl())->support;
    MSupportSurface* surface = support->NewSurface(0);
    support->currentSurface = surface;
    auto plane = std::make_unique<SupportPlane>();
    MakePlaneLine(*plane, -40, 0, 80, 0);
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, -40, -40, 40, 40};
    InsertSpanOrdered(span, nullptr, plane->profile);
    surface->planes.Append(std::move(plane));

    auto* mode = Activate<MMouseInteractiveAngledSupport>(MMouseInteractiveAngledSupport::kIndex);
    MMPoint3d<double> point;
    EXPECT_EQ(mode->PickAt(point, {150, 150}, 0), nullptr);
    EXPECT_EQ(mode->GetPickedSupportSurface(), surface);
    EXPECT_TRUE(mode->IsPickedSurfaceCurrent());
    // Beside the wall the part's surface is the answer.
    MSPicker::MIntersection* hit = mode->PickAt(point, {150 + 80, 150}, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->item, wide);
    EXPECT_EQ(mode->GetPickedSupportSurface(), nullptr);
}

TEST_F(Supports, TheAngledModeDoesNothingWithoutHandles)
{
    auto* mode = Activate<MMouseInteractiveAngledSupport>(MMouseInteractiveAngledSupport::kIndex);
    ASSERT_NE(mode, nullptr);
    const POINT onArrow{view.Centre().x + 30, view.Centre().y};
    mouse->OnMouseMove(0, onArrow);
    Click(onArrow);
    EXPECT_EQ(handles.GetHovered(), InteractiveTranslation::None);
    SupportEditing::GetEditorState().angledHandles = &handles;
    mouse->OnMouseMove(0, onArrow);
    EXPECT_EQ(handles.GetHovered(), InteractiveTranslation::ArrowX);
}

} // namespace supporttest
