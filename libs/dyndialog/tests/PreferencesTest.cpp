// The preferences dialog and its page contract: the tree built from keys, pages made on
// first use and applied when left, refused leaves, start pages by path or label.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dyndialog/preferences/CDlgPreferences.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// What every page did, kept outside the pages (the dialog deletes them).
struct Log {
    // Each counter grows by one per call, which lets a test tell a page whose window was made once
    // from one that was shown several times.
    int created = 0, activated = 0, applied = 0;
};

// A dialog page without controls whose data exchange fails while `refuse` is set.
class TestPage : public CDlgPreferencesPage {
public:
    // The page keeps a pointer to the flag, not its value, so a test can switch refusal on and off
    // after the dialog has taken the page. Null means that the page never refuses.
    TestPage(Log& log, bool* refuse = nullptr) : m_log(log), m_refuse(refuse) {}
    // Builds its dialog template in memory, so the page needs no resource.
    bool CreatePageWindow(CWnd* parent, const RECT*) override
    {
        ++m_log.created;
        DLGTEMPLATE head{};
        // Without WS_VISIBLE the page window starts hidden, and it is up to the dialog to show it.
        head.style = WS_CHILD;
        head.cx = 50;
        head.cy = 50;
        // The header takes 18 bytes, or 9 words. The three zero words after it stand for no menu,
        // the default window class and an empty title, 12 words in all.
        std::vector<WORD> words(sizeof head / 2 + 3, 0);
        std::memcpy(words.data(), &head, sizeof head);
        return CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(words.data()), parent) != FALSE;
    }
    void ResetToDefaults() override {}
    bool Activate() override
    {
        ++m_log.activated;
        return CDlgPreferencesPage::Activate();
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // Only saving can fail. Loading the values into the page works even while the flag is set,
        // so a refusing page can still be opened.
        if (dx->m_bSaveAndValidate && m_refuse && *m_refuse)
            dx->Fail();
    }
    bool _UpdateValues() override
    {
        // Counts as applied only after the data exchange succeeded: a refused leave stays at 0.
        ++m_log.applied;
        return false; // the result does not matter
    }

private:
    Log& m_log;
    bool* m_refuse;
};

class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override
    {
        // The start page test makes dialogs of its own and never creates this one, hence the
        // check. The dialog goes before the host window that it was given as parent.
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
        m_host.DestroyWindow();
    }
    // General (A) with Units (B) below it, and Colours (C).
    void AddPages()
    {
        m_dialog.AddPage(L"General", new TestPage(m_a, &m_refuseA));
        // The third argument is the key of the parent page, which has to be added before its
        // child.
        m_dialog.AddPage(L"Units", new TestPage(m_b, &m_refuseB), L"General");
        m_dialog.AddPage(L"Colours", new TestPage(m_c));
    }
    HWND Tree() { return GetDlgItem(m_dialog.GetSafeHwnd(), CDlgPreferences::kTree); }
    HTREEITEM Next(HTREEITEM item, UINT code)
    {
        // Root and caret queries do not depend on a starting item, which is why those callers pass
        // null.
        return reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    std::wstring Label(HTREEITEM item)
    {
        // Gives a failed check a readable name, and the tree is never asked about a null item.
        if (!item)
            return L"(none)";
        wchar_t text[64] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = 64;
        SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return text;
    }
    std::wstring Selected() { return Label(Next(nullptr, TVGN_CARET)); }
    // Selecting by message sends the tree's changing and changed notifications just as a click
    // does, so the dialog's leaving and opening of pages runs in full.
    void Select(HTREEITEM item) { SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }
    HTREEITEM General() { return Next(nullptr, TVGN_ROOT); }
    // Modeless and shown, so that ending it shows as hiding it.
    bool Open()
    {
        if (!m_dialog.Create())
            return false;
        m_dialog.ShowWindow(SW_SHOW);
        return true;
    }
    HTREEITEM Units() { return Next(General(), TVGN_CHILD); }

    CWnd m_host;
    CDlgPreferences m_dialog{L"Preferences", &m_host};
    Log m_a, m_b, m_c;
    bool m_refuseA = false, m_refuseB = false;
};

} // namespace

TEST_F(Preferences, TheTreeFollowsTheParentKeysAndAChildBeforeItsParentIsLeftOut)
{
    AddPages();
    // Its parent key is added only on the next line, so this page is dropped and not moved to the
    // top level: five pages are added and the tree holds four.
    m_dialog.AddPage(L"Orphan", new TestPage(m_c), L"Later");
    m_dialog.AddPage(L"Later", new TestPage(m_c));
    ASSERT_TRUE(m_dialog.Create());
    EXPECT_EQ(Label(General()), L"General");
    EXPECT_EQ(Label(Units()), L"Units");
    EXPECT_EQ(Next(Units(), TVGN_NEXT), nullptr);
    HTREEITEM colours = Next(General(), TVGN_NEXT);
    EXPECT_EQ(Label(colours), L"Colours");
    HTREEITEM later = Next(colours, TVGN_NEXT);
    EXPECT_EQ(Label(later), L"Later");
    EXPECT_EQ(Next(later, TVGN_CHILD), nullptr);
    EXPECT_EQ(SendMessageW(Tree(), TVM_GETCOUNT, 0, 0), 4);
    // The first top-level page opens; its window is made then.
    EXPECT_EQ(Selected(), L"General");
    // General alone has a window so far; that of Units waits until the page is selected.
    EXPECT_EQ(m_a.created, 1);
    EXPECT_EQ(m_a.activated, 1);
    EXPECT_EQ(m_b.created, 0);
}

TEST_F(Preferences, OkRemembersThePathOfTheSelectedPage)
{
    AddPages();
    ASSERT_TRUE(m_dialog.Create());
    Select(Units());
    EXPECT_EQ(Selected(), L"Units");
    EXPECT_EQ(m_a.applied, 1); // left, so applied
    // OK applies the page on show, here Units, and then keeps its path, built from the labels with
    // a backslash before each.
    SendMessageW(m_dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(m_b.applied, 1);
    EXPECT_EQ(std::wstring(m_dialog.GetLastPage().GetString()), L"\\General\\Units");
}

TEST_F(Preferences, StartPagesOpenByPathOrLabelElseTheFirstPage)
{
    struct Case {
        const wchar_t* start;
        const wchar_t* opens;
    };
    const Case cases[] = {
        {L"\\General\\Units", L"Units"}, {L"Units", L"Units"},     {L"\\Units", L"General"},
        {L"\\general\\units", L"General"}, {L"\\Colours", L"Colours"}, {L"", L"General"},
        {L"\\", L"General"},             {L"\\General\\", L"General"}, {L"Nothing", L"General"},
    };
    for (const Case& c : cases) {
        // Fresh counters for each case; declared before the dialog, they outlive the pages that
        // refer to them.
        Log a, b, colours;
        CDlgPreferences dialog(L"Preferences", &m_host);
        dialog.AddPage(L"General", new TestPage(a));
        dialog.AddPage(L"Units", new TestPage(b), L"General");
        dialog.AddPage(L"Colours", new TestPage(colours));
        dialog.SetStartPage(c.start);
        ASSERT_TRUE(dialog.Create());
        HWND tree = GetDlgItem(dialog.GetSafeHwnd(), CDlgPreferences::kTree);
        HTREEITEM selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        wchar_t text[64] = {};
        TVITEMW tv{TVIF_TEXT, selected, 0, 0, text, 64, 0, 0, 0, 0};
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        EXPECT_EQ(std::wstring(text), c.opens) << c.start;
        EXPECT_EQ(a.created + b.created + colours.created, 1) << c.start; // only the page shown
        dialog.DestroyWindow();
    }
}

TEST_F(Preferences, ARefusedLeaveKeepsTheSelectionAndTheFocus)
{
    AddPages();
    ASSERT_TRUE(m_dialog.Create());
    ::SetFocus(Tree());
    // The refusal has to stop the change before the new page is made, so Units gets no window and
    // General is not applied.
    m_refuseA = true;
    Select(Units());
    hvn::win::PumpMessages(); // the focus comes back through a posted message
    EXPECT_EQ(Selected(), L"General");
    EXPECT_EQ(m_b.created, 0);
    EXPECT_EQ(m_a.applied, 0);
    EXPECT_EQ(::GetFocus(), Tree());
    // The refusal leaves no trace: once the flag is off, the same selection goes through.
    m_refuseA = false;
    Select(Units());
    EXPECT_EQ(Selected(), L"Units");
}

TEST_F(Preferences, CancelKeepsWhatLeftPagesAppliedAndARefusedApplyKeepsTheDialog)
{
    AddPages();
    ASSERT_TRUE(Open());
    // Every leave applies the page being left: General, then Units, then General again, which
    // gives 2 and 1. The third selection reuses the window of Units.
    Select(Units());
    Select(General());
    Select(Units());
    EXPECT_EQ(m_a.applied, 2);
    EXPECT_EQ(m_b.applied, 1);
    EXPECT_EQ(m_a.created, 1); // windows are made once
    EXPECT_EQ(m_b.created, 1);
    m_refuseB = true;
    SendMessageW(m_dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    // A refused OK neither hides the dialog nor stores a path, so the last page is still empty.
    EXPECT_TRUE(IsWindowVisible(m_dialog.GetSafeHwnd()));
    EXPECT_EQ(std::wstring(m_dialog.GetLastPage().GetString()), L"");
    m_refuseB = false;
    SendMessageW(m_dialog.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(m_dialog.m_nModalResult, IDCANCEL);
    // Cancel applies nothing more, and the values applied on earlier leaves are not taken back.
    EXPECT_EQ(m_a.applied, 2);
    EXPECT_EQ(m_b.applied, 1);
}

TEST_F(Preferences, ThePageFillsTheCellRightOfTheTreeAndLendsItsHelpIdentifier)
{
    auto* page = new TestPage(m_a);
    // Set before the page is shown, as the dialog takes over the identifier of the page it opens.
    page->m_nIDHelp = 77;
    EXPECT_EQ(page->GetPageSafeHwnd(), nullptr);
    m_dialog.AddPage(L"General", page);
    ASSERT_TRUE(Open());
    ASSERT_NE(page->GetPageSafeHwnd(), nullptr);
    EXPECT_EQ(m_dialog.m_nIDHelp, 77u);
    EXPECT_TRUE(IsWindowVisible(page->GetPageSafeHwnd()));
    RECT tree{}, shown{};
    GetWindowRect(Tree(), &tree);
    GetWindowRect(page->GetPageSafeHwnd(), &shown);
    EXPECT_EQ(tree.right - tree.left, 175 - 4); // the tree column less its margins
    // Its folders show expand boxes.
    EXPECT_TRUE(GetWindowLongW(Tree(), GWL_STYLE) & TVS_HASBUTTONS);
    EXPECT_GT(shown.left, tree.right);
    EXPECT_GT(shown.right - shown.left, 300);
    EXPECT_TRUE(page->CanResetToDefaults());
}
