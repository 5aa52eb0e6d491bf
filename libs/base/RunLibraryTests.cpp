#include "base/RunLibraryTests.h"

#include <UnitTest++/TestReporter.h>
#include <UnitTest++/TestRunner.h>
#include <UnitTest++/TestList.h>
#include <UnitTest++/Test.h>

#include <cstring>
#include <string>

#include "platform/win/CodePage.h"

namespace {

struct NameFilter {
    std::string suite; // empty: any suite
    std::string test;
    bool operator()(const UnitTest::Test* t) const
    {
        return test == t->m_details.testName && (suite.empty() || suite == t->m_details.suiteName);
    }
};

struct Everything {
    bool operator()(const UnitTest::Test*) const { return true; }
};

} // namespace

extern "C" void RunLibraryTests(UnitTest::TestReporter& reporter, const wchar_t* filter)
{
    UnitTest::TestRunner runner(reporter);
    if (!filter) {
        runner.RunTestsIf(UnitTest::Test::GetTestList(), nullptr, Everything(), 0);
        return;
    }
    const std::string text = hvn::win::WideToUtf8(filter);
    NameFilter byName;
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        byName.test = text;
    } else {
        byName.suite = text.substr(0, dot);
        byName.test = text.substr(dot + 1);
    }
    runner.RunTestsIf(UnitTest::Test::GetTestList(), nullptr, byName, 0);
}
