#include <gtest/gtest.h>

#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestReporter.h>

#include <string>
#include <vector>

#include "base/ILogWnd.h"
#include "base/MLogManager.h"
#include "base/MTestSuite.h"
#include "base/RunLibraryTests.h"

namespace {

class RecordingReporter : public UnitTest::TestReporter {
public:
    void ReportTestStart(UnitTest::TestDetails const& test) override
    {
        started.push_back(std::string(test.suiteName) + "." + test.testName);
    }
    void ReportFailure(UnitTest::TestDetails const&, char const* failure) override { failures.push_back(failure); }
    void ReportTestFinish(UnitTest::TestDetails const&, float) override {}
    void ReportSummary(int totalTestCount, int, int, float) override { total = totalTestCount; }
    std::vector<std::string> started;
    std::vector<std::string> failures;
    int total = -1;
};

TEST(RunLibraryTests, FiltersBySuiteAndName)
{
    const struct {
        const wchar_t* filter;
        std::vector<std::string> runs;
    } cases[] = {
        {L"FileExPrimitives.FilePartSerialization", {"FileExPrimitives.FilePartSerialization"}},
        {L"FilePartSerialization", {"FileExPrimitives.FilePartSerialization"}},
        {L"OtherSuite.FilePartSerialization", {}},
        {L"NoSuchTest", {}},
        {L"fileexprimitives.filepartserialization", {}},
    };
    for (const auto& c : cases) {
        RecordingReporter reporter;
        RunLibraryTests(reporter, c.filter);
        EXPECT_EQ(reporter.started, c.runs);
        EXPECT_EQ(reporter.total, static_cast<int>(c.runs.size()));
        EXPECT_TRUE(reporter.failures.empty());
    }
    RecordingReporter all;
    RunLibraryTests(all, nullptr);
    EXPECT_GE(all.total, 6);
    EXPECT_TRUE(all.failures.empty()) << all.failures.front();
}

class LinesWindow : public ILogWnd {
public:
    LONG GetShow() const override { return 0; }
    void SetShow(LONG) override {}
    DWORD AddLog(const MLogPlugIn&, LONG, const wchar_t* text) override
    {
        lines.emplace_back(text);
        return 0;
    }
    void ClearAll() override { lines.clear(); }
    std::vector<std::wstring> lines;
};

class Passing : public MTestClass {
public:
    void Test(MTestResult& result) override
    {
        result.SetName(L"first");
        result.Assert(true, L"never");
    }
};

class Failing : public MTestClass {
public:
    explicit Failing(int* deaths) : m_deaths(deaths) {}
    ~Failing() override { ++*m_deaths; }
    void Test(MTestResult& result) override
    {
        result.SetName(L"second");
        EXPECT_FALSE(result.Assert(false, L"x"));
        EXPECT_FALSE(result.IsOK());
    }
    int* m_deaths;
};

TEST(MTestSuite, TracesEachChildAndOwnsThem)
{
    LinesWindow window;
    MLogManager manager;
    ASSERT_TRUE(manager.OpenLogWnd(&window));
    MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    int deaths = 0;
    {
        MTestSuite suite;
        suite.Add(new Passing);
        suite.Add(new Failing(&deaths));
        MTestResult parent;
        parent.SetLog(&MLogManager::GetPlugIn());
        suite.Test(parent);
        EXPECT_TRUE(parent.IsOK());
        EXPECT_EQ(window.lines, (std::vector<std::wstring>{L"first\n", L"second\n", L" - Assert failed : x\n"}));
        window.lines.clear();
        suite.Test(); // no log: nothing traced
        EXPECT_TRUE(window.lines.empty());
    }
    EXPECT_EQ(deaths, 1);
    manager.CloseLogWnd();

    MTestResult meta;
    MTestTestClass().Test(meta);
    EXPECT_EQ(meta.GetName(), L"Meta Test");
    meta.ErrorStringsSetBegin();
    EXPECT_NE(meta.GetNextErrorString(), nullptr);
    EXPECT_EQ(meta.GetNextErrorString(), nullptr);
}

} // namespace
