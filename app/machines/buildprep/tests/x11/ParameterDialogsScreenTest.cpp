// The slice preview's two parameter dialogs on a real screen (a private Xvfb), worked by
// XTest clicks: the Divazoz Odire dialog opens on the default set, a click on another set
// shows its values and Default makes it the default; the Zuduv dialog's second tab switches
// to height zones, whose fields then take input, and OK stores the choice.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "../../../../document/tests/DocumentFixture.h"
#include "common/MUserUnit.h"
#include "machines/buildprep/preparation/DivazozOdireDialog.h"
#include "machines/buildprep/preparation/ZuduvSlicerDialog.h"
#include "model/scene/core/IPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

// For rectangles that a control reports about its own items, such as a list row or a tab: they are
// in client coordinates and are mapped to the screen before the click.
void ClickAt(HWND window, RECT r)
{
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// For whole controls, whose window rectangle is already on the screen. GetDlgItem finds direct
// children only, so a control on a tab page needs the page as `dialog`, not the outer window.
void ClickControl(HWND dialog, UINT id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, int(id)), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Reads at most 63 characters. The buffer starts out zeroed, so a control that is not there gives
// an empty text.
std::wstring ItemText(HWND dialog, UINT id)
{
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(id)), text, 64);
    return text;
}

// Runs the dialog modally while `step` drives it from a timer; false when it got stuck.
bool RunDriven(CDialog& dialog, const std::function<bool(HWND)>& step)
{
    // The owner carries the timer, since the dialog has no window until DoModal creates one.
    CWnd owner;
    if (!owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0))
        return false;
    bool stuck = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Static so that the callback, which may not capture anything to serve as a plain function
    // pointer, can reach it. It refers to locals of this call and is emptied before they go, so
    // two runs must not overlap.
    static std::function<void()> tick;
    tick = [&] {
        // Null until DoModal has created the window and again once it is destroyed; ticks outside
        // that time do nothing.
        HWND shown = dialog.m_hWnd;
        if (!shown)
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            // Noted before the dialog is ended, as ending it looks like an ordinary cancel and the
            // flag is what makes the function return false.
            stuck = true;
            ::EndDialog(shown, IDCANCEL);
            return;
        }
        // Steps work with real clicks, so they wait until the X server shows the window.
        if (x11_test::Mapped(shown))
            step(shown);
    };
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 93, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (tick)
            tick();
    });
    dialog.DoModal();
    ::KillTimer(owner.m_hWnd, timer);
    tick = nullptr;
    owner.DestroyWindow();
    return !stuck;
}

class ParameterDialogsScreen : public doctest_support::DocumentTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        hvn::win::ResetInputState();
        hvn::win::Prompter::SetResponder(nullptr);
        // The unit is shared by the whole process and decides the texts in the fields, so it is
        // fixed here before values such as "0.05" are compared.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
};

TEST_F(ParameterDialogsScreen, TheDivazozOdireDialogShowsTheClickedSetAndMakesItTheDefault)
{
    CPreferencesRP preferences;
    testsupport::TempFolder temp{"clp-screen-"};
    const std::wstring folder = hvn::win::Utf8ToWide(temp.Path()) + L"/";
    // The two sets differ in the slice thickness alone, which makes that one field enough to tell
    // which set is shown.
    for (auto [name, thickness] : {std::pair{L"Coarse", 0.2}, std::pair{L"Fine", 0.05}}) {
        buildprep::divazoz::DialogValues values = buildprep::divazoz::DefaultValues(false);
        values.sliceThickness = thickness;
        ASSERT_TRUE(buildprep::divazoz::SaveSet(folder, name, values));
    }
    using buildprep::divazoz::kDefaultSetPreference;
    using buildprep::divazoz::kPreferencesChapter;
    // Fine is the default at the start, so that clicking Coarse changes the field and pressing
    // Default changes the preference.
    ASSERT_TRUE(preferences.SetValue(kPreferencesChapter, kDefaultSetPreference, CorvanCore::PreferenceValue(std::wstring(L"Fine"))));

    CDlgDivazozOdire dialog;
    dialog.m_parameterFolder = folder;
    std::wstring opened, clicked;
    int step = 0;
    const bool ran = RunDriven(dialog, [&](HWND d) {
        const HWND list = ::GetDlgItem(d, int(CDlgDivazozOdire::IDC_SETS));
        if (step == 0) {
            opened = ItemText(d, CDlgDivazozOdire::IDC_SLICE);
            // The row is searched by its text from the start of the list, so the test does not
            // depend on how the sets are sorted.
            const int coarse = int(::SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"Coarse")));
            RECT r{};
            ::SendMessageW(list, LB_GETITEMRECT, WPARAM(coarse), LPARAM(&r));
            ClickAt(list, r);
            step = 1;
        } else if (step == 1 && ItemText(d, CDlgDivazozOdire::IDC_SLICE) != opened) {
            // Reached only when the field differs from what it showed at opening. The click takes
            // effect some ticks later, and reading at once could return the old value.
            clicked = ItemText(d, CDlgDivazozOdire::IDC_SLICE);
            ClickControl(d, CDlgDivazozOdire::IDC_DEFAULT);
            step = 2;
        } else if (step == 2 && preferences.Get<std::wstring>(kPreferencesChapter, kDefaultSetPreference, {}) == L"Coarse") {
            // OK is pressed only after the preference reads Coarse, which shows that the Default
            // button stores the choice itself, without waiting for OK.
            ClickControl(d, IDOK);
            step = 3;
        }
        return true;
    });
    EXPECT_TRUE(ran) << "stopped at step " << step;
    EXPECT_EQ(opened, L"0.05") << "the default set";
    EXPECT_EQ(clicked, L"0.2");
    // The record holds units of 1/10000 mm: 0.2 × 10000 = 2000.
    EXPECT_EQ(dialog.GetRecord().sliceThickness, 2000);
}

TEST_F(ParameterDialogsScreen, TheZuduvDialogsSecondTabSwitchesToHeightZones)
{
    CDlgZuduvSlicerProperties dialog;
    dialog.m_slicer.zuduv.UniformSlicing = true;
    // Starts as false, so the check at the end passes only if the locked field was really seen.
    bool zonesLockedFirst = false;
    int step = 0;
    const bool ran = RunDriven(dialog, [&](HWND d) {
        // Page and field are looked up again at each tick, because the page may not be there or
        // visible until its tab is chosen.
        const HWND page = dialog.SlicesPage().m_hWnd;
        const HWND thickness = ::GetDlgItem(page, int(CDlgZuduvSlicerProperties::IDC_ZONE_THICKNESS + 1));
        if (step == 0) {
            // Index 1 is the second tab. Its rectangle is relative to the tab control, hence
            // ClickAt with that control.
            RECT r{};
            ::SendMessageW(dialog.Tabs().m_hWnd, TCM_GETITEMRECT, 1, LPARAM(&r));
            ClickAt(dialog.Tabs().m_hWnd, r);
            step = 1;
        } else if (step == 1 && ::IsWindowVisible(page)) {
            // Read before the click on the zones button, which is what unlocks the field;
            // afterwards the locked state could no longer be seen.
            zonesLockedFirst = !::IsWindowEnabled(thickness);
            ClickControl(page, CDlgZuduvSlicerProperties::IDC_ZONES);
            step = 2;
        } else if (step == 2 && ::IsWindowEnabled(thickness)) {
            // The field being enabled shows that the switch has been handled. OK belongs to the
            // outer dialog, so `d` is used here and not the page.
            ClickControl(d, IDOK);
            step = 3;
        }
        return true;
    });
    EXPECT_TRUE(ran) << "stopped at step " << step;
    EXPECT_TRUE(zonesLockedFirst) << "uniform slicing keeps the zones' fields locked";
    // It was set to true before the dialog opened, so false here can only come from the click on
    // the page, stored when OK was pressed.
    EXPECT_FALSE(dialog.m_slicer.zuduv.UniformSlicing);
}

} // namespace
