// The support parameter pages and the surface list as a person reaches them in the running
// program. In the support module the Type page shows in its tool box with the current
// surface's type name; with a machine on the platform, a click on a type button and on Reset
// (answered OK) give the current surface the machine's parameters in one undo step of kind
// 108. The surface list shows the part's surfaces; a click on the id column's title reverses
// the rows and a click on a row makes its surface the current one; the title of its last
// column opens the column chooser, and a row dragged onto the lower half of the last row
// moves there. Its rows show in the support colours: the current surface's and another
// selected one's across the list, a surface touching the part in its own text colour. With
// the keyboard focus in the list only the up and down arrows move through the rows; the
// frame's shortcuts (undo) still work, and the list shows no rows of the support undone.
// The frame ticks its 2D window command while the 2D edit window of the surface shows.
#include <X11/keysym.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/parameters/SupportParameterSubPages.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "support/editing/parameters/SupportParametersTypePage.h"
#include "document/commands/CommandReasons.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::SharedRunTest;
using app_screen::UndoSteps;

namespace {

// Null while there is no application or no active data set, so the steps can ask again until the
// program has finished starting.
CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
}

// Takes the first part in the set's item order. Null serves as "not yet" in the steps' conditions,
// which call this again until a part turns up.
CorvanCore::Part* FirstPart()
{
    CorvanCore::DataSet* set = ActiveSet();
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            return part;
    return nullptr;
}

// Holds up to 127 characters, longer text being cut. The buffer starts zeroed, so a control
// without text gives an empty string.
std::wstring TextOf(HWND control)
{
    wchar_t text[128] = {};
    ::GetWindowTextW(control, text, 128);
    return text;
}


// Steps shared by the list's cases: a part with three surfaces (types 1, 3, 5), selected, in
// the support module; and back, for the other screen tests of the run.
app_screen::Step ThreeSurfacesInTheSupportModule(AppScreenHarness& harness, HWND frame, CorvanCore::Part*& part,
                                                 MSupport*& support)
{
    // The step is built now but runs later. `part` and `support` are captured by reference and
    // filled for the steps after it, so the caller's variables must outlive the run; the frame
    // handle is copied.
    return {"a part with three surfaces, selected, in the support module",
            [&part] { return (part = FirstPart()) != nullptr; },
            [&harness, frame, &part, &support] {
                ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
                support = SupportAttachment::Create(nullptr, part->GetStl())->support;
                // Three different types, created in order, get the indices 0, 1 and 2, which the
                // list shows as the numbers 1, 2 and 3.
                for (int32_t type : {1, 3, 5})
                    support->NewSurface(type);
                // The current surface is set before the module is entered, so the pages find one
                // when they are first shown.
                support->currentSurface = support->Surface(0);
                // Here 1 is the support module and 0 the main one, the pair the way back uses in
                // reverse.
                harness.App().SwitchModule(harness.App().GetActiveModule(), 1);
            }};
}

// The surfaces' numbers in the list's row order.
std::vector<int32_t> ShownNumbers(CToolPageSupportSurfaceList& page)
{
    std::vector<int32_t> ids;
    // The index counts from zero and the shown number from one: rows holding the indices 2, 1, 0
    // give {3, 2, 1}.
    for (const MSupportSurface* s : page.List().Rows())
        ids.push_back(s->index + 1);
    return ids;
}

bool TheListShowsThreeRows(CToolPageSupportSurfaceList*& page)
{
    // Looked up anew at each call and stored in the caller's pointer, which the later steps then
    // use. The tests go from the page to its window to its list, so a page not created yet gives
    // false.
    page = CToolPageSupportSurfaceList::Instance();
    return page && page->m_hWnd && ::IsWindowVisible(page->List().m_hWnd) && page->List().GetItemCount() == 3;
}

void LeaveTheSupportModule(AppScreenHarness& harness, HWND frame, CToolPageSupportSurfaceList& page,
                           CorvanCore::Part& part)
{
    // Puts back the order a header click or a drag has changed, because the next case expects to
    // start from 1, 2, 3. It comes first, while the list still has its rows.
    page.List().SortById();
    harness.App().SwitchModule(1, 0);
    // The support is removed after its module has been left, so the module's pages are no longer
    // on the screen when their surfaces go.
    SupportAttachment::Remove(part.GetStl(), nullptr);
    ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
}

using SupportParameterPagesScreen = SharedRunTest;

// The support module's layout as a profile from elsewhere may hold it, with the part list in
// the surface list's box: entering the module leaves the part list out, which the support
// module does not offer, and keeps the surface information's tab, greyed in its command
// until a surface is current; back in the main module the part list is in its box again.
TEST_F(SupportParameterPagesScreen, TheSupportLayoutLeavesOutThePartListAndGreysTheInformationUntilASurfaceIsCurrent)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    // Gives the reason the tool pages state for greying a command. An empty text means the command
    // is enabled, which is how the later steps use it.
    const auto reasonOf = [&](UINT command) {
        return ReasonGreyedBy(command, [&](CCmdUI* ui) { sheets->UpdateToolPageCommand(ui); });
    };
    constexpr UINT kPartList = 38284, kSurfaceInfo = 38302;
    const auto surfaceList = [&] {
        return dynamic_cast<CToolPageSupportSurfaceList*>(sheets->GetPage(CToolSheetManager::SupportSurfaceList));
    };
    // A page may be visible in itself while its tool box is hidden, so both windows are checked. A
    // page in no box does not count as shown.
    const auto shown = [](CDockToolPage* page) {
        return page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) && page->GetParentToolBox() &&
               ::IsWindowVisible(page->GetParentToolBox()->m_hWnd);
    };
    const std::string stuck = harness->Run({
        {"a part with surfaces, none current, in the support module, its layout holding the part list",
         [&] { return (part = FirstPart()) != nullptr; },
         [&] {
             MGuiProfileMode* mode = harness->Frame()->GetProfile()->FindMode(L"Support");
             // An ASSERT that fails inside a step returns from this lambda alone. The failure is
             // recorded, and the run goes on to wait for the next step's condition.
             ASSERT_NE(mode, nullptr);
             bool added = false;
             for (const auto& box : mode->m_toolboxes)
                 for (const auto& sheet : box->GetToolsheets())
                     if (!added && sheet->m_name == L"Support.View.Toolsheet.SurfaceList") {
                         // Adding a sheet changes the list the inner loop is walking, hence the
                         // break right after it. The `added` flag then keeps the outer loop from
                         // putting the part list into a second box.
                         box->AddToolsheet(new MGuiProfileToolsheet(L"View.Toolsheet.Part.List", true));
                         added = true;
                         break;
                     }
             ASSERT_TRUE(added) << "the surface list's box in the support layout";
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             support = SupportAttachment::Create(nullptr, part->GetStl())->support;
             for (int32_t type : {1, 3})
                 support->NewSurface(type);
             // Entering the module with no current surface is the case under test: the information
             // page must be there and yet be greyed.
             support->currentSurface = nullptr;
             harness->App().SwitchModule(harness->App().GetActiveModule(), 1);
         }},
        {"the surface list on the screen", [&] { return shown(surfaceList()); },
         [&] {
             CDockToolPage* list = sheets->GetPage(CToolSheetManager::PartList);
             // The page may not exist at all or may exist without a box; either way it is left
             // out. The reason checked below tells this from a page that is offered but cannot be
             // used.
             EXPECT_TRUE(!list || !list->GetParentToolBox()) << "the part list is in no box";
             EXPECT_TRUE(!list || !list->m_hWnd);
             EXPECT_EQ(reasonOf(kPartList), L"its tool page is not offered in this module");
             CDockToolPage* info = sheets->GetToolPageByCommand(kSurfaceInfo);
             ASSERT_NE(info, nullptr);
             ASSERT_NE(info->GetParentToolBox(), nullptr);
             // Greyed is not the same as left out: the page must still have its place among the
             // box's tabs, so any index from 0 up is accepted.
             EXPECT_GE(info->GetParentToolBox()->GetPageIndex(info), 0) << "the information keeps its tab";
             EXPECT_EQ(reasonOf(kSurfaceInfo), L"its tool page cannot be used now");
             // The first row of the list clicked: its surface becomes the current one.
             CToolPageSupportSurfaceList* page = surfaceList();
             ASSERT_NE(page, nullptr);
             RECT row{};
             // The row's rectangle is relative to the list, so the list's own screen corner is
             // added. The click lands 20 pixels in from the row's left edge and halfway down it.
             page->List().GetItemRect(0, &row, LVIR_BOUNDS);
             const RECT screen = AppScreenHarness::ScreenRect(page->List().m_hWnd);
             AppScreenHarness::Click(POINT{screen.left + row.left + 20, screen.top + (row.top + row.bottom) / 2});
         }},
        {"a surface current, its information usable", [&] { return reasonOf(kSurfaceInfo).empty(); },
         [&] {
             LeaveTheSupportModule(*harness, frame, *surfaceList(), *part);
         }},
        // In its box, shown or hidden as the main layout holds it after the run's other cases.
        {"the part list back in its box",
         [&] {
             // Asks for a window and a box but not for visibility, and so does not depend on which
             // page is in front in the main layout.
             CDockToolPage* list = sheets->GetPage(CToolSheetManager::PartList);
             return list && list->m_hWnd && list->GetParentToolBox();
         },
         [&] { EXPECT_EQ(reasonOf(kPartList), L"") << "enabled"; }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(SupportParameterPagesScreen, TheTypePageShowsTheSurfaceAndResetGivesItTheMachinesParameters)
{
    CorvanCore::Part* part = nullptr;
    MSupportSurface* surface = nullptr;
    CToolPageSupportParametersType* page = nullptr;
    size_t before = 0;
    const std::string stuck = harness->Run({
        {"a part with a block surface, selected, in the support module",
         [&] { return (part = FirstPart()) != nullptr && GetSupportParametersManager() != nullptr; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
             surface = support->NewSurface(1);
             support->currentSurface = surface;
             surface->selected = true;
             // A value set by hand, so that there is something of the surface's own for the reset
             // to overwrite.
             surface->parameters.localMinima.LocalMinima = 7;
             // A machine whose parameters a reset takes.
             MachineLayer::SetMachine(ActiveSet(), new MachineLayer::MachineRP());
             // The machine, the surface and its selection are all in place before the module is
             // entered.
             harness->App().SwitchModule(harness->App().GetActiveModule(), 1);
         }},
        // Its box shows the page that was in front when the module was last left, as a person
        // finds it: the Type page is asked for, as its command does.
        {"the module on the screen",
         [&] {
             return CToolPageSupportSurfaceList::Instance() && CToolPageSupportSurfaceList::Instance()->m_hWnd &&
                    ::IsWindowVisible(CToolPageSupportSurfaceList::Instance()->m_hWnd);
         },
         [] { GetSupportParametersManager()->ShowPage(SupportPageType, true, true); }},
        {"the Type page on the screen",
         [&] {
             // Being visible is not enough for a click: the top-level window that holds the page
             // must be mapped on the screen too.
             page = GetSupportParametersManager()->GetTypePage();
             return page && page->m_hWnd && AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT)) &&
                    ::IsWindowVisible(page->m_hWnd);
         },
         [&] {}},
        {"its type name and an enabled type button",
         [&] {
             // The surface was created with type 1, which the page names Block. The button is
             // checked to be enabled as well, since a click on a disabled one would do nothing and
             // the next step would wait in vain.
             CWnd* name = SupportParameterPageStatic(*page, CToolPageSupportParametersType::kTypeName);
             return name && TextOf(name->m_hWnd) == L"Block" &&
                    ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, int(CToolPageSupportParametersType::kTypeButtons[1])));
         },
         [&] {
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(page->m_hWnd, int(CToolPageSupportParametersType::kTypeButtons[1])))));
         }},
        {"the block type chosen", [&] { return page->GetSelectedType() == 1; },
         [&] {
             // Counted after the click on the type button, so whatever that click did to the undo
             // list is not mistaken for the reset's single step.
             before = UndoSteps();
             // Reset asks before it acts. The answer has to be laid ready before the click, as no
             // step answers the prompt by hand.
             hvn::win::Prompter::Script({IDOK});
             AppScreenHarness::Click(Centre(
                 AppScreenHarness::ScreenRect(::GetDlgItem(page->m_hWnd, int(CToolPageSupportParameters::kReset)))));
         }},
        {"one parameter step", [&] { return UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), CorvanSupportParametersManager::kParametersKind);
             // Asked for again after the reset instead of using the pointer from the first step,
             // so the check looks at the surface the manager now holds.
             MSupportSurface* now = GetSupportParametersManager()->GetCurrentSurface();
             ASSERT_NE(now, nullptr);
             MachineLayer::IMachine* machine = MachineLayer::GetMachine(ActiveSet());
             ASSERT_NE(machine, nullptr);
             // Compares the whole parameter set with the machine's build parameters, so the
             // hand-set local minima must have gone along with the rest.
             EXPECT_TRUE(now->parameters == machine->GetMachineDefinition().GetSupport().build);
             // No scripted answer may stay behind for a prompt of a later case.
             hvn::win::Prompter::ClearScript();
             // The run goes on for the other screen tests: back in the main module, the
             // support gone, nothing selected.
             harness->App().SwitchModule(1, 0);
             // The machine is taken out after the comparison above, which still reads its
             // definition.
             MachineLayer::SetMachine(ActiveSet(), nullptr);
             SupportAttachment::Remove(part->GetStl(), nullptr);
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(SupportParameterPagesScreen, TheSurfaceListReversesOnAHeaderClickAndARowClickSelects)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    const auto order = [&] { return ShownNumbers(*page); };
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list on the screen with three rows",
         [&] {
             auto* frameWindow = harness->Frame();
             CToolSheetManager* sheets = frameWindow ? frameWindow->GetToolSheetManager() : nullptr;
             page = sheets ? dynamic_cast<CToolPageSupportSurfaceList*>(
                                 sheets->GetPage(CToolSheetManager::SupportSurfaceList))
                           : nullptr;
             // While the page is missing or hidden the step waits; the list is touched after that
             // test, because it belongs to the page.
             if (!page || !page->m_hWnd || !::IsWindowVisible(page->m_hWnd))
                 return false;
             return page->List().GetItemCount() == 3 && ::IsWindowVisible(page->List().m_hWnd);
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38291, 0); }}, // Support.View.Toolsheet.SurfaceList
        {"the surface list put away by its command", [&] { return !::IsWindowVisible(page->m_hWnd); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38291, 0); }},
        {"the surface list docked again by its command with three rows",
         [&] {
             return ::IsWindowVisible(page->m_hWnd) && page->List().GetItemCount() == 3 &&
                    ::IsWindowVisible(page->List().m_hWnd);
         },
         [&] {
             // The same command has put the page away and brought it back, and the rows must have
             // come through that in their original order.
             EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3}));
             CHeaderCtrl* header = page->List().GetHeaderCtrl();
             ASSERT_NE(header, nullptr);
             RECT first{};
             // The title's rectangle gives the horizontal place within the header; the height is
             // taken from the header's own screen rectangle.
             header->GetItemRect(0, &first);
             const RECT screen = AppScreenHarness::ScreenRect(header->m_hWnd);
             AppScreenHarness::Click(POINT{screen.left + (first.left + first.right) / 2, (screen.top + screen.bottom) / 2});
         }},
        {"the rows reversed", [&] { return order() == std::vector<int32_t>{3, 2, 1}; },
         [&] {
             RECT row{};
             // After the reversal the top row shows number 3, so the click on it must make the
             // surface with index 2 current. Without the reversal it would be index 0.
             page->List().GetItemRect(0, &row, LVIR_BOUNDS);
             const RECT screen = AppScreenHarness::ScreenRect(page->List().m_hWnd);
             AppScreenHarness::Click(POINT{screen.left + row.left + 20, screen.top + (row.top + row.bottom) / 2});
         }},
        {"the clicked row's surface current", [&] { return support->currentSurface == support->Surface(2); },
         [&] {
             EXPECT_TRUE(support->Surface(2)->selected);
             LeaveTheSupportModule(*harness, frame, *page, *part);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(SupportParameterPagesScreen, TheListsColumnTitleOpensTheChooserAndADragMovesTheRow)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    const auto order = [&] { return ShownNumbers(*page); };
    // `dy` moves the point down from the row's middle, in pixels: 0 is for a plain press, while a
    // small positive value falls in the lower half.
    const auto rowPoint = [&](int row, int dy) {
        RECT r{};
        page->List().GetItemRect(row, &r, LVIR_BOUNDS);
        const RECT screen = AppScreenHarness::ScreenRect(page->List().m_hWnd);
        return POINT{screen.left + r.left + 20, screen.top + (r.top + r.bottom) / 2 + dy};
    };
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list with three rows", [&] { return TheListShowsThreeRows(page); },
         [&] {
             CHeaderCtrl* header = page->List().GetHeaderCtrl();
             ASSERT_NE(header, nullptr);
             RECT chooser{};
             // The list itself says which column opens the chooser, so the click does not depend
             // on how many columns are shown.
             header->GetItemRect(page->List().ChooserColumn(), &chooser);
             const RECT screen = AppScreenHarness::ScreenRect(header->m_hWnd);
             AppScreenHarness::Click(
                 POINT{screen.left + (chooser.left + chooser.right) / 2, (screen.top + screen.bottom) / 2});
         }},
        {"the column chooser open", [&] { return AppScreenHarness::MenuPopup() != nullptr; },
         [&] { AppScreenHarness::Key(XK_Escape); }},
        // A press on the second row selects it alone and, moved on, drags it.
        {"the chooser closed", [&] { return AppScreenHarness::MenuPopup() == nullptr; },
         [&] {
             // The button goes down and is not released here. The move of 9 pixels with it held is
             // what turns the press into a drag, which the next condition waits for.
             AppScreenHarness::Button(rowPoint(1, 0), true);
             AppScreenHarness::MoveTo(rowPoint(1, 9));
         }},
        {"the row dragged", [&] { return page->List().IsDragging(); },
         [&] { AppScreenHarness::MoveTo(rowPoint(2, 3)); }},
        {"over the last row's lower half",
         [&] {
             bool lower = false;
             // The drop target is asked for in the list's own coordinates, whereas the mouse works
             // in those of the screen; the same point is used for both.
             POINT client = rowPoint(2, 3);
             ::ScreenToClient(page->List().m_hWnd, &client);
             // Row 2 is the last of three, and a point 3 pixels below its middle is in the lower
             // half: the drop goes after it, not before.
             return page->List().DropTargetAt(client, lower) == 2 && lower;
         },
         [&] { AppScreenHarness::Button(rowPoint(2, 3), false); }},
        {"the row moved to the end", [&] { return order() == std::vector<int32_t>{1, 3, 2}; },
         [&] {
             EXPECT_FALSE(page->List().IsDragging());
             EXPECT_EQ(page->CollectSelectedNumbers(), std::vector<int32_t>{2}) << "the moved row stays selected";
             LeaveTheSupportModule(*harness, frame, *page, *part);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    // Cleans up after a run that stopped halfway, when the mouse button may still be down and a
    // drag going on. Both pointers are needed: the row point is worked out from the page, and
    // leaving takes the support off the part.
    if (!stuck.empty() && page && part) {
        // The other screen tests of the run start from the main module all the same.
        AppScreenHarness::Button(rowPoint(2, 3), false);
        // A second short run, so the clean-up is done as a step like the rest. The drag is
        // cancelled before the list is sorted and the module left.
        harness->Run({{"left the support module", [] { return true; },
                       [&] {
                           page->List().CancelRowDrag();
                           LeaveTheSupportModule(*harness, frame, *page, *part);
                       }}});
    }
}

TEST_F(SupportParameterPagesScreen, TheListsRowsShowTheSupportColours)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    // What the screen shows of a row, from the list's left edge to its client's right edge.
    const auto rowPixels = [&](int row) {
        // The row gives the top and the height, the client area the width. The strip is therefore
        // as wide as the list itself, even where the columns end earlier.
        RECT r{}, client{};
        page->List().GetItemRect(row, &r, LVIR_BOUNDS);
        page->List().GetClientRect(&client);
        POINT corner{0, r.top};
        ::ClientToScreen(page->List().m_hWnd, &corner);
        return AppScreenHarness::ScreenPixels(RECT{corner.x, corner.y, corner.x + client.right, corner.y + (r.bottom - r.top)});
    };
    const auto share = [](const std::vector<unsigned long>& pixels, unsigned long rgb) {
        // An empty capture counts as no share at all, which also avoids dividing by zero.
        return pixels.empty() ? 0.0
                              : double(std::count(pixels.begin(), pixels.end(), rgb)) / double(pixels.size());
    };
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list with three rows", [&] { return TheListShowsThreeRows(page); },
         [&] {
             // Sets up three different rows: the first selected and current, the second selected,
             // the third neither but flagged as touching the part.
             support->Surface(0)->selected = support->Surface(1)->selected = true;
             support->currentSurface = support->Surface(0);
             support->Surface(2)->flagged = true;
             // The surfaces were changed directly, not through the list, so the list has to be
             // told to take over their selection.
             page->List().SyncSelection();
         }},
        {"the first two rows highlighted, the third in the bumping colour",
         [&] {
             // More than half is asked for, not all, because the text is drawn over the highlight.
             // The third row must have no pixel of either highlight and at least one in its own
             // text colour.
             const std::vector<unsigned long> first = rowPixels(0), second = rowPixels(1), third = rowPixels(2);
             return share(first, 0x808000) > 0.5 && share(second, 0x800000) > 0.5 &&
                    share(third, 0x808000) == 0 && share(third, 0x800000) == 0 && share(third, 0xFF0000) > 0;
         },
         [&] {
             // The highlight reaches the client's right edge, past the columns.
             const std::vector<unsigned long> first = rowPixels(0);
             ASSERT_FALSE(first.empty());
             RECT client{};
             page->List().GetClientRect(&client);
             // The pixels come line by line, so this is the last but one of the second line. With
             // a width of 200 the index is 398, which is 200 + 198, or column 198 of 0 to 199.
             EXPECT_EQ(first[size_t(client.right) * 2 - 2], 0x808000ul);
             LeaveTheSupportModule(*harness, frame, *page, *part);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(SupportParameterPagesScreen, TheFramesShortcutsWorkWhileTheListHasTheFocus)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    size_t before = 0;
    const auto rowPoint = [&](int row) {
        RECT r{};
        page->List().GetItemRect(row, &r, LVIR_BOUNDS);
        const RECT screen = AppScreenHarness::ScreenRect(page->List().m_hWnd);
        return POINT{screen.left + r.left + 20, screen.top + (r.top + r.bottom) / 2};
    };
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list with three rows", [&] { return TheListShowsThreeRows(page); },
         [&] { AppScreenHarness::Click(rowPoint(0)); }},
        {"the list focused", [&] { return ::GetFocus() == page->List().m_hWnd; },
         [&] {
             // End is no key of the list's: only the down arrow moves, to the second row.
             AppScreenHarness::Key(XK_End);
             // If End had moved to the last row, the down arrow could not arrive at the second
             // one. Reaching row 1 from the clicked row 0 thus shows that End was ignored.
             AppScreenHarness::Key(XK_Down);
         }},
        {"the second row's surface current, the list still focused",
         [&] {
             // The size is tested before rows[1] is read. The focus is part of the condition
             // because the undo keys below must be pressed while the list has it.
             const auto& rows = page->List().Rows();
             return rows.size() == 3 && support->currentSurface == rows[1] && ::GetFocus() == page->List().m_hWnd;
         },
         [&] {
             // Taken right before the renumbering, so one more step proves that it was recorded
             // and the same count later proves that it was undone.
             before = UndoSteps();
             // Sent to the page instead of clicking its button, which would move the focus out of
             // the list.
             page->SendMessage(WM_COMMAND, CToolPageSupportSurfaceList::kRenumber, 0);
         }},
        {"a renumbering step, the list still focused",
         [&] { return UndoSteps() == before + 1 && ::GetFocus() == page->List().m_hWnd; },
         [&] { AppScreenHarness::Key(XK_z, {XK_Control_L}); }},
        {"the step undone by the frame's shortcut", [&] { return UndoSteps() == before; },
         [&] {
             // The rows are those of the support the undo brought back, with no further command.
             MSupport* now = SupportGeneration::GetPartSupport(part);
             // The support is fetched from the part again, because the undo may have put another
             // object there; the pointer from the first step is not used from here on.
             ASSERT_NE(now, nullptr);
             const auto& rows = page->List().Rows();
             ASSERT_EQ(rows.size(), 3u);
             ASSERT_EQ(now->SurfaceCount(), 3u);
             // Each row must point to a surface of the support now in place. A row kept from
             // before the undo would match none of the three.
             for (MSupportSurface* row : rows)
                 EXPECT_TRUE(row == now->Surface(0) || row == now->Surface(1) || row == now->Surface(2));
             // The page as a whole must have moved to this support too, not just its rows.
             EXPECT_EQ(page->ValidSupport(), now);
             LeaveTheSupportModule(*harness, frame, *page, *part);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(SupportParameterPagesScreen, TheTwoDWindowCommandIsTickedWhileTheWindowOfTheSurfaceShows)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    // The tick the frame gives command 33003, from an unticked start.
    const auto tick = [&] {
        // Asks the frame as the menu does when it updates a command. The check starts at 0, so a 1
        // can have come from nowhere but the handler, and the call must report that the command
        // was handled.
        CCmdUI ui;
        ui.m_nID = 33003;
        ui.m_nCheck = 0;
        EXPECT_TRUE(harness->Frame()->OnCmdMsg(33003, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        return ui.m_nCheck;
    };
    const auto editorShown = [] {
        // The editor object may exist with its window hidden, so visibility decides, not the
        // pointer.
        CDlgEdit2D* editor = CDlgEdit2D::Instance();
        return editor && editor->m_hWnd && ::IsWindowVisible(editor->m_hWnd);
    };
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list with three rows", [&] { return TheListShowsThreeRows(page); },
         [&] {
             // The unticked state is checked before the window is opened, so the 1 seen later is a
             // change.
             EXPECT_EQ(tick(), 0);
             ::PostMessageW(frame, WM_COMMAND, 38398, 0); // Support.Window.2DEdit
         }},
        {"the 2D edit window of the block surface shown", editorShown,
         [&] {
             // The same command is posted a second time below and now hides the window, as the
             // next step expects.
             EXPECT_EQ(tick(), 1);
             ::PostMessageW(frame, WM_COMMAND, 38398, 0);
         }},
        {"the window hidden again", [&] { return !editorShown(); },
         [&] {
             EXPECT_EQ(tick(), 0);
             LeaveTheSupportModule(*harness, frame, *page, *part);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace

// Every support parameter page of the support layout lists its sub-pages; the last row clicked
// shows that sub-page with the current surface's values; on the block page a length typed
// into its field and Apply clicked give the surface the new length in one undo step.
TEST_F(SupportParameterPagesScreen, EachParameterPageShowsItsFieldsAndApplyKeepsATypedLength)
{
    CorvanCore::Part* part = nullptr;
    MSupportSurface* surface = nullptr;
    size_t before = 0;
    const auto grouped = [](int32_t number) {
        // Null while there is no manager, or when the page found under the number is of another
        // kind; `onScreen` takes null as not shown.
        auto* manager = GetSupportParametersManager();
        return manager ? dynamic_cast<CToolPageSupportParameters*>(manager->FindPage(number)) : nullptr;
    };
    const auto onScreen = [](CWnd* page) {
        return page && page->m_hWnd && AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT)) &&
               ::IsWindowVisible(page->m_hWnd);
    };
    // The middle of a row of the page's list box, in screen coordinates. The list box gives the
    // rectangle relative to itself, so its screen corner is added.
    const auto listRow = [](CToolPageSupportParameters& page, int row) {
        HWND list = ::GetDlgItem(page.m_hWnd, int(CToolPageSupportParameters::kList));
        RECT r{};
        ::SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
        const RECT screen = AppScreenHarness::ScreenRect(list);
        return POINT{screen.left + (r.left + r.right) / 2, screen.top + (r.top + r.bottom) / 2};
    };
    // The steps are gathered in a list first, since three are added for each page below. Their
    // lambdas keep references to the locals above, which live until the run at the end.
    std::vector<app_screen::Step> steps{
        {"a part with a block surface, selected, in the support module",
         [&] { return (part = FirstPart()) != nullptr && GetSupportParametersManager() != nullptr; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
             surface = support->NewSurface(1);
             support->currentSurface = surface;
             surface->selected = true;
             // Lengths are stored in ten-thousandths of a millimetre: 12345 shows as 1.2345, the
             // text awaited further down before anything is typed.
             surface->parameters.block.XHatching = 12345;
             harness->App().SwitchModule(harness->App().GetActiveModule(), 1);
         }},
    };
    // The pages of the support layout, shown and brought to the front of their box as the
    // Type page's choice does.
    for (int32_t n : {SupportPageCommon, SupportPageAdvanced, SupportPageLine, SupportPageLineSpecial, SupportPagePoint,
                      SupportPageWeb, SupportPageContour, SupportPageGusset, SupportPageCombi, SupportPageCones,
                      SupportPageBlock}) {
        // `n` is captured by value in these steps: they run long after the loop has ended, when a
        // reference to it would point at nothing.
        steps.push_back({"the module on the screen, then page " + std::to_string(n) + " asked for",
                         [&] {
                             return CToolPageSupportSurfaceList::Instance() &&
                                    onScreen(CToolPageSupportSurfaceList::Instance());
                         },
                         [n] { GetSupportParametersManager()->ShowPage(n, true, true); }});
        steps.push_back({"page " + std::to_string(n) + " on the screen with its sub-pages",
                         [&, n] {
                             CToolPageSupportParameters* page = grouped(n);
                             // The page must list as many sub-pages as the table gives for its
                             // number, so that the last row clicked next really is the last.
                             return onScreen(page) && page->SubPageCount() == SupportSubPagesOfPage(n).size();
                         },
                         [&, n] { AppScreenHarness::Click(listRow(*grouped(n), int(grouped(n)->SubPageCount()) - 1)); }});
        steps.push_back({"the last sub-page of page " + std::to_string(n) + " shown",
                         [&, n] {
                             // Two things are waited for: the row chosen in the list and the
                             // sub-page belonging to it on the screen, since the values are read
                             // from the latter.
                             CToolPageSupportParameters* page = grouped(n);
                             return page->SelectedRow() == int(page->SubPageCount()) - 1 &&
                                    onScreen(page->GetSelectedSubPage());
                         },
                         [&, n] {
                             auto* sub = dynamic_cast<CSupportFieldSubPage*>(grouped(n)->GetSelectedSubPage());
                             ASSERT_NE(sub, nullptr) << n;
                             const MSupportSurface* current = GetSupportParametersManager()->GetCurrentSurface();
                             ASSERT_NE(current, nullptr);
                             for (size_t row = 0; row < sub->Spec().fields.size(); ++row) {
                                 const SupportField& field = sub->Spec().fields[row];
                                 // The controls are numbered in a row from kValue, in the order of
                                 // the fields, so the field's place gives its id.
                                 HWND control = ::GetDlgItem(sub->m_hWnd, int(CSupportFieldSubPage::kValue + row));
                                 ASSERT_NE(control, nullptr) << n << " " << row;
                                 EXPECT_TRUE(::IsWindowVisible(control)) << n << " " << row;
                                 // A flag has no value text to compare, so its control need only
                                 // be there and visible. The other kinds must show the surface's
                                 // value in the page's own format.
                                 if (field.kind != SupportFieldKind::Flag)
                                     EXPECT_EQ(TextOf(control), CSupportFieldSubPage::Format(field, current->parameters))
                                         << n << " " << row;
                             }
                         }});
    }
    // The block page is the last shown: its hatching sub-page, its X hatching typed anew.
    HWND field = nullptr;
    steps.push_back({"the block page's first row clicked", [&] { return onScreen(grouped(SupportPageBlock)); },
                     [&] { AppScreenHarness::Click(listRow(*grouped(SupportPageBlock), 0)); }});
    steps.push_back({"its hatching rows, X hatching in millimetres",
                     [&] {
                         CSupportParameterSubPage* sub = grouped(SupportPageBlock)->GetSelectedSubPage();
                         // kValue + 1 is the second field of the sub-page, the X hatching. The
                         // handle is kept for the typing steps and is null again whenever the
                         // sub-page is not shown.
                         field = sub && onScreen(sub) ? ::GetDlgItem(sub->m_hWnd, int(CSupportFieldSubPage::kValue + 1))
                                                      : nullptr;
                         return field && TextOf(field) == L"1.2345";
                     },
                     [&] {
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(field)));
                         AppScreenHarness::Key(XK_End);
                         // With the cursor at the end, eight backspaces are more than enough for
                         // the six characters of 1.2345; those beyond the start do nothing.
                         for (int i = 0; i < 8; ++i)
                             AppScreenHarness::Key(XK_BackSpace);
                         for (unsigned long key : {XK_2, XK_period, XK_5})
                             AppScreenHarness::Key(key);
                     }});
    steps.push_back({"2.5 typed", [&] { return TextOf(field) == L"2.5"; },
                     [&] {
                         // Counted before Apply is clicked, so typing by itself is not expected to
                         // add a step.
                         before = UndoSteps();
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                             ::GetDlgItem(grouped(SupportPageBlock)->m_hWnd, int(CToolPageSupportParameters::kApply)))));
                     }});
    steps.push_back({"one parameter step with the new length", [&] { return UndoSteps() == before + 1; },
                     [&] {
                         EXPECT_EQ(LastKind(), CorvanSupportParametersManager::kParametersKind);
                         MSupportSurface* now = GetSupportParametersManager()->GetCurrentSurface();
                         ASSERT_NE(now, nullptr);
                         // 2.5 mm in ten-thousandths is 25000. The surface is asked for anew, so
                         // the value comes from the one in place after the step.
                         EXPECT_EQ(now->parameters.block.XHatching, 25000);
                         // The main module first, then the support goes and the selection is
                         // inverted, the same order as in the other cases.
                         harness->App().SwitchModule(1, 0);
                         SupportAttachment::Remove(part->GetStl(), nullptr);
                         ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
                     }});
    // The steps were built above without running; all the waiting and clicking happens in this
    // call.
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// Tab takes the keyboard focus out of the surface list, to the page's next control.
TEST_F(SupportParameterPagesScreen, TabLeavesTheSurfaceList)
{
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    CToolPageSupportSurfaceList* page = nullptr;
    const std::string stuck = harness->Run({
        ThreeSurfacesInTheSupportModule(*harness, frame, part, support),
        {"the surface list with three rows", [&] { return TheListShowsThreeRows(page); },
         [&] {
             RECT r{};
             // A click on the first row gives the list the keyboard focus, from which Tab then has
             // to lead out.
             page->List().GetItemRect(0, &r, LVIR_BOUNDS);
             const RECT screen = AppScreenHarness::ScreenRect(page->List().m_hWnd);
             AppScreenHarness::Click(POINT{screen.left + r.left + 20, screen.top + (r.top + r.bottom) / 2});
         }},
        {"the list focused", [&] { return ::GetFocus() == page->List().m_hWnd; },
         [&] { AppScreenHarness::Key(XK_Tab); }},
        {"the focus out of the list", [&] { return ::GetFocus() && ::GetFocus() != page->List().m_hWnd; },
         [&] { LeaveTheSupportModule(*harness, frame, *page, *part); }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}
