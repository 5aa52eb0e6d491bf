// The 2D support edit window on a real screen (a private Xvfb) over the software back-end: a
// click on the wall tool and two clicks in the view, all through XTest, make one wall on the
// current surface in one undo step, and the wall shows on the screen in the current
// surface's colour. A generated piece shows as its wire frame; a click with the select tool
// turns a wall to the selection colour there and in the 3D view of the support module.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "../Edit2DTestSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/Edit2DTools.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/PlaneProfile.h"
#include "support/SupportStlSet.h"
#include "support/editing/SupportEditing.h"
#include "document/DocumentHooks.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
#include "ui/view/CorvanView.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

// One span over the whole wall, 1 to 5 mm high.
void AddWall(SupportPlane& plane)
{
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, 10000.0f, 10000.0f, 50000.0f, 50000.0f};
    InsertSpanOrdered(span, nullptr, plane.profile);
}

// The application in its support module, for the 3D view's support pass.
struct SupportModuleHost : DocumentHooks::DefaultApplicationHost {
    int32_t GetActiveModuleNumber() const override { return 1; }
};

int Red(unsigned long pixel) { return int((pixel >> 16) & 0xFF); }
int Green(unsigned long pixel) { return int((pixel >> 8) & 0xFF); }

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
        RegisterSelectMode(false);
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
    // The legend is written in white from the view's pixel (3, 3) on, nothing above or left of it.
    {
        POINT origin{0, 0};
        ::ClientToScreen(dialog->GetView()->m_hWnd, &origin);
        const auto white = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
            int n = 0;
            for (LONG y = y0; y < y1; ++y)
                for (LONG x = x0; x < x1; ++x)
                    n += x11_test::ScreenPixel(origin.x + x, origin.y + y) == 0xFFFFFFul;
            return n;
        };
        EXPECT_TRUE(x11_test::PumpUntil([&] { return white(3, 3, 80, 20) > 10; }));
        EXPECT_EQ(white(0, 0, 80, 3) + white(0, 0, 3, 20), 0);
    }
    // The zoom window button shows its picture (a blue lens), not a grey caption.
    {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kZoomWindow)), &r);
        EXPECT_TRUE(x11_test::PumpUntil([&] {
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) {
                    const unsigned long pixel = x11_test::ScreenPixel(x, y);
                    if (int(pixel & 0xFF) > Red(pixel) + 60)
                        return true;
                }
            return false;
        }));
    }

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

TEST_F(SupportEdit2DScreen, APiecesWireFrameShowsAndASelectClickTurnsAWallToTheSelectionColour)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_test.english, nullptr);
    MStlBase& mesh = *part->GetStl();
    const auto minX = int32_t(mesh.GetBoundingBoxMinX()), maxX = int32_t(mesh.GetBoundingBoxMaxX());
    const auto minY = int32_t(mesh.GetBoundingBoxMinY()), maxY = int32_t(mesh.GetBoundingBoxMaxY());
    const int32_t w = maxX - minX, h = maxY - minY, cx = minX + w / 2, cy = minY + h / 2;
    // A wall standing on a line in the lower half, and from the upper half a generated
    // piece of one triangle whose lower edge runs across the middle.
    SupportPlane* wall = supporttest::AddPlane(*surface, 22, minX + w / 10, cy - h / 4, w * 8 / 10, 0);
    AddWall(*wall);
    SupportStlItem* piece = surface->meshes.AddItem();
    piece->raw = std::make_unique<MStlBase>();
    piece->raw->AddTriangle(minX + w / 10, cy + h / 10, 0, maxX - w / 10, cy + h / 10, 0, minX + w / 10, cy + h * 4 / 10, 0);

    std::unique_ptr<CWnd> window = MakeSupportEdit2DWindow(nullptr);
    auto* dialog = dynamic_cast<CDlgEdit2D*>(window.get());
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->ShowWindow(SW_SHOW);
    dialog->RefreshFromSupport(true);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(dialog->m_hWnd); }));
    CItemView& view = *dialog->GetView();
    const auto onScreen = [&](int32_t x, int32_t y) {
        MMTransformMatrix matrix;
        view.GetViewPoint().GetViewMatrix(matrix);
        POINT p = Edit2D::ModelToPixel(matrix, Edit2D::ModelPoint{double(x), double(y)});
        ::ClientToScreen(view.m_hWnd, &p);
        return p;
    };
    const POINT edge = onScreen(cx, cy + h / 10), wallMiddle = onScreen(cx, cy - h / 4);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(edge.x, edge.y) == 0xFFFF00ul; }))
        << "the piece's edge in the current colour: " << std::hex << x11_test::ScreenPixel(edge.x, edge.y);
    const POINT inside = onScreen(cx - w / 4, cy + h / 5);
    EXPECT_NE(x11_test::ScreenPixel(inside.x, inside.y), 0xFFFF00ul) << "a frame, not a filled triangle";

    InstallSupportEditing();
    SupportModuleHost host;
    DocumentHooks::InstallApplicationHost(&host);
    CCorvanView::Hooks().applicationMode = [] { return 1; };
    auto* view3D = new CCorvanView; // deleted with its window
    ASSERT_TRUE(view3D->Create(nullptr, L"3d", WS_POPUP | WS_VISIBLE, RECT{560, 0, 880, 240}, nullptr, 1));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(view3D->m_hWnd); }));
    const auto paint3D = [&] {
        view3D->RequestRedraw();
        ::InvalidateRect(view3D->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(view3D->m_hWnd);
    };
    paint3D(); // the first frame fits the camera to the scene
    db.GetMainDataSet()->GetViewPoint().SetStandardView(1);
    paint3D();
    POINT wallIn3D{};
    {
        MMPoint3d<double> mid, a, b;
        const MMTransformMatrix toWindow = view3D->GetViewTransformation();
        toWindow.Transform(mid, MMPoint3d<double>(cx, cy - h / 4, 30000), false);
        toWindow.Transform(a, MMPoint3d<double>(minX + w / 10, cy - h / 4, 30000), false);
        toWindow.Transform(b, MMPoint3d<double>(maxX - w / 10, cy - h / 4, 30000), false);
        ASSERT_GT(std::abs(b.x - a.x), 20.0) << "the wall faces the view";
        wallIn3D = POINT{LONG(mid.x), LONG(mid.y)};
        ::ClientToScreen(view3D->m_hWnd, &wallIn3D);
    }
    EXPECT_TRUE(x11_test::PumpUntil([&] { return Red(x11_test::ScreenPixel(wallIn3D.x, wallIn3D.y)) > 0x80; }))
        << "the current surface's colour first: " << std::hex << x11_test::ScreenPixel(wallIn3D.x, wallIn3D.y);

    x11_test::Click(MiddleOf(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kSelectSingle))).x,
                    MiddleOf(::GetDlgItem(dialog->m_hWnd, int(CDlgEdit2D::kSelectSingle))).y);
    ASSERT_TRUE(x11_test::PumpUntil(
        [&] { return view.GetMouseManager().GetActiveModeIndex() == MMouse2DSelect::kModeIndex; }));
    EXPECT_EQ(x11_test::ScreenPixel(wallMiddle.x, wallMiddle.y), 0xFFFF00ul);
    x11_test::Click(wallMiddle.x, wallMiddle.y);
    const auto liveWall = [&]() -> const SupportPlane* {
        const MSupport* now = SupportGeneration::GetPartSupport(part);
        return now && now->currentSurface ? now->currentSurface->planes.First() : nullptr;
    };
    ASSERT_TRUE(x11_test::PumpUntil([&] { return liveWall() && (liveWall()->flags & PLANE_SELECTED); }));
    ASSERT_EQ(manager.GetUndoList().size(), 1u) << "one undo step";
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), MMouse2DSelect::kSingleKind);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(wallMiddle.x, wallMiddle.y) == 0x00FF00ul; }))
        << std::hex << x11_test::ScreenPixel(wallMiddle.x, wallMiddle.y);
    // The 3D view of the same scene in the support module, from the front: the wall, lit,
    // turns from the current surface's colour to the selection colour.
    paint3D();
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        return Green(x11_test::ScreenPixel(wallIn3D.x, wallIn3D.y)) > 0x80 &&
               Red(x11_test::ScreenPixel(wallIn3D.x, wallIn3D.y)) < 0x40;
    })) << std::hex << x11_test::ScreenPixel(wallIn3D.x, wallIn3D.y);
    view3D->DestroyWindow();
    CCorvanView::Hooks().applicationMode = nullptr;
    DocumentHooks::InstallApplicationHost(nullptr);
    RemoveSupportEditing();
    window->DestroyWindow();
}

} // namespace
