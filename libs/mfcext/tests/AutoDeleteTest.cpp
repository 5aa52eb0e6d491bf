// Window objects deleted by the pool after their windows are destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfcext/Layout.h"
#include "platform/win/system/Clock.h"

using namespace MFCA;

namespace {

std::vector<std::string> g_deleted;

class Window : public WndAdapter<CWnd> {
public:
    explicit Window(std::string n) : name(std::move(n))
    {
        EXPECT_TRUE(CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        WndAutoDelete::BeAutoDeletable(*this, true);
    }
    ~Window() override { g_deleted.push_back(name); }
    std::string name;
};

class AutoDelete : public ::testing::Test {
protected:
    void SetUp() override { g_deleted.clear(); }
    void TearDown() override { WndAutoDelete::Shutdown(); }
    hvn::win::VirtualClockScope clock;
};

} // namespace

TEST_F(AutoDelete, DeletedAtThePoolsNextTimerInDestructionOrder)
{
    WndAutoDelete::Startup();
    auto* a = new Window("a");
    auto* b = new Window("b");
    EXPECT_TRUE(WndAutoDelete::IsAutoDeletable(*a));
    b->DestroyWindow();
    a->DestroyWindow();
    hvn::win::PumpMessages();
    EXPECT_TRUE(g_deleted.empty()) << "not inside DestroyWindow nor before the timer";
    clock.Advance(10);
    hvn::win::PumpMessages();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"b", "a"}));
}

TEST_F(AutoDelete, SwitchingOffBeforeTheFlushKeepsTheObject)
{
    WndAutoDelete::Startup();
    auto* kept = new Window("kept");
    kept->DestroyWindow();
    WndAutoDelete::BeAutoDeletable(*kept, false);
    EXPECT_FALSE(WndAutoDelete::IsAutoDeletable(*kept));
    clock.Advance(20);
    hvn::win::PumpMessages();
    EXPECT_TRUE(g_deleted.empty());
    delete kept;
}

TEST_F(AutoDelete, ShutdownAndALateStartupDeleteWhatIsQueued)
{
    WndAutoDelete::Startup();
    (new Window("queued"))->DestroyWindow();
    WndAutoDelete::Shutdown();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"queued"}));

    // Destroyed while no pool runs: deleted when one starts.
    (new Window("early"))->DestroyWindow();
    EXPECT_EQ(g_deleted.size(), 1u);
    WndAutoDelete::Startup();
    EXPECT_EQ(g_deleted.back(), "early");
    WndAutoDelete::Startup(); // the second keeps the first pool
    (new Window("later"))->DestroyWindow();
    clock.Advance(10);
    hvn::win::PumpMessages();
    EXPECT_EQ(g_deleted.back(), "later");
}
