// A start that names no file, as a person starts the program from the desktop: the strip
// holds only the information page's tab, and the page covers the view. File > Load
// project... with an STL file chosen in the open dialog brings the parts scene's tab, makes
// it the active one and gives the view to the mouse; the page's tab and the scene's then
// take turns. The program starts only once in a test process, hence a program of its own.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/view/CorvanView.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

// X11's macros last.
#include "platform/tests/x11/XTestInput.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

constexpr COLORREF kSelectedDot = RGB(0, 255, 0);

class EmptyStartScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string failure = harness.StartEmpty();
        ASSERT_EQ(failure, "");
        frame = harness.FrameWindow();
        ASSERT_NE(frame, nullptr);
        AppScreenHarness::FocusOnScreen(frame);
        view = dynamic_cast<CCorvanView*>(harness.Frame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTabStrip(), nullptr);
        const RECT r = AppScreenHarness::ScreenRect(view->m_hWnd);
        area = RECT{r.left + 45, r.top + CCorvanView::kTabStripHeight + 25, r.right - 10, r.bottom - 50};
    }
    void TearDown() override
    {
        hvn::win::Prompter::SetOverrunHandler(nullptr);
        hvn::win::Prompter::ClearScript();
    }

    TabViewController& Tabs() const { return view->GetTabStrip()->GetController(); }
    // The centre of tab `index` on the screen.
    POINT Tab(size_t index) const
    {
        const RECT r = view->GetTabStrip()->GetContainer().GetEntry(index).rect;
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(view->GetTabStrip()->m_hWnd, &at);
        return at;
    }
    size_t TabCount() const { return view->GetTabStrip()->GetContainer().GetCount(); }
    bool PageShown() const
    {
        CWnd* page = view->GetInformationBrowser();
        return page && page->m_hWnd && page->IsWindowVisible();
    }

    AppScreenHarness harness;
    HWND frame = nullptr;
    CCorvanView* view = nullptr;
    RECT area{};
};

TEST_F(EmptyStartScreenTest, LoadingAnStlAsAProjectEndsOnTheScenesTabWithTheViewFree)
{
    EXPECT_EQ(TabCount(), 1u) << "only the information page's tab";
    EXPECT_EQ(Tabs().GetActiveKey(), view->GetTabStrip()->GetContainer().GetEntry(0).key)
        << "the information page's tab is the active one";
    ASSERT_TRUE(harness.PumpUntil([&] { return PageShown(); }, 10)) << "the page covers the view";
    RECT client{};
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);

    const std::string block = harness.Folder() + "/block.stl";
    AppScreenHarness::WriteBoxes(block, {{0, 0, 0, 40, 20, 10}});
    std::vector<std::string> unasked;

    HMENU file = nullptr;
    RECT item{};
    ASSERT_EQ(harness.Run({
                  {"the menu bar's item", [] { return !AppScreenHarness::MenuPopup(); },
                   [&] { file = AppScreenHarness::OpenMenuHolding(harness.Frame(), L"File.Project.Load"); }},
                  {"the menu opens",
                   [&] {
                       const int at = AppScreenHarness::MenuPosition(harness.Frame(), file, L"File.Project.Load");
                       return file && at >= 0 && AppScreenHarness::MenuPopup() &&
                              GetMenuItemRect(frame, file, UINT(at), &item) != 0;
                   },
                   [&] {
                       // The open dialog takes the file (a script leaves menus to the
                       // prompter, so only now); any further question is one the load
                       // should not ask.
                       hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, hvn::win::Utf8ToWide(block)}});
                       hvn::win::Prompter::SetOverrunHandler([&](const hvn::win::Prompt& p) {
                           unasked.push_back(hvn::win::WideToUtf8(p.kind + L": " + p.text));
                       });
                       AppScreenHarness::Click(app_screen::Centre(item));
                   }},
                  {"the part loads", [] { return hvn::win::Prompter::StepsLeft() == 0 && !AppScreenHarness::MenuPopup(); },
                   {}},
              }),
              "");
    ASSERT_TRUE(harness.PumpUntil([&] { return TabCount() == 2 && !PageShown(); }, 20))
        << TabCount() << " tabs, the page " << (PageShown() ? "shown" : "hidden");
    hvn::win::Prompter::SetOverrunHandler(nullptr);
    EXPECT_EQ(unasked, std::vector<std::string>{});
    EXPECT_LT(AppScreenHarness::ScreenRect(view->m_hWnd).right, client.right) << "the tool box shows";
    EXPECT_EQ(view->GetCommandBlockers().size(), 0u) << "the page's hold on the commands went with it";
    EXPECT_EQ(Tabs().GetActiveKey(), view->GetTabStrip()->GetContainer().GetEntry(1).key)
        << "the scene's tab is the active one";
    ASSERT_TRUE(harness.PumpUntil([&] { return AppScreenHarness::CountPixels(area, kSelectedDot) > 0; }, 10))
        << "the loaded part shows, selected";

    // The page's hold on the mouse went with it: a right drag turns the part.
    const uint64_t before = AppScreenHarness::PixelHash(area);
    x11_test::Drag(x11_test::kRight, area.left + 20, area.top + 20, area.left + 100, area.top + 50);
    EXPECT_TRUE(harness.PumpUntil([&] { return AppScreenHarness::PixelHash(area) != before; }, 10))
        << "the view turns";

    // The page again from its tab, and the scene's tab gives the view back.
    AppScreenHarness::Click(Tab(0));
    ASSERT_TRUE(harness.PumpUntil([&] { return PageShown() && AppScreenHarness::CountPixels(area, kSelectedDot) == 0; }, 10))
        << "the page covers the part";
    AppScreenHarness::Click(Tab(1));
    ASSERT_TRUE(harness.PumpUntil([&] { return !PageShown() && AppScreenHarness::CountPixels(area, kSelectedDot) > 0; }, 10))
        << "the part is back";
    EXPECT_TRUE(view->GetCommandBlockers().empty());
    const uint64_t back = AppScreenHarness::PixelHash(area);
    x11_test::Drag(x11_test::kRight, area.left + 20, area.top + 20, area.left + 100, area.top + 50);
    EXPECT_TRUE(harness.PumpUntil([&] { return AppScreenHarness::PixelHash(area) != back; }, 10))
        << "a right drag turns it";
}

} // namespace
