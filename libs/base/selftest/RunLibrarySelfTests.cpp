// Runs a library's built-in tests through its exported RunLibraryTests, as a host does,
// and checks what ran against what the caller expects.
//
//   HvnLibrarySelfTests [--provider] [--tests N] [--failing Suite.Test]... Library.dll [--filter=TEXT]
//
// --provider   install the resource library's string provider before the run.
// --tests N    exactly N tests must run (default: at least one).
// --failing T  test T must fail; every other test must pass.
// The drives "C:" and "Z:" are mapped onto fresh folders for the run.
#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestReporter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/strings/ResoureStringProviderBase.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/modules/Module.h"
#include "stdbase/ResourceStringProvider.h"

namespace {

// Keeps what main compares after the run: the total from the summary and the set of failed tests.
// ReportFailure comes once per failed check, but the set holds a test with three failed checks
// only once.
class RecordingReporter : public UnitTest::TestReporter {
public:
    void ReportTestStart(UnitTest::TestDetails const& test) override
    {
        std::printf("[ RUN ] %s.%s\n", test.suiteName, test.testName);
    }
    void ReportFailure(UnitTest::TestDetails const& test, char const* failure) override
    {
        std::printf("%s:%d: error: %s.%s: %s\n", test.filename, test.lineNumber, test.suiteName, test.testName,
                    failure);
        // Builds an owned string in the "Suite.Test" form that --failing takes, so the name stays
        // valid after the library holding the test details is unloaded.
        failed.insert(std::string(test.suiteName) + "." + test.testName);
    }
    void ReportTestFinish(UnitTest::TestDetails const&, float) override {}
    void ReportSummary(int totalTestCount, int failedTests, int failures, float seconds) override
    {
        std::printf("%d tests, %d failed (%d failures), %.3f s\n", totalTestCount, failedTests, failures, seconds);
        total = totalTestCount;
    }
    std::set<std::string> failed;
    int total = -1;
};

// Fresh folders for the drive roots, removed at the end.
class DriveFolders {
public:
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
    // which is why the pattern is a writable string. When it fails, m_root stays empty, no drive
    // is mapped and Ok answers false.
    DriveFolders()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/hvn-selftest-XXXXXX";
        if (const char* made = ::mkdtemp(pattern.data())) {
            m_root = made;
            std::filesystem::create_directories(m_root + "/C");
            std::filesystem::create_directories(m_root + "/Z");
            hvn::win::MapDriveRoot(L'C', m_root + "/C");
            hvn::win::MapDriveRoot(L'Z', m_root + "/Z");
        }
    }
    ~DriveFolders()
    {
        // The mappings are reset before the folders behind them are removed. Removal takes an
        // error code, so a failure there does not throw out of the destructor.
        hvn::win::MapDriveRoot(L'C', "");
        hvn::win::MapDriveRoot(L'Z', "");
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    bool Ok() const { return !m_root.empty(); }

private:
    std::string m_root;
};

int Usage()
{
    std::fprintf(stderr, "usage: HvnLibrarySelfTests [--provider] [--tests N] [--failing Suite.Test]... "
                         "Library.dll [--filter=TEXT]\n");
    // 2 marks a bad command line; 1 is used for a failed setup or a run that missed its
    // expectations.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool provider = false;
    int expectedTotal = -1;
    std::set<std::string> expectedFailing;
    std::string library;
    bool hasFilter = false;
    std::wstring filter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--provider") {
            // An option that lacks its value, such as a final --tests, falls through to the last
            // branch and ends in the usage text, because a library name may not begin with two
            // dashes.
            provider = true;
        } else if (arg == "--tests" && i + 1 < argc) {
            expectedTotal = std::atoi(argv[++i]);
        } else if (arg == "--failing" && i + 1 < argc) {
            expectedFailing.insert(argv[++i]);
        } else if (arg.rfind("--filter=", 0) == 0) {
            // Kept apart from the text so that "--filter=" with nothing after it still passes a
            // string, while no option at all passes null. The prefix is 9 characters long.
            hasFilter = true;
            filter = hvn::win::Utf8ToWide(arg.substr(9));
        } else if (library.empty() && arg.rfind("--", 0) != 0) {
            library = arg;
        } else {
            return Usage();
        }
    }
    if (library.empty())
        return Usage();

    // Made before the library is loaded and destroyed on leaving main, so the drives stay mapped
    // while the tests run and until after the library is released.
    DriveFolders drives;
    if (!drives.Ok()) {
        std::fprintf(stderr, "cannot make the drive folders\n");
        return 1;
    }
    HMODULE module = LoadLibraryW(hvn::win::Utf8ToWide(library).c_str());
    if (!module) {
        std::fprintf(stderr, "cannot load %s\n", library.c_str());
        return 1;
    }
    using Entry = void (*)(UnitTest::TestReporter&, const wchar_t*);
    // The export is found by name alone and nothing checks its signature, so the Entry type must
    // be kept in step with the library's function.
    auto run = reinterpret_cast<Entry>(GetProcAddress(module, "RunLibraryTests"));
    if (!run) {
        std::fprintf(stderr, "%s has no RunLibraryTests\n", library.c_str());
        FreeLibrary(module);
        return 1;
    }

    HMODULE strings = nullptr;
    ResoureStringProviderBase* previous = nullptr;
    if (provider) {
        strings = LoadLibraryW(L"HvnResString.dll");
        auto get = strings ? reinterpret_cast<ResoureStringProviderBase* (*)()>(
                                 GetProcAddress(strings, "GetHvnResStringProvider"))
                           : nullptr;
        if (!get) {
            std::fprintf(stderr, "cannot get the resource library's provider\n");
            FreeLibrary(module);
            return 1;
        }
        // The provider in force before is kept so that it can be put back after the run.
        previous = SetResourceStringProvider(get());
    }

    RecordingReporter reporter;
    run(reporter, hasFilter ? filter.c_str() : nullptr);

    if (strings) {
        // Restored before the release, since the installed provider came from the library being
        // freed. Without --provider, strings is null and this is skipped.
        SetResourceStringProvider(previous);
        FreeLibrary(strings);
    }
    FreeLibrary(module);

    bool ok = true;
    // With --tests 12, a run of 11 or 13 fails. Without the option expectedTotal is -1 and any
    // positive total will do.
    if (expectedTotal >= 0 ? reporter.total != expectedTotal : reporter.total <= 0) {
        std::printf("expected %d tests to run\n", expectedTotal);
        ok = false;
    }
    // The sets must match exactly: an unexpected failure is an error, and so is a test named by
    // --failing that passes or never ran.
    if (reporter.failed != expectedFailing) {
        std::printf("the failing tests are not the expected ones:");
        for (const std::string& name : expectedFailing)
            std::printf(" %s", name.c_str());
        std::printf("\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
