// The application's page base: a page made from its template as a child that Enter does not
// close, filled from the preferences before its controls, and the help mix-in's topic.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/PreferencePageBase.h"

namespace {

// Counts the preference round trips; shares the blank template.
class CountingPage : public CPreferencesPageRP {
public:
    CountingPage() : CPreferencesPageRP(CPreferencesPageRPEmpty::IDD) {}
    void ResetToDefaults() override {}
    int controls = 0, values = 0;

protected:
    // The comma expression counts the call and then yields true, so the base class sees a
    // successful update in both directions.
    bool _UpdateControls() override { return ++controls, true; }
    bool _UpdateValues() override { return ++values, true; }
};

// Makes the English library the source of dialog templates for the length of a test. The previous
// resource handle is read before it is replaced, and it is put back before the library is freed,
// so the current handle does not name an unloaded module.
class PageBase : public ::testing::Test {
protected:
    PageBase() : m_english(LoadLibraryW(L"Corvan_English.dll")), m_previous(AfxGetResourceHandle())
    {
        if (m_english)
            AfxSetResourceHandle(m_english);
        m_parent.CreateEx(0, nullptr, L"Preferences", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    }
    ~PageBase() override
    {
        // The parent window goes first, while the module its pages took their templates from is
        // still loaded.
        m_parent.DestroyWindow();
        AfxSetResourceHandle(m_previous);
        if (m_english)
            FreeLibrary(m_english);
    }
    HMODULE m_english;
    HINSTANCE m_previous;
    CWnd m_parent;
};

// Follows one page through its life: no window, creation with a single fill of the controls, a
// WM_COMMAND with IDOK such as Enter causes in a dialog, one Apply that reads the controls back
// once, and destruction, after which the handle is null again.
TEST_F(PageBase, APageIsAChildOfItsDialogThatEnterDoesNotClose)
{
    ASSERT_NE(m_english, nullptr);
    CountingPage page;
    EXPECT_EQ(page.GetPageSafeHwnd(), nullptr) << "no window before the first show";
    ASSERT_TRUE(page.CreatePageWindow(&m_parent, nullptr));
    const HWND window = page.GetPageSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::GetParent(window), m_parent.m_hWnd);
    EXPECT_TRUE(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(page.controls, 1) << "filled before the controls";
    ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(window)) << "Enter keeps the page";
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(page.values, 1);
    page.DestroyPageWindow();
    EXPECT_EQ(page.GetPageSafeHwnd(), nullptr);
}

// A template id that cannot be found has to end in a false result with the handle still null, so a
// caller can go by either of them.
TEST_F(PageBase, AMissingTemplateMakesNoWindow)
{
    class Missing : public CPreferencesPageRP {
    public:
        Missing() : CPreferencesPageRP(59999) {}
        void ResetToDefaults() override {}
    } page;
    EXPECT_FALSE(page.CreatePageWindow(&m_parent, nullptr));
    EXPECT_EQ(page.GetPageSafeHwnd(), nullptr);
}

TEST_F(PageBase, HelpAsksForTheTopicInTheDialogRange)
{
    CWinApp app{L"PageBase"};
    // The viewer is a single shared instance. Clearing it first makes the count of one request
    // below belong to this test alone.
    hvn::win::HelpViewer::Instance().Reset();
    CPreferencesPageRPEmpty empty;
    EXPECT_EQ(empty.GetHelpTopic(), 830u);
    empty.ShowHelp();
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, UINT(HH_HELP_CONTEXT));
    // The topic is moved by 0x20000 on its way to the viewer: 830 + 131072 = 131902.
    EXPECT_EQ(requests[0].data, DWORD_PTR(830 + 0x20000));
    hvn::win::HelpViewer::Instance().Reset();
}

// A folder's page names the chapters it holds in its text; a folder without chapters says
// nothing.
TEST_F(PageBase, AFoldersPageNamesItsChapters)
{
    CPreferencesPageRPEmpty folder;
    // This list is set before the window exists and has to appear on creation. The empty list
    // further down is set while the window is open, so the text has to change on the spot.
    folder.SetChapters({L"Units", L"Snapping"});
    ASSERT_TRUE(folder.CreatePageWindow(&m_parent, nullptr));
    CString shown;
    folder.GetDlgItemText(int(CPreferencesPageRPEmpty::kChapters), shown);
    EXPECT_EQ(shown, folder.GetSentence());
    EXPECT_NE(std::wstring(shown.GetString()).find(L"Units, Snapping"), std::wstring::npos)
        << std::wstring(shown.GetString()).c_str();
    folder.SetChapters({});
    folder.GetDlgItemText(int(CPreferencesPageRPEmpty::kChapters), shown);
    EXPECT_TRUE(shown.IsEmpty());
    folder.DestroyWindow();
}

} // namespace
