// The CAD conversion page as the user sees it, embedded in a host window and as its own
// dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/dialogs/ConversionParametersPage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace ImportExport;
using doctest_support::ItemText;
using hvn::win::Prompter;

namespace {

// Stands in for the converter: the test sets the names, and the last selection is kept for
// checking.
struct Sets : IConversionParameterSets {
    void RefreshParameterSets() override {}
    std::vector<std::wstring> GetParameterSetNames() const override { return names; }
    void SelectParameterSet(const std::wstring& name) override { selected = name; }
    std::vector<std::wstring> names;
    std::wstring selected;
};

// Gives each test its own registry folder, so stored settings don't leak between tests. The
// destructor body resets that folder while the temporary one still exists, because members are
// destroyed only afterwards.
struct PageTest : testing::Test {
    PageTest()
    {
        hvn::win::SetRegistryFolder(folder.Path() + "/registry");
        // With a registry key set, the profile functions use the registry instead of an INI file;
        // the placement check at the end reads through them.
        app.SetRegistryKey(L"PageTest");
    }
    ~PageTest() override
    {
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        hvn::win::SetRegistryFolder("");
    }
    testsupport::TempFolder folder;
    CWinApp app{L"ConversionPageTest"};
    doctest_support::EnglishResources english;
    CPreferencesRP preferences;
    Sets sets;

    std::vector<std::wstring> Items(HWND page)
    {
        std::vector<std::wstring> items;
        const HWND combo = GetDlgItem(page, HvnConvertParametersUI::IDC_SETS);
        const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so an item must stay below 128 characters.
            wchar_t text[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    int Selected(HWND page)
    {
        return int(SendDlgItemMessageW(page, HvnConvertParametersUI::IDC_SETS, CB_GETCURSEL, 0, 0));
    }
};

} // namespace

// Follows one embedded page through creation, saving, an ignored Cancel, a refill and destruction.
// The host is a second instance of the same class, run standalone and without parameter sets.
TEST_F(PageTest, EmbeddedPageIsAChildWithoutButtonsAndStoresTheOnlyItem)
{
    HvnConvertParametersUI host(preferences, nullptr);
    host.m_standalone = true;
    ASSERT_TRUE(host.Create(HvnConvertParametersUI::IDD));
    host.ShowWindow(SW_SHOW);

    HvnConvertParametersUI page(preferences, &sets);
    ASSERT_TRUE(CreateChildPage(page, &host));
    const HWND w = page.m_hWnd;
    EXPECT_EQ(GetParent(w), host.m_hWnd);
    const DWORD style = DWORD(GetWindowLongW(w, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    // WS_CAPTION consists of two bits, one of them the plain border. Comparing with the whole mask
    // still allows a page that has only a border.
    EXPECT_NE(style & WS_CAPTION, DWORD(WS_CAPTION));
    // This style lets the Tab key move from the host into the page's controls.
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(page.m_nIDHelp, UINT(HvnConvertParametersUI::IDD));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDOK)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDCANCEL)));

    // No parameter sets: one disabled item, which saving stores as the choice.
    EXPECT_EQ(Items(w), (std::vector<std::wstring>{L"No parameter sets available"}));
    EXPECT_EQ(Selected(w), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, HvnConvertParametersUI::IDC_SETS)));
    EXPECT_TRUE(page.SavePage());
    EXPECT_EQ(GetStoredConversionVersion(preferences), L"No parameter sets available");

    // Cancel means nothing to an embedded page; a refill follows the converter.
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(w));
    sets.names = {L"Default", L"Fine mesh"};
    // Loading again replaces the placeholder item with the new names and enables the list.
    EXPECT_TRUE(page.LoadPage());
    EXPECT_EQ(Items(w), sets.names);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, HvnConvertParametersUI::IDC_SETS)));
    EXPECT_EQ(ItemText(w, HvnConvertParametersUI::IDC_LABEL), L"Parameter set of the CAD converter:");
    page.DestroyPage();
    EXPECT_FALSE(IsWindow(w));
    host.DestroyWindow();

    HvnConvertParametersUI missing(preferences, &sets);
    // There is no dialog template with this id, so creation must fail and report it.
    missing.m_lpszTemplateName = MAKEINTRESOURCEW(59999);
    EXPECT_FALSE(CreateChildPage(missing, nullptr));
}

TEST_F(PageTest, StandaloneDialogSelectsByPrefixAndRemembersPlacementOnCancel)
{
    sets.names = {L"Default", L"Fine mesh 2", L"Fine mesh"};
    preferences.EnsureElement<std::wstring>(L"Import/Import_HvnConvert", L"version", std::wstring());
    // Stores "Fine" as the earlier choice by passing a one-item list with item 0 selected. No
    // converter is needed for that.
    StoreConversionChoice({{L"Fine"}, 0, true, L""}, preferences, nullptr);

    std::wstring title;
    int selected = -1;
    hvn::win::PromptStep ok;
    ok.action = [&](HWND dialog) {
        wchar_t text[64] = {};
        GetWindowTextW(dialog, text, 64);
        title = text;
        selected = Selected(dialog);
        // CB_SETCURSEL sends the dialog no change notification, so the new choice only counts if
        // the page reads the list when OK arrives.
        SendDlgItemMessageW(dialog, HvnConvertParametersUI::IDC_SETS, CB_SETCURSEL, 2, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    hvn::win::PromptStep cancel;
    cancel.action = [&](HWND dialog) {
        SendDlgItemMessageW(dialog, HvnConvertParametersUI::IDC_SETS, CB_SETCURSEL, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    // The first DoModal() below takes the OK step and the second takes the Cancel step.
    Prompter::ScriptSteps({ok, cancel});

    HvnConvertParametersUI dialog(preferences, &sets);
    dialog.m_standalone = true;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, L"CAD Conversion");
    // "Fine" begins both "Fine mesh 2" at index 1 and "Fine mesh" at index 2, and the earlier one
    // wins.
    EXPECT_EQ(selected, 1) << "the first item the stored text begins";
    EXPECT_EQ(GetStoredConversionVersion(preferences), L"Fine mesh");
    EXPECT_EQ(sets.selected, L"Fine mesh");

    HvnConvertParametersUI again(preferences, &sets);
    again.m_standalone = true;
    // The step moved the selection to "Default" before cancelling, so an unwanted store would show
    // up in the next check.
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(GetStoredConversionVersion(preferences), L"Fine mesh") << "Cancel stores nothing";
    // A missing entry reads back as the default of -1, so this shows that each placement value was
    // written.
    for (const wchar_t* entry : {L"State", L"Left", L"Right", L"Top", L"Bottom"})
        EXPECT_NE(int(app.GetProfileInt(HvnConvertParametersUI::kPlacementSection, entry, -1)), -1) << entry;
}
