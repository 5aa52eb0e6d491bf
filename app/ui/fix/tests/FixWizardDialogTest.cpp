// The fix wizard's window: its pages and list, Go and its commands, the stored page and
// placement, the minimum size and the model's notifications, over pages of the test's own.
#include "FixWizardTestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "document/DocumentHooks.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Sizing.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/FixWizardPage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"

using namespace Corvan::Fix;
using namespace fixwizardtest;

namespace {

// Counts the redraws of the view overlays.
class OverlayHost : public DocumentHooks::ICommandHost {
public:
    // The answers of this host are fixed and do nothing. It exists to be asked for overlay
    // redraws, which are counted below.
    int32_t GetApplicationMode() const override { return 0; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow) const override { return false; }
    void ShowToolWindow(DocumentHooks::ToolWindow, const DocumentHooks::ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override { ++overlayRedraws; }
    int overlayRedraws = 0;
};

// What the pages were asked, by key.
struct PageCalls {
    // Tests read these with operator[], which adds a missing key with count 0. A check that a map
    // is empty therefore has to come before the first read by key, as in the Go test, where
    // fixes.empty() is checked before fixes[kPageHoles] is read.
    std::map<int, int> updates, fixes, refreshes;
};

// A page without behaviour of its own. It writes its counts into the fixture's PageCalls, which it
// holds by reference, so the fixture's counts have to outlive the page.
class KeyPageImpl : public CDlgFixWizardPageImpl {
public:
    KeyPageImpl(IFixWizard* wizard, int key, PageCalls& calls, bool fails)
        : CDlgFixWizardPageImpl(wizard), m_key(key), m_calls(calls), m_fails(fails)
    {
    }
    // A failing page names template 1, and creating it is expected to fail. The others share 4972,
    // the number that the help test looks for in the help request.
    UINT GetTemplateId() override { return m_fails ? 1u : 4972u; }
    int GetKey() override { return m_key; }
    // The Analysis is the one page with a title here. The caption check relies on this, as it runs
    // with the Analysis in view.
    unsigned GetTitleId() override { return m_key == kPageAnalysis ? 36448u : 0u; }
    void Activate() override {}
    void Deactivate() override {}
    void Update() override { ++m_calls.updates[m_key]; }
    void Fix() override { ++m_calls.fixes[m_key]; }
    // The count goes up before the hook runs, so a refresh started from inside the hook would be
    // counted as well.
    void Refresh() override
    {
        ++m_calls.refreshes[m_key];
        if (onRefresh)
            onRefresh();
    }
    // Empty unless a test sets it. Refresh has to check it first, because calling an empty
    // std::function throws.
    std::function<void()> onRefresh;

private:
    int m_key;
    PageCalls& m_calls;
    bool m_fails;
};
using KeyPage = CDlgFixWizardPageAdapter<KeyPageImpl>;

// Puts a real wizard over counting pages. What the wizard takes from outside (registry folder, the
// two providers, the notification guard) is set through free or static functions and not on the
// wizard, so the destructor has to put it back or the next test would start with it.
class FixWizardDialog : public WizardWindow {
protected:
    FixWizardDialog()
    {
        // The stored page and placement live in a temporary folder of this fixture, so each test
        // starts with nothing stored and leaves the user's own settings alone.
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        m_app.SetRegistryKey(L"FixWizardTest");
        FixWizardNotificationGuard::Reset();
    }
    ~FixWizardDialog() override
    {
        // The wizard goes first, while the registry folder, the providers and the guard are still
        // those of the test. Left to the member destructors, it would be taken down after they had
        // been put back.
        m_wizard.reset();
        SetFixWizardVendorModuleProvider(nullptr);
        SetFixWizardLanguageProvider(nullptr);
        FixWizardNotificationGuard::Reset();
        hvn::win::SetRegistryFolder("");
    }
    // Pages under the keys, each one made failing when asked.
    std::vector<std::pair<int, CDlgFixWizard::PageFactory>> Pages(std::vector<int> keys, int failing = -1)
    {
        // Builds one factory for each key, in the order given. The factories run later, after this
        // method has returned, so key and failing are captured by value. The captured this is why
        // the wizard must not outlive the fixture.
        std::vector<std::pair<int, CDlgFixWizard::PageFactory>> out;
        for (int key : keys)
            out.push_back({key, [this, key, failing](IFixWizard* w) -> CDlgFixWizardPage* {
                               auto* page = new KeyPage(w, key, m_calls, key == failing);
                               // Noted without ownership: the fixture deletes no page. Opening a
                               // second wizard replaces the entries of the pages it makes, while a
                               // page it leaves out keeps its old pointer here, which must not be
                               // used any more.
                               m_pages[key] = page;
                               return page;
                           }});
        return out;
    }
    // The keys have no gaps, so in a wizard with all of them the row number equals the key. That
    // lets tests compare SelectedRow() with a page key. Rows 2 and 10 are the separators.
    static std::vector<int> AllKeys() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    bool Open(std::vector<int> keys = AllKeys(), int failing = -1)
    {
        // The new wizard is constructed before the assignment destroys the old one, so for a
        // moment both objects exist. The window of the new one is made after that.
        m_wizard = std::make_unique<CDlgFixWizard>(&m_parent, Pages(std::move(keys), failing));
        return m_wizard->CreateWizardWindow(m_parent);
    }
    // Gives -1 when no page is in view, which is no page's key, so a comparison fails cleanly
    // instead of reading through null.
    int CurrentKey() const { return m_wizard->GetCurrentPage() ? m_wizard->GetCurrentPage()->GetKey() : -1; }
    // Starting from -1 makes the search include row 0. The result is also -1 when no row is
    // selected.
    int SelectedRow() const { return m_wizard->m_pageList.GetNextItem(-1, LVNI_SELECTED); }
    // Sent and not posted, so the command has been handled when this returns and the test can
    // check its effect at once. What the handler itself posts is still waiting in the queue.
    void Command(UINT id) { m_wizard->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The key must belong to a page that has been made: for an unknown key, operator[] would add a
    // null pointer and the call would go through it.
    void SetDescription(int key, unsigned id) { m_pages[key]->SetDescription(id); }

    testsupport::TempFolder m_folder{"corvan-fixwizard-"};
    CWinApp m_app{L"FixWizardTest"};
    CPreferencesRP m_preferences;
    PageCalls m_calls;
    std::map<int, KeyPage*> m_pages;
    // Declared last and so destroyed first, before m_calls, into which the pages count.
    std::unique_ptr<CDlgFixWizard> m_wizard;
};

} // namespace

TEST_F(FixWizardDialog, ItOpensOnTheStoredPageWithOneRowPerPage)
{
    // Nothing is stored yet, so the wizard opens with its defaults: the Analysis in row 0 and,
    // checked further down, the minimum width.
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_wizard->m_pageList.GetItemCount(), 12);
    EXPECT_EQ(CurrentKey(), kPageAnalysis) << "no stored page: Analysis";
    EXPECT_EQ(SelectedRow(), 0);
    for (int key : AllKeys())
        EXPECT_NE(m_wizard->GetPage(key), nullptr) << key;
    CString title;
    m_wizard->GetWindowText(title);
    EXPECT_NE(title.Find(L"> "), -1) << "the page's title ends the caption";
    CRect r;
    m_wizard->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), CDlgFixWizard::kMinWidth);
    // The window goes before the stored page is set below, so nothing written while it closes can
    // replace that value.
    m_wizard->DestroyWindow();

    // Profiles left out while the printer maker's module is engaged: a stored Profiles
    // page falls back to Analysis.
    m_preferences.GetDialogSettings()->fixWizard->curPage->SetValue(kPageProfiles);
    // The Profiles page depends on both providers, so they have to be set before the wizard is
    // opened. The language value also selects the window size expected at the end of the test.
    SetFixWizardVendorModuleProvider([] { return true; });
    SetFixWizardLanguageProvider([] { return 3; });
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_wizard->GetPage(kPageProfiles), nullptr);
    // A factory for Profiles was still passed in. The wizard itself drops it, which leaves 11 of
    // the 12 rows.
    EXPECT_EQ(m_wizard->m_pageList.GetItemCount(), 11);
    EXPECT_EQ(CurrentKey(), kPageAnalysis);
    m_wizard->GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(563, 557)) << "the German size";
}

TEST_F(FixWizardDialog, APageThatFailsLeavesNoWindow)
{
    // Key 6 stands in the middle of the list, so the failure has to undo more than the failing
    // page: the wizard's own window must be gone too.
    EXPECT_FALSE(Open(AllKeys(), 6));
    EXPECT_EQ(m_wizard->m_hWnd, nullptr);
    // Without any page the wizard refuses to open, rather than showing an empty list.
    EXPECT_FALSE(Open({}));
}

TEST_F(FixWizardDialog, ArrowsAndClicksNeverSelectASeparator)
{
    ASSERT_TRUE(Open());
    CListCtrl& list = m_wizard->m_pageList;
    // The selection is changed through the control, not through ShowPage, so this covers the way
    // from the list's notification to the page.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(CurrentKey(), 1) << "selecting a row shows its page";
    // From row 1 the next row down is separator 2, so the selection has to land on 3. The way back
    // up skips the same row.
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SelectedRow(), 3);
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SelectedRow(), 1);
    list.SetItemState(11, LVIS_SELECTED, LVIS_SELECTED);
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SelectedRow(), 11) << "nothing below the last row";

    CRect separator;
    ASSERT_TRUE(list.GetItemRect(10, &separator, LVIR_BOUNDS));
    // The point is in the list's client coordinates, a few pixels inside separator row 10. Both
    // halves of the click are sent, so a selection made on either of them would be noticed.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(separator.left + 4, separator.CenterPoint().y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(separator.left + 4, separator.CenterPoint().y));
    EXPECT_EQ(SelectedRow(), 11);
    EXPECT_EQ(CurrentKey(), 11);
}

TEST_F(FixWizardDialog, GoFirstLeadsToTheAnalysisThenActsOnTheDescription)
{
    // Starts away from the Analysis, since the first press behaves differently there.
    m_preferences.GetDialogSettings()->fixWizard->curPage->SetValue(kPageHoles);
    ASSERT_TRUE(Open());
    EXPECT_EQ(CurrentKey(), kPageHoles);
    SetDescription(kPageHoles, 36529);
    // The same press on the same page has two meanings. Here the Analysis has not been shown yet,
    // so Go leads to it. Further down, after the Analysis sent the user to Holes, Go runs that
    // page's Fix.
    Command(CDlgFixWizard::kGoButton);
    EXPECT_EQ(CurrentKey(), kPageAnalysis) << "the first press only shows the Analysis";
    EXPECT_TRUE(m_calls.fixes.empty());

    // From here on the Analysis' description decides: asking for an analysis makes Go run the
    // page's Update, and naming holes makes it change to the recommended page.
    SetDescription(kPageAnalysis, description::kAskForAnalysis);
    Command(CDlgFixWizard::kGoButton);
    EXPECT_EQ(m_calls.updates[kPageAnalysis], 1);

    SetDescription(kPageAnalysis, description::kHoles);
    // Go takes its target from the recommended page, so it has to be set along with the
    // description.
    m_wizard->SetRecommendedPage(kPageHoles);
    Command(CDlgFixWizard::kGoButton);
    EXPECT_EQ(CurrentKey(), kPageHoles);
    EXPECT_EQ(SelectedRow(), kPageHoles);
    Command(CDlgFixWizard::kGoButton);
    EXPECT_EQ(m_calls.fixes[kPageHoles], 1);

    Command(CDlgFixWizard::kShowAnalysis);
    EXPECT_EQ(CurrentKey(), kPageAnalysis);
    EXPECT_EQ(SelectedRow(), 0);
    for (const unsigned off : {36486u, 36489u, 36528u}) {
        SetDescription(kPageAnalysis, off);
        // The button's state is worked out from the description in this call, so it follows each
        // change of the description.
        m_wizard->UpdateGoButton();
        EXPECT_FALSE(m_wizard->m_goButton.IsWindowEnabled()) << off;
    }
    // The counterpart to the loop above: another description enables the button again, which shows
    // that it was not simply left disabled.
    SetDescription(kPageAnalysis, 36481);
    m_wizard->UpdateGoButton();
    EXPECT_TRUE(m_wizard->m_goButton.IsWindowEnabled());

    // The description still is one that enables Go, so it is the state that turns the press into
    // closing the window.
    m_wizard->SetState(kWizardStateDone);
    Command(CDlgFixWizard::kGoButton);
    EXPECT_EQ(m_wizard->m_hWnd, nullptr) << "nothing left to repair: Go closes";
}

TEST_F(FixWizardDialog, TheRecommendedPageCommandClosesOnceNothingIsLeft)
{
    ASSERT_TRUE(Open());
    m_wizard->SetRecommendedPage(kPageShells);
    Command(CDlgFixWizard::kGoToRecommended);
    EXPECT_EQ(CurrentKey(), kPageShells);
    // The command goes straight to the window, so the handler runs whether or not the button is
    // enabled. With no parts to step through, it must leave the wizard open and the button
    // disabled.
    Command(CDlgFixWizard::kNextPart);
    EXPECT_FALSE(m_wizard->GetDlgItem(CDlgFixWizard::kNextPart)->IsWindowEnabled()) << "no parts";
    m_wizard->SetState(kWizardStateDone);
    Command(CDlgFixWizard::kGoToRecommended);
    // Kept in a local because m_hWnd is null once the window is destroyed. The loop below needs
    // the handle as its filter: with null, PeekMessageW would take messages of every window of the
    // thread.
    const HWND wizard = m_wizard->m_hWnd;
    ASSERT_NE(wizard, nullptr) << "the pages outlive the command that asked";
    MSG msg{};
    // The window is still there after the command, so the closing waits in the queue. Dispatching
    // the queued messages here does what the program's message loop would do.
    while (PeekMessageW(&msg, wizard, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(m_wizard->m_hWnd, nullptr);
    // The default of -1 stands for a value that was not written. Finding another one shows that
    // this way out stored the placement too.
    EXPECT_NE(int(m_app.GetProfileInt(CDlgFixWizard::kPlacementSection, L"State", -1)), -1) << "closed as by Close";
}

TEST_F(FixWizardDialog, ClosingKeepsThePageAndThePlacementForTheNextWizard)
{
    ASSERT_TRUE(Open());
    m_wizard->GoToRecommendedPage();
    m_wizard->ShowPage(kPageTriangles);
    // Position and size differ from the defaults and the size is above the minimum, so it is kept
    // as it is. 600 by 540 at (40, 30) gives the rectangle (40, 30, 640, 570) expected below.
    m_wizard->MoveWindow(40, 30, 600, 540);
    Command(CDlgFixWizard::kCloseButton);
    ASSERT_EQ(m_wizard->m_hWnd, nullptr);
    EXPECT_EQ(m_preferences.GetDialogSettings()->fixWizard->curPage->GetValue(), kPageTriangles);
    CRect stored;
    // Called with false, this function reads: it fills the rectangle from the stored section.
    ASSERT_TRUE(SaveWindowPlacementRect(stored, CDlgFixWizard::kPlacementSection, false));
    EXPECT_EQ(stored, CRect(40, 30, 640, 570));
    EXPECT_NE(int(m_app.GetProfileInt(CDlgFixWizard::kPlacementSection, L"State", -1)), -1);

    // A new wizard object, so the page and the rectangle can have come from the stored settings
    // alone.
    ASSERT_TRUE(Open());
    EXPECT_EQ(CurrentKey(), kPageTriangles);
    CRect r;
    m_wizard->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(40, 30, 640, 570));
}

TEST_F(FixWizardDialog, SizingStopsAtTheMinimumMovingTheDraggedEdge)
{
    ASSERT_TRUE(Open());
    struct Case {
        WPARAM edge;
        RECT proposed, kept;
    };
    // The minimum is 477 by 493, and the edge opposite the dragged one stays put. Dragging the
    // bottom right corner keeps (100, 100): 100 + 477 = 577 and 100 + 493 = 593. Dragging the top
    // left corner keeps (300, 300): 300 - 477 = -177 and 300 - 493 = -193. The last case is large
    // enough and comes back unchanged.
    const Case cases[] = {
        {WMSZ_BOTTOMRIGHT, {100, 100, 300, 300}, {100, 100, 577, 593}},
        {WMSZ_TOPLEFT, {100, 100, 300, 300}, {-177, -193, 300, 300}},
        {WMSZ_LEFT, {0, 0, 600, 600}, {0, 0, 600, 600}},
    };
    for (const Case& c : cases) {
        RECT r = c.proposed;
        // WM_SIZING passes a pointer to the proposed rectangle and the handler corrects it in
        // place, so each case works on a copy.
        m_wizard->SendMessage(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(CRect(r), CRect(c.kept)) << c.edge;
    }
}

TEST_F(FixWizardDialog, NotificationsRefreshThePageOnceAndTheGuardDropsTheirEcho)
{
    ASSERT_TRUE(Open());
    // Opening the wizard may have refreshed pages already. What counts is what the notifications
    // add.
    m_calls.refreshes.clear();
    m_wizard->OnDocumentNotification(24);
    m_wizard->OnOperationCompleted(0x02);
    EXPECT_TRUE(m_calls.refreshes.empty());
    // The page's refresh makes the model tell the wizard again.
    m_pages[kPageAnalysis]->onRefresh = [this] { m_wizard->OnDocumentNotification(1); };
    // Each of the two calls adds one refresh, making 2. The hook set above notifies the wizard
    // again from inside each refresh. If the guard did not drop that, refresh and notification
    // would call each other without end.
    m_wizard->OnDocumentNotification(5);
    m_wizard->OnOperationCompleted(0x10);
    EXPECT_EQ(m_calls.refreshes[kPageAnalysis], 2);
    // The guard has to be free again afterwards, or later notifications would be dropped as well.
    EXPECT_FALSE(FixWizardNotificationGuard::IsBusy());

    // As the notifiers deliver them.
    CorvanCore::Notifications::Old::Notification coded(nullptr, 7), ignored(nullptr, 9);
    CorvanCore::Notifications::OperationCompleted selection(CorvanCore::Notifications::SelectionChanged);
    // The notifications are of different classes, so they are cast to their common interface to
    // fit in one list. Code 7 and the selection change add one refresh each and code 9 adds none,
    // which takes the count from 2 to 4.
    for (INotification* n : {static_cast<INotification*>(&coded), static_cast<INotification*>(&ignored),
                             static_cast<INotification*>(&selection)})
        m_wizard->Receive(n);
    EXPECT_EQ(m_calls.refreshes[kPageAnalysis], 4);
}

TEST_F(FixWizardDialog, SeparatorRowsAreCrossedByAGreyLine)
{
    ASSERT_TRUE(Open());
    CListCtrl& list = m_wizard->m_pageList;
    // Forces the painting to happen now, so the picture taken next shows the finished rows.
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    const HBITMAP picture = hvn::win::CaptureWindowPicture(m_wizard->m_hWnd);
    ASSERT_NE(picture, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, picture);
    // Grey pixels along the middle of a row, in the wizard's client area.
    auto greyAcross = [&](int row) {
        // The row's rectangle comes in the list's coordinates, while the picture is that of the
        // wizard, so it has to be mapped before pixels are read.
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        list.MapWindowPoints(m_wizard.get(), &r);
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            n += GetPixel(dc, x, (r.top + r.bottom) / 2) == RGB(0x80, 0x80, 0x80) ? 1 : 0;
        return std::pair<int, int>(n, r.Width());
    };
    for (const int row : {2, 10}) {
        const auto [grey, width] = greyAcross(row);
        // One pixel may be missing, so the check does not hang on whether the line includes its
        // end point.
        EXPECT_GE(grey, width - 1) << row;
    }
    // Text or an icon may hold a few pixels of the same grey, hence a limit of half the width and
    // not zero.
    EXPECT_LT(greyAcross(3).first, greyAcross(3).second / 2) << "a page row has no line";
    // The bitmap has to be selected out of the device context first, because GDI does not delete a
    // bitmap while it is selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(picture);
}

TEST_F(FixWizardDialog, RefreshingTheCurrentPageWithdrawsARecommendationMadeOffTheAnalysis)
{
    ASSERT_TRUE(Open());
    struct Case {
        int current, recommendedAfter;
    };
    // The same recommendation is made on two pages. Refreshing the Analysis keeps Holes, while
    // refreshing Triangles sets the recommendation back to the Analysis.
    for (const Case c : {Case{kPageAnalysis, kPageHoles}, Case{kPageTriangles, kPageAnalysis}}) {
        m_wizard->ShowPage(c.current);
        m_wizard->SetRecommendedPage(kPageHoles);
        // Cleared after ShowPage, which may refresh the page by itself. Comparing the whole map
        // then also shows that no other page was refreshed.
        m_calls.refreshes.clear();
        m_wizard->RefreshCurrentPage();
        EXPECT_EQ(m_calls.refreshes, (std::map<int, int>{{c.current, 1}})) << c.current;
        EXPECT_EQ(m_wizard->GetRecommendedPage(), c.recommendedAfter) << c.current;
    }
}

TEST_F(FixWizardDialog, HelpShowsTheTopicOfThePageInView)
{
    ASSERT_TRUE(Open());
    // The viewer is one shared instance, so requests from earlier tests are removed before the
    // button is pressed, and the test's own at the end.
    hvn::win::HelpViewer::Instance().Reset();
    Command(CDlgFixWizard::kHelpButton);
    const std::vector<hvn::win::HelpRequest> asked = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, HH_HELP_CONTEXT);
    // The context number is 0x20000 plus the template number of the page: 131072 + 4972 = 136044.
    EXPECT_EQ(asked[0].data, DWORD_PTR(0x20000 + 4972)) << "the page's own template";
    hvn::win::HelpViewer::Instance().Reset();
}

TEST_F(FixWizardDialog, ItShowsItsIconAndImagesAndRedrawsTheOverlaysOnRangeChanges)
{
    OverlayHost host;
    // Installed before the wizard opens. The host is a local of this test, so it is taken out
    // again on the last line.
    DocumentHooks::InstallCommandHost(&host);
    ASSERT_TRUE(Open());
    EXPECT_NE(m_wizard->SendMessage(WM_GETICON, 0, 0), 0) << "the wizard's small icon";
    EXPECT_EQ(m_wizard->m_pageList.m_images.GetImageCount(), 12) << "one image per page key";
    EXPECT_NE(m_wizard->m_pageList.GetExtendedStyle() & LVS_EX_ONECLICKACTIVATE, 0u);

    // The Go button draws its arrow (green) from the buttons' strip.
    m_wizard->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    const HBITMAP picture = hvn::win::CaptureWindowPicture(m_wizard->m_hWnd);
    ASSERT_NE(picture, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, picture);
    CRect go;
    m_wizard->m_goButton.GetWindowRect(&go);
    m_wizard->ScreenToClient(&go);
    int green = 0;
    for (int y = go.top; y < go.bottom; ++y)
        for (int x = go.left; x < go.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A pixel counts when green is strong and both red and blue are weak. A grey such as
            // (128, 128, 128) fails on its red part, so the button's face and its text are not
            // counted.
            green += GetGValue(c) > 120 && GetRValue(c) < 100 && GetBValue(c) < 110 ? 1 : 0;
        }
    EXPECT_GT(green, 20);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(picture);

    // Opening and painting may have redrawn the overlays already, so the count starts again here.
    host.overlayRedraws = 0;
    // Built by hand instead of provoked through the list. iFrom stays 0, so the change covers rows
    // 0 to 3, and one notification must give one redraw, not one for each row.
    NMLVODSTATECHANGE range{};
    range.hdr.hwndFrom = m_wizard->m_pageList.m_hWnd;
    range.hdr.idFrom = CDlgFixWizard::kPageList;
    range.hdr.code = LVN_ODSTATECHANGED;
    range.iTo = 3;
    range.uNewState = LVIS_SELECTED;
    m_wizard->SendMessage(WM_NOTIFY, CDlgFixWizard::kPageList, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(host.overlayRedraws, 1);
    // The wizard is destroyed while the host is still installed, so a redraw asked for during its
    // teardown still finds it.
    m_wizard.reset();
    DocumentHooks::InstallCommandHost(nullptr);
}

TEST_F(FixWizardDialog, OnTheProfilesPageThePartChooserStaysHiddenAlsoThroughALayout)
{
    m_preferences.GetDialogSettings()->fixWizard->curPage->SetValue(kPageProfiles);
    ASSERT_TRUE(Open());
    ASSERT_EQ(CurrentKey(), kPageProfiles);
    CWnd* next = m_wizard->GetDlgItem(CDlgFixWizard::kNextPart);
    // Reads the control's own style bit. IsWindowVisible would also be false when a parent window
    // is hidden, and so would prove nothing about the control.
    EXPECT_FALSE(m_wizard->m_partCombo.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(next->GetStyle() & WS_VISIBLE);
    // A new size makes the wizard place its controls again, a step that could show the chooser by
    // mistake.
    m_wizard->MoveWindow(0, 0, 640, 600);
    EXPECT_FALSE(m_wizard->m_partCombo.GetStyle() & WS_VISIBLE) << "the layout leaves it hidden";
    m_wizard->ShowPage(kPageHoles);
    EXPECT_TRUE(m_wizard->m_partCombo.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(next->GetStyle() & WS_VISIBLE);
}
