// The tool-sheet manager over a frame of its own: one page a name, made only through the
// factory its module registered; the support parameters' pages from their own manager;
// commands that map to no page; the section sheets excluding each other; boxes hidden with
// their last tab and shown with a page; pages moved between boxes, a floating box brought
// back onto the screen.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/commands/CommandReasons.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/GroupedDockPage.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ToolSheetLock.h"

namespace {

using Kind = CToolSheetManager::Kind;

class Page : public CDockToolPage {
public:
    explicit Page(const std::wstring& name) : CDockToolPage(name) {}
    bool IsToolpageOffered() const override { return offered; }
    bool IsToolpageAvailable() const override { return available; }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (!info && UINT(code) == CN_COMMAND) {
            commands.push_back(id);
            return TRUE;
        }
        return CDockToolPage::OnCmdMsg(id, code, extra, info);
    }
    bool offered = true, available = true;
    std::vector<UINT> commands;
};

// The support editing's pages by kind, made on demand.
class SupportPages : public ISupportParameterPages {
public:
    CDockToolPage* GetPage(int32_t kind, bool create) override
    {
        asked.push_back({kind, create});
        CDockToolPage*& page = pages[kind];
        if (!page && create)
            page = new Page(L"support " + std::to_wstring(kind));
        return page;
    }
    void ReleasePages() override { pages.clear(); }
    void SetVisible(int32_t kind, bool visible) override { shown[kind] = visible; }

    std::map<int32_t, CDockToolPage*> pages;
    std::map<int32_t, bool> shown;
    std::vector<std::pair<int32_t, bool>> asked;
};

class Frame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class ToolSheets : public ::testing::Test {
protected:
    static constexpr Kind kMade[] = {Kind::View, Kind::Section, Kind::MultiSection, Kind::Draft, Kind::PartList};

    ToolSheets()
    {
        for (Kind kind : kMade)
            CToolSheetManager::RegisterPageFactory(
                kind, [kind] { return new Page(CToolSheetManager::GetSheetName(kind)); });
        CToolSheetManager::SetSupportParameterPages(&support);
        EXPECT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        frame.EnableDocking(CBRS_ALIGN_ANY);
        manager = std::make_unique<CToolSheetManager>(&frame);
    }
    ~ToolSheets() override
    {
        manager.reset();
        frame.DestroyWindow();
        CToolSheetManager::SetSupportParameterPages(nullptr);
        for (Kind kind : kMade)
            CToolSheetManager::RegisterPageFactory(kind, nullptr);
    }
    CDockToolPage* Make(Kind kind) { return manager->CreateToolPageByName(CToolSheetManager::GetSheetName(kind), false); }
    // A shown box with the pages as tabs, the first selected as a layout leaves it.
    CDockToolBox* BoxOf(std::vector<CDockToolPage*> pages, const wchar_t* title = L"Box")
    {
        CDockToolBox* box = manager->CreateToolBox(title, 0);
        for (CDockToolPage* page : pages)
            box->AddPage(page);
        frame.ShowControlBar(box, TRUE, FALSE);
        box->Activate(0);
        return box;
    }
    struct Update {
        bool enabled;
        int check;
        bool operator==(const Update& o) const { return enabled == o.enabled && check == o.check; }
    };
    Update UpdateOf(UINT command)
    {
        CCmdUI ui;
        ui.m_nID = command;
        ui.m_bEnabled = TRUE;
        ui.m_nCheck = 7;
        manager->UpdateToolPageCommand(&ui);
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }

    SupportPages support;
    Frame frame;
    std::unique_ptr<CToolSheetManager> manager;
};

TEST_F(ToolSheets, APageANameMadeOnlyWhereItsModuleRegisteredOne)
{
    EXPECT_EQ(IToolsheetManager::GetInstance(), manager.get());
    EXPECT_EQ(manager->CreateToolPageByName(L"View.Toolsheet.View.View", true), nullptr) << "look-up only";
    EXPECT_TRUE(manager->GetRegisteredPages().empty());
    CDockToolPage* view = Make(Kind::View);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Make(Kind::View), view);
    EXPECT_EQ(manager->CreateToolPageByName(L"View.Toolsheet.View.View", true), view);
    EXPECT_EQ(manager->GetRegisteredPages(), std::vector<CDockToolPage*>{view});

    struct Case {
        const wchar_t* name;
        bool made;
    };
    const Case cases[] = {
        {L"Tooling.View.Toolsheets.Draft", true},
        {L"Tooling.View.Toolsheet.Draft", false}, // the singular is no sheet's name
        {L"view.toolsheet.view.view", false},
        {L"View.Toolsheet.View.Grid", false}, // its module registered no factory
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->CreateToolPageByName(c.name, false) != nullptr, c.made) << std::wstring(c.name).size();

    // The support parameters' pages come from their own manager, made even for a look-up.
    CDockToolPage* block = manager->CreateToolPageByName(L"Support.View.Toolsheet.SupportParameters.Block", true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(support.asked, (std::vector<std::pair<int32_t, bool>>{{2, true}}));
    EXPECT_EQ(manager->GetToolPageByCommand(38405), block);
    EXPECT_EQ(manager->GetToolPageByCommand(38418), nullptr) << "the cones' page was never made";
    EXPECT_EQ(manager->GetToolPageByCommand(38274), view);
    for (UINT unmapped : {38260u, 38262u, 38289u, 38410u, 0u})
        EXPECT_EQ(manager->GetToolPageByCommand(unmapped), nullptr) << unmapped;
}

TEST_F(ToolSheets, UpdatesEnableExistingAvailablePagesAndTickShownOnes)
{
    auto* view = static_cast<Page*>(Make(Kind::View));
    auto* list = static_cast<Page*>(Make(Kind::PartList));
    EXPECT_EQ(UpdateOf(38274), (Update{false, 7})) << "no window yet";
    CDockToolBox* box = BoxOf({view, list});
    EXPECT_EQ(UpdateOf(38274), (Update{true, 1}));
    box->HidePage(list);
    EXPECT_EQ(UpdateOf(38284), (Update{true, 0}));
    view->available = false;
    EXPECT_EQ(UpdateOf(38274), (Update{false, 7}));
    EXPECT_EQ(UpdateOf(38260), (Update{false, 7}));
    manager->ToggleToolPageCommand(38260); // nothing to toggle
}

// A page's command toggles what the person sees: a tab behind another one, or a selected tab
// whose window was left hidden, is brought forward by it (and unticked before), never hidden.
TEST_F(ToolSheets, APageOutOfSightIsBroughtForwardByItsCommand)
{
    CDockToolPage* view = Make(Kind::View);
    CDockToolPage* list = Make(Kind::PartList);
    CDockToolBox* box = BoxOf({view, list});
    for (const char* how : {"behind another tab", "its window hidden"}) {
        SCOPED_TRACE(how);
        if (box->GetActivePage() == list)
            list->ShowWindow(SW_HIDE);
        EXPECT_TRUE(manager->IsShown(list)) << "it keeps its tab";
        EXPECT_FALSE(manager->IsInSight(list));
        EXPECT_EQ(UpdateOf(38284), (Update{true, 0}));
        manager->ToggleToolPageCommand(38284);
        EXPECT_EQ(box->GetActivePage(), list);
        EXPECT_TRUE(list->IsWindowVisible());
        EXPECT_EQ(UpdateOf(38284), (Update{true, 1}));
    }
    manager->ToggleToolPageCommand(38284);
    EXPECT_EQ(box->GetPageIndex(list), -1) << "seen, its command hides it";
    EXPECT_EQ(box->GetActivePage(), view);
}

TEST_F(ToolSheets, APageNoLayoutHoldsIsMadeByItsCommandInABoxOfItsName)
{
    const wchar_t* name = CToolSheetManager::GetSheetName(Kind::Draft);
    EXPECT_EQ(UpdateOf(38296), (Update{true, 0})) << "its maker is there: the command makes it";
    manager->ToggleToolPageCommand(38296);
    CDockToolPage* draft = manager->CreateToolPageByName(name, true);
    ASSERT_NE(draft, nullptr);
    CDockToolBox* box = manager->FindToolBoxByTitle(name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(draft->GetParentToolBox(), box);
    EXPECT_TRUE(manager->IsShown(draft));
    EXPECT_EQ(UpdateOf(38296), (Update{true, 1}));
    manager->ToggleToolPageCommand(38296);
    EXPECT_FALSE(manager->IsShown(draft)) << "then it toggles as any page";
}

// A layout's boxes come with fixed ids of the range made boxes are counted in: a box made
// later (by a page's command, or by a sheet of its own) skips them, so that the frame finds
// every box by its own id.
TEST_F(ToolSheets, ABoxMadeLaterNeverTakesTheIdOfALayoutsBox)
{
    const UINT saved = CDockToolBox::GetCurrentDynamicID();
    CDockToolBox::SetId(CDockToolBox::kFirstDynamicId);
    const UINT first = CDockToolBox::kFirstDynamicId;
    CDockToolBox* layout[] = {manager->CreateToolBox(L"View", first + 1), manager->CreateToolBox(L"Part", first + 2)};
    manager->ToggleToolPageCommand(38296);
    CDockToolBox* byCommand = manager->FindToolBoxByTitle(CToolSheetManager::GetSheetName(Kind::Draft));
    CDockToolBox* free = manager->CreateToolBox(L"Sheet", 0);
    ASSERT_NE(byCommand, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(UINT(byCommand->GetDlgCtrlID()), first);
    EXPECT_EQ(UINT(free->GetDlgCtrlID()), first + 3);
    for (CDockToolBox* box : {layout[0], layout[1], byCommand, free})
        EXPECT_EQ(frame.GetControlBar(UINT(box->GetDlgCtrlID())), box);
    // The range used up: no box rather than one under an id taken.
    CDockToolBox::SetId(0xFFFF);
    ASSERT_NE(manager->CreateToolBox(L"Last", 0), nullptr);
    EXPECT_EQ(manager->CreateToolBox(L"Past the range", 0), nullptr);
    CDockToolBox::SetId(saved);
}

// A box made while the program runs stands below the boxes of a right column that has room
// for it, and opens a column of its own only where none has: a column for each would leave
// the view a strip, a box stacked past the window's bottom could not be reached.
TEST_F(ToolSheets, AMadeBoxJoinsAColumnWithRoomAndOpensOneWithout)
{
    // The frame's column takes two boxes of the layouts' height; the window is wide enough
    // for a second column beside the view.
    frame.MoveWindow(0, 0, 1400, 600);
    std::vector<CDockToolBox*> boxes;
    for (Kind kind : {Kind::View, Kind::Section, Kind::MultiSection, Kind::Draft}) {
        boxes.push_back(BoxOf({Make(kind)}, CToolSheetManager::GetSheetName(kind)));
        frame.RecalcLayout();
    }
    std::vector<CRect> r(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->GetWindowRect(&r[i]);
    EXPECT_EQ(r[1].left, r[0].left) << "in the first box's column";
    EXPECT_GE(r[1].top, r[0].bottom) << "below it";
    EXPECT_NE(r[2].left, r[0].left) << "the full column: a column of its own";
    EXPECT_EQ(r[3].left, r[2].left);
    EXPECT_GE(r[3].top, r[2].bottom);
}

// Boxes that each open a column of their own never leave the view narrower than its minimum:
// the box that would stacks below a column instead, and opening it makes the column's boxes
// give up height (their pages scroll), folding none, so that it lies inside the window.
TEST_F(ToolSheets, ABoxWithNoRoomToDockBesideTheViewStacksAndTheColumnMakesRoomWithoutFolding)
{
    // The main window's dock bars, which make room in a full column.
    CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
    std::vector<CDockToolBox*> boxes;
    for (int i = 0; i < 6; ++i) {
        // Each page in a box of its own (the manager owns the pages its boxes hold): the
        // column has room for two of the layouts' height, the window for one column.
        boxes.push_back(BoxOf({new Page(L"page " + std::to_wstring(i))}, (L"Box " + std::to_wstring(i)).c_str()));
        frame.RecalcLayout();
    }
    CRect client;
    frame.GetClientRect(&client);
    LONG docked = 0;
    for (UINT side : {UINT(AFX_IDW_DOCKBAR_LEFT), UINT(AFX_IDW_DOCKBAR_RIGHT)})
        if (CControlBar* bar = frame.GetControlBar(side); bar && bar->IsWindowVisible()) {
            CRect r;
            bar->GetWindowRect(&r);
            docked += r.Width();
        }
    EXPECT_GE(client.Width() - docked, CToolSheetManager::kMinimumViewWidth);
    CDockToolBox* last = boxes.back();
    ASSERT_TRUE(last->IsDocked()) << "the last box stacks in a column";
    last->Activate(0); // as a sheet's command brings its page up
    frame.RecalcLayout();
    CRect own, window;
    last->GetWindowRect(&own);
    frame.GetWindowRect(&window);
    EXPECT_FALSE(last->IsMinimized());
    EXPECT_LE(own.bottom, window.bottom + 2) << "it lies inside the window";
    int shrunk = 0;
    for (CDockToolBox* box : boxes) {
        EXPECT_FALSE(box->IsMinimized()) << "no box folds unless the person folds it";
        shrunk += box->GetHeight() < box->GetActivePage()->GetHeight() ? 1 : 0;
    }
    EXPECT_GE(shrunk, 1) << "boxes of its column give up height to make room";
}

// A page that follows its box's size, as the part list does.
class SizedPage : public Page {
public:
    explicit SizedPage(const std::wstring& name) : Page(name) { SetAutoResizable(true); }
};

// A box whose page follows its size comes back at the height its record stored; a box never
// sized (a fresh home, or a layout of an older version that stored no height) takes the
// room the other boxes of its column leave, whatever the others' heights.
TEST_F(ToolSheets, AStoredBoxHeightIsReadBackAndANeverSizedBoxTakesTheRoomLeft)
{
    CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, true, false, 0);
    CDockToolBox* fixed = BoxOf({new Page(L"fixed")}, L"Fixed");
    CDockToolBox* sized = BoxOf({new SizedPage(L"sized")}, L"Sized");
    frame.RecalcLayout();
    const int start = sized->GetHeight();
    for (const int stored : {-1, 260, -1}) {
        SCOPED_TRACE(stored);
        MGuiProfileToolbox record(L"Sized");
        record.m_height = stored;
        sized->SetToolBoxInfo(&record);
        manager->RestoreToolPages();
        frame.RecalcLayout();
        CDockBarEx* column = sized->GetDockBarEx();
        ASSERT_NE(column, nullptr);
        if (stored > 0) {
            EXPECT_EQ(sized->GetHeight(), stored);
            continue;
        }
        EXPECT_GT(sized->GetHeight(), start);
        EXPECT_EQ(column->_CalculateBottomPosition(sized), column->_GetSizeMax()) << "the column ends at the side's end";
        CRect a, b;
        fixed->GetWindowRect(&a);
        sized->GetWindowRect(&b);
        EXPECT_GE(b.top, a.bottom) << "below the other box";
    }
}

// A column fuller than its side at the restore (a box left open, a smaller screen): the box
// whose page scrolls gives up height, none folds, the column fits, and the box never sized
// starts at a third of the column at least rather than as a strip.
TEST_F(ToolSheets, AFullColumnAtTheRestoreShrinksTheScrollingBoxAndLeavesTheNeverSizedOneAThird)
{
    CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
    CDockToolBox* sized = BoxOf({new SizedPage(L"sized")}, L"Sized");
    auto* tallPage = new Page(L"tall");
    tallPage->SetHeight(2000);
    CDockToolBox* tall = BoxOf({tallPage}, L"Tall");
    // Left at its page's whole height, as a layout of a larger screen stores it.
    tall->Resize(2000, true);
    frame.RecalcLayout();
    CDockBarEx* column = sized->GetDockBarEx();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(tall->GetDockBarEx(), column);
    const int limit = column->_GetSizeMax();
    ASSERT_GT(column->_CalculateBottomPosition(sized), limit) << "the column starts too full";
    manager->RestoreToolPages();
    frame.RecalcLayout();
    EXPECT_FALSE(tall->IsMinimized());
    EXPECT_FALSE(sized->IsMinimized());
    EXPECT_LE(column->_CalculateBottomPosition(sized), limit) << "the column fits its side";
    EXPECT_GE(sized->GetHeight(), limit / 3);
    EXPECT_LT(tall->GetHeight(), limit);
    EXPECT_TRUE(tall->IsPageScrolling()) << "the shrunk box's page scrolls";
}

// While a step holds the tool sheets' lock, the docked boxes are greyed where they stand: an
// open box stays open, a folded one folded, nothing moves; a box showing a free sheet stays
// usable; the lock's end gives each back its state.
TEST_F(ToolSheets, TheLockGreysTheBoxesWhereTheyStandAndItsEndGivesThemBack)
{
    CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, true, false, 0);
    CDockToolBox* open = BoxOf({Make(Kind::View)}, L"Open");
    CDockToolBox* folded = BoxOf({Make(Kind::Section)}, L"Folded");
    CDockToolBox* free = BoxOf({Make(Kind::Draft)}, L"Free");
    folded->SetMinimized(true);
    frame.RecalcLayout();
    const auto places = [&] {
        std::vector<CRect> r(3);
        open->GetWindowRect(&r[0]);
        folded->GetWindowRect(&r[1]);
        free->GetWindowRect(&r[2]);
        return r;
    };
    const std::vector<CRect> before = places();
    {
        ToolSheetLock lock({CToolSheetManager::GetSheetName(Kind::Draft)});
        frame.RecalcLayout();
        EXPECT_EQ(lock.GetLockedCount(), 2u);
        EXPECT_FALSE(open->IsMinimized());
        EXPECT_TRUE(folded->IsMinimized());
        EXPECT_FALSE(open->IsWindowEnabled());
        EXPECT_FALSE(folded->IsWindowEnabled());
        EXPECT_TRUE(free->IsWindowEnabled());
        EXPECT_EQ(places(), before) << "no box moves or folds";
    }
    EXPECT_TRUE(open->IsWindowEnabled());
    EXPECT_TRUE(folded->IsWindowEnabled());
    EXPECT_FALSE(open->IsMinimized());
    EXPECT_TRUE(folded->IsMinimized());
}

// The document's Edit commands for the part list reach its page through the manager once
// a box holds the page; before, nothing takes them and no box is made for them.
TEST_F(ToolSheets, ThePartListsActionsGoToItsPageOnceABoxHoldsIt)
{
    EXPECT_FALSE(manager->SendPartListCommand(38315)) << "no page";
    auto* list = static_cast<Page*>(Make(Kind::PartList));
    EXPECT_FALSE(manager->SendPartListCommand(38315)) << "made, in no box yet";
    EXPECT_EQ(manager->FindToolBoxByTitle(CToolSheetManager::GetSheetName(Kind::PartList)), nullptr);
    BoxOf({list});
    ASSERT_NE(list->m_hWnd, nullptr);
    for (UINT command : {38315u, 38316u, 38318u})
        EXPECT_TRUE(manager->SendPartListCommand(command));
    EXPECT_EQ(list->commands, (std::vector<UINT>{38315, 38316, 38318}));
}

TEST_F(ToolSheets, TheLastHiddenTabHidesItsBoxAndShowingAPageShowsIt)
{
    CDockToolPage* view = Make(Kind::View);
    CDockToolPage* list = Make(Kind::PartList);
    CDockToolBox* box = manager->CreateToolBox(L"Box", 0);
    EXPECT_FALSE(box->IsVisible()) << "boxes are made hidden";
    manager->PopulateToolBox({false, false}, box, {CToolSheetManager::GetSheetName(Kind::View), L"unknown",
                                                   CToolSheetManager::GetSheetName(Kind::PartList)},
                             5);
    EXPECT_EQ(box->GetNumberOfPages(false), 2);
    EXPECT_EQ(box->GetTabCount(), 1) << "one flag a name: the third name's page keeps its tab";
    manager->HideToolPage(list);
    EXPECT_EQ(box->GetTabCount(), 0);
    EXPECT_FALSE(box->IsVisible());

    manager->ToggleToolPageCommand(38284);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetActivePage(), list);
    manager->ToggleToolPageCommand(38284);
    EXPECT_FALSE(box->IsVisible());
    manager->ActivateToolPageByName(CToolSheetManager::GetSheetName(Kind::View));
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetActivePage(), view);
    EXPECT_EQ(manager->FindToolBoxByTitle(L"Box"), box);
    EXPECT_EQ(manager->FindToolBoxByTitle(L"box"), nullptr);
}

// A layout's page that the module does not offer gets no tab, and its command says why it is
// greyed; one that is offered but cannot be used yet keeps its tab, its command greyed until
// it can be used.
TEST_F(ToolSheets, ALayoutLeavesOutThePagesTheModuleDoesNotOffer)
{
    auto* view = static_cast<Page*>(Make(Kind::View));
    auto* list = static_cast<Page*>(Make(Kind::PartList));
    auto* section = static_cast<Page*>(Make(Kind::Section));
    list->offered = list->available = false;
    section->available = false;
    CDockToolBox* box = manager->CreateToolBox(L"Box", 0);
    const std::vector<std::wstring> names = {CToolSheetManager::GetSheetName(Kind::View),
                                             CToolSheetManager::GetSheetName(Kind::PartList),
                                             CToolSheetManager::GetSheetName(Kind::Section)};
    manager->PopulateToolBox({true, true, true}, box, names, 0);
    EXPECT_EQ(box->GetNumberOfPages(false), 2);
    EXPECT_EQ(list->GetParentToolBox(), nullptr);
    EXPECT_EQ(box->GetPageIndex(view), 0);
    EXPECT_EQ(box->GetPageIndex(section), 1);

    const auto reasonOf = [&](UINT command) {
        return ReasonGreyedBy(command, [&](CCmdUI* ui) { manager->UpdateToolPageCommand(ui); });
    };
    EXPECT_EQ(reasonOf(38284), L"its tool page is not offered in this module");
    EXPECT_EQ(reasonOf(38278), L"its tool page cannot be used now");
    manager->ToggleToolPageCommand(38284);
    EXPECT_EQ(list->GetParentToolBox(), nullptr) << "its command shows nothing either";
    section->available = true;
    EXPECT_EQ(reasonOf(38278), L"") << "enabled";
}

TEST_F(ToolSheets, APageAskedForByItsCommandOrNameOpensItsMinimisedBox)
{
    CDockToolPage* view = Make(Kind::View);
    CDockToolPage* list = Make(Kind::PartList);
    CDockToolBox* box = BoxOf({view, list});
    frame.DockControlBar(box, AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_TRUE(box->IsDocked());
    manager->HideToolPage(list);

    box->SetMinimized(true);
    manager->ToggleToolPageCommand(38284);
    EXPECT_EQ(box->GetActivePage(), list);
    EXPECT_FALSE(box->IsMinimized()) << "the toggled page would sit under a bare caption";

    box->SetMinimized(true);
    manager->ActivateToolPageByName(CToolSheetManager::GetSheetName(Kind::View));
    EXPECT_EQ(box->GetActivePage(), view);
    EXPECT_FALSE(box->IsMinimized()) << "a page shown already is brought forward too";

    box->SetMinimized(true);
    manager->ToggleToolPageCommand(38274);
    EXPECT_EQ(box->GetPageIndex(view), -1) << "a shown page's command still hides it";
}

TEST_F(ToolSheets, TheSectionSheetsExcludeEachOther)
{
    CorvanCore::Application application;
    CCorvanView view;
    frame.SetActiveView(&view, FALSE);
    CorvanCore::DataSet* set = application.GetDatabase()->GetActiveDataSet();
    ASSERT_NE(set, nullptr);
    CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(*set);
    CDockToolPage* section = Make(Kind::Section);
    CDockToolPage* multi = Make(Kind::MultiSection);
    CDockToolBox* box = BoxOf({section, multi});
    box->HidePage(section);

    sections->ActiveSection = 3;
    manager->ToggleToolPageCommand(38278);
    EXPECT_EQ(box->IsPageVisible(section), 1);
    EXPECT_EQ(box->IsPageVisible(multi), 0);
    EXPECT_EQ(sections->ActiveSection, -1);

    sections->ActiveSection = 2;
    sections->sections[2].Enable = true;
    manager->ToggleToolPageCommand(38299);
    EXPECT_EQ(box->IsPageVisible(multi), 1);
    EXPECT_EQ(box->IsPageVisible(section), 0);
    EXPECT_EQ(sections->ActiveSection, -1);
    EXPECT_FALSE(sections->sections[2].Enable);
    frame.SetActiveView(nullptr, FALSE);
}

TEST_F(ToolSheets, PagesMoveIntoTheTargetsSelectedPlaceAndAFloatingBoxComesBackOnScreen)
{
    CDockToolPage* view = Make(Kind::View);
    CDockToolPage* list = Make(Kind::PartList);
    CDockToolPage* draft = Make(Kind::Draft);
    CDockToolBox* first = BoxOf({view});
    CDockToolBox* second = BoxOf({list, draft}, L"Second");
    second->Activate(draft);

    manager->MovePageToToolBox(view, first);
    EXPECT_EQ(first->GetTabs(), std::vector<CDockToolPage*>{view}) << "already there";
    manager->MovePageToToolBox(view, second);
    EXPECT_EQ(second->GetTabs(), (std::vector<CDockToolPage*>{list, view, draft}));
    EXPECT_EQ(second->GetActivePage(), view);
    EXPECT_FALSE(first->IsVisible()) << "its last tab left";
    EXPECT_EQ(manager->GetFreeToolBox(), first);
    manager->MovePageToToolBox(view, first);
    CDockToolBox* fresh = manager->GetFreeToolBox();
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
    EXPECT_EQ(manager->GetToolBoxes().size(), 3u);

    // Floating wholly left of the screen: back to left - right + 340.
    frame.FloatControlBar(first, CPoint(-600, 120));
    CRect before;
    first->GetWindowRect(&before);
    ASSERT_LE(before.right, 0);
    manager->MovePageToToolBox(draft, first);
    CRect after;
    first->GetDockingFrame()->GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left - before.right + CDockToolPage::kDefMinWidth);
}

TEST_F(ToolSheets, SwitchingModesDestroysThePagesAndKeepsTheBoxes)
{
    CDockToolPage* view = Make(Kind::View);
    CDockToolBox* box = BoxOf({view});
    manager->RemoveAllToolPages();
    EXPECT_EQ(box->GetNumberOfPages(false), 0);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_TRUE(manager->GetRegisteredPages().empty());
    EXPECT_EQ(manager->CreateToolPageByName(CToolSheetManager::GetSheetName(Kind::View), true), nullptr);
    EXPECT_EQ(manager->GetToolBoxes(), std::vector<CDockToolBox*>{box});
    manager.reset();
    EXPECT_EQ(IToolsheetManager::GetInstance(), nullptr);
}

TEST_F(ToolSheets, TearingThePagesDownForgetsTheFixGroupsPage)
{
    CToolSheetManager::RegisterPageFactory(Kind::FixHole, [] {
        return new CFixGroupedDockPropertyPage(CToolSheetManager::GetSheetName(Kind::FixHole), 0);
    });
    CDockToolPage* hole = Make(Kind::FixHole);
    BoxOf({hole})->Activate(hole);
    EXPECT_EQ(CFixGroupedDockPropertyPage::GetActivePage(), hole);
    manager->RemoveAllToolPages();
    EXPECT_EQ(CFixGroupedDockPropertyPage::GetActivePage(), nullptr);
    CToolSheetManager::RegisterPageFactory(Kind::FixHole, nullptr);
}

} // namespace
