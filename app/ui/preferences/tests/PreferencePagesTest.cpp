// The pages of the preferences dialog on their own windows: what each shows of the stored
// preferences, what it stores back when it is left, its resets, and the registry's file
// associations as the page and the apply step see and write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tests/LogCapture.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/ShellNotify.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/pages/ColourPages.h"
#include "ui/preferences/pages/FileAssociations.h"
#include "ui/preferences/pages/FolderPages.h"
#include "ui/preferences/pages/PreferencesPageRPQuality.h"
#include "ui/preferences/pages/UnitSnappingPages.h"
#include "ui/preferences/pages/TalbrookMachinesPage.h"
#include "ui/preferences/pages/ViewPages.h"
#include "ui/preferences/chapters/TalbrookChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

namespace fs = std::filesystem;
using hvn::win::Prompter;

// Chapter paths as the lookup functions take them, levels parted by a slash; the tag of the single
// value is passed separately.
const wchar_t* const kRenderer = L"Visualisation/Renderer";
const wchar_t* const kMeasurements = L"Measurements";
const wchar_t* const kFolders = L"General/Working_Folders";

// Shows pages on a bare host window in place of the dialog. The prompt log, the shell notices and
// the user unit belong to the process and not to a test, so they are set to a known state at the
// start, and the unit again at the end.
class PreferencePages : public ::testing::Test {
protected:
    PreferencePages()
    {
        // The host is visible because IsWindowVisible also answers false for a child of a hidden
        // window, which would make a check for hidden controls say nothing.
        m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
        Prompter::ClearLog();
        hvn::win::ClearShellNotices();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    ~PreferencePages() override
    {
        // The pages go before the host window, since their windows are its children, and before
        // the preference root they work on, which is a member destroyed only after this body.
        m_pages.clear();
        Prompter::ClearScript();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        m_host.DestroyWindow();
    }

    // The page's window made and the page activated, as the dialog does on first selection.
    template <class Page>
    Page& Show()
    {
        // The returned reference stays good until the fixture ends: the vector owns the page by
        // pointer, so its growth moves the pointers and not the pages. Pages shown earlier in a
        // test therefore live on beside the new one.
        auto page = std::make_unique<Page>();
        EXPECT_TRUE(page->CreatePageWindow(&m_host, nullptr));
        EXPECT_TRUE(page->Activate());
        Page& shown = *page;
        m_pages.push_back(std::move(page));
        return shown;
    }
    static bool Checked(CWnd& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    // BM_CLICK is sent, not posted, so the page's handler has finished on return. It also notifies
    // the page, which BM_SETCHECK does not; the tests use the latter where only the state of the
    // check is to change.
    static void Click(CWnd& page, int id)
    {
        HWND button = ::GetDlgItem(page.m_hWnd, id);
        ::SendMessageW(button, BM_CLICK, 0, 0);
    }
    static void Type(CWnd& page, int id, const wchar_t* text) { page.SetDlgItemText(id, text); }
    // Turns the logged prompts back into message ids by comparing their texts, in the order they
    // were asked. A prompt whose text is not among the listed ids is left out. The log is emptied,
    // so the next call reports only what came after this one.
    std::vector<UINT> MessageIds()
    {
        std::vector<UINT> ids;
        for (const hvn::win::Prompt& p : Prompter::Log())
            for (UINT id : {1641u, 1764u, 40872u, 40878u, 455u})
                if (p.text == LoadText(id))
                    ids.push_back(id);
        Prompter::ClearLog();
        return ids;
    }
    static std::wstring LoadText(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }
    // The message of a pattern with its two "%s" filled.
    static std::wstring Filled(UINT id, const wchar_t* a, const wchar_t* b)
    {
        // Each pass replaces the first "%s" still left, so the first argument fills the first
        // place and the second the next. A message without a place for an argument stays as it is.
        std::wstring text = LoadText(id);
        for (const wchar_t* arg : {a, b})
            if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
                text.replace(at, 2, arg);
        return text;
    }

    // Declared first so that the folder and the root exist before anything that uses them and are
    // destroyed last. The two references below are only short names for its members.
    preferencestest::TestRoot m_test{"corvan-prefpages-"};
    testsupport::TempFolder& m_folder = m_test.folder;
    std::unique_ptr<CPreferencesRP>& m_root = m_test.root;
    CWnd m_host;
    std::vector<std::unique_ptr<IPreferencesPage>> m_pages;
};

TEST_F(PreferencePages, RendererChoiceVariantAndCheckStandForTheBackEndIds)
{
    ASSERT_NE(m_test.english, nullptr);
    // Stored id, the radio of the four (-1: none), variant, buffer check, and the id after
    // leaving the page untouched.
    const struct {
        // Id 5 is the second radio with the buffer check set and id 4 the same radio with it
        // clear; ids 1 and 2 share the first radio and differ in the variant. Ids 3, 6 and 9 have
        // no radio, and an untouched page must give them back unchanged.
        int32_t stored;
        int radio, variant;
        bool buffers;
    } cases[] = {
        {1, 0, 0, true},   {2, 0, 1, true},  {3, -1, 0, true}, {4, 1, 0, false}, {5, 1, 0, true},
        {6, -1, 0, true},  {7, 2, 0, true},  {8, 3, 0, true},  {9, -1, 0, true},
    };
    const int radios[] = {1063, 5876, 5877, 5878};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetPreferenceValue<int32_t>(kRenderer, L"type", c.stored);
        // Set again for each row because leaving the page clears it. The check for false at the
        // end of the loop body would otherwise prove nothing after the first row.
        SetPreferenceValue(kRenderer, L"direct3d_use_vertex_buffers", true);
        auto& page = Show<CPreferencesPageRPRenderer>();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Checked(page, radios[i]), i == c.radio) << radios[i];
        // The variant pair is looked at only under the first radio: 4923 for id 1 and 4926 for id
        // 2.
        if (c.radio == 0)
            EXPECT_TRUE(Checked(page, c.variant ? 4926 : 4923));
        EXPECT_EQ(Checked(page, 4925), c.buffers) << "set on Windows 6 and later unless the id is 4";
        // The buffer check can be used only with the OpenGL radio, so for the other ids it is
        // shown but greyed. Control 4927 is greyed only while the first radio is chosen.
        EXPECT_EQ(Enabled(page, 4925), c.radio == 1);
        EXPECT_EQ(Enabled(page, 4927), c.radio != 0);
        ASSERT_TRUE(page.Deactivate());
        EXPECT_EQ(PreferenceValue<int32_t>(kRenderer, L"type"), c.stored) << "ids not offered stay";
        EXPECT_FALSE(PreferenceValue<bool>(kRenderer, L"direct3d_use_vertex_buffers"));
    }
    // Choosing OpenGL with the buffer check clear stores vertex arrays.
    auto& page = Show<CPreferencesPageRPRenderer>();
    // The row for id 4 left the fifth radio-and-check pairing untested: here the radio is changed
    // by a click, then the check is cleared directly, and Apply has to join the two into id 4;
    // with the check set the same radio stands for 5.
    Click(page, 5876);
    ::SendDlgItemMessageW(page.m_hWnd, 4925, BM_SETCHECK, BST_UNCHECKED, 0);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(PreferenceValue<int32_t>(kRenderer, L"type"), 4);
}

// Only the software and OpenGL back-ends run here: Direct3D and DirectDraw are greyed. A
// stored one that cannot run shows chosen and greyed, and OK keeps it unless another is
// picked. Without the hook every back-end stays enabled.
TEST_F(PreferencePages, RendererBackEndsThatCannotRunAreGreyedAndAStoredOneIsKept)
{
    std::vector<int32_t> asked;
    // The hook keeps a reference to the local list of asked ids, so it is removed further down
    // while that list still exists.
    PreferencesHooks().rendererUsable = [&](int32_t id) {
        asked.push_back(id);
        return id == 1 || id == 4 || id == 5;
    };
    const int radios[] = {1063, 5876, 5877, 5878};
    // Ids 2, 7 and 8 cannot run here and 1 can. For id 2 the first radio stays enabled, because id
    // 1 behind it runs, while its own variant 4926 is greyed; Apply must still give back 2 and not
    // slip to 1.
    for (const int32_t stored : {1, 2, 7, 8}) {
        SCOPED_TRACE(stored);
        SetPreferenceValue<int32_t>(kRenderer, L"type", stored);
        auto& page = Show<CPreferencesPageRPRenderer>();
        EXPECT_TRUE(Enabled(page, 1063));
        EXPECT_TRUE(Enabled(page, 5876));
        EXPECT_FALSE(Enabled(page, 5877));
        EXPECT_FALSE(Enabled(page, 5878));
        EXPECT_FALSE(Enabled(page, 4926));
        // The runnable variant is enabled only while the first radio is the chosen one, that is
        // for the stored ids 1 and 2.
        EXPECT_EQ(Enabled(page, 4923), stored <= 2);
        // Id 7 is the third radio and id 8 the fourth; ids 1 and 2 both show on the first.
        EXPECT_TRUE(Checked(page, radios[stored == 7 ? 2 : stored == 8 ? 3 : 0]));
        ASSERT_TRUE(page.Apply());
        EXPECT_EQ(PreferenceValue<int32_t>(kRenderer, L"type"), stored) << "kept while nothing else is picked";
    }
    EXPECT_NE(std::find(asked.begin(), asked.end(), 2), asked.end()) << "the DirectDraw variant is asked for";
    // Picking OpenGL over a stored Direct3D 9 stores OpenGL.
    auto& page = *static_cast<CPreferencesPageRPRenderer*>(m_pages.back().get());
    Click(page, 5876);
    ASSERT_TRUE(page.Apply());
    // The check is read from the page, since either id is a right answer: 5 with it set, 4 with it
    // clear.
    EXPECT_EQ(PreferenceValue<int32_t>(kRenderer, L"type"), Checked(page, 4925) ? 5 : 4);

    PreferencesHooks().rendererUsable = nullptr;
    SetPreferenceValue<int32_t>(kRenderer, L"type", 1);
    auto& free = Show<CPreferencesPageRPRenderer>();
    for (int id : {1063, 5876, 5877, 5878, 4923, 4926})
        EXPECT_TRUE(Enabled(free, id)) << id;
}

TEST_F(PreferencePages, LightingSlidersShowTheLightAndStoreItWhileTheyMove)
{
    int redraws = 0;
    PreferencesHooks().redrawAllViews = [&] { ++redraws; };
    // Types 1 and 2 grey the slider and 8 enables it. The position is shown in all three cases:
    // 0.456 times 100 is 45.6, which rounds to 46.
    for (const int32_t type : {1, 2, 8}) {
        SCOPED_TRACE(type);
        SetPreferenceValue<int32_t>(kRenderer, L"type", type);
        SetPreferenceValue(L"Visualisation/Lighting", L"ambient", MColor(0.456f, 0.456f, 0.456f, 0.5f));
        auto& page = Show<CPreferencesPageRPLighting>();
        EXPECT_EQ(::SendDlgItemMessageW(page.m_hWnd, 1373, TBM_GETPOS, 0, 0), 46) << "red times 100, rounded";
        CString shown;
        page.GetDlgItemText(4906, shown);
        EXPECT_EQ(shown, CString(L"46"));
        EXPECT_EQ(Enabled(page, 1373), type > 2) << "the software back-ends leave the light alone";
    }
    // As floats, 0.53 and 0.59 lie slightly below the decimal values, so cutting the product off
    // instead of rounding it could show 52 and 58.
    for (const int percent : {53, 59}) {
        SCOPED_TRACE(percent);
        const float red = percent / 100.0f;
        SetPreferenceValue(L"Visualisation/Lighting", L"ambient", MColor(red, red, red, 0.5f));
        auto& page = Show<CPreferencesPageRPLighting>();
        EXPECT_EQ(::SendDlgItemMessageW(page.m_hWnd, 1373, TBM_GETPOS, 0, 0), percent);
        // This slider belongs to the diffuse light. Its scroll message must not write the ambient
        // sliders' whole percents back over the stored ambient value.
        HWND slider = ::GetDlgItem(page.m_hWnd, 4905);
        ::SendMessageW(page.m_hWnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(slider));
        EXPECT_FLOAT_EQ(PreferenceValue<MColor>(L"Visualisation/Lighting", L"ambient").red, red)
            << "a scroll of another slider keeps the light";
    }
    auto& page = *static_cast<CPreferencesPageRPLighting*>(m_pages.back().get());
    // The scrolls in the loop above may have asked for redraws too; from here the count covers a
    // single move.
    redraws = 0;
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a drag would
    // cause is sent by hand afterwards. Position 70 is then stored as 0.7.
    HWND slider = ::GetDlgItem(page.m_hWnd, 4905);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 70);
    ::SendMessageW(page.m_hWnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 70), reinterpret_cast<LPARAM>(slider));
    const MColor diffuse = PreferenceValue<MColor>(L"Visualisation/Lighting", L"diffuse");
    EXPECT_FLOAT_EQ(diffuse.red, 0.7f);
    EXPECT_FLOAT_EQ(diffuse.blue, 0.7f);
    EXPECT_EQ(redraws, 1) << "the view follows before OK";
    EXPECT_FLOAT_EQ(PreferenceValue<MColor>(L"Visualisation/Lighting", L"ambient").alpha, 0.5f) << "alpha untouched";
}

TEST_F(PreferencePages, ButtonColoursAreTruncatedBytesAndComeBackWithoutTouchingAlpha)
{
    // Channels are limited to 0 to 1, multiplied by 255 and cut off: 0.5 gives 127.5 and so 127,
    // 0.999 gives 254.745 and so 254, and 0.003 gives 0.765 and so 0. The values -0.5 and 2.0 end
    // at 0 and 255.
    const struct {
        MColor colour;
        COLORREF button;
    } cases[] = {
        {{0, 0, 0, 1}, RGB(0, 0, 0)},
        {{1, 1, 1, 0.25f}, RGB(255, 255, 255)},
        {{0.5f, 0.999f, 0.003f, 0}, RGB(127, 254, 0)},
        {{-0.5f, 2.0f, 0.1f, 1}, RGB(0, 255, 25)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ButtonColour(c.colour), c.button);
        MColor back = c.colour;
        // The way back divides by 255, so a colour that was cut off does not return to its old
        // value: 0.999 comes back as 254 / 255. Alpha has no place in a button colour and is left
        // as it was.
        TakeButtonColour(back, c.button);
        EXPECT_FLOAT_EQ(back.green, GetGValue(c.button) / 255.0f);
        EXPECT_EQ(back.alpha, c.colour.alpha);
    }
}

TEST_F(PreferencePages, FixtureColoursRoundToTheirButtonsAndApplyKeepsAlpha)
{
    const wchar_t* const path = L"Visualisation/Colors/Holdrex_Fit";
    ASSERT_TRUE(m_root->SetValue(path, L"holdrex_fit_base_plates", MColor(0.5f, 0.2f, 0.998f, 0.25f)));
    auto& page = Show<CPreferencesPageRPViewColorsHoldrex>();
    // FromHandlePermanent finds only an object attached to the window, never a temporary one. The
    // cast thus succeeds only if the page has bound the control to its own colour button, and a
    // null result stops the test before the button is used.
    auto* plates = dynamic_cast<MButtonColor*>(CWnd::FromHandlePermanent(::GetDlgItem(page.m_hWnd, 4894)));
    auto* beams = dynamic_cast<MButtonColor*>(CWnd::FromHandlePermanent(::GetDlgItem(page.m_hWnd, 5115)));
    ASSERT_NE(plates, nullptr);
    ASSERT_NE(beams, nullptr);
    // This page rounds where ButtonColour cuts off: 0.5 gives 127.5 and so 128, 0.2 gives 51, and
    // 0.998 gives 254.49 and so 254.
    EXPECT_EQ(plates->GetColor(), RGB(128, 51, 254));
    EXPECT_EQ(beams->GetColor(), RGB(191, 191, 191));
    // Green and blue are set to the ends of the range, which come back as exactly 0 and 1, while
    // red returns as 128 / 255. The alpha of 0.25 stored at the start has to survive.
    plates->SetColor(RGB(128, 0, 255));
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(PreferenceValue<MColor>(path, L"holdrex_fit_base_plates"), MColor(128 / 255.0f, 0, 1, 0.25f));
    // Reset, then the refresh on the next activation, shows the defaults.
    page.ResetToDefaults();
    EXPECT_EQ(plates->GetColor(), RGB(128, 0, 255)) << "not before the refresh";
    ASSERT_TRUE(page.Activate());
    EXPECT_EQ(plates->GetColor(), RGB(191, 191, 128));
    EXPECT_EQ(PreferenceValue<MColor>(path, L"holdrex_preview_fixtures"), MColor(0.54f, 0.75f, 1, 1));
}

// Two resets of different reach are compared: ResetViewColours touches only some tags of the two
// chapters, while the page's own reset takes the chapters whole.
TEST_F(PreferencePages, PartColoursFollowTheRandomChoiceAndTheResetsKeepWhatIsNotAViewColour)
{
    const wchar_t* const stl = L"Visualisation/Colors/Stl";
    const wchar_t* const other = L"Visualisation/Colors/Other";
    auto& page = Show<CPreferencesPageRPViewColorsSTL>();
    EXPECT_TRUE(Enabled(page, 4878));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, 4882))) << "hidden colours";
    Click(page, 5875);
    EXPECT_FALSE(Enabled(page, 4878)) << "random colours disable the materials";
    ASSERT_TRUE(page.Apply());
    EXPECT_TRUE(PreferenceValue<bool>(L"Visualisation/Materials", L"use_random_color"));

    // The view-colour reset gives view colours their defaults and nothing else.
    const MColor odd(0.1f, 0.2f, 0.3f, 0.4f);
    // Six colours get the same odd value first, so a later difference can only come from a reset.
    // The pairs hold plain pointers, since deduction turns the literals into pointers, and so tags
    // of different length share one type in the list.
    for (const auto& [path, tag] : {std::pair{other, L"background"}, std::pair{stl, L"wireframe"},
                                    std::pair{other, L"paint"}, std::pair{other, L"axis_x"},
                                    std::pair{stl, L"marked_triangles2"}, std::pair{stl, L"marked_texture_border"}})
        SetPreferenceValue(path, tag, odd);
    ResetViewColours();
    EXPECT_NE(PreferenceValue<MColor>(other, L"background"), odd);
    EXPECT_NE(PreferenceValue<MColor>(stl, L"wireframe"), odd);
    for (const auto& [path, tag] : {std::pair{other, L"paint"}, std::pair{other, L"axis_x"},
                                    std::pair{stl, L"marked_triangles2"}, std::pair{stl, L"marked_texture_border"}})
        EXPECT_EQ(PreferenceValue<MColor>(path, tag), odd) << tag;
    // The page's own reset takes the whole chapters, hidden colours too.
    page.ResetToDefaults();
    // The same colour that the view-colour reset left alone a moment ago; it has no visible button
    // on the page, yet the page's reset includes it.
    EXPECT_NE(PreferenceValue<MColor>(stl, L"marked_texture_border"), odd);
}

TEST_F(PreferencePages, KyvernColoursShowRoundedBytesApplyKeepingAlphaAndReset)
{
    const wchar_t* const kyvern = L"CorvanLite/Preferences_Kyvern";
    // In the order of the page's buttons: index i here is ColourButton(i). Button 3 is
    // color_sq_matte and button 5 is color_fixed in the checks below.
    const wchar_t* const tags[] = {L"color_kyvern_platform1", L"color_kyvern_platform2", L"color_sq_glossy",
                                   L"color_sq_matte", L"color_reposition", L"color_fixed", L"color_nested"};
    // Rounded and limited: 0.726 times 255 is 185.13 and gives 185, 0.5 gives 128, and 0.001 gives
    // 0.255 and so 0. The channels -1 and 2 end at 0 and 255.
    EXPECT_EQ(CPreferencesPageRPViewColorsKyvern::ColourWord({0.726f, 1.0f, 0.5f, 1}), RGB(185, 255, 128));
    EXPECT_EQ(CPreferencesPageRPViewColorsKyvern::ColourWord({-1, 2, 0.001f, 1}), RGB(0, 255, 0));
    SetPreferenceValue(kyvern, L"color_fixed", MColor(0.5f, 0.0f, 0.5f, 0.3f));
    auto& page = Show<CPreferencesPageRPViewColorsKyvern>();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(page.ColourButton(i).GetColor(),
                  CPreferencesPageRPViewColorsKyvern::ColourWord(PreferenceValue<MColor>(kyvern, tags[i])))
            << i;
    // Only the three colour channels pass through the button. They are stored divided by 255, so
    // 10 becomes 10 / 255, and the alpha of 0.3 set before the page opened is kept.
    page.ColourButton(5).SetColor(RGB(128, 10, 255));
    ASSERT_TRUE(page.Apply());
    const MColor stored = PreferenceValue<MColor>(kyvern, L"color_fixed");
    EXPECT_FLOAT_EQ(stored.red, 128 / 255.0f);
    EXPECT_FLOAT_EQ(stored.green, 10 / 255.0f);
    EXPECT_FLOAT_EQ(stored.blue, 1.0f);
    EXPECT_FLOAT_EQ(stored.alpha, 0.3f);

    // Reset gives the seven colours back, and the next activation shows them.
    for (const wchar_t* tag : tags)
        SetPreferenceValue(kyvern, tag, MColor(0.25f, 0.25f, 0.25f, 1));
    page.ResetToDefaults();
    EXPECT_EQ(PreferenceValue<MColor>(kyvern, L"color_sq_matte"), MColor(0.726f, 1.0f, 0.726f, 1.0f));
    EXPECT_EQ(PreferenceValue<MColor>(kyvern, L"color_nested"), MColor(0.1f, 0.7f, 0.8f, 1.0f));
    // The reset changed the stored values only; activating the page again is what carries them to
    // the buttons. The default matte colour 0.726, 1, 0.726 then shows as 185, 255, 185.
    ASSERT_TRUE(page.Activate());
    EXPECT_EQ(page.ColourButton(3).GetColor(), RGB(185, 255, 185));
    EXPECT_EQ(page.ColourButton(5).GetColor(), RGB(128, 0, 128));
}

TEST_F(PreferencePages, FolderModeTwoDisablesBrowsingAndTheBrowsedFolderIsStoredAtOnce)
{
    // Filled beforehand so that finding it empty at the end means something.
    m_root->GetGeneral()->workingFolders->lastUsedFolder = L"/last";
    auto& page = Show<CPreferencesPageRPWorkingFolders>();
    // Mode 2 comes first and mode 1 last, so the browse button is enabled again when it is clicked
    // below.
    for (const int mode : {2, 0, 1}) {
        Click(page, mode == 0 ? 1063 : mode == 1 ? 4847 : 5729);
        EXPECT_EQ(Enabled(page, CPreferencesPageRPWorkingFolders::kBrowse), mode != 2) << mode;
    }
    // The shell's folder browser, opened at the folder shown.
    const std::wstring chosen = hvn::win::Utf8ToWide(m_folder.Path());
    // The answer is scripted before the click, because the click runs the folder browser to its
    // end before it returns.
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = chosen;
    Prompter::ScriptSteps({step});
    Click(page, CPreferencesPageRPWorkingFolders::kBrowse);
    const std::vector<hvn::win::Prompt> asked = Prompter::Log();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, L"Folder");
    // Neither Apply nor Deactivate has run on this page, so the folder can only have been stored
    // by the browse click.
    EXPECT_EQ(PreferenceValue<std::wstring>(kFolders, L"application_working_folder"), chosen);
    EXPECT_EQ(PreferenceValue<int32_t>(L"General/Other", L"show_advanced_options_every_file_dialog"), 1);
    EXPECT_TRUE(m_root->GetGeneral()->workingFolders->lastUsedFolder.empty());
}

// The default value of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE "SOFTWARE\Classes\<ext>".
std::wstring ClassOf(HKEY hive, const wchar_t* extension)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, (std::wstring(L"SOFTWARE\\Classes\\") + extension).c_str(), 0, KEY_READ, &key))
        return L"(none)";
    wchar_t value[128] = {};
    // One character of the zeroed buffer is held back, (128 - 1) * 2 = 254 bytes, so the text ends
    // in a zero even if the stored data has none. A key without a default value gives an empty
    // string, which differs from the "(none)" of a key that cannot be opened.
    DWORD bytes = DWORD((std::size(value) - 1) * 2), type = 0;
    RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    return value;
}

void SetClass(HKEY hive, const wchar_t* extension, const std::wstring& type)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, (std::wstring(L"SOFTWARE\\Classes\\") + extension).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the closing zero, as REG_SZ data should: "Slicer.Model"
    // has 12 characters and takes (12 + 1) * 2 = 26.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(type.c_str()), DWORD((type.size() + 1) * 2));
    RegCloseKey(key);
}

TEST_F(PreferencePages, AssociationsOpenOnTheRegistryAndOkWritesOnlyWhatIsTheProgramsOwn)
{
    // The registry is prepared before the page opens, because the checks are taken from it then.
    // The preference for .stl is set to true against it, and the page must still show the check
    // clear.
    SetClass(HKEY_CURRENT_USER, L".stl", L"Slicer.Model");
    SetClass(HKEY_LOCAL_MACHINE, L".HvnAMX", L"corvanrp.document");
    m_root->GetGeneral()->fileAssociations->AssociateStl().SetValue(true);
    auto& page = Show<CPreferencesPageFileAssociations>();
    EXPECT_FALSE(Checked(page, 4858)) << "another program's .stl";
    EXPECT_FALSE(Checked(page, 4861));
    EXPECT_TRUE(Checked(page, 4862)) << "letter case aside";

    // Tick .cvx with the machine hive read-only; untick .stl, which is another program's.
    m_root->TakeMonitorSnapshot();
    // With the machine hive refusing writes, the registration has to fall back to the user's hive,
    // which the two checks on .cvx tell apart.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    ::SendDlgItemMessageW(page.m_hWnd, 4861, BM_SETCHECK, BST_CHECKED, 0);
    // Apply only carries the checks into the preferences; the call after it compares them with the
    // registry and writes. The order cannot be turned round.
    ASSERT_TRUE(page.Apply());
    ApplyPreferencesToApplication();
    EXPECT_EQ(ClassOf(HKEY_CURRENT_USER, L".cvx"), L"CorvanRP.Document") << "registered for the user";
    EXPECT_EQ(ClassOf(HKEY_LOCAL_MACHINE, L".cvx"), L"(none)");
    EXPECT_EQ(ClassOf(HKEY_CURRENT_USER, L".stl"), L"Slicer.Model");
    EXPECT_EQ(ClassOf(HKEY_LOCAL_MACHINE, L".HvnAMX"), L"corvanrp.document") << "already the program's";
    // One notice covers the whole pass, however many file types it looked at.
    EXPECT_EQ(hvn::win::ShellNotices().size(), 1u);

    // Again: the registry matches, nothing is written and the shell hears nothing.
    hvn::win::ClearShellNotices();
    ApplyPreferencesToApplication();
    EXPECT_TRUE(hvn::win::ShellNotices().empty());
}

TEST_F(PreferencePages, AToleranceFolderThatIsNotThereGivesWayToTheDefault)
{
    // The default is read back after a reset instead of being written out here, so the test holds
    // whatever that default is.
    ResetPreferences(kFolders, {L"advanced_tolerance_profiles_folder"});
    const std::wstring fallback = PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder");
    const std::wstring real = hvn::win::Utf8ToWide(m_folder.Path());
    // A folder that exists is kept. A missing one is replaced by the default without a word, and
    // blanks are replaced with message 1641. Leaving the page succeeds in all three cases.
    const struct {
        std::wstring typed, stored;
        std::vector<UINT> messages;
    } cases[] = {
        {real, real, {}},
        {real + L"/missing", fallback, {}},
        {L"  ", fallback, {1641}},
    };
    auto& page = Show<CPreferencesPageRPAdvancedToleranceWorkingFolder>();
    for (const auto& c : cases) {
        Type(page, 7237, c.typed.c_str());
        EXPECT_TRUE(page.Deactivate()) << "the page can be left";
        EXPECT_EQ(PreferenceValue<std::wstring>(kFolders, L"advanced_tolerance_profiles_folder"), c.stored);
        EXPECT_EQ(MessageIds(), c.messages);
    }
}

TEST_F(PreferencePages, ConnectorMachinesAreEditedOnACopyAndANamelessOneIsRefused)
{
    using Page = CPreferencesPageRPTalbrookMachines;
    CPreferencesRPTalbrook* chapter = TalbrookChapter();
    ASSERT_NE(chapter, nullptr);
    chapter->machines->Clear();
    for (const wchar_t* name : {L"A", L"B"}) {
        CPreferencesRPTalbrook::Machine* m = chapter->AddMachine();
        m->name->SetValue(name);
        m->sizeX->SetValue(600.0);
    }
    // The chapter's chosen machine is B, yet the page opens on the first row: the row being edited
    // is not the machine in use.
    chapter->machine->SetValue(L"B");
    auto& page = Show<Page>();
    CListBox& list = *static_cast<CListBox*>(page.GetDlgItem(Page::kList));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(page.Current(), 0);
    EXPECT_EQ(page.Rows()[0].name, CString(L"A"));

    // An edit waits in the page's copy until the page is left.
    Type(page, Page::kSizeY, L"500.5");
    // SetCurSel does not notify the parent, so the selection message is sent by hand. On it the
    // page takes the fields into the old row before it shows the new one.
    list.SetCurSel(1);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kList, LBN_SELCHANGE), LPARAM(list.m_hWnd));
    EXPECT_EQ(page.Current(), 1);
    EXPECT_DOUBLE_EQ(page.Rows()[0].sizeY, 500.5);
    EXPECT_DOUBLE_EQ(chapter->FindMachine(L"A")->sizeY->GetValue(), 0.0);

    // Neither a nameless machine nor a negative size leaves the page.
    for (const auto& [field, text] : {std::pair{Page::kName, L" "}, std::pair{Page::kSizeZ, L"-1"}}) {
        Prompter::ClearLog();
        // The name is made good first, so each round has just one thing wrong and exactly one
        // prompt is expected.
        Type(page, Page::kName, L"B");
        Type(page, field, text);
        EXPECT_FALSE(page.Deactivate()) << static_cast<int>(field);
        EXPECT_EQ(Prompter::Log().size(), 1u);
        // The field is repaired before the next round; a blank name or a size of -1 left behind
        // would block the later Deactivate too.
        Type(page, field, field == Page::kName ? L"B" : L"0");
    }
    Prompter::ClearLog();

    // Removes row 1, machine B, which leaves A alone. The machine added next becomes row 1 and the
    // current one, and it needs a name before the page can be left.
    Click(page, Page::kRemove);
    EXPECT_EQ(list.GetCount(), 1);
    Click(page, Page::kAdd);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(page.Current(), 1);
    Type(page, Page::kName, L"C");
    EXPECT_TRUE(page.Deactivate());
    // Leaving the page brings the chapter in line with the rows: the edit to A made long before
    // arrives now, C is new, and B is gone.
    ASSERT_EQ(chapter->machines->GetItems().size(), 2u);
    EXPECT_EQ(chapter->machines->GetItem(0)->name->GetValue(), L"A");
    EXPECT_DOUBLE_EQ(chapter->machines->GetItem(0)->sizeY->GetValue(), 500.5);
    EXPECT_EQ(chapter->machines->GetItem(1)->name->GetValue(), L"C");
    EXPECT_EQ(chapter->FindMachine(L"B"), nullptr);

    // The page's reset is the chapter's: no machines, both destinations.
    chapter->isDestinationDisk->SetValue(false);
    page.ResetToDefaults();
    EXPECT_TRUE(chapter->machines->GetItems().empty());
    EXPECT_TRUE(chapter->isDestinationDisk->GetValue());
    // The list is empty without another activation, and the fields and the remove button are
    // greyed since no row is left for them to act on.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(Enabled(page, Page::kName));
    EXPECT_FALSE(Enabled(page, Page::kRemove));
    EXPECT_TRUE(page.Deactivate()) << "an empty list can be left";
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(PreferencePages, AnUnknownUnitNameShowsMillimetresAndIsRewritten)
{
    // The names are fixed here because stored units are compared with these texts. "Millimeter"
    // matches neither, so it shows as millimetres and is rewritten as "mm"; "INCH" matches apart
    // from letter case and is rewritten as "inch".
    ResourceTextTable texts;
    texts.Set(407, L"mm");
    texts.Set(408, L"inch");
    ScopedResourceTextProvider provider(&texts);
    CPreferencesRPOther& other = *m_root->GetGeneral()->other;
    for (const wchar_t* name : {L"Millimeter", L"INCH"}) {
        SCOPED_TRACE(name);
        other.applicationUnits->SetValue(name);
        // Without the link the page's own choice becomes the unit in use; the second half of the
        // test turns it on.
        SetPreferenceValue(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", false);
        auto& page = Show<CPreferencesPageRPUnitSize>();
        const bool inch = std::wstring(name) == L"INCH";
        EXPECT_EQ(Checked(page, 4835), !inch);
        ASSERT_TRUE(page.Apply());
        EXPECT_EQ(other.applicationUnits->GetValue(), inch ? L"inch" : L"mm");
        EXPECT_EQ(MUserUnit::GetInstance().GetUnit(), inch ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM);
    }
    // Linked to a machine in millimetres: the inch name is stored, millimetres stay in use.
    std::vector<bool> switched;
    // The active machine answers "not inches", which outweighs the unit picked on the page as long
    // as the two are linked.
    PreferencesHooks().activeMachineInches = [] { return std::optional<bool>(false); };
    PreferencesHooks().switchUserUnit = [&](bool inches) { switched.push_back(inches); };
    SetPreferenceValue(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", true);
    auto& page = Show<CPreferencesPageRPUnitSize>();
    Click(page, 4836);
    Click(page, 4919);
    // Compared with the check itself and not with a fixed state, since the click toggles whatever
    // was stored before.
    EXPECT_EQ(Enabled(page, 4921), Checked(page, 4919)) << "the threshold follows its check at once";
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(other.applicationUnits->GetValue(), L"inch");
    // The loop above ended with inches in use, so millimetres here show that Apply really switched
    // the unit. The hook hears of it once, with false, although "inch" is what was stored.
    EXPECT_EQ(MUserUnit::GetInstance().GetUnit(), MUserUnit::UNIT_MM);
    EXPECT_EQ(switched, std::vector<bool>{false});
}

// Points the profile folder at a path inside the temporary folder without creating it, so a test
// decides whether the page finds it missing, empty or filled.
class QualityPage : public PreferencePages {
protected:
    QualityPage()
    {
        m_profiles = m_folder.File("profiles");
        SetPreferenceValue(kFolders, L"advanced_tolerance_profiles_folder", hvn::win::Utf8ToWide(m_profiles));
    }
    void Write(const char* name, const char* text = "<profile/>")
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a page lists it. The folder has to exist by then, as the stream does not
        // create it.
        std::ofstream(m_profiles + "/" + name) << text;
    }
    static std::wstring Entry(CWnd& page, LRESULT index)
    {
        // CB_GETLBTEXT is given no buffer size, so the entries must fit 260 characters with the
        // closing zero. For an index of -1, which means no selection, it writes nothing and the
        // result is empty.
        wchar_t text[260] = {};
        ::SendDlgItemMessageW(page.m_hWnd, 7246, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::vector<std::wstring> Listed(CWnd& page)
    {
        std::vector<std::wstring> out;
        const LRESULT count = ::SendDlgItemMessageW(page.m_hWnd, 7246, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            out.push_back(Entry(page, i));
        return out;
    }
    std::string m_profiles;
};

TEST_F(QualityPage, ProfilesAreTheXmlFilesOfTheFolderChosenWithoutLetterCase)
{
    SetPreferenceValue(kMeasurements, L"advanced_tolerance_current_profile_name", std::wstring(L"B"));
    auto& empty = Show<CPreferencesPageRPQuality>();
    EXPECT_TRUE(fs::is_directory(m_profiles)) << "made when missing";
    // With no profiles the list still holds one entry, an empty one. In profile mode that entry
    // names nothing that can be read, so leaving is refused with message 1764 and the mode stays
    // 0.
    EXPECT_EQ(Listed(empty), std::vector<std::wstring>{L""});
    Click(empty, 7245);
    EXPECT_FALSE(empty.Deactivate()) << "no profile to read";
    EXPECT_EQ(MessageIds(), std::vector<UINT>{1764});
    EXPECT_EQ(PreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode"), 0) << "nothing stored";

    // The extension counts without letter case, so a.XML is listed, and only the last one counts,
    // so c.xml.bak is not.
    Write("a.XML");
    Write("b.xml");
    Write("c.xml.bak");
    Write("d.txt");
    auto& page = Show<CPreferencesPageRPQuality>();
    std::vector<std::wstring> names = Listed(page);
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(Entry(page, ::SendDlgItemMessageW(page.m_hWnd, 7246, CB_GETCURSEL, 0, 0)), L"b") << "letter case aside";
    Click(page, 7245);
    // Profile mode greys the relative tolerance field and enables the list. On leaving, the name
    // is stored as the file spells it: "b" takes the place of the "B" set at the start.
    EXPECT_FALSE(Enabled(page, 7172));
    EXPECT_TRUE(Enabled(page, 7246));
    ASSERT_TRUE(page.Deactivate());
    EXPECT_EQ(PreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode"), 1);
    EXPECT_EQ(PreferenceValue<std::wstring>(kMeasurements, L"advanced_tolerance_current_profile_name"), L"b");
}

TEST_F(QualityPage, TheRelativeToleranceIsAWholePercentFromZeroToHundred)
{
    SetPreferenceValue(kMeasurements, L"use_tolerance_relative", true);
    // Both ends of the range are accepted, and 99.99 is stored with its fraction. 101 is refused
    // with message 40872, its two places filled with 0 and 100, and "abc" with 40878. The stored
    // value is compared only for accepted texts.
    const struct {
        const wchar_t* text;
        bool accepted;
        std::vector<std::wstring> messages;
        float stored;
    } cases[] = {
        {L"100", true, {}, 100.0f}, {L"99.99", true, {}, 99.99f}, {L"0", true, {}, 0.0f},
        {L"101", false, {Filled(40872, L"0", L"100")}, 0}, {L"abc", false, {LoadText(40878)}, 0},
    };
    auto& page = Show<CPreferencesPageRPQuality>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Prompter::ClearLog();
        Type(page, 7172, c.text);
        EXPECT_EQ(page.Deactivate(), c.accepted);
        std::vector<std::wstring> asked;
        // Whole texts are compared instead of ids, so the limits named in the message are checked
        // as well.
        for (const hvn::win::Prompt& p : Prompter::Log())
            asked.push_back(p.text);
        EXPECT_EQ(asked, c.messages);
        if (c.accepted)
            EXPECT_FLOAT_EQ(PreferenceValue<float>(kMeasurements, L"tolerance_relative"), c.stored);
    }
}

TEST_F(QualityPage, AFolderPathNamingAFileIsLoggedAndThePageGoesOn)
{
    fs::create_directories(m_folder.File("x"));
    const std::string file = m_folder.File("x/file");
    std::ofstream(file) << "not a folder";
    SetPreferenceValue(kFolders, L"advanced_tolerance_profiles_folder", hvn::win::Utf8ToWide(file));
    // The capture starts before the page is shown, because the folder is read while the page
    // opens.
    testlog::Capture log{"Log"};
    auto& page = Show<CPreferencesPageRPQuality>();
    EXPECT_EQ(Listed(page), std::vector<std::wstring>{L""});
    ASSERT_FALSE(log.Events().empty());
    // Finding the text at position 0 makes this a test of the beginning only; what follows is the
    // system's own wording of the error.
    EXPECT_EQ(log.Events()[0].message.rfind("Error while working with path: " + file + ", boost error message: ", 0),
              0u)
        << log.Events()[0].message;
    EXPECT_TRUE(page.Deactivate()) << "simple mode never reads a profile";
}

TEST_F(QualityPage, AProfileNameNeverLeadsOutOfTheFolder)
{
    // A name containing a slash or a backslash, or made of two dots, gives an empty path, so no
    // file outside the folder can be named. The plain name "ok" below shows that ordinary names
    // still lead to their file.
    for (const wchar_t* name : {L"../secret", L"sub/name", L"a\\b", L".."})
        EXPECT_EQ(ToleranceProfileFile(name), L"") << name;
    fs::create_directories(m_profiles);
    Write("ok.xml");
    EXPECT_TRUE(ReadToleranceProfile(ToleranceProfileFile(L"ok")));
    SetPreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode", 1);
    // The file ok.xml does exist, but this name for it is refused. With no profile to load, the
    // reload drops the mode from 1 back to 0.
    SetPreferenceValue(kMeasurements, L"advanced_tolerance_current_profile_name", std::wstring(L"../ok"));
    ReloadAdvancedToleranceProfile();
    EXPECT_EQ(PreferenceValue<int32_t>(kMeasurements, L"tolerance_current_mode"), 0);
}

} // namespace

TEST_F(PreferencePages, ToolingColoursApplyUnchangedExactlyAndShowAResetAtTheNextUpdate)
{
    const wchar_t* const tooling = L"Visualisation/Colors/Tooling";
    // The channels are 255, 0 and 0.2 * 255 = 51 as bytes, so each survives the way to the button
    // and back: 51 / 255 is 0.2 again.
    SetPreferenceValue(tooling, L"parting_line_selected", MColor(1.0f, 0.0f, 0.2f, 0.4f));
    auto& page = Show<CPreferencesPageRPViewColorsTooling>();
    EXPECT_EQ(page.ColourButton(4).GetColor(), RGB(255, 0, 51));
    // Compared as a whole colour after an Apply in which no button was touched; opening the page
    // and pressing OK must not shift it.
    const MColor before = PreferenceValue<MColor>(tooling, L"parting_plane_normal");
    ASSERT_TRUE(page.Apply());
    // Channels of 255 and 0 come back as exactly 1 and 0; alpha stays.
    EXPECT_EQ(PreferenceValue<MColor>(tooling, L"parting_plane_normal"), before);
    const MColor selected = PreferenceValue<MColor>(tooling, L"parting_line_selected");
    EXPECT_EQ(selected.red, 1.0f);
    EXPECT_EQ(selected.green, 0.0f);
    EXPECT_FLOAT_EQ(selected.blue, 0.2f);
    EXPECT_FLOAT_EQ(selected.alpha, 0.4f);

    page.ColourButton(9).SetColor(RGB(12, 34, 255));
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(PreferenceValue<MColor>(tooling, L"undercut_detector_bottom").blue, 1.0f);
    page.ResetToDefaults();
    EXPECT_EQ(PreferenceValue<MColor>(tooling, L"undercut_detector_bottom"), MColor(0, 0, 1, 1));
    // The button keeps the picked colour until the page is brought up to date.
    EXPECT_EQ(page.ColourButton(9).GetColor(), RGB(12, 34, 255));
    ASSERT_TRUE(page.Activate());
    EXPECT_EQ(page.ColourButton(9).GetColor(), RGB(0, 0, 255));
    // The 0.2 of blue stored at the start is gone as well: the reset reached this colour although
    // it was not the one picked last.
    EXPECT_EQ(page.ColourButton(4).GetColor(), RGB(255, 0, 0));
}
