// One instance per tool dialog: found while the application has a main window, made anew
// after a destroy-on-close dialog closed, the same object after a hide-on-close one, and
// none left behind by a dialog that failed to build.
#include <gtest/gtest.h>

#include <stdexcept>

#include "KitTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/modules/Resource.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace {

constexpr UINT kTemplate = 4711;

// Destroyed on close: the object goes with its window.
class Closing : public ModelessDialogSingleton<Closing, CDialogCorvan> {
public:
    Closing() : ModelessDialogSingleton(kTemplate, nullptr) { ++made; }
    void PostNcDestroy() override { delete this; }
    static inline int made = 0;
};

// Hidden on close: found again.
class Hiding : public ModelessDialogSingleton<Hiding, CDialogCorvan> {
public:
    Hiding() : ModelessDialogSingleton(kTemplate, nullptr) {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
};

struct Refusing {
    Refusing() { throw std::runtime_error("no resources"); }
};

// A member after the base fails to build.
class Failing : public ModelessDialogSingleton<Failing, CDialog> {
public:
    Failing() : ModelessDialogSingleton(kTemplate, nullptr) {}
    Refusing member;
};

class Singleton : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::RegisterResource(resources.Handle(), RT_DIALOG, MAKEINTRESOURCEW(kTemplate), words.data(),
                                   words.size() * sizeof(WORD));
        ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        main.DestroyWindow(); // takes the owned dialogs' windows along
    }

    CWinApp app{L"Singleton"};
    testsupport::ResourceModule resources;
    std::vector<WORD> words = kittest::PlainTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU);
    CWnd main;
};

TEST_F(Singleton, TwoOpeningsGiveOneWindowAndCancelDecidesWhatTheNextOneGets)
{
    Closing* first = Closing::GetOrCreate(kTemplate);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->m_hWnd, nullptr);
    EXPECT_EQ(first->GetOwner(), &main);
    EXPECT_EQ(Closing::GetOrCreate(kTemplate), first);
    EXPECT_EQ(Closing::made, 1);
    first->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Closing::GetInstance(), nullptr) << "destroyed on close: gone";
    EXPECT_NE(Closing::GetOrCreate(kTemplate), nullptr);
    EXPECT_EQ(Closing::made, 2) << "a new object";
    Closing::GetInstance()->DestroyWindow();
    EXPECT_EQ(Closing::GetInstance(), nullptr) << "destroyed by others: gone too";

    Hiding* hiding = Hiding::GetOrCreate(kTemplate);
    hiding->ShowWindow(SW_SHOW);
    const HWND window = hiding->m_hWnd;
    hiding->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(hiding->IsWindowVisible());
    EXPECT_EQ(Hiding::GetOrCreate(kTemplate), hiding) << "hidden on close: the same";
    EXPECT_EQ(hiding->m_hWnd, window);
    hiding->DestroyWindow();
    delete hiding;
    EXPECT_EQ(Hiding::GetInstance(), nullptr);
}

TEST_F(Singleton, NoneWithoutAMainWindowAndNoneAfterAFailedBuild)
{
    auto* hiding = new Hiding;
    EXPECT_EQ(Hiding::GetInstance(), hiding);
    app.m_pMainWnd = nullptr;
    EXPECT_EQ(Hiding::GetInstance(), nullptr) << "the object exists, the main window does not";
    app.m_pMainWnd = &main;
    EXPECT_EQ(Hiding::GetInstance(), hiding);
    delete hiding;

    EXPECT_THROW(Failing::GetOrCreate(kTemplate), std::runtime_error);
    EXPECT_EQ(Failing::GetInstance(), nullptr);
}

} // namespace
