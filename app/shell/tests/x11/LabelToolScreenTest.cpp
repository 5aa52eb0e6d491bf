// The label command (33508) as a person reaches it: seen from the top, the window opens over
// the selected parts, text typed into its text page becomes the label's outline, drawn over
// the view, and OK with a depth of 1 mm raises the label out of the block by exactly that
// depth as one undo step of kind 126; undo takes it back.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/LabelData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "ui/mainframe/MainFrame.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "tools/modification/LabelDialog.h"
#include "tools/modification/ToolSupport.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::Step;
using app_screen::UndoSteps;

namespace {

class LabelToolScreenTest : public app_screen::SharedRunTest {};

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
    std::vector<Step> steps = {
        {"no label window yet", [] { return LabelWindowShown() == nullptr; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 32790, 0); // the top view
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
             view = AppScreenHarness::ScreenRect(harness->Frame()->GetActiveView()->m_hWnd);
             whiteBefore = AppScreenHarness::CountPixels(view, RGB(255, 255, 255));
             ASSERT_FALSE(Label().textOutline.head) << "the window opens on an empty label";
             HWND edit = Control(tool, CDlgLabelTool::kText);
             ClickOn(edit);
         }},
        {"the text edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kText); },
         [&] {
             for (int i = 0; i < 20; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_H, {XK_Shift_L});
             AppScreenHarness::Key(XK_I, {XK_Shift_L});
         }},
        {"the typed text as the outline, drawn white over the view",
         [&] {
             return Label().Lines() == std::vector<std::wstring>{L"HI"} && Label().textOutline.head &&
                    AppScreenHarness::CountPixels(view, RGB(255, 255, 255)) > whiteBefore + 20;
         },
         [&] { ClickOn(Control(tool, CDlgLabelTool::kDepth)); }},
        {"the depth edit focused", [&] { return GetFocus() == Control(tool, CDlgLabelTool::kDepth); },
         [&] {
             AppScreenHarness::Key(XK_End);
             for (int i = 0; i < 12; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_1);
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

} // namespace
