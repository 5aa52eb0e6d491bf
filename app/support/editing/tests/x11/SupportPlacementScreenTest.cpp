// The support placement mode's rubber band on a real screen (a private Xvfb): with two
// points picked, the pointer moved over the view through XTest draws the line between the
// picks in the current support's colour and the line from the last pick to the pointer in
// the snapping colour, read back from the screen; each tool's cursor, read back from the
// server.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "../../../tests/SupportTestSupport.h"
#include "ScreenColours.h"
#include "common/MColor.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Geometry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"
#include "support/editing/modes/SupportPlacementMode.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include "platform/tests/x11/XTestInput.h"
#include <X11/extensions/Xfixes.h>

namespace {

using supportscreen::ScreenRgb;

// A window that is its own data-set view: world x and y are its pixels, moves go to the
// mode and a paint draws the mode's overlay on white.
class BandView : public CWnd, public CorvanCore::DataSetView {
public:
    CorvanCore::DataSet* GetDataSet() override { return &set; }
    MMTransformMatrix GetViewTransformation() const override { return MMTransformMatrix(); }
    void RequestRedraw() override { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
    void RequestOverlayRedraw() override { ::InvalidateRect(m_hWnd, nullptr, FALSE); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEMOVE && mode) {
            mode->OnMove(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            ++moves;
            return 0;
        }
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT) {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT all{};
            ::GetClientRect(m_hWnd, &all);
            ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            if (mode) {
                CDC cdc(dc);
                CorvanCore::FixedRenderingContext context;
                context.dc = &cdc;
                mode->DrawOverlay(&context);
                cdc.Detach();
            }
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    CorvanCore::DataSet set;
    MMouseSupport* mode = nullptr;
    int moves = 0;
};

class SupportPlacementScreen : public ::testing::Test {
protected:
    preferencestest::TestRoot m_test{"corvan-supportplacement-"};
};

TEST_F(SupportPlacementScreen, MovingThePointerDrawsTheRubberBandFromThePicks)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    const MColor line(0.8f, 0.1f, 0.1f, 1.0f), snap(0.1f, 0.2f, 0.9f, 1.0f);
    SetPreferenceValue(L"Visualisation/Colors/Support", L"current_support", line);
    SetPreferenceValue(L"Snapping", L"color_snap", snap);

    BandView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"Support placement", WS_POPUP | WS_VISIBLE, CRect(60, 60, 360, 300), nullptr, 0));
    MMouseSupport mode(&view);
    mode.SetSubMode(MMouseSupport::LineTool);
    view.mode = &mode;
    std::unique_ptr<MStlBase> mesh = supporttest::MakeBox();
    MStlTriangle* triangle = nullptr;
    mesh->ForEachTriangle([&](MStlTriangle* t) { triangle = triangle ? triangle : t; });
    const double first[3] = {40, 40, 0}, second[3] = {200, 40, 0};
    mode.Placement().Add(first, triangle);
    mode.Placement().Add(second, triangle);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(view.m_hWnd); }));

    POINT origin{0, 0};
    ::ClientToScreen(view.m_hWnd, &origin);
    // Down from the second pick to the pointer.
    x11_test::MoveTo(origin.x + 200, origin.y + 180);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return view.moves > 0 && mode.IsRubberBandPending(); }));
    const unsigned long lineRgb = ScreenRgb(ButtonColour(line)), snapRgb = ScreenRgb(ButtonColour(snap));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(origin.x + 120, origin.y + 40) == lineRgb; }))
        << std::hex << x11_test::ScreenPixel(origin.x + 120, origin.y + 40);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(origin.x + 200, origin.y + 110) == snapRgb; }))
        << std::hex << x11_test::ScreenPixel(origin.x + 200, origin.y + 110);
    EXPECT_EQ(x11_test::ScreenPixel(origin.x + 120, origin.y + 110), 0xFFFFFFul) << "nothing beside the band";

    // The pointer moved on: the band follows it and the old line is gone.
    x11_test::MoveTo(origin.x + 40, origin.y + 180);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(origin.x + 200, origin.y + 110) == 0xFFFFFFul; }));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(origin.x + 120, origin.y + 110) == snapRgb; }))
        << "the line from (200, 40) to (40, 180) passes (120, 110)";

    // Over the view each tool shows its cursor from the language library, read back from
    // the server: a dot for a point, a line between two ends, a gusset's corner.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    constexpr unsigned long kBlack = 0xFF000000ul, kWhite = 0xFFFFFFFFul, kClear = 0;
    struct Spot {
        int x, y;
        unsigned long argb;
    };
    struct Case {
        int tool;
        Spot spots[2];
    };
    const Case cases[] = {
        {MMouseSupport::PointTool, {{17, 24, kBlack}, {13, 28, kClear}}},
        {MMouseSupport::LineTool, {{17, 24, kWhite}, {22, 19, kWhite}}},
        {MMouseSupport::GussetTool, {{13, 28, kWhite}, {22, 19, kClear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        mode.SetSubMode(c.tool);
        mode.UpdateCursor(0, nullptr);
        std::vector<unsigned long> shown;
        const bool seen = x11_test::PumpUntil([&] {
            XFixesCursorImage* image = XFixesGetCursorImage(x11_test::Observer());
            shown.clear();
            if (image && image->width == 32 && image->height == 32)
                shown.assign(image->pixels, image->pixels + 32 * 32);
            XFree(image);
            return !shown.empty() && std::all_of(std::begin(c.spots), std::end(c.spots), [&](const Spot& spot) {
                const unsigned long argb = shown[size_t(spot.y * 32 + spot.x)] & 0xFFFFFFFFul;
                return spot.argb == kClear ? (argb >> 24) == 0 : argb == spot.argb;
            });
        });
        EXPECT_TRUE(seen) << (shown.empty() ? "no 32 x 32 cursor" : "another picture");
    }
    AfxSetResourceHandle(previousResources);
    FreeLibrary(english);

    view.mode = nullptr;
    view.DestroyWindow();
}

} // namespace
