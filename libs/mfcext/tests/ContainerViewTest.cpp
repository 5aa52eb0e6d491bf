// The container view: a child window whose controls' commands reach bound handlers.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <memory>

#include "mfcext/Button.h"
#include "mfcext/ContainerView.h"
#include "platform/win/controls/Controls.h"

using namespace MFCA;

namespace {

int g_clicks = 0;

class NoLooks : public Button::IDrawDelegate {
    bool IsSupportPushed(Button&) override { return false; }
    bool IsSupportHovered(Button&) override { return false; }
    bool IsSupportDisabled(Button&) override { return false; }
    void Draw(Button&, Button::DrawState, Gdiplus::Graphics&) override {}
};

class Containers : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        ASSERT_TRUE(top.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        top.DestroyWindow();
        GdiplusSession::TearDown();
    }
    CWnd top;
};

} // namespace

TEST_F(Containers, ChildEvenWithoutTheStyleAndButtonClicksReachTheBoundHandler)
{
    ContainerView view;
    ASSERT_TRUE(view.Create(CRect(10, 10, 110, 110), &top, 0, WS_VISIBLE));
    EXPECT_TRUE(view.GetStyle() & WS_CHILD);
    WNDCLASSW wc{};
    ASSERT_TRUE(::GetClassInfoW(nullptr, L"MFCA.Views.ContainerView", &wc));
    EXPECT_EQ(wc.style, 0x4028u);

    g_clicks = 0;
    SetCommandHandler(view._GetDefaultCmdMessageDispatcher(), 7, BN_CLICKED, +[] { ++g_clicks; });
    PushButton button;
    NoLooks looks;
    ASSERT_TRUE(button.CreateEx(0, Button::GetClassNameW(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, view.m_hWnd,
                                reinterpret_cast<HMENU>(7)));
    button.SetDrawDelegate(&looks);
    button.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(g_clicks, 1);
    button.DestroyWindow();
}

TEST_F(Containers, CreatedByNameAndWithoutAClassNameGetsTheLibrarysClass)
{
    std::unique_ptr<CObject> object(CRuntimeClass::CreateObject("ContainerView"));
    auto* view = dynamic_cast<ContainerView*>(object.get());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 3));
    wchar_t name[64] = {};
    ::GetClassNameW(view->m_hWnd, name, 64);
    EXPECT_STREQ(name, L"MFCA.Views.ContainerView");
    view->DestroyWindow();
}
