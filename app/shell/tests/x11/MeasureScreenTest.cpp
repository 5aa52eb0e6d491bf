// Measuring a distance as a person does in the running program: the distance page's command
// (38285) docks the page and starts the distance mode; two clicks on corners of the cube's
// top face and, with extension lines, one for the label add one measurement as one undo step
// of kind 150, drawn in the view in the measurement colour, and the page's information text
// shows its 10 mm; back in the selection mode the label is dragged to another place as one
// undo step, and a double click on it opens the real-life measurement on the distance. Rescale's
// pick button takes a distance measured so while its dialog waits.
#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "RescaleOnScreen.h"

#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"

#include "common/MColor.h"
#include "common/strings/LoadResourceText.h"
#include "measure/ui/MeasurementPages.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/DistanceMode.h"
#include "measure/ui/EditMode.h"
#include "measure/ui/AngleMode.h"
#include "measure/ui/AllInOnePage.h"
#include "measure/ui/AnnotationPage.h"
#include "measure/ui/AnnotationTextDialog.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/NameTagItem.h"
#include "ui/preferences/CPreferencesRP.h"
#include "measure/Measurements.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/ui/TextMode.h"
#include "measure/ui/AnglePage.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/InfoMode.h"
#include "measure/ui/InfoPage.h"
#include "measure/ui/RadiusMode.h"
#include "measure/ui/RadiusPage.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "measure/drawing/MeasurementRadius.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tools/creation/CreatePartShapes.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mouse/MouseManager.h"
#include "model/operations/parts/PartCollection.h"
#include "document/commands/CommandStatus.h"
#include "platform/tests/x11/XServer.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
// Last: Xlib and its key names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::UndoSteps;

namespace {

CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
}

// The smallest part of the active data set: the cube.
CorvanCore::Part* Cube(CorvanCore::IntegerBox& box)
{
    CorvanCore::Part* best = nullptr;
    double volume = 0;
    CorvanCore::DataSet* set = ActiveSet();
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item)) {
            CorvanCore::IntegerBox b;
            static_cast<CorvanCore::IBoundingBox*>(part)->GetBoundingBox(b, true, MMTransformMatrix());
            const double v = double(b.v[1] - b.v[0]) * double(b.v[3] - b.v[2]) * double(b.v[5] - b.v[4]);
            if (!best || v < volume) {
                best = part;
                volume = v;
                box = b;
            }
        }
    return best;
}

bool CubeLoaded()
{
    CorvanCore::IntegerBox box;
    return Cube(box) != nullptr;
}

// The active data set's items of one kind, in their order.
template <class Item> std::vector<Item*> ItemsOfActiveSet()
{
    std::vector<Item*> out;
    if (CorvanCore::DataSet* set = ActiveSet())
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* typed = dynamic_cast<Item*>(item))
                out.push_back(typed);
    return out;
}

// The running mouse mode when it is of that kind.
template <class Mode> Mode* ActiveModeAs()
{
    MMouseManager* manager = MMouseManager::GetInstance();
    return manager ? dynamic_cast<Mode*>(manager->GetActiveMode()) : nullptr;
}

Measure::MMouseMeasureDistance* DistanceMode()
{
    MMouseManager* manager = MMouseManager::GetInstance();
    return manager ? dynamic_cast<Measure::MMouseMeasureDistance*>(manager->GetActiveMode()) : nullptr;
}

bool InState(Measure::MMouseMeasureDistance::State state)
{
    return DistanceMode() && DistanceMode()->GetState() == state;
}

size_t Measurements()
{
    size_t n = 0;
    if (CorvanCore::DataSet* set = ActiveSet())
        for (CorvanCore::IDataItem* item : set->GetItems())
            n += dynamic_cast<Measure::RPMeasurement*>(item) ? 1 : 0;
    return n;
}

// The cube once it is loaded, the selection mode started when another runs; false until
// both are so.
bool CubeInTheSelectionMode(CorvanCore::Part*& cube)
{
    CorvanCore::IntegerBox box;
    cube = Cube(box);
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (mouse->GetActiveModeIndex() != 11)
        mouse->ActivateMode(11);
    return cube && mouse->IsModeActive(11);
}

// The page's command toggles it: shown already as a tab of its box, it goes first, then
// comes back as the box's active page. Answers when the command was given.
unsigned long PostPageCommand(AppScreenHarness& harness, HWND frame, const wchar_t* name, WPARAM command)
{
    CToolSheetManager* sheets = harness.Frame()->GetToolSheetManager();
    if (sheets->IsShown(sheets->CreateToolPageByName(name, true)))
        ::PostMessageW(frame, WM_COMMAND, command, 0);
    ::PostMessageW(frame, WM_COMMAND, command, 0);
    return ::GetTickCount();
}

// A model point where the active view shows it, in screen pixels.
POINT ScreenPointOf(AppScreenHarness& harness, const MMPoint3d<double>& model)
{
    CView* shown = harness.Frame()->GetActiveView();
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(shown);
    MMPoint3d<double> at;
    if (view)
        view->GetViewTransformation().Transform(at, model, false);
    POINT p{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
    if (shown)
        ::ClientToScreen(shown->m_hWnd, &p);
    return p;
}

// The page of that name once it is on the screen, else null.
template <class Page> Page* PageOnScreen(AppScreenHarness& harness, const wchar_t* name)
{
    auto* page = dynamic_cast<Page*>(harness.Frame()->GetToolSheetManager()->CreateToolPageByName(name, true));
    return page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) ? page : nullptr;
}

// While the frame still lays its boxes out, a page may not come: after three seconds the
// command is given again. Always false, for a step still waiting.
bool OpenAgainAfterAWhile(unsigned long posted, const std::function<void()>& open)
{
    if (::GetTickCount() - posted > 3000)
        open();
    return false;
}

// The cube's name tag, else null.
Measure::RPAnnotationStlTagName* TagOf(const CorvanCore::Part* cube)
{
    for (Measure::RPMeasurement* m : ItemsOfActiveSet<Measure::RPMeasurement>())
        if (m->IsNameTag() && static_cast<Measure::RPAnnotationStlTagName*>(m)->GetPart() == cube)
            return static_cast<Measure::RPAnnotationStlTagName*>(m);
    return nullptr;
}

// The cube's tag drawn with its text, at the same screen place as at the last look (the view
// may still be laid out anew: a page docking beside it moves the camera). `at` keeps the place.
bool TagDrawnWhereItStays(AppScreenHarness& harness, const CorvanCore::Part* cube,
                          Measure::RPAnnotationStlTagName*& tag, POINT& at)
{
    tag = TagOf(cube);
    harness.Settle();
    if (!tag || !tag->GetText() || tag->GetText()->GetLabelTemplate().empty())
        return false;
    const Measure::RPCoordinateSystem system(ActiveSet()->GetViewPoint());
    const Measure::MPoint label = tag->GetText()->GetTextPosition(system);
    POINT now{LONG(std::lround(label.x)), LONG(std::lround(label.y))};
    ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &now);
    const bool same = now.x == at.x && now.y == at.y;
    at = now;
    return same;
}

// Two corners of the cube's top face, 10 mm apart along x, where the view shows them.
bool CornersOnScreen(AppScreenHarness& harness, POINT (&corners)[2])
{
    CorvanCore::IntegerBox box;
    Cube(box);
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(harness.Frame()->GetActiveView());
    if (!view)
        return false;
    const MMTransformMatrix toWindow = view->GetViewTransformation();
    const double xs[2] = {double(box.v[0]), double(box.v[1])};
    for (int i = 0; i < 2; ++i) {
        MMPoint3d<double> at;
        toWindow.Transform(at, MMPoint3d<double>(xs[i], box.v[2], box.v[5]), false);
        corners[i] = POINT{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
        ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &corners[i]);
    }
    return true;
}

// Two screen points where they were at the last look for half a second: `last` and `seen`
// keep the places and the time they were first seen there.
bool StandingStill(const POINT (&now)[2], POINT (&last)[2], unsigned long& seen)
{
    const bool same = now[0].x == last[0].x && now[0].y == last[0].y && now[1].x == last[1].x && now[1].y == last[1].y;
    if (!same) {
        last[0] = now[0];
        last[1] = now[1];
        seen = ::GetTickCount();
    }
    return same && ::GetTickCount() - seen > 500;
}

class MeasureScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kStartView = 32792;

TEST_F(MeasureScreenTest, TwoCornersOfTheCubeMakeOneDistanceStep)
{
    AppScreenHarness& harness = *this->harness;

    Measure::CToolPageMeasureDistance* page = nullptr;
    POINT corners[2]{};
    size_t before = 0, measurements = 0;
    // The dimension line's pixels in the view, before the clicks and once it is added.
    const COLORREF lineColour = ColorToColorref(Measure::RPParametersMeasurementDistance::Shared().GetLineColour());
    RECT viewRect{};
    int linePixels = 0, linePixelsAfter = 0;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    // The command toggles the page: shown already as a tab of its box, it goes first, then
    // comes back as the box's active page. While the frame still lays its boxes out, a box
    // restored after the command may take the page again: the command is given again.
    unsigned long posted = 0, cornersSeen = 0;
    const auto openPage = [&] { posted = PostPageCommand(harness, frame, Measure::CToolPageMeasureDistance::kName, 38285); };
    const std::string stuck = harness.Run({
        {"the parts loaded",
         CubeLoaded,
         [&] {
             // Seen straight down on the face, the label would stand where it was clicked, and
             // the press that drags it below would come as a double click: the case measures
             // in the view the program starts with, whatever view an earlier case left.
             ::PostMessageW(frame, WM_COMMAND, kStartView, 0);
             openPage();
         }},
        {"the distance page on the screen, the distance mode running",
         [&] {
             CDockToolPage* shown = harness.Frame()->GetToolSheetManager()->CreateToolPageByName(
                 Measure::CToolPageMeasureDistance::kName, true);
             page = dynamic_cast<Measure::CToolPageMeasureDistance*>(shown);
             if (page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) && mouse()->IsModeActive(33))
                 return true;
             if (::GetTickCount() - posted > 3000)
                 openPage();
             return false;
         },
         [&] { cornersSeen = ::GetTickCount(); }},
        // While the frame still lays its boxes out the view's size, and with it the camera,
        // changes: a person clicks once the picture stands still.
        {"the corners standing where the view shows them",
         [&] {
             POINT now[2]{};
             return CornersOnScreen(harness, now) && StandingStill(now, corners, cornersSeen);
         },
         [&] {
             before = UndoSteps();
             measurements = Measurements();
             viewRect = AppScreenHarness::ScreenRect(harness.Frame()->GetActiveView()->m_hWnd);
             linePixels = AppScreenHarness::CountPixels(viewRect, lineColour, 8);
             AppScreenHarness::MoveTo(corners[0]);
         }},
        {"the first corner under the cursor", [] { return true; }, [&] { AppScreenHarness::Click(corners[0]); }},
        {"the first corner fixed", [] { return InState(Measure::MMouseMeasureDistance::WAIT_SECOND); },
         [&] {
             // The page shows the second feature's button pressed while it is picked.
             EXPECT_FALSE(page->FirstMenu().GET_CHECK());
             EXPECT_TRUE(page->SecondMenu().GET_CHECK());
             AppScreenHarness::MoveTo(corners[1]);
             AppScreenHarness::Click(corners[1]);
         }},
        {"the second corner fixed (the label follows the cursor) or the distance added",
         [&] { return InState(Measure::MMouseMeasureDistance::WAIT_LABEL) || UndoSteps() > before; },
         [&] {
             if (UndoSteps() == before) {
                 const POINT label{(corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2 - 40};
                 AppScreenHarness::MoveTo(label);
                 AppScreenHarness::Click(label);
             }
         }},
        {"one measurement as one step of kind 150",
         [&] { return UndoSteps() == before + 1 && Measurements() == measurements + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 150);
             // The pointer leaves the label: under it the line shows in the hover colour.
             AppScreenHarness::MoveTo(POINT{viewRect.left + 12, viewRect.bottom - 12});
         }},
        {"the dimension line drawn in the measurement colour",
         [&] {
             linePixelsAfter = AppScreenHarness::CountPixels(viewRect, lineColour, 8);
             return linePixelsAfter > linePixels + 20;
         },
         [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (page " << (page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd))
                               << ", mode " << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2)
                               << ", line pixels " << linePixels << " then " << linePixelsAfter << ", corners " << corners[0].x << "," << corners[0].y << " and "
                               << corners[1].x << "," << corners[1].y << ")";
    ASSERT_NE(page, nullptr);
    wchar_t text[512] = {};
    ::GetWindowTextW(::GetDlgItem(page->m_hWnd, CMeasurementGroupedDockPropertyPage::kInfoText), text, 512);
    EXPECT_NE(std::wstring(text).find(L"10.0"), std::wstring::npos) << std::string(text, text + wcslen(text));
    // The commit changed no selection: at the next quiet moment the mode still runs, ready
    // for the next distance.
    harness.Settle();
    EXPECT_TRUE(InState(Measure::MMouseMeasureDistance::WAIT_FIRST))
        << "mode " << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2);
    mouse()->PopMode(true);

    // Back in the selection mode, the label is pressed, dragged 30 pixels down and let go:
    // the measurement is selected, its label moves as one undo step of kind 151.
    // The drag needs the measurement the clicks above made.
    const std::vector<Measure::RPMeasurement*> made = ItemsOfActiveSet<Measure::RPMeasurement>();
    ASSERT_EQ(made.size(), measurements + 1) << "the clicks made no measurement to drag";
    Measure::RPMeasurement* added = made.back();
    POINT label{}, dropped{};
    Measure::MPoint vectorBefore;
    const std::string stuckDragging = harness.Run({
        {"the selection mode running",
         [&] {
             if (!mouse()->IsModeActive(11))
                 mouse()->ActivateMode(11);
             return mouse()->IsModeActive(11);
         },
         [&] {
             const Measure::RPCoordinateSystem system(ActiveSet()->GetViewPoint());
             Measure::MPoint grip;
             ASSERT_TRUE(added->GetDrawing()->GetHandlePosition(2, grip, &system));
             label = POINT{LONG(std::lround(grip.x)), LONG(std::lround(grip.y))};
             ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &label);
             dropped = POINT{label.x, label.y + 30};
             vectorBefore = added->GetDistance()->GetExtensionVectorFrom();
             before = UndoSteps();
             AppScreenHarness::MoveTo(label);
             AppScreenHarness::Button(label, true);
         }},
        {"the measurement selected by its label", [&] { return added->selected; },
         [&] {
             AppScreenHarness::MoveTo(POINT{label.x, label.y + 10});
             AppScreenHarness::MoveTo(dropped);
             AppScreenHarness::Button(dropped, false);
         }},
        {"the label moved as one undo step",
         [&] {
             const Measure::MPoint now = added->GetDistance()->GetExtensionVectorFrom();
             return std::abs(now.x - vectorBefore.x) + std::abs(now.y - vectorBefore.y) +
                        std::abs(now.z - vectorBefore.z) > 1.0 &&
                    added->GetDrawing()->GetHandleState() == Measure::MAnnotation::kNoHandle;
         },
         [&] {
             EXPECT_EQ(UndoSteps(), before + 1);
             EXPECT_EQ(LastKind(), 151);
         }},
    });
    EXPECT_TRUE(stuckDragging.empty()) << stuckDragging << " (label at " << label.x << "," << label.y << ")";

    // A double click on the label opens the real-life measurement on this distance.
    MeasurementsRealLifeController& realLife = MeasurementsRealLifeController::GetInstance();
    const auto realLifeShown = [&] {
        CDlgRealLifeMeasurement* dialog = realLife.GetDialog();
        return dialog && dialog->m_hWnd && AppScreenHarness::Mapped(dialog->m_hWnd);
    };
    const std::string stuckRealLife = harness.Run({
        {"the label where it was dropped",
         [&] {
             const Measure::RPCoordinateSystem system(ActiveSet()->GetViewPoint());
             Measure::MPoint grip;
             if (!added->GetDrawing()->GetHandlePosition(2, grip, &system))
                 return false;
             label = POINT{LONG(std::lround(grip.x)), LONG(std::lround(grip.y))};
             ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &label);
             return true;
         },
         [&] {
             AppScreenHarness::MoveTo(label);
             AppScreenHarness::Click(label);
             AppScreenHarness::Click(label);
         }},
        {"the real-life measurement on the screen with the distance current",
         [&] { return realLifeShown() && realLife.GetCurrent() == added; }, [] {}},
    });
    EXPECT_TRUE(stuckRealLife.empty()) << stuckRealLife << " (label at " << label.x << "," << label.y << ", dialog "
                                       << (realLife.GetDialog() != nullptr) << ")";
    if (CDlgRealLifeMeasurement* dialog = realLife.GetDialog())
        dialog->DestroyWindow();
}

// A text held at a screen point, handled as a person does in the selection mode: pressed
// with Shift and dragged by its box it goes where it is let go, and the drawing selected
// before goes as far, as one undo step; a double click opens its properties with the font
// free to choose, the edited text and OK are a second step; Ctrl+Z twice gives back its
// text and then its place and the drawing's.
TEST_F(MeasureScreenTest, ATextIsDraggedToAnotherPlaceAndEditedAgainAndBothAreUndone)
{
    AppScreenHarness& harness = *this->harness;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto dialog = [] { return ::FindWindowW(nullptr, L"Annotation text"); };
    const auto typedText = [&] {
        wchar_t buffer[64] = {};
        if (HWND d = dialog())
            ::GetDlgItemTextW(d, int(Measure::CDlgAnnotationText::kText), buffer, 64);
        return std::wstring(buffer);
    };
    Measure::RPAnnotationText* text = nullptr;
    // Where the text is held, in the view's pixels, and the same on the screen.
    POINT held{}, heldOnScreen{}, dropped{}, droppedOnScreen{};
    const auto fixedAt = [&]() -> POINT {
        const auto* point = text ? dynamic_cast<const Measure::IPoint*>(text->GetFixedPointItem()) : nullptr;
        if (!point)
            return POINT{-1, -1};
        return POINT{LONG(std::lround(point->GetPoint().x)), LONG(std::lround(point->GetPoint().y))};
    };
    const auto labelTemplate = [&] { return text && text->GetText() ? text->GetText()->GetLabelTemplate() : L""; };
    Measure::RPMeasurement* drawing = nullptr;
    std::vector<std::array<int32_t, 2>> figure;
    const auto shifted = [&](int32_t dx, int32_t dy) {
        std::vector<std::array<int32_t, 2>> points = figure;
        for (auto& p : points)
            p = {p[0] + dx, p[1] + dy};
        return points;
    };
    size_t before = 0;
    const std::string stuck = harness.Run({
        {"the parts loaded, the selection mode running",
         [&] {
             if (!CubeLoaded())
                 return false;
             if (!mouse()->IsModeActive(11))
                 mouse()->ActivateMode(11);
             return mouse()->IsModeActive(11);
         },
         [&] {
             CorvanCore::DataSet* set = ActiveSet();
             ASSERT_NE(set, nullptr);
             HWND viewWindow = harness.Frame()->GetActiveView()->m_hWnd;
             RECT client{};
             ::GetClientRect(viewWindow, &client);
             held = POINT{client.right / 2 + 80, client.bottom / 2 - 80};
             dropped = POINT{held.x - 40, held.y + 50};
             heldOnScreen = held;
             droppedOnScreen = dropped;
             ::ClientToScreen(viewWindow, &heldOnScreen);
             ::ClientToScreen(viewWindow, &droppedOnScreen);
             auto* anchor = new Measure::RPMeasurementPoint(MMPoint3d<double>(-1000, -1000, 0));
             set->GetDatabase()->MoveItemToDataSet(set, anchor, false);
             text = new Measure::RPAnnotationText();
             text->CreateTextObject(anchor);
             text->SetText(L"note");
             const Measure::MPoint at(double(held.x), double(held.y), 0.0);
             text->SetFixedPoint(&at);
             set->GetDatabase()->MoveItemToDataSet(set, text, false);
             // A rectangle in the view's corner, clicked on its outline first, goes along.
             drawing = Measure::CreateDrawingItem({{30, 30}, {70, 60}}, 0);
             ASSERT_NE(drawing, nullptr);
             figure = drawing->screenPoints;
             set->GetDatabase()->MoveItemToDataSet(set, drawing, false);
             ::InvalidateRect(viewWindow, nullptr, FALSE);
             before = UndoSteps();
             POINT outline{30, 45};
             ::ClientToScreen(viewWindow, &outline);
             AppScreenHarness::Click(outline);
         }},
        {"the drawing selected by its outline", [&] { return drawing->selected; },
         [&] {
             AppScreenHarness::MoveTo(heldOnScreen);
             AppScreenHarness::Button(heldOnScreen, true, 1, {XK_Shift_L});
         }},
        {"the text selected by its box, the drawing with it", [&] { return text->selected && drawing->selected; },
         [&] {
             AppScreenHarness::MoveTo(POINT{heldOnScreen.x - 10, heldOnScreen.y + 10});
             AppScreenHarness::MoveTo(droppedOnScreen);
             AppScreenHarness::Button(droppedOnScreen, false);
         }},
        {"the text where it was let go, the drawing moved as far, as one step",
         [&] {
             return fixedAt().x == dropped.x && fixedAt().y == dropped.y && UndoSteps() == before + 1 &&
                    drawing->screenPoints == shifted(dropped.x - held.x, dropped.y - held.y);
         },
         [&] {
             EXPECT_EQ(LastKind(), 151);
             AppScreenHarness::Click(droppedOnScreen);
             AppScreenHarness::Click(droppedOnScreen);
         }},
        {"the text's properties on the screen holding its text",
         [&] {
             HWND d = dialog();
             return d && AppScreenHarness::Mapped(d) && typedText() == L"note";
         },
         [&] {
             HWND d = dialog();
             EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, int(Measure::CDlgAnnotationText::kFont))))
                 << "the font can be chosen";
             AppScreenHarness::FocusOnScreen(d);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(d, int(Measure::CDlgAnnotationText::kText)))));
             AppScreenHarness::Key(XK_End);
             for (int i = 0; i < 4; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_y);
             AppScreenHarness::Key(XK_o);
         }},
        {"the edited text in the dialog", [&] { return typedText() == L"yo"; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog(), IDOK)))); }},
        {"the change as a second step",
         [&] { return !dialog() && UndoSteps() == before + 2 && labelTemplate() == L"yo"; },
         [&] {
             EXPECT_EQ(LastKind(), 151);
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the old text back, the text still where it was let go",
         [&] { return labelTemplate() == L"note" && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(fixedAt().x, dropped.x);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone again: the text back where it was held, the drawing where it was drawn",
         [&] {
             return fixedAt().x == held.x && fixedAt().y == held.y && UndoSteps() == before &&
                    drawing->screenPoints == figure;
         },
         [] {}},
    });
    const std::wstring shownText = labelTemplate();
    EXPECT_TRUE(stuck.empty()) << stuck << " (mode "
                               << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2)
                               << ", text at " << fixedAt().x << "," << fixedAt().y << ", held " << held.x << ","
                               << held.y << ", dropped " << dropped.x << "," << dropped.y << ", steps "
                               << UndoSteps() - before << ", text '" << std::string(shownText.begin(), shownText.end())
                               << "')";
    if (HWND d = dialog())
        ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    // The cases after this one share the view: the drawing leaves its corner again.
    if (drawing && drawing->GetDataSet() && drawing->GetDataSet()->GetDatabase())
        drawing->GetDataSet()->GetDatabase()->RemoveItem(drawing, true);
}

// A text on the cube as a person makes it: the annotation sheets (38585) dock the annotation
// page and its command (38301) brings it up with the text mode; a click on the cube's top face fixes the anchor, a second
// click where the text goes opens the text dialog, the typed text and OK add the text as one
// undo step of kind 150; a double click on it then opens its properties, where the text is
// edited in one step.
TEST_F(MeasureScreenTest, AClickOnTheCubeAndTheTypedTextMakeOneTextStep)
{
    AppScreenHarness& harness = *this->harness;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto textMode = [] { return ActiveModeAs<Measure::MMouseMeasureAnnotationText>(); };
    const auto texts = [] { return ItemsOfActiveSet<Measure::RPAnnotationText>(); };
    const auto dialog = [] { return ::FindWindowW(nullptr, L"Annotation text"); };
    unsigned long posted = 0;
    // The page is made with the annotation sheets (38585) the first time; then its own
    // command brings it to the front as for the distance page.
    const auto openPage = [&] {
        CToolSheetManager* sheets = harness.Frame()->GetToolSheetManager();
        CDockToolPage* page = sheets->CreateToolPageByName(Measure::CToolPageMeasureAnnotation::kName, true);
        if (!page)
            ::PostMessageW(frame, WM_COMMAND, 38585, 0);
        if (!page || sheets->IsShown(page))
            ::PostMessageW(frame, WM_COMMAND, 38301, 0);
        ::PostMessageW(frame, WM_COMMAND, 38301, 0);
        posted = ::GetTickCount();
    };
    POINT anchor{}, place{};
    size_t before = 0, textsBefore = 0;
    const std::string stuck = harness.Run({
        {"the parts loaded",
         CubeLoaded,
         [&] { openPage(); }},
        {"the annotation page on the screen, the text mode running",
         [&] {
             CDockToolPage* page = harness.Frame()->GetToolSheetManager()->CreateToolPageByName(
                 Measure::CToolPageMeasureAnnotation::kName, true);
             if (page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) &&
                 mouse()->IsModeActive(Measure::MMouseMeasureAnnotationText::kIndex))
                 return true;
             if (::GetTickCount() - posted > 3000)
                 openPage();
             return false;
         },
         [&] {
             EXPECT_TRUE(Measure::MMouseMeasureAnnotationText::Anchored()) << "texts hang on a point at first";
             CorvanCore::IntegerBox box;
             Cube(box);
             anchor = ScreenPointOf(
                 harness, MMPoint3d<double>((box.v[0] + box.v[1]) / 2.0, (box.v[2] + box.v[3]) / 2.0, box.v[5]));
             place = POINT{anchor.x + 60, anchor.y - 60};
             before = UndoSteps();
             textsBefore = texts().size();
             AppScreenHarness::MoveTo(anchor);
         }},
        {"the top face under the cursor", [] { return true; }, [&] { AppScreenHarness::Click(anchor); }},
        {"the anchor fixed, the text following the cursor",
         [&] { return textMode() && textMode()->GetState() == Measure::MMouseMeasureFeatures::WAIT_LABEL; },
         [&] {
             AppScreenHarness::MoveTo(place);
             AppScreenHarness::Click(place);
         }},
        {"the text dialog on the screen with OK greyed",
         [&] {
             HWND d = dialog();
             return d && AppScreenHarness::Mapped(d) && !::IsWindowEnabled(::GetDlgItem(d, IDOK));
         },
         [&] {
             HWND d = dialog();
             AppScreenHarness::FocusOnScreen(d);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(d, int(Measure::CDlgAnnotationText::kText)))));
             AppScreenHarness::Key(XK_h);
             AppScreenHarness::Key(XK_i);
         }},
        {"the typed text enabling OK",
         [&] {
             HWND d = dialog();
             return d && ::IsWindowEnabled(::GetDlgItem(d, IDOK));
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog(), IDOK)))); }},
        {"one text as one step of kind 150",
         [&] { return !dialog() && UndoSteps() == before + 1 && texts().size() == textsBefore + 1; },
         [&] { EXPECT_EQ(LastKind(), 150); }},
    });
    CDockToolPage* shownPage =
        harness.Frame()->GetToolSheetManager()->CreateToolPageByName(Measure::CToolPageMeasureAnnotation::kName, true);
    EXPECT_TRUE(stuck.empty()) << stuck << " (mode "
                               << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2)
                               << ", page " << (shownPage != nullptr) << (shownPage && shownPage->m_hWnd)
                               << (shownPage && shownPage->m_hWnd && ::IsWindowVisible(shownPage->m_hWnd))
                               << ", anchor " << anchor.x << "," << anchor.y << ")";
    const std::vector<Measure::RPAnnotationText*> made = texts();
    ASSERT_EQ(made.size(), textsBefore + 1);
    Measure::RPAnnotationText* text = made.back();
    ASSERT_NE(text->GetText(), nullptr);
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"hi");
    EXPECT_TRUE(text->GetText()->showConnection);
    EXPECT_FALSE(text->HasFixedPoint()) << "the fixed position starts off";
    ASSERT_NE(text->features[0], nullptr);
    EXPECT_NE(text->features[0]->pickedItem, nullptr) << "the anchor lies on the cube";
    EXPECT_EQ(text->features[0]->GetDataSet(), ActiveSet());
    // The text changed no selection: the report of the changes at the next quiet moment
    // leaves the mode running, ready for the next text.
    harness.Settle();
    EXPECT_TRUE(textMode() != nullptr && textMode()->GetState() == Measure::MMouseMeasureFeatures::WAIT_FIRST)
        << "ready for the next text (mode " << MMouseManager::GetInstance()->GetActiveModeIndex() << ")";
    if (textMode())
        mouse()->PopMode(true);

    // Edited as a person does it: a double click on the text in the selection mode opens its
    // properties holding its text; the edited text and OK change it as one step of kind 151.
    const auto typedText = [&] {
        wchar_t buffer[64] = {};
        HWND d = dialog();
        if (d)
            ::GetDlgItemTextW(d, int(Measure::CDlgAnnotationText::kText), buffer, 64);
        return std::wstring(buffer);
    };
    size_t beforeEdit = 0;
    const std::string editStuck = harness.Run({
        {"the selection mode running",
         [&] {
             if (!mouse()->IsModeActive(Measure::MMouseMeasureAnnotationText::kSelectionMode))
                 mouse()->ActivateMode(Measure::MMouseMeasureAnnotationText::kSelectionMode);
             return mouse()->IsModeActive(Measure::MMouseMeasureAnnotationText::kSelectionMode);
         },
         [&] {
             beforeEdit = UndoSteps();
             AppScreenHarness::MoveTo(place);
             AppScreenHarness::Click(place);
             AppScreenHarness::Click(place);
         }},
        {"the text's properties on the screen holding its text",
         [&] {
             HWND d = dialog();
             return d && AppScreenHarness::Mapped(d) && typedText() == L"hi";
         },
         [&] {
             HWND d = dialog();
             EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, int(Measure::CDlgAnnotationText::kFont))))
                 << "the font can be chosen again";
             AppScreenHarness::FocusOnScreen(d);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(d, int(Measure::CDlgAnnotationText::kText)))));
             AppScreenHarness::Key(XK_End);
             AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_y);
             AppScreenHarness::Key(XK_o);
         }},
        {"the edited text in the dialog", [&] { return typedText() == L"yo"; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog(), IDOK)))); }},
        {"the change as one step of kind 151", [&] { return !dialog() && UndoSteps() == beforeEdit + 1; },
         [&] { EXPECT_EQ(LastKind(), 151); }},
    });
    EXPECT_TRUE(editStuck.empty()) << editStuck << " (mode "
                                   << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex()
                                                                    : -2)
                                   << ", text at " << place.x << "," << place.y << ")";
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"yo");
    ASSERT_EQ(texts().size(), textsBefore + 1) << "edited, not added";
}

TEST_F(MeasureScreenTest, TheAngleInfoAndAllInOneCommandsDockTheirPagesAndStartTheirModesAndEndThemOnClosing)
{
    AppScreenHarness& harness = *this->harness;
    const struct {
        UINT command;
        const wchar_t* page;
        int mode;
    } cases[] = {{38287, Measure::CToolPageMeasureAngle::kName, Measure::MMouseMeasureAngle::kIndex},
                 {38288, Measure::CToolPageMeasureInfo::kName, Measure::MMouseMeasureInfo::kIndex},
                 // Not in the layout: made by its command, in a box of its own.
                 {38261, Measure::CToolPageMeasureAllInOne::kName, Measure::MMouseMeasureDistance::kIndex}};
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    for (const auto& c : cases) {
        CDockToolPage* page = nullptr;
        unsigned long posted = 0;
        // As for the distance page: a page shown already as a tab goes first, then comes back.
        const auto openPage = [&] {
            CToolSheetManager* sheets = harness.Frame()->GetToolSheetManager();
            if (sheets->IsShown(sheets->CreateToolPageByName(c.page, true)))
                ::PostMessageW(frame, WM_COMMAND, c.command, 0);
            ::PostMessageW(frame, WM_COMMAND, c.command, 0);
            posted = ::GetTickCount();
        };
        const std::string stuck = harness.Run({
            {"the frame ready", [] { return true; }, [&] { openPage(); }},
            {"the page on the screen, its mode running",
             [&] {
                 page = harness.Frame()->GetToolSheetManager()->CreateToolPageByName(c.page, true);
                 if (page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) && mouse()->IsModeActive(c.mode))
                     return true;
                 if (::GetTickCount() - posted > 3000)
                     openPage();
                 return false;
             },
             [] {}},
        });
        EXPECT_TRUE(stuck.empty()) << stuck << " (command " << c.command << ")";
        if (auto* all = dynamic_cast<Measure::CToolPageMeasureAllInOne*>(page)) {
            // The radius and angle choices stacked below the distance's, inside the page.
            for (CDockToolPage* embedded : {static_cast<CDockToolPage*>(all->RadiusPage()),
                                            static_cast<CDockToolPage*>(all->AnglePage())}) {
                ASSERT_TRUE(embedded && embedded->m_hWnd);
                EXPECT_TRUE(::IsWindowVisible(embedded->m_hWnd));
                EXPECT_EQ(::GetParent(embedded->m_hWnd), all->m_hWnd);
            }
            const RECT radius = AppScreenHarness::ScreenRect(all->RadiusPage()->m_hWnd),
                       angle = AppScreenHarness::ScreenRect(all->AnglePage()->m_hWnd);
            EXPECT_GE(angle.top, radius.bottom) << "stacked, not overlapping";
            // Its box reads as the command's label, not as the page's inner name.
            wchar_t title[128] = {};
            if (CDockToolBox* box = all->GetParentToolBox())
                ::GetWindowTextW(box->m_hWnd, title, 128);
            EXPECT_STREQ(title, L"Measurements");
        }
        // Its command again closes the page, and its mode with it: left running, the mode
        // would take the view's clicks for a page nobody sees. The all-in-one page shares
        // its mode with the distance page, which keeps it while it shows.
        CToolSheetManager* sheets = harness.Frame()->GetToolSheetManager();
        const bool keptByDistancePage = c.mode == Measure::MMouseMeasureDistance::kIndex &&
                                        sheets->IsShown(sheets->GetPage(CToolSheetManager::MeasureDistance));
        const std::string closing = harness.Run({
            {"the page shown", [] { return true; }, [&] { ::PostMessageW(frame, WM_COMMAND, c.command, 0); }},
            {"the page closed, its mode ended",
             [&] { return !sheets->IsShown(page) && mouse()->IsModeActive(c.mode) == keptByDistancePage; },
             [] {}},
        });
        EXPECT_TRUE(closing.empty()) << closing << " (command " << c.command << ", mode "
                                     << mouse()->GetActiveModeIndex() << ")";
        if (mouse()->IsModeActive(c.mode))
            mouse()->PopMode(true);
    }
    // The box closed (as its caption's close button closes it) with the angle page showing:
    // no measuring page shows any more, and the angle mode ends.
    CDockToolPage* angle = nullptr;
    CDockToolBox* box = nullptr;
    const std::string boxClosed = harness.Run({
        {"the frame ready", [] { return true; }, [&] { ::PostMessageW(frame, WM_COMMAND, 38287, 0); }},
        {"the angle page on the screen, its mode running",
         [&] {
             angle = harness.Frame()->GetToolSheetManager()->CreateToolPageByName(Measure::CToolPageMeasureAngle::kName,
                                                                                  true);
             box = angle ? angle->GetParentToolBox() : nullptr;
             return box && harness.Frame()->GetToolSheetManager()->IsShown(angle) &&
                    mouse()->IsModeActive(Measure::MMouseMeasureAngle::kIndex);
         },
         [&] { harness.Frame()->ShowControlBar(box, FALSE, FALSE); }},
        {"the box closed, the angle mode ended",
         [&] { return !box->IsVisible() && !mouse()->IsModeActive(Measure::MMouseMeasureAngle::kIndex); },
         [&] { harness.Frame()->ShowControlBar(box, TRUE, FALSE); }},
    });
    EXPECT_TRUE(boxClosed.empty()) << boxClosed << " (mode " << mouse()->GetActiveModeIndex() << ")";
    if (mouse()->IsModeActive(Measure::MMouseMeasureAngle::kIndex))
        mouse()->PopMode(true);
}

// A sphere of the radius (mm) sitting in the middle of the cube's top face, in the active set.
CorvanCore::Part* AddSphereOnTheCube(float radius)
{
    constexpr double kMm = 10000;
    CorvanCore::IntegerBox box;
    Cube(box);
    CreatePart::Parameters ball;
    ball.type = 5;
    ball.values[0] = radius; // mm
    ball.values[1] = 0.01f; // tolerance, mm
    ball.centre[0] = float((box.v[0] + box.v[1]) / 2.0 / kMm);
    ball.centre[1] = float((box.v[2] + box.v[3]) / 2.0 / kMm);
    ball.centre[2] = float(box.v[5] / kMm);
    auto* sphere = new CorvanCore::Part(CreatePart::BuildBody(ball, kMm).release());
    sphere->SetName(L"measured sphere");
    CorvanCore::Application::Instance()->GetDatabase()->MoveItemToDataSet(ActiveSet(), sphere, false);
    return sphere;
}

MMPoint3d<double> CentreOf(CorvanCore::Part& part)
{
    MStlBase& mesh = *part.GetStl();
    return MMPoint3d<double>((mesh.GetBoundingBoxMinX() + mesh.GetBoundingBoxMaxX()) / 2,
                             (mesh.GetBoundingBoxMinY() + mesh.GetBoundingBoxMaxY()) / 2,
                             (mesh.GetBoundingBoxMinZ() + mesh.GetBoundingBoxMaxZ()) / 2);
}

// The model point on the screen through the active view as it is laid out now.
POINT OnScreen(AppScreenHarness& harness, const MMPoint3d<double>& model)
{
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(harness.Frame()->GetActiveView());
    if (!view)
        return POINT{};
    MMPoint3d<double> at;
    view->GetViewTransformation().Transform(at, model, false);
    POINT screen{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
    ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &screen);
    return screen;
}

// The sphere's upper half stands out of the cube: the point above its centre by half the
// radius is on its surface seen from the view.
POINT OnTheSphere(AppScreenHarness& harness, CorvanCore::Part& sphere)
{
    const MMPoint3d<double> centre = CentreOf(sphere);
    const double radius = (sphere.GetStl()->GetBoundingBoxMaxZ() - sphere.GetStl()->GetBoundingBoxMinZ()) / 2;
    return OnScreen(harness, MMPoint3d<double>(centre.x, centre.y, centre.z + radius / 2));
}

// A radius as a person measures it: the radius command (38286) docks the radius page and
// starts the radius mode; with the sphere chosen on the page, a click on a sphere and one
// for the label add one radius measurement as one undo step of kind 150, and the page's
// information text shows its 10 mm.
TEST_F(MeasureScreenTest, AClickOnASphereMeasuresItsRadius)
{
    AppScreenHarness& harness = *this->harness;
    constexpr double kMm = 10000;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto radiusMode = [] { return ActiveModeAs<Measure::MMouseMeasureRadius>(); };
    const auto radii = [] { return ItemsOfActiveSet<Measure::RPMeasurementRadius>(); };
    Measure::CToolPageMeasureRadius* page = nullptr;
    CorvanCore::Part* sphere = nullptr;
    unsigned long posted = 0;
    const auto openPage = [&] { posted = PostPageCommand(harness, frame, Measure::CToolPageMeasureRadius::kName, 38286); };
    POINT onSphere{}, label{};
    size_t before = 0, radiiBefore = 0;
    const std::string stuck = harness.Run({
        {"the parts loaded",
         CubeLoaded,
         [&] {
             sphere = AddSphereOnTheCube(10);
             openPage();
         }},
        {"the radius page on the screen, the radius mode running",
         [&] {
             page = PageOnScreen<Measure::CToolPageMeasureRadius>(harness, Measure::CToolPageMeasureRadius::kName);
             if (page && mouse()->IsModeActive(Measure::MMouseMeasureRadius::kIndex))
                 return true;
             return OpenAgainAfterAWhile(posted, openPage);
         },
         [&] {
             // The sphere chosen on the page's first menu.
             page->ChooseFirst(Measure::CToolPageMeasureRadius::ITEM_SPHERE);
             onSphere = OnTheSphere(harness, *sphere);
             label = POINT{onSphere.x + 60, onSphere.y - 60};
             before = UndoSteps();
             radiiBefore = radii().size();
             AppScreenHarness::MoveTo(onSphere);
         }},
        {"the sphere kind taken by the mode",
         [&] { return radiusMode() && radiusMode()->GetKind() == Measure::MMouseMeasureFeatures::KIND_SPHERE; },
         [&] { AppScreenHarness::Click(onSphere); }},
        {"the sphere picked (the label follows the cursor) or the radius added",
         [&] {
             return (radiusMode() && radiusMode()->GetState() == Measure::MMouseMeasureFeatures::WAIT_LABEL) ||
                    UndoSteps() > before;
         },
         [&] {
             if (UndoSteps() == before) {
                 AppScreenHarness::MoveTo(label);
                 AppScreenHarness::Click(label);
             }
         }},
        {"one radius as one step of kind 150",
         [&] { return UndoSteps() == before + 1 && radii().size() == radiiBefore + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 150);
             Measure::MMeasurementRadius* drawing = radii().back()->GetRadius();
             ASSERT_NE(drawing, nullptr);
             // Faceted to 0.01 mm: the fitted sphere is the made one.
             EXPECT_NEAR(drawing->GetRadius(), 10 * kMm, 0.05 * kMm);
             wchar_t text[512] = {};
             ::GetWindowTextW(::GetDlgItem(page->m_hWnd, CMeasurementGroupedDockPropertyPage::kInfoText), text, 512);
             // The page's text names the radius in the user's unit and precision: one of its
             // numbers is the 10 mm.
             bool shown = false;
             for (const wchar_t* at = text; *at; ++at)
                 if (std::iswdigit(*at) && (at == text || (!std::iswdigit(at[-1]) && at[-1] != L'.')))
                     shown = shown || std::fabs(std::wcstod(at, nullptr) - 10.0) < 0.01;
             EXPECT_TRUE(shown) << std::string(text, text + wcslen(text));
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the radius undone", [&] { return UndoSteps() == before && radii().size() == radiiBefore; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (mode "
                               << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2)
                               << ", on the sphere at " << onSphere.x << "," << onSphere.y << ")";
    if (radiusMode())
        mouse()->PopMode(true);
    if (sphere)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(sphere, false);
}

// A distance from a sphere as a person measures it: on the distance page (38285) the sphere
// is the first feature and a point the second; a click on the sphere, one on a corner of the
// cube's top face and one for the label add a point-to-point distance from the sphere's
// centre as one undo step of kind 150.
TEST_F(MeasureScreenTest, AClickOnASphereAndOneOnACornerMeasureFromTheSpheresCentre)
{
    AppScreenHarness& harness = *this->harness;
    constexpr double kMm = 10000;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto distances = [] { return ItemsOfActiveSet<Measure::RPMeasurementDistance>(); };
    using Page = Measure::CToolPageMeasureDistance;
    Page* page = nullptr;
    CorvanCore::Part* sphere = nullptr;
    unsigned long posted = 0;
    const auto openPage = [&] { posted = PostPageCommand(harness, frame, Page::kName, 38285); };
    POINT onSphere{}, corner{}, label{};
    MMPoint3d<double> cornerModel;
    size_t before = 0, distancesBefore = 0;
    const std::string stuck = harness.Run({
        {"the parts loaded",
         CubeLoaded,
         [&] {
             // A corner of the cube's top face, and a ball small enough to leave it outside.
             CorvanCore::IntegerBox box;
             Cube(box);
             cornerModel = MMPoint3d<double>(box.v[0], box.v[2], box.v[5]);
             sphere = AddSphereOnTheCube(3);
             openPage();
         }},
        {"the distance page on the screen, the distance mode running",
         [&] {
             page = dynamic_cast<Page*>(harness.Frame()->GetToolSheetManager()->CreateToolPageByName(Page::kName, true));
             if (page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) && mouse()->IsModeActive(33))
                 return true;
             if (::GetTickCount() - posted > 3000)
                 openPage();
             return false;
         },
         [&] {
             page->ChooseFirst(Page::ITEM_SPHERE);
             page->ChooseSecond(Page::ITEM_POINT);
             before = UndoSteps();
             distancesBefore = distances().size();
         }},
        {"the sphere and a point chosen on the page",
         [&] { return page->GetFirstKind() == Measure::MMouseMeasureFeatures::KIND_SPHERE && InState(Measure::MMouseMeasureDistance::WAIT_FIRST); },
         [&] {
             // Where the sphere is now: the docked page may have narrowed the view.
             onSphere = OnTheSphere(harness, *sphere);
             AppScreenHarness::MoveTo(onSphere);
             AppScreenHarness::Click(onSphere);
         }},
        {"the sphere fixed", [] { return InState(Measure::MMouseMeasureDistance::WAIT_SECOND); },
         [&] {
             corner = OnScreen(harness, cornerModel);
             AppScreenHarness::MoveTo(corner);
             AppScreenHarness::Click(corner);
         }},
        {"the corner fixed (the label follows the cursor) or the distance added",
         [&] { return InState(Measure::MMouseMeasureDistance::WAIT_LABEL) || UndoSteps() > before; },
         [&] {
             if (UndoSteps() == before) {
                 label = POINT{(onSphere.x + corner.x) / 2, (onSphere.y + corner.y) / 2 - 40};
                 AppScreenHarness::MoveTo(label);
                 AppScreenHarness::Click(label);
             }
         }},
        {"one distance as one step of kind 150",
         [&] { return UndoSteps() == before + 1 && distances().size() == distancesBefore + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 150);
             Measure::RPMeasurementDistance* added = distances().back();
             EXPECT_EQ(added->kind, Measure::MeasurementKind::DistancePointToPoint);
             double length = 0, dx = 0, dy = 0, dz = 0;
             added->GetDistance()->GetComponents(length, dx, dy, dz);
             const MMPoint3d<double> centre = CentreOf(*sphere);
             // The fitted centre is the made one: the ball sits at the middle of the top face.
             const double expected = std::hypot(centre.x - cornerModel.x, centre.y - cornerModel.y);
             EXPECT_NEAR(length, expected, 0.05 * kMm);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the distance undone", [&] { return UndoSteps() == before && distances().size() == distancesBefore; },
         [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (mode "
                               << (MMouseManager::GetInstance() ? MMouseManager::GetInstance()->GetActiveModeIndex() : -2)
                               << ", state " << (DistanceMode() ? int(DistanceMode()->GetState()) : -1)
                               << ", on the sphere at " << onSphere.x << "," << onSphere.y << ", corner at "
                               << corner.x << "," << corner.y << ")";
    if (DistanceMode())
        mouse()->PopMode(true);
    if (sphere)
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(sphere, false);
}

// The parts' name tags as a person switches them: View > Tag names is enabled with the cube
// loaded; its command gives every part of the scene one tag, drawn with its position and
// name from the cube's centre; the command again takes the tags away and the view is drawn
// as before.
TEST_F(MeasureScreenTest, TheTagNamesCommandTagsEveryPartBesideItsCentre)
{
    AppScreenHarness& harness = *this->harness;
    const auto tags = [] {
        std::vector<Measure::RPAnnotationStlTagName*> out;
        for (Measure::RPMeasurement* m : ItemsOfActiveSet<Measure::RPMeasurement>())
            if (m->IsNameTag())
                out.push_back(static_cast<Measure::RPAnnotationStlTagName*>(m));
        return out;
    };
    HMENU menu = nullptr;
    bool enabled = false;
    CorvanCore::Part* cube = nullptr;
    RECT region{};
    uint64_t still = 0, before = 0;
    std::vector<unsigned long> untagged;
    const std::string stuck = harness.Run({
        {"the parts loaded, the selection mode running",
         [&] { return CubeInTheSelectionMode(cube) && tags().empty(); },
         [&] { menu = AppScreenHarness::OpenMenuHolding(harness.Frame(), L"View.TagNames"); }},
        {"the View menu open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             const int at = AppScreenHarness::MenuPosition(harness.Frame(), menu, L"View.TagNames");
             enabled = at >= 0 && !(::GetMenuState(menu, UINT(at), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
             AppScreenHarness::Key(XK_Escape);
         }},
        {"the menu closed", [] { return !AppScreenHarness::MenuPopup(); },
         [&] {
             // Where the cube's tag starts: its centre in the view, and the label below right.
             CorvanCore::IntegerBox box;
             Cube(box);
             const POINT centre = ScreenPointOf(
                 harness, MMPoint3d<double>((box.v[0] + box.v[1]) / 2, (box.v[2] + box.v[3]) / 2, (box.v[4] + box.v[5]) / 2));
             region = RECT{centre.x - 2, centre.y - 2, centre.x + 90, centre.y + 30};
             const RECT frameRect = AppScreenHarness::ScreenRect(frame);
             AppScreenHarness::MoveTo(POINT{frameRect.right - 5, frameRect.bottom - 5});
         }},
        // A first round on and off: the frame after it draws nothing a pointer left behind
        // (a hover mark of an earlier case), so it is the picture the tags must leave again.
        {"the view drawn", [] { return true; }, [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the first tags", [&] { return !tags().empty(); }, [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the view still",
         [&] {
             harness.Settle();
             const uint64_t now = AppScreenHarness::PixelHash(region);
             const bool same = tags().empty() && now == still;
             still = now;
             return same;
         },
         [&] {
             before = still;
             untagged = AppScreenHarness::ScreenPixels(region);
             ::PostMessageW(frame, WM_COMMAND, 32850, 0);
         }},
        {"one tag per part, the cube's drawn from its centre",
         [&] {
             return tags().size() == ItemsOfActiveSet<CorvanCore::Part>().size() &&
                    AppScreenHarness::PixelHash(region) != before;
         },
         [&] {
             for (Measure::RPAnnotationStlTagName* tag : tags())
                 if (tag->GetPart() == cube) {
                     const std::wstring text = tag->GetText()->GetLabelTemplate();
                     EXPECT_NE(text.find(L"." + cube->GetName()), std::wstring::npos)
                         << std::string(text.begin(), text.end());
                     EXPECT_TRUE(!text.empty() && std::iswdigit(text[0]));
                 }
             ::PostMessageW(frame, WM_COMMAND, 32850, 0);
         }},
        // As before but for what a pointer of an earlier case may still mark there (a hover
        // ring of a few dozen pixels); the label alone covers a good part of the region.
        {"the tags gone, the view as before",
         [&] {
             harness.Settle();
             const std::vector<unsigned long> now = AppScreenHarness::ScreenPixels(region);
             size_t differ = 0;
             for (size_t i = 0; i < now.size() && i < untagged.size(); ++i)
                 differ += now[i] != untagged[i];
             return tags().empty() && now.size() == untagged.size() && differ * 40 < now.size();
         },
         [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (region " << region.left << "," << region.top << ", tags "
                               << tags().size() << ")";
    EXPECT_TRUE(enabled) << "View > Tag names enabled with parts";
    EXPECT_FALSE(Measure::GetPartTagDisplay().Any());
}

// A part's name tag dragged by the mouse keeps its new place as one undo step, and Ctrl+Z
// puts it back beside the part's centre. Ctrl+Z pressed before the button is let go does
// nothing: the drag's step is still open and the tag still held.
TEST_F(MeasureScreenTest, ADraggedNameTagIsPutBackByCtrlZ)
{
    const app_screen::PartSelectionKept selection;
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Part* cube = nullptr;
    Measure::RPAnnotationStlTagName* tag = nullptr;
    const auto cubeTag = [&] { return TagOf(cube); };
    POINT pressed{}, dropped{};
    size_t before = 0;
    SHORT zToggle = 0;
    const std::string stuck = harness.Run({
        {"the parts loaded, the selection mode running",
         [&] { return CubeInTheSelectionMode(cube) && !Measure::GetPartTagDisplay().Any(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the cube tagged and drawn where it stays",
         [&] { return TagDrawnWhereItStays(harness, cube, tag, pressed); },
         [&] {
             dropped = POINT{pressed.x + 60, pressed.y + 40};
             before = UndoSteps();
             AppScreenHarness::MoveTo(pressed);
             AppScreenHarness::Button(pressed, true);
         }},
        {"the tag pressed", [&] { return tag->IsSelected(); },
         [&] {
             AppScreenHarness::MoveTo(POINT{pressed.x + 20, pressed.y + 10});
             AppScreenHarness::MoveTo(dropped);
             // Ctrl+Z with the button still held: the drag's step is open.
             zToggle = ::GetKeyState('Z') & 1;
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"Ctrl+Z taken while the button is held",
         [&] { return (::GetKeyState('Z') & 1) != zToggle && ::GetKeyState('Z') >= 0 && tag->IsMoved(); },
         [&] {
             const wchar_t* reason = nullptr;
             EXPECT_EQ(IsDocumentCommandEnabled(57643, GatherCommandFacts(), &reason), std::optional<bool>(false))
                 << "Edit > Undo greyed while the drag is held";
             EXPECT_NE(reason, nullptr);
             AppScreenHarness::Button(dropped, false);
         }},
        {"the tag moved as one step", [&] { return tag->IsMoved() && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 151);
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the tag beside the cube's centre again",
         [&] { return !tag->IsMoved() && tag->GetOffset() == Measure::MPoint() && UndoSteps() == before; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the tags gone", [&] { return !cubeTag() && !Measure::GetPartTagDisplay().Any(); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (steps " << UndoSteps() - before << ", moved "
                               << (tag && cubeTag() == tag ? tag->IsMoved() : false) << ")";
    // A button left held by a stuck step would spoil the next test's clicks.
    if (!stuck.empty())
        AppScreenHarness::Button(dropped, false);
}

// Another program takes the keyboard focus while a name tag is held in a drag: the release
// will go elsewhere, so the drag ends there as the release would have ended it. The tag stays
// where it was dragged as one undo step, Undo is offered again at once, the late release adds
// nothing, and Ctrl+Z puts the tag back.
TEST_F(MeasureScreenTest, AFocusLostInADragEndsItAsTheReleaseWould)
{
    const app_screen::PartSelectionKept selection;
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Part* cube = nullptr;
    Measure::RPAnnotationStlTagName* tag = nullptr;
    const auto cubeTag = [&] { return TagOf(cube); };
    // The other program's window, small and out of the way.
    Display* observer = x11_test::Observer();
    const ::Window other = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 8, 8, 0, 0, 0);
    XMapWindow(observer, other);
    XSync(observer, False);
    const auto undoOffered = [] {
        return IsDocumentCommandEnabled(57643, GatherCommandFacts()) == std::optional<bool>(true);
    };
    POINT pressed{}, dropped{};
    size_t before = 0;
    // The press lands where an earlier test pressed: it waits so as not to be a double click.
    const unsigned long started = ::GetTickCount();
    const std::string stuck = harness.Run({
        {"the parts loaded, the selection mode running",
         [&] { return CubeInTheSelectionMode(cube) && !Measure::GetPartTagDisplay().Any(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the cube tagged and drawn where it stays",
         [&] {
             return TagDrawnWhereItStays(harness, cube, tag, pressed) &&
                    ::GetTickCount() - started > ::GetDoubleClickTime();
         },
         [&] {
             dropped = POINT{pressed.x + 50, pressed.y + 30};
             before = UndoSteps();
             AppScreenHarness::MoveTo(pressed);
             AppScreenHarness::Button(pressed, true);
         }},
        {"the tag pressed", [&] { return tag->IsSelected(); },
         [&] {
             AppScreenHarness::MoveTo(POINT{pressed.x + 20, pressed.y + 10});
             AppScreenHarness::MoveTo(dropped);
         }},
        {"the tag dragged, Undo held back",
         [&] { return tag->IsMoved() && Measure::MMouseMeasureEdit::AnyDragInProgress() && !undoOffered(); },
         [&] {
             XSetInputFocus(observer, other, RevertToParent, CurrentTime);
             XFlush(observer);
         }},
        {"the drag ended as one step with the button still down, Undo offered",
         [&] { return !Measure::MMouseMeasureEdit::AnyDragInProgress() && UndoSteps() == before + 1 && undoOffered(); },
         [&] {
             EXPECT_TRUE(tag->IsMoved());
             EXPECT_EQ(LastKind(), 151);
             AppScreenHarness::Button(dropped, false);
         }},
        {"the late release added nothing",
         [&] {
             harness.Settle();
             return true;
         },
         [&] {
             EXPECT_EQ(UndoSteps(), before + 1);
             EXPECT_TRUE(tag->IsMoved());
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the tag beside the cube's centre again",
         [&] { return !tag->IsMoved() && UndoSteps() == before; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 32850, 0); }},
        {"the tags gone", [&] { return !cubeTag() && !Measure::GetPartTagDisplay().Any(); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (steps " << UndoSteps() - before << ", held "
                               << Measure::MMouseMeasureEdit::AnyDragInProgress() << ")";
    if (!stuck.empty())
        AppScreenHarness::Button(dropped, false);
    XDestroyWindow(observer, other);
    XSync(observer, False);
    AppScreenHarness::FocusOnScreen(frame);
}

// Delete all (1065) on the distance page as a person presses it: once asked not to be asked,
// the scene's distances go at once, and the keyboard is back on the view for the next pick.
TEST_F(MeasureScreenTest, DeleteAllOnThePageHandsTheKeyboardBackToTheView)
{
    AppScreenHarness& harness = *this->harness;
    CPreferenceChapter* chapter = CPreferencesRP::GetInstance()->FindChapterPath(L"Module_Settings/MiniCorvan");
    auto* neverAsk =
        chapter ? dynamic_cast<CPreferencesElementSimpleRP<bool>*>(chapter->FindElement(L"delete_all_measurements"))
                : nullptr;
    ASSERT_NE(neverAsk, nullptr);
    const bool asked = neverAsk->GetValue();
    neverAsk->SetValue(true);
    const auto distances = [] {
        size_t n = 0;
        for (Measure::RPMeasurement* m : ItemsOfActiveSet<Measure::RPMeasurement>())
            n += Measure::IsAnnotationItem(*m) ? 0 : 1;
        return n;
    };
    Measure::CToolPageMeasureDistance* page = nullptr;
    HWND button = nullptr;
    POINT pressed{};
    unsigned long posted = 0;
    const auto openPage = [&] { posted = PostPageCommand(harness, frame, Measure::CToolPageMeasureDistance::kName, 38285); };
    const std::string stuck = harness.Run({
        {"the parts loaded",
         CubeLoaded,
         [&] {
             CorvanCore::DataSet* set = ActiveSet();
             auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
             auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(10, 0, 0));
             for (Measure::IMeasurementFeature* f : {static_cast<Measure::IMeasurementFeature*>(from),
                                                     static_cast<Measure::IMeasurementFeature*>(to)})
                 set->GetDatabase()->MoveItemToDataSet(set, f, false);
             set->GetDatabase()->MoveItemToDataSet(
                 set, Measure::MakeMeasurement(Measure::MeasurementKind::DistancePointToPoint, from, to), false);
             openPage();
         }},
        {"the distance page on the screen",
         [&] {
             page = PageOnScreen<Measure::CToolPageMeasureDistance>(harness, Measure::CToolPageMeasureDistance::kName);
             button = page ? ::GetDlgItem(page->m_hWnd, CMeasurementGroupedDockPropertyPage::kDeleteAllButton) : nullptr;
             if (button && ::IsWindowVisible(button))
                 return true;
             return OpenAgainAfterAWhile(posted, openPage);
         },
         [&] {
             ::SetFocus(button);
             pressed = Centre(AppScreenHarness::ScreenRect(button));
             // The box the page lies in may reach past the screen's edge after other tests
             // laid the frame out: a button out of reach is pressed through its window.
             if (::WindowFromPoint(pressed) == button) {
                 AppScreenHarness::MoveTo(pressed);
                 AppScreenHarness::Click(pressed);
             } else {
                 ::PostMessageW(button, BM_CLICK, 0, 0);
             }
         }},
        {"the distances gone, the keyboard on the view",
         [&] {
             HWND view = harness.Frame()->GetActiveView() ? harness.Frame()->GetActiveView()->m_hWnd : nullptr;
             return distances() == 0 && view && ::GetFocus() == view;
         },
         [] {}},
    });
    neverAsk->SetValue(asked);
    EXPECT_TRUE(stuck.empty()) << stuck << " (distances " << distances() << ", focus " << ::GetFocus() << ", button "
                               << button << " at " << pressed.x << "," << pressed.y << " under "
                               << ::WindowFromPoint(pressed) << ")";
}

// A distance picked by its label in the selection mode goes with the Delete key once the
// question is answered Yes, as one undo step that Ctrl+Z takes back.
TEST_F(MeasureScreenTest, DeleteTakesTheClickedDistanceAfterTheQuestion)
{
    AppScreenHarness& harness = *this->harness;
    CPreferenceChapter* chapter = CPreferencesRP::GetInstance()->FindChapterPath(L"Module_Settings/MiniCorvan");
    auto* neverAsk =
        chapter ? dynamic_cast<CPreferencesElementSimpleRP<bool>*>(chapter->FindElement(L"delete_annotation")) : nullptr;
    ASSERT_NE(neverAsk, nullptr);
    const bool wasNeverAsked = neverAsk->GetValue();
    neverAsk->SetValue(false);
    const std::wstring asked = LoadResourceText(Measure::kDeleteSelectedQuestion);
    ASSERT_FALSE(asked.empty());
    // The question on the screen: a window whose question text is ours.
    const auto question = [&]() -> HWND {
        struct Search {
            const std::wstring* text;
            HWND found;
        } search{&asked, nullptr};
        ::EnumWindows(
            [](HWND top, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                wchar_t shown[200] = {};
                if (HWND text = ::GetDlgItem(top, questiondialogs::kQuestionText))
                    ::GetWindowTextW(text, shown, 200);
                if (::IsWindowVisible(top) && *s->text == shown) {
                    s->found = top;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&search));
        return search.found && AppScreenHarness::Mapped(search.found) ? search.found : nullptr;
    };
    const auto held = [](Measure::RPMeasurement* m) {
        const auto items = ItemsOfActiveSet<Measure::RPMeasurement>();
        return std::find(items.begin(), items.end(), m) != items.end();
    };
    Measure::RPMeasurement* distance = nullptr;
    POINT label{};
    size_t before = 0;
    CorvanCore::Part* cube = nullptr;
    const std::string stuck = harness.Run({
        {"the cube in the selection mode",
         [&] { return CubeInTheSelectionMode(cube); },
         [&] {
             CorvanCore::IntegerBox box;
             Cube(box);
             const double y = (box.v[2] + box.v[3]) / 2.0, z = (box.v[4] + box.v[5]) / 2.0;
             CorvanCore::DataSet* set = ActiveSet();
             auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(box.v[0], y, z));
             auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(box.v[1], y, z));
             for (Measure::IMeasurementFeature* f : {static_cast<Measure::IMeasurementFeature*>(from),
                                                     static_cast<Measure::IMeasurementFeature*>(to)})
                 set->GetDatabase()->MoveItemToDataSet(set, f, false);
             distance = Measure::MakeMeasurement(Measure::MeasurementKind::DistancePointToPoint, from, to);
             set->GetDatabase()->MoveItemToDataSet(set, distance, false);
             const Measure::RPCoordinateSystem system(set->GetViewPoint());
             Measure::MPoint grip;
             ASSERT_TRUE(distance->GetDrawing()->GetHandlePosition(2, grip, &system));
             label = POINT{LONG(std::lround(grip.x)), LONG(std::lround(grip.y))};
             ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &label);
             harness.Frame()->GetActiveView()->Invalidate();
             AppScreenHarness::MoveTo(label);
             AppScreenHarness::Click(label);
         }},
        {"the distance selected by its label", [&] { return distance->selected; },
         [&] {
             before = UndoSteps();
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_Delete);
         }},
        {"the question on the screen", [&] { return question() != nullptr; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(question(), IDOK)))); }},
        {"the distance gone as one step",
         [&] { return !held(distance) && !question() && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 151);
             AppScreenHarness::FocusOnScreen(frame);
             AppScreenHarness::Key(XK_z, {XK_Control_L});
         }},
        {"undone: the distance back", [&] { return held(distance) && UndoSteps() == before; }, [] {}},
    });
    neverAsk->SetValue(wasNeverAsked);
    EXPECT_TRUE(stuck.empty()) << stuck << " (label at " << label.x << "," << label.y << ", question "
                               << question() << ", steps " << UndoSteps() - before << ")";
    if (HWND open = question())
        ::PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    Measure::DeselectAllMeasurements(*ActiveSet(), false);
}


// The largest part of the active data set: the block the cube stands in.
CorvanCore::Part* Block()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ActiveSet());
    CorvanCore::Part* best = nullptr;
    double volume = 0;
    for (CorvanCore::Part* part : parts) {
        const CorvanCore::IntegerBox b = CorvanCore::GetBoundingBoxOfParts({part});
        const double v = (double(b[1]) - b[0]) * (double(b[3]) - b[2]) * (double(b[5]) - b[4]);
        if (!best || v > volume) {
            best = part;
            volume = v;
        }
    }
    return best;
}

// Two points of the block's top face on its half away from the cube, where the view shows
// them: clicked there the distance lies on the block alone.
bool PointsOnTheBlocksTop(AppScreenHarness& harness, CorvanCore::Part* block, POINT (&points)[2])
{
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(harness.Frame()->GetActiveView());
    if (!view || !block)
        return false;
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts({block});
    const MMTransformMatrix toWindow = view->GetViewTransformation();
    const double width = double(box[1]) - box[0], depth = double(box[3]) - box[2];
    const double xs[2] = {box[0] + 0.5 * width, box[0] + 0.9 * width};
    for (int i = 0; i < 2; ++i) {
        MMPoint3d<double> at;
        toWindow.Transform(at, MMPoint3d<double>(xs[i], box[2] + 0.25 * depth, box[5]), false);
        points[i] = POINT{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
        ::ClientToScreen(harness.Frame()->GetActiveView()->m_hWnd, &points[i]);
    }
    return true;
}

// Rescale's pick button: on the match page the main window is handed over while the modal
// dialog waits; the distance measured on the block with the mouse there becomes the
// reference, and twice its length typed doubles the block as one step of kind 42. Undo takes
// back the rescale and the measurement.
TEST_F(MeasureScreenTest, RescaleTakesADistanceMeasuredWithTheMouseWhileItWaits)
{
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Part* block = nullptr;
    std::vector<CorvanCore::Part*> wereSelected;
    HWND dialog = nullptr;
    POINT corners[2]{};
    RECT opened{};
    std::chrono::steady_clock::time_point movedAt;
    size_t before = 0, measurements = 0;
    double width = 0;
    unsigned long posted = 0, cornersSeen = 0;
    const auto mouse = [] { return CorvanCore::IMouseManager::GetInstance(); };
    const auto widthOf = app_screen::PartWidth;
    const auto control = [&](UINT id) { return app_screen::RescaleControl(dialog, id); };
    const auto openPage = [&] { posted = PostPageCommand(harness, frame, Measure::CToolPageMeasureDistance::kName, 38285); };
    const std::string stuck = harness.Run({
        {"the block in the selection mode", [&] { return CubeInTheSelectionMode(block) && (block = Block()) != nullptr; },
         [&] {
             std::vector<CorvanCore::Part*> parts;
             CorvanCore::CollectPartsOfDataSet(parts, ActiveSet());
             for (CorvanCore::Part* p : parts) {
                 if (p->IsSelected())
                     wereSelected.push_back(p);
                 p->SetSelected(p == block);
             }
             width = widthOf(block);
             ::PostMessageW(frame, WM_COMMAND, 32778, 0); // Tools.Rescale
         }},
        {"the rescale dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Rescale");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             // It opens centred over the block: put aside to the frame's corner, as a person
             // drags it to reach the block's corners.
             ::GetWindowRect(dialog, &opened);
             POINT corner{0, 0};
             ::ClientToScreen(frame, &corner);
             ::SetWindowPos(dialog, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             movedAt = std::chrono::steady_clock::now();
         }},
        {"the dialog at its new place",
         // The move reaches the display on the program's own connection, the click on the
         // test's: a click sent at once could land where the dialog was.
         [&] { return std::chrono::steady_clock::now() - movedAt > std::chrono::milliseconds(500); },
         [&] { app_screen::ClickRescaleTab(dialog, CDlgRescale::kMatchPage); }},
        {"the match page shown",
         [&] { return ::IsWindowVisible(::GetParent(control(CDlgRescale::kMatchPick))) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(CDlgRescale::kMatchPick)))); }},
        {"the main window handed over", [&] { return ::IsWindowEnabled(frame) != FALSE; }, [&] { openPage(); }},
        {"the distance mode running under the waiting dialog",
         [&] {
             if (PageOnScreen<Measure::CToolPageMeasureDistance>(harness, Measure::CToolPageMeasureDistance::kName) &&
                 mouse()->IsModeActive(33))
                 return true;
             return OpenAgainAfterAWhile(posted, openPage);
         },
         [&] {
             // From point to point, whatever an earlier measurement chose on the page.
             auto* page = PageOnScreen<Measure::CToolPageMeasureDistance>(harness, Measure::CToolPageMeasureDistance::kName);
             page->ChooseFirst(Measure::CToolPageMeasureDistance::ITEM_POINT);
             page->ChooseSecond(Measure::CToolPageMeasureDistance::ITEM_POINT);
             cornersSeen = ::GetTickCount();
         }},
        {"the corners standing where the view shows them",
         [&] {
             POINT now[2]{};
             return PointsOnTheBlocksTop(harness, block, now) && StandingStill(now, corners, cornersSeen);
         },
         [&] {
             before = UndoSteps();
             measurements = Measurements();
             AppScreenHarness::MoveTo(corners[0]);
         }},
        {"the first corner under the cursor", [] { return true; }, [&] { AppScreenHarness::Click(corners[0]); }},
        {"the first corner fixed", [] { return InState(Measure::MMouseMeasureDistance::WAIT_SECOND); },
         [&] {
             AppScreenHarness::MoveTo(corners[1]);
             AppScreenHarness::Click(corners[1]);
         }},
        {"the second corner fixed or the distance added",
         [&] { return InState(Measure::MMouseMeasureDistance::WAIT_LABEL) || Measurements() > measurements; },
         [&] {
             if (Measurements() == measurements) {
                 const POINT label{(corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2 - 40};
                 AppScreenHarness::MoveTo(label);
                 AppScreenHarness::Click(label);
             }
         }},
        {"the measured length taken, the main window given back, the target open",
         [&] {
             return Measurements() == measurements + 1 && !::IsWindowEnabled(frame) &&
                    ::IsWindowEnabled(control(CDlgRescale::kMatchTarget));
         },
         [&] {
             // Twice the reference the page shows ("8.000 mm"), typed.
             wchar_t text[64] = {};
             ::GetWindowTextW(control(CDlgRescale::kMatchReference), text, 64);
             const double reference = std::wcstod(text, nullptr);
             EXPECT_GT(reference, 0.0) << "no reference shown";
             char typed[32] = {};
             std::snprintf(typed, sizeof typed, "%.3f", 2 * reference);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(CDlgRescale::kMatchTarget))));
             for (const char* c = typed; *c; ++c)
                 AppScreenHarness::Key(*c == '.' ? XK_period : XK_0 + (*c - '0'));
         }},
        {"a factor of 2 on the factor page",
         [&] { return std::abs(std::wcstod(app_screen::RescaleFactorX(dialog).c_str(), nullptr) - 2.0) < 1e-3; },
         [&] {
             // Back where it opened, so that the place the dialog remembers stays its first one.
             ::SetWindowPos(dialog, nullptr, opened.left, opened.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             movedAt = std::chrono::steady_clock::now();
         }},
        {"the dialog back at its place", // as after the first move
         [&] { return std::chrono::steady_clock::now() - movedAt > std::chrono::milliseconds(500); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"one rescale step doubling the block",
         [&] { return UndoSteps() == before + 2 && !::IsWindow(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 42);
             // The reference is typed as shown, to a thousandth of a millimetre.
             EXPECT_NEAR(widthOf(block), 2 * width, 2 * width * 1e-4);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the rescale undone", [&] { return UndoSteps() == before + 1 && std::abs(widthOf(block) - width) < 2.0; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57643, 0); }},
        {"the measurement undone", [&] { return UndoSteps() == before && Measurements() == measurements; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (dialog " << dialog << ", frame enabled " << ::IsWindowEnabled(frame)
                               << ", mode " << (mouse() ? mouse()->GetActiveModeIndex() : -2) << ", measurements "
                               << Measurements() - measurements << ", steps " << UndoSteps() - before << ", target "
                               << ::IsWindowEnabled(control(CDlgRescale::kMatchTarget)) << ")";
    if (dialog && ::IsWindow(dialog))
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    if (mouse()->IsModeActive(33))
        mouse()->PopMode(true);
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ActiveSet());
    for (CorvanCore::Part* p : parts)
        p->SetSelected(std::find(wereSelected.begin(), wereSelected.end(), p) != wereSelected.end());
}

} // namespace
