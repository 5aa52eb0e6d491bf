// Menu painters, the popup menu and the image lists: conversion, measuring and mnemonics
// of owner-drawn menus, PNG strips, command routing of context menus, and the composer's
// holds, purges and recolouring, read back from menus, slots and rasters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "guicontrols/menus/MImageList.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

using guitest::BitmapResource;
using guitest::Raster;

// Converts, measures, draws and tracks menus and composes image lists, then reads the results back
// from the menus, the composer's slots and the pixels of small rasters. The painter tests share
// the seven entries of SampleMenu() and must convert them before records, mnemonics or sizes can
// be asked for. The popup tests route commands to an owner window, with the user's pick scripted
// in advance. Bitmaps and PNG strips are registered as resources of a test module, so the code
// under test loads them by id or name.
MENUITEMINFOW ItemAt(HMENU menu, UINT position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_SUBMENU;
    EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info));
    return info;
}

// Makes the painter's menu conversion reachable.
class Enhancer : public MMenuEnhancer {
public:
    using MMenuEnhancer::_RemapMenu;
};

// A popup menu: submenu without text, "Tools" twice, a separator, "&File" (default),
// "Open" and a system command.
HMENU SampleMenu()
{
    // The tests address the entries by position, counted from 0: the three submenus are 0 to 2,
    // the separator 3, "&File" 4, "Open" 5 and "Close" 6. The caller destroys the menu, and its
    // submenus go with it.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"Tools");
    AppendMenuW(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"Tools");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 100, L"&File\tCtrl+F");
    AppendMenuW(menu, MF_STRING, 101, L"Open");
    // 61441 is 0xF001, in the range from 0xF000 up that Windows uses for system commands.
    AppendMenuW(menu, MF_STRING, 61441, L"Close");
    SetMenuDefaultItem(menu, 100, FALSE);
    return menu;
}

// Asks for an entry's size as Windows does for owner-drawn menus. Zero data is enough for
// commands, which the painter finds by id, and for separators, which share one id.
MEASUREITEMSTRUCT Measure(MMenuEnhancer& painter, UINT id, ULONG_PTR data = 0)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = id;
    mis.itemData = data;
    EXPECT_TRUE(painter.OnMeasureItem(&mis));
    return mis;
}

} // namespace

TEST(MenuEnhancer, ConvertingTwiceChangesNothingTheSecondTime)
{
    Enhancer painter;
    HMENU menu = SampleMenu();
    CMenu* wrapped = CMenu::FromHandle(menu);
    painter._RemapMenu(wrapped);

    EXPECT_FALSE(ItemAt(menu, 0).fType & MFT_OWNERDRAW) << "a submenu without text stays plain";
    const MENUITEMINFOW tools = ItemAt(menu, 1), tools2 = ItemAt(menu, 2);
    EXPECT_TRUE(tools.fType & MFT_OWNERDRAW);
    // All converted submenus share this id, so their text cannot be found by it; the item data
    // points to a pooled CString instead.
    EXPECT_EQ(tools.wID, UINT(MMenuEnhancer::kSubmenuId));
    EXPECT_NE(tools.hSubMenu, nullptr) << "the submenu stays attached";
    EXPECT_EQ(tools.dwItemData, tools2.dwItemData) << "equal texts pooled once";
    EXPECT_EQ(*reinterpret_cast<const CString*>(tools.dwItemData), CString(L"Tools"));
    EXPECT_EQ(tools2.fState & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(ItemAt(menu, 3).wID, UINT(MMenuEnhancer::kSeparatorId));
    // Compared as a whole and not by bit: the separator flag has to survive next to the owner-draw
    // flag, or the entry could be chosen.
    EXPECT_EQ(ItemAt(menu, 3).fType, UINT(MFT_OWNERDRAW | MFT_SEPARATOR)) << "drawn by us, still no entry to choose";
    EXPECT_TRUE(ItemAt(menu, 4).fType & MFT_OWNERDRAW);
    EXPECT_FALSE(ItemAt(menu, 6).fType & MFT_OWNERDRAW) << "system commands are left alone";
    ASSERT_NE(painter.FindMenuItem(100), nullptr);
    // The record keeps the ampersand and the tab, since mnemonic and shortcut are taken from this
    // text.
    EXPECT_EQ(painter.FindMenuItem(100)->text, CString(L"&File\tCtrl+F"));
    EXPECT_TRUE(painter.FindMenuItem(100)->isDefault);
    EXPECT_EQ(painter.FindMenuItem(61441), nullptr);

    std::vector<MENUITEMINFOW> before;
    for (UINT i = 0; i < 7; ++i)
        before.push_back(ItemAt(menu, i));
    // The entries are owner-drawn by now and the menu no longer supplies their texts, so a second
    // pass has to keep what the first one recorded.
    painter._RemapMenu(wrapped);
    for (UINT i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const MENUITEMINFOW after = ItemAt(menu, i);
        EXPECT_EQ(after.fType, before[i].fType);
        EXPECT_EQ(after.wID, before[i].wID);
        EXPECT_EQ(after.dwItemData, before[i].dwItemData);
        EXPECT_EQ(after.fState, before[i].fState);
    }
    EXPECT_EQ(painter.FindMenuItem(100)->text, CString(L"&File\tCtrl+F")) << "records keep their texts";
    DestroyMenu(menu);
}

TEST(MenuEnhancer, SeparatorsDefaultEntriesAndFixedWidthsMeasure)
{
    Enhancer painter;
    HMENU menu = SampleMenu();
    painter._RemapMenu(CMenu::FromHandle(menu));

    const MEASUREITEMSTRUCT separator = Measure(painter, MMenuEnhancer::kSeparatorId);
    // Half a menu line, rounded down by the integer division.
    EXPECT_EQ(separator.itemHeight, UINT(GetSystemMetrics(SM_CYMENU) / 2));
    EXPECT_EQ(separator.itemWidth, 4u);
    const MEASUREITEMSTRUCT file = Measure(painter, 100), open = Measure(painter, 101);
    EXPECT_EQ(file.itemHeight, open.itemHeight + 8) << "the default entry";
    // Beside its text an entry has room for more than two image widths.
    EXPECT_GT(open.itemWidth, UINT(2 * painter.GetImageWidth()));

    MEASUREITEMSTRUCT other{};
    other.CtlType = ODT_BUTTON;
    // Requests for other control types are declined, so a window can offer its messages to the
    // painter first and still serve its buttons itself.
    EXPECT_FALSE(painter.OnMeasureItem(&other));

    painter.SetMenuWidth(77);
    // The fixed width overrides the measured one for separators as well, which otherwise report 4.
    EXPECT_EQ(Measure(painter, MMenuEnhancer::kSeparatorId).itemWidth, 77u);
    EXPECT_EQ(Measure(painter, 101).itemWidth, 77u);
    DestroyMenu(menu);
}

TEST(MenuEnhancer, MnemonicsOfOwnerDrawnEntries)
{
    Enhancer painter;
    HMENU menu = SampleMenu();
    CMenu* wrapped = CMenu::FromHandle(menu);
    EXPECT_EQ(painter.OnMenuChar('f', 0, wrapped), 0) << "before conversion nothing is owner-drawn";
    painter._RemapMenu(wrapped);
    // Windows cannot see the mnemonics of owner-drawn entries and asks for them: the low word is
    // the position, here 4 for "&File", and the high word 2 is MNC_EXECUTE. A result of 0 means no
    // entry matches.
    EXPECT_EQ(painter.OnMenuChar('f', 0, wrapped), LRESULT(4 | 0x20000));
    EXPECT_EQ(painter.OnMenuChar('F', 0, wrapped), LRESULT(4 | 0x20000));
    EXPECT_EQ(painter.OnMenuChar('o', 0, wrapped), 0) << "\"Open\" has no mnemonic";
    EXPECT_EQ(painter.OnMenuChar('t', 0, wrapped), 0);
    DestroyMenu(menu);
}

TEST(MenuEnhancer, PngStripsAndExtendedSizes)
{
    guitest::ResourceModule module;
    auto strips = std::make_unique<guitest::PngResources>(module.Handle());
    ASSERT_TRUE(strips->Add(L"MENUSTRIP160", 160, 16, 0xFF204060u));
    ASSERT_TRUE(strips->Add(L"MENUSTRIP170", 170, 16, 0xFF204060u));

    CMenuEnhancer2 painter;
    // The count must match the strip exactly: 160 / 16 is 10 cells, so 9 is refused and adds
    // nothing.
    EXPECT_FALSE(painter.SetImageList(L"MENUSTRIP160", 16, 16, 9)) << "count 9 refused";
    EXPECT_EQ(painter.GetImageCount(), 0u);
    EXPECT_TRUE(painter.SetImageList(L"MENUSTRIP160", 16, 16, 10));
    EXPECT_EQ(painter.GetImageCount(), 10u);
    // 170 is no multiple of 16: ten cells and 10 pixels over. It is accepted because the strip is
    // exactly one cell high and the count of whole cells is right.
    EXPECT_TRUE(painter.SetImageList(L"MENUSTRIP170", 16, 16, 10)) << "as high as the cell";
    EXPECT_EQ(painter.GetImageCount(), 20u) << "later strips continue the numbering";
    EXPECT_FALSE(painter.SetImageList(L"MISSING", 16, 16, 10));
    // Nothing below asks for the strips again, so their resources can go early.
    strips.reset();

    // A command without properties gets neutral ones and not an error: no wrapping, no width,
    // factor 1.
    const ExtendedItemProperties none = painter.GetExtendedItemProperties(5);
    EXPECT_FALSE(none.wordWrap);
    EXPECT_EQ(none.width, 0u);
    EXPECT_EQ(none.heightFactor, 1.0f);

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 5, L"A rather long entry that wraps");
    AppendMenuW(menu, MF_STRING, 6, L"Short");
    // Converts the menu and records its entries; the measurements below find them by command id.
    painter.OnInitMenuPopup(CMenu::FromHandle(menu), 0, FALSE);
    const UINT plainHeight = Measure(painter, 6).itemHeight;
    // The three values are word wrap, width and height factor. With wrapping, the width is taken
    // as it stands and the text breaks inside it; without wrapping, as in the last case below, it
    // is only a lower limit.
    painter.SetExtendedItemProperties(5, {true, 150, 1.0f});
    EXPECT_EQ(Measure(painter, 5).itemWidth, 150u);
    painter.SetExtendedItemProperties(6, {false, 0, 2.0f});
    EXPECT_EQ(Measure(painter, 6).itemHeight, 2 * plainHeight);
    painter.SetExtendedItemProperties(6, {false, 1000, 1.0f});
    EXPECT_EQ(Measure(painter, 6).itemWidth, 1000u) << "a minimum width";
    DestroyMenu(menu);
}

TEST(MenuEnhancer, EntriesPaintSelectionSeparatorsDefaultFramesAndImages)
{
    Enhancer painter;
    HMENU menu = SampleMenu();
    painter._RemapMenu(CMenu::FromHandle(menu));
    // A colour the painter has no reason to use, so a pixel that still has it was not drawn on.
    const COLORREF under = RGB(1, 2, 3);
    auto draw = [&](MMenuEnhancer& p, int id, UINT state, Raster& raster) {
        // Filled again before each draw, because the entries share one raster and traces of the
        // last one would spoil the checks for untouched pixels.
        raster.DC().FillSolidRect(0, 0, 120, 24, under);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = UINT(id);
        dis.itemState = state;
        dis.hDC = raster.Hdc();
        dis.rcItem = RECT{0, 0, 120, 24};
        return p.OnDrawItem(&dis);
    };
    Raster raster(120, 24, under);
    EXPECT_TRUE(draw(painter, 101, ODS_SELECTED, raster));
    EXPECT_EQ(raster.At(100, 2), GetSysColor(COLOR_HIGHLIGHT)) << "selected, no image: the whole item";
    EXPECT_TRUE(draw(painter, 101, 0, raster));
    EXPECT_EQ(raster.At(100, 2), GetSysColor(COLOR_MENU));
    EXPECT_EQ(raster.At(0, 2), under) << "narrowed by 2 at the sides";
    EXPECT_TRUE(draw(painter, MMenuEnhancer::kSeparatorId, 0, raster));
    // The item is 24 high, so its middle is 12: the shadow line lies at 11 and the highlight right
    // below it.
    EXPECT_EQ(raster.At(60, 11), GetSysColor(COLOR_BTNSHADOW)) << "an etched line";
    EXPECT_EQ(raster.At(60, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_TRUE(draw(painter, 100, ODS_DEFAULT, raster));
    EXPECT_EQ(raster.At(3, 10), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the default entry's framed face";
    // The frame ends 4 pixels before the lower edge, at 20, so row 22 keeps the colour underneath.
    EXPECT_EQ(raster.At(60, 22), under) << "4 pixels short";
    EXPECT_TRUE(draw(painter, 555, 0, raster)) << "no record: nothing drawn";
    EXPECT_EQ(raster.At(60, 10), under);
    DRAWITEMSTRUCT button{};
    button.CtlType = ODT_BUTTON;
    EXPECT_FALSE(painter.OnDrawItem(&button));

    // The skinned painter puts the command's image from the strip into the image column.
    guitest::ResourceModule module;
    guitest::PngResources strips(module.Handle());
    // 32 x 16 gives exactly the two cells announced to SetImageList below.
    ASSERT_TRUE(strips.Add(L"MENUIMAGES", 32, 16, 0xFF204060u));
    CMenuEnhancer2 skinned;
    ASSERT_TRUE(skinned.SetImageList(L"MENUIMAGES", 16, 16, 2));
    skinned.OnInitMenuPopup(CMenu::FromHandle(menu), 0, FALSE);
    // Images count from 0, so command 101 gets the strip's second cell.
    skinned.AddImageCommandPair(101, 1);
    EXPECT_TRUE(draw(skinned, 101, 0, raster));
    // A point inside the image column at the left; the tolerance of 2 allows for rounding when the
    // PNG is drawn.
    const COLORREF image = raster.At(10, 10);
    EXPECT_NEAR(GetRValue(image), 0x20, 2);
    EXPECT_NEAR(GetGValue(image), 0x40, 2);
    EXPECT_NEAR(GetBValue(image), 0x60, 2);
    DestroyMenu(menu);
}

// ---------------------------------------------------------------- popup menu

namespace {

// Three commands for three ways of routing: the first has a command handler, the second only an
// update handler, the third neither.
constexpr UINT kCommandHandled = 201;
constexpr UINT kCommandChecked = 202;
constexpr UINT kCommandUnhandled = 203;

// The window that asks for the menu: one command handler and one update handler.
class MenuOwner : public CWnd {
public:
    int commands = 0;
    void OnHandled() { ++commands; }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

// kCommandUnhandled is left out on purpose; the tests need one command for which routing finds
// nobody.
BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
ON_COMMAND(kCommandHandled, OnHandled)
ON_UPDATE_COMMAND_UI(kCommandChecked, OnUpdateChecked)
END_MESSAGE_MAP()

using guitest::PumpMessages;

// Gives a popup menu an owner with handlers, itself a child of a recording window. The parent is
// declared first and so outlives the owner.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), CWnd::FromHandle(m_parent.Handle()),
                                   77));
        hvn::win::ClearTrackedMenus();
    }
    void TearDown() override
    {
        // A scripted pick that no menu used must not answer a menu of the next test.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // Commands 201-203, then a submenu led by the unhandled command and one led by the
    // handled one.
    static HMENU Menu()
    {
        // Positions 0 to 2 are the commands, 3 is "Orphan" and 4 is "Served". The tests destroy
        // the menu themselves, even after handing it to a popup.
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kCommandHandled, L"Handled");
        AppendMenuW(menu, MF_STRING, kCommandChecked, L"Checked");
        AppendMenuW(menu, MF_STRING, kCommandUnhandled, L"Unhandled");
        HMENU orphan = CreatePopupMenu();
        AppendMenuW(orphan, MF_STRING, kCommandUnhandled, L"Nothing");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(orphan), L"Orphan");
        HMENU served = CreatePopupMenu();
        AppendMenuW(served, MF_STRING, kCommandHandled, L"Something");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(served), L"Served");
        return menu;
    }

    hvn::win::RecordingWindow m_parent;
    MenuOwner m_owner;
};

} // namespace

TEST_F(PopupMenuTest, CommandsAndUpdatesReachTheOwner)
{
    HMENU menu = Menu();
    MPopupMenu popup;
    ASSERT_TRUE(popup.ATTACH(menu, &m_owner));
    // The scripted answer stands for the user's pick; a menu returns the command id of the chosen
    // entry.
    hvn::win::Prompter::Script({int(kCommandHandled)});
    // UINT(-1) in place of a position shows the whole menu; any other number would choose one of
    // its submenus.
    EXPECT_TRUE(popup.TrackPopupMenu(UINT(-1), TPM_LEFTALIGN, 5, 6, &m_owner));
    // The picked command reaches the owner through the message queue, so it is counted only after
    // pumping.
    PumpMessages();
    EXPECT_EQ(m_owner.commands, 1);
    EXPECT_EQ(popup.GetMenuOwner(), &m_owner);
    // Still the current menu after it has closed; only another popup or its own end is to change
    // that.
    EXPECT_EQ(MPopupMenu::mp_current_menu, &popup);

    // The tick comes from the owner's update handler, which was asked before the menu was shown.
    EXPECT_EQ(GetMenuState(menu, kCommandChecked, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_FALSE(GetMenuState(menu, kCommandUnhandled, MF_BYCOMMAND) & MF_GRAYED)
        << "a command without handlers keeps its state";
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED, UINT(MF_GRAYED))
        << "a submenu whose first command has no handler";
    // Its first command has a command handler but no update handler, and that is enough to keep
    // the submenu enabled.
    EXPECT_FALSE(GetMenuState(menu, 4, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(ItemAt(menu, 0).fType & MFT_OWNERDRAW) << "no painter, no owner draw";
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, SubmenusByPositionAndPath)
{
    HMENU menu = CreatePopupMenu();
    HMENU outer = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING, kCommandHandled, L"Deep");
    AppendMenuW(outer, MF_STRING, kCommandChecked, L"Plain");
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"Inner");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), L"Outer");
    AppendMenuW(menu, MF_STRING, kCommandUnhandled, L"Last");

    MPopupMenu popup;
    EXPECT_EQ(popup.TrackPopupMenu(UINT(-1), 0, 0, 0, &m_owner), 0) << "no menu held";
    ASSERT_TRUE(popup.ATTACH(menu, &m_owner));
    struct Case {
        // Each number is a position in the menu reached so far: {0, 1} goes to "Outer" and from
        // there to "Inner". An empty path is the menu itself. {0, 0} and {1} end at plain commands
        // and {5} lies past the end, so nothing is shown for them.
        std::vector<UINT> path;
        HMENU shown;
    } cases[] = {{{}, menu}, {{0}, outer}, {{0, 1}, inner}, {{0, 0}, nullptr}, {{1}, nullptr}, {{5}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        // Cleared for each row, so that an empty list proves that this path showed nothing.
        hvn::win::ClearTrackedMenus();
        const int result = popup.TrackPopupMenu(c.path, 0, 0, 0, &m_owner);
        const auto tracked = hvn::win::TrackedMenus();
        if (!c.shown) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(tracked.empty());
            continue;
        }
        ASSERT_EQ(tracked.size(), 1u);
        EXPECT_EQ(tracked[0].menu, c.shown);
    }
    hvn::win::ClearTrackedMenus();
    EXPECT_NE(popup.TrackPopupMenu(0u, 0, 0, 0, &m_owner), 0);
    ASSERT_EQ(hvn::win::TrackedMenus().size(), 1u);
    EXPECT_EQ(hvn::win::TrackedMenus()[0].menu, outer) << "position 0: the first submenu";
    PumpMessages();
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, AttachTwiceLeavesTheFirstMenuToItsCreator)
{
    HMENU first = Menu(), second = Menu();
    {
        // The inner scope ends the popup while both handles are still known, which shows who
        // destroys the menus.
        MPopupMenu popup;
        ASSERT_TRUE(popup.ATTACH(first, &m_owner));
        ASSERT_TRUE(popup.ATTACH(second, &m_owner));
        EXPECT_TRUE(IsMenu(first));
        EXPECT_EQ(popup.GetMenu()->m_hMenu, second);
    }
    EXPECT_TRUE(IsMenu(second)) << "an adopted menu outlives the popup";
    DestroyMenu(first);
    DestroyMenu(second);

    MPopupMenu orphan;
    // The popup works through a window of its own, so ATTACH fails without a parent for it.
    EXPECT_FALSE(orphan.ATTACH(CreatePopupMenu(), nullptr)) << "no parent for the hidden window";
}

TEST_F(PopupMenuTest, MenuSelectionTellsTheMainWindowAndThePainterConverts)
{
    // Makes this the current application, through which the popup finds the main window set below.
    CWinApp app(L"PopupMenuTest");
    // The two arguments are the first and last message to record; status text requests are the
    // only ones wanted.
    hvn::win::RecordingWindow main(WM_SETMESSAGESTRING, WM_SETMESSAGESTRING);
    CWnd mainWnd;
    // Only borrows the handle that the recording window owns, so it has to be detached again
    // before mainWnd is destroyed.
    mainWnd.Attach(main.Handle());
    app.m_pMainWnd = &mainWnd;

    HMENU menu = Menu();
    auto popup = std::make_unique<MPopupMenu>();
    ASSERT_TRUE(popup->ATTACH(menu, &m_owner));
    // Cell sizes alone, without a toolbar, are enough to give the popup a painter.
    popup->AddToolBar(16, 16);
    ASSERT_NE(popup->GetPainter(), nullptr);
    // The low word of WM_MENUSELECT is the selected command and the high word its flags.
    popup->SendMessage(WM_MENUSELECT, MAKEWPARAM(kCommandHandled, 0), reinterpret_cast<LPARAM>(menu));
    EXPECT_TRUE(main.Take().empty()) << "not the current popup menu yet";

    // Showing the menu makes this popup the current one, so the same selection message is passed
    // on the second time.
    EXPECT_TRUE(popup->TrackPopupMenu(UINT(-1), 0, 0, 0, &m_owner));
    EXPECT_TRUE(ItemAt(menu, 0).fType & MFT_OWNERDRAW) << "the painter converted the menu";
    popup->SendMessage(WM_MENUSELECT, MAKEWPARAM(kCommandHandled, 0), reinterpret_cast<LPARAM>(menu));
    const auto sent = main.Take();
    ASSERT_EQ(sent.size(), 1u);
    // The string id equals the command id, which is how a main window finds the help text of a
    // command.
    EXPECT_EQ(sent[0].wParam, WPARAM(kCommandHandled));
    EXPECT_EQ(sent[0].lParam, 0);

    popup.reset();
    EXPECT_EQ(MPopupMenu::mp_current_menu, nullptr) << "a popup menu that is gone is nobody's current one";
    // The application was declared first and outlives mainWnd, so its pointer is cleared before
    // that object goes.
    app.m_pMainWnd = nullptr;
    mainWnd.Detach();
    PumpMessages();
    DestroyMenu(menu);
}

// ---------------------------------------------------------------- composer

namespace {

constexpr UINT kStrip = 7301;  // four 4 x 4 cells: face, shadow, highlight, mask-coloured
constexpr UINT kSingle = 7302; // one 4 x 4 cell
constexpr COLORREF kMask = RGB(255, 0, 255);

// Registers the two bitmaps for each test. The bytes stay in members, so they last as long as the
// resources are in use.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<COLORREF> strip(16 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                static const COLORREF cells[] = {RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255), kMask};
                // Cells are 4 pixels wide, so column 13 belongs to cell 13 / 4 = 3, the
                // mask-coloured one.
                strip[size_t(y * 16 + x)] = cells[x / 4];
            }
        m_strip = BitmapResource(16, 4, strip);
        m_single = BitmapResource(4, 4, std::vector<COLORREF>(16, RGB(192, 192, 192)));
        const HMODULE module = m_module.Handle();
        hvn::win::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(kStrip), m_strip.data(), m_strip.size());
        hvn::win::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCEW(kSingle), m_single.data(), m_single.size());
    }

    // Which removals the control heard.
    struct Updater : MImageListComposer::IControlUpdater {
        std::vector<int> deleted;
        void OnDeleteImage(int index) override { deleted.push_back(index); }
    };

    guitest::ResourceModule m_module;
    std::vector<uint8_t> m_strip, m_single;
};

} // namespace

TEST_F(ComposerTest, HoldsAreSharedCountedAndPinnedOnce)
{
    MImageListComposer composer;
    composer.Init(4, 4, ILC_COLOR24 | ILC_MASK);
    // The first argument asks for a pinned image. The rest is the key: bitmap, cell, base colour
    // and mask colour.
    const int a = composer.GetImage(false, kStrip, 1, RGB(10, 20, 30), kMask);
    EXPECT_EQ(composer.GetImage(false, kStrip, 1, RGB(10, 20, 30), kMask), a) << "same key, same image";
    ASSERT_EQ(composer.GetSlots().size(), 1u);
    EXPECT_EQ(composer.GetSlots()[0].uses, 2);
    EXPECT_EQ(composer.GetImageList().GetImageCount(), 1);
    // A hold can be given back by index or by key. Each release takes off one, so the two bring
    // the count from 2 to 0.
    composer.ReleaseImage(false, a);
    composer.ReleaseImage(false, kStrip, 1, RGB(10, 20, 30), kMask);
    // A slot nobody holds is kept for reuse, not removed at once.
    EXPECT_TRUE(composer.GetSlots()[0].Free());

    const int pinned = composer.GetImage(true, kStrip, 2, RGB(10, 20, 30), kMask);
    EXPECT_EQ(pinned, a) << "the place nobody holds is reused";
    // Pinning twice counts once, unlike the holds above, so the single release below is enough.
    EXPECT_EQ(composer.GetImage(true, kStrip, 2, RGB(10, 20, 30), kMask), pinned);
    EXPECT_EQ(composer.GetImageCount(true), 1);
    composer.ReleaseImage(true, pinned);
    EXPECT_EQ(composer.GetImageCount(true), 0) << "one pinned release frees it";

    // The strip has cells 0 to 3. A failed request returns -1 and leaves no slot behind, as the
    // last check of this test shows.
    EXPECT_EQ(composer.GetImage(false, kStrip, 4, RGB(10, 20, 30), kMask), -1) << "a cell beyond the bitmap";
    EXPECT_EQ(composer.GetImage(false, 7399, 0, RGB(10, 20, 30), kMask), -1) << "no such bitmap";
    // Releasing what does not exist is ignored, so a caller may pass on an index without checking
    // it.
    composer.ReleaseImage(false, 99); // an index without slot
    composer.ReleaseImage(false, kStrip, 3, 0, 0); // a key without image
    EXPECT_EQ(composer.GetSlots().size(), 1u);
}

TEST_F(ComposerTest, PurgesRemoveEveryFreeSlotAndTellTheControlBelowHeldImages)
{
    Updater updater;
    MImageListComposer composer;
    composer.SetControlUpdater(&updater);
    composer.Init(4, 4, ILC_COLOR24 | ILC_MASK);
    // Slots 0-3 held once each, 4 held; freeing 0, 1 and 3 purges them (3 free > 2).
    int index[5];
    for (UINT i = 0; i < 4; ++i)
        index[i] = composer.GetImage(false, kStrip, i, RGB(0, 0, 200), kMask);
    index[4] = composer.GetImage(false, kSingle, 0, RGB(0, 0, 200), kMask);
    ASSERT_EQ(composer.GetImageList().GetImageCount(), 5);
    composer.ReleaseImage(false, index[0]);
    composer.ReleaseImage(false, index[1]);
    EXPECT_EQ(composer.GetSlots().size(), 5u) << "two free slots stay";
    composer.ReleaseImage(false, index[3]);
    ASSERT_EQ(composer.GetSlots().size(), 2u) << "the third free slot purges all three";
    EXPECT_EQ(composer.GetImageList().GetImageCount(), 2);
    // Removed from the highest index down, so each number told to the control is still right when
    // it arrives: taking out 3 first leaves 0 and 1 where they were.
    EXPECT_EQ(updater.deleted, (std::vector<int>{3, 1, 0}));
    // The held images have moved down: the one from index 2 is now at 0 and the one from 4 at 1.
    // The control learns this only through the notifications.
    EXPECT_EQ(composer.GetSlots()[0].cell, 2u);
    EXPECT_EQ(composer.GetSlots()[1].bitmap, kSingle);

    // Removals above the last held image are not announced.
    updater.deleted.clear();
    int above[3];
    // A base colour not used before makes new keys, so these images go behind the two held ones.
    for (UINT i = 0; i < 3; ++i)
        above[i] = composer.GetImage(false, kStrip, i, RGB(1, 1, 1), kMask);
    for (int index : above)
        composer.ReleaseImage(false, index);
    // The third release purged all three, but no held image changed its index, so the control has
    // nothing to correct.
    EXPECT_TRUE(updater.deleted.empty());
    EXPECT_EQ(composer.GetSlots().size(), 2u);

    // Clear drops slots that are still held, here two, so indices handed out earlier are worthless
    // afterwards.
    composer.Clear();
    EXPECT_TRUE(composer.GetSlots().empty());
    EXPECT_EQ(composer.GetImageList().GetImageCount(), 0);
}

TEST_F(ComposerTest, ReplaceImage)
{
    MImageListComposer composer;
    composer.Init(4, 4, ILC_COLOR24 | ILC_MASK);
    const COLORREF base = RGB(0, 100, 0);
    const int a = composer.GetImage(false, kStrip, 0, base, kMask);
    const int b = composer.GetImage(false, kStrip, 1, base, kMask);

    // Replacing an image by itself must not add a hold: the count stays at 1.
    EXPECT_EQ(composer.ReplaceImage(a, false, kStrip, 0, base, kMask), a) << "the key it has already";
    EXPECT_EQ(composer.GetSlots()[size_t(a)].uses, 1);

    // Moving onto the key of another slot joins its holders.
    EXPECT_EQ(composer.ReplaceImage(a, false, kStrip, 1, base, kMask), b);
    EXPECT_EQ(composer.GetSlots()[size_t(b)].uses, 2);
    EXPECT_TRUE(composer.GetSlots()[size_t(a)].Free());

    // A slot others still hold is left alone: the new key gets another image.
    const int c = composer.ReplaceImage(b, false, kStrip, 2, base, kMask);
    EXPECT_NE(c, b);
    EXPECT_EQ(composer.GetSlots()[size_t(b)].uses, 1);
    EXPECT_EQ(composer.GetSlots()[size_t(c)].cell, 2u);

    // The last holder's slot is recomposed in place.
    const int count = composer.GetImageList().GetImageCount();
    // Nobody else holds c, so the index and the number of images stay and only the picture
    // changes.
    EXPECT_EQ(composer.ReplaceImage(c, false, kStrip, 3, base, kMask), c);
    EXPECT_EQ(composer.GetSlots()[size_t(c)].cell, 3u);
    EXPECT_EQ(composer.GetImageList().GetImageCount(), count);

    EXPECT_EQ(composer.ReplaceImage(40, false, kStrip, 0, base, kMask), -1) << "an index without slot";
    EXPECT_EQ(composer.ReplaceImage(-1, false, kStrip, 0, base, kMask), -1);
}

TEST_F(ComposerTest, RecolouringShadesTheGreysAndNeverTurnsTheFaceTransparent)
{
    MImageListComposer composer;
    composer.Init(4, 4, ILC_COLOR24 | ILC_MASK);
    const COLORREF base = RGB(100, 20, 200);
    // The base colour replaces the face grey, and the other greys become shades of it. The shadow
    // is half: 100, 20, 200 gives 50, 10, 100. The highlight is one and a half times it: 150, 30
    // and 300, the last cut to 255. If the base equals the mask colour, its green goes from 20 to
    // 21, or the face would turn transparent. With either of the two no-colour values the greys
    // stay as they are.
    struct Case {
        UINT cell;
        COLORREF base, mask;
        COLORREF drawn; // CLR_NONE: transparent
    } cases[] = {
        {0, base, kMask, base},
        {1, base, kMask, RGB(50, 10, 100)},
        {2, base, kMask, RGB(150, 30, 255)},
        {3, base, kMask, CLR_NONE},
        {0, base, base, RGB(100, 21, 200)}, // the green nudge
        {0, MImageListComposer::kNoColor, MImageListComposer::kNoColor, RGB(192, 192, 192)},
        {1, MImageListComposer::kNoColorToo, kMask, RGB(128, 128, 128)},
    };
    const COLORREF under = RGB(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const int index = composer.GetImage(true, kStrip, c.cell, c.base, c.mask);
        ASSERT_GE(index, 0);
        Raster raster(4, 4, under);
        // Transparent drawing leaves the raster alone where the mask applies, so a masked cell
        // shows the colour underneath.
        composer.GetImageList().Draw(&raster.DC(), index, CPoint(0, 0), ILD_TRANSPARENT);
        EXPECT_EQ(raster.At(1, 1), c.drawn == CLR_NONE ? under : c.drawn);
    }

    // Without ILC_MASK the mask colour becomes the window colour.
    MImageListComposer plain;
    plain.Init(4, 4, ILC_COLOR24);
    CBitmap bitmap;
    CSize size;
    ASSERT_TRUE(plain.LoadMappedBitmap(bitmap, kStrip, MImageListComposer::kNoColor, kMask, &size));
    // The whole strip is loaded and measured, not one cell.
    EXPECT_EQ(size, CSize(16, 4));
    CDC dc;
    dc.Attach(CreateCompatibleDC(nullptr));
    HGDIOBJ previous = SelectObject(dc.m_hDC, bitmap.m_hObject);
    // Column 13 lies in the mask-coloured cell 3 and column 1 in the face-coloured cell 0, which
    // keeps its grey because no base colour was given.
    EXPECT_EQ(dc.GetPixel(13, 1), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(192, 192, 192));
    // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
    // first.
    SelectObject(dc.m_hDC, previous);
    dc.DeleteDC();
    EXPECT_FALSE(plain.LoadMappedBitmap(bitmap, 7399, 0, kMask));
}

TEST_F(ComposerTest, PreloadedBitmapsAreFoundByTheirKeys)
{
    MImageListComposer composer(10);
    composer.InitStaticBitmaps(kStrip, 4, RGB(9, 9, 9), kMask, ILC_COLOR24 | ILC_MASK);
    EXPECT_EQ(composer.GetImageList().GetImageCount(), 4);
    ASSERT_EQ(composer.GetSlots().size(), 4u);
    // The preloaded cells have the same keys as images requested one by one, so cell 2 is found at
    // index 2 and nothing is composed again.
    EXPECT_EQ(composer.GetImage(false, kStrip, 2, RGB(9, 9, 9), kMask), 2);
    EXPECT_EQ(composer.GetImageList().GetImageCount(), 4);
}

TEST(ImageListLink, RemovedImagesLeaveTheReportsIndicesValid)
{
    MCtrlReport report;
    // 3 and 5 are the column's two images, read back by GET_IMAGE(false) and GET_IMAGE(true).
    MCtrlReportColumn* column = report.ADD_COLUMN(L"a", 10, false, true, 3, 5, LVCFMT_LEFT);
    report.ADD_COLUMN(L"b", 10, false, true, 2, 3, LVCFMT_LEFT);
    MImageListComposerLinkToCtrlReport link(&report);
    // An index equal to the removed one becomes -1, a higher one moves down and a lower one stays:
    // 3 and 5 become -1 and 4, while 2 and 3 in the other column become 2 and -1.
    link.OnDeleteImage(3);
    EXPECT_EQ(column->GET_IMAGE(false), -1);
    EXPECT_EQ(column->GET_IMAGE(true), 4);
    EXPECT_EQ(report.GetColumn(1)->GET_IMAGE(false), 2);
    EXPECT_EQ(report.GetColumn(1)->GET_IMAGE(true), -1);
    MImageListComposerLinkToCtrlReport().OnDeleteImage(0); // no report: nothing to keep
}

TEST(ImageLists, AlphaStripsAreCountedInWholeCellsAcrossStrips)
{
    guitest::ResourceModule module;
    guitest::PngResources strips(module.Handle());
    ASSERT_TRUE(strips.Add(L"RED170", 170, 16, 0xFFFF0000u));
    ASSERT_TRUE(strips.Add(L"BLUE32", 32, 16, 0xFF0000FFu));
    ASSERT_TRUE(strips.Add(L"TALL", 40, 20, 0xFF00FF00u));

    MImageListAlpha list(L"PNG");
    EXPECT_FALSE(list.Add(module.Handle(), L"RED170")) << "no width yet";
    list.Create(16);
    // The first strip sets the cell height, so until then only whole cells count: 170 / 16 leaves
    // 10 pixels over.
    EXPECT_FALSE(list.Add(module.Handle(), L"RED170")) << "no whole cells, and no height to match yet";
    ASSERT_TRUE(list.Add(module.Handle(), L"BLUE32"));
    // The same strip passes now that the height is known to be 16; the 10 spare pixels are not
    // counted.
    ASSERT_TRUE(list.Add(module.Handle(), L"RED170")) << "as high as the cells";
    EXPECT_FALSE(list.Add(module.Handle(), L"TALL")) << "neither whole cells nor the height";
    EXPECT_FALSE(list.Add(module.Handle(), L"MISSING"));
    // Two blue cells and ten whole red ones; indices 0 and 1 are blue, 2 to 11 red.
    EXPECT_EQ(list.GetItemCount(), 12);
    EXPECT_EQ(list.GetItemHeight(), 16);
    // 12 and -1 lie outside the list and must leave the background alone. The disabled cell is
    // mixed at 79 of 255: the grey 9 shrinks to about 6, and blue becomes 79 + 6 = 85.
    const struct {
        long index;
        bool disabled;
        COLORREF drawn;
    } cases[] = {
        {1, false, RGB(0, 0, 255)}, {2, false, RGB(255, 0, 0)}, {11, false, RGB(255, 0, 0)},
        {12, false, RGB(9, 9, 9)},  {-1, false, RGB(9, 9, 9)},  {0, true, RGB(6, 6, 85)}, // alpha 79 over the grey
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Raster raster(16, 16, RGB(9, 9, 9));
        list.Draw(raster.DC(), c.index, CPoint(0, 0), c.disabled, false);
        const COLORREF at = raster.At(8, 8);
        EXPECT_NEAR(GetRValue(at), GetRValue(c.drawn), 3);
        EXPECT_NEAR(GetGValue(at), GetGValue(c.drawn), 3);
        EXPECT_NEAR(GetBValue(at), GetBValue(c.drawn), 3);
    }

    // Masked bitmaps: the mask colour is transparent; nothing before the first Add.
    const std::vector<uint8_t> bitmap = BitmapResource(8, 4, std::vector<COLORREF>(32, RGB(255, 0, 255)));
    std::vector<COLORREF> half(32, RGB(255, 0, 255));
    // Only the right half turns green, so the second bitmap has one cell that is all mask colour
    // and one without any.
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            half[size_t(y * 8 + x)] = RGB(0, 128, 0);
    const std::vector<uint8_t> mixed = BitmapResource(8, 4, half);
    hvn::win::RegisterResource(module.Handle(), RT_BITMAP, MAKEINTRESOURCEW(7311), bitmap.data(), bitmap.size());
    hvn::win::RegisterResource(module.Handle(), RT_BITMAP, MAKEINTRESOURCEW(7312), mixed.data(), mixed.size());
    MImageList masked(RGB(255, 0, 255));
    EXPECT_EQ(masked.GetItemCount(), 0);
    EXPECT_FALSE(masked.Add(nullptr, MAKEINTRESOURCEW(7311))) << "no width yet";
    masked.Create(4);
    ASSERT_TRUE(masked.Add(nullptr, MAKEINTRESOURCEW(7311)));
    ASSERT_TRUE(masked.Add(nullptr, MAKEINTRESOURCEW(7312)));
    EXPECT_FALSE(masked.Add(nullptr, MAKEINTRESOURCEW(7399)));
    // Two bitmaps of 8 / 4 = 2 cells each. Index 2 is therefore the mask-coloured cell of the
    // second bitmap and index 3 its green one.
    EXPECT_EQ(masked.GetItemCount(), 4);
    EXPECT_EQ(masked.GetItemHeight(), 4);
    Raster raster(4, 4, RGB(9, 9, 9));
    masked.Draw(raster.DC(), 2, CPoint(0, 0), false, false);
    EXPECT_EQ(raster.At(1, 1), RGB(9, 9, 9)) << "the mask colour is transparent";
    masked.Draw(raster.DC(), 3, CPoint(0, 0), false, false);
    EXPECT_EQ(raster.At(1, 1), RGB(0, 128, 0));
}

TEST_F(PopupMenuTest, ToolbarCommandsGetTheStripsImagesInOrder)
{
    guitest::ResourceModule module;
    guitest::PngResources strips(module.Handle());
    ASSERT_TRUE(strips.Add(L"TOOLS", 48, 16, 0xFF808080u));
    ASSERT_TRUE(strips.Add(L"TOOLS2", 32, 16, 0xFF808080u));
    // The layout of a toolbar resource: version 1, button width and height, the number of items,
    // then their command ids. The id 0 is a separator, so the four items hold three buttons.
    const uint16_t bar[] = {1, 16, 16, 4, kCommandHandled, 0, kCommandChecked, kCommandUnhandled};
    hvn::win::RegisterResource(module.Handle(), RT_TOOLBAR, MAKEINTRESOURCEW(7321), bar, sizeof bar);

    HMENU menu = Menu();
    MPopupMenu popup;
    ASSERT_TRUE(popup.ATTACH(menu, &m_owner));
    // 32 / 16 gives two images for three buttons. The strip is refused as a whole, so no button
    // gets a wrong picture, but the painter exists from here on.
    popup.AddToolBar(module.Handle(), MAKEINTRESOURCEW(7321), L"TOOLS2", nullptr, 16, 16);
    ASSERT_NE(popup.GetPainter(), nullptr);
    EXPECT_EQ(popup.GetPainter()->FindMenuItem(kCommandHandled), nullptr) << "two cells for three buttons: none";
    popup.AddToolBar(module.Handle(), MAKEINTRESOURCEW(7321), L"TOOLS", nullptr, 16, 16);
    ASSERT_NE(popup.GetPainter()->FindMenuItem(kCommandHandled), nullptr);
    // The separator between the first two buttons uses up no image, so the commands get 0, 1 and 2
    // without a gap.
    EXPECT_EQ(popup.GetPainter()->FindMenuItem(kCommandHandled)->image, 0);
    EXPECT_EQ(popup.GetPainter()->FindMenuItem(kCommandChecked)->image, 1);
    EXPECT_EQ(popup.GetPainter()->FindMenuItem(kCommandUnhandled)->image, 2);
    EXPECT_EQ(AfxGetResourceHandle(), module.Handle()) << "the resource handle is restored";
    DestroyMenu(menu);
}
