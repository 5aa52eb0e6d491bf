// The label command (33508) as a person reaches it: seen from the top, the window opens over
// the selected parts, text typed into its text page becomes the label's outline, drawn over
// the view, and OK with a depth of 1 mm raises the label out of the block by exactly that
// depth as one undo step of kind 126; undo takes it back. On a sphere the label follows the
// curved surface: the result stays closed, every new point lies within the depth of it, and
// the ticked colour is on the label's faces. A label wider than the small block it is put on
// is drawn red where it leaves the block, and OK asks first: No keeps the window and the
// block, Yes places it.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/LabelData.h"
#include "guicontrols/drawing/MLogFont.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/creation/CreatePartShapes.h"
#include "ui/mainframe/MainFrame.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "tools/modification/marking/LabelDialog.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/elements/PreferenceLookup.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::Step;
using app_screen::UndoSteps;

namespace {

// The label is raised towards the viewer, and the cases look at it from the top, the parts
// fitted in the view: the label comes in the view's middle, and over no part the tool refuses
// it. The cases after these meet the view the program starts with again.
class LabelToolScreenTest : public app_screen::SharedRunTest {
protected:
    static constexpr UINT kTopView = 32790, kFitView = 32813, kStartView = 32792;

    void SetUp() override
    {
        app_screen::SharedRunTest::SetUp();
        if (frame) {
            PostMessageW(frame, WM_COMMAND, kTopView, 0);
            PostMessageW(frame, WM_COMMAND, kFitView, 0);
        }
    }

    void TearDown() override
    {
        if (frame)
            PostMessageW(frame, WM_COMMAND, kStartView, 0);
        app_screen::SharedRunTest::TearDown();
    }
};

HWND LabelWindowShown()
{
    CDlgLabelTool* tool = CDlgLabelTool::Instance();
    return tool && tool->m_hWnd && IsWindowVisible(tool->m_hWnd) && AppScreenHarness::Mapped(tool->m_hWnd)
               ? tool->m_hWnd
               : nullptr;
}

// The shown control of the id on the window or on one of its pages.
HWND Control(HWND window, UINT id)
{
    if (HWND own = GetDlgItem(window, int(id)); own && IsWindowVisible(own))
        return own;
    struct Find {
        UINT id;
        HWND found = nullptr;
    } find{id};
    EnumChildWindows(
        window,
        [](HWND w, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            HWND item = GetDlgItem(w, int(f->id));
            if (item && IsWindowVisible(w) && IsWindowVisible(item)) {
                f->found = item;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&find));
    return find.found;
}

void ClickOn(HWND w) { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(w))); }

// Into the focused field: `first`, `erase` backspaces, then the keys (letters as capitals).
void TypeOverTheField(unsigned long first, int erase, std::initializer_list<unsigned long> keys)
{
    if (first != XK_BackSpace)
        AppScreenHarness::Key(first);
    for (int i = 0; i < erase; ++i)
        AppScreenHarness::Key(XK_BackSpace);
    for (unsigned long key : keys)
        if (key >= XK_A && key <= XK_Z)
            AppScreenHarness::Key(key, {XK_Shift_L});
        else
            AppScreenHarness::Key(key);
}

double HighestTop()
{
    double top = -1e300;
    for (CorvanCore::Part* part : ModificationTools::SelectedParts())
        top = std::max(top, part->GetStl()->GetBoundingBoxMaxZ());
    return top;
}

MLabelData& Label() { return CCorvanDoc::GetCurrent()->GetLabelData(); }

TEST_F(LabelToolScreenTest, TypedTextIsDrawnOverTheViewAndOkRaisesItByTheDepth)
{
    HWND tool = nullptr;
    size_t before = 0;
    double top = 0;
    int whiteBefore = 0;
    RECT view{};
    LONG aside = 0;
    int lastWhite = -1;
    std::vector<Step> steps = {
        {"no label window yet", [] { return LabelWindowShown() == nullptr; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             // Nothing is marked: the tool says so and opens all the same.
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDOK});
             PostMessageW(frame, WM_COMMAND, 33508, 0); // Tools.Label
         }},
        {"the label window with its text page",
         [&] {
             tool = LabelWindowShown();
             return tool && Control(tool, CDlgLabelTool::kText) && Control(tool, CDlgLabelTool::kDepth);
         },
         [&] {
             // Menus and later questions go to the screen again.
             hvn::win::Prompter::ClearScript();
             const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
             ASSERT_EQ(asked.size(), 1u);
             EXPECT_NE(asked[0].text.find(L"marked"), std::wstring::npos);
             before = UndoSteps();
             top = HighestTop();
             ASSERT_FALSE(Label().textOutline.head) << "the window opens on an empty label";
             // The window opens over the middle of the view, where the label is drawn: it is
             // moved to the view's right, as a person would, and the view left of it is watched.
             view = AppScreenHarness::ScreenRect(harness->Frame()->GetActiveView()->m_hWnd);
             const RECT window = AppScreenHarness::ScreenRect(tool);
             aside = (view.left + view.right) / 2 + 120;
             ::SetWindowPos(tool, nullptr, aside, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             view.right = aside;
         }},
        {"the label window beside the middle of the view, shown there",
         [&] {
             // Moved, the view drawn again where the window was, and the screen there settled.
             HWND viewWindow = harness->Frame()->GetActiveView()->m_hWnd;
             RECT update{};
             const int white = AppScreenHarness::CountPixels(view, RGB(255, 255, 255));
             const bool settled = AppScreenHarness::ScreenRect(tool).left == aside &&
                                  !::GetUpdateRect(viewWindow, &update, FALSE) && white == lastWhite;
             lastWhite = white;
             return settled;
         },
         [&] {
             whiteBefore = AppScreenHarness::CountPixels(view, RGB(255, 255, 255));
             ClickOn(Control(tool, CDlgLabelTool::kText));
         }},
        {"the text edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kText); },
         [] { TypeOverTheField(XK_BackSpace, 20, {XK_H, XK_I}); }},
        {"the typed text as the outline, drawn white over the view",
         [&] {
             return Label().Lines() == std::vector<std::wstring>{L"HI"} && Label().textOutline.head &&
                    AppScreenHarness::CountPixels(view, RGB(255, 255, 255)) > whiteBefore + 20;
         },
         [&] { ClickOn(Control(tool, CDlgLabelTool::kDepth)); }},
        {"the depth edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kDepth); },
         [&] {
             TypeOverTheField(XK_End, 12, {XK_1});
             ClickOn(Control(tool, IDOK));
         }},
        {"one label step, the window closed",
         [&] { return LabelWindowShown() == nullptr && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 126);
             // 1 mm in internal units, towards the viewer: up from the block's top.
             EXPECT_DOUBLE_EQ(HighestTop(), top + 10000);
             EXPECT_FALSE(Label().textOutline.head) << "OK clears the label";
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the label undone", [&] { return UndoSteps() == before && HighestTop() == top; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
    };
    EXPECT_EQ(harness->Run(steps, 20), "");
    hvn::win::Prompter::ClearScript();
}

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* db = TheDatabase(); db && db->GetActiveDataSet())
        for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                part->GetStl() ? parts.push_back(part) : void();
    return parts;
}

// Every edge is met by one triangle running it the other way.
bool ClosedAndOriented(MStlBase& mesh)
{
    bool closed = mesh.CountTriangles() > 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            closed = closed && t->GetConsistentNeighbourAcrossEdge(k) != nullptr;
    });
    return closed;
}

// A body of `shape` (sizes in mm) centred over the middle of the parts' top, `lift` mm above
// it, alone selected; then the label command, its question on nothing marked answered. The
// top's middle (internal units) into `centre`.
CorvanCore::Part* LabelToolOnABodyOverTheTop(CreatePart::Parameters shape, const wchar_t* name, double lift,
                                             double centre[3], HWND frame)
{
    constexpr double kMm = 10000;
    double lo[2] = {1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (CorvanCore::Part* part : ActiveParts()) {
        MStlBase& m = *part->GetStl();
        lo[0] = std::min(lo[0], m.GetBoundingBoxMinX()), hi[0] = std::max(hi[0], m.GetBoundingBoxMaxX());
        lo[1] = std::min(lo[1], m.GetBoundingBoxMinY()), hi[1] = std::max(hi[1], m.GetBoundingBoxMaxY());
        hi[2] = std::max(hi[2], m.GetBoundingBoxMaxZ());
        part->SetSelected(false);
    }
    centre[0] = (lo[0] + hi[0]) / 2, centre[1] = (lo[1] + hi[1]) / 2, centre[2] = hi[2];
    for (int a = 0; a < 3; ++a)
        shape.centre[a] = float(centre[a] / kMm + (a == 2 ? lift : 0));
    auto* body = new CorvanCore::Part(CreatePart::BuildBody(shape, kMm).release());
    body->SetName(name);
    TheDatabase()->MoveItemToDataSet(TheDatabase()->GetActiveDataSet(), body, false);
    body->SetSelected(true);
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDOK}); // nothing marked
    PostMessageW(frame, WM_COMMAND, 33508, 0); // Tools.Label
    return body;
}

TEST_F(LabelToolScreenTest, ALabelOnASphereFollowsItsCurvedSurface)
{
    constexpr double kMm = 10000, r = 10 * kMm, depth = kMm, tolerance = 0.05 * kMm;
    CorvanCore::Part* sphere = nullptr;
    double centre[3] = {0, 0, 0};
    HWND tool = nullptr;
    size_t before = 0;
    std::vector<Step> steps = {
        {"no label window yet", [] { return LabelWindowShown() == nullptr && TheDatabase() != nullptr; },
         [&] {
             // A sphere on the middle of the block's top, where the label comes, alone selected.
             CreatePart::Parameters ball;
             ball.type = 5;
             ball.values[0] = 10;   // radius, mm
             ball.values[1] = 0.01f; // tolerance, mm
             sphere = LabelToolOnABodyOverTheTop(ball, L"labelled sphere", 0, centre, frame);
         }},
        {"the label window",
         [&] {
             tool = LabelWindowShown();
             return tool && Control(tool, CDlgLabelTool::kText);
         },
         [&] {
             hvn::win::Prompter::ClearScript();
             before = UndoSteps();
             ClickOn(Control(tool, CDlgLabelTool::kText));
         }},
        {"the text edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kText); },
         [] { TypeOverTheField(XK_BackSpace, 20, {XK_H, XK_I}); }},
        {"the outline made", [&] { return Label().Lines() == std::vector<std::wstring>{L"HI"}; },
         [&] { ClickOn(Control(tool, CDlgLabelTool::kDepth)); }},
        {"the depth edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kDepth); },
         [&] {
             TypeOverTheField(XK_End, 12, {XK_1});
             if (IsDlgButtonChecked(tool, int(CDlgLabelTool::kColour)) != BST_CHECKED)
                 ClickOn(Control(tool, CDlgLabelTool::kColour));
             ClickOn(Control(tool, IDOK));
         }},
        {"the sphere labelled", [&] { return LabelWindowShown() == nullptr && UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), 126);
             MStlBase& mesh = *sphere->GetStl();
             EXPECT_TRUE(ClosedAndOriented(mesh));
             // A flat label at the top's height would stand further off the sphere at its
             // sides than the depth.
             double farthest = 0;
             size_t raised = 0;
             for (const MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
                 const double off = std::sqrt(std::pow(p->x - centre[0], 2) + std::pow(p->y - centre[1], 2) +
                                              std::pow(p->z - centre[2], 2));
                 farthest = std::max(farthest, off);
                 raised += off > r + tolerance;
             }
             EXPECT_LT(farthest, r + depth + tolerance);
             EXPECT_GT(farthest, r + depth - tolerance);
             EXPECT_GT(raised, 20u);
             // Coloured: the label's faces carry the colour button's colour.
             size_t coloured = 0;
             const uint32_t colour = Label().color & 0xFFFFFFu;
             mesh.ForEachTriangle([&](MStlTriangle* t) { coloured += t->HasColor() && t->GetColorRGB() == colour; });
             EXPECT_GT(coloured, 20u);
             // OK keeps the label's font in its settings for the next opening.
             const auto* font = PreferenceSimple<MFontMillimeters>(CDlgLabelTool::kChapter, L"font");
             ASSERT_TRUE(font);
             EXPECT_EQ(std::wstring(font->GetValue().GetLogFont().lfFaceName), std::wstring(Label().font.lfFaceName));
             EXPECT_NE(Label().font.lfFaceName[0], 0);
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the label undone", [&] { return UndoSteps() == before; },
         [&] {
             TheDatabase()->RemoveItem(sphere, false);
             sphere = nullptr;
         }},
    };
    EXPECT_EQ(harness->Run(steps, 20), "");
    hvn::win::Prompter::ClearScript();
}

TEST_F(LabelToolScreenTest, ALabelWiderThanItsFaceIsDrawnRedThereAndAsksBeforeItIsPlaced)
{
    constexpr double kMm = 10000;
    CorvanCore::Part* block = nullptr;
    HWND tool = nullptr;
    size_t before = 0;
    RECT view{};
    int redBefore = 0;
    std::vector<Step> steps = {
        {"no label window yet", [] { return LabelWindowShown() == nullptr && TheDatabase() != nullptr; },
         [&] {
             // A 2 mm block on the middle of the parts' top, where the label comes, alone
             // selected: its top is the label's face.
             CreatePart::Parameters box;
             box.type = 0;
             box.values[0] = box.values[1] = box.values[2] = 2; // mm
             double centre[3];
             block = LabelToolOnABodyOverTheTop(box, L"small block", 1, centre, frame);
         }},
        {"the label window",
         [&] {
             tool = LabelWindowShown();
             return tool && Control(tool, CDlgLabelTool::kText);
         },
         [&] {
             hvn::win::Prompter::ClearScript();
             before = UndoSteps();
             // The window is moved off the view's middle, where the label is drawn.
             view = AppScreenHarness::ScreenRect(harness->Frame()->GetActiveView()->m_hWnd);
             const LONG aside = (view.left + view.right) / 2 + 160;
             const RECT window = AppScreenHarness::ScreenRect(tool);
             ::SetWindowPos(tool, nullptr, aside, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             view.right = aside;
             redBefore = AppScreenHarness::CountPixels(view, RGB(255, 0, 0));
             ClickOn(Control(tool, CDlgLabelTool::kText));
         }},
        {"the text edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kText); },
         [] { TypeOverTheField(XK_BackSpace, 20, {XK_W, XK_I, XK_D, XK_E}); }},
        {"the outline drawn red where it leaves the block",
         [&] {
             return Label().Lines() == std::vector<std::wstring>{L"WIDE"} && Label().pointsBesideFace > 0 &&
                    AppScreenHarness::CountPixels(view, RGB(255, 0, 0)) > redBefore + 20;
         },
         [&] {
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDNO});
             ClickOn(Control(tool, IDOK));
         }},
        {"asked, and No keeps the window and the block as they were",
         [&] { return hvn::win::Prompter::Log().size() == 1u; },
         [&] {
             EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"beyond its face"), std::wstring::npos);
             EXPECT_EQ(LabelWindowShown(), tool);
             EXPECT_EQ(UndoSteps(), before);
             EXPECT_EQ(block->GetStl()->GetBoundingBoxMaxZ() - block->GetStl()->GetBoundingBoxMinZ(), 2 * kMm);
             hvn::win::Prompter::ClearLog();
             hvn::win::Prompter::Script({IDYES});
             ClickOn(Control(tool, IDOK));
         }},
        {"Yes places the label", [&] { return LabelWindowShown() == nullptr && UndoSteps() == before + 1; },
         [&] {
             hvn::win::Prompter::ClearScript();
             EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
             EXPECT_EQ(LastKind(), 126);
             EXPECT_FALSE(Label().faceTest) << "the closed window leaves no face test behind";
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the label undone", [&] { return UndoSteps() == before; },
         [&] {
             TheDatabase()->RemoveItem(block, false);
             block = nullptr;
         }},
    };
    EXPECT_EQ(harness->Run(steps, 20), "");
    hvn::win::Prompter::ClearScript();
}

} // namespace
