// The preferences dialog on a real screen (a private Xvfb): a person opens the units page,
// clicks "Inches" and OK with the mouse, and the unit's name is stored; the fixture colours
// page shows the base plates' colour and OK stores a changed one, the Kyvern colours page the
// tray's stored colour; on the customise dialog's lighting page a click on a slider's track
// moves the light at once; on the connector machines page a click on Add makes a machine
// that OK stores with what its fields were given.
#include <memory>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/EditionChapters.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/pages/ColourPages.h"
#include "ui/preferences/pages/JobToolPage.h"
#include "ui/preferences/pages/ViewPages.h"
#include "ui/preferences/pages/TalbrookMachinesPage.h"
#include "ui/preferences/chapters/TalbrookChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// Takes the screen coordinates that On returns and presses there through the X server, so the
// click takes effect only once messages are pumped. That is why a PumpUntil follows the clicks in
// these tests.
void Click(POINT screen) { x11_test::Click(screen.x, screen.y); }

// The middle of a control, or a point at `fraction` of its width, on the screen.
POINT On(HWND control, double fraction = 0.5)
{
    // GetWindowRect gives screen coordinates, which is what Click and ScreenPixel expect.
    RECT r{};
    ::GetWindowRect(control, &r);
    // The cast drops the fraction of a pixel: a control from 100 to 300 with 0.95 gives x = 100 +
    // 190 = 290. Keep the fraction below 1, since the right edge of a RECT already lies outside
    // the control.
    return POINT{r.left + LONG((r.right - r.left) * fraction), (r.top + r.bottom) / 2};
}

// Gives each test a fresh preference root and text table, and a helper that opens the dialog at a
// given page. Member order matters here, as later members refer to earlier ones.
class PreferencesScreen : public ::testing::Test {
protected:
    PreferencesScreen()
    {
        // The inch test expects the stored unit name to be the same word that is set here for 408.
        m_texts.Set(407, L"mm");
        m_texts.Set(408, L"inch");
        hvn::win::ResetInputState();
    }
    // The body runs before the members are destroyed, so messages still waiting are handled while
    // the root and the texts exist.
    ~PreferencesScreen() override { hvn::win::PumpMessages(); }

    // The dialog shown on the start page, and the control `id` of the page holding it once
    // the screen shows it; null when either never happens.
    static HWND OpenOn(CDlgPreferencesRP& dialog, const wchar_t* start, int id)
    {
        // Pages and start page are given before Create, so that the window comes up with the
        // wanted page already chosen.
        dialog.AddApplicationPages();
        dialog.SetStartPage(start);
        if (!dialog.Create())
            return nullptr;
        dialog.ShowWindow(SW_SHOW);
        // Clicks and pixel reads act on the real screen, so a window that is created but not yet
        // mapped is of no use to the tests.
        if (!x11_test::PumpUntil([&] { return x11_test::Mapped(dialog.m_hWnd); }))
            return nullptr;
        HWND control = nullptr;
        // GetDlgItem looks only at direct children, so every child window of the dialog is asked
        // in turn. Buttons and other plain controls answer null and the walk goes on; the first
        // window that has the id wins.
        for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child && !control;
             child = ::GetWindow(child, GW_HWNDNEXT))
            control = ::GetDlgItem(child, id);
        // IsWindowVisible also requires the parents to be visible. A control found on a page that
        // is never shown therefore times out and gives null, just as a missing control does.
        return control && x11_test::PumpUntil([&] { return ::IsWindowVisible(control); }) ? control : nullptr;
    }

    // Must stay ahead of m_root and m_english, which are references into it.
    preferencestest::TestRoot m_test{"corvan-prefscreen-"};
    std::unique_ptr<CPreferencesRP>& m_root = m_test.root;
    HMODULE& m_english = m_test.english;
    ResourceTextTable m_texts;
    // Holds a pointer to m_texts, so it is declared after the table and destroyed before it.
    ScopedResourceTextProvider m_provider{&m_texts};
};

TEST_F(PreferencesScreen, ClickingInchesAndOkStoresTheInchName)
{
    // A non-empty failure text stops the test here and is printed as the reason.
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    // Starting from millimetres makes the later "inch" a real change and not a value left from
    // before.
    m_root->GetGeneral()->other->applicationUnits->SetValue(L"mm");
    CDlgPreferencesRP dialog;
    // The units page is the one child dialog holding the inch radio.
    HWND inches = OpenOn(dialog, L"Units", 4836);
    ASSERT_NE(inches, nullptr);
    Click(On(inches, 0.1));
    // Waits for the radio to take the click before going on, so OK is not pressed on the old
    // choice.
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ::SendMessageW(inches, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    Click(On(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return m_root->GetGeneral()->other->applicationUnits->GetValue() == L"inch"; }));
    // The name passed as start page is also expected back as the page last opened.
    EXPECT_EQ(m_root->GetGeneral()->other->preferencesPageLastOpened->GetValue(), L"Units");
    // OK may already have destroyed the window; only one that is still there, for instance after a
    // failed check, is destroyed here.
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

TEST_F(PreferencesScreen, TheFixtureColoursPageShowsThePlatesColourAndOkStoresAChange)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    const wchar_t* const path = L"Visualisation/Colors/Holdrex_Fit";
    // Alpha is 0.75 and not 1, so that the check after OK can tell a kept alpha from a reset one.
    ASSERT_TRUE(m_root->SetValue(path, L"holdrex_fit_base_plates", MColor(0.0f, 0.5f, 1.0f, 0.75f)));
    CDlgPreferencesRP dialog;
    HWND plates = OpenOn(dialog, L"\\Visualisation\\Colours\\Fixture colours", 4894);
    ASSERT_NE(plates, nullptr);
    const POINT swatch = On(plates);
    // ScreenPixel has red in the high byte: 0.0, 0.5 and 1.0 become 00, 80 and FF, the half being
    // rounded up from 127.5. The swatch shows the colour without regard to its alpha.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(swatch.x, swatch.y) == 0x0080FFu; }))
        << std::hex << x11_test::ScreenPixel(swatch.x, swatch.y);
    // The colour dialog's choice, as the button takes it.
    auto* button = dynamic_cast<MButtonColor*>(CWnd::FromHandlePermanent(plates));
    // FromHandlePermanent returns only an object already attached to the window, never a temporary
    // wrapper, so the cast reaches the page's own button or gives null.
    ASSERT_NE(button, nullptr);
    button->SetColor(RGB(255, 0, 0));
    // RGB(255, 0, 0) is 0x0000FF as a COLORREF, with red in the low byte, but reads 0xFF0000 as a
    // screen pixel.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(swatch.x, swatch.y) == 0xFF0000u; }));
    Click(On(::GetDlgItem(dialog.m_hWnd, IDOK)));
    // A COLORREF carries no alpha, so the 0.75 has to come from the value stored before.
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        return PreferenceValue<MColor>(path, L"holdrex_fit_base_plates") == MColor(1.0f, 0.0f, 0.0f, 0.75f);
    }));
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

TEST_F(PreferencesScreen, TheKyvernColoursPageShowsTheStoredTrayColour)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    ASSERT_TRUE(lite && lite->kyvern);
    // Set before the dialog opens, since the test expects the page to show what is stored at that
    // time.
    lite->kyvern->colours[0]->SetValue(MColor(0.0f, 0.5f, 1.0f, 0.5f));
    CDlgPreferencesRP dialog;
    HWND evenStripes = OpenOn(dialog, L"\\Visualisation\\Colours\\Kyvern colours", 4904);
    ASSERT_NE(evenStripes, nullptr);
    const POINT swatch = On(evenStripes);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(swatch.x, swatch.y) == 0x0080FFu; }))
        << std::hex << x11_test::ScreenPixel(swatch.x, swatch.y);
    // OK is not pressed in this test; it checks the display alone.
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

TEST_F(PreferencesScreen, AClickOnALightingSliderMovesTheLightBeforeOk)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    int redraws = 0;
    PreferencesHooks().redrawAllViews = [&] { ++redraws; };
    SetPreferenceValue<int32_t>(L"Visualisation/Renderer", L"type", 8);
    CWnd host;
    // The page stands in a plain 500 by 360 popup and not in the preferences dialog. There is no
    // OK button, so a stored change can only come from the slider itself.
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"Lighting", WS_POPUP | WS_VISIBLE, CRect(60, 60, 560, 420), nullptr, 0));
    CPreferencesPageRPLighting lighting;
    ASSERT_TRUE(lighting.CreatePageWindow(&host, nullptr));
    ASSERT_TRUE(lighting.Activate());
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(host.m_hWnd); }));
    // Read before the click, because the test compares against this value and not against a fixed
    // one.
    const float before = PreferenceValue<MColor>(L"Visualisation/Lighting", L"specular").red;
    HWND slider = ::GetDlgItem(lighting.m_hWnd, 1376);
    // Aims near the right end of the track, where the value is expected to be higher than the
    // stored one.
    Click(On(slider, 0.95));
    EXPECT_TRUE(x11_test::PumpUntil(
        [&] { return PreferenceValue<MColor>(L"Visualisation/Lighting", L"specular").red > before; }))
        << "the click on the track moved the light";
    EXPECT_GT(redraws, 0);
    // The page window goes before the host that is its parent.
    lighting.DestroyPageWindow();
    host.DestroyWindow();
}

TEST_F(PreferencesScreen, AddingAConnectorMachineAndOkStoresIt)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    CPreferencesRPTalbrook* chapter = TalbrookChapter();
    ASSERT_NE(chapter, nullptr);
    // Emptied first, so that the counts of 1 below can only mean the machine added here.
    chapter->machines->Clear();
    using Page = CPreferencesPageRPTalbrookMachines;
    CDlgPreferencesRP dialog;
    HWND add = OpenOn(dialog, L"\\System\\Connector machines", Page::kAdd);
    ASSERT_NE(add, nullptr);
    // OpenOn finds the button as a direct child of the page, so its parent is the page that holds
    // the other fields too.
    HWND page = ::GetParent(add);
    HWND list = ::GetDlgItem(page, Page::kList);
    HWND name = ::GetDlgItem(page, Page::kName);
    EXPECT_FALSE(::IsWindowEnabled(name)) << "no machine, nothing to edit";
    Click(On(add));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }));
    EXPECT_TRUE(::IsWindowEnabled(name));
    // The new machine has to be the selected one, as the fields filled in below are meant for it.
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    ::SetWindowTextW(name, L"SLA 600");
    // The list follows the typed name.
    wchar_t shown[32]{};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(shown));
    // No messages are pumped between setting the name and reading the list, so the list must be
    // updated within the SetWindowTextW call.
    EXPECT_STREQ(shown, L"SLA 600");
    ::SetDlgItemTextW(page, Page::kSizeX, L"600.004");
    ::SetDlgItemTextW(page, Page::kSizeY, L"500");
    ::SetDlgItemTextW(page, Page::kSizeZ, L"400");
    ::SetDlgItemTextW(page, Page::kNetworkId, L"sla600");
    ::SetDlgItemTextW(page, Page::kFolderJobs, L"jobs");
    Click(On(::GetDlgItem(dialog.m_hWnd, IDOK)));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return chapter->machines->GetItems().size() == 1; }));
    const CPreferencesRPTalbrook::Machine* stored = chapter->FindMachine(L"SLA 600");
    ASSERT_NE(stored, nullptr);
    // Three decimals typed as text must come back as the same number, not rounded to 600.
    EXPECT_DOUBLE_EQ(stored->sizeX->GetValue(), 600.004);
    EXPECT_DOUBLE_EQ(stored->sizeZ->GetValue(), 400.0);
    EXPECT_EQ(stored->networkId->GetValue(), L"sla600");
    EXPECT_EQ(stored->folderJobs->GetValue(), L"jobs");
    // This field was not filled in, so it stays empty.
    EXPECT_EQ(stored->folderProfiles->GetValue(), L"");
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

// The job tool's page under System: the front end's path typed into its field is stored by OK.
TEST_F(PreferencesScreen, TheJobToolsFrontEndTypedOnItsPageIsStoredByOk)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    // The stored path lacks its last letter, which the test then types.
    SetPreferenceValue<std::wstring>(L"Quenly", L"quenly_gui_executable", L"/opt/quenly/quenlyexec.ex");
    CDlgPreferencesRP dialog;
    HWND field = OpenOn(dialog, L"\\System\\Quenly", CPreferencesPageRPJobTool::kPath);
    ASSERT_NE(field, nullptr);
    wchar_t shown[64]{};
    ::GetWindowTextW(field, shown, 64);
    EXPECT_STREQ(shown, L"/opt/quenly/quenlyexec.ex");
    Click(On(field));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ::GetFocus() == field; }));
    // The click puts the caret wherever it hit the text; End moves it behind the last character,
    // so the "e" completes ".ex" to ".exe".
    x11_test::Key(XK_End);
    x11_test::Key(XK_e);
    // Each poll reads the field again into shown, so a failure prints the last text seen.
    ASSERT_TRUE(x11_test::PumpUntil([&] {
        ::GetWindowTextW(field, shown, 64);
        return std::wstring(shown) == L"/opt/quenly/quenlyexec.exe";
    })) << hvn::win::WideToUtf8(shown);
    Click(On(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        return PreferenceValue<std::wstring>(L"Quenly", L"quenly_gui_executable") == L"/opt/quenly/quenlyexec.exe";
    }));
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}

} // namespace

// The tooling colours page under Colours: a click on the parting line's button asks for a
// colour, the prompter picks one, the swatch shows it and OK stores it with its alpha kept.
TEST_F(PreferencesScreen, APickedToolingColourIsStoredByOk)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_english, nullptr);
    const wchar_t* const path = L"Visualisation/Colors/Tooling";
    ASSERT_TRUE(m_root->SetValue(path, L"parting_line_normal", MColor(1.0f, 1.0f, 0.0f, 0.5f)));
    CDlgPreferencesRP dialog;
    HWND line = OpenOn(dialog, L"\\Visualisation\\Colours\\Tooling colours", 4882);
    ASSERT_NE(line, nullptr);
    const POINT swatch = On(line);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(swatch.x, swatch.y) == 0xFFFF00u; }))
        << std::hex << x11_test::ScreenPixel(swatch.x, swatch.y);
    // The script must be in place before the click that asks for the colour. The choice is passed
    // as a decimal COLORREF: RGB(0, 128, 255) is 128 * 256 + 255 * 65536, the text "16744448".
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, {}, std::to_wstring(RGB(0, 128, 255))}});
    Click(swatch);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(swatch.x, swatch.y) == 0x0080FFu; }))
        << std::hex << x11_test::ScreenPixel(swatch.x, swatch.y);
    hvn::win::Prompter::ClearScript();
    Click(On(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        // Green is left out: 128 / 255 is about 0.502, not an exact value like the 0 and 1 of red
        // and blue.
        const MColor stored = PreferenceValue<MColor>(path, L"parting_line_normal");
        return stored.red == 0.0f && stored.blue == 1.0f && stored.alpha == 0.5f;
    }));
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
}
