// The frame's fixed toolbars as the frame makes them: the view toolbar's buttons, the flow
// toolbar's steps, connectors and sub-toolbars with their captions, the step commands that
// open and close the sub-toolbars and the rules that enable and tick the steps.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/commands/CommandReasons.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MGuiProfileDockState.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/tests/PictureCheck.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"

namespace {

using namespace frametest;
using namespace FixedToolbars;

// One toolbar button reduced to the values a test can compare and print, so a whole bar is checked
// as one list.
struct Entry {
    int command;
    int image;
    BYTE state;
    BYTE style;
    std::wstring caption;
    bool operator==(const Entry& o) const
    {
        return command == o.command && image == o.image && state == o.state && style == o.style && caption == o.caption;
    }
};
// The byte fields are cast to int because a stream would print them as characters. The caption is
// narrowed character by character, which keeps plain ASCII text readable in a failure message.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.command << " image " << e.image << " state " << int(e.state) << " style " << int(e.style) << " \""
               << std::string(e.caption.begin(), e.caption.end()) << "\"";
}

// Reads a bar back through the control itself. The button record gives command, image, state and
// style; the caption needs a second request, since it isn't part of that record as text.
std::vector<Entry> EntriesOf(CToolBar& bar)
{
    std::vector<Entry> entries;
    for (int i = 0; i < bar.GetCount(); ++i) {
        TBBUTTON b{};
        EXPECT_TRUE(bar.GetButton(i, &b));
        wchar_t text[300] = {};
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        // TBIF_BYINDEX makes the message take the position i; without it the number would be
        // looked up as a command id. A button without a caption leaves the zeroed buffer as the
        // empty string.
        info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
        info.pszText = text;
        info.cchText = 300;
        bar.SendMessage(TB_GETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
        entries.push_back({b.idCommand, b.iBitmap, b.fsState, b.fsStyle, text});
    }
    return entries;
}

// Every pixel of one image of a list, drawn on the button face.
std::vector<COLORREF> CellPixels(CImageList& list, int index)
{
    // The size comes from the list, so the same helper serves strips of different cell sizes. The
    // result runs row by row: the pixel at x, y is element y * width + x.
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    // The old bitmap is kept because a bitmap must be selected out of its context before it can be
    // deleted.
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // Transparent parts of an image leave the ground as it is, so it is painted first; otherwise
    // the comparison would include whatever the new bitmap held.
    FillRect(dc, &all, face);
    DeleteObject(face);
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The cell as the language library's strip holds it, loaded on its own.
std::vector<COLORREF> ComposedCell(HMODULE library, LPCWSTR strip, int size, int cell)
{
    CImageList list;
    // The result is used as the number of images: for cell 28 it must be at least 29. Otherwise an
    // empty list comes back, which can't equal the pixels of a real cell.
    if (ToolbarImages::AppendPngStrip(list, library, strip, size, GetSysColor(COLOR_BTNFACE), false) <= cell)
        return {};
    return CellPixels(list, cell);
}

// kOn and kHiddenSep go into an entry's state, kSep and kConnector into its style. A closed
// sub-toolbar's separator therefore combines kHiddenSep with kSep.
constexpr BYTE kOn = TBSTATE_ENABLED;
constexpr BYTE kSep = TBSTYLE_SEP;
constexpr BYTE kHiddenSep = TBSTATE_HIDDEN;
constexpr BYTE kConnector = CFlowToolbar::kConnectorStyle;

// Builds a real frame with its bars against recorded services and a private registry, then finds
// the flow toolbar and the view toolbar among the frame's bars. If the frame can't be created the
// pointers stay null, and the tests stop at their first assertion.
class FixedToolbarsTest : public ::testing::Test {
protected:
    FixedToolbarsTest()
    {
        // Screen size is fixed before the frame is made, so the bars don't depend on the screen of
        // the machine that runs the test.
        hvn::win::SetSystemMetricForTesting(SM_CXSCREEN, 1600);
        hvn::win::SetSystemMetricForTesting(SM_CYSCREEN, 1200);
        app.SetRegistryKey(L"Harrowgrove");
        // Host and services go in before the frame is created, because making the window already
        // builds the toolbars the tests look at.
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
        // Made on the heap and not deleted here: an MFC frame window deletes its object when its
        // window is destroyed, which the destructor brings about.
        frame = new CMainFrame;
        if (frame->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 900))) {
            hwnd = frame->m_hWnd;
            frame->ShowWindow(SW_SHOW);
        } else
            frame = nullptr;
        if (frame)
            for (CControlBar* bar : frame->GetControlBars()) {
                // The flow toolbar has to come before its sub-toolbars in this list, as they are
                // told from the view toolbar by having it as their parent. The first simple
                // toolbar with another parent is kept as the view.
                if (auto* f = dynamic_cast<CFlowToolbar*>(bar))
                    flow = f;
                else if (auto* s = dynamic_cast<CSimpleToolbar*>(bar); s && s->GetParent() != flow)
                    view = view ? view : s;
            }
    }
    ~FixedToolbarsTest() override
    {
        // The saved handle is tested instead of asking the frame, whose object would be gone along
        // with its window. The frame is destroyed while services and host are still installed.
        if (frame && IsWindow(hwnd))
            frame->DestroyWindow();
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
        hvn::win::ResetSystemTables();
    }
    // The idle update the application runs.
    void Idle() { frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE); }
    // Compared with zero by greater-than, so a negative answer from the control would count as not
    // enabled.
    bool Enabled(UINT step) { return flow->SendMessage(TB_ISBUTTONENABLED, step) > 0; }
    bool Ticked(UINT step) { return flow->SendMessage(TB_ISBUTTONCHECKED, step) > 0; }
    // Relies on the layout of the bar, where a step's separator stands directly after its button.
    // It is meant for steps with a sub-toolbar; after Analyse, for example, a connector follows at
    // once.
    bool SeparatorShown(UINT step)
    {
        TBBUTTON b{};
        flow->GetButton(flow->CommandToIndex(step) + 1, &b);
        return !(b.fsState & TBSTATE_HIDDEN);
    }

    HelpApp app;
    PrivateRegistry registry;
    Host host;
    RecordingServices services;
    EnglishResources english;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    CFlowToolbar* flow = nullptr;
    CSimpleToolbar* view = nullptr;
};

// Compares the whole view toolbar with a fixed list, then its place in the frame, its pictures and
// its measures. The wrap bit belongs to every expected entry, separators included, because the bar
// is a single column.
TEST_F(FixedToolbarsTest, TheViewToolbarHoldsTheNavigationButtonsAndPrintWithTheLastAppendedImage)
{
    ASSERT_NE(english.library, nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetDockBar() && flow->GetDockBar());
    EXPECT_EQ(view->GetDockBar()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(flow->GetDockBar()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
    // MAIN_VIEW's 29 images, then MAIN_FILE's print image alone.
    ASSERT_EQ(view->GetNormalImages().GetImageCount(), 30);
    EXPECT_EQ(view->GetDisabledImages().GetImageCount(), 30);
    // Docked on the left, every entry ends its row: one column.
    constexpr BYTE kOnInColumn = kOn | TBSTATE_WRAP;
    const Entry sep{0, 0, TBSTATE_WRAP, kSep, L""};
    const std::vector<Entry> expected = {
        {32810, 18, kOnInColumn, 0, L""}, {32811, 25, kOnInColumn, 0, L""}, {32812, 19, kOnInColumn, 0, L""},
        {32813, 22, kOnInColumn, 0, L""}, {32932, 24, kOnInColumn, 0, L""}, sep,
        {32786, 0, kOnInColumn, 0, L""}, {32787, 1, kOnInColumn, 0, L""}, {32788, 2, kOnInColumn, 0, L""},
        {32789, 3, kOnInColumn, 0, L""}, {32790, 4, kOnInColumn, 0, L""}, {32791, 5, kOnInColumn, 0, L""},
        {32801, 6, kOnInColumn, 0, L""}, sep,
        {32887, 15, kOnInColumn, 0, L""}, {33337, 7, kOnInColumn, 0, L""}, {33338, 8, kOnInColumn, 0, L""}, sep,
        {32850, 14, kOnInColumn, 0, L""}, {33607, 17, kOnInColumn, 0, L""}, sep,
        {33377, 28, kOnInColumn, 0, L""}, {int(CSimpleToolbar::kPrintCommand), 29, kOnInColumn, 0, L""}};
    EXPECT_EQ(EntriesOf(*view), expected) << "no captions: the bar shows none";
    // The column stands left of the view, every button inside the bar's window.
    CRect bar;
    view->GetClientRect(&bar);
    for (int i = 0; i < view->GetCount(); ++i) {
        CRect item;
        view->SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.left, 0) << i;
        EXPECT_LE(item.right, bar.right) << i;
    }
    // The copy button shows the view strip's last cell, print the file strip's print cell
    // (its last), each a picture of its own.
    const HMODULE library = english.library;
    // Index 28 is the last image of the view strip and 29 the appended one. The latter is compared
    // with cell 12 of the file strip, so a wrong cell taken from there would show.
    const std::vector<COLORREF> copy = CellPixels(view->GetNormalImages(), 28);
    const std::vector<COLORREF> print = CellPixels(view->GetNormalImages(), 29);
    EXPECT_EQ(copy, ComposedCell(library, L"TOOLBAR_LARGE::MAIN_VIEW", 24, 28));
    EXPECT_EQ(print, ComposedCell(library, L"TOOLBAR_LARGE::MAIN_FILE", 24, 12));
    // Equal pixels alone would also come from two blank cells, so both must look like pictures and
    // differ from each other.
    EXPECT_TRUE(LooksLikeAPicture(copy));
    EXPECT_TRUE(LooksLikeAPicture(print));
    EXPECT_NE(copy, print);
    // Width and height are packed into one result: 32 by 32 pixels around an image of 24.
    EXPECT_EQ(view->SendMessage(TB_GETBUTTONSIZE), MAKELRESULT(32, 32));
    EXPECT_EQ(std::vector<int>({view->m_cxLeftBorder, view->m_cyTopBorder, view->m_cxRightBorder,
                                view->m_cyBottomBorder}),
              std::vector<int>({23, 0, 0, 0}));
}

TEST_F(FixedToolbarsTest, TheFlowToolbarRunsStepsAndConnectorsAndEachStepHasAHiddenSubToolbar)
{
    ASSERT_NE(flow, nullptr);
    // Separators and connectors share one run of numbers, 60000 to 60010, in order of place. A
    // step with a sub-toolbar is followed by a hidden separator and a connector, Analyse by a
    // connector alone, and Build, the last, by nothing.
    const std::vector<Entry> expected = {
        {41516, 1, kOn, 0, L"Platform"}, {60000, 0, kHiddenSep, kSep, L""}, {60001, 0, 0, kConnector, L""},
        {41517, 2, kOn, 0, L"Parts"},    {60002, 0, kHiddenSep, kSep, L""}, {60003, 0, 0, kConnector, L""},
        {41518, 3, kOn, 0, L"Position"}, {60004, 0, kHiddenSep, kSep, L""}, {60005, 0, 0, kConnector, L""},
        {41513, 4, kOn, 0, L"Analyse"},  {60006, 0, 0, kConnector, L""},
        {41519, 5, kOn, 0, L"Verify"},   {60007, 0, kHiddenSep, kSep, L""}, {60008, 0, 0, kConnector, L""},
        {41520, 6, kOn, 0, L"Report"},   {60009, 0, kHiddenSep, kSep, L""}, {60010, 0, 0, kConnector, L""},
        {38845, 7, kOn, 0, L"Build"}};
    std::vector<Entry> entries = EntriesOf(*flow);
    // The layout gives the separators their sub-toolbars' widths.
    for (Entry& e : entries)
        if (e.style == kSep)
            e.image = 0;
    EXPECT_EQ(entries, expected);
    // Image 0 is the connectors' and 1 to 7 belong to the seven steps.
    EXPECT_EQ(flow->GetNormalImages().GetImageCount(), 8);
    // The connectors' image looks the same disabled; the others fade.
    auto drawn = [](CImageList& list, int index) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(72, 72, 1, 32, nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 72; y += 6)
            for (int x = 0; x < 72; x += 6)
                pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    };
    EXPECT_EQ(drawn(flow->GetDisabledImages(), 0), drawn(flow->GetNormalImages(), 0));
    EXPECT_NE(drawn(flow->GetDisabledImages(), 1), drawn(flow->GetNormalImages(), 1));
    ASSERT_NE(flow->GetBanner(), nullptr);
    EXPECT_EQ(flow->GetBanner()->GetDlgCtrlID(), int(CFlowToolbar::kBannerId));

    // Three rows, filled column by column: a row's last button wraps, fillers pad the columns.
    struct Sub {
        UINT step;
        int images;
        std::vector<Entry> entries;
        std::vector<int> rowEnds;
    };
    // Fillers carry image -1, no caption and no enabled state, so they take up a cell without
    // acting as a button.
    const Entry filler1{41521, -1, 0, 0, L""}, filler2{41522, -1, 0, 0, L""};
    // Position shows the pattern: its seven buttons fill three columns downwards, Move, Rotate and
    // Bottom plane being the first. Read by rows that gives Move, Rescale, Duplicate, then Rotate,
    // mm to inch, filler, then Bottom plane, inch to mm, filler, with row ends at 2 and 5.
    const Sub subs[] = {
        {41516, 15, {{38574, 0, kOn, 0, L"New"}, {33387, 14, kOn, 0, L"Machine"},
                    {41532, 13, kOn, 0, L"Load"}, {40534, 7, kOn, 0, L"Save"},
                    {38570, 3, kOn, 0, L"Unload"}, {38577, 1, kOn, 0, L"Add part"}}, {1, 3}},
        {41517, 13, {{32925, 7, kOn, 0, L"Load"}, {32879, 9, kOn, 0, L"Unload"}, {32865, 8, kOn, 0, L"Save"}}, {0, 1}},
        {41518, 7, {{38822, 0, kOn, 0, L"Move"}, {32778, 3, kOn, 0, L"Rescale"}, {32891, 6, kOn, 0, L"Duplicate"},
                    {38823, 1, kOn, 0, L"Rotate"}, {32944, 4, kOn, 0, L"mm to inch"}, filler1,
                    {32889, 2, kOn, 0, L"Bottom plane"}, {32945, 5, kOn, 0, L"inch to mm"}, filler2}, {2, 5}},
        // The image table lists 41515 first.
        {41519, 2, {{41514, 1, kOn, 0, L"Real-life measurement"}, {41515, 0, kOn, 0, L"Measurement options"}}, {0}},
        {41520, 13, {{33636, 11, kOn, 0, L"Report"}, {33677, 10, kOn, 0, L"Template"}}, {0}},
    };
    for (const Sub& s : subs) {
        SCOPED_TRACE(s.step);
        CSimpleToolbar* sub = flow->GetSubToolbar(s.step);
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(sub->IsWindowVisible());
        EXPECT_EQ(sub->GetParent(), flow);
        EXPECT_EQ(sub->GetNormalImages().GetImageCount(), s.images);
        std::vector<Entry> entries = EntriesOf(*sub);
        std::vector<int> rowEnds;
        // The wrap bit is moved out of the state into rowEnds, so the entries can be compared with
        // a plain kOn and the rows are checked separately.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].state & TBSTATE_WRAP) {
                rowEnds.push_back(int(i));
                entries[i].state &= ~TBSTATE_WRAP;
            }
        EXPECT_EQ(entries, s.entries);
        EXPECT_EQ(rowEnds, s.rowEnds);
        // The fillers' -1 passes this check as well, since it is below any count.
        for (const Entry& e : entries)
            EXPECT_LT(e.image, s.images) << e.command << ": every image the buttons name is in the strip";
    }
    EXPECT_EQ(flow->GetSubToolbar(41513), nullptr) << "a plain button has none";
}

// Follows the banner through three widths. With room it keeps its margin from the right end;
// without room it stands one margin after the last button.
TEST_F(FixedToolbarsTest, TheFlowToolbarSpansTheFrameAndShowsItsBannerAtItsRightEnd)
{
    ASSERT_NE(flow, nullptr);
    CWnd* banner = flow->GetBanner();
    ASSERT_NE(banner, nullptr);
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Pending messages are worked off first, so that positions and pixels are read after
        // layout and painting.
        hvn::win::PumpMessages();
        CRect client, bar, placed;
        frame->GetClientRect(&client);
        flow->GetClientRect(&bar);
        EXPECT_EQ(bar.Width(), client.Width()) << "stretched over its dock row";
        banner->GetWindowRect(&placed);
        flow->ScreenToClient(&placed);
        EXPECT_EQ(placed.right, bar.right - CFlowToolbar::kBannerMargin);
        // The right and bottom edges of a rectangle lie outside it, so the last pixel inside is
        // tested at right - 1 and bottom - 1.
        EXPECT_TRUE(bar.PtInRect(placed.TopLeft()) && bar.PtInRect(CPoint(placed.right - 1, placed.bottom - 1)));
        // The banner: the program's picture and its name, not a flat plate.
        HDC dc = ::GetDC(banner->m_hWnd);
        std::vector<COLORREF> shown;
        for (int y = 0; y < placed.Height(); ++y)
            for (int x = 0; x < placed.Width(); ++x)
                shown.push_back(GetPixel(dc, x, y));
        ::ReleaseDC(banner->m_hWnd, dc);
        EXPECT_TRUE(LooksLikeAPicture(shown));
    };
    check("as made");
    frame->SetWindowPos(nullptr, 0, 0, 1500, 900, SWP_NOMOVE | SWP_NOZORDER);
    frame->RecalcLayout();
    check("wider");
    // Too narrow for the margin at the right: the banner follows the last button instead.
    frame->SetWindowPos(nullptr, 0, 0, 500, 900, SWP_NOMOVE | SWP_NOZORDER);
    frame->RecalcLayout();
    hvn::win::PumpMessages();
    int lastRight = 0;
    // Finds the right edge of the last visible button. Items with an empty rectangle are passed
    // over, so a hidden separator can't count.
    for (int i = 0; i < flow->GetCount(); ++i) {
        RECT r{};
        if (flow->SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) && r.right > r.left)
            lastRight = std::max<int>(lastRight, r.right);
    }
    CRect placed;
    banner->GetWindowRect(&placed);
    flow->ScreenToClient(&placed);
    CRect bar;
    flow->GetClientRect(&bar);
    // Checks the premise of the case: last button, margin, banner and margin together must exceed
    // the bar. If they fitted, the expectation below would test the wrong rule.
    ASSERT_GT(lastRight + CFlowToolbar::kBannerMargin + placed.Width() + CFlowToolbar::kBannerMargin, bar.right)
        << "the case needs a bar too narrow for the banner";
    EXPECT_EQ(placed.left, lastRight + CFlowToolbar::kBannerMargin);
    frame->SetWindowPos(nullptr, 0, 0, 1500, 900, SWP_NOMOVE | SWP_NOZORDER);
    frame->RecalcLayout();
    // The view toolbar down the left keeps its buttons' width.
    CRect view_;
    // A button of 32 and the left border of 23 make 55 pixels, well below the limit, whereas a bar
    // stretched like the flow toolbar would exceed it.
    view->GetWindowRect(&view_);
    EXPECT_LT(view_.Width(), 100);
}

// Stores the state with the view toolbar hidden, turns both bars the other way round and applies
// the state, so that a restore which did nothing would fail.
TEST_F(FixedToolbarsTest, AStoredDockStateNamesEachBarOnceAndPutsBothToolbarsBack)
{
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetControlBar(kViewToolbarId), view);
    LogLines log;
    frame->ShowControlBar(view, FALSE, FALSE);
    MGuiProfileDockState state;
    frame->GetDockState(state);
    std::vector<DWORD> listed;
    // Collects the bars named by all records. Zero entries name no bar and are left out, and just
    // the low word is compared, so the same id with something in its high word still counts as a
    // duplicate.
    for (const CControlBarInfo* record : state.m_arrBarInfo)
        for (DWORD id : record->m_arrBarID)
            if (id != 0)
                listed.push_back(id & 0xFFFFu);
    // Sorting brings equal ids next to each other, which is what adjacent_find needs to notice a
    // repeat.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a bar listed twice";

    // Both bars now have the opposite of their stored visibility: the view is shown and the flow
    // toolbar hidden.
    frame->ShowControlBar(view, TRUE, FALSE);
    frame->ShowControlBar(flow, FALSE, FALSE);
    EXPECT_TRUE(frame->ApplyDockState(&state));
    EXPECT_TRUE(flow->IsVisible());
    EXPECT_FALSE(view->IsVisible());
    ASSERT_TRUE(flow->GetDockBar() && view->GetDockBar());
    EXPECT_EQ(flow->GetDockBar()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(view->GetDockBar()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_LEFT);
    // The log has been open since before the state was stored, so a line written while storing or
    // applying it fails the test.
    EXPECT_EQ(log.lines, std::vector<std::wstring>{}) << "nothing to repair";
}

TEST_F(FixedToolbarsTest, AButtonRestedOnShowsItsTipFromTheFrame)
{
    ASSERT_NE(flow, nullptr);
    // Time is moved by hand here, so the delay before a tip appears needs no real waiting.
    hvn::win::VirtualClockScope clock;
    services.facts[Fact::PartsPresent] = 1;
    // The measurement button lies on the Verify sub-toolbar, which starts hidden and has to be
    // open before the pointer can rest on it.
    flow->ShowSubToolbar(kVerifyStep, true);
    CSimpleToolbar* verify = flow->GetSubToolbar(kVerifyStep);
    struct Case {
        CToolBar* bar;
        UINT command;
        const wchar_t* tip;
    };
    const Case cases[] = {
        {flow, kPlatformStep, L"Platform"},
        // Greyed (nothing opens the measurement here): the tip says why after what it is.
        {verify, 41514, L"Real-life measurement - Not available now: the real-life measurement is not there."},
        {view, 33377, L"Copy the view"}, // a button with a picture only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CRect r;
        c.bar->SendMessage(TB_GETITEMRECT, WPARAM(c.bar->CommandToIndex(c.command)), reinterpret_cast<LPARAM>(&r));
        // The centre is needed twice: in screen coordinates for the cursor and in the bar's own
        // coordinates for the mouse message.
        CPoint screen = r.CenterPoint();
        c.bar->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        c.bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
        // The clock goes on by 600 milliseconds and the pump then delivers the timer messages that
        // have come due; without the pump the tip would not appear.
        clock.Advance(600);
        hvn::win::PumpMessages();
        const HWND tips = reinterpret_cast<HWND>(c.bar->SendMessage(TB_GETTOOLTIPS));
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(IsWindowVisible(tips) != FALSE, c.tip != nullptr);
        wchar_t text[256] = {};
        ::GetWindowTextW(tips, text, 256);
        EXPECT_EQ(std::wstring(text), c.tip ? c.tip : L"");
        // Leaving the button must take the tip away at once, so the next case starts without one.
        c.bar->SendMessage(WM_MOUSELEAVE);
        EXPECT_FALSE(IsWindowVisible(tips));
    }
}

TEST_F(FixedToolbarsTest, AStepCommandOpensAndClosesItsSubToolbarInPlaceOfItsSeparator)
{
    ASSERT_NE(flow, nullptr);
    services.facts[Fact::PartsPresent] = 1;
    CSimpleToolbar* sub = flow->GetSubToolbar(kPositionStep);
    // Opens the sub-toolbar through the frame's command, while the second half closes it by a real
    // click on the button, so both ways in are covered.
    frame->SendMessage(WM_COMMAND, kPositionStep);
    EXPECT_TRUE(sub->IsWindowVisible());
    EXPECT_TRUE(SeparatorShown(kPositionStep));
    CRect separator, placed;
    flow->SendMessage(TB_GETITEMRECT, WPARAM(flow->CommandToIndex(kPositionStep) + 1),
                      reinterpret_cast<LPARAM>(&separator));
    sub->GetWindowRect(&placed);
    flow->ScreenToClient(&placed);
    // The separator keeps the room free and the sub-toolbar lies exactly over it, so corner and
    // width must agree.
    EXPECT_EQ(placed.TopLeft(), separator.TopLeft());
    EXPECT_EQ(placed.Width(), separator.Width()) << "three rows of seven buttons: three columns";
    // Opening is immediate, but the tick is set by the update pass and can't be read before it.
    Idle();
    EXPECT_TRUE(Ticked(kPositionStep));

    // A click on the step's button closes it again.
    CRect button;
    flow->SendMessage(TB_GETITEMRECT, WPARAM(flow->CommandToIndex(kPositionStep)), reinterpret_cast<LPARAM>(&button));
    // The rectangle is already in the bar's client coordinates, which is what the mouse messages
    // expect.
    const LPARAM at = MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y);
    flow->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    flow->SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(sub->IsWindowVisible());
    EXPECT_FALSE(SeparatorShown(kPositionStep));
    Idle();
    EXPECT_FALSE(Ticked(kPositionStep));
}

TEST_F(FixedToolbarsTest, TheStepsFollowTheirRulesAndADisabledStepClosesItsSubToolbar)
{
    ASSERT_NE(flow, nullptr);
    struct Case {
        int64_t parts, dataSets, mainActive;
        bool platform, partsStep, partSteps;
    };
    // With no facts set just Platform is enabled. The main data set being active or 2 listed data
    // sets enable Parts, while 3 parts enable Position, Verify and Report but leave Parts greyed.
    const Case cases[] = {
        {0, 0, 0, true, false, false},
        {0, 0, 1, true, true, false},
        {0, 2, 0, true, true, false},
        {3, 0, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts << " " << c.dataSets << " " << c.mainActive);
        services.facts[Fact::PartsPresent] = c.parts;
        services.facts[Fact::DataSetsListed] = c.dataSets;
        services.facts[Fact::ActiveIsMainDataSet] = c.mainActive;
        // The sub-toolbars are opened for the disabled steps too, so the update pass has something
        // to close.
        for (UINT step : {kPlatformStep, kPartsStep, kPositionStep, kVerifyStep, kReportStep})
            flow->ShowSubToolbar(step, true);
        Idle();
        const std::pair<UINT, bool> expected[] = {{kPlatformStep, c.platform}, {kPartsStep, c.partsStep},
                                                  {kPositionStep, c.partSteps}, {kVerifyStep, c.partSteps},
                                                  {kReportStep, c.partSteps}};
        // One flag decides all five checks: an enabled step keeps its sub-toolbar open, its tick
        // and its separator and has no reason for greying, and a disabled one has the reverse.
        for (const auto& [step, enabled] : expected) {
            EXPECT_EQ(Enabled(step), enabled) << step;
            EXPECT_EQ(flow->IsSubToolbarVisible(step), enabled) << step;
            EXPECT_EQ(Ticked(step), enabled) << step;
            EXPECT_EQ(SeparatorShown(step), enabled) << step;
            // A greyed step names why (its status text and tip tell it).
            EXPECT_EQ(GreyedReason(*frame, step).empty(), enabled) << step;
        }
    }
}

// Asks the frame's class for its command table without making a frame or a toolbar. No id in it
// may lie from the Platform step to the Report step, both ends included.
TEST(FixedToolbars, TheStepCommandsAreBoundOnlyWithTheBarNotInTheFramesTable)
{
    MFCA::CmdMessageDispatcher commands;
    MFCA::WndMessageDispatcher messages;
    std::vector<FrameHandling::Binding> bound;
    CMainFrame::DescribeCommandHandlers(commands, messages, &bound);
    for (const FrameHandling::Binding& b : bound)
        EXPECT_TRUE(b.id < kPlatformStep || b.id > kReportStep) << b.id;
}

// The second number names a string to use whole; 0 means none is given and the command's own
// string is taken. So 41516 gives Platform from the part after its line feed, but with 41534 it
// gives Build.
TEST(FixedToolbars, ACaptionIsTheGivenTextWholeOrTheCommandsTooltipPart)
{
    EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    struct Case {
        UINT command, text;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {41516, 0, L"Platform"},  // prompt, line feed, tooltip
        {41516, 41534, L"Build"}, // a given text as it is
        {32781, 0, L"Wireframe (all edges)"},
        {41534, 0, L"Build"},     // no line feed: the whole string
        {51399, 0, L""},          // no string at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSimpleToolbar::CaptionFor(c.command, c.text), c.caption) << c.command << " " << c.text;
}

} // namespace
