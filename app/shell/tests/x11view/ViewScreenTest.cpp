// The 3D view of the running program worked as a person works it: a block 40 x 20 x 10 mm
// and a 10 mm cube in its corner on the command line (the block's outline is the picture's),
// the mouse through XTest, the picture read back from the screen as the box around every
// pixel unlike the background (its silhouette) and the parts' centre dots.
// Every case waits for the picture to settle; one start of the program serves the file.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "document/ViewRulers.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "render/RenderFactory.h"
#include "ui/view/CorvanView.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

// X11's macros after every other header.
#include "platform/tests/x11/XTestInput.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

// The centre dot of a part: green while it is selected, grey while not.
constexpr uint32_t kSelectedDot = 0x00FF00;
constexpr uint32_t kUnselectedDot = 0x646464;

// Commands of the view toolbar.
constexpr UINT kFit = 32813, kFront = 32787, kRight = 32789, kTop = 32790, kSelect = 32847, kZoomOut = 32824;
constexpr UINT kBack = 32786, kLeft = 32788, kBottom = 32791, kIsoFrontLeftTop = 32801;
constexpr UINT kOrientationIndicator = 33338;

struct Picture {
    x11_test::Box box;
    int selectedDot = 0, unselectedDot = 0;
    uint64_t hash = 0; // of every pixel in its place: a changed picture changes it
    bool operator==(const Picture&) const = default;
    double CentreX() const { return (box.left + box.right) / 2.0; }
    double CentreY() const { return (box.top + box.bottom) / 2.0; }
};

class ViewScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (HasFatalFailure())
            return;
        view = dynamic_cast<CCorvanView*>(harness->Frame()->GetActiveView());
        ASSERT_NE(view, nullptr) << "the program's view is the active one";
        // The picture's part of the view: below the scene tabs, right of and above the rulers.
        const RECT r = AppScreenHarness::ScreenRect(view->m_hWnd);
        area = RECT{r.left + 45, r.top + CCorvanView::kTabStripHeight + 25, r.right - 10, r.bottom - 50};
        // Nothing of the program lies over the view's picture (a tool window an earlier case
        // closed may still be leaving the screen).
        std::string over;
        const bool clear = harness->PumpUntil(
            [&] {
                over.clear();
                for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                    RECT r{}, overlap{};
                    if (w == frame || !AppScreenHarness::Mapped(w))
                        continue;
                    r = AppScreenHarness::ScreenRect(w);
                    if (IntersectRect(&overlap, &r, &area)) {
                        wchar_t cls[64]{}, text[128]{};
                        GetClassNameW(w, cls, 64);
                        GetWindowTextW(w, text, 128);
                        over = hvn::win::WideToUtf8(std::wstring(cls) + L" '" + text + L"'");
                        return false;
                    }
                }
                return true;
            },
            10);
        ASSERT_TRUE(clear) << "a window lies over the view: " << over;
        // No pointer grab of an earlier case's window is left.
        SetCapture(frame);
        ReleaseCapture();
        // The corner axes turn with the camera and would be read as part of the picture.
        if (CorvanCore::GetPreference<bool>(L"Visualisation/General", L"show_orientation_indicator", true))
            Command(kOrientationIndicator);
        // Each case starts from the fitted standard view, somewhat smaller than the view.
        Command(kFront);
        Command(kFit);
        Command(kZoomOut);
        // Only the fitted picture lies wholly inside the area: a zoomed one an earlier case left,
        // still shown before the commands' redraw, runs over its edges.
        ASSERT_TRUE(Settle(
            [&](const Picture& p) {
                return p.box.Width() > 0 && p.box.left > area.left && p.box.top > area.top && p.box.right < area.right &&
                       p.box.bottom < area.bottom;
            },
            &start))
            << "the block shows";
    }

    void Command(UINT id) const { SendMessageW(frame, WM_COMMAND, id, 0); }

    // The picture straight from the server's image (a 32-bit screen): a settling picture is
    // read many times.
    Picture Read() const
    {
        Picture p;
        Display* d = x11_test::Observer();
        const int w = area.right - area.left, h = area.bottom - area.top;
        XImage* image = d && w > 0 && h > 0 ? XGetImage(d, DefaultRootWindow(d), area.left, area.top, unsigned(w),
                                                        unsigned(h), AllPlanes, ZPixmap)
                                            : nullptr;
        if (!image)
            return p;
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);
            return p;
        }
        const auto row = [&](int y) {
            return reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
        };
        const uint32_t background = row(1)[w - 3] & 0xFFFFFFu;
        int left = w, top = h, right = 0, bottom = 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* line = row(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t px = line[x] & 0xFFFFFFu;
                p.hash = p.hash * 1099511628211ull + px;
                if (px == background)
                    continue;
                p.selectedDot += px == kSelectedDot;
                p.unselectedDot += px == kUnselectedDot;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
        XDestroyImage(image);
        if (right > left)
            p.box = x11_test::Box{area.left + left, area.top + top, area.left + right, area.top + bottom};
        return p;
    }

    // Pumps until the picture holds `done` and stays the same over two reads.
    bool Settle(const std::function<bool(const Picture&)>& done, Picture* out) const
    {
        Picture last = Read();
        return harness->PumpUntil(
            [&] {
                const Picture now = Read();
                const bool settled = now == last && done(now);
                last = now;
                if (settled)
                    *out = now;
                return settled;
            },
            10);
    }

    POINT ToolbarButton(UINT id) const
    {
        POINT at{-1, -1};
        struct Search {
            UINT id;
            POINT* at;
        } search{id, &at};
        EnumChildWindows(
            frame,
            [](HWND w, LPARAM l) -> BOOL {
                auto* s = reinterpret_cast<Search*>(l);
                wchar_t cls[32]{};
                GetClassNameW(w, cls, 32);
                const LRESULT index = std::wstring(cls) == L"ToolbarWindow32" && IsWindowVisible(w)
                                          ? SendMessageW(w, TB_COMMANDTOINDEX, s->id, 0)
                                          : -1;
                if (index < 0)
                    return TRUE;
                RECT r{};
                SendMessageW(w, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
                *s->at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                ClientToScreen(w, s->at);
                return FALSE;
            },
            LPARAM(&search));
        return at;
    }

    // The scene tab strip's tab `index` (0: Information), its centre on the screen.
    POINT Tab(size_t index) const
    {
        CTabCtrlView* strip = view->GetTabStrip();
        if (!strip || index >= strip->GetContainer().GetCount())
            return POINT{-1, -1};
        const RECT r = strip->GetContainer().GetEntry(index).rect;
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(strip->m_hWnd, &at);
        return at;
    }

    // What the two ruler bands show (below the picture and left of it, the corner between them).
    uint64_t Rulers() const
    {
        const RECT r = AppScreenHarness::ScreenRect(view->m_hWnd);
        const int band = ViewRulers::kBandWidth;
        return AppScreenHarness::PixelHash(RECT{r.left, r.bottom - band, r.right, r.bottom}) * 31 +
               AppScreenHarness::PixelHash(RECT{r.left, r.top + CCorvanView::kTabStripHeight, r.left + band, r.bottom});
    }

    // The width over the height of the block's outline as the camera sees it.
    double SeenAspect() const
    {
        MMTransformMatrix m;
        Camera().GetViewMatrix(m);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int corner = 0; corner < 8; ++corner) {
            const MMPoint3d<double> at{corner & 1 ? 40.0 : 0.0, corner & 2 ? 20.0 : 0.0, corner & 4 ? 10.0 : 0.0};
            MMPoint3d<double> seen;
            m.Transform(seen, at, true);
            x0 = std::min(x0, seen.x), x1 = std::max(x1, seen.x);
            y0 = std::min(y0, seen.y), y1 = std::max(y1, seen.y);
        }
        return y1 > y0 ? (x1 - x0) / (y1 - y0) : 0;
    }

    // A person's way through the menu bar to a command: the bar's item clicked, the pointer
    // on each sub-menu's entry, a click on the command's.
    std::vector<Step> ByMenu(const wchar_t* command)
    {
        struct Level {
            HMENU menu;
            int position;
        };
        std::vector<Level> path;
        const std::function<bool(HMENU)> find = [&](HMENU menu) {
            if (const int at = AppScreenHarness::MenuPosition(harness->Frame(), menu, command); at >= 0) {
                path.push_back({menu, at});
                return true;
            }
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (HMENU sub = GetSubMenu(menu, i)) {
                    path.push_back({menu, i});
                    if (find(sub))
                        return true;
                    path.pop_back();
                }
            return false;
        };
        if (!find(GetMenu(frame)))
            return {{"a menu holds the command", [] { return false; }, {}}};
        auto item = std::make_shared<RECT>();
        std::vector<Step> steps{{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
                                 [this, item, bar = path[0]] {
                                     GetMenuItemRect(frame, bar.menu, UINT(bar.position), item.get());
                                     AppScreenHarness::Click(app_screen::Centre(*item));
                                 }}};
        for (size_t level = 1; level < path.size(); ++level) {
            const bool last = level + 1 == path.size();
            steps.push_back({"the sub-menu opens",
                             [this, item, at = path[level]] {
                                 return GetMenuItemRect(frame, at.menu, UINT(at.position), item.get()) != 0;
                             },
                             [item, last] {
                                 if (last)
                                     AppScreenHarness::Click(app_screen::Centre(*item));
                                 else
                                     AppScreenHarness::MoveTo(app_screen::Centre(*item));
                             }});
        }
        steps.push_back({"the menu closes", [] { return !AppScreenHarness::MenuPopup(); }, {}});
        return steps;
    }

    CorvanCore::ViewPoint& Camera() const { return view->GetDataSet()->GetViewPoint(); }
    double WindowWidth() const
    {
        double w[6];
        Camera().GetViewWindow(w);
        return w[1] - w[0];
    }
    // A point of empty space near the view's top left corner, another at each call, so that
    // no two presses in a row make a double click.
    POINT EmptySpot() const
    {
        static int next = 0;
        next = (next + 1) % 8;
        return POINT{area.left + 20 + 16 * next, area.top + 20 + 12 * next};
    }

    CCorvanView* view = nullptr;
    RECT area{};
    Picture start;
};


// A middle drag and a right drag with Shift move the picture by the dragged distance, the
// same size. The rulers give the scale from the picture's edges, so a pan leaves them.
TEST_F(ViewScreenTest, PanDragsMoveThePictureByTheDraggedDistance)
{
    struct Case {
        const char* how;
        unsigned button, modifiers;
        int dx, dy;
    };
    const Case cases[] = {
        {"middle", x11_test::kMiddle, x11_test::kNoModifier, 100, 0},
        {"middle, down and left", x11_test::kMiddle, x11_test::kNoModifier, -60, 80},
        {"right with Shift", x11_test::kRight, x11_test::kShift, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Command(kFit);
        Command(kZoomOut);
        Picture before, after;
        ASSERT_TRUE(Settle([](const Picture& p) { return p.box.Width() > 0; }, &before));
        const uint64_t rulers = Rulers();
        const POINT from = EmptySpot();
        x11_test::Drag(c.button, from.x, from.y, from.x + c.dx, from.y + c.dy, c.modifiers);
        ASSERT_TRUE(Settle([&](const Picture& p) { return !(p.box == before.box); }, &after)) << "the picture moves";
        EXPECT_EQ(Rulers(), rulers) << "the same scale";
        EXPECT_NEAR(after.box.left - before.box.left, c.dx, 3);
        EXPECT_NEAR(after.box.top - before.box.top, c.dy, 3);
        EXPECT_NEAR(after.box.Width(), before.box.Width(), 1);
        EXPECT_NEAR(after.box.Height(), before.box.Height(), 1);
    }
}

// One notch away grows the picture by the camera's step, the point under the pointer
// staying where it was; the rulers' ticks follow the scale.
TEST_F(ViewScreenTest, OneWheelNotchZoomsAboutThePointUnderThePointer)
{
    const POINT at{start.box.left + start.box.Width() / 4, start.box.top + start.box.Height() / 3};
    const double widthBefore = WindowWidth();
    const uint64_t rulers = Rulers();
    x11_test::Wheel(at.x, at.y, 1);
    Picture after;
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.box.Width() > start.box.Width(); }, &after));
    const double grown = double(after.box.Width()) / start.box.Width();
    EXPECT_GT(grown, 1.05);
    EXPECT_NEAR(grown, widthBefore / WindowWidth(), 0.02) << "the screen follows the camera's step";
    EXPECT_NE(Rulers(), rulers) << "the rulers show the new scale";
    // The point under the pointer: the same share of the silhouette on either side.
    const double fx = double(at.x - start.box.left) / start.box.Width();
    const double fy = double(at.y - start.box.top) / start.box.Height();
    EXPECT_NEAR(after.box.left + fx * after.box.Width(), at.x, 2);
    EXPECT_NEAR(after.box.top + fy * after.box.Height(), at.y, 2);
}

// A right drag with Ctrl zooms: the picture grows, the same shape.
TEST_F(ViewScreenTest, ARightDragWithCtrlZooms)
{
    // The zoom keeps the pressed point where it is: pressed in the empty space straight above
    // the picture, the grown picture stays within the view whichever case ran before.
    const POINT corner = EmptySpot();
    const POINT from{(start.box.left + start.box.right) / 2, corner.y};
    x11_test::Drag(x11_test::kRight, from.x, from.y, from.x, from.y - 60, x11_test::kControl);
    Picture after;
    ASSERT_TRUE(Settle([&](const Picture& p) { return !(p.box == start.box); }, &after)) << "the picture zooms";
    EXPECT_NE(after.box.Width(), start.box.Width());
    EXPECT_NEAR(double(after.box.Width()) / after.box.Height(), double(start.box.Width()) / start.box.Height(), 0.1)
        << "from " << start.box.left << "," << start.box.top << "-" << start.box.right << "," << start.box.bottom << " to "
        << after.box.left << "," << after.box.top << "-" << after.box.right << "," << after.box.bottom << " in "
        << area.left << "," << area.top << "-" << area.right << "," << area.bottom << ", pressed at " << from.x << ","
        << from.y;
    EXPECT_EQ(AppScreenHarness::MenuPopup(), nullptr) << "a drag opens no context menu";
}

// A right press on the block and its release without a move change no pixel; the picked
// point becomes the centre the next turn keeps.
TEST_F(ViewScreenTest, ARightPressOnThePartWithoutMovingChangesNothingAndCentresTheNextTurn)
{
    const POINT on{start.box.left + start.box.Width() / 5, int(start.CentreY())};
    const MMPoint3d<double> centre = Camera().GetCenter();
    AppScreenHarness::MoveTo(on);
    AppScreenHarness::Button(on, true, 3);
    AppScreenHarness::Button(on, false, 3);
    Picture after;
    ASSERT_TRUE(Settle([](const Picture&) { return true; }, &after));
    EXPECT_EQ(after.hash, start.hash) << "no pixel changes";
    const MMPoint3d<double> picked = Camera().GetCenter();
    EXPECT_GT(std::abs(picked.x - centre.x) + std::abs(picked.y - centre.y) + std::abs(picked.z - centre.z), 100.0)
        << "the picked point is the centre of the next turn";
    if (HWND popup = AppScreenHarness::MenuPopup()) {
        // A right click on a part may offer its context menu: that is not the view's change.
        (void)popup;
        AppScreenHarness::Key(XK_Escape);
        harness->PumpUntil([] { return !AppScreenHarness::MenuPopup(); }, 5);
    }
}

// A right drag from empty space turns the block about the fit's centre: the picture changes,
// its centre (the block's, seen from anywhere) stays.
TEST_F(ViewScreenTest, ARightDragFromEmptySpaceTurnsThePictureAboutTheFitsCentre)
{
    const POINT from = EmptySpot();
    x11_test::Drag(x11_test::kRight, from.x, from.y, from.x + 80, from.y + 30);
    Picture after;
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.hash != start.hash; }, &after)) << "the picture turns";
    EXPECT_FALSE(after.box == start.box);
    EXPECT_NEAR(after.CentreX(), start.CentreX(), 3);
    EXPECT_NEAR(after.CentreY(), start.CentreY(), 3);
    EXPECT_EQ(AppScreenHarness::MenuPopup(), nullptr) << "a drag opens no context menu";
}

// The standard views from the view toolbar and the View menu show the block's sides (40 x 20
// from the top and bottom, 40 x 10 from the front and back, 20 x 10 from the sides), the
// isometric ones its outline as their camera sees it; Fit and Unzoom after a zoom and a pan
// bring the whole block back, centred.
TEST_F(ViewScreenTest, StandardViewsAndFitFromTheToolbarAndMenuShowTheirSides)
{
    const auto toolbar = [&](UINT id) {
        // A button the bars do not show fails by its step instead of clicking the corner.
        return std::vector<Step>{{"the toolbar button", [this, id] { return ToolbarButton(id).x >= 0; }, [this, id] {
                                      const POINT at = ToolbarButton(id);
                                      AppScreenHarness::Click(at);
                                  }}};
    };
    constexpr double kSeen = 0; // the aspect the camera gives
    struct Case {
        const char* how;
        std::vector<Step> steps;
        int standardView;
        double aspect; // width to height
    };
    const std::vector<Case> cases = {
        {"toolbar Top", toolbar(kTop), 5, 2.0},
        {"toolbar Front", toolbar(kFront), 1, 4.0},
        {"toolbar Right", toolbar(kRight), 4, 2.0},
        {"toolbar Back", toolbar(kBack), 2, 4.0},
        {"toolbar Left", toolbar(kLeft), 3, 2.0},
        {"toolbar Bottom", toolbar(kBottom), 6, 2.0},
        {"toolbar ISO", toolbar(kIsoFrontLeftTop), 7, kSeen},
        {"View > Default views > Top", ByMenu(L"View.DefaultViews.Top"), 5, 2.0},
        {"View > Default views > Bottom", ByMenu(L"View.DefaultViews.Bottom"), 6, 2.0},
        {"View > Default views > ISO > Front right top", ByMenu(L"View.DefaultViews.ISO.FrontRightTop"), 8, kSeen},
    };
    std::vector<Picture> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Command(c.standardView == 5 ? kFront : kTop); // another side first
        Picture before, after;
        ASSERT_TRUE(Settle([](const Picture& p) { return p.box.Width() > 0; }, &before));
        ASSERT_EQ(harness->Run(c.steps), "");
        ASSERT_TRUE(Settle([&](const Picture& p) { return Camera().GetStandardView() == c.standardView && p.box.Width() > 0; }, &after));
        const double aspect = c.aspect == kSeen ? SeenAspect() : c.aspect;
        EXPECT_NEAR(double(after.box.Width()) / after.box.Height(), aspect, aspect * 0.05);
        seen.push_back(after);
    }
    // Each view its own picture: the isometric ones are neither side nor each other.
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (cases[i].standardView != cases[j].standardView && (cases[i].aspect == kSeen || cases[j].aspect == kSeen))
                EXPECT_NE(seen[i].hash, seen[j].hash) << cases[i].how << " and " << cases[j].how;

    struct Fit {
        const char* how;
        std::vector<Step> steps;
    };
    const Fit fits[] = {{"toolbar Fit", toolbar(kFit)}, {"View > Unzoom", ByMenu(L"View.Zoom.Unzoom")}};
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.how);
        Command(kFit);
        Picture fittedFirst;
        ASSERT_TRUE(Settle([](const Picture& p) { return p.box.Width() > 0; }, &fittedFirst));
        const POINT from = EmptySpot();
        x11_test::Wheel(from.x, from.y, 2);
        x11_test::Drag(x11_test::kMiddle, from.x, from.y, from.x + 150, from.y + 120);
        Picture moved, fitted;
        ASSERT_TRUE(Settle([&](const Picture& p) { return !(p.box == fittedFirst.box); }, &moved));
        ASSERT_EQ(harness->Run(f.steps), "");
        const double cx = (area.left + area.right) / 2.0, cy = (area.top + area.bottom) / 2.0;
        const double w = area.right - area.left, h = area.bottom - area.top;
        ASSERT_TRUE(Settle(
            [&](const Picture& p) { return p.box.Width() > 0 && std::abs(p.CentreX() - cx) < 0.05 * w; }, &fitted));
        EXPECT_GT(fitted.box.left, area.left);
        EXPECT_GT(fitted.box.top, area.top);
        EXPECT_LT(fitted.box.right, area.right);
        EXPECT_LT(fitted.box.bottom, area.bottom);
        EXPECT_NEAR(fitted.CentreY(), cy, 0.05 * h);
    }
}

// A click on a part's centre dot selects that part alone: its dot turns green, the other's
// grey. The cube lies in the block's corner: from the front its dot is left of the block's.
TEST_F(ViewScreenTest, AClickOnAPartTurnsItsDotGreenAndTheOthersGrey)
{
    // The parts selected before are the only ones selected after: a right press on a part the
    // case left selected would open its context menu in the case after it.
    const app_screen::PartSelectionKept selection;
    // And the view's mode is the one it found: a right release in the selection mode opens the
    // selection's menu, which would hold up a later case's right press.
    struct ModeKept {
        const bool wasSelect = CorvanCore::IMouseManager::GetInstance()->IsModeActive(CorvanCore::MouseModes::Select);
        ~ModeKept()
        {
            CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
            if (!wasSelect && mouse->IsModeActive(CorvanCore::MouseModes::Select))
                mouse->PopMode(true);
        }
    } mode;
    const POINT blockDot{int(start.CentreX()), int(start.CentreY())};
    const POINT cubeDot{start.box.left + start.box.Width() / 8, int(start.CentreY())};
    const auto dots = [](POINT at) {
        const RECT r{at.x - 8, at.y - 8, at.x + 9, at.y + 9};
        return std::pair<int, int>{AppScreenHarness::CountPixels(r, RGB(0, 255, 0)),
                                   AppScreenHarness::CountPixels(r, RGB(100, 100, 100))};
    };
    struct Case {
        const char* what;
        POINT click, green, grey;
    };
    const Case cases[] = {{"the cube", cubeDot, cubeDot, blockDot}, {"the block", blockDot, blockDot, cubeDot}};
    // The view toolbar's Select puts the view in the selection mode.
    if (!CorvanCore::IMouseManager::GetInstance()->IsModeActive(CorvanCore::MouseModes::Select)) {
        ASSERT_EQ(harness->Run({{"Select", [] { return true; }, [this] { AppScreenHarness::Click(ToolbarButton(kSelect)); }},
                                {"the selection mode", [] { return CorvanCore::IMouseManager::GetInstance()->IsModeActive(CorvanCore::MouseModes::Select); }, {}}}),
                  "");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppScreenHarness::Click(c.click);
        EXPECT_TRUE(harness->PumpUntil(
            [&] {
                const auto [green, greyOfGreen] = dots(c.green);
                const auto [greenOfGrey, grey] = dots(c.grey);
                return green > 0 && greyOfGreen == 0 && grey > 0 && greenOfGrey == 0;
            },
            10))
            << "green " << dots(c.green).first << " grey " << dots(c.grey).second;
    }
    Picture after;
    ASSERT_TRUE(Settle([](const Picture&) { return true; }, &after));
    EXPECT_EQ(after.box, start.box) << "a click moves nothing";
}

// The information page shows its text instead of the part, over the tool box's room too;
// its few open commands stay enabled in the menus; drags and the wheel on it leave the
// camera alone; the scene tab brings the part back and the view takes drags again.
TEST_F(ViewScreenTest, TheInformationPageShowsAndTheSceneTabGivesTheViewBack)
{
    ASSERT_EQ(harness->Run({{"the Information tab", [] { return true; },
                             [this] { AppScreenHarness::Click(Tab(0)); }}}),
              "");
    Picture page;
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.hash != start.hash && p.selectedDot == 0; }, &page))
        << "the page covers the part";
    RECT client{};
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(AppScreenHarness::ScreenRect(view->GetInformationBrowser()->m_hWnd).right, client.right)
        << "the page spreads over the hidden tool box's room";

    HMENU file = nullptr;
    UINT load = 0, save = 0;
    ASSERT_EQ(harness->Run({
                  {"the menu bar's item", [] { return !AppScreenHarness::MenuPopup(); },
                   [&] { file = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"File.Project.Load"); }},
                  {"the menu opens", [&] { return file && AppScreenHarness::MenuPopup(); },
                   [&] {
                       load = GetMenuState(file, UINT(AppScreenHarness::MenuPosition(harness->Frame(), file, L"File.Project.Load")), MF_BYPOSITION);
                       save = GetMenuState(file, UINT(AppScreenHarness::MenuPosition(harness->Frame(), file, L"File.Project.Save")), MF_BYPOSITION);
                       AppScreenHarness::Key(XK_Escape);
                   }},
                  {"the menu closes", [] { return !AppScreenHarness::MenuPopup(); }, {}},
              }),
              "");
    EXPECT_EQ(load & MF_GRAYED, 0u) << "Load project stays open under the page";
    EXPECT_NE(save & MF_GRAYED, 0u) << "Save project waits for the scene";
    const double width = WindowWidth();
    const int viewBefore = Camera().GetStandardView();
    const POINT from = EmptySpot();
    x11_test::Drag(x11_test::kRight, from.x, from.y, from.x + 80, from.y + 40);
    x11_test::Wheel(from.x + 100, from.y + 100, 1);
    Picture still;
    ASSERT_TRUE(Settle([](const Picture&) { return true; }, &still));
    EXPECT_EQ(WindowWidth(), width);
    EXPECT_EQ(Camera().GetStandardView(), viewBefore);

    ASSERT_EQ(harness->Run({{"the scene tab", [] { return true; }, [this] { AppScreenHarness::Click(Tab(1)); }}}), "");
    Picture back, turned;
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.box == start.box; }, &back)) << "the part is back";
    const POINT again = EmptySpot();
    x11_test::Drag(x11_test::kRight, again.x, again.y, again.x + 80, again.y + 30);
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.hash != back.hash; }, &turned)) << "a right drag turns it";
}

// Ctrl+Tab steps from the scene to the next tab, the information page; that page lets no
// command but a few through, so its tab is left by a click on the scene's.
TEST_F(ViewScreenTest, CtrlTabStepsFromTheSceneToTheInformationPage)
{
    AppScreenHarness::Key(XK_Tab, {XK_Control_L});
    Picture page, back;
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.hash != start.hash && p.selectedDot == 0; }, &page))
        << "the information page shows";
    ASSERT_EQ(harness->Run({{"the scene tab", [] { return true; }, [this] { AppScreenHarness::Click(Tab(1)); }}}), "");
    ASSERT_TRUE(Settle([&](const Picture& p) { return p.box == start.box; }, &back)) << "the scene comes back";
}

// No frozen picture: after the other cases, every one of ten drags changes the picture.
TEST_F(ViewScreenTest, EveryOneOfTenDragsChangesThePicture)
{
    Picture last = start;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Turns and pans by turns, back and forth.
        const bool pan = i % 2 == 1;
        const int dx = (i % 4 < 2) ? 40 : -40;
        const POINT from = EmptySpot();
        x11_test::Drag(pan ? x11_test::kMiddle : x11_test::kRight, from.x, from.y, from.x + dx, from.y + 10,
                       x11_test::kNoModifier, 2);
        Picture now;
        const bool ok = Settle([&](const Picture& p) { return p.hash != last.hash; }, &now);
        ASSERT_TRUE(ok) << "the picture follows";
        last = now;
    }
}

// The program asks for Direct3D at first; there is none here: the view draws with OpenGL
// (Mesa's), and the preferences name the renderer that runs.
TEST_F(ViewScreenTest, WithoutDirect3DThePictureIsDrawnWithOpenGL)
{
    const int running = GetRenderBackEndType();
    EXPECT_TRUE(running == kRenderOpenGLBufferObjects || running == kRenderOpenGLVertexArrays ||
                running == kRenderOpenGLGeneric)
        << "renderer " << running;
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(L"Visualisation/Renderer", L"type", 0), running);
    EXPECT_NE(view->GetComposer(), nullptr) << "a picture is composed";
}

} // namespace
