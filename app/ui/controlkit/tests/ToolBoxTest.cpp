// The tool box and its pages on a frame with the extended dock bars: control ids from 61439
// on; shown, hidden and home pages by the box's rules; tabs moved within the strip; sizes in
// layout units and a floating box's limits; the minimised strip; the profile record out
// and back; and scripted tab drags that reorder, move a page to another box and tear it off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/ResourceModule.h"
#include "KitTestSupport.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

class Page : public CDockToolPage {
public:
    explicit Page(const wchar_t* title, bool autoResizable = false) : CDockToolPage(std::wstring(L"Sheet.") + title)
    {
        SetTitle(title);
        SetAutoResizable(autoResizable);
    }
    bool IsToolpageAvailable() const override { return available; }
    bool GetGrouped() const override { return grouped; }
    BOOL OnSetActive() override
    {
        ++activations;
        return TRUE;
    }
    void OnUpdateCmdUI() override { ++updates; }
    bool IsEnableForPopupMenu() const override { return inMenu; }
    void FillActionsMenu(CMenu& menu) const override
    {
        menu.AppendMenu(MF_STRING, 4711, L"Act");
        ++fills;
    }
    bool available = true;
    bool grouped = true;
    int activations = 0;
    int updates = 0;
    bool inMenu = true;
    mutable int fills = 0;
};

// What the frame's tool-sheet manager does for the boxes, over boxes this test owns.
class Sheets : public IToolsheetManager {
public:
    explicit Sheets(CFrameWnd& frame) : m_frame(frame) { mp_this = this; }
    ~Sheets() override { mp_this = nullptr; }
    void RegisterPage(CDockToolPage*) override {}
    void UpdateMinMaxStates() override {}
    CDockToolBox* GetFreeToolBox() override
    {
        for (auto& box : boxes)
            if (box->GetNumberOfPages(false) == 0)
                return box.get();
        return &MakeBox(L"");
    }
    void RefreshToolBox(CDockToolBox* box) override
    {
        m_frame.ShowControlBar(box, FALSE, FALSE);
        box->Resize(box->GetHeight(), false);
        if (box->GetTabControl().GetItemCount() > 0)
            m_frame.ShowControlBar(box, TRUE, FALSE);
    }
    void MovePageToToolBox(CDockToolPage* page, CDockToolBox* target) override
    {
        CDockToolBox* old = page->GetParentToolBox();
        if (old == target)
            return;
        if (old) {
            old->RemovePage(page, false, false);
            RefreshToolBox(old);
        }
        target->InsertPage(std::max(target->GetCurSel(), 0), page, false);
        RefreshToolBox(target);
        target->Activate(page);
    }
    bool SetHelpFile(const std::wstring&) override { return false; }
    int ShowContextHelp(const HELPINFO*) override { return FALSE; }

    CDockToolBox& MakeBox(const wchar_t* title)
    {
        auto box = std::make_unique<CDockToolBox>(std::wstring(title));
        EXPECT_TRUE(box->Create(&m_frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT));
        box->EnableDocking(CBRS_ALIGN_ANY);
        box->SetDrawGripper(false);
        m_frame.DockControlBar(box.get(), AFX_IDW_DOCKBAR_RIGHT);
        m_frame.ShowControlBar(box.get(), FALSE, FALSE);
        boxes.push_back(std::move(box));
        return *boxes.back();
    }

    std::vector<std::unique_ptr<CDockToolBox>> boxes;

private:
    CFrameWnd& m_frame;
};

class ToolBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760)));
        CDockBarEx::FrameEnableDocking(&m_frame, CBRS_ALIGN_ANY, false, false, 0);
        CDialogBarEx::SetAllowDragging(true);
        m_sheets = std::make_unique<Sheets>(m_frame);
    }
    void TearDown() override
    {
        m_pages.clear();
        m_sheets.reset();
        m_frame.DestroyWindow();
        Pump();
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    Page& NewPage(const wchar_t* title, bool autoResizable = false)
    {
        m_pages.push_back(std::make_unique<Page>(title, autoResizable));
        return *m_pages.back();
    }
    // A shown box with pages of those titles as tabs.
    CDockToolBox& Box(std::vector<const wchar_t*> titles, const wchar_t* name = L"Box")
    {
        CDockToolBox& box = m_sheets->MakeBox(name);
        for (const wchar_t* title : titles)
            box.AddPage(&NewPage(title));
        m_frame.ShowControlBar(&box, TRUE, FALSE);
        box.Activate(0);
        m_frame.RecalcLayout();
        return box;
    }
    static std::wstring Titles(const std::vector<CDockToolPage*>& pages)
    {
        std::wstring all;
        for (const CDockToolPage* page : pages)
            all += page->GetTitle().GetString();
        return all;
    }
    static std::wstring TabTexts(CDockToolBox& box)
    {
        std::wstring all;
        for (int i = 0; i < box.GetTabControl().GetItemCount(); ++i)
            all += box.GetTabControl().GetFullTitle(i).GetString();
        return all;
    }
    CDockToolPage* Find(CDockToolBox& box, const wchar_t* title)
    {
        for (CDockToolPage* page : box.GetAllPages())
            if (page->GetTitle() == title)
                return page;
        return nullptr;
    }
    // The screen point at the middle of a tab.
    static CPoint TabCentre(CDockToolBox& box, int index)
    {
        RECT r{};
        box.GetTabControl().GetItemRect(index, &r);
        CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        box.GetTabControl().ClientToScreen(&p);
        return p;
    }
    // A press on the selected tab that becomes a drag, then the pointer moved to the screen
    // point and released there.
    static void DragTab(CDockToolBox& box, CPoint to)
    {
        CDragTabCtrl& tabs = box.GetTabControl();
        const CPoint from = TabCentre(box, box.GetCurSel());
        auto client = [&tabs](CPoint screen) {
            tabs.ScreenToClient(&screen);
            return MAKELPARAM(screen.x, screen.y);
        };
        tabs.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, client(CPoint(from.x + 20, from.y + 20)));
        tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, client(from));
        ASSERT_TRUE(tabs.IsDragging());
        tabs.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, client(to));
        tabs.SendMessage(WM_LBUTTONUP, 0, client(to));
        EXPECT_FALSE(tabs.IsDragging());
        Pump();
    }

    // Deletes itself with its window.
    CFrameWnd& m_frame = *new CFrameWnd;
    std::unique_ptr<Sheets> m_sheets;
    std::vector<std::unique_ptr<Page>> m_pages;
};

} // namespace

TEST(ToolBoxIds, DynamicIdsStartAt61439)
{
    const UINT saved = CDockToolBox::GetCurrentDynamicID();
    CDockToolBox::SetId(61439);
    EXPECT_EQ(CDockToolBox::GenerateId(), 61439u);
    EXPECT_EQ(CDockToolBox::GenerateId(), 61440u);
    EXPECT_EQ(CDockToolBox::GetCurrentDynamicID(), 61441u);
    CDockToolBox::SetId(saved);
}

TEST_F(ToolBox, PagesShowHideAndReturnToTheirHomePlace)
{
    CDockToolBox& box = Box({L"A", L"B", L"C"});
    CDockToolPage* a = Find(box, L"A");
    CDockToolPage* b = Find(box, L"B");
    CDockToolPage* c = Find(box, L"C");
    EXPECT_EQ(box.GetTabControl().GetDlgCtrlID(), int(CDockToolBox::kTabId));
    EXPECT_EQ(a->GetParentToolBox(), &box);
    EXPECT_EQ(::GetParent(a->m_hWnd), box.GetPageRoom());
    EXPECT_EQ(::GetParent(box.GetPageRoom()), box.GetTabControl().m_hWnd);

    // C of the home order A, B, C with B hidden comes back after A.
    EXPECT_TRUE(box.HidePage(b));
    EXPECT_TRUE(box.HidePage(c));
    EXPECT_FALSE(box.HidePage(c)) << "already hidden";
    EXPECT_EQ(box.IsPageVisible(c), 0);
    EXPECT_TRUE(box.ShowPage(c, true));
    EXPECT_EQ(Titles(box.GetTabs()), L"AC");
    EXPECT_EQ(TabTexts(box), L"AC");
    EXPECT_EQ(box.GetActivePage(), c);
    EXPECT_EQ(Titles(box.GetHomePages()), L"ABC") << "the home order never changes by hiding";

    // Hiding the last tab hides the box; showing a hidden page of a hidden box shows it as
    // the only tab.
    box.HidePage(a);
    box.HidePage(c);
    EXPECT_FALSE(box.IsVisible());
    box.ShowPage(a, false);
    box.ShowPage(c, false);
    m_frame.ShowControlBar(&box, FALSE, FALSE);
    EXPECT_TRUE(box.ShowPage(b, true));
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(Titles(box.GetTabs()), L"B");
    EXPECT_EQ(Titles(box.GetHiddenPages()).size(), 2u);

    // An unavailable page is never shown.
    static_cast<Page*>(a)->available = false;
    EXPECT_FALSE(box.ShowPage(a, true));
    EXPECT_EQ(box.IsPageVisible(a), 0);

    // Removing the selected last tab selects the new last one.
    box.ShowPage(c, true);
    static_cast<Page*>(a)->available = true;
    box.ShowPage(a, false);
    ASSERT_EQ(Titles(box.GetTabs()), L"ABC");
    box.Activate(2);
    EXPECT_TRUE(box.RemovePage(2, false, false));
    EXPECT_EQ(box.GetCurSel(), 1);
    EXPECT_EQ(box.GetActivePage(), b);
    EXPECT_TRUE(b->IsWindowVisible());
    EXPECT_EQ(c->GetParentToolBox(), nullptr);
    EXPECT_FALSE(box.RemovePage(5, false, false));

    // A page whose title a home page shows already adds no tab.
    Page& twin = NewPage(L"A");
    box.AddPage(&twin);
    EXPECT_EQ(box.GetTabControl().GetItemCount(), 2);
    EXPECT_EQ(box.GetNumberOfPages(false), 2);
}

TEST_F(ToolBox, PagesAreMadeFromTheirTemplateWithoutCaptionAndAMissingOneAddsNoTab)
{
    testsupport::ResourceModule module;
    const std::vector<WORD> words = kittest::PlainTemplate(WS_CHILD | WS_CAPTION);
    hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(7101), words.data(), words.size() * 2);
    CDockToolBox& box = Box({L"Plain"});
    CDockToolPage made(L"Sheet.Made", 7101), missing(L"Sheet.Missing", 7102);
    made.SetTitle(L"Made");
    missing.SetTitle(L"Missing");
    box.AddPage(&made);
    box.AddPage(&missing);
    ASSERT_TRUE(::IsWindow(made.m_hWnd));
    EXPECT_EQ(made.GetStyle() & WS_CAPTION, 0u);
    EXPECT_EQ(::GetParent(made.m_hWnd), box.GetPageRoom());
    EXPECT_EQ(missing.m_hWnd, nullptr);
    EXPECT_EQ(Titles(box.GetTabs()), L"PlainMade");
    EXPECT_EQ(missing.GetParentToolBox(), nullptr);
}

namespace {

// An extended template (the second layout dialogs are stored in) without controls.
std::vector<WORD> ExtendedPageTemplate(DWORD style, WORD cx = 100, WORD cy = 80)
{
    return {1, 0xFFFF, 0, 0, 0, 0, LOWORD(style), HIWORD(style), 0, 0, 0, cx, cy, 0, 0, 0};
}

} // namespace

TEST_F(ToolBox, PagesAreChildrenOfTheBoxWhateverStyleTheirTemplateGives)
{
    constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;
    const struct {
        const char* what;
        DWORD style;
        bool extended;
    } cases[] = {
        {"a pop-up template", kPopup, false},
        {"an extended pop-up template", kPopup, true},
        {"a template without a style", 0, false},
        {"a child template", WS_CHILD | DS_CONTROL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WORD> words = c.extended ? ExtendedPageTemplate(c.style) : kittest::PlainTemplate(c.style);
        testsupport::ResourceModule module;
        hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(7103), words.data(), words.size() * 2);
        CDockToolBox& box = Box({L"Plain"});
        CDockToolPage page(L"Sheet.Page", 7103);
        page.SetTitle(L"Page");
        box.AddPage(&page);
        ASSERT_TRUE(::IsWindow(page.m_hWnd));
        const DWORD style = page.GetStyle();
        EXPECT_EQ(style & WS_CHILD, DWORD(WS_CHILD));
        EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), 0u);
        EXPECT_EQ(page.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
        EXPECT_EQ(::GetParent(page.m_hWnd), box.GetPageRoom());
        EXPECT_EQ(::GetAncestor(page.m_hWnd, GA_ROOT), ::GetAncestor(box.m_hWnd, GA_ROOT));

        // The template itself is left as it was: an ordinary dialog made from it is its own.
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(7103, &box));
        EXPECT_EQ(dialog.GetStyle() & (WS_POPUP | WS_CHILD), c.style & (WS_POPUP | WS_CHILD));
        dialog.DestroyWindow();
        box.RemovePage(&page, false, false);
        page.DestroyPage();
    }
}

// A fixed page's height and width are what its box gives the strip; a template larger than
// that would leave its lower and right controls outside the box.
TEST_F(ToolBox, AFixedPageGrowsUntilTheStripShowsItsWholeTemplate)
{
    const struct {
        const char* what;
        WORD cx, cy;
        bool grows;
    } cases[] = {
        {"a template taller and wider than the page", 260, 200, true},
        {"a template well inside the page", 60, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WORD> words = ExtendedPageTemplate(WS_CHILD, c.cx, c.cy);
        testsupport::ResourceModule module;
        hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(7104), words.data(), words.size() * 2);
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(7104, &m_frame));
        CRect made;
        dialog.GetWindowRect(&made);
        dialog.DestroyWindow();

        CDockToolBox& box = Box({L"Plain"});
        CDockToolPage page(L"Sheet.Page", 7104);
        page.SetTitle(L"Page");
        const int height = page.GetHeight(), width = page.GetWidth();
        const int boxHeight = box.GetHeight();
        box.AddPage(&page);
        ASSERT_TRUE(box.Activate(&page));
        CRect shown;
        page.GetWindowRect(&shown);
        EXPECT_GE(shown.Height(), made.Height());
        EXPECT_GE(shown.Width(), made.Width());
        EXPECT_EQ(page.GetHeight() > height, c.grows) << page.GetHeight() << " from " << height;
        EXPECT_EQ(page.GetWidth() > width, c.grows) << page.GetWidth() << " from " << width;
        EXPECT_EQ(box.GetHeight(), boxHeight) << "the box keeps its height for a page chosen in it";
        box.RemovePage(&page, false, false);
        page.DestroyPage();
    }
}

// Two boxes stacked in the right column, their pages of different heights: choosing each tab in
// turn moves or resizes no box and folds none; an emptied box takes its next page's height.
TEST_F(ToolBox, BoxesKeepTheirRectanglesWhicheverPageIsChosen)
{
    CDockToolBox& upper = Box({L"A", L"B", L"C"}, L"Upper");
    CDockToolBox& lower = Box({L"D", L"E"}, L"Lower");
    const int heights[] = {180, 320, 240, 200, 400};
    for (int i = 0; i < 3; ++i)
        upper.GetTabs()[size_t(i)]->SetHeight(heights[i]);
    for (int i = 0; i < 2; ++i)
        lower.GetTabs()[size_t(i)]->SetHeight(heights[3 + i]);
    upper.Resize(heights[0], true);
    lower.Resize(heights[3], true);
    m_frame.RecalcLayout();
    const auto rects = [&] {
        CRect a, b;
        upper.GetWindowRect(&a);
        lower.GetWindowRect(&b);
        return std::pair(a, b);
    };
    const auto before = rects();
    ASSERT_GT(before.first.Height(), 0);
    struct Case {
        CDockToolBox* box;
        int tab;
    } cases[] = {{&upper, 1}, {&lower, 1}, {&upper, 2}, {&lower, 0}, {&upper, 0}, {&upper, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.box == &upper ? "upper " : "lower ") << c.tab);
        ASSERT_TRUE(c.box->Activate(c.tab));
        m_frame.RecalcLayout();
        const auto now = rects();
        EXPECT_EQ(now.first, before.first);
        EXPECT_EQ(now.second, before.second);
        EXPECT_FALSE(upper.IsMinimized());
        EXPECT_FALSE(lower.IsMinimized());
        // The chosen page keeps its own layout, cut at the box's bottom when taller.
        CRect page;
        c.box->GetActivePage()->GetWindowRect(&page);
        EXPECT_GE(page.Height(), c.box->GetPageRect().Height());
    }
    // A page taller than its box scrolls inside it: the wheel over the page moves the page up,
    // to no further than its bottom; over the box's caption it leaves the page (the column has
    // it); a page that fits has no bar.
    ASSERT_TRUE(upper.Activate(1));
    ASSERT_TRUE(upper.IsPageScrolling());
    CRect top, scrolled;
    upper.GetActivePage()->GetWindowRect(&top);
    CRect box;
    upper.GetWindowRect(&box);
    upper.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(box.left + 20, box.top + 4));
    EXPECT_EQ(upper.GetPageScrollPosition(), 0) << "the wheel over the caption";
    for (int turn = 0; turn < 40; ++turn)
        upper.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
                          MAKELPARAM(top.left + 10, top.top + upper.GetPageRect().Height() / 2));
    upper.GetActivePage()->GetWindowRect(&scrolled);
    EXPECT_EQ(top.top - scrolled.top, upper.GetPageScrollPosition());
    EXPECT_EQ(scrolled.bottom, top.top + upper.GetPageRect().Height()) << "scrolled to the page's bottom";
    // Scrolled up, the page is cut at the tabs' last row: what of it shows (its window within
    // every window it lies in) stays below the tabs, and each tab is still the strip's to click.
    CDragTabCtrl& strip = upper.GetTabControl();
    CRect shown = scrolled;
    for (HWND up = ::GetParent(upper.GetActivePage()->m_hWnd); up; up = ::GetParent(up)) {
        CRect client;
        ::GetClientRect(up, &client);
        ::MapWindowPoints(up, nullptr, reinterpret_cast<POINT*>(&client), 2);
        shown.IntersectRect(&shown, &client);
    }
    ASSERT_LT(scrolled.top, top.top);
    for (int tab = 0; tab < strip.GetItemCount(); ++tab) {
        SCOPED_TRACE(tab);
        CRect item;
        ASSERT_TRUE(strip.GetItemRect(tab, &item));
        strip.ClientToScreen(&item);
        EXPECT_GE(shown.top, item.bottom);
        EXPECT_EQ(::WindowFromPoint(item.CenterPoint()), strip.m_hWnd);
    }
    // The bar beside the page scrolls it as the wheel does: what the bar tells the window it lies
    // in reaches the box.
    HWND bar = ::GetDlgItem(upper.GetPageRoom(), int(CDockToolBox::kPageScrollId));
    ASSERT_NE(bar, nullptr);
    ::SendMessageW(::GetParent(bar), WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(upper.GetPageScrollPosition(), 0);
    EXPECT_EQ(before.first, rects().first);
    ASSERT_TRUE(upper.Activate(0));
    EXPECT_FALSE(upper.IsPageScrolling());
    EXPECT_EQ(upper.GetPageScrollPosition(), 0);
    lower.RemoveAllPages(false);
    Page& tall = NewPage(L"T");
    tall.SetHeight(300);
    lower.AddPage(&tall);
    lower.Activate(0);
    EXPECT_EQ(lower.GetHeight(), tall.GetHeight()) << "an emptied box takes its next page's height";
    lower.RemoveAllPages(false);
}

// A box of one page without a tab, the page moved into the box over its hidden strip: the page
// fills the strip's room at every height, no bar scrolls it, and a column that makes room
// shrinks the box beside it whose page scrolls, not this one.
TEST_F(ToolBox, APageStandingForItsHiddenStripFillsItsRoomAndItsBoxKeepsItsHeight)
{
    CDockToolBox& upper = Box({L"U"}, L"Upper");
    CDockToolBox& lone = Box({L"L"}, L"Lone");
    CDockToolPage& page = *lone.GetActivePage();
    ::SetParent(page.m_hWnd, lone.m_hWnd);
    lone.GetTabControl().ShowWindow(SW_HIDE);
    upper.GetActivePage()->SetHeight(700);
    page.SetHeight(400);
    upper.Resize(500, true);
    lone.Resize(300, true);
    m_frame.RecalcLayout();
    // Stacked below the upper box, in its column.
    CRect below;
    upper.GetWindowRect(&below);
    below = CRect(below.left + 10, below.bottom + 10, below.left + 20, below.bottom + 20);
    m_frame.DockControlBar(&lone, AFX_IDW_DOCKBAR_RIGHT, &below);
    m_frame.RecalcLayout();
    const auto strip = [&] {
        CRect r;
        lone.GetTabControl().GetWindowRect(&r);
        lone.ScreenToClient(&r);
        return r;
    };
    const auto placed = [&] {
        CRect r;
        page.GetWindowRect(&r);
        lone.ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(placed(), strip());
    EXPECT_FALSE(lone.IsPageScrolling());
    EXPECT_EQ(lone.LeastHeight(), lone.GetHeight());
    EXPECT_TRUE(upper.IsPageScrolling());
    EXPECT_LT(upper.LeastHeight(), upper.GetHeight());
    CDockBarEx* column = lone.GetDockBarEx();
    ASSERT_NE(column, nullptr);
    ASSERT_GT(column->_CalculateBottomPosition(&lone), column->_GetSizeMax()) << "the column overfull";
    EXPECT_LE(column->ShrinkScrollingBars(&lone, nullptr), column->_GetSizeMax());
    EXPECT_EQ(lone.GetHeight(), 300);
    EXPECT_LT(upper.GetHeight(), 500);
    lone.Resize(200, true);
    EXPECT_EQ(placed(), strip());
    EXPECT_EQ(strip().bottom, 200 - 5);
    EXPECT_FALSE(lone.IsPageScrolling());
}

// A tab that opens a second row in a box of a full column: the box grows by the row, its
// window with it, and the box below whose page scrolls gives up the height, so that the strip
// stays inside its box and the column inside its side.
TEST_F(ToolBox, ATabThatOpensARowInAFullColumnGrowsItsBoxAndTheOneBelowMakesRoom)
{
    CDockToolBox& upper = Box({L"First"}, L"Upper");
    CDockToolBox& lower = Box({L"Low"}, L"Lower");
    CRect below;
    upper.GetWindowRect(&below);
    below = CRect(below.left + 10, below.bottom + 10, below.left + 20, below.bottom + 20);
    m_frame.DockControlBar(&lower, AFX_IDW_DOCKBAR_RIGHT, &below);
    upper.Resize(200, true);
    lower.GetActivePage()->SetHeight(900);
    lower.Resize(300, true);
    m_frame.RecalcLayout();
    CDockBarEx* column = upper.GetDockBarEx();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(lower.GetDockBarEx(), column);
    // The column filled to the side's end.
    lower.Resize(lower.GetHeight() + column->_GetSizeMax() - column->_CalculateBottomPosition(&lower), true);
    m_frame.RecalcLayout();
    ASSERT_EQ(column->_CalculateBottomPosition(&lower), column->_GetSizeMax());
    const int lowerBefore = lower.GetHeight();
    const wchar_t* titles[] = {L"A rather long second title", L"And a third long title", L"A fourth long title"};
    for (const wchar_t* title : titles) {
        if (upper.ExtraTabRows() > 0)
            break;
        upper.AddPage(&NewPage(title));
    }
    ASSERT_GT(upper.ExtraTabRows(), 0) << "the titles open a second row";
    ASSERT_TRUE(upper.Activate(0));
    const auto screen = [](const CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    };
    EXPECT_LE(screen(upper.GetTabControl()).bottom, screen(upper).bottom) << "the strip inside its box";
    EXPECT_LE(screen(upper).bottom, screen(lower).top) << "the boxes do not overlap";
    EXPECT_LT(lower.GetHeight(), lowerBefore) << "the box below made room";
    EXPECT_LE(column->_CalculateBottomPosition(&lower), column->_GetSizeMax());
    EXPECT_LE(screen(lower.GetTabControl()).bottom, screen(lower).bottom);
    EXPECT_FALSE(lower.IsMinimized());
}

TEST_F(ToolBox, InsertingAtTheSelectedTabTakesItsPlaceAndAnIndexPastTheEndIsBeforeTheLast)
{
    CDockToolBox& box = Box({L"A", L"B"});
    box.Activate(1);
    Page& x = NewPage(L"X");
    box.InsertPage(1, &x, false);
    EXPECT_EQ(Titles(box.GetTabs()), L"AXB");
    EXPECT_EQ(box.GetActivePage(), &x);
    EXPECT_EQ(x.activations, 1);
    Page& y = NewPage(L"Y");
    box.InsertPage(9, &y, false);
    EXPECT_EQ(Titles(box.GetTabs()), L"AXYB");
    EXPECT_EQ(box.GetActivePage(), &x) << "inserting elsewhere keeps the selected page";
    Page& z = NewPage(L"Z");
    box.InsertPage(-3, &z, true);
    EXPECT_EQ(Titles(box.GetTabs()), L"ZAXYB");
    EXPECT_EQ(Titles(box.GetHomePages()), L"AXYB") << "not a home page";
    EXPECT_EQ(TabTexts(box), L"ZAXYB");
}

TEST_F(ToolBox, MovingATabKeepsTheSelectedPage)
{
    struct Case {
        int from, to, selected;
        const wchar_t* order;
        int selectedAfter;
    };
    const Case cases[] = {
        {0, 3, 0, L"BCAD", 2}, // the selected page moves: the selection follows it
        {0, 3, 2, L"BCAD", 1}, // between: one place towards the start
        {3, 1, 2, L"ADBC", 3}, // between, moving left: one place towards the end
        {3, 2, 2, L"ABDC", 2}, // onto the selected place: the moved page is selected
        {1, 1, 0, L"ABCD", 0}, // nowhere
        {-1, 2, 0, L"ABCD", 0}, {1, 4, 0, L"ACDB", 0}, // past the end: the last place
    };
    for (const Case& c : cases) {
        CDockToolBox& box = Box({L"A", L"B", L"C", L"D"});
        box.Activate(c.selected);
        CDockToolPage* selected = box.GetActivePage();
        box.ChangePagePosition(c.from, c.to);
        EXPECT_EQ(Titles(box.GetTabs()), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(TabTexts(box), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(box.GetCurSel(), c.selectedAfter) << c.from << "->" << c.to;
        if (c.from != c.selected && c.to != c.selected && c.from >= 0)
            EXPECT_EQ(box.GetActivePage(), selected);
        EXPECT_EQ(Titles(box.GetHomePages()), c.order) << "home order follows";
        box.RemoveAllPages(true);
    }
}

// A hidden page keeps its home place when the tabs around it are moved, and the order the
// user set comes back when it is shown again.
TEST_F(ToolBox, MovingATabBesideAHiddenPageKeepsTheUsersOrder)
{
    CDockToolBox& box = Box({L"H", L"A", L"B", L"C"});
    CDockToolPage* hidden = Find(box, L"H");
    box.HidePage(hidden);
    box.ChangePagePosition(0, 3);
    EXPECT_EQ(Titles(box.GetTabs()), L"BCA");
    EXPECT_EQ(Titles(box.GetHomePages()), L"HBCA");
    box.ChangePagePosition(2, 0);
    EXPECT_EQ(Titles(box.GetTabs()), L"ABC");
    EXPECT_EQ(Titles(box.GetHomePages()), L"HABC");
    box.ChangePagePosition(1, 3);
    box.ShowPage(hidden, false);
    EXPECT_EQ(Titles(box.GetTabs()), L"HACB");
}

TEST_F(ToolBox, PagesAddedBeforeTheWindowBecomeItsTabs)
{
    CDockToolBox box(L"Early");
    box.AddPage(&NewPage(L"A"));
    box.AddPage(&NewPage(L"C"));
    box.InsertPage(1, &NewPage(L"B"), false);
    ASSERT_TRUE(box.Create(&m_frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT));
    EXPECT_EQ(Titles(box.GetTabs()), L"ABC");
    EXPECT_EQ(TabTexts(box), L"ABC");
    EXPECT_EQ(Titles(box.GetHomePages()), L"ABC");
    box.Activate(2);
    EXPECT_EQ(box.GetActivePage(), Find(box, L"C"));
    box.RemoveAllPages(false);
    box.DestroyWindow();
}

TEST_F(ToolBox, SizesAreLayoutUnitsAndAFloatingBoxKeepsItsLimits)
{
    hvn::win::SetDialogBaseUnitsForTesting(6, 13);
    Page& fixed = NewPage(L"Fixed");
    EXPECT_EQ(fixed.GetHeight(), ::MulDiv(170, 13, 16));
    EXPECT_EQ(fixed.GetWidth(), ::MulDiv(340, 6, 8));
    fixed.SetWidth(900);
    EXPECT_EQ(fixed.GetWidth(), ::MulDiv(340, 6, 8)) << "only auto-resizable pages take a width";
    fixed.SetHeight(130);
    EXPECT_EQ(fixed.GetHeight(), ::MulDiv(::MulDiv(130, 16, 13), 13, 16));
    Page& grows = NewPage(L"Grows", true);
    grows.SetHeight(100);
    EXPECT_EQ(grows.GetHeight(), ::MulDiv(::MulDiv(170, 16, 13), 13, 16)) << "raised to 170 pixels";
    grows.SetWidth(200);
    EXPECT_EQ(grows.GetWidth(), ::MulDiv(340, 6, 8)) << "below the minimum: the minimum as units";
    hvn::win::SetDialogBaseUnitsForTesting(8, 16);

    CDockToolBox& box = Box({});
    box.AddPage(&grows);
    box.Activate(0);
    m_frame.FloatControlBar(&box, CPoint(100, 100), CBRS_ALIGN_TOP);
    ASSERT_TRUE(box.IsFloating());
    const int screenH = ::GetSystemMetrics(SM_CYSCREEN), screenW = ::GetSystemMetrics(SM_CXSCREEN);
    struct Case {
        int length;
        DWORD mode;
        int width, height; // -1: not checked
    };
    const Case cases[] = {
        {screenH * 2, LM_LENGTHY | LM_COMMIT, -1, int(screenH * 0.75)},
        {50, LM_LENGTHY | LM_COMMIT, -1, 170},
        {400, LM_LENGTHY | LM_COMMIT, -1, 400},
        {100, LM_COMMIT, 340, 400},
        {screenW * 2, LM_COMMIT, int(screenW * 0.75), 400},
        {500, LM_COMMIT | LM_MRUWIDTH, int(screenW * 0.75), 400}, // the remembered width: untouched
    };
    for (const Case& c : cases) {
        const CSize size = box.CalcDynamicLayout(c.length, c.mode);
        if (c.width >= 0)
            EXPECT_EQ(box.GetWidth(), c.width) << c.length;
        EXPECT_EQ(box.GetHeight(), c.height) << c.length;
        if (!(c.mode & LM_MRUWIDTH))
            EXPECT_EQ(size.cy, c.height) << c.length;
    }
    box.RemoveAllPages(false);
}

TEST_F(ToolBox, AMinimisedDockedBoxKeepsAnEighteenPixelStripAndATabClickRestoresIt)
{
    CDockToolBox& box = Box({L"A", L"B"});
    box.SetMinimized(true);
    CRect strip;
    box.GetTabControl().GetWindowRect(&strip);
    EXPECT_EQ(strip.Height(), CDockToolBox::kMinimizedStrip);
    const CPoint press = TabCentre(box, 1);
    CPoint client = press;
    box.GetTabControl().ScreenToClient(&client);
    box.GetTabControl().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    box.GetTabControl().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    EXPECT_FALSE(box.IsMinimized());
    EXPECT_FALSE(box.GetTabControl().IsDragging());
    box.GetTabControl().GetWindowRect(&strip);
    EXPECT_GT(strip.Height(), CDockToolBox::kMinimizedStrip);
}

TEST_F(ToolBox, RecordRoundTrips)
{
    CDockToolBox& box = Box({L"List", L"Info", L"Tags"}, L"Parts");
    static_cast<Page*>(Find(box, L"Tags"))->grouped = false;
    box.HidePage(Find(box, L"List"));
    box.Activate(1);
    box.SetPushpined(true);

    MGuiProfileToolbox record;
    box.GetToolBoxInfo(&record);
    ASSERT_EQ(record.GetToolsheets().size(), 3u);
    const struct {
        const wchar_t* name;
        bool visible, grouped;
    } sheets[] = {{L"Sheet.List", false, true}, {L"Sheet.Info", true, true}, {L"Sheet.Tags", true, false}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& sheet = *record.GetToolsheets()[i];
        EXPECT_EQ(sheet.m_name, sheets[i].name);
        EXPECT_EQ(sheet.m_tabPosition, uint32_t(i));
        EXPECT_EQ(sheet.m_visible, sheets[i].visible) << i;
        EXPECT_EQ(sheet.m_grouped, sheets[i].grouped) << i;
    }
    EXPECT_EQ(record.m_caption, L"Parts");
    EXPECT_EQ(record.m_toolboxId, uint32_t(box.GetDlgCtrlID()));
    EXPECT_EQ(record.m_activeTab, 1u);
    EXPECT_EQ(record.m_pushpin, 1);
    EXPECT_EQ(record.m_minimized, 0);
    EXPECT_EQ(record.m_height, 170);
    EXPECT_EQ(record.m_width, 340);

    record.m_minimized = 1;
    record.m_height = 222;
    record.m_width = 333;
    CDockToolBox& copy = Box({});
    copy.SetToolBoxInfo(&record);
    EXPECT_TRUE(copy.IsMinimized());
    EXPECT_TRUE(copy.IsPushpined());
    EXPECT_EQ(copy.GetStoredHeight(), 222);
    EXPECT_EQ(copy.GetStoredWidth(), 333);
    MGuiProfileToolbox again;
    copy.GetToolBoxInfo(&again);
    EXPECT_EQ(again.m_caption, L"Parts");
    EXPECT_EQ(again.m_minimized, 1);
    EXPECT_EQ(again.m_pushpin, 1);
    EXPECT_TRUE(again.GetToolsheets().empty());
}

TEST_F(ToolBox, TheActionsButtonOpensTheSelectedPagesMenu)
{
    CDockToolBox& box = Box({L"A"});
    box.SetHasActionsMenu(true);
    box.Resize(box.GetHeight(), true);
    ASSERT_TRUE(box.GetActionsButton().IsWindowVisible());
    CRect button;
    box.GetActionsButton().GetWindowRect(&button);
    EXPECT_EQ(button.Size(), CSize(10, 10));
    const CPoint inside = button.CenterPoint();
    EXPECT_EQ(box.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), CDockToolBox::kHitActions);
    hvn::win::ClearTrackedMenus();
    box.SendMessage(WM_NCLBUTTONDOWN, WPARAM(CDockToolBox::kHitActions), MAKELPARAM(inside.x, inside.y));
    const auto tracked = hvn::win::TrackedMenus();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_NE(tracked[0].flags & TPM_RIGHTALIGN, 0u);
    EXPECT_EQ(tracked[0].at.x, button.right);
    EXPECT_EQ(tracked[0].at.y, button.bottom);
    EXPECT_EQ(tracked[0].owner, Find(box, L"A")->m_hWnd);
    EXPECT_EQ(static_cast<Page*>(Find(box, L"A"))->fills, 1);
    // Without an actions menu the button hides and answers no hit.
    box.SetHasActionsMenu(false);
    box.Resize(box.GetHeight(), true);
    EXPECT_FALSE(box.GetActionsButton().IsWindowVisible());
    EXPECT_NE(box.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), CDockToolBox::kHitActions);
}

TEST_F(ToolBox, DraggedTabsReorderMoveToAnotherBoxAndTearOff)
{
    CDockToolBox& box = Box({L"A", L"B", L"C"});
    CDockToolBox& other = Box({L"X", L"Y"}, L"Other");
    m_frame.RecalcLayout();
    CDockToolPage* a = Find(box, L"A");

    // Outside every window of the program: nothing happens.
    const size_t before = m_sheets->boxes.size();
    DragTab(box, CPoint(-5000, -5000));
    EXPECT_EQ(Titles(box.GetTabs()), L"ABC");
    EXPECT_EQ(m_sheets->boxes.size(), before);

    // Onto the right half of the last tab of its own strip: the end.
    RECT last{};
    box.GetTabControl().GetItemRect(2, &last);
    CPoint end(last.right - 3, (last.top + last.bottom) / 2);
    box.GetTabControl().ClientToScreen(&end);
    DragTab(box, end);
    EXPECT_EQ(Titles(box.GetTabs()), L"BCA");
    EXPECT_EQ(box.GetActivePage(), a);

    // Onto another box's strip: the page becomes its tab at its selection, and active.
    other.Activate(1);
    DragTab(box, TabCentre(other, 0));
    EXPECT_EQ(Titles(other.GetTabs()), L"XAY");
    EXPECT_EQ(other.GetActivePage(), a);
    EXPECT_EQ(a->GetParentToolBox(), &other);
    EXPECT_EQ(Titles(box.GetTabs()), L"BC");

    // Into free space of the frame: a floating box of its own, 30 left of and 35 above the
    // cursor.
    CRect view;
    m_frame.GetClientRect(&view);
    m_frame.ClientToScreen(&view);
    const CPoint free(view.left + 200, view.top + 300);
    ASSERT_EQ(::WindowFromPoint(free), m_frame.m_hWnd);
    box.Activate(1);
    CDockToolPage* c = box.GetActivePage();
    DragTab(box, free);
    CDockToolBox* torn = c->GetParentToolBox();
    ASSERT_NE(torn, nullptr);
    EXPECT_NE(torn, &box);
    EXPECT_TRUE(torn->IsFloating());
    EXPECT_TRUE(torn->IsVisible());
    EXPECT_EQ(Titles(torn->GetTabs()), L"C");
    CRect floating;
    torn->GetDockingFrame()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(free.x - 30, free.y - 35));
    EXPECT_EQ(Titles(box.GetTabs()), L"B");

    // The only tab of a docked box: the box itself floats.
    ASSERT_FALSE(box.IsFloating());
    const size_t boxes = m_sheets->boxes.size();
    const CPoint elsewhere(view.left + 80, view.top + 600);
    ASSERT_EQ(::WindowFromPoint(elsewhere), m_frame.m_hWnd);
    DragTab(box, elsewhere);
    EXPECT_TRUE(box.IsFloating());
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(m_sheets->boxes.size(), boxes);
    box.GetDockingFrame()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(elsewhere.x - 30, elsewhere.y - 35));
    for (auto& made : m_sheets->boxes)
        made->RemoveAllPages(false);
}

TEST_F(ToolBox, IdleUpdatesReachTheSelectedPageUnlessTheBoxIsMinimised)
{
    CDockToolBox& box = Box({L"A", L"B"});
    auto* a = static_cast<Page*>(Find(box, L"A"));
    auto* b = static_cast<Page*>(Find(box, L"B"));
    box.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    box.SetMinimized(true);
    box.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(a->updates, 1);
}

namespace {

// A main window that is the GUI manager, as the program's frame is.
class GuiFrame : public CFrameWnd, public MGuiManagedWnd {
public:
    std::wstring GetCurrentModeName() const override { return L"Main"; }
    void PostNcDestroy() override {}
};

} // namespace

TEST_F(ToolBox, TheContextMenuListsTheHomePagesForTheGuiManager)
{
    CDockToolBox& box = Box({L"A", L"B", L"C"});
    static_cast<Page*>(Find(box, L"B"))->inMenu = false;
    box.HidePage(Find(box, L"C"));
    const CPoint at(300, 200);
    struct Case {
        bool guiMain, dragging;
        int items; // -1: no menu
    };
    GuiFrame main;
    ASSERT_TRUE(main.Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CWinApp app;
    for (const Case c : {Case{true, true, 2}, Case{true, false, -1}, Case{false, true, -1}}) {
        app.m_pMainWnd = c.guiMain ? static_cast<CWnd*>(&main) : &m_frame;
        CDialogBarEx::SetAllowDragging(c.dragging);
        hvn::win::ClearTrackedMenus();
        box.SendMessage(WM_CONTEXTMENU, WPARAM(box.m_hWnd), MAKELPARAM(at.x, at.y));
        const auto tracked = hvn::win::TrackedMenus();
        ASSERT_EQ(tracked.size(), c.items < 0 ? 0u : 1u) << c.guiMain << c.dragging;
        if (c.items >= 0) {
            EXPECT_EQ(::GetMenuItemCount(tracked[0].menu), c.items) << "the hidden page too, the one left out not";
            EXPECT_EQ(tracked[0].at.x, at.x);
            EXPECT_EQ(tracked[0].at.y, at.y);
        }
    }
    app.m_pMainWnd = nullptr;
    CDialogBarEx::SetAllowDragging(true);
    main.DestroyWindow();
}
