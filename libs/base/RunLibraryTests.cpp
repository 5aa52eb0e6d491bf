#include "base/testing/RunLibraryTests.h"

#include "stdbase/SelfTest.h"

namespace hvn::selftest {

std::vector<UnitTest::Test*>& LibraryTests()
{
    static std::vector<UnitTest::Test*> tests;
    return tests;
}

} // namespace hvn::selftest

namespace {

const char* const kSuiteOrder[] = {"FileExPrimitives", "DefaultSuite"};

const UnitTest::TestList& OrderedTests()
{
    static UnitTest::TestList list = [] {
        UnitTest::TestList l;
        hvn::selftest::LinkInSuiteOrder(l, kSuiteOrder, sizeof(kSuiteOrder) / sizeof(kSuiteOrder[0]));
        return l;
    }();
    return list;
}

} // namespace

extern "C" void RunLibraryTests(UnitTest::TestReporter& reporter, const wchar_t* filter)
{
    hvn::selftest::RunTestList(OrderedTests(), reporter, filter);
}
