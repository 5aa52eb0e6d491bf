// The volume support 2D edit window on a real screen (a private Xvfb): the rectangle tool
// and two clicks inside the surface through XTest draw an outline in the changed colour;
// Apply stores it as the surface's four outline walls in one undo step.
#include <gtest/gtest.h>

#include "../Edit2DTestSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

// GetWindowRect answers in screen coordinates, which the XTest clicks take as they are: a control
// spanning x 100 to 140 and y 20 to 40 gives (120, 30).
POINT MiddleOfControl(HWND dialog, UINT id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, int(id)), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class VolumeEdit2DScreen : public edit2dtest::SurfaceScene {
protected:
    VolumeEdit2DScreen()
    {
        // Init runs before the move, because the local pointer is empty once the stub has been
        // handed over.
        auto stub = std::make_unique<IVRenderFactoryStubSoftware>();
        EXPECT_TRUE(stub->Init(1));
        SetCurrentRenderFactoryStub(std::move(stub));
        surface->supportType = 13;
    }
    // The body runs before m_test and the base scene are destroyed, so the mode and the stub go
    // while the preferences and the scene still exist.
    ~VolumeEdit2DScreen() override
    {
        RegisterVolumeMode(false);
        SetCurrentRenderFactoryStub(nullptr);
    }
    // Looks the support up again at each call, so polling sees what Apply stored. Without a
    // support or a current surface the list is empty.
    std::vector<int> OutlineTypes() const
    {
        std::vector<int> out;
        const MSupport* now = SupportGeneration::GetPartSupport(part);
        if (now && now->currentSurface)
            for (const auto& plane : now->currentSurface->planes)
                out.push_back(plane->type);
        return out;
    }

    preferencestest::TestRoot m_test{"corvan-volume2d-"};
};

TEST_F(VolumeEdit2DScreen, ARectangleDrawnByMouseIsStoredOnApplyInOneStep)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_test.english, nullptr);
    std::unique_ptr<CWnd> window = MakeVolumeEdit2DWindow(nullptr);
    auto* dialog = dynamic_cast<CDlgVolumeEdit2D*>(window.get());
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    CItemView* view = dialog->GetView();
    ASSERT_NE(view, nullptr);
    dialog->ShowWindow(SW_SHOW);
    dialog->Refresh(true, true);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(dialog->m_hWnd); }));
    MMouse2DVolume* volume = view->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->BorderOutlines().size(), 1u) << "the surface's triangle is its border";
    ASSERT_EQ(volume->BorderOutlines().front().model.size(), 3u);

    const POINT tool = MiddleOfControl(dialog->m_hWnd, 2981);
    x11_test::Click(tool.x, tool.y);
    // The click arrives through the message loop, so wait for both the active mode and its tool
    // before clicking in the view.
    ASSERT_TRUE(x11_test::PumpUntil([&] {
        return view->GetMouseManager().GetActiveModeIndex() == MMouse2DVolume::kModeIndex &&
               volume->GetToolKind() == MMouse2DVolume::kRectangle;
    }));

    // A small square about the triangle's centroid lies inside it.
    double cx = 0, cy = 0;
    // Dividing by 3 relies on the point count asserted above: corners (0, 0), (3, 0) and (0, 3)
    // give (1, 1).
    for (const auto& p : volume->BorderOutlines().front().model) {
        cx += p.x / 3.0;
        cy += p.y / 3.0;
    }
    // Comes before ToPixel, so that the pixel is worked out from current transforms.
    view->UpdateModeTransforms();
    POINT centre = volume->ToPixel(Edit2D::ModelPoint{cx, cy});
    ::ClientToScreen(view->m_hWnd, &centre);
    // Two opposite corners, 6 pixels either side of the centre, give a square 12 pixels wide.
    x11_test::Click(centre.x - 6, centre.y - 6);
    x11_test::MoveTo(centre.x + 6, centre.y + 6);
    x11_test::Click(centre.x + 6, centre.y + 6);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return volume->Outlines().size() == 1; }));
    EXPECT_EQ(volume->Outlines().front().state, M2D_EDIT_POINT_LIST::kChanged);
    EXPECT_TRUE(volume->IsModified());
    EXPECT_EQ(Steps(), 0u) << "drawing changes nothing until Apply";
    // New outlines are drawn red.
    x11_test::MoveTo(centre.x + 60, centre.y + 60);
    // Reads the middle of the square's left side, with the pointer already moved well away from
    // it. 0xC83232 is red 200, green 50, blue 50.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(centre.x - 6, centre.y) == 0xC83232ul; }))
        << std::hex << x11_test::ScreenPixel(centre.x - 6, centre.y);

    const POINT apply = MiddleOfControl(dialog->m_hWnd, CDlgVolumeEdit2D::kApply);
    x11_test::Click(apply.x, apply.y);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return OutlineTypes().size() == 4; }));
    // The comparison is ordered: the first wall has type 28 and the other three have type 29.
    EXPECT_EQ(OutlineTypes(), (std::vector<int>{28, 29, 29, 29}));
    ASSERT_EQ(Steps(), 1u) << "one undo step";
    EXPECT_EQ(LastKind(), 108);
    EXPECT_FALSE(volume->IsModified());

    // Destroyed here, while the fixture's render factory stub is still installed.
    window->DestroyWindow();
}

} // namespace
