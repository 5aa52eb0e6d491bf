// Runs the base library's built-in tests through its exported entry, as a host would.
// Usage: HvnBaseSelfTests [filter]; fails when a test fails or none ran.
#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestReporter.h>

#include <cstdio>

#include <string>

#include "base/RunLibraryTests.h"
#include "platform/win/CodePage.h"

namespace {

class CountingReporter : public UnitTest::TestReporter {
public:
    void ReportTestStart(UnitTest::TestDetails const& test) override
    {
        std::printf("[ RUN ] %s.%s\n", test.suiteName, test.testName);
    }
    void ReportFailure(UnitTest::TestDetails const& test, char const* failure) override
    {
        std::printf("%s:%d: error: %s.%s: %s\n", test.filename, test.lineNumber, test.suiteName, test.testName,
                    failure);
    }
    void ReportTestFinish(UnitTest::TestDetails const&, float) override {}
    void ReportSummary(int total, int failedTests, int failures, float seconds) override
    {
        std::printf("%d tests, %d failed (%d failures), %.3f s\n", total, failedTests, failures, seconds);
        m_total = total;
        m_failed = failedTests;
    }
    // Stays -1 until a summary arrives, so a run that never reports one counts as failed in main.
    int m_total = -1;
    int m_failed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    CountingReporter reporter;
    const std::wstring filter = argc > 1 ? hvn::win::Utf8ToWide(argv[1]) : std::wstring();
    // Null, not an empty string, tells the library that no filter was given. The pointer refers to
    // the local string, which outlives the call.
    RunLibraryTests(reporter, argc > 1 ? filter.c_str() : nullptr);
    // Both conditions are needed: 12 tests with 0 failed exit with 0, but a filter that matches
    // nothing gives 0 tests with 0 failed and exits with 1.
    return reporter.m_failed == 0 && reporter.m_total > 0 ? 0 : 1;
}
