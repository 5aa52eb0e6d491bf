#pragma once
// Built-in UnitTest++ tests of a library, run through the library's exported
// RunLibraryTests. UnitTest++ is one shared library for the whole process, so its global
// test list would mix the tests of every library loaded: each library registers on a list
// of its own instead (HVN_TEST, HVN_TEST_FIXTURE) and runs it in a fixed suite order,
// since the order of static registration across source files is not defined.
//
// The checks report the older framework's texts: an exception inside a check is
// "Unhandled exception in CHECK(<expression>)", one escaping a test is
// "Unhandled exception: <what>" or "Unhandled exception: Crash!".
#include <UnitTest++/UnitTest++.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace hvn::selftest {

// The tests the library registered, in registration order. Each library defines it once;
// it is not exported, so every library keeps its own.
std::vector<UnitTest::Test*>& LibraryTests();

struct Registrar {
    explicit Registrar(UnitTest::Test* test) { LibraryTests().push_back(test); }
};

inline void ReportFailure(const char* text, int line)
{
    UnitTest::CurrentTest::Results()->OnTestFailure(UnitTest::TestDetails(*UnitTest::CurrentTest::Details(), line),
                                                    text);
}

// Runs a test body; an exception that escapes it is one failure of the test.
template <class Body>
void RunGuarded(const UnitTest::TestDetails& details, Body&& body)
{
    try {
        body();
    } catch (const UnitTest::RequiredCheckException&) {
        throw;
    } catch (const UnitTest::AssertException&) {
        throw;
    } catch (const std::exception& e) {
        UnitTest::CurrentTest::Results()->OnTestFailure(details, (std::string("Unhandled exception: ") + e.what()).c_str());
    } catch (...) {
        UnitTest::CurrentTest::Results()->OnTestFailure(details, "Unhandled exception: Crash!");
    }
}

template <class Helper>
void RunFixture(const UnitTest::TestDetails& details, const char* fixture)
{
    bool constructed = false;
    try {
        Helper helper(details);
        constructed = true;
        RunGuarded(details, [&helper] { helper.RunImpl(); });
    } catch (const UnitTest::RequiredCheckException&) {
    } catch (const UnitTest::AssertException&) {
    } catch (...) {
        const std::string text = std::string(constructed ? "Unhandled exception while destroying fixture "
                                                         : "Unhandled exception while constructing fixture ") +
                                 fixture;
        UnitTest::CurrentTest::Results()->OnTestFailure(details, text.c_str());
    }
}

// The registered tests linked into `list` in the order of `suites` (tests of a suite not
// named there come last); within a suite, registration order. Call once.
inline void LinkInSuiteOrder(UnitTest::TestList& list, const char* const* suites, std::size_t suiteCount)
{
    std::vector<UnitTest::Test*> tests = LibraryTests();
    auto rank = [&](const UnitTest::Test* t) {
        for (std::size_t i = 0; i < suiteCount; ++i)
            if (std::strcmp(suites[i], t->m_details.suiteName) == 0)
                return i;
        return suiteCount;
    };
    std::stable_sort(tests.begin(), tests.end(),
                     [&](const UnitTest::Test* a, const UnitTest::Test* b) { return rank(a) < rank(b); });
    for (UnitTest::Test* t : tests) {
        t->m_nextTest = nullptr;
        list.Add(t);
    }
}

// One unit of the wide filter against one character of the ASCII name.
inline bool SameName(const std::wstring& filter, const char* name)
{
    const std::size_t n = std::strlen(name);
    if (filter.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (filter[i] != static_cast<wchar_t>(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// null: every test. "Suite.Test": that test of that suite; "Test": the tests of that name
// in any suite. Exact and case-sensitive, no wildcards.
inline void RunTestList(const UnitTest::TestList& list, UnitTest::TestReporter& reporter, const wchar_t* filter)
{
    UnitTest::TestRunner runner(reporter);
    if (!filter) {
        runner.RunTestsIf(list, nullptr, UnitTest::True(), 0);
        return;
    }
    const std::wstring text(filter);
    const std::size_t dot = text.find(L'.');
    const bool hasSuite = dot != std::wstring::npos;
    const std::wstring suite = hasSuite ? text.substr(0, dot) : std::wstring();
    const std::wstring test = hasSuite ? text.substr(dot + 1) : text;
    runner.RunTestsIf(
        list, nullptr,
        [&](const UnitTest::Test* t) {
            return SameName(test, t->m_details.testName) && (!hasSuite || SameName(suite, t->m_details.suiteName));
        },
        0);
}

} // namespace hvn::selftest

#define HVN_TEST(Name)                                                                                 \
    class Test##Name : public UnitTest::Test {                                                         \
    public:                                                                                            \
        Test##Name() : Test(#Name, UnitTestSuite::GetSuiteName(), __FILE__, __LINE__) {}               \
                                                                                                       \
    private:                                                                                           \
        void RunImpl() const override { ::hvn::selftest::RunGuarded(m_details, [this] { Body(); }); } \
        void Body() const;                                                                             \
    } test##Name##Instance;                                                                            \
    ::hvn::selftest::Registrar adder##Name(&test##Name##Instance);                                     \
    void Test##Name::Body() const

#define HVN_TEST_FIXTURE(Fixture, Name)                                                                        \
    class Fixture##Name##Helper : public Fixture {                                                             \
    public:                                                                                                    \
        explicit Fixture##Name##Helper(UnitTest::TestDetails const& details) : m_details(details) {}           \
        Fixture##Name##Helper(const Fixture##Name##Helper&) = delete;                                          \
        Fixture##Name##Helper& operator=(const Fixture##Name##Helper&) = delete;                               \
        void RunImpl();                                                                                        \
        UnitTest::TestDetails const& m_details;                                                                \
    };                                                                                                         \
    class Test##Fixture##Name : public UnitTest::Test {                                                        \
    public:                                                                                                    \
        Test##Fixture##Name() : Test(#Name, UnitTestSuite::GetSuiteName(), __FILE__, __LINE__) {}             \
                                                                                                               \
    private:                                                                                                   \
        void RunImpl() const override                                                                          \
        {                                                                                                      \
            ::hvn::selftest::RunFixture<Fixture##Name##Helper>(m_details, #Fixture);                           \
        }                                                                                                      \
    } test##Fixture##Name##Instance;                                                                           \
    ::hvn::selftest::Registrar adder##Fixture##Name(&test##Fixture##Name##Instance);                           \
    void Fixture##Name##Helper::RunImpl()

#define HVN_IMPL_CHECK(name, text, ...)                                                      \
    do {                                                                                     \
        try {                                                                                \
            __VA_ARGS__                                                                      \
        } catch (const UnitTest::RequiredCheckException&) {                                  \
            throw;                                                                           \
        } catch (...) {                                                                      \
            ::hvn::selftest::ReportFailure("Unhandled exception in " name "(" text ")", __LINE__); \
        }                                                                                    \
    } while (0)

#undef CHECK
#undef CHECK_EQUAL
// The expression text is the failure message.
#define CHECK(value) \
    HVN_IMPL_CHECK("CHECK", #value, if (!UnitTest::Check(value))::hvn::selftest::ReportFailure(#value, __LINE__);)
// "Expected <expected> but was <actual>".
#define CHECK_EQUAL(expected, actual)                                                                    \
    HVN_IMPL_CHECK("CHECK_EQUAL", #expected ", " #actual,                                               \
                   UnitTest::CheckEqual(*UnitTest::CurrentTest::Results(), expected, actual,            \
                                        UnitTest::TestDetails(*UnitTest::CurrentTest::Details(), __LINE__));)
// Evaluates value once; false, zero or null fails with the expression text.
#define CHECK_VERIFY(value) \
    HVN_IMPL_CHECK("CHECK_VERIFY", #value, if (!(value))::hvn::selftest::ReportFailure(#value, __LINE__);)
