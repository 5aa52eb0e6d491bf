// The extended toolbar: buttons filled from a plain toolbar and laid out within the main
// window, presses and releases that post commands, drop-down arrows, auto-hide ranges,
// tooltips with the command's key, the item-rectangle query and help hit tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "platform/tests/TempFolder.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::TestRegistrar;

// The toolbar's owner: records what it is posted and sent, answers tooltips and updates.
class Owner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(UINT(LOWORD(wParam)));
        if (message == WM_NOTIFY) {
            // Every notification structure begins with an NMHDR, so its code is read first and
            // decides which structure the pointer is cast to.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == UINT(CToolBarEx::kDropDownCode))
                dropDowns.push_back(UINT(reinterpret_cast<NMTOOLBARW*>(lParam)->iItem));
            if (header->code == UINT(TTN_NEEDTEXTW))
                wcscpy(reinterpret_cast<NMTTDISPINFOW*>(lParam)->szText, L"Tip");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Answers update requests: a command is enabled unless its id is in disabled, and TRUE ends
    // the routing. A test changes that set to change what the bar learns at its next request.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == int(CN_UPDATE_COMMAND_UI) && extra) {
            static_cast<CCmdUI*>(extra)->Enable(disabled.count(id) == 0);
            return TRUE;
        }
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    std::vector<UINT> commands, dropDowns;
    std::set<UINT> disabled;
};

class Toolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main window is 100 wide and the owner 400, so a layout measured against the wrong
        // one of the two gives other rectangles.
        ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 50), nullptr, 0));
        ASSERT_TRUE(owner.CreateEx(0, L"Message", L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
        scope.Controller().Init(&main, nullptr, nullptr);
        scope.Controller().AddRegistrar(
            new TestRegistrar(nullptr, {{1, L"A"}, {2, L"B"}, {3, L"C"}, {4, L"D"}, {5, L"E"}}));
        scope.Controller().Build();
        registry = scope.Controller().GetRegistry();
        bar = std::make_unique<CToolBarEx>(registry, 0);
        ASSERT_TRUE(bar->Create(&owner, 77));
        ASSERT_TRUE(source.Create(&owner));
    }
    void TearDown() override
    {
        bar.reset();
        source.DestroyWindow();
        owner.DestroyWindow();
        main.DestroyWindow();
    }
    UINT Id(const wchar_t* name) { return UINT(scope.Controller().GetCommandId(name)); }
    // Returns the registry's own record, so a test can change it; do that before the Fill that is
    // to show the change. The name must be registered, as the pointer is not checked.
    MCommandInfo& Info(const wchar_t* name) { return *registry->FindCommandByName(name); }
    void Fill(const std::vector<const wchar_t*>& names)
    {
        std::vector<UINT> ids;
        // A null name becomes id 0, which makes a separator.
        for (const wchar_t* name : names)
            ids.push_back(name ? Id(name) : 0u);
        source.SetButtons(ids.data(), int(ids.size()));
        ASSERT_TRUE(bar->Fill(source, 1));
        // Runs by hand the update that an idle message loop would send, so that each item's
        // enabled state comes from OnCmdMsg before a test clicks.
        bar->SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    }
    CRect Rect(const wchar_t* name)
    {
        RECT rect{-1, -1, -1, -1};
        // The answer 1 means only that the bar has the item. One that found no room also answers
        // 1, with an empty rectangle; an unknown id answers 0.
        EXPECT_EQ(bar->SendMessage(CToolBarEx::kItemRectMessage, Id(name), LPARAM(&rect)), 1);
        return CRect(rect);
    }
    void Click(CPoint at, bool release = true)
    {
        // The mouse messages are sent and handled at once, but a command is posted, so it reaches
        // the owner only in PumpMessages.
        bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        if (release)
            bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        hvn::win::PumpMessages();
    }

    ControllerScope scope;
    CWnd main;
    Owner owner;
    CToolBar source;
    MCommandInfoManager* registry = nullptr;
    std::unique_ptr<CToolBarEx> bar;
};

} // namespace

TEST_F(Toolbar, WithoutImagesButtonsAre30By32AndOnlyWhatFitsTheMainWindowIsPlaced)
{
    // Three buttons of 30 end at 90; D would run to 120, past the limit of 100.
    Fill({L"A", L"B", L"C", L"D"});
    EXPECT_EQ(bar->GetButtonSize(), CSize(30, 32));
    EXPECT_EQ(Rect(L"A"), CRect(0, 0, 30, 32));
    EXPECT_EQ(Rect(L"C"), CRect(60, 0, 90, 32));
    EXPECT_TRUE(Rect(L"D").IsRectEmpty()) << "past the main window's 100 pixels";
    Click(CPoint(95, 10));
    EXPECT_TRUE(owner.commands.empty()) << "an item that does not fit is not hit";
    RECT none{};
    EXPECT_EQ(bar->SendMessage(CToolBarEx::kItemRectMessage, 12345, LPARAM(&none)), 0);

    // Right-aligned items give way before they would overlap the left part.
    Info(L"E").rightAligned = 1;
    CToolBarEx wide(registry, 0);
    ASSERT_TRUE(wide.Create(&owner, 78));
    const UINT ids[] = {Id(L"A"), Id(L"E")};
    source.SetButtons(ids, 2);
    wide.Fill(source, 1);
    const CToolBarEx::CToolBarItem* e = wide.FindItem(Id(L"E"));
    EXPECT_EQ(e->m_rect, CRect(70, 0, 100, 32)) << "at the main window's right edge";
    ::MoveWindow(main.GetSafeHwnd(), 0, 0, 80, 50, FALSE);
    wide.Layout();
    // E would fit at 50 to 80, but A, E and the room of one more button make 90, which is over 80
    // and was within 100.
    EXPECT_TRUE(e->m_rect.IsRectEmpty()) << "no room beside the left part and one button";
}

TEST_F(Toolbar, APressOnTheArrowSendsTheDropDownOnceAndItsReleasePostsNothing)
{
    Info(L"A").dropDown = 1;
    Fill({L"A", nullptr, L"B"});
    const CRect a = Rect(L"A");
    EXPECT_EQ(a.Width(), 30 + CToolBarEx::kArrowWidth);
    EXPECT_EQ(Rect(L"B").left, a.right + CToolBarEx::kSeparatorSize);
    Click(CPoint(a.right - 3, 10));
    EXPECT_EQ(owner.dropDowns, (std::vector<UINT>{Id(L"A")}));
    EXPECT_TRUE(owner.commands.empty());
    Click(CPoint(a.left + 5, 10));
    EXPECT_EQ(owner.commands, (std::vector<UINT>{Id(L"A")})) << "the main part posts the command";
    EXPECT_EQ(owner.dropDowns.size(), 1u);
}

TEST_F(Toolbar, ACommandDisabledBeforeTheReleaseIsNotPosted)
{
    Fill({L"A", L"B"});
    const CPoint at = Rect(L"B").CenterPoint();
    // The press is left open so that the command can be disabled between press and release.
    Click(at, false);
    owner.disabled.insert(Id(L"B"));
    // No idle update ran since the change, so the release itself has to ask for the state again.
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    hvn::win::PumpMessages();
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_FALSE(bar->FindItem(Id(L"B"))->IsEnabled());
    owner.disabled.clear();
    bar->SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
    Click(at);
    EXPECT_EQ(owner.commands, (std::vector<UINT>{Id(L"B")}));
}

TEST_F(Toolbar, AnAutoHideButtonTogglesExactlyItsRange)
{
    Fill({L"A", L"B", L"C", L"D"});
    EXPECT_FALSE(bar->MakeAutoHide(Id(L"C"), Id(L"A"))) << "the range must follow the button";
    EXPECT_FALSE(bar->MakeAutoHide(Id(L"A"), 9999));
    // The range is what follows the button up to its last command: for A to B that is B alone, and
    // A stays visible to bring it back.
    ASSERT_TRUE(bar->MakeAutoHide(Id(L"A"), Id(L"B")));
    // One digit per item in bar order, so 1011 means that only the second item is hidden.
    auto visible = [&] {
        std::wstring shown;
        for (const auto& item : bar->GetItems())
            shown += item->m_visible ? L"1" : L"0";
        return shown;
    };
    Click(Rect(L"A").CenterPoint());
    EXPECT_EQ(visible(), L"1011");
    EXPECT_EQ(Rect(L"C").left, 30) << "the hidden item gives its room away";
    Click(Rect(L"A").CenterPoint());
    EXPECT_EQ(visible(), L"1111");
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(Toolbar, AnAutoHideRangeEndsAtItsLastCommandAfterThatItemIsReplaced)
{
    Fill({L"A", L"B", L"C", L"D"});
    ASSERT_TRUE(bar->MakeAutoHide(Id(L"A"), Id(L"B")));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"Message", L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &owner, 0));
    ASSERT_TRUE(bar->RemoveItem(Id(L"B")));
    // The new item has B's command id but is another object, so the range has to be found by the
    // command and not by the item it once ended at.
    ASSERT_TRUE(bar->InsertChildWindow(&child, Id(L"B"), Id(L"C")));
    Click(Rect(L"A").CenterPoint());
    std::wstring shown;
    for (const auto& item : bar->GetItems())
        shown += item->m_visible ? L"1" : L"0";
    EXPECT_EQ(shown, L"1011");
    bar->RemoveItem(Id(L"B"));
    child.DestroyWindow();
}

TEST_F(Toolbar, AnEmbeddedWindowTakesItsOwnWidthInTheEdgeTestAndOnTheRight)
{
    // A and B end at 60 and the child starts one pixel later: 61 + 38 = 99 fits, 61 + 40 = 101
    // does not. Its height of 10 is centred in the 32 of the buttons, (32 - 10) / 2 = 11 from the
    // top. On the right it starts at 100 - 38 = 62.
    const struct {
        int width;
        bool rightAligned;
        CRect rect;
    } cases[] = {
        {38, false, CRect(61, 11, 99, 21)}, // ends at 99 within the main window's 100 pixels
        {40, false, CRect(0, 0, 0, 0)}, // would end at 101
        {38, true, CRect(62, 11, 100, 21)}, // flush with the right edge
    };
    for (const auto& c : cases) {
        Fill({L"A", L"B"});
        CWnd child;
        ASSERT_TRUE(
            child.CreateEx(0, L"Message", L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, c.width, 10), &owner, 0));
        ASSERT_TRUE(bar->AddChildWindow(&child, 99));
        if (c.rightAligned) {
            // Without B the left part is only 30 wide, which leaves a right-aligned window of 38
            // its room.
            bar->RemoveItem(Id(L"B"));
            bar->FindItem(99)->m_rightAligned = 1;
            bar->Layout();
        }
        EXPECT_EQ(bar->FindItem(99)->m_rect, c.rect) << c.width << "/" << c.rightAligned;
        // Every item goes, so that the next case starts from an empty bar; the child's item goes
        // before its window.
        bar->RemoveItem(99);
        bar->RemoveItem(Id(L"A"));
        bar->RemoveItem(Id(L"B"));
        child.DestroyWindow();
    }
}

TEST_F(Toolbar, TheTooltipCarriesTheFirstKeyAndHelpNamesTheLocalCommand)
{
    MCommandInfo& b = Info(L"B");
    // Only the first of the two keys may appear in the tooltip, which is why a second, different
    // one is added.
    b.keys.push_back(MCommandKey{0, uint8_t(FVIRTKEY | FCONTROL), uint16_t('B')});
    b.keys.push_back(MCommandKey{0, uint8_t(FVIRTKEY), uint16_t(0x74)});
    Fill({L"A", L"B"});
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(bar->GetTooltipText(), L"Tip");
    const CPoint onB = Rect(L"B").CenterPoint();
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(onB.x, onB.y));
    EXPECT_EQ(bar->GetTooltipText(), L"Tip (Ctrl+B)");
    // B was registered with the number 2, which comes back added to 65536. Off the buttons the
    // answer is the bar's own id, 77, added to 327680.
    EXPECT_EQ(bar->SendMessage(0x0366, 0, MAKELPARAM(onB.x, onB.y)), 65536 + 2);
    EXPECT_EQ(bar->SendMessage(0x0366, 0, MAKELPARAM(390, 5)), 327680 + 77);
}

TEST_F(Toolbar, AnEmbeddedWindowsTooltipRequestGetsItsItemsTextInEitherWidth)
{
    Info(L"B").keys.push_back(MCommandKey{0, uint8_t(FVIRTKEY | FCONTROL), uint16_t('B')});
    Fill({L"A"});
    CWnd child, stranger;
    ASSERT_TRUE(child.CreateEx(0, L"Message", L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 10), &owner, 0));
    ASSERT_TRUE(stranger.CreateEx(0, L"Message", L"other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 10), &owner, 0));
    // B has no button here; the child stands for that command, so its tooltip is B's text with B's
    // key.
    ASSERT_TRUE(bar->AddChildWindow(&child, Id(L"B")));

    NMTTDISPINFOW wide{};
    wide.hdr.code = UINT(TTN_NEEDTEXTW);
    // The request names the child by its window handle and not by a command id, so the bar has to
    // find the item that holds it.
    wide.hdr.idFrom = UINT_PTR(child.GetSafeHwnd());
    wide.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide)));
    ASSERT_NE(wide.lpszText, nullptr);
    EXPECT_EQ(std::wstring(wide.lpszText), L"Tip (Ctrl+B)");

    // The narrow request leaves the flag unset, so the handle alone must be enough to find the
    // item.
    NMTTDISPINFOA narrow{};
    narrow.hdr.code = UINT(TTN_NEEDTEXTA);
    narrow.hdr.idFrom = UINT_PTR(child.GetSafeHwnd());
    EXPECT_TRUE(bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow)));
    ASSERT_NE(narrow.lpszText, nullptr);
    EXPECT_EQ(std::string(narrow.lpszText), "Tip (Ctrl+B)");

    // Zero-initialised, so a null lpszText afterwards proves that the bar wrote no text.
    NMTTDISPINFOW other{};
    other.hdr.code = UINT(TTN_NEEDTEXTW);
    other.hdr.idFrom = UINT_PTR(stranger.GetSafeHwnd());
    bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(other.lpszText, nullptr) << "a window the bar does not hold";
    bar->RemoveItem(Id(L"B"));
    child.DestroyWindow();
    stranger.DestroyWindow();
}

TEST_F(Toolbar, ATooltipLostWithAnOldFrameIsMadeAgainInTheBarsNewFrame)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, L"Message", L"other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    CToolTipCtrl& tip = bar->GetToolTip();
    ASSERT_EQ(::GetParent(tip.GetSafeHwnd()), owner.GetSafeHwnd());
    // The bar moves on (as a bar docks out of its floating frame), then the old frame goes.
    ::SetParent(bar->GetSafeHwnd(), other.GetSafeHwnd());
    // The tooltip's window belongs to the old frame and goes down with it, while the bar has
    // already moved and survives.
    owner.DestroyWindow();
    ASSERT_TRUE(bar->GetSafeHwnd());
    ASSERT_TRUE(tip.GetSafeHwnd()) << "made again";
    EXPECT_EQ(::GetParent(tip.GetSafeHwnd()), other.GetSafeHwnd());
    // A new tooltip window starts without tools, so the bar must have registered itself again.
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 1);

    // Going down with its own frame, or after its bar, the tooltip stays gone.
    for (bool barFirst : {false, true}) {
        CWnd frame;
        ASSERT_TRUE(frame.CreateEx(0, L"Message", L"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
        CToolBarEx inner(registry, 0);
        ASSERT_TRUE(inner.Create(&frame, 78));
        ASSERT_TRUE(inner.GetToolTip().GetSafeHwnd());
        if (barFirst)
            inner.DestroyWindow();
        frame.DestroyWindow();
        EXPECT_FALSE(inner.GetSafeHwnd()) << barFirst;
        EXPECT_FALSE(inner.GetToolTip().GetSafeHwnd()) << barFirst;
    }
    bar.reset();
    other.DestroyWindow();
}

TEST_F(Toolbar, TheBarsOwnUpdateHandlerComesBeforeItsOwners)
{
    // Disables A itself; its owner would enable everything.
    class OwnUpdates : public CToolBarEx {
    public:
        using CToolBarEx::CToolBarEx;
        UINT handled = 0;
        BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
        {
            if (code == int(CN_UPDATE_COMMAND_UI) && extra && id == handled) {
                static_cast<CCmdUI*>(extra)->Enable(FALSE);
                return TRUE;
            }
            return CToolBarEx::OnCmdMsg(id, code, extra, info);
        }
    };
    // The first bar goes before another with the same owner and id is created. Handing the new one
    // to the fixture lets Fill and TearDown work on it.
    bar.reset();
    auto own = std::make_unique<OwnUpdates>(registry, 0);
    own->handled = Id(L"A");
    ASSERT_TRUE(own->Create(&owner, 77));
    bar = std::move(own);
    Fill({L"A", L"B"});
    EXPECT_FALSE(bar->FindItem(Id(L"A"))->IsEnabled());
    EXPECT_TRUE(bar->FindItem(Id(L"B"))->IsEnabled());
}

TEST(PressedGradient, ItsSettingsAreReadOnceAndAgainAfterAReload)
{
    // mkdtemp writes the final name into the buffer it is given, so the string has to be writable
    // and must outlive folder.
    std::string folderText = testsupport::TempPattern("xplook");
    char* folder = folderText.data();
    ASSERT_NE(mkdtemp(folder), nullptr);
    // From here the settings are kept under the temporary folder, so the test works on values of
    // its own.
    hvn::win::SetRegistryFolder(folder);
    {
        CWinApp app(L"PressedGradient");
        app.SetRegistryKey(L"Harrowgrove");
        // The top band's first row shows the top colour.
        const auto top = [] {
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
            // A bitmap cannot be deleted while it is selected into a DC, so the old one is kept
            // and put back first.
            const HGDIOBJ old = SelectObject(dc, bitmap);
            PaintPressedGradient(*CDC::FromHandle(dc), CRect(0, 0, 20, 20), true);
            const COLORREF pixel = GetPixel(dc, 10, 0);
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            return pixel;
        };
        app.WriteProfileInt(L"_test_xplook_", L"Color Top", int(RGB(200, 0, 0)));
        ReloadPressedGradient();
        EXPECT_EQ(top(), RGB(200, 0, 0));
        app.WriteProfileInt(L"_test_xplook_", L"Color Top", int(RGB(0, 0, 200)));
        EXPECT_EQ(top(), RGB(200, 0, 0)) << "a paint reads no settings";
        ReloadPressedGradient();
        EXPECT_EQ(top(), RGB(0, 0, 200));
    }
    ReloadPressedGradient();
    hvn::win::SetRegistryFolder("");
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
