// The 2D support edit window on a real screen (a private Xvfb) over the software back-end: a
// click on the wall tool and two clicks in the view, all through XTest, make one wall on the
// current surface in one undo step, and the wall shows on the screen in the current
// surface's colour.
#include <gtest/gtest.h>

#include "../Edit2DTestSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

POINT MiddleOf(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class SupportEdit2DScreen : public edit2dtest::SurfaceScene {
protected:
    SupportEdit2DScreen()
    {
        auto stub = std::make_unique<IVRenderFactoryStubSoftware>();
        EXPECT_TRUE(stub->Init(1));
        SetCurrentRenderFactoryStub(std::move(stub));
    }
    ~SupportEdit2DScreen() override
    {
        RegisterLineMode(false);
        SetCurrentRenderFactoryStub(nullptr);
    }

    preferencestest::TestRoot m_test{"corvan-edit2d-"};
};

TEST_F(SupportEdit2DScreen, TwoClicksWithTheWallToolDrawAWallInTheSurfacesColour)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_test.english, nullptr);
    std::unique_ptr<CWnd> window = MakeSupportEdit2DWindow(nullptr);
    auto* dialog = dynamic_cast<CDlgEdit2D*>(window.get());
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    ASSERT_NE(dialog->GetView(), nullptr) << "the template's control made the view";
    dialog->ShowWindow(SW_SHOW);
    dialog->RefreshFromSupport(true);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(dialog->m_hWnd); }));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kApply))))
        << "walls are applied at once";

    x11_test::Click(MiddleOf(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kLineTools[0]))).x,
                    MiddleOf(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kLineTools[0]))).y);
    ASSERT_TRUE(x11_test::PumpUntil([&] {
        return dialog->GetView()->GetMouseManager().GetActiveModeIndex() == MMouse2DLine::kModeIndex;
    }));

    const POINT centre = MiddleOf(dialog->GetView()->m_hWnd);
    x11_test::Click(centre.x - 60, centre.y);
    x11_test::Click(centre.x + 60, centre.y);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return HandWalls().size() == 1; }));
    ASSERT_EQ(manager.GetUndoList().size(), 1u) << "one undo step";
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 117);

    // The clicked points show until the pointer moves on; then the wall's middle is in the
    // default current-surface colour (yellow), several pixels wide.
    x11_test::MoveTo(centre.x + 80, centre.y + 60);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(centre.x, centre.y) == 0xFFFF00ul; }))
        << std::hex << x11_test::ScreenPixel(centre.x, centre.y);
    EXPECT_NE(x11_test::ScreenPixel(centre.x, centre.y + 40), 0xFFFF00ul) << "only the wall is yellow";

    window->DestroyWindow();
}

} // namespace
