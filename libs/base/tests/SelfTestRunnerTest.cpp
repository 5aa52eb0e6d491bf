/*
 * Tests a small self-test framework from the outside: the runner that picks tests by filter, the
 * suite that runs child tests, and the result object that collects errors and traces them.
 * RecordingReporter captures what the runner reports, while LinesWindow captures the log lines a
 * result writes. Trace output goes from a result through the shared plug-in to the window opened
 * on an MLogManager, so the tests open the window and set the plug-in's level before they trace.
 * Lines and error strings are compared whole and in order, which makes the punctuation of the
 * trace part of what is tested.
 */
#include <gtest/gtest.h>

#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestReporter.h>

#include <string>
#include <vector>

#include "TestRoots.h"
#include "base/logging/ILogWnd.h"
#include "base/logging/MLogManager.h"
#include "base/testing/MTestSuite.h"
#include "base/testing/RunLibraryTests.h"
#include "platform/win/files/DriveRoots.h"

namespace {

// Stores the reporter events as data, so a run can be checked after it ends. A started test is
// kept as "Suite.Name", the same form the filter takes.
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
    // Starts at -1 so that a run which never sends its summary differs from one that reports zero
    // tests.
    int total = -1;
};

TEST(RunLibraryTests, FiltersBySuiteAndName)
{
    // A filter is either a bare test name or "Suite.Name", and it matches with case. A wrong
    // suite, an unknown name or the lower-case spelling runs nothing, and the summary must still
    // arrive with a total of 0.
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
    // The file-name tests work in the root of drive C:.
    TestRoot root;
    // Declared after root, so the drive mapping is undone before the folder behind it goes away.
    hvn::win::DriveRootScope drive(L'C', root.Path());
    RecordingReporter all;
    RunLibraryTests(all, nullptr);
    EXPECT_GE(all.total, 6);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(all.failures.empty()) << all.failures.front();
}

class LinesWindow : public ILogWnd {
public:
    LONG GetShow() const override { return 0; }
    void SetShow(LONG) override {}
    DWORD AddLog(const MLogPlugIn&, LONG, const wchar_t* text) override
    {
        // Makes its own copy of the text, because the pointer is only known to be good during the
        // call.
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
    // The counter belongs to the test and must outlive this object, since the destructor writes
    // through the pointer.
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
        // The inner scope ends the suite's life before deaths is read. The suite deletes the
        // children it was given, so they must come from new and must not be deleted here.
        MTestSuite suite;
        suite.Add(new Passing);
        suite.Add(new Failing(&deaths));
        MTestResult parent;
        parent.SetLog(&MLogManager::GetPlugIn());
        suite.Test(parent);
        // A failing child leaves the parent result OK: the failure shows up in the log lines, not
        // in the result passed to the suite.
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
    EXPECT_EQ(std::wstring(meta.GetName()), L"Meta Test");
    EXPECT_FALSE(meta.IsOK());
    // Reading starts from a cursor held in the result; this call puts it back at the first string.
    meta.ErrorStringsSetBegin();
    EXPECT_NE(meta.GetNextErrorString(), nullptr);
    EXPECT_EQ(meta.GetNextErrorString(), nullptr);
}

TEST(MTestResult, FreshResultIsOkAndEmpty)
{
    const MTestResult result;
    EXPECT_TRUE(result.IsOK());
    EXPECT_EQ(std::wstring(result.GetName()), L"");
    EXPECT_EQ(result.GetLog(), nullptr);
    EXPECT_EQ(result.GetNextErrorString(), nullptr);
}

TEST(MTestResult, ErrorStringsComeBackInOrderThenNull)
{
    MTestResult result;
    result.AddErrorString(L"e1");
    result.AddErrorString(L"e2");
    EXPECT_FALSE(result.IsOK());
    // The second round shows that reading does not consume the strings and that a rewind works
    // after the end was reached.
    for (int round = 0; round < 2; ++round) {
        result.ErrorStringsSetBegin();
        EXPECT_EQ(std::wstring(result.GetNextErrorString()), L"e1");
        EXPECT_EQ(std::wstring(result.GetNextErrorString()), L"e2");
        EXPECT_EQ(result.GetNextErrorString(), nullptr);
    }
    // The OK flag and the error list are separate: setting the flag back to true keeps both
    // strings.
    result.SetOK(true);
    EXPECT_TRUE(result.IsOK());
    EXPECT_EQ(result.GetErrorCount(), 2u);
}

TEST(MTestResult, AssertAddsTextOnlyWhenFalse)
{
    MTestResult result;
    EXPECT_TRUE(result.Assert(true, L"never"));
    EXPECT_TRUE(result.IsOK());
    EXPECT_EQ(result.GetErrorCount(), 0u);
    EXPECT_FALSE(result.Assert(false, L"x"));
    EXPECT_FALSE(result.IsOK());
    result.ErrorStringsSetBegin();
    EXPECT_EQ(std::wstring(result.GetNextErrorString()), L"Assert failed : x");
}

TEST(MTestResult, CopyTakesEverythingAndReadsFromTheStart)
{
    MTestResult source;
    source.SetName(L"N");
    source.AddErrorString(L"e1");
    source.SetLog(&MLogManager::GetPlugIn());
    // Moves the source's cursor past e1 first. If a copy took over the cursor, its first read
    // would give null instead of e1.
    source.ErrorStringsSetBegin();
    source.GetNextErrorString();
    const MTestResult copy(source);
    EXPECT_EQ(std::wstring(copy.GetName()), L"N");
    EXPECT_FALSE(copy.IsOK());
    EXPECT_EQ(copy.GetLog(), source.GetLog());
    EXPECT_EQ(std::wstring(copy.GetNextErrorString()), L"e1");
    MTestResult assigned;
    assigned = source;
    EXPECT_EQ(std::wstring(assigned.GetNextErrorString()), L"e1");
    EXPECT_EQ(assigned.GetNextErrorString(), nullptr);
}

TEST(MTestResult, TraceWritesNameAndErrorsAndEndsAfterTheLast)
{
    MTestResult unlogged;
    unlogged.AddErrorString(L"e1");
    unlogged.Trace();
    // Even without a log, Trace leaves the cursor behind the last string, so the next read gives
    // null until the result is rewound.
    EXPECT_EQ(unlogged.GetNextErrorString(), nullptr);

    LinesWindow window;
    MLogManager manager;
    ASSERT_TRUE(manager.OpenLogWnd(&window));
    MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    MTestResult result;
    result.SetName(L"N");
    result.AddErrorString(L"e1");
    result.AddErrorString(L"e2");
    result.SetLog(&MLogManager::GetPlugIn());
    result.Trace();
    EXPECT_EQ(window.lines, (std::vector<std::wstring>{L"N\n", L" - e1\n", L" - e2\n"}));
    EXPECT_EQ(result.GetNextErrorString(), nullptr);

    // The framework's own test, run through a suite, shows its error text in the log.
    window.lines.clear();
    MTestSuite suite;
    suite.Add(new MTestTestClass);
    MTestResult parent;
    parent.SetLog(&MLogManager::GetPlugIn());
    suite.Test(parent);
    EXPECT_EQ(window.lines,
              (std::vector<std::wstring>{L"Meta Test\n",
                                         L" - Testing if errorstrings work (if you don't see this, it doesn't)\n"}));
    manager.CloseLogWnd();
}

} // namespace
