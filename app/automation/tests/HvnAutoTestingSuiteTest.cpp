/*
 * Checks the suite by what it leaves in the log and on stderr. The in-process tests attach a
 * capture to its logger, report something and inspect the captured events, or register a factory
 * and look it up. The suite is one instance for the whole process, so the tests that need it
 * unused, or need to see it destroyed, run in a death-test child. Those are judged by the child's
 * exit code and its stderr output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation/HvnAutoTestingSuite.h"
#include "kernel/repair/AutoTestHelpers.h"
#include "base/tests/LogCapture.h"

namespace {

const char* const kLogger = "Lib.AutoTesting";

// Makes its own deletion visible: the destructor prints the name to stderr, where the exit test
// matches it. Only the pointer is stored, so the text must outlive the factory; string literals
// do, even while the process is exiting.
class NamedFactory : public ITestableOperatorFactoryBase {
public:
    explicit NamedFactory(const char* name) : m_name(name) {}
    ~NamedFactory() override { std::fprintf(stderr, "deleted %s\n", m_name); }
    ITestableOperator* CreateTestableOperator() override { return nullptr; }

private:
    const char* m_name;
};

TEST(HvnAutoTestingSuite, ProblemIsLoggedAsErrorWithoutDecoration)
{
    testlog::Capture capture(kLogger);
    HvnAutoTestingSuite::Instance().ReportProblem(L"");
    HvnAutoTestingSuite::Instance().ReportProblem(L"Gr\u00fc\u00dfe");
    // An empty text still makes an event. The assertion ends the test on a wrong count, because
    // the lines below index both events.
    ASSERT_EQ(capture.Events().size(), 2u);
    EXPECT_EQ(capture.Events()[0].level, log4cxx::Level::ERROR_INT);
    EXPECT_EQ(capture.Events()[0].message, "");
    // The literal is split before the final e because a hex escape swallows all hex digits after
    // it: \x9Fe would be read as one escape.
    EXPECT_EQ(capture.Events()[1].message, "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(capture.Events()[0].file, "HvnAutoTestingSuite");
    EXPECT_NE(capture.Events()[0].method.find("ReportProblem"), std::string::npos);
}

TEST(HvnAutoTestingSuite, LevelsDecideWhatIsLogged)
{
    struct Case {
        log4cxx::LevelPtr level;
        bool problem;
        bool issue;
    };
    // An event passes when its level is at or above the logger's: at WARN an ERROR passes and an
    // INFO does not, at OFF neither does.
    const Case cases[] = {{log4cxx::Level::getAll(), true, true},
                          {log4cxx::Level::getInfo(), true, true},
                          {log4cxx::Level::getWarn(), true, false},
                          {log4cxx::Level::getOff(), false, false}};
    for (const Case& c : cases) {
        testlog::Capture capture(kLogger, c.level);
        HvnAutoTestingSuite::Instance().ReportProblem(L"problem");
        HvnAutoTestingSuite::Instance().ReportIssue(L"issue");
        EXPECT_EQ(capture.Has(log4cxx::Level::ERROR_INT, "problem"), c.problem) << c.level->toString();
        EXPECT_EQ(capture.Has(log4cxx::Level::INFO_INT, "issue"), c.issue) << c.level->toString();
    }
}

TEST(HvnAutoTestingSuite, RegistrationAfterAReportIsKept)
{
    HvnAutoTestingSuite::Instance().ReportIssue(L"first use");
    // Registration hands the factory to the suite, so the test must not delete it.
    auto* factory = new NamedFactory("kept");
    HvnAutoTestingSuite::Instance().RegisterFactory(L"SomeTest", factory);
    EXPECT_EQ(HvnAutoTestingSuite::Instance().FindFactory(L"SomeTest"), factory);
    EXPECT_EQ(HvnAutoTestingSuite::Instance().FindFactory(L"Other"), nullptr);
}

TEST(HvnAutoTestingSuiteDeathTest, ExitDeletesEveryFactoryOnceInNameOrder)
{
    // A fresh process: no factory of the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Registered as B, A, C but deleted as A, B, C, so the names decide the order. std::exit is
    // needed because it runs the destructors of static objects. The pattern lets other output
    // stand only between c1 and a; the final $ rules out another deletion after c2.
    EXPECT_EXIT(
        {
            HvnAutoTestingSuite& suite = HvnAutoTestingSuite::Instance();
            suite.RegisterFactory(L"B", new NamedFactory("b"));
            suite.RegisterFactory(L"A", new NamedFactory("a"));
            // The displaced factory goes at once, the suite owning it.
            suite.RegisterFactory(L"C", new NamedFactory("c1"));
            suite.RegisterFactory(L"C", new NamedFactory("c2"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "deleted c1\n(.|\n)*deleted a\ndeleted b\ndeleted c2\n$");
}

TEST(HvnAutoTestingSuiteDeathTest, KernelReportComingFirstBuildsTheSuite)
{
    // A fresh process in which nothing has used the suite yet: the kernel's first report
    // builds it and reaches the log, at error level for a problem and info for an issue.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child checks its own log and passes the verdict on as its exit code: 0 only if both
    // events were captured at their levels.
    EXPECT_EXIT(
        {
            testlog::Capture capture(kLogger);
            ReportTestProblem(u"first \u00e4");
            ReportTestIssue(u"second");
            const bool problem = capture.Has(log4cxx::Level::ERROR_INT, "first \xC3\xA4");
            const bool issue = capture.Has(log4cxx::Level::INFO_INT, "second");
            std::exit(problem && issue ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
