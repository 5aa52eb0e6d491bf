// The log output window: entries kept and split into items, drawing of the columns, copy,
// save and the context menu, and entries arriving through a real log manager.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/system/ClipboardText.h"
#include "guicontrols/printing/CLogOutputWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/WallClock.h"

namespace {

// The using lines make these members public here, so that the tests can build the list, set a line
// height and run menu commands without real input.
class LogWindow : public CLogOutputWnd {
public:
    using CLogOutputWnd::CLogOutputWnd;
    using CLogOutputWnd::_CreateList;
    using CLogOutputWnd::_RunCommand;
    using CLogOutputWnd::_SetLineHeight;
};

// A fixed clock time for the entries, so that the time column reads 12:34:56 in each run. std::tm
// counts years from 1900 and months from 0.
std::tm Noon()
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    return t;
}

// Lines(3) gives line0, line1 and line2 joined by newlines. There is no newline at the end, so the
// text has exactly count lines, and a shorter result is a prefix of a longer one.
std::wstring Lines(int count)
{
    std::wstring text;
    for (int k = 0; k < count; ++k)
        text += (k ? L"\n" : L"") + std::wstring(L"line") + std::to_wstring(k);
    return text;
}

class LogWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        // The parent goes first and the pump then handles what is still queued. The prompter is
        // reached through static calls, so its responder, script and log would carry over into the
        // next test; a responder left behind would also refer to locals that are gone.
        m_parent.DestroyWindow();
        guitest::PumpMessages();
        hvn::win::Prompter::SetResponder(nullptr);
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // A created list box with 15-pixel lines (17 lines per item).
    void Create(LogWindow& window)
    {
        // Without a parent window a WS_CHILD window cannot be created, so this relies on SetUp
        // having run.
        ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_parent, 70));
        window.CreateList();
        // Windows limits a list box item to 255 pixels in height, and 255 / 15 gives the 17 lines
        // per item the tests count on. A fixed line height keeps these numbers independent of the
        // font.
        window._SetLineHeight(15);
        window._CreateList();
    }
    // The texts drawn by one item, in order.
    static std::vector<std::wstring> Drawn(LogWindow& window, unsigned item)
    {
        // DrawItem is called directly on a recording context, so no painting has to happen on
        // screen and the texts can be read back.
        HDC dc = hvn::win::CreateRecordingDC(400, 300);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = item;
        dis.hDC = dc;
        // 255 is the height of a full item, 17 lines of 15 pixels.
        dis.rcItem = RECT{0, 0, 300, 255};
        window.DrawItem(&dis);
        std::vector<std::wstring> texts;
        // Records without text are passed over; what remains are the column texts, separators and
        // message lines in drawing order.
        for (const hvn::win::DrawRecord& r : hvn::win::RecordedPrimitives(dc))
            if (!r.text.empty())
                texts.push_back(r.text);
        DeleteDC(dc);
        return texts;
    }

    // Declared before the manager and the source, so the time is fixed before they are built and
    // released after they are gone.
    hvn::win::FixedLocalTimeScope m_time{Noon()};
    MLogManager m_manager;
    MLogPlugIn m_source{L"Slicer", L"desc"};
    CWnd m_parent;
};

} // namespace

TEST_F(LogWndTest, TheOldestEntryLeavesWithAllItsItems)
{
    LogWindow window(&m_manager, nullptr);
    Create(window);
    // 40 lines need 17 + 17 + 6, so one entry fills three items, while the return value counts
    // entries.
    EXPECT_EQ(window.AddLog(m_source, 4, Lines(40).c_str()), 1u);
    EXPECT_EQ(window.GetCount(), 3);
    // 199 more entries make 200, still without loss; the items are 3 + 199 = 202.
    for (int k = 1; k < 200; ++k)
        window.AddLog(m_source, 1, L"one");
    EXPECT_EQ(window.GetCount(), 202);
    // Entry 201 pushes out the oldest with its three items: 202 - 3 + 1 = 200 items, and the entry
    // count stays at 200.
    EXPECT_EQ(window.AddLog(m_source, 2, L"last"), 200u);
    EXPECT_EQ(window.GetCount(), 200);
    EXPECT_EQ(window.GetEntries().front().text, L"one");
}

TEST_F(LogWndTest, ALongMessageIsSplitAcrossItemsAndOnlyTheFirstCarriesThePrefix)
{
    LogWindow window(&m_manager, nullptr);
    Create(window);
    window.AddLog(m_source, 4, L"before");
    window.AddLog(m_source, 4, Lines(40).c_str());
    ASSERT_EQ(window.GetCount(), 4);
    // Item 0 belongs to the short entry, so the long one starts at item 1. Each row gives the
    // item, its first line within the message and its number of lines.
    const struct {
        unsigned item, first, count;
    } cases[] = {{1, 0, 17}, {2, 17, 17}, {3, 34, 6}};
    for (const auto& c : cases) {
        CLogOutputWnd::Entries::const_iterator entry;
        unsigned first = 0, count = 0;
        ASSERT_TRUE(window._FindLBItem(entry, first, count, c.item));
        // The three items must lead to the same entry, the second one.
        EXPECT_EQ(std::distance(window.GetEntries().cbegin(), entry), 1);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
        MEASUREITEMSTRUCT mis{};
        mis.itemID = c.item;
        window.MeasureItem(&mis);
        // Heights follow the line count: 255 pixels for a full item and 90 for the last with its
        // six lines.
        EXPECT_EQ(mis.itemHeight, 15 * c.count);
    }
    CLogOutputWnd::Entries::const_iterator entry;
    unsigned first = 0, count = 0;
    // The items run from 0 to 3, so index 4 is just past the end and must be refused.
    EXPECT_FALSE(window._FindLBItem(entry, first, count, 4));

    std::wstring middle = Lines(34).substr(Lines(17).size() + 1);
    // The first item draws time, source name and level, each followed by a separator. The later
    // items draw one separator and their share of the message.
    EXPECT_EQ(Drawn(window, 1), (std::vector<std::wstring>{L"12:34:56", L"| ", L"Slicer", L"| ", L"INFO", L"| ",
                                                          Lines(17)}));
    EXPECT_EQ(Drawn(window, 2), (std::vector<std::wstring>{L"| ", middle}));
    EXPECT_EQ(Drawn(window, 3), (std::vector<std::wstring>{L"| ", Lines(40).substr(Lines(34).size() + 1)}));

    // With no columns shown the separators go too, and the copied text below loses its prefix in
    // the same way.
    window.SetShow(0);
    EXPECT_EQ(Drawn(window, 1), std::vector<std::wstring>{Lines(17)});
    std::wstring copied;
    window.SetCurSel(0);
    window._RunCommand(CLogOutputWnd::ID_COPY);
    ASSERT_TRUE(GetTextFromClipboard(copied));
    EXPECT_EQ(copied, L"before\r\n");
}

TEST_F(LogWndTest, CopyTakesTheWholeEntryOfAnySelectedItem)
{
    LogWindow window(&m_manager, nullptr);
    Create(window);
    window.AddLog(m_source, 8, L"first");
    window.AddLog(m_source, 0, Lines(40).c_str());
    // Copied text uses a bare | between columns, unlike the drawn one. Newlines inside the message
    // stay as they are; the entry itself ends with CR LF. Level 0 has no name of its own and gives
    // UNKN.
    const std::wstring expected = L"12:34:56|Slicer|UNKN|" + Lines(40) + L"\r\n";
    for (int item = 1; item <= 3; ++item) {
        // Overwritten in each round, so that a copy that does nothing cannot pass with the text
        // left by the previous item.
        CopyStringToClipboard(L"");
        window.SetCurSel(item);
        window._RunCommand(CLogOutputWnd::ID_COPY);
        std::wstring copied;
        ASSERT_TRUE(GetTextFromClipboard(copied));
        EXPECT_EQ(copied, expected) << item;
    }
    window._RunCommand(CLogOutputWnd::ID_COPY_ALL);
    std::wstring all;
    ASSERT_TRUE(GetTextFromClipboard(all));
    // Entries are copied oldest first, one after the other, and the selection plays no part.
    EXPECT_EQ(all, L"12:34:56|Slicer|TRACE|first\r\n" + expected);

    // Without a selection Copy leaves the clipboard alone.
    CopyStringToClipboard(L"kept");
    // An index of -1 removes the selection from a list box.
    window.SetCurSel(-1);
    window._RunCommand(CLogOutputWnd::ID_COPY);
    ASSERT_TRUE(GetTextFromClipboard(all));
    EXPECT_EQ(all, L"kept");
}

TEST_F(LogWndTest, LevelsHaveTheirNamesAndColours)
{
    // When several bits are set the highest of 8, 4, 2 and 1 decides: 8 | 1 is TRACE and 2 | 1 is
    // WARNG. Both 0 and 16 have none of these bits and fall to UNKN.
    const struct {
        LONG level;
        const wchar_t* name;
        COLORREF colour;
    } cases[] = {{8 | 1, L"TRACE", RGB(128, 64, 64)}, {4 | 2, L"INFO", RGB(0, 0, 0)}, {2 | 1, L"WARNG", RGB(0, 0, 192)},
                 {1, L"ERROR", RGB(192, 0, 0)},       {0, L"UNKN", RGB(0, 64, 0)},     {16, L"UNKN", RGB(0, 64, 0)}};
    for (const auto& c : cases) {
        EXPECT_STREQ(CLogOutputWnd::LevelName(c.level), c.name);
        EXPECT_EQ(CLogOutputWnd::LevelColour(c.level), c.colour) << c.name;
    }
}

TEST_F(LogWndTest, AWideMessageWidensTheScrollRangeAndClearResetsIt)
{
    LogWindow window(&m_manager, nullptr);
    Create(window);
    window.AddLog(m_source, 4, std::wstring(200, L'W').c_str());
    // The entry is drawn before the extent is read, so that its text width can be taken into
    // account. 300 is the width the window was created with.
    Drawn(window, 0);
    EXPECT_GT(window.GetHorizontalExtent(), 300);
    window._RunCommand(CLogOutputWnd::ID_CLEAR);
    EXPECT_EQ(window.GetCount(), 0);
    EXPECT_TRUE(window.GetEntries().empty());
    // If the old extent stayed, an empty list could still be scrolled sideways.
    EXPECT_EQ(window.GetHorizontalExtent(), 0);
}

TEST_F(LogWndTest, SaveAsWritesTheCopyTextOneBytePerCharacter)
{
    testsupport::TempFolder folder{"corvan-logwnd-"};
    LogWindow window(&m_manager, nullptr);
    Create(window);
    window.AddLog(m_source, 2, L"caf\u00e9\nnext");
    window.SetShow(CLogOutputWnd::SHOW_PLUGIN | CLogOutputWnd::SHOW_LEVEL);
    // Answers the file dialog with OK and a path in the temporary folder, runs the command and
    // returns the bytes written. Binary mode keeps the line ends untouched, so LF and CR LF can be
    // told apart.
    auto save = [&](const std::string& name) {
        const std::string path = folder.File(name);
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, hvn::win::Utf8ToWide(path)}});
        window._RunCommand(CLogOutputWnd::ID_SAVE_AS);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each character here is below 0x100, so it becomes one byte, with 0xE9 for the accented
    // letter, and no byte order mark is written.
    EXPECT_EQ(save("latin.txt"), "Slicer|WARNG|caf\xe9\nnext\r\n");
    EXPECT_EQ(window.GetShow(), CLogOutputWnd::SHOW_PLUGIN | CLogOutputWnd::SHOW_LEVEL);
    // SetShow passes its flags on to the manager, so the time flag is off there and the level flag
    // on.
    EXPECT_FALSE(m_manager.GetPutTimeStampLogWindow());
    EXPECT_TRUE(m_manager.GetPutLevelLogWindow());

    // U+20AC does not fit in one byte. The whole file then turns to UTF-8 with a byte order mark,
    // and the accented letter of the older entry becomes C3 A9.
    window.AddLog(m_source, 1, L"\u20ac");
    EXPECT_EQ(save("wide.txt"), "\xEF\xBB\xBFSlicer|WARNG|caf\xC3\xA9\nnext\r\nSlicer|ERROR|\xE2\x82\xAC\r\n");

    // A file that cannot be made is said, not dropped in silence.
    hvn::win::Prompter::ClearLog();
    // Two answers are needed: the first picks a path where no file can be made, the second closes
    // the message that follows.
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"/proc/corvan-log.txt"},
                                     hvn::win::PromptStep{IDOK, nullptr, L""}});
    window._RunCommand(CLogOutputWnd::ID_SAVE_AS);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    // Prompt 0 is the file dialog and prompt 1 the error, which must name the path.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].icon, UINT(MB_ICONERROR));
    EXPECT_NE(asked[1].text.find(L"/proc/corvan-log.txt"), std::wstring::npos);
}

TEST_F(LogWndTest, TheContextMenuOffersTheCommandsWithTheirChecks)
{
    LogWindow window(&m_manager, nullptr);
    Create(window);
    window.AddLog(m_source, 4, L"entry");
    window.SetShow(CLogOutputWnd::SHOW_TIME | CLogOutputWnd::SHOW_LEVEL);
    struct Item {
        UINT id;
        std::wstring text;
        UINT state;
    };
    std::vector<Item> items;
    // The responder reads this by reference, so changing it later changes what the next menu
    // picks; 0 stands for no choice.
    int answer = 0;
    // Runs in place of the menu. It copies the entries while the menu is open and then returns the
    // chosen command.
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& prompt) {
        items.clear();
        auto* menu = static_cast<HMENU>(prompt.subject);
        for (int k = 0; k < GetMenuItemCount(menu); ++k) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(k), text, 64, MF_BYPOSITION);
            // Other state bits, such as the separator bit, are masked out so that the checks below
            // can compare for equality.
            items.push_back({GetMenuItemID(menu, k), text,
                             GetMenuState(menu, static_cast<UINT>(k), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED)});
        }
        return answer;
    });
    window.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Separators appear as id 0 with no text.
    const std::vector<std::pair<UINT, std::wstring>> expected = {
        {10000, L"&Copy"},         {10001, L"Copy &All"},        {0, L""},
        {10002, L"C&lear"},        {10003, L"&Save As..."},      {0, L""},
        {10004, L"Toggle log &time"}, {10005, L"Toggle plugin &id"}, {10006, L"Toggle copy t&ype"},
        {0, L""},                  {10007, L"&Log options..."},  {10008, L"&Test"}};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k].id, expected[k].first) << k;
        EXPECT_EQ(items[k].text, expected[k].second) << k;
    }
    // No item has been selected, so Copy is greyed. Indices 6, 7 and 8 are the time, plugin and
    // level toggles, and their marks follow SetShow above.
    EXPECT_EQ(items[0].state, UINT(MF_GRAYED));
    EXPECT_EQ(items[6].state, UINT(MF_CHECKED));
    EXPECT_EQ(items[7].state, 0u);
    EXPECT_EQ(items[8].state, UINT(MF_CHECKED));

    // Picking a toggle inverts its bit in the manager.
    answer = CLogOutputWnd::ID_TOGGLE_PLUGIN;
    window.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(m_manager.GetPutPluginIDLogWindow());
    // The time and level flags were already set, so adding the plugin flag gives 7, the three bits
    // together.
    EXPECT_EQ(window.GetShow(), 7);

    // One right click asks once; Shift+F10 or the menu key (no mouse point) asks the same menu.
    int asked = 0;
    answer = 0;
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& prompt) {
        ++asked;
        items.assign(size_t(GetMenuItemCount(static_cast<HMENU>(prompt.subject))), Item{});
        return 0;
    });
    // Default handling of WM_RBUTTONUP sends WM_CONTEXTMENU as well. A window that showed its menu
    // for both would ask twice.
    window.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(asked, 1);
    window.SendMessage(WM_CONTEXTMENU, WPARAM(window.GetSafeHwnd()), MAKELPARAM(-1, -1));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(items.size(), expected.size());

    // A window that offers no test lines leaves their entry out.
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& prompt) {
        items.clear();
        auto* menu = static_cast<HMENU>(prompt.subject);
        for (int k = 0; k < GetMenuItemCount(menu); ++k)
            items.push_back({GetMenuItemID(menu, k), L"", 0});
        return 0;
    });
    window.SetOffersTestLines(false);
    window.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // The test entry was the last one and no separator stood before it, so the menu simply ends
    // one entry earlier.
    ASSERT_EQ(items.size(), expected.size() - 1);
    EXPECT_EQ(items.back().id, UINT(CLogOutputWnd::ID_OPTIONS));

    // A disabled menu asks nothing.
    items.clear();
    window.SetEnabledMenu(false);
    window.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(items.empty());
}

TEST_F(LogWndTest, EntriesArriveThroughTheManagerOnAnyThread)
{
    // 15 is 8 | 4 | 2 | 1, so the four named levels reach the output window.
    m_source.SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    LogWindow window(&m_manager, nullptr);
    // Logged before the list box exists: kept and shown once it is built.
    m_source.Error(L"early");
    ASSERT_EQ(window.GetEntries().size(), 1u);
    Create(window);
    EXPECT_EQ(window.GetCount(), 1);
    EXPECT_EQ(window.GetEntries().front().plugInId, L"Slicer");
    EXPECT_EQ(window.GetEntries().front().level, 1);

    // Two entries logged from a thread that does not own the window.
    std::thread other([&] {
        m_source.Warning(L"from afar");
        m_source.Info(L"again");
    });
    other.join();
    // The thread has finished, yet the list is unchanged: its entries wait until the window's own
    // thread handles messages, so the list is not altered from outside.
    EXPECT_EQ(window.GetEntries().size(), 1u);
    guitest::PumpMessages();
    ASSERT_EQ(window.GetEntries().size(), 3u);
    // The order of logging is kept, the warning before the information.
    EXPECT_EQ(window.GetEntries().back().text, L"again");
    EXPECT_EQ(window.GetCount(), 3);
    // A second pump must not deliver the same entries again.
    guitest::PumpMessages();
    EXPECT_EQ(window.GetEntries().size(), 3u);
}
