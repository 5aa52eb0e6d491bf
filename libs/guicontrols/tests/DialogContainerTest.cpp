// The container of stacked sub-dialogs: room for opening, shared heights, the title
// buttons and the side strip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/frame/LibraryVersion.h"
#include "guicontrols/input/MCtrlDlgContainer.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/modules/Version.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Input.h"

namespace {

// A child dialog that is `height` pixels high when it is created.
class SubDialog : public MDlgResize {
public:
    // The id names the dialog template. A locked dialog keeps its height when the container shares
    // out spare room.
    SubDialog(UINT id, int height, bool locked = false) : MDlgResize(id), m_height(height) { SET_VLOCK(locked); }

protected:
    // Sets the size before the base class runs, so that its handler already finds the window at
    // the test's height and not at the one from the template.
    int OnCreate(LPCREATESTRUCT cs)
    {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 150, m_height, SWP_NOMOVE | SWP_NOZORDER);
        return MDlgResize::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()

private:
    int m_height;
};

BEGIN_MESSAGE_MAP(SubDialog, MDlgResize)
ON_WM_CREATE()
END_MESSAGE_MAP()

// A child template with a title.
std::vector<WORD> ChildTemplate(const std::wstring& title)
{
    DLGTEMPLATE head{};
    head.style = WS_CHILD;
    head.cx = 100;
    head.cy = 40;
    // The words that follow must start right behind the header, which is 18 bytes long and so
    // fills nine words. It names no controls and no font, so the template ends with the title.
    std::vector<WORD> words(sizeof head / 2, 0);
    std::memcpy(words.data(), &head, sizeof head);
    words.push_back(0); // no menu
    words.push_back(0); // default class
    for (wchar_t c : title)
        words.push_back(WORD(c));
    // The title ends with a zero word; without it a reader would run past the end of the vector.
    words.push_back(0);
    return words;
}

class Container : public MCtrlDlgContainer {
public:
    using MCtrlDlgContainer::_MAKE_DIALOG_VISIBLE;
};

class DialogContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (UINT id = 201; id <= 205; ++id) {
            // The words live in the fixture, so the pointers registered below stay valid during
            // the test. When the outer vector grows, the inner ones move but their buffers stay in
            // place.
            m_templates.push_back(ChildTemplate(L"Section " + std::to_wstring(id)));
            hvn::win::RegisterResource(m_resources.Handle(), RT_DIALOG, MAKEINTRESOURCEW(id),
                                       m_templates.back().data(), m_templates.back().size() * 2);
        }
        // Made with new and not deleted here, because a CFrameWnd deletes itself once its window
        // is destroyed. It must not be a local or a member object.
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 700)));
        // Beeps and help requests are recorded for the whole process, so those of an earlier test
        // are dropped.
        hvn::win::ClearBeeps();
        hvn::win::HelpViewer::Instance().Reset();
    }
    void TearDown() override
    {
        // The container is a child of the frame and goes first, while its parent window still
        // exists.
        m_container.reset();
        m_frame->DestroyWindow();
        guitest::PumpMessages();
    }
    static int SlotHeight(const MCtrlDlgContainer& c, int i) { return c.Entry(i)->m_area.Height(); }
    // A button-down alone is enough, as the side buttons act when pressed and not when released.
    static void Click(const MCtrlDlgContainer& c, int i)
    {
        c.Entry(i)->m_button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    }

    guitest::ResourceModule m_resources;
    std::vector<std::vector<WORD>> m_templates;
    CFrameWnd* m_frame = nullptr;
    std::unique_ptr<Container> m_container;
};

} // namespace

// Each dialog needs its height plus 25. Three of them need 125 + 75 + 75 = 275 of 400; the 125
// left over give 41 each, so the slots are 166, 116 and 116 and two pixels stay unused. With the
// first one locked at 125, the other gets all of the remaining 275.
TEST_F(DialogContainerTest, OpenDialogsShareTheHeightLockedOnesKeepTheirNeed)
{
    struct Case {
        const char* what;
        std::vector<int> heights;
        std::vector<bool> locked;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {"three unlocked: needs 125, 75, 75, extra 41", {100, 50, 50}, {false, false, false}, {166, 116, 116}},
        {"a locked one keeps its need", {100, 50}, {true, false}, {125, 275}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SubDialog>> owned;
        m_container = std::make_unique<Container>();
        for (size_t i = 0; i < c.heights.size(); ++i) {
            owned.push_back(std::make_unique<SubDialog>(UINT(201 + i), c.heights[i], c.locked[i]));
            m_container->ADD_DIALOG(owned.back().get(), UINT(201 + i), 0, false);
        }
        ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 400), m_frame, 900));
        for (size_t i = 0; i < c.heights.size(); ++i)
            ASSERT_TRUE(m_container->MAKE_DIALOG_VISIBLE(UINT(201 + i), true));
        for (size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ(SlotHeight(*m_container, int(i)), c.slots[i]) << i;
            // GetWindowRect gives screen coordinates, while the slots are in the container's own,
            // so the rectangle is converted before comparing.
            CRect dialog;
            owned[i]->GetWindowRect(&dialog);
            m_container->ScreenToClient(&dialog);
            const CRect& slot = m_container->Entry(int(i))->m_area;
            EXPECT_EQ(dialog.top, slot.top + 21) << "below the title bar";
            EXPECT_EQ(dialog.Height(), slot.Height() - 23);
            // The side strip takes 18 of the 218 pixels. A dialog 150 wide in the remaining 200
            // starts 25 in, at 43.
            EXPECT_EQ(dialog.left, slot.left + (slot.Width() - 150) / 2) << "centred in its slot";
            EXPECT_TRUE(m_container->IS_DIALOG_VISIBLE(UINT(201 + i)));
        }
        EXPECT_TRUE(hvn::win::Beeps().empty());
        // The container holds plain pointers to the dialogs in owned, so it has to go before they
        // do at the end of this pass.
        m_container.reset();
    }
}

// Follows one container through a chain of openings, each step relying on what the last left open.
// A dialog needs 150 + 25 = 175, so two take 350 of 400 and a third would need 525.
TEST_F(DialogContainerTest, OpeningClosesUnpinnedDialogsOrBeepsAndReleasesItsButton)
{
    SubDialog a(201, 150), b(202, 150), c(203, 150);
    m_container = std::make_unique<Container>();
    m_container->ADD_DIALOG(&a, 201, 0, false);
    m_container->ADD_DIALOG(&b, 202, 0, false);
    m_container->ADD_DIALOG(&c, 203, 0, false);
    ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 400), m_frame, 900));
    Container& box = *m_container;

    Click(box, 0); // needs 175 each: two fit in 400
    Click(box, 1);
    EXPECT_TRUE(box.Entry(0)->m_visible && box.Entry(1)->m_visible);
    Click(box, 2); // no room: the unpinned ones opened earlier close
    // Both earlier dialogs close, although closing one would have made enough room: every unpinned
    // one goes.
    EXPECT_FALSE(box.Entry(0)->m_visible);
    EXPECT_FALSE(box.Entry(1)->m_visible);
    EXPECT_TRUE(box.Entry(2)->m_visible);
    EXPECT_FALSE(box.Entry(0)->m_button->IsPressed());
    EXPECT_TRUE(box.Entry(2)->m_button->IsPressed());
    EXPECT_FALSE(box.IS_DIALOG_VISIBLE(201));
    EXPECT_TRUE(hvn::win::Beeps().empty());

    // Only pinned dialogs open: the new one beeps and its button comes up again.
    ASSERT_TRUE(box.MAKE_DIALOG_VISIBLE(201, true, true));
    EXPECT_TRUE(box.Entry(2)->m_visible) << "two fit";
    // The third argument pins. With 201 pinned and 203 not, the room for 202 can only come from
    // 203.
    ASSERT_TRUE(box.MAKE_DIALOG_VISIBLE(202, true, true));
    EXPECT_FALSE(box.Entry(2)->m_visible) << "opening 202 made room by closing 203";
    // The pinned 201 and 202 leave 50 pixels and neither may be closed, so the click is refused.
    Click(box, 2);
    EXPECT_FALSE(box.Entry(2)->m_visible);
    EXPECT_FALSE(box.Entry(2)->m_button->IsPressed());
    EXPECT_EQ(hvn::win::Beeps(), std::vector<UINT>{MB_OK});
    // A pin holds against a call from code as well as against the side button, and the result says
    // that nothing was hidden.
    EXPECT_FALSE(box.MAKE_DIALOG_VISIBLE(201, false)) << "pinned: not hidden";
    Click(box, 0); // a pinned dialog's side button does not close it
    EXPECT_TRUE(box.Entry(0)->m_visible);
    EXPECT_TRUE(box.Entry(0)->m_button->IsPressed());

    EXPECT_FALSE(box.MAKE_DIALOG_VISIBLE(999, true)) << "no such dialog";
    // The argument's type picks the lookup: an unsigned int is a dialog id, an unsigned long a
    // position, so 1ul gives the second dialog added.
    EXPECT_EQ(box.GET_DIALOG(999u), nullptr);
    EXPECT_EQ(box.GET_DIALOG(1ul), &b);
    EXPECT_EQ(box.GET_DIALOG(7ul), nullptr);
    EXPECT_EQ(box.GET_DIALOG_COUNT(), 3);
    m_container.reset();
}

// Two dialogs of 100 need 125 each and fit in 400. At 200 only one fits, and the unpinned one
// goes. At 100 not even the pinned one fits, so the pin no longer protects it.
TEST_F(DialogContainerTest, ShrinkingClosesUnpinnedDialogsAndHidesWhatStillDoesNotFit)
{
    SubDialog a(201, 100), b(202, 100);
    m_container = std::make_unique<Container>();
    m_container->ADD_DIALOG(&a, 201, 0, false);
    m_container->ADD_DIALOG(&b, 202, 0, false);
    ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 400), m_frame, 900));
    ASSERT_TRUE(m_container->MAKE_DIALOG_VISIBLE(201, true, true));
    ASSERT_TRUE(m_container->MAKE_DIALOG_VISIBLE(202, true));
    m_container->SetWindowPos(nullptr, 0, 0, 218, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(m_container->Entry(0)->m_visible) << "pinned stays";
    EXPECT_FALSE(m_container->Entry(1)->m_visible);
    // The dialog that stays takes over the whole height, not just the 125 it needs.
    EXPECT_EQ(SlotHeight(*m_container, 0), 200);

    m_container->SetWindowPos(nullptr, 0, 0, 218, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(m_container->Entry(0)->m_visible) << "even a pinned one is hidden when it cannot fit";
    EXPECT_FALSE(::IsWindowVisible(a.m_hWnd));
    // With nothing open, the free area is all of the container except the 18 pixels of the side
    // strip.
    EXPECT_EQ(m_container->RemainingArea(), CRect(18, 0, 218, 100));
    m_container.reset();
}

TEST_F(DialogContainerTest, TitleButtonsPinCloseAndHelp)
{
    CWinApp app(L"ContainerTest");
    SubDialog a(201, 100);
    m_container = std::make_unique<Container>();
    m_container->ADD_DIALOG(&a, 201, 77, false);
    ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 400), m_frame, 900));
    Container& box = *m_container;
    ASSERT_TRUE(box.MAKE_DIALOG_VISIBLE(201, true));
    // A reference to the live entry, so the flags read further down show the state after each
    // press.
    const MCtrlDlgContainerEntry& entry = *box.Entry(0);
    // From the dialog area's right edge 218: close, help, pin, 16 wide, 4 below the slot top.
    EXPECT_EQ(entry.m_close_rect, CRect(198, 4, 214, 18));
    // Counting from the right, 218 - 4 = 214 is the close button's edge and 198 its left side.
    // Gaps of 2 put help at 180 to 196 and pin at 162 to 178.
    EXPECT_EQ(entry.m_help_rect, CRect(180, 4, 196, 18));
    EXPECT_EQ(entry.m_pin_rect, CRect(162, 4, 178, 18));

    auto press = [&](UINT message, CPoint at) { box.SendMessage(message, 0, MAKELPARAM(at.x, at.y)); };
    const CPoint help = entry.m_help_rect.CenterPoint(), close = entry.m_close_rect.CenterPoint();
    press(WM_LBUTTONDOWN, help);
    // A small move that stays on the button does not cancel the press, so the release still asks
    // for help.
    press(WM_MOUSEMOVE, CPoint(help.x + 2, help.y));
    press(WM_LBUTTONUP, CPoint(help.x + 2, help.y));
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The 77 given to ADD_DIALOG arrives with 0x20000 added.
    EXPECT_EQ(requests[0].data, DWORD_PTR(77 + 0x20000));

    press(WM_LBUTTONDOWN, help);
    // Coming back does not revive the press: the release lands on help again, yet the number of
    // requests stays at 1 and the mouse capture is gone.
    press(WM_MOUSEMOVE, CPoint(30, 200)); // off both help and close: the press is forgotten
    press(WM_LBUTTONUP, help);
    EXPECT_EQ(hvn::win::HelpViewer::Instance().Requests().size(), 1u);
    EXPECT_EQ(::GetCapture(), nullptr);

    press(WM_LBUTTONDOWN, entry.m_pin_rect.CenterPoint());
    press(WM_LBUTTONUP, entry.m_pin_rect.CenterPoint());
    EXPECT_TRUE(entry.m_pinned);
    press(WM_LBUTTONDOWN, close);
    press(WM_LBUTTONUP, close);
    EXPECT_TRUE(entry.m_visible) << "pinned: the close button leaves it open";
    // A second press on the pin takes it off, after which the same close click works.
    press(WM_LBUTTONDOWN, entry.m_pin_rect.CenterPoint());
    press(WM_LBUTTONUP, entry.m_pin_rect.CenterPoint());
    press(WM_LBUTTONDOWN, close);
    press(WM_LBUTTONUP, close);
    EXPECT_FALSE(entry.m_visible);
    EXPECT_FALSE(::IsWindowVisible(a.m_hWnd));
    m_container.reset();
}

// The height is divided in whole pixels and the last button takes the rest. For 403 and four
// buttons that is 100 each, with 103 for the last; a fifth makes it 80 each and 83. The labels
// come from the titles in the dialog templates.
TEST_F(DialogContainerTest, SideButtonsSplitTheHeightAndShareOneFont)
{
    std::vector<std::unique_ptr<SubDialog>> owned;
    m_container = std::make_unique<Container>();
    for (UINT id = 201; id <= 204; ++id) {
        owned.push_back(std::make_unique<SubDialog>(id, 40));
        m_container->ADD_DIALOG(owned.back().get(), id, 0, false);
    }
    ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 403), m_frame, 900));
    for (int i = 0; i < 4; ++i) {
        CRect r;
        m_container->Entry(i)->m_button->GetWindowRect(&r);
        m_container->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(0, 100 * i, 18, i == 3 ? 403 : 100 * i + 100)) << i;
        CString text;
        m_container->Entry(i)->m_button->GetWindowText(text);
        EXPECT_EQ(std::wstring(text), L"Section " + std::to_wstring(201 + i));
    }
    // A dialog added after the window exists is made at once, without remaking the others.
    const HWND first = m_container->Entry(0)->m_button->m_hWnd;
    SubDialog late(205, 40);
    m_container->ADD_CREATE_DIALOG(&late, 205, 0, false);
    // The same window handle shows that the older side buttons were only moved and resized.
    EXPECT_EQ(m_container->Entry(0)->m_button->m_hWnd, first);
    ASSERT_NE(late.m_hWnd, nullptr);
    CRect last;
    m_container->Entry(4)->m_button->GetWindowRect(&last);
    EXPECT_EQ(last.Height(), 403 - 4 * 80);

    ASSERT_NE(MCtrlDlgContainerButton::SharedFont(), nullptr);
    LOGFONTW font{};
    GetObjectW(MCtrlDlgContainerButton::SharedFont()->m_hObject, sizeof font, &font);
    // Escapement is in tenths of a degree: 900 turns the text by 90 degrees, so it runs up the
    // strip.
    EXPECT_EQ(font.lfEscapement, 900);
    EXPECT_EQ(font.lfCharSet, 0) << "English version block";
    // Called while late is still in scope, as the container reaches the dialogs through plain
    // pointers.
    m_container->REMOVEALL();
    EXPECT_EQ(MCtrlDlgContainerButton::SharedFont(), nullptr) << "the last side button frees it";
    EXPECT_EQ(late.m_hWnd, nullptr) << "removing an entry destroys its dialog's window";
    m_container.reset();
}

TEST_F(DialogContainerTest, AJapaneseVersionBlockGivesTheJapaneseCharacterSet)
{
    EXPECT_EQ(GuiLibraryLanguage(), 0x0409) << "registered when the library loaded";
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    DWORD handle = 0;
    // The first call gives the size of the version block and the next fills the buffer. The copy
    // is needed to put the block back at the end.
    std::vector<uint8_t> saved(GetFileVersionInfoSizeW(GuiLibraryFileName(), &handle));
    ASSERT_TRUE(GetFileVersionInfoW(GuiLibraryFileName(), 0, DWORD(saved.size()), saved.data()));
    hvn::win::VersionStrings japanese;
    // 1041 is 0x0411, the language id for Japanese; the block registered before says 0x0409, US
    // English.
    japanese.language = 1041;
    hvn::win::RegisterVersionBlock(GuiLibraryFileName(), hvn::win::BuildVersionBlock(fixed, japanese));

    SubDialog a(201, 40);
    // The block has to be replaced before this point, because the shared font is made along with
    // the side buttons and takes its character set then.
    m_container = std::make_unique<Container>();
    m_container->ADD_DIALOG(&a, 201, 0, false);
    ASSERT_TRUE(m_container->Create(CRect(0, 0, 218, 300), m_frame, 900));
    LOGFONTW font{};
    GetObjectW(MCtrlDlgContainerButton::SharedFont()->m_hObject, sizeof font, &font);
    // 128 is SHIFTJIS_CHARSET.
    EXPECT_EQ(font.lfCharSet, 128);
    // The version block is shared by the process, so the saved one goes back for the tests that
    // expect English.
    hvn::win::RegisterVersionBlock(GuiLibraryFileName(), saved);
    m_container.reset();
}
