// The cut and punch tool as a person uses it: a cube selected in the top view, Tools.Cut
// (32896) shows the window on its polyline page, Draw arms the drawing mode, four clicks in
// the view around the cube's middle, Close line and Run punch a square out of it: the cube
// keeps the frame, the punched piece is a new part of about the clicked size, one undo step
// of kind 56; undo brings the whole cube back. Then the Z cut ticked, 4 mm typed as its
// level and the square drawn and run again: only the 6 mm above the level are punched.
// Before the first run, Traces and Preview show the square's traces on the cube in green in
// the view, and Clear preview takes them away. The straight page shows the picture of the
// chosen teeth, another after a click on another kind.
// On the section page, Pins chosen in the feature list show their picture, and Run cut the cube along the
// switched-on plane into two drilled halves and two pins; then no feature with the gap
// ticked and 2 mm typed shows the gap's outline in the view below the plane and leaves the
// halves apart by it. The unit labels beside the gap and the notch sizes read the unit and
// draw it as a label of the template draws the same text.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/cut/CutDialog.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/mainframe/MainFrame.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::Step;
using app_screen::UndoSteps;

namespace {

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// The scene's changes told round at idle time (their notice ends the mouse modes, so the
// drawing starts after it).
bool ChangesToldRound()
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::Database::NotificationProxy* proxy = db ? db->GetNotificationProxy() : nullptr;
    return !proxy || *proxy->GetChanges() == 0;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* db = TheDatabase())
        for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(part);
    return parts;
}

HWND FindControl(HWND top, int id)
{
    for (HWND child = ::GetWindow(top, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
            return child;
        if (HWND found = FindControl(child, id))
            return found;
    }
    return nullptr;
}

// The part list holds a row for every part of the active data set (the lists of other
// pages shown before, the assemblies' one, carry its id too).
bool PartListShowsEveryPart(HWND frame)
{
    HWND list = app_screen::PartListControl(frame);
    return list && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == LRESULT(ActiveParts().size());
}

// A cube of the side (mm) standing on the platform at (150, 50) mm, the only part selected.
CorvanCore::Part* AddSelectedCube(const wchar_t* name, double side)
{
    for (CorvanCore::Part* part : ActiveParts())
        part->SetSelected(false);
    CreatePart::Parameters box;
    box.type = 0;
    box.values[0] = box.values[1] = box.values[2] = side;
    box.centre[0] = 150;
    box.centre[1] = 50;
    box.centre[2] = side / 2;
    auto* cube = new CorvanCore::Part(CreatePart::BuildBody(box, 10000).release());
    cube->SetName(name);
    CorvanCore::Database* db = TheDatabase();
    db->MoveItemToDataSet(db->GetActiveDataSet(), cube, false);
    cube->SetSelected(true);
    return cube;
}

// The camera the case found put back, once.
void RestoreView(std::optional<CorvanCore::ViewPoint>& found)
{
    if (!found || !TheDatabase())
        return;
    CorvanCore::ViewPoint& now = TheDatabase()->GetActiveDataSet()->GetViewPoint();
    double a[3], window[6];
    found->GetAngles(a[0], a[1], a[2]);
    found->GetViewWindow(window);
    now.SetAngles(a[0], a[1], a[2]);
    now.SetCenter(found->GetCenter());
    now.SetViewBox(window);
    found.reset();
    CorvanCore::RedrawAllViews();
}

// Pixels of the window's area, in the picture of its top-level window, that pass the test;
// the test also gets the area's top-left pixel.
template <class Test>
int CountPixels(HWND window, Test test)
{
    HWND top = window ? ::GetAncestor(window, GA_ROOT) : nullptr;
    HBITMAP picture = top ? hvn::win::CaptureWindowPicture(top) : nullptr;
    if (!picture)
        return 0;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, picture);
    RECT r = AppScreenHarness::ScreenRect(window);
    ::MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    const COLORREF corner = ::GetPixel(dc, r.left, r.top);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += test(::GetPixel(dc, x, y), corner);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
    return count;
}

// A label's text ink: pixels clearly darker than the area's corner.
int TextInk(HWND label)
{
    const auto level = [](COLORREF c) { return int(GetRValue(c)) + GetGValue(c) + GetBValue(c); };
    return CountPixels(label, [&](COLORREF c, COLORREF corner) { return level(corner) - level(c) > 120; });
}

// Pixels close to the colour.
int PixelsOfColour(HWND window, COLORREF colour, int tolerance)
{
    return CountPixels(window, [&](COLORREF c, COLORREF) {
        return std::abs(int(GetRValue(c)) - GetRValue(colour)) <= tolerance &&
               std::abs(int(GetGValue(c)) - GetGValue(colour)) <= tolerance &&
               std::abs(int(GetBValue(c)) - GetBValue(colour)) <= tolerance;
    });
}

// A unit label reads the user unit's abbreviation, "mm" in the English program (plain
// letters the dialog font draws, not a library's katakana).
void ExpectUnitLabelText(HWND page, UINT id)
{
    HWND label = ::GetDlgItem(page, int(id));
    EXPECT_TRUE(label && ::IsWindowVisible(label)) << id;
    wchar_t text[16] = {};
    if (label)
        ::GetWindowTextW(label, text, 16);
    EXPECT_EQ(std::wstring(text), L"mm") << id;
    EXPECT_EQ(std::wstring(text), MUserUnit::GetInstance().GetAbbreviation()) << id;
}

class CutScreenTest : public app_screen::SharedRunTest {};

TEST_F(CutScreenTest, FourClicksClosedAndRunPunchASquareOutOfTheCube)
{
    constexpr UINT kFitView = 32813, kCut = 32896, kUndo = 57643;
    constexpr double kMm = 10000;
    CorvanCore::Part* cube = nullptr;
    CDlgCutContainer* window = nullptr;
    HWND view = nullptr;
    size_t steps = 0, parts = 0;
    std::chrono::steady_clock::time_point drawClicked;
    // The view as the case found it, put back at the end (also after a stuck step), so the
    // cases after this one do not all look straight down on a fitted scene.
    std::optional<CorvanCore::ViewPoint> found;
    const auto restoreView = [&] { RestoreView(found); };
    const auto click = [&](HWND control) { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control))); };
    // A point of the model plane (millimetres; the top view's plane is the scene's x and y).
    const auto clickAt = [&](double x, double y) {
        const MCutData::Point pixel = window->GetCutData().ToPixel(MCutData::Point(x * kMm, y * kMm));
        POINT p{LONG(pixel.x), LONG(pixel.y)};
        ::ClientToScreen(view, &p);
        AppScreenHarness::Click(p);
    };
    const std::vector<Step> start = {
        {"the program ready", [] { return TheDatabase() != nullptr; },
         [&] {
             cube = AddSelectedCube(L"punched cube", 10);
             found = TheDatabase()->GetActiveDataSet()->GetViewPoint();
             TheDatabase()->GetActiveDataSet()->GetViewPoint().SetAngles(0, 0, 0);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        // The addition's notice (which ends the mouse modes) has gone round before drawing.
        {"the cube in the part list",
         [&] { return PartListShowsEveryPart(frame); },
         [&] {
             steps = UndoSteps();
             parts = ActiveParts().size();
             ::PostMessageW(frame, WM_COMMAND, kCut, 0);
         }},
        {"the cut window on its polyline page",
         [&] {
             window = dynamic_cast<CDlgCutContainer*>(harness->Frame()->GetToolWindow(FrameToolWindow::Cut));
             return ChangesToldRound() && window && window->m_hWnd && AppScreenHarness::Mapped(window->m_hWnd) &&
                    window->CurrentTab() == 0 && FindControl(window->m_hWnd, int(CDlgCutContainer::kPolylineDraw));
         },
         [&] {
             // Aside, where it does not cover the cube in the middle of the view.
             const RECT f = AppScreenHarness::ScreenRect(frame);
             ::SetWindowPos(window->m_hWnd, nullptr, f.left + 4, f.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             click(FindControl(window->m_hWnd, int(CDlgCutContainer::kPolylineDraw)));
             drawClicked = std::chrono::steady_clock::now();
         }},
    };
    // Draw armed, the square clicked round the cube's middle, closed and run.
    const std::vector<Step> drawAndRun = {
        {"the drawing mode armed in the top view",
         [&] {
             CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
             if (mouse && mouse->GetActiveModeIndex() == CorvanCore::MouseModes::Cut && window->GetCutData().topView)
                 return true;
             // A late notice of the scene's changes (the tests before) ends the mouse modes:
             // Draw is clicked again, as a person would.
             const auto now = std::chrono::steady_clock::now();
             if (ChangesToldRound() && now - drawClicked > std::chrono::seconds(2)) {
                 drawClicked = now;
                 click(FindControl(window->m_hWnd, int(CDlgCutContainer::kPolylineDraw)));
             }
             return false;
         },
         [&] {
             CView* active = harness->Frame()->GetActiveView();
             view = active ? active->m_hWnd : nullptr;
             clickAt(147, 47);
         }},
        {"the first point placed",
         [&] {
             if (window->GetCutData().modelPoints.size() != 1)
                 return false;
             // Where it was clicked, within a pixel.
             const MCutData::Point p = window->GetCutData().modelPoints[0];
             EXPECT_NEAR(p.x, 147 * kMm, 0.5 * kMm);
             EXPECT_NEAR(p.y, 47 * kMm, 0.5 * kMm);
             return true;
         },
         [&] { clickAt(147, 53); }},
        {"the second", [&] { return window->GetCutData().modelPoints.size() == 2; }, [&] { clickAt(153, 53); }},
        {"the third, and Close line usable",
         [&] {
             return window->GetCutData().modelPoints.size() == 3 &&
                    ::IsWindowEnabled(FindControl(window->m_hWnd, int(CDlgCutContainer::kClose)));
         },
         [&] { clickAt(153, 47); }},
        {"the fourth", [&] { return window->GetCutData().modelPoints.size() == 4; },
         [&] { click(FindControl(window->m_hWnd, int(CDlgCutContainer::kClose))); }},
    };
    const Step run = {"the line closed", [&] { return window->GetCutData().closed; },
                      [&] { click(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kRun))); }};
    // The traces of the line on the cube, drawn in green over the view, and gone again.
    constexpr COLORREF kTraceGreen = RGB(0, 219, 0);
    int greenBefore = 0;
    const std::vector<Step> preview = {
        {"the line closed, the traces chosen", [&] { return window->GetCutData().closed; },
         [&] { click(FindControl(window->m_hWnd, int(CDlgCutContainer::kPreviewTypes[1]))); }},
        {"Traces ticked",
         [&] {
             return ::SendMessageW(FindControl(window->m_hWnd, int(CDlgCutContainer::kPreviewTypes[1])), BM_GETCHECK, 0,
                                   0) == BST_CHECKED;
         },
         [&] {
             greenBefore = PixelsOfColour(view, kTraceGreen, 40);
             click(FindControl(window->m_hWnd, int(CDlgCutContainer::kPreview)));
         }},
        {"the square's traces on the cube, green in the view",
         [&] {
             const CutPreview& shown = window->Preview();
             return shown.IsActive() && shown.IsTraceMode() &&
                    shown.GetTracedParts() == std::vector<CorvanCore::Part*>{cube} &&
                    shown.GetMesh().CountPoints() > 0 && PixelsOfColour(view, kTraceGreen, 40) > greenBefore + 20;
         },
         [&] { click(FindControl(window->m_hWnd, int(CDlgCutContainer::kClearPreview))); }},
        {"the preview gone, Preview usable again",
         [&] {
             return !window->Preview().IsActive() && PixelsOfColour(view, kTraceGreen, 40) <= greenBefore &&
                    ::IsWindowEnabled(FindControl(window->m_hWnd, int(CDlgCutContainer::kPreview)));
         },
         [&] { click(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kRun))); }},
    };
    const auto punched = [&](double height) {
        return Step{"one cut step: the cube and a punched piece",
                    [&] { return UndoSteps() == steps + 1 && ActiveParts().size() == parts + 1; },
                    [&, height] {
                        EXPECT_EQ(LastKind(), 56);
                        MStlBase& piece = *ActiveParts().back()->GetStl();
                        // About the clicked 6 mm square, within a pixel's worth.
                        EXPECT_NEAR(piece.GetBoundingBoxMaxX() - piece.GetBoundingBoxMinX(), 6 * kMm, 0.5 * kMm);
                        EXPECT_NEAR(piece.GetBoundingBoxMaxY() - piece.GetBoundingBoxMinY(), 6 * kMm, 0.5 * kMm);
                        EXPECT_NEAR(piece.GetBoundingBoxMaxZ() - piece.GetBoundingBoxMinZ(), height * kMm, 1);
                        EXPECT_NEAR(piece.GetBoundingBoxMaxZ(), 10 * kMm, 1);
                        EXPECT_EQ(cube->GetStl()->GetBoundingBoxMaxX() - cube->GetStl()->GetBoundingBoxMinX(), 10 * kMm);
                        ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
                    }};
    };
    HWND zLevel = nullptr;
    const std::vector<Step> zCut = {
        {"the whole cube back", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] { click(FindControl(window->m_hWnd, int(CDlgCutContainer::kZCut))); }},
        {"the Z level usable",
         [&] {
             zLevel = FindControl(window->m_hWnd, int(CDlgCutContainer::kZLevel));
             return zLevel && ::IsWindowEnabled(zLevel);
         },
         [&] { click(zLevel); }},
        {"the Z level edit has the focus", [&] { return ::GetFocus() == zLevel; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_4);
         }},
        {"4 typed as the level",
         [&] {
             wchar_t text[32] = {};
             ::GetWindowTextW(zLevel, text, 32);
             return std::wstring(text) == L"4";
         },
         [&] {
             click(FindControl(window->m_hWnd, int(CDlgCutContainer::kPolylineDraw)));
             drawClicked = std::chrono::steady_clock::now();
         }},
    };
    // The saw teeth's picture (its material colour) beside the sliders, the square teeth's
    // after a click on their kind.
    constexpr COLORREF kToothMaterial = RGB(112, 146, 190);
    const auto picture = [&](int k) { return FindControl(window->m_hWnd, int(CDlgCutContainer::kToothPictures[k])); };
    const std::vector<Step> end = {
        {"the whole cube back again", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] {
             click(FindControl(window->m_hWnd, int(CDlgCutContainer::kZCut)));
             window->SelectTab(2);
             click(FindControl(window->m_hWnd, int(CDlgCutContainer::kToothTypes[0])));
         }},
        {"the saw teeth drawn on the straight page",
         [&] { return picture(0) && !picture(1) && PixelsOfColour(picture(0), kToothMaterial, 8) > 100; },
         [&] { click(FindControl(window->m_hWnd, int(CDlgCutContainer::kToothTypes[1]))); }},
        {"the square teeth drawn in their place",
         [&] { return !picture(0) && picture(1) && PixelsOfColour(picture(1), kToothMaterial, 8) > 100; },
         [&] {
             window->SelectTab(0);
             window->OnCancel();
             TheDatabase()->RemoveItem(cube, false);
             restoreView();
         }},
    };
    std::vector<Step> all = start;
    all.insert(all.end(), drawAndRun.begin(), drawAndRun.end());
    all.insert(all.end(), preview.begin(), preview.end());
    all.push_back(punched(10));
    all.insert(all.end(), zCut.begin(), zCut.end());
    all.insert(all.end(), drawAndRun.begin(), drawAndRun.end());
    all.push_back(run);
    all.push_back(punched(6));
    all.insert(all.end(), end.begin(), end.end());
    const std::string stuck = harness->Run(all);
    restoreView();
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    EXPECT_TRUE(stuck.empty()) << stuck << " (mode " << (mouse ? mouse->GetActiveModeIndex() : -1) << ", top view "
                               << (window && window->GetCutData().topView) << ", points "
                               << (window ? window->GetCutData().modelPoints.size() : 0) << ")";
}

TEST_F(CutScreenTest, TheSectionPageJoinsTheHalvesWithPinsOrANotchOrLeavesAGap)
{
    constexpr UINT kCut = 32896, kUndo = 57643, kFitView = 32813;
    constexpr double kMm = 10000;
    CorvanCore::Part* cube = nullptr;
    CDlgCutContainer* window = nullptr;
    HWND feature = nullptr, gap = nullptr, gapWidth = nullptr, notchHeight = nullptr;
    int gapUnitInk = 0;
    size_t steps = 0, parts = 0;
    std::optional<CorvanCore::ViewPoint> found;
    const auto restoreView = [&] { RestoreView(found); };
    const auto click = [&](HWND control) { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control))); };
    const auto clickTab = [&](int tab) {
        HWND tabs = ::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kTabs));
        RECT r{};
        ::SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(tabs, &p);
        AppScreenHarness::Click(p);
    };
    // The fold button of the shared options' group.
    const auto optionsButton = [&]() -> HWND {
        for (const CDropContainerInfo& info : window->GetContainers())
            if (info.m_container->GetDlgCtrlID() == int(CDlgCutContainer::kOptions))
                return info.m_container->GetDropButton().m_hWnd;
        return nullptr;
    };
    const auto section = [] {
        return &CorvanCore::GetOrCreateSectionData(*TheDatabase()->GetActiveDataSet())->sections[2];
    };
    // Seen from the front, how many of the points 1 mm apart across the cube's middle at the
    // height (mm) show white on the screen (within a pixel up or down).
    const auto whiteAcrossAt = [&](double z) {
        CView* active = harness->Frame()->GetActiveView();
        if (!active || !active->m_hWnd)
            return 0;
        MMTransformMatrix toView;
        TheDatabase()->GetActiveDataSet()->GetViewPoint().GetViewMatrix(toView);
        int white = 0;
        for (int x = 143; x <= 157; ++x) {
            MMPoint3d<double> p(x * kMm, 50 * kMm, z * kMm);
            toView.Transform(p, p, false);
            POINT at{LONG(p.x), LONG(p.y)};
            ::ClientToScreen(active->m_hWnd, &at);
            white += AppScreenHarness::CountPixels({at.x, at.y - 1, at.x + 1, at.y + 2}, RGB(255, 255, 255)) > 0;
        }
        return white;
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return TheDatabase() != nullptr; },
         [&] {
             cube = AddSelectedCube(L"pinned cube", 20);
             CorvanCore::SectionParameters* s = section();
             s->Enable = true;
             s->FlipFront = false;
             s->Position = int32_t(10 * kMm);
             // From the front, where the plane and the gap below it are two lines across the cube.
             found = TheDatabase()->GetActiveDataSet()->GetViewPoint();
             TheDatabase()->GetActiveDataSet()->GetViewPoint().SetAngles(-90, 0, 0);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        {"the cube in the part list", [&] { return PartListShowsEveryPart(frame); },
         [&] {
             steps = UndoSteps();
             parts = ActiveParts().size();
             window = dynamic_cast<CDlgCutContainer*>(harness->Frame()->GetToolWindow(FrameToolWindow::Cut));
             if (!window || !window->m_hWnd || !AppScreenHarness::Mapped(window->m_hWnd))
                 ::PostMessageW(frame, WM_COMMAND, kCut, 0);
         }},
        {"the cut window shown",
         [&] {
             window = dynamic_cast<CDlgCutContainer*>(harness->Frame()->GetToolWindow(FrameToolWindow::Cut));
             return window && window->m_hWnd && AppScreenHarness::Mapped(window->m_hWnd);
         },
         [&] {
             // Aside, where it does not cover the cube.
             const RECT f = AppScreenHarness::ScreenRect(frame);
             ::SetWindowPos(window->m_hWnd, nullptr, f.left + 4, f.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             clickTab(2);
         }},
        {"the straight page, the shared options folded",
         [&] { return window->CurrentTab() == 2 && !window->IsDrop(CDlgCutContainer::kOptions); },
         [&] {
             HWND button = optionsButton();
             EXPECT_TRUE(button && !::IsWindowEnabled(button)) << "the toothed line has none of them";
             EXPECT_EQ(FindControl(window->m_hWnd, int(CDlgCutContainer::kZCut)), nullptr);
             clickTab(3);
         }},
        {"the section page, the options still folded",
         [&] {
             feature = FindControl(window->m_hWnd, int(CDlgCutContainer::kFeature));
             HWND button = optionsButton();
             return window->CurrentTab() == 3 && feature && button && ::IsWindowEnabled(button);
         },
         [&] { click(optionsButton()); }},
        {"the section's options unfolded",
         [&] {
             return window->IsDrop(CDlgCutContainer::kOptions) &&
                    FindControl(window->m_hWnd, int(CDlgCutContainer::kNegativeDirection));
         },
         [&] { click(feature); }},
        {"the feature list has the focus", [&] { return ::GetFocus() == feature; },
         [&] {
             AppScreenHarness::Key(XK_End);
             AppScreenHarness::Key(XK_Return);
         }},
        // The pins' picture beside their sizes: its pins' colour on the page, which shows
        // through its see-through parts (neither black nor the picture's key colour).
        {"Pins chosen, their picture drawn",
         [&] {
             HWND pins = FindControl(window->m_hWnd, int(CDlgCutContainer::kPinsPicture));
             return ::SendMessageW(feature, CB_GETCURSEL, 0, 0) == 2 && pins &&
                    PixelsOfColour(pins, RGB(232, 176, 64), 8) > 100 && PixelsOfColour(pins, RGB(0, 0, 0), 24) == 0 &&
                    PixelsOfColour(pins, RGB(255, 0, 255), 24) == 0;
         },
         [&] { click(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kRun))); }},
        {"one cut step: two halves and two pins",
         [&] { return UndoSteps() == steps + 1 && ActiveParts().size() == parts + 3; },
         [&] {
             EXPECT_EQ(LastKind(), 56);
             EXPECT_NEAR(cube->GetStl()->GetBoundingBoxMaxZ(), 10 * kMm, 1) << "the lower half";
             const std::vector<CorvanCore::Part*> now = ActiveParts();
             for (size_t k = now.size() - 2; k < now.size(); ++k) {
                 MStlBase& pin = *now[k]->GetStl();
                 // The pin's length, shorter than its 4 mm by the total clearance.
                 EXPECT_NEAR(pin.GetBoundingBoxMaxZ() - pin.GetBoundingBoxMinZ(), 3.9 * kMm, 2);
             }
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"the whole cube back", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] { click(feature); }},
        {"the feature list has the focus for the notch", [&] { return ::GetFocus() == feature; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_Down);
             AppScreenHarness::Key(XK_Return);
         }},
        {"Notch chosen, its height shown",
         [&] {
             notchHeight = FindControl(window->m_hWnd, int(CDlgCutContainer::kNotchEdits[0]));
             return ::SendMessageW(feature, CB_GETCURSEL, 0, 0) == 1 && notchHeight &&
                    (::GetWindowLongW(notchHeight, GWL_STYLE) & WS_VISIBLE);
         },
         [&] {
             // The notch's caption and picture where the cut types stood; its options in the
             // shared group, the line options not.
             HWND page = window->SectionPage().m_hWnd;
             HWND caption = ::GetDlgItem(page, int(CDlgCutContainer::kNotchCaption));
             HWND picture = ::GetDlgItem(page, int(CDlgCutContainer::kNotchPicture));
             EXPECT_TRUE(caption && ::IsWindowVisible(caption) && picture && ::IsWindowVisible(picture));
             if (caption)
                 EXPECT_EQ(AppScreenHarness::ScreenRect(caption).top,
                           AppScreenHarness::ScreenRect(::GetDlgItem(page, int(CDlgCutContainer::kTypeRadios[0]))).top);
             HWND negative = FindControl(window->m_hWnd, int(CDlgCutContainer::kNegativeDirection));
             EXPECT_TRUE(negative && ::IsWindowEnabled(negative));
             EXPECT_EQ(FindControl(window->m_hWnd, int(CDlgCutContainer::kZCut)), nullptr);
             for (UINT unit : CDlgCutContainer::kNotchUnits)
                 ExpectUnitLabelText(page, unit);
         }},
        {"the notch sizes' units drawn",
         [&] {
             for (UINT unit : CDlgCutContainer::kNotchUnits)
                 if (TextInk(::GetDlgItem(window->SectionPage().m_hWnd, int(unit))) <= 4)
                     return false;
             return true;
         },
         [&] { click(notchHeight); }},
        {"the notch height has the focus", [&] { return ::GetFocus() == notchHeight; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_4);
         }},
        {"a notch 4 mm high typed",
         [&] {
             wchar_t text[32] = {};
             ::GetWindowTextW(notchHeight, text, 32);
             return std::wstring(text) == L"4";
         },
         [&] { click(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kRun))); }},
        {"one cut step: a tongue on the upper half, its groove in the lower",
         [&] { return UndoSteps() == steps + 1 && ActiveParts().size() == parts + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 56);
             EXPECT_NEAR(cube->GetStl()->GetBoundingBoxMaxZ(), 10 * kMm, 1) << "the lower half, grooved";
             MStlBase& upper = *ActiveParts().back()->GetStl();
             EXPECT_NEAR(upper.GetBoundingBoxMinZ(), 6 * kMm, 2) << "the tongue stands 4 mm down";
             for (MStlBase* half : {cube->GetStl(), &upper}) {
                 MStlAnalyser& analyser = GetMeshAnalyser(half);
                 analyser.UpdateBadEdgeCounts();
                 EXPECT_EQ(analyser.badEdges, 0) << "closed";
             }
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"the whole cube back after the notch", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] { click(feature); }},
        {"the feature list has the focus again", [&] { return ::GetFocus() == feature; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_Return);
         }},
        {"no feature, the gap option shown",
         [&] {
             gap = FindControl(window->m_hWnd, int(CDlgCutContainer::kGapOn));
             return ::SendMessageW(feature, CB_GETCURSEL, 0, 0) == 0 && gap && ::IsWindowEnabled(gap);
         },
         [&] {
             if (::SendMessageW(gap, BM_GETCHECK, 0, 0) != BST_CHECKED)
                 click(gap);
         }},
        {"the gap ticked, its width usable",
         [&] {
             gapWidth = FindControl(window->m_hWnd, int(CDlgCutContainer::kGap));
             return ::SendMessageW(gap, BM_GETCHECK, 0, 0) == BST_CHECKED && gapWidth && ::IsWindowEnabled(gapWidth);
         },
         [&] {
             ExpectUnitLabelText(window->SectionPage().m_hWnd, CDlgCutContainer::kGapUnit);
             gapUnitInk =
                 TextInk(::GetDlgItem(window->SectionPage().m_hWnd, int(CDlgCutContainer::kGapUnit)));
             EXPECT_GT(gapUnitInk, 4);
             // The label beside it, drawn from its template's text, given the same text.
             ::SetWindowTextW(::GetDlgItem(window->SectionPage().m_hWnd, int(CDlgCutContainer::kGapFromLabel)),
                              MUserUnit::GetInstance().GetAbbreviation());
         }},
        {"the gap's unit drawn as a known-good label draws the same text",
         [&] {
             HWND known = ::GetDlgItem(window->SectionPage().m_hWnd, int(CDlgCutContainer::kGapFromLabel));
             // Within a quarter: the page's gradient runs under the two at other levels.
             const int knownInk = TextInk(known);
             return knownInk > 4 && std::abs(knownInk - gapUnitInk) * 4 <= knownInk;
         },
         [&] {
             ::SetWindowTextW(::GetDlgItem(window->SectionPage().m_hWnd, int(CDlgCutContainer::kGapFromLabel)),
                              L"from");
             ::SendMessageW(FindControl(window->m_hWnd, int(CDlgCutContainer::kGapFrom)), CB_SETCURSEL, 0, 0);
             click(gapWidth);
         }},
        {"the gap width has the focus", [&] { return ::GetFocus() == gapWidth; },
         [&] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_2);
             AppScreenHarness::Key(XK_Tab);
         }},
        {"a gap of 2 mm off the lower half taken",
         [&] {
             const MCutData& data = window->GetCutData();
             return data.sectionClearanceOn && data.sectionClearance == int32_t(2 * kMm) &&
                    data.sectionClearanceDirection == 0;
         },
         [] {}},
        // The plane's own outline is drawn at 10 mm; the gap's at the lower half's new top.
        {"the gap's outline in the view 2 mm below the plane, nothing white 2 mm lower",
         [&] { return whiteAcrossAt(8) >= 12; },
         [&] {
             EXPECT_LE(whiteAcrossAt(6), 3);
             click(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kRun)));
         }},
        {"one cut step: two halves apart",
         [&] { return UndoSteps() == steps + 1 && ActiveParts().size() == parts + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 56);
             // The 2 mm taken off the lower half, as the outline showed.
             EXPECT_NEAR(cube->GetStl()->GetBoundingBoxMaxZ(), 8 * kMm, 1);
             EXPECT_NEAR(ActiveParts().back()->GetStl()->GetBoundingBoxMinZ(), 10 * kMm, 1);
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
         }},
        {"the whole cube back at last", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] {
             ::SendMessageW(gap, BM_SETCHECK, BST_UNCHECKED, 0);
             ::SetWindowTextW(gapWidth, L"0.2");
             window->SelectTab(0);
             window->ApplyActivePage();
             window->OnCancel();
         }},
        {"the gap's outline gone with the window", [&] { return whiteAcrossAt(8) <= 3; },
         [&] {
             section()->Enable = false;
             TheDatabase()->RemoveItem(cube, false);
             restoreView();
         }},
    });
    restoreView();
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
