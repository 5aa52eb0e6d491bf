// Buttons driven by simulated mouse messages and the virtual clock.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "mfcext/Button.h"
#include "platform/win/system/Clock.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"

using namespace MFCA;

namespace {

LPARAM Point(int x, int y) { return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x) | (static_cast<uint16_t>(y) << 16))); }

// Records the click notifications it hears.
class Owner : public CWnd {
public:
    std::vector<std::string> heard;
    HWND expectedFrom = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 7 &&
            reinterpret_cast<HWND>(lParam) == expectedFrom)
            heard.push_back("clicked");
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Looks : public Button::IDrawDelegate {
public:
    bool pushed = false, hovered = false, disabled = false;
    std::vector<Button::DrawState> drawn;
    bool IsSupportPushed(Button&) override { return pushed; }
    bool IsSupportHovered(Button&) override { return hovered; }
    bool IsSupportDisabled(Button&) override { return disabled; }
    void Draw(Button&, Button::DrawState look, Gdiplus::Graphics&) override { drawn.push_back(look); }
};

// A button whose right half answers HTTRANSPARENT.
template <class B>
class HalfTransparent : public B {
public:
    using B::B;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_NCHITTEST) {
            POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            ::ScreenToClient(this->m_hWnd, &p);
            *result = p.x >= 20 ? HTTRANSPARENT : HTCLIENT;
            return TRUE;
        }
        return B::OnWndMsg(message, wParam, lParam, result);
    }
};

class Buttons : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
        hvn::win::PumpMessages();
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        GdiplusSession::TearDown();
    }
    void Make(Button& b)
    {
        ASSERT_TRUE(b.CreateEx(0, Button::GetClassNameW(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, owner.m_hWnd, reinterpret_cast<HMENU>(7)));
        owner.expectedFrom = b.m_hWnd;
        b.SetDrawDelegate(&looks);
        hvn::win::PumpMessages();
        looks.drawn.clear();
    }
    static void Send(Button& b, UINT m, int x, int y) { b.SendMessage(m, 0, Point(x, y)); }
    Owner owner;
    Looks looks;
};

} // namespace

TEST_F(Buttons, PushButtonNotifiesOnlyWhenReleasedInsideAndSynchronously)
{
    PushButton b;
    Make(b);
    Send(b, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(::GetCapture(), b.m_hWnd);
    Send(b, WM_MOUSEMOVE, 60, 5);
    Send(b, WM_LBUTTONUP, 60, 5);
    EXPECT_TRUE(owner.heard.empty()) << "released outside";

    Send(b, WM_LBUTTONDOWN, 5, 5);
    Send(b, WM_LBUTTONUP, 6, 6);
    EXPECT_EQ(owner.heard.size(), 1u) << "sent: heard before the release returns";
    hvn::win::PumpMessages();
    EXPECT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Buttons, LooksFollowTheDelegatesSupport)
{
    // Pushed look without hovered: pushed while pressed inside, normal after.
    looks.pushed = true;
    PushButton b;
    Make(b);
    Send(b, WM_LBUTTONDOWN, 5, 5);
    ASSERT_FALSE(looks.drawn.empty());
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_PUSHED);
    Send(b, WM_MOUSEMOVE, 60, 5);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_NORMAL);
    Send(b, WM_MOUSEMOVE, 6, 5);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_PUSHED);
    Send(b, WM_LBUTTONUP, 6, 5);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_NORMAL);

    // Disabled without a disabled look draws normal; with one, disabled.
    looks.drawn.clear();
    b.EnableWindow(FALSE);
    ::InvalidateRect(b.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(b.m_hWnd);
    ASSERT_FALSE(looks.drawn.empty());
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_NORMAL);
    looks.disabled = true;
    b.SetDrawDelegate(&looks);
    ::UpdateWindow(b.m_hWnd);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_DISABLED);
}

TEST_F(Buttons, TouchButtonPostsOnEveryEntryAndRepeatsOnTheClock)
{
    hvn::win::VirtualClockScope clock;
    struct Row {
        DWORD interval;
        std::vector<size_t> counts; // after press, +250 ms, leave, +200 ms, re-enter, release
    } rows[] = {{0, {1, 1, 1, 1, 2, 2}}, {100, {1, 3, 3, 3, 4, 4}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.interval);
        owner.heard.clear();
        TouchButton b(r.interval);
        Make(b);
        std::vector<size_t> got;
        auto step = [&] {
            hvn::win::PumpMessages();
            got.push_back(owner.heard.size());
        };
        Send(b, WM_LBUTTONDOWN, 5, 5);
        EXPECT_TRUE(owner.heard.empty()) << "posted, not sent";
        step();
        clock.Advance(100);
        hvn::win::PumpMessages();
        clock.Advance(100);
        step();
        Send(b, WM_MOUSEMOVE, 60, 5);
        step();
        clock.Advance(200);
        step();
        Send(b, WM_MOUSEMOVE, 5, 5);
        step();
        Send(b, WM_LBUTTONUP, 5, 5);
        clock.Advance(300);
        step();
        EXPECT_EQ(got, r.counts);
        b.DestroyWindow();
    }
}

TEST_F(Buttons, SwitchButtonsCheckAndNotify)
{
    CheckBox box;
    Make(box);
    for (int i = 0; i < 2; ++i) {
        Send(box, WM_LBUTTONDOWN, 5, 5);
        Send(box, WM_LBUTTONUP, 5, 5);
    }
    EXPECT_FALSE(box.GetCheck());
    EXPECT_EQ(owner.heard.size(), 2u);
    box.SetCheck(false, false);
    EXPECT_EQ(owner.heard.size(), 2u) << "no change, no notification";
    box.SetCheck(true, false);
    EXPECT_EQ(owner.heard.size(), 3u);
    box.DestroyWindow();

    owner.heard.clear();
    RadioButton radio(true);
    Make(radio);
    Send(radio, WM_LBUTTONDOWN, 5, 5);
    Send(radio, WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(radio.GetCheck());
    EXPECT_TRUE(owner.heard.empty()) << "a checked radio clicked again says nothing";
    radio.SetCheck(false, true);
    Send(radio, WM_LBUTTONDOWN, 5, 5);
    Send(radio, WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(radio.GetCheck());
    EXPECT_EQ(owner.heard.size(), 1u);
}

TEST_F(Buttons, TransparentPartOfTheHitTestCountsAsOutside)
{
    HalfTransparent<PushButton> b;
    Make(b);
    Send(b, WM_LBUTTONDOWN, 5, 5);
    Send(b, WM_LBUTTONUP, 30, 5);
    EXPECT_TRUE(owner.heard.empty());
    Send(b, WM_LBUTTONDOWN, 5, 5);
    Send(b, WM_LBUTTONUP, 10, 5);
    EXPECT_EQ(owner.heard.size(), 1u);
}

TEST_F(Buttons, HoverAndTheDelegateGuard)
{
    looks.hovered = true;
    PushButton b;
    Make(b);
    ::SetCursorPos(105, 105); // over the button, so the leave request waits
    Send(b, WM_MOUSEMOVE, 5, 5);
    ASSERT_FALSE(looks.drawn.empty());
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_HOVERED);

    Looks other;
    EXPECT_THROW(
        try { b.SetDrawDelegate(&other); } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "illegal access to Button");
            throw;
        },
        std::logic_error);
    EXPECT_EQ(b.GetDrawDelegate(), &looks);

    // Pressing inside and releasing returns to hovered; leaving goes back to normal.
    Send(b, WM_LBUTTONDOWN, 5, 5);
    Send(b, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_HOVERED);
    b.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(looks.drawn.back(), Button::DRAW_NORMAL);
    b.SetDrawDelegate(nullptr);
    EXPECT_EQ(b.GetDrawDelegate(), nullptr);
}

TEST_F(Buttons, DeletedWhilePressedEndsTrackingQuietly)
{
    for (int kind = 0; kind < 2; ++kind) {
        Button* b = kind ? static_cast<Button*>(new TouchButton(100)) : new CheckBox;
        Make(*b);
        Send(*b, WM_LBUTTONDOWN, 5, 5);
        ASSERT_EQ(::GetCapture(), b->m_hWnd);
        owner.heard.clear();
        delete b;
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_TRUE(owner.heard.empty());
    }
}

TEST(ButtonClasses, CreatedByNameAndRegistered)
{
    for (const char* name : {"PushButton", "TouchButton", "CheckBox", "RadioButton"}) {
        CObject* o = CRuntimeClass::CreateObject(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(Button))) << name;
        delete o;
    }
    EXPECT_EQ(CRuntimeClass::CreateObject("Button"), nullptr);
    WNDCLASSW wc{};
    EXPECT_TRUE(::GetClassInfoW(nullptr, L"MFCA.Views.Button", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS));
}
