// The library's built-in test entry: run order, filter, and the checks' reporting.
// gtest owns TEST here; UnitTest++ keeps its long macro names.
#define UNITTEST_DISABLE_SHORT_MACROS
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "stdbase/RunLibraryTests.h"
#include "stdbase/SelfTest.h"

namespace {

// Records what a run reports, in call order: started tests as "Suite.Test", failures as "Test:
// text". One test can add several failures.
class RecordingReporter : public UnitTest::TestReporter {
public:
    void ReportTestStart(UnitTest::TestDetails const& test) override
    {
        started.push_back(std::string(test.suiteName) + "." + test.testName);
    }
    void ReportFailure(UnitTest::TestDetails const& test, char const* failure) override
    {
        failures.push_back(std::string(test.testName) + ": " + failure);
    }
    void ReportTestFinish(UnitTest::TestDetails const&, float) override {}
    void ReportSummary(int totalTestCount, int failedTests, int, float) override
    {
        total = totalTestCount;
        failed = failedTests;
    }
    std::vector<std::string> started;
    std::vector<std::string> failures;
    // The counts stay at -1 until ReportSummary is called, which tells a run without a summary
    // from one that ran 0 tests.
    int total = -1;
    int failed = -1;
};

// Runs the library's tests through a fresh reporter and returns the names of those that started.
std::vector<std::string> RunFiltered(const wchar_t* filter)
{
    RecordingReporter reporter;
    RunLibraryTests(reporter, filter);
    // The total covers the selected tests only. When nothing matches, it must be 0 and not the
    // initial -1.
    EXPECT_EQ(reporter.total, static_cast<int>(reporter.started.size()));
    return reporter.started;
}

// A filter is a bare test name or "Suite.Test", compared whole and with case; there are no
// wildcards and no match on the suite alone.
TEST(StdBaseLibraryTests, FilterSelectsBySuiteAndTestExactly)
{
    using Names = std::vector<std::string>;
    // The empty filter selects nothing, unlike a null one, which runs everything. In the last case
    // 0x016E cut to its low byte would be 0x6E, 'n', and the name would wrongly match.
    const struct {
        const wchar_t* filter;
        Names runs;
    } cases[] = {
        {L"Cryptography.CRCCalculation", {"Cryptography.CRCCalculation"}},
        {L"cryptography.CRCCalculation", {}},
        {L"CRCCalculation", {"Cryptography.CRCCalculation"}},
        {L"Cryptography.", {}},
        {L"", {}},
        {L".CRCCalculation", {}},
        {L"Cryptography.SHA1Calc2", {"Cryptography.SHA1Calc2"}},
        {L"Cryptography.SHA1Calc*", {}},
        {L"DefaultSuite.ConvertAnsiToUnicode", {"DefaultSuite.ConvertAnsiToUnicode"}},
        {L"Allocators", {"MBlockArray.Allocators"}},
        // A unit outside ASCII never matches, though its low byte would.
        {L"Cryptography.CRCCalculatio\u016E", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunFiltered(c.filter), c.runs);
}

// The whole run changes the internal units for good; it has a process of its own.
TEST(StdBaseLibraryTests, NoFilterRunsEveryTestInTheListedOrder)
{
    // A test added to the library, or moved in it, has to be entered here at the same place. The
    // order matters to the tests too: UnitConversionSingleton2 expects the scale that
    // UnitConversionSingleton1 leaves.
    const std::vector<std::string> expected = {
        "FastSignals.General", "FastSignals.DisconnectItself_void", "FastSignals.DisconnectItself_typed",
        "BasicTemplates.CountOfTemplate", "BasicTemplates.TraceOutput", "BasicTemplates.BasicStrings",
        "BasicTemplates.ColorConversion", "Cryptography.CRCCalculation", "Cryptography.PDESEncryptDataBuffer1",
        "Cryptography.PDESEncryptDataBufer2", "Cryptography.PDESEncryptULong1", "Cryptography.PDESEncryptULong2",
        "Cryptography.PDESKeyGen1", "Cryptography.PDESKeyGen2", "Cryptography.SHA1Calc1", "Cryptography.SHA1Calc2",
        "DataMaskTests.DataMaskIndices1", "DataMaskTests.DataMaskIndices2",
        "DataMaskTests.DataMaskObjectsRegistration", "DataMaskTests.DataMaskDefaults",
        "DataMaskTests.DataMaskInfoValues", "DataMaskTests.DataMaskPerformanceTestGeneric",
        "DataMaskTests.DataMaskBitsDefaults", "DataMaskTests.DataMaskBitsInfoValues",
        "DataMaskTests.DataMaskContainerOperations", "MBlockArray.Indexing", "MBlockArray.Resizing",
        "MBlockArray.Iterating", "MBlockArray.CopyingAndAssigning", "MBlockArray.STL", "MBlockArray.SwapBug",
        "MBlockArray.AdvanceBug_154960", "MBlockArray.Allocators", "DefaultSuite.ConvertAnsiToUnicode",
        "DefaultSuite.ConvertUnicodeToAnsi", "DefaultSuite.FormatString_PureString",
        "DefaultSuite.FormatString_WithArguments", "UnitConversionTests.UnitConversionGeneric",
        "UnitConversionTests.UnitConversionObservers", "UnitConversionTests.UnitConversionObserversDisabled",
        "UnitConversionTests.UnitConversionMmToStl", "UnitConversionTests.UnitConversionSingleton1",
        "UnitConversionTests.UnitConversionSingleton2", "UnitConversionTests.InternalUserUnits",
        "UnitConversionTests.UnitConversionMmToStlInt", "StringResources.DummyProviderInstallation",
        "StringResources.HvnResStringProviderInstallation",
    };
    RecordingReporter reporter;
    RunLibraryTests(reporter, nullptr);
    EXPECT_EQ(reporter.started, expected);
    EXPECT_EQ(reporter.total, static_cast<int>(expected.size()));
    // No provider is installed here, so only the resource-library test fails.
    EXPECT_EQ(reporter.failed, 1);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // that test's name. It loops because one failing test may report more than once.
    for (const std::string& f : reporter.failures)
        EXPECT_EQ(f.rfind("HvnResStringProviderInstallation: ", 0), 0u) << f;
}

TEST(StdBaseLibraryTests, MarksHvnGlobalAsNeeded)
{
    EXPECT_NE(explicit_import_HvnGlobal, nullptr);
}

} // namespace

// ---- The check macros, on a list of this program's own.

namespace hvn::selftest {
// The vector is built on the first call, so code that runs during static initialisation already
// gets a finished one, whatever the order of the source files.
std::vector<UnitTest::Test*>& LibraryTests()
{
    static std::vector<UnitTest::Test*> tests;
    return tests;
}
} // namespace hvn::selftest

namespace {

// Returns int only so that it can stand inside a check. The text "boom" has to turn up in the
// report when the exception escapes a test.
int Throws()
{
    throw std::runtime_error("boom");
}

// Throws something that is not a std::exception, so there is no message to report; an escape shows
// up as "Crash!".
int ThrowsAnything()
{
    throw 7;
}

// Fails before the test body can start, which is reported with the fixture's name and not as a
// failed check.
struct ThrowingFixture {
    ThrowingFixture() { throw std::runtime_error("no"); }
};

} // namespace

UNITTEST_SUITE(Checks)
{
    // Each of the eight checks fails, and each must report on its own and let the next one run,
    // even when evaluating its expression throws.
    HVN_TEST(CheckThatThrowsGoesOn)
    {
        CHECK(Throws() == 1);
        CHECK(ThrowsAnything() == 1);
        CHECK_EQUAL(1, Throws());
        CHECK_VERIFY(Throws());
        CHECK_EQUAL(1, 2);
        // A null pointer counts as false for CHECK_VERIFY, and the report shows the expression's
        // text, "none".
        const char* none = nullptr;
        CHECK_VERIFY(none);
        CHECK_VERIFY(0);
        CHECK(false);
    }

    // No check surrounds the call, so the exception ends the test and is reported with its what()
    // text.
    HVN_TEST(EscapingStdException) { Throws(); }

    HVN_TEST(EscapingOtherException) { ThrowsAnything(); }

    HVN_TEST(RequireStopsTheTest)
    {
        // A failure under UNITTEST_REQUIRE ends the test. The next check would fail too, since a
        // string literal is never null, so a second report would show that it was reached.
        UNITTEST_REQUIRE CHECK(false);
        CHECK(!"not reached");
    }

    HVN_TEST_FIXTURE(ThrowingFixture, FixtureThatThrows) {}
}

namespace {

TEST(SelfTestChecks, ReportTheOlderFrameworkTexts)
{
    UnitTest::TestList list;
    const char* const order[] = {"Checks"};
    // Fills the list with the tests of the suites named in order; the 1 is the length of that
    // array and must grow with it.
    hvn::selftest::LinkInSuiteOrder(list, order, 1);
    RecordingReporter reporter;
    hvn::selftest::RunTestList(list, reporter, nullptr);
    const std::vector<std::string> expected = {
        "CheckThatThrowsGoesOn: Unhandled exception in CHECK(Throws() == 1)",
        "CheckThatThrowsGoesOn: Unhandled exception in CHECK(ThrowsAnything() == 1)",
        "CheckThatThrowsGoesOn: Unhandled exception in CHECK_EQUAL(1, Throws())",
        "CheckThatThrowsGoesOn: Unhandled exception in CHECK_VERIFY(Throws())",
        "CheckThatThrowsGoesOn: Expected 1 but was 2",
        "CheckThatThrowsGoesOn: none",
        "CheckThatThrowsGoesOn: 0",
        "CheckThatThrowsGoesOn: false",
        "EscapingStdException: Unhandled exception: boom",
        "EscapingOtherException: Unhandled exception: Crash!",
        "RequireStopsTheTest: false",
        "FixtureThatThrows: Unhandled exception while constructing fixture ThrowingFixture",
    };
    // Both the texts and their order are compared, so a change to a check's expression above has
    // to be repeated here.
    EXPECT_EQ(reporter.failures, expected);
    EXPECT_EQ(reporter.total, 5);
    // Counts failed tests, not reports: the five tests produce twelve failure texts.
    EXPECT_EQ(reporter.failed, 5);
}

} // namespace
