// The calculator launcher against a launcher double whose "calculator" is a window of this
// process, so that finding, titling and closing it can be watched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/CWindowsCalculator.h"
#include "platform/win/system/Clock.h"

namespace {

// The process handle that the launcher double gives out. It ends only when Terminate sets the
// flag; Ended and Wait just report that flag, so Wait returns at once whatever timeout it is
// given.
struct CalculatorProcess : hvn::win::IProcess {
    bool terminated = false;
    DWORD Id() const override { return 78; }
    bool Ended(DWORD&) override { return terminated; }
    bool Wait(DWORD) override { return terminated; }
    bool Terminate(UINT) override { return terminated = true; }
};

// Starts a top-level "SciCalc" window for each request (or none, when told so).
class CalculatorLauncher final : public hvn::win::ILauncher {
public:
    // The launcher in use before is kept and put back by the destructor, so the double is in force
    // just for the lifetime of the fixture object that holds it.
    CalculatorLauncher() { m_previous = hvn::win::SetLauncherForTesting(this); }
    ~CalculatorLauncher() { hvn::win::SetLauncherForTesting(m_previous); }
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        ++starts;
        show = request.show;
        auto started = std::make_shared<CalculatorProcess>();
        // This second share of the handle lets a test read the terminated flag after Activate has
        // returned.
        last = started;
        process = started;
        // The window exists before Launch returns. It is created without WS_VISIBLE and with a
        // plain title, so a visible window titled "Calculator!" proves that CWindowsCalculator
        // changed both.
        if (showsWindow)
            CreateWindowExW(0, L"SciCalc", L"Calculator", WS_OVERLAPPED, 10, 10, 200, 300, nullptr, nullptr, nullptr,
                            nullptr);
        return true;
    }
    int starts = 0;
    WORD show = 1;
    bool showsWindow = true;
    std::shared_ptr<CalculatorProcess> last;

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

class CalculatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW wc{};
        // DefWindowProcW destroys a window that receives WM_CLOSE, so these windows need no
        // procedure of their own.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"SciCalc";
        RegisterClassW(&wc);
    }
    void SetUp() override
    {
        // Read before the next line replaces it, so that TearDown can restore it. The double never
        // runs the program at the new path.
        m_path = hvn::win::ResolveProgram(L"calc.exe");
        hvn::win::SetProgramPath(L"calc.exe", "/bin/true");
    }
    void TearDown() override
    {
        hvn::win::SetProgramPath(L"calc.exe", m_path);
        // Some tests end with a window still open, and the next test would find it by its class.
        // Each search starts afresh because the handle just found is destroyed.
        while (HWND left = FindWindowW(L"SciCalc", nullptr))
            DestroyWindow(left);
    }
    static int Calculators()
    {
        // Messages still in the queue are handled first, so a posted close takes effect before the
        // count.
        guitest::PumpMessages();
        int count = 0;
        // The null title matches any text, so both renamed and untouched calculators are counted.
        for (HWND w = FindWindowW(L"SciCalc", nullptr); w; w = FindWindowExW(nullptr, w, L"SciCalc", nullptr))
            ++count;
        return count;
    }
    hvn::win::VirtualClockScope m_clock;
    CalculatorLauncher m_launcher;
    std::string m_path;
};

} // namespace

TEST_F(CalculatorTest, ToggleStartsAndThenClosesIt)
{
    CWindowsCalculator calculator;
    EXPECT_FALSE(calculator.IsActive());
    EXPECT_TRUE(calculator.Toggle());
    EXPECT_EQ(m_launcher.starts, 1);
    EXPECT_EQ(m_launcher.show, WORD(SW_HIDE));
    // The added "!" marks the window as one started here; the tests below rely on that difference.
    HWND window = FindWindowW(L"SciCalc", L"Calculator!");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(calculator.IsActive());

    EXPECT_TRUE(calculator.Toggle());
    EXPECT_EQ(Calculators(), 0);
    EXPECT_EQ(m_launcher.starts, 1);
    EXPECT_FALSE(calculator.Deactivate());
}

TEST_F(CalculatorTest, ACalculatorOfAnotherTitleIsLeftAlone)
{
    CreateWindowExW(0, L"SciCalc", L"Calculator", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    {
        // The inner scope runs the destructor before the count, so destruction is covered as well
        // as Deactivate.
        CWindowsCalculator calculator;
        EXPECT_FALSE(calculator.IsActive());
        EXPECT_FALSE(calculator.Deactivate());
    }
    EXPECT_EQ(Calculators(), 1);
}

TEST_F(CalculatorTest, AUsersCalculatorIsNeitherTakenOverNorClosed)
{
    HWND users =
        CreateWindowExW(0, L"SciCalc", L"Calculator", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    CWindowsCalculator calculator;
    // At launch two windows share the same class and title, and just the new one may be renamed.
    EXPECT_TRUE(calculator.Toggle());
    EXPECT_EQ(m_launcher.starts, 1);
    wchar_t title[32] = {};
    GetWindowTextW(users, title, 32);
    EXPECT_STREQ(title, L"Calculator");
    EXPECT_NE(FindWindowW(L"SciCalc", L"Calculator!"), nullptr);
    EXPECT_TRUE(calculator.Toggle());
    EXPECT_EQ(Calculators(), 1);
    EXPECT_TRUE(IsWindow(users));
}

TEST_F(CalculatorTest, DestructionClosesOneItFinds)
{
    CWindowsCalculator starter;
    ASSERT_TRUE(starter.Activate());
    {
        // This object started nothing; it finds the window by its title, and its destructor closes
        // it. The starter must then see that the window is gone.
        CWindowsCalculator other;
        EXPECT_TRUE(other.IsActive());
    }
    EXPECT_EQ(Calculators(), 0);
    EXPECT_FALSE(starter.IsActive());
}

TEST_F(CalculatorTest, NoWindowInASecondEndsTheProgramAndFails)
{
    m_launcher.showsWindow = false;
    CWindowsCalculator calculator;
    const DWORD before = GetTickCount();
    EXPECT_FALSE(calculator.Activate());
    // The exact figure is possible because the fixture's virtual clock governs the wait.
    EXPECT_EQ(GetTickCount() - before, 1000u);
    ASSERT_NE(m_launcher.last, nullptr);
    EXPECT_TRUE(m_launcher.last->terminated);

    // A program that cannot be started at all.
    hvn::win::SetProgramPath(L"calc.exe", "");
    EXPECT_FALSE(calculator.Activate());
}
