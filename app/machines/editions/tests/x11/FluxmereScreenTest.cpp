// The Fluxmere aspect-ratio analysis on a real screen (a private Xvfb): the document's command
// opens its dialog, a click on the colour switch greys the colour button, a ratio too small is
// refused with the dialog kept, and OK after a sound ratio runs the analysis as one undo step.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "../../../../document/tests/DocumentFixture.h"
#include "machines/editions/fluxmere/SliverAnalysis.h"
#include "machines/editions/fluxmere/DesignLink.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

using Dlg = CDlgFluxmereSliverAnalysis;

HWND AnalysisDialog() { return ::FindWindowW(nullptr, L"Aspect Ratio Analysis"); }
// The refusal: a message box under the program's name.
HWND Refusal() { return ::FindWindowW(nullptr, L"DocumentTest"); }

void ClickControl(HWND dialog, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::function<void()> g_tick;

class FluxmereScreen : public doctest_support::DocumentTest {};

} // namespace

TEST_F(FluxmereScreen, TheCommandOpensTheDialogWhoseSwitchGreysTheColourAndWhoseOkRunsTheAnalysis)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    CPreferencesRP preferences;
    Fluxmere::RegisterFluxmereCommands();
    CorvanCore::Part* part = Import("gem.stl", 0);
    ASSERT_NE(part, nullptr);
    part->SetSelected(true);
    const size_t stepsBefore = manager.GetUndoList().size();

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    winApp.m_pMainWnd = &owner;

    int step = 0, stuckAt = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool colourOnAtStart = false, colourOffAfterClick = true, refusedKeptOpen = false;
    g_tick = [&] {
        HWND dialog = AnalysisDialog();
        if (step > 0 && std::chrono::steady_clock::now() > deadline) {
            // The dialog's own loop runs under this tick: it is ended here, not by the outer wait.
            stuckAt = step;
            step = 100;
            if (HWND refusal = Refusal())
                ::EndDialog(refusal, IDOK);
            if (dialog)
                ::EndDialog(dialog, IDCANCEL);
        } else if (step == 0) {
            step = 1;
            // What the frame routes to the document for the toolbar button and the menu item.
            document->OnCmdMsg(Fluxmere::kSliverAnalysisCommand, int(CN_COMMAND), nullptr, nullptr);
            // Back once the dialog ended: after the sound ratio's OK, or too early.
            step = step == 5 ? 7 : -1;
        } else if (step == 1 && dialog && x11_test::Mapped(dialog)) {
            colourOnAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, int(Dlg::kColour))) != FALSE;
            ClickControl(dialog, int(Dlg::kUseColour));
            step = 2;
        } else if (step == 2 && !::IsWindowEnabled(::GetDlgItem(dialog, int(Dlg::kColour)))) {
            colourOffAfterClick = false;
            ::SetDlgItemTextW(dialog, int(Dlg::kRatio), L"1.15");
            ClickControl(dialog, IDOK);
            step = 3;
        } else if (step == 3 && Refusal() && x11_test::Mapped(Refusal())) {
            ClickControl(Refusal(), IDOK);
            step = 4;
        } else if (step == 4 && !Refusal() && dialog && ::IsWindowVisible(dialog)) {
            refusedKeptOpen = true;
            ::SetDlgItemTextW(dialog, int(Dlg::kRatio), L"1.1501");
            ClickControl(dialog, IDOK);
            step = 5;
        }
    };
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 94, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_tick)
            g_tick();
    });
    x11_test::PumpUntil([&] { return step == 7 || step == -1 || step == 100; });
    ::KillTimer(owner.m_hWnd, timer);
    g_tick = nullptr;
    if (HWND refusal = Refusal())
        ::EndDialog(refusal, IDOK);
    if (HWND dialog = AnalysisDialog())
        ::EndDialog(dialog, IDCANCEL);
    winApp.m_pMainWnd = nullptr;
    owner.DestroyWindow();
    for (unsigned id : {Fluxmere::kSliverAnalysisCommand, Fluxmere::kDesignLinkImportCommand})
        DocumentHooks::GetToolPageCommand(id) = {};

    EXPECT_EQ(step, 7) << "stopped at step " << stuckAt;
    EXPECT_TRUE(colourOnAtStart);
    EXPECT_FALSE(colourOffAfterClick) << "the click on the switch greys the colour";
    EXPECT_TRUE(refusedKeptOpen);
    EXPECT_EQ(manager.GetUndoList().size(), stepsBefore + 1);
    EXPECT_FLOAT_EQ(CorvanCore::GetPreference<float>(Dlg::kChapter, kSliverThresholdKey, 0.0f), 1.1501f);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Dlg::kChapter, L"is_color_used", 1), 0);
}
